/*
 * Does vector, matrix, camera and intersection maths on plain arrays of 16 floats. Matrices are
 * stored row by row for row vectors: a point is multiplied from the left, the axes sit in rows 0
 * to 2 and the translation in elements 12 to 14. In a x b, a therefore acts first, and the
 * in-place scale, translate and rotate methods multiply from the left, so they act in the matrix's
 * own axes. Full products and rotations share one row routine. The methods keep no state between
 * calls; results go to the caller's buffers, and the pointer is often returned for chaining.
 */
#include "Orvane3D/3DMath.h"

#include <cmath>
#include <cstring>

#include "OrvaneUtils/ResultCodes.h"

// Results depend on the exact float rounding: every formula keeps the order of its terms, and
// the rotations go through the same row products whichever entry point is used.

namespace {

constexpr f32 kPi = 3.1415927f;
constexpr f32 kHalfPi = 1.5707964f;

void CopyMatrix(f32* out, const f32* m) { std::memcpy(out, m, 16 * sizeof(f32)); }

// Computes row r of a x b. Elements of out are written while a and b are still being read, so out
// must be neither of them; Multiply and RotateRows make the copies that ensure this.
void MultiplyRow(f32* out, const f32* a, const f32* b, int r) {
  const f32* row = a + 4 * r;
  for (int c = 0; c < 4; ++c) {
    out[4 * r + c] = row[0] * b[c] + row[1] * b[4 + c] + row[2] * b[8 + c] + row[3] * b[12 + c];
  }
}

// Sets R to the identity, then the four elements of a rotation: (i, j) are the two axes the
// rotation turns, so that R[i][i] = cos, R[i][j] = sin, R[j][i] = -sin, R[j][j] = cos.
// (x: 1, 2; y: 2, 0, which puts sin in element 8 and -sin in element 2; z: 0, 1.)
void RotationMatrix(f32* r, int i, int j, f32 s, f32 c) {
  std::memset(r, 0, 16 * sizeof(f32));
  r[0] = r[5] = r[10] = r[15] = 1.0f;
  r[4 * i + i] = c;
  r[4 * i + j] = s;
  r[4 * j + i] = -s;
  r[4 * j + j] = c;
}

// m = R x m for a rotation turning axes i and j: only rows i and j change.
void RotateRows(f32* m, int i, int j, f32 s, f32 c) {
  f32 r[16];
  f32 copy[16];
  RotationMatrix(r, i, j, s, c);
  // Both row products need the old rows: without the copy, row j would be built from the row i
  // that was just turned. The two other rows keep their exact bits, while a full product would
  // also run them through sums with zeros, where an infinity in another row becomes NaN.
  CopyMatrix(copy, m);
  MultiplyRow(m, r, copy, i);
  MultiplyRow(m, r, copy, j);
}

// m = R x m through a full product.
void RotateFull(C3DMath* math, f32* m, int i, int j, f32 a) {
  f32 r[16];
  RotationMatrix(r, i, j, std::sin(a), std::cos(a));
  // m is operand and target at once, which works because Multiply copies an operand that equals
  // its output.
  math->Multiply(m, r, m);
}

// Box test against the six frustum planes: 0 outside, 1 intersecting, 2 inside.
int BoxSide(const vec4* planes, const vec3& lo, const vec3& hi) {
  bool intersecting = false;
  for (int i = 0; i < 6; ++i) {
    const vec4& p = planes[i];
    // The planes point outwards, so a positive value means outside. The near corner is the one
    // with the smallest value for this plane: if even that is positive, the whole box is outside.
    // The far corner has the largest value. Example: plane x - 1 and a box from x = 0 to 3 give -1
    // and 2, so the box crosses the plane.
    const vec3 nearCorner = {p.x < 0 ? hi.x : lo.x, p.y < 0 ? hi.y : lo.y, p.z < 0 ? hi.z : lo.z};
    const vec3 farCorner = {p.x < 0 ? lo.x : hi.x, p.y < 0 ? lo.y : hi.y, p.z < 0 ? lo.z : hi.z};
    const f32 dNear = p.x * nearCorner.x + p.y * nearCorner.y + p.z * nearCorner.z + p.w;
    if (dNear > 0) return 0;
    const f32 dFar = p.x * farCorner.x + p.y * farCorner.y + p.z * farCorner.z + p.w;
    // Only noted, not returned: a later plane can still put the box fully outside.
    if (dFar >= 0) intersecting = true;
  }
  return intersecting ? 1 : 2;
}

vec3 Sub(const vec3* a, const vec3* b) { return {a->x - b->x, a->y - b->y, a->z - b->z}; }

// The perspective of both handednesses: sign is +1 (left-handed) or -1 (right-handed).
f32* Perspective(C3DMath* math, f32* out, f32 fov, f32 aspect, f32 zNear, f32 zFar, f32 sign) {
  // fov is the full vertical angle in radians; aspect is width over height and widens only the x
  // extent.
  const f32 t = zNear * std::tan(fov * 0.5f);
  const f32 top = t;
  const f32 bottom = -t;
  const f32 left = bottom * aspect;
  const f32 right = top * aspect;
  f32 p[16];
  math->Identity(p);
  p[1] = p[2] = p[3] = p[4] = p[6] = p[7] = p[12] = p[13] = p[15] = 0.0f;
  p[11] = sign;
  p[0] = 2.0f * zNear / (right - left);
  p[5] = 2.0f * zNear / (top - bottom);
  // left is -right and bottom is -top, so this sum and the next one cancel and the view stays
  // centred.
  p[8] = (right + left) / (right - left);
  p[9] = (top + bottom) / (top - bottom);
  // Together with element 14 this maps zNear to -1 and zFar to 1 after the divide by w, where w is
  // sign * z. Example with sign 1, zNear 1 and zFar 3: the elements are 2 and -3, so z = 1 gives
  // -1 / 1 = -1 and z = 3 gives 3 / 3 = 1. Equal zNear and zFar divide by zero.
  p[10] = sign * ((zFar + zNear) / (zFar - zNear));
  p[14] = -2.0f * zNear * zFar / (zFar - zNear);
  math->Identity(out);
  return math->Multiply(out, p, out);
}

}  // namespace

// ---- Vectors ----

vec2* C3DMath::Vec2Normalize(vec2* out, const vec2* v) {
  // The copy lets out be the same vector as v.
  const vec2 in = *v;
  const f32 length = Vec2Length(&in);
  // A zero vector has no direction; it is handed back unchanged instead of being divided by zero.
  if (length == 0.0f) {
    *out = in;
    return out;
  }
  out->x = in.x / length;
  out->y = in.y / length;
  return out;
}

f32 C3DMath::Vec2Length(const vec2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }

// The result is built in a local first, so out may be a or b.
vec3* C3DMath::Vec3Cross(vec3* out, const vec3* a, const vec3* b) {
  const vec3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

f32 C3DMath::Vec3Dot(const vec3* a, const vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// Same rules as Vec2Normalize: out may be v, and a zero vector stays zero. LookAt normalizes its
// axes in place and relies on this.
vec3* C3DMath::Vec3Normalize(vec3* out, const vec3* v) {
  const vec3 in = *v;
  const f32 length = Vec3Length(&in);
  if (length == 0.0f) {
    *out = in;
    return out;
  }
  out->x = in.x / length;
  out->y = in.y / length;
  out->z = in.z / length;
  return out;
}

f32 C3DMath::Vec3Length(const vec3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// Treats the point as having w = 1, so the translation is added, and does no divide by w. Use
// Vec4Transform where the matrix is a projection, as Project does.
vec3* C3DMath::Vec3TransformCoord(vec3* out, f32 x, f32 y, f32 z, const f32* m) {
  const vec3 r = {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                  x * m[2] + y * m[6] + z * m[10] + m[14]};
  *out = r;
  return out;
}

vec3* C3DMath::Vec3TransformCoord(vec3* out, const vec3* v, const f32* m) {
  return Vec3TransformCoord(out, v->x, v->y, v->z, m);
}

// Gives only the z that Vec3TransformCoord would give, with the same terms in the same order.
f32 C3DMath::Vec3TransformZ(f32 x, f32 y, f32 z, const f32* m) {
  return x * m[2] + y * m[6] + z * m[10] + m[14];
}

f32 C3DMath::Vec3TransformZ(const vec3* v, const f32* m) { return Vec3TransformZ(v->x, v->y, v->z, m); }

vec3* C3DMath::Vec3Cross2(vec3* out, const vec3* a, const vec3* b) { return Vec3Cross(out, a, b); }

// Takes a point through world, view and projection to pixels, with y counted down from the top and
// depth from 0 to 1. Example for 800 x 600: x and y of 0.5 after the divide give 1.5 * 400 = 600
// and 600 - 1.5 * 300 = 150.
vec3* C3DMath::Project(vec3* out, u32 width, u32 height, const f32* view, const f32* proj,
                       const vec3* point, const f32* world) {
  f32 identity[16];
  // A null world means the point is already in world space.
  if (!world) world = Identity(identity);
  vec3 p;
  Vec3TransformCoord(&p, point, world);
  vec4 c;
  Vec4Transform(&c, p.x, p.y, p.z, 1.0f, view);
  Vec4Transform(&c, &c, proj);
  // No divide is possible at w = 0; the depth of -1 marks this case. A negative w is still divided
  // and gets ordinary coordinates.
  if (c.w == 0.0f) {
    out->x = 0.0f;
    out->y = 0.0f;
    out->z = -1.0f;
    return out;
  }
  // The halves are whole numbers: a width of 801 gives 400, not 400.5.
  const f32 halfWidth = static_cast<f32>(width >> 1);
  const f32 halfHeight = static_cast<f32>(height >> 1);
  out->x = (c.x / c.w + 1.0f) * halfWidth;
  out->y = static_cast<f32>(height) - (c.y / c.w + 1.0f) * halfHeight;
  out->z = (c.z / c.w + 1.0f) * 0.5f;
  return out;
}

// Maps pixels and a depth of 0 to 1 back to the range -1 to 1, then through m, which has to be the
// inverse of the transform to undo. y is not flipped here, so it counts up from the bottom, unlike
// the y that Project returns. For 800 x 600, (600, 450, 1) becomes (0.5, 0.5, 1) before m is
// applied.
vec3* C3DMath::Unproject(vec3* out, u32 width, u32 height, const f32* m, const vec3* s) {
  vec4 q;
  Vec4Transform(&q, 2.0f * s->x / static_cast<f32>(width) - 1.0f,
                2.0f * s->y / static_cast<f32>(height) - 1.0f, 2.0f * s->z - 1.0f, 1.0f, m);
  if (q.w != 0.0f) {
    out->x = q.x / q.w;
    out->y = q.y / q.w;
    out->z = q.z / q.w;
  } else {
    // With w = 0 the result is the origin, which a caller can't tell from a real hit there.
    out->x = out->y = out->z = 0.0f;
  }
  return out;
}

vec3* C3DMath::Vec3Clamp(vec3* v, const vec3* max, const vec3* min) {
  // The limits are copied because v may be one of them and is changed below. Note the argument
  // order: max comes before min.
  const vec3 hi = *max;
  const vec3 lo = *min;
  f32* c[3] = {&v->x, &v->y, &v->z};
  const f32 his[3] = {hi.x, hi.y, hi.z};
  const f32 los[3] = {lo.x, lo.y, lo.z};
  for (int i = 0; i < 3; ++i) {
    // The lower limit is tested first, so the upper one wins if the two are crossed.
    if (*c[i] < los[i]) *c[i] = los[i];
    if (*c[i] > his[i]) *c[i] = his[i];
  }
  return v;
}

vec3* C3DMath::Vec3Clamp(vec3* out, const vec3* v, const vec3* max, const vec3* min) {
  // Copied before out is written, since out may point to either limit.
  const vec3 hi = *max;
  const vec3 lo = *min;
  *out = *v;
  return Vec3Clamp(out, &hi, &lo);
}

// Calls a sphere visible when at least one of its three axis-parallel diameters is not wholly
// beyond a single frustum plane. Each diameter is passed to BoxSide as a box of zero thickness. a
// is applied to the point before b.
bool C3DMath::IsSphereVisible(const f32* a, const f32* b, const vec3* centre, f32 radius) {
  f32 m[16];
  Multiply(m, a, b);
  // After the transpose, each row holds the factors for one clip coordinate, so r0 dotted with a
  // point gives clip x and r3 gives clip w.
  Transpose(m, m);
  const f32* r0 = m;
  const f32* r1 = m + 4;
  const f32* r2 = m + 8;
  const f32* r3 = m + 12;
  // Outside means x > w or x < -w, and the same for y and z, so each plane is positive on its
  // outer side, as BoxSide expects. The planes are not normalized: only the sign is used.
  const vec4 planes[6] = {
      {r0[0] - r3[0], r0[1] - r3[1], r0[2] - r3[2], r0[3] - r3[3]},
      {-(r0[0] + r3[0]), -(r0[1] + r3[1]), -(r0[2] + r3[2]), -(r0[3] + r3[3])},
      {r1[0] - r3[0], r1[1] - r3[1], r1[2] - r3[2], r1[3] - r3[3]},
      {-(r1[0] + r3[0]), -(r1[1] + r3[1]), -(r1[2] + r3[2]), -(r1[3] + r3[3])},
      {r2[0] - r3[0], r2[1] - r3[1], r2[2] - r3[2], r2[3] - r3[3]},
      {-(r2[0] + r3[0]), -(r2[1] + r3[1]), -(r2[2] + r3[2]), -(r2[3] + r3[3])},
  };
  const vec3 c = *centre;
  const vec3 boxes[3][2] = {
      {{c.x - radius, c.y, c.z}, {c.x + radius, c.y, c.z}},
      {{c.x, c.y - radius, c.z}, {c.x, c.y + radius, c.z}},
      {{c.x, c.y, c.z - radius}, {c.x, c.y, c.z + radius}},
  };
  for (const auto& box : boxes) {
    if (BoxSide(planes, box[0], box[1]) != 0) return true;
  }
  return false;
}

f32 C3DMath::PointSegmentDistance(const vec3* p, const vec3* a, const vec3* b) {
  const vec3 pa = Sub(p, a);
  const vec3 pb = Sub(p, b);
  const vec3 ab = Sub(b, a);
  const f32 dA2 = Vec3Dot(&pa, &pa);
  const f32 dB2 = Vec3Dot(&pb, &pb);
  const f32 length = Vec3Length(&ab);
  // t is how far along the segment the foot of the perpendicular lies, by the law of cosines.
  // Example: a = (0, 0, 0), b = (4, 0, 0), p = (1, 2, 0) gives (16 + 5 - 13) / 8 = 1, and the
  // distance is the root of 5 - 1 = 2. Below 0 the nearest point is a, beyond the length it is b.
  const f32 t = (length * length + dA2 - dB2) / (2.0f * length);
  if (!(t >= 0.0f)) return std::sqrt(dA2);  // also a zero-length segment (t not a number)
  if (t <= length) {
    // Rounding can take dA2 - t*t just below zero for a point on the segment: the distance
    // is then 0, not the square root of a negative number.
    const f32 d2 = dA2 - t * t;
    return d2 > 0.0f ? std::sqrt(d2) : 0.0f;
  }
  return std::sqrt(dB2);
}

// Does no divide by w. The overload with a vec4 passes its values by copy, so out may be v there.
vec4* C3DMath::Vec4Transform(vec4* out, f32 x, f32 y, f32 z, f32 w, const f32* m) {
  const vec4 r = {x * m[0] + y * m[4] + z * m[8] + w * m[12], x * m[1] + y * m[5] + z * m[9] + w * m[13],
                  x * m[2] + y * m[6] + z * m[10] + w * m[14],
                  x * m[3] + y * m[7] + z * m[11] + w * m[15]};
  *out = r;
  return out;
}

vec4* C3DMath::Vec4Transform(vec4* out, const vec4* v, const f32* m) {
  return Vec4Transform(out, v->x, v->y, v->z, v->w, m);
}

// ---- Matrices ----

f32* C3DMath::SetIdentity(f32* m) { return Identity(m); }

// Covers the full 4x4 matrix. When the last column is 0, 0, 0, 1 it equals the determinant of the
// upper 3x3 part, which is what Inverse divides by.
f32 C3DMath::Determinant(const f32* m) {
  // Expansion by 2x2 minors of the top two and bottom two rows.
  const f32 s0 = m[0] * m[5] - m[4] * m[1];
  const f32 s1 = m[0] * m[6] - m[4] * m[2];
  const f32 s2 = m[0] * m[7] - m[4] * m[3];
  const f32 s3 = m[1] * m[6] - m[5] * m[2];
  const f32 s4 = m[1] * m[7] - m[5] * m[3];
  const f32 s5 = m[2] * m[7] - m[6] * m[3];
  const f32 c5 = m[10] * m[15] - m[14] * m[11];
  const f32 c4 = m[9] * m[15] - m[13] * m[11];
  const f32 c3 = m[9] * m[14] - m[13] * m[10];
  const f32 c2 = m[8] * m[15] - m[12] * m[11];
  const f32 c1 = m[8] * m[14] - m[12] * m[10];
  const f32 c0 = m[8] * m[13] - m[12] * m[9];
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

vec3* C3DMath::GetTranslation(vec3* out, const f32* m) {
  const vec3 r = {m[12], m[13], m[14]};
  *out = r;
  return out;
}

f32* C3DMath::SetTranslation(f32* m, const vec3* v) {
  // Copied because v may point into m.
  const vec3 in = *v;
  m[12] = in.x;
  m[13] = in.y;
  m[14] = in.z;
  return m;
}

f32* C3DMath::SetTranslation(f32* m, f32 x, f32 y, f32 z) {
  const vec3 v = {x, y, z};
  return SetTranslation(m, &v);
}

f32* C3DMath::Identity(f32* m) {
  std::memset(m, 0, 16 * sizeof(f32));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

bool C3DMath::IsIdentity(const f32* m) {
  const f32 one = 1.0f;
  for (int i = 0; i < 16; ++i) {
    if (i % 5 == 0) {
      // The diagonal must match 1.0 bit for bit, while the other elements are compared by value,
      // so -0.0 passes there.
      if (std::memcmp(&m[i], &one, sizeof(f32)) != 0) return false;
    } else if (m[i] != 0.0f) {
      return false;
    }
  }
  return true;
}

// Exact comparison without tolerance: 0.0 equals -0.0, and a matrix with a NaN is not equal even
// to itself.
bool C3DMath::Equal(const f32* a, const f32* b) {
  for (int i = 0; i < 16; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

f32* C3DMath::Transpose(f32* out, const f32* m) {
  // Filled completely before out is written, so a matrix can be transposed onto itself.
  f32 t[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) t[4 * c + r] = m[4 * r + c];
  }
  CopyMatrix(out, t);
  return out;
}

f32* C3DMath::Multiply(f32* out, const f32* a, const f32* b) {
  f32 copyA[16];
  f32 copyB[16];
  // Copies are made only when the pointers are equal. Buffers that overlap in part are not
  // detected, and out would then change operands still in use.
  if (out == a) a = static_cast<const f32*>(std::memcpy(copyA, a, sizeof(copyA)));
  if (out == b) b = static_cast<const f32*>(std::memcpy(copyB, b, sizeof(copyB)));
  MultiplyRow0(out, a, b);
  MultiplyRow1(out, a, b);
  MultiplyRow2(out, a, b);
  MultiplyRow3(out, a, b);
  return out;
}

// Inverts a matrix whose last column is 0, 0, 0, 1: cofactors of the upper 3x3 part times 1 /
// determinant, the last column passed through. There is no error result; a determinant of zero
// shows up as an infinite *invDet.
f32* C3DMath::Inverse(f32* out, f32* invDet, const f32* in) {
  f32 m[16];
  CopyMatrix(m, in);  // out may alias in
  const f32 k = 1.0f / Determinant(m);
  out[0] = (m[5] * m[10] - m[6] * m[9]) * k;
  out[1] = (m[2] * m[9] - m[1] * m[10]) * k;
  out[2] = (m[1] * m[6] - m[2] * m[5]) * k;
  out[4] = (m[6] * m[8] - m[4] * m[10]) * k;
  out[5] = (m[0] * m[10] - m[2] * m[8]) * k;
  out[6] = (m[2] * m[4] - m[0] * m[6]) * k;
  out[8] = (m[4] * m[9] - m[5] * m[8]) * k;
  out[9] = (m[1] * m[8] - m[0] * m[9]) * k;
  out[10] = (m[0] * m[5] - m[1] * m[4]) * k;
  out[3] = m[3];
  out[7] = m[7];
  out[11] = m[11];
  out[15] = m[15];
  // The new translation is the old one, negated and taken through the inverted 3x3 part, so those
  // elements of out must be complete by now.
  for (int j = 0; j < 3; ++j) out[12 + j] = -(m[12] * out[j] + m[13] * out[4 + j] + m[14] * out[8 + j]);
  *invDet = k;
  return out;
}

f32* C3DMath::InvertInPlace(f32* m) {
  f32 invDet;
  return Inverse(m, &invDet, m);
}

f32* C3DMath::NormalizeAxes(f32* m) {
  vec3 axes[3];
  f32 lengths[3];
  for (int r = 0; r < 3; ++r) {
    axes[r] = {m[4 * r], m[4 * r + 1], m[4 * r + 2]};
    lengths[r] = Vec3Length(&axes[r]);
  }
  // One axis of zero length replaces all three with the identity axes, since no direction can be
  // recovered for it. The translation and the last column are kept in either case.
  const bool zeroAxis = lengths[0] == 0.0f || lengths[1] == 0.0f || lengths[2] == 0.0f;
  for (int r = 0; r < 3; ++r) {
    f32* row = m + 4 * r;
    if (zeroAxis) {
      row[0] = r == 0 ? 1.0f : 0.0f;
      row[1] = r == 1 ? 1.0f : 0.0f;
      row[2] = r == 2 ? 1.0f : 0.0f;
    } else {
      row[0] = axes[r].x / lengths[r];
      row[1] = axes[r].y / lengths[r];
      row[2] = axes[r].z / lengths[r];
    }
  }
  return m;
}

// Scale is read as the length of each axis row, so it never comes out negative and a mirrored axis
// looks like a plain one.
vec3* C3DMath::GetScale(vec3* out, const f32* m) {
  vec3 rows[3];
  GetRow0(&rows[0], m);
  GetRow1(&rows[1], m);
  GetRow2(&rows[2], m);
  out->x = Vec3Length(&rows[0]);
  out->y = Vec3Length(&rows[1]);
  out->z = Vec3Length(&rows[2]);
  return out;
}

f32* C3DMath::Scale(f32* m, f32 s) { return Scale(m, s, s, s); }

f32* C3DMath::Scale(f32* m, const vec3* v) { return Scale(m, v->x, v->y, v->z); }

// Computes S x m: whole rows 0 to 2 are scaled and the translation stays, so the object grows
// about its own origin.
f32* C3DMath::Scale(f32* m, f32 x, f32 y, f32 z) {
  const f32 factors[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) m[4 * r + c] = factors[r] * m[4 * r + c];
  }
  return m;
}

f32* C3DMath::TranslateX(f32* m, f32 x) { return Translate(m, x, 0.0f, 0.0f); }

f32* C3DMath::TranslateY(f32* m, f32 y) { return Translate(m, 0.0f, y, 0.0f); }

f32* C3DMath::TranslateZ(f32* m, f32 z) { return Translate(m, 0.0f, 0.0f, z); }

f32* C3DMath::Translate(f32* m, const vec3* v) { return Translate(m, v->x, v->y, v->z); }

// The offset is measured along the axes of m, scale included: with an x axis of length 2, x = 3
// moves the translation by 6.
f32* C3DMath::Translate(f32* m, f32 x, f32 y, f32 z) {
  // Row 3 of T x m; rows 0..2 of T are the identity's, so m keeps them.
  for (int c = 0; c < 4; ++c) m[12 + c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
  return m;
}

f32* C3DMath::Rotate(f32* m, const vec3* angles) {
  // All sines and cosines are taken before m changes. The x, y, z order below matters: each step
  // multiplies from the left, so a point is turned about z first and about x last.
  const f32 sx = std::sin(angles->x), cx = std::cos(angles->x);
  const f32 sy = std::sin(angles->y), cy = std::cos(angles->y);
  const f32 sz = std::sin(angles->z), cz = std::cos(angles->z);
  RotateRows(m, 1, 2, sx, cx);
  RotateRows(m, 2, 0, sy, cy);
  RotateRows(m, 0, 1, sz, cz);
  return m;
}

f32* C3DMath::RotateX(f32* m, f32 a) {
  RotateRows(m, 1, 2, std::sin(a), std::cos(a));
  return m;
}

f32* C3DMath::RotateY(f32* m, f32 a) {
  // The z axis turns towards x: on an identity matrix, row 2 becomes (sin a, 0, cos a), the form
  // from which GetYaw reads the angle back.
  RotateRows(m, 2, 0, std::sin(a), std::cos(a));
  return m;
}

f32* C3DMath::RotateZ(f32* m, f32 a) {
  RotateRows(m, 0, 1, std::sin(a), std::cos(a));
  return m;
}

f32* C3DMath::RotateMul(f32* m, const vec3* angles) {
  // Copied since angles may lie inside m, which the first rotation already changes.
  const vec3 in = *angles;
  RotateXMul(m, in.x);
  RotateYMul(m, in.y);
  RotateZMul(m, in.z);
  return m;
}

f32* C3DMath::RotateXMul(f32* m, f32 a) {
  RotateFull(this, m, 1, 2, a);
  return m;
}

f32* C3DMath::RotateYMul(f32* m, f32 a) {
  RotateFull(this, m, 2, 0, a);
  return m;
}

f32* C3DMath::RotateZMul(f32* m, f32 a) {
  RotateFull(this, m, 0, 1, a);
  return m;
}

// Turns the matrix at its own position so that row 2 points at the target. Rows 0 to 2 are
// replaced by unit axes, so earlier scale and rotation are lost. With the target straight above or
// below, the cross products are zero and so are rows 0 and 1.
f32* C3DMath::LookAt(f32* m, const vec3* target) {
  const vec3 eye = {m[12], m[13], m[14]};
  const vec3 d = Sub(target, &eye);
  const vec3 up = {0.0f, 1.0f, 0.0f};
  vec3 x, y, z;
  Vec3Cross2(&x, &up, &d);
  Vec3Cross2(&y, &d, &x);
  Vec3Normalize(&z, &d);
  Vec3Normalize(&x, &x);
  Vec3Normalize(&y, &y);
  SetRow0(m, &x);
  SetRow1(m, &y);
  SetRow2(m, &z);
  return m;
}

f32* C3DMath::LookAtPoint(f32* m, const vec3* target) { return LookAt(m, target); }

f32* C3DMath::MultiplyKeepTranslation(f32* m, const f32* b) {
  // Saved first, because the product moves row 3 as well.
  const vec3 translation = {m[12], m[13], m[14]};
  Multiply(m, m, b);
  return SetTranslation(m, &translation);
}

f32* C3DMath::PerspectiveFovRH(f32* out, f32 fov, f32 aspect, f32 zNear, f32 zFar) {
  return Perspective(this, out, fov, aspect, zNear, zFar, -1.0f);
}

f32* C3DMath::PerspectiveFov(f32* out, f32 fov, f32 aspect, f32 zNear, f32 zFar) {
  return Perspective(this, out, fov, aspect, zNear, zFar, 1.0f);
}

void C3DMath::MakeBiasMatrices(f32* bias, f32* screen, u32 width, u32 height) {
  Identity(bias);
  bias[0] = 0.49382713f;
  bias[5] = 0.42735043f;
  bias[10] = 0.5f;
  bias[12] = -0.009876533f;
  bias[13] = 0.94658118f;
  bias[14] = 0.5f;
  // Maps 0 to 1 onto pixels and turns y over: at 800 x 600, (0.5, 0.25) becomes (400, 600 - 150 =
  // 450).
  Identity(screen);
  screen[0] = static_cast<f32>(width);
  screen[5] = -static_cast<f32>(height);
  screen[12] = 0.0f;
  screen[13] = static_cast<f32>(height);
}

f32* C3DMath::Ortho(f32* out, f32 left, f32 right, f32 bottom, f32 top, f32 zNear, f32 zFar) {
  std::memset(out, 0, 16 * sizeof(f32));
  // Only the extent counts for the scale: 0 to 800 and -400 to 400 both give 2 / 800 = 0.0025. An
  // empty extent divides by zero.
  out[0] = 2.0f / (right - left);
  out[5] = 2.0f / (top - bottom);
  out[10] = 1.0f / (zFar - zNear);
  out[11] = -zNear / (zFar - zNear);
  out[15] = 1.0f;
  return out;
}

vec3* C3DMath::GetRow2(vec3* out, const f32* m) {
  const vec3 r = {m[8], m[9], m[10]};
  *out = r;
  return out;
}

vec3* C3DMath::GetRow1(vec3* out, const f32* m) {
  const vec3 r = {m[4], m[5], m[6]};
  *out = r;
  return out;
}

vec3* C3DMath::GetRow0(vec3* out, const f32* m) {
  const vec3 r = {m[0], m[1], m[2]};
  *out = r;
  return out;
}

f32* C3DMath::SetRow2(f32* m, const vec3* v) {
  const vec3 in = *v;
  m[8] = in.x;
  m[9] = in.y;
  m[10] = in.z;
  return m;
}

f32* C3DMath::SetRow1(f32* m, const vec3* v) {
  const vec3 in = *v;
  m[4] = in.x;
  m[5] = in.y;
  m[6] = in.z;
  return m;
}

f32* C3DMath::SetRow0(f32* m, const vec3* v) {
  const vec3 in = *v;
  m[0] = in.x;
  m[1] = in.y;
  m[2] = in.z;
  return m;
}

vec3* C3DMath::GetRotation(vec3* out, const f32* m) {
  f32 x, y, z;
  DecomposeRotation(m, &x, &y, &z);
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}

// Angle of row 2 about the y axis, in radians.
f32 C3DMath::GetYaw(const f32* m) {
  vec3 r2;
  GetRow2(&r2, m);
  f32 yaw = std::atan(r2.x / r2.z);
  // atan alone covers only the half with positive z; for negative z half a turn is added or taken
  // off, so that the result stays within -pi to pi. Example: x = 1, z = -1 gives -0.785 + 3.142 =
  // 2.356.
  if (r2.z < 0.0f) {
    if (r2.x > 0.0f)
      yaw += kPi;
    else
      yaw -= kPi;
  }
  return yaw;
}

void C3DMath::DecomposeRotation(const f32* m, f32* x, f32* y, f32* z) {
  const f32 yaw = GetYaw(m);
  f32 r[16];
  // Turning back by the yaw leaves only the x and z rotations in rows 0 and 1, so both can be read
  // from simple quotients.
  RotateY(Identity(r), -yaw);
  vec3 row;
  vec3 t1;
  vec3 t0;
  Vec3TransformCoord(&t1, GetRow1(&row, m), r);
  Vec3TransformCoord(&t0, GetRow0(&row, m), r);
  // t is the complement of the z angle. After RotateZ by 0.5, row 0 is (0.878, 0.479), so t is
  // 1.071 and z is 1.571 - 1.071 = 0.5. The added pi handles negative angles: for -0.5, t is
  // -1.071 + 3.142 = 2.071.
  f32 t = std::atan(t0.x / t0.y);
  if (t0.y < 0.0f) t += kPi;
  *y = yaw;
  *x = std::atan(t1.z / t1.y);
  *z = kHalfPi - t;
}

// Mode 0 accepts every point. Mode 2 accepts points where the cross product is zero or negative,
// any other mode only those where it is positive, so a point exactly on the line passes in mode 2
// alone. Only x and y matter. Example: a = (0, 0), b = (1, 0), p = (0, 1) gives +1.
i32 C3DMath::TestPointSide(const vec3* p, const vec3* a, const vec3* b, const vec3* unused, i32 mode) {
  (void)unused;
  if (mode == 0) return ERR_OK;
  const vec3 pa = Sub(p, a);
  const vec3 pb = Sub(p, b);
  vec3 cross;
  Vec3Cross(&cross, &pa, &pb);
  const bool positive = cross.z > 0.0f;
  if (mode == 2) return positive ? ERR_FAILED : ERR_OK;
  return positive ? ERR_OK : ERR_FAILED;
}

// Moller-Trumbore test that accepts both faces. Returns the distance along the normalized
// direction, negative when the triangle lies behind the origin, and 0 for a miss. u and v may be
// null and are written only on a hit.
f32 C3DMath::IntersectRayTriangle(const vec3* origin, const vec3* direction, const vec3* p0,
                                  const vec3* p1, const vec3* p2, f32* u, f32* v) {
  vec3 d;
  Vec3Normalize(&d, direction);
  const vec3 e1 = Sub(p1, p0);
  const vec3 e2 = Sub(p2, p0);
  vec3 h;
  Vec3Cross(&h, &d, &e2);
  f32 det = Vec3Dot(&e1, &h);
  vec3 s;
  if (det > 0.0f) {
    s = Sub(origin, p0);
  } else {
    // Flipping s together with det keeps the range checks below the same for both faces.
    s = Sub(p0, origin);
    det = -det;
  }
  // Rejects rays parallel to the triangle. det also grows with the area, so very small triangles
  // are dropped too: legs of 0.005 give at most 0.000025.
  if (det < 0.0001f) return 0.0f;
  const f32 uu = Vec3Dot(&s, &h);
  // uu and vv are still scaled by det, so they are compared with det, and the division waits until
  // a hit is certain.
  if (uu < 0.0f || uu > det) return 0.0f;
  vec3 q;
  Vec3Cross(&q, &s, &e1);
  const f32 vv = Vec3Dot(&d, &q);
  if (vv < 0.0f || uu + vv > det) return 0.0f;
  const f32 k = 1.0f / det;
  const f32 t = Vec3Dot(&e2, &q) * k;
  if (u) *u = uu * k;
  if (v) *v = vv * k;
  return t;
}

bool C3DMath::CircleTriangleOverlap(f32 cx, f32 cy, f32 r, f32 x1, f32 y1, f32 x2, f32 y2, f32 x3,
                                    f32 y3) {
  const vec2 c[3] = {{cx - x1, cy - y1}, {cx - x2, cy - y2}, {cx - x3, cy - y3}};
  f32 k[3];
  for (int i = 0; i < 3; ++i) {
    // Squared distance from corner to centre, less the squared radius: zero or below means the
    // corner is in the circle.
    k[i] = c[i].x * c[i].x + c[i].y * c[i].y - r * r;
    if (k[i] <= 0.0f) return true;
  }
  const vec2 e[3] = {{x2 - x1, y2 - y1}, {x3 - x2, y3 - y2}, {x1 - x3, y1 - y3}};
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    // The centre is inside when it lies on the same side of all three edges. The sign expects
    // corners that run clockwise with y up, such as (0, 0), (0, 1), (1, 0).
    if (!(e[i].y * c[i].x - e[i].x * c[i].y >= 0.0f)) inside = false;
  }
  if (inside) return true;
  for (int i = 0; i < 3; ++i) {
    const f32 d = c[i].x * e[i].x + c[i].y * e[i].y;
    const f32 length2 = e[i].x * e[i].x + e[i].y * e[i].y;
    // The foot of the perpendicular must lie within the edge, and the distance is compared without
    // root or division. Example: edge (0, 0) to (4, 0), centre (2, 1), radius 1.5: k = 2.75, d =
    // 8, and 64 >= 16 * 2.75 = 44, so they touch.
    if (d > 0.0f && d < length2 && d * d >= length2 * k[i]) return true;
  }
  return false;
}

// The single-row products make no copies, so out must differ from a and b. Multiply calls all four
// after it has sorted that out.
f32* C3DMath::MultiplyRow0(f32* out, const f32* a, const f32* b) {
  MultiplyRow(out, a, b, 0);
  return out;
}

f32* C3DMath::MultiplyRow1(f32* out, const f32* a, const f32* b) {
  MultiplyRow(out, a, b, 1);
  return out;
}

f32* C3DMath::MultiplyRow2(f32* out, const f32* a, const f32* b) {
  MultiplyRow(out, a, b, 2);
  return out;
}

f32* C3DMath::MultiplyRow3(f32* out, const f32* a, const f32* b) {
  MultiplyRow(out, a, b, 3);
  return out;
}
