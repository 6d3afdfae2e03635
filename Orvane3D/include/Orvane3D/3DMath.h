// C3DMath: the engine's vector and matrix library, one stateless object reached through
// m_p3DMath of the world data.
//
// Conventions every caller relies on:
// - A matrix is sixteen f32, row-major: element (row r, column c) at index 4*r + c.
// - Points are row vectors multiplied on the left (p' = p x M); rows 0, 1, 2 are the local
//   x, y, z axes and elements 12, 13, 14 the translation.
// - Operations that apply a transform to an existing matrix multiply it in front (m = T x m),
//   so a point goes through T first, then through the old m.
// - Angles are radians; rotations are left-handed (about z by a: element 1 = sin a,
//   element 4 = -sin a).
// - Comparisons are exact. Nothing allocates; nothing fails except where stated.
// - Any operation may be given the same storage as input and output, except MultiplyRow0..3.
//   The operations with an out argument return it.
//
// The virtual operations are declared in their slot order (slot numbers in the comments);
// other code calls them by name.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

struct vec2 {
  f32 x, y;
};

struct vec3 {
  f32 x, y, z;
};

// Also a plane (a, b, c, d) = (x, y, z, w): a*x + b*y + c*z + d is the signed distance.
struct vec4 {
  f32 x, y, z, w;
};

struct C3DVector3 : vec3 {
  // Stores the three floats in order.
  void Set(f32 fx, f32 fy, f32 fz) {
    x = fx;
    y = fy;
    z = fz;
  }
};

struct C3DVector4 : vec4 {
  // Stores the four floats in order.
  void Set(f32 a, f32 b, f32 c, f32 d) {
    x = a;
    y = b;
    z = c;
    w = d;
  }
};

class C3DMath final : public CRootObject {
 public:
  // The world data is not kept: the object has no state.
  explicit C3DMath(CSharedInfos* sharedInfos = nullptr) { (void)sharedInfos; }

  // ---- Vectors ----

  // 1: out = v / length(v); a zero length leaves out = v.
  virtual vec2* Vec2Normalize(vec2* out, const vec2* v);
  // 2: sqrt(x*x + y*y).
  virtual f32 Vec2Length(const vec2* v);
  // 3: out = a x b (cross product).
  virtual vec3* Vec3Cross(vec3* out, const vec3* a, const vec3* b);
  // 4: a . b.
  virtual f32 Vec3Dot(const vec3* a, const vec3* b);
  // 5: out = v / length(v); a zero length leaves out = v.
  virtual vec3* Vec3Normalize(vec3* out, const vec3* v);
  // 6: sqrt(x*x + y*y + z*z).
  virtual f32 Vec3Length(const vec3* v);
  // 7: out = first three components of (x, y, z, 1) x m, with no division by w.
  virtual vec3* Vec3TransformCoord(vec3* out, f32 x, f32 y, f32 z, const f32* m);
  // 8: the same for a vector.
  virtual vec3* Vec3TransformCoord(vec3* out, const vec3* v, const f32* m);
  // 9: the z of (x, y, z, 1) x m alone.
  virtual f32 Vec3TransformZ(f32 x, f32 y, f32 z, const f32* m);
  // 10: the same for a vector.
  virtual f32 Vec3TransformZ(const vec3* v, const f32* m);
  // 11: identical to Vec3Cross.
  virtual vec3* Vec3Cross2(vec3* out, const vec3* a, const vec3* b);
  // 12: window coordinates of a 3D point: point through world (identity when null), view and
  // proj; x = (ndc.x + 1) * (width >> 1), y = height - (ndc.y + 1) * (height >> 1) (y grows
  // downwards), z = (ndc.z + 1) * 0.5. A clip w of exactly 0 gives (0, 0, -1).
  virtual vec3* Project(vec3* out, u32 width, u32 height, const f32* view, const f32* proj,
                        const vec3* point, const f32* world);
  // 13: back from window coordinates s through the one matrix m: n = (2*s.x/width - 1,
  // 2*s.y/height - 1, 2*s.z - 1, 1) (y not flipped), q = n x m, out = q.xyz / q.w; a q.w of
  // 0 gives (0, 0, 0).
  virtual vec3* Unproject(vec3* out, u32 width, u32 height, const f32* m, const vec3* s);
  // 14: per component, v is raised to min, then lowered to max (min > max yields max).
  virtual vec3* Vec3Clamp(vec3* v, const vec3* max, const vec3* min);
  // 15: out = v clamped as above.
  virtual vec3* Vec3Clamp(vec3* out, const vec3* v, const vec3* max, const vec3* min);
  // 16: whether a sphere may be seen through view a and projection b: true unless each of
  // the sphere's three axis-aligned diameters lies wholly outside one plane of the frustum.
  virtual bool IsSphereVisible(const f32* a, const f32* b, const vec3* centre, f32 radius);
  // 17: distance from p to the segment a-b; a zero-length segment gives the distance to a.
  virtual f32 PointSegmentDistance(const vec3* p, const vec3* a, const vec3* b);
  // 18: out = (x, y, z, w) x m, all four components.
  virtual vec4* Vec4Transform(vec4* out, f32 x, f32 y, f32 z, f32 w, const f32* m);
  // 19: the same for a vec4.
  virtual vec4* Vec4Transform(vec4* out, const vec4* v, const f32* m);

  // ---- Matrices ----

  // 20: same as Identity.
  virtual f32* SetIdentity(f32* m);
  // 21: the full 4x4 determinant.
  virtual f32 Determinant(const f32* m);
  // 22: out = (m[12], m[13], m[14]).
  virtual vec3* GetTranslation(vec3* out, const f32* m);
  // 23: m[12..14] = v; nothing else changes.
  virtual f32* SetTranslation(f32* m, const vec3* v);
  // 24: the same with three floats.
  virtual f32* SetTranslation(f32* m, f32 x, f32 y, f32 z);
  // 25: m = the identity matrix.
  virtual f32* Identity(f32* m);
  // 26: true when the diagonal holds exactly the bits of 1.0 and every other element compares
  // equal to 0.0 (-0.0 passes).
  virtual bool IsIdentity(const f32* m);
  // 27: true when all sixteen elements compare equal as floats (0.0 equals -0.0).
  virtual bool Equal(const f32* a, const f32* b);
  // 28: out = transpose of m.
  virtual f32* Transpose(f32* out, const f32* m);
  // 29: out = a x b.
  virtual f32* Multiply(f32* out, const f32* a, const f32* b);
  // 30: inverse of an affine matrix (upper 3x3 block inverted, elements 3, 7, 11, 15 copied,
  // translation solved); *invDet receives 1 / Determinant(m), always. A singular matrix gives
  // infinite or not-a-number elements, never a fault.
  virtual f32* Inverse(f32* out, f32* invDet, const f32* m);
  // 31: m = Inverse(m).
  virtual f32* InvertInPlace(f32* m);
  // 32: rows 0, 1, 2 normalised; when any of them has zero length all three become the unit
  // axes. Row 3 and column 3 are untouched.
  virtual f32* NormalizeAxes(f32* m);
  // 33: out = the lengths of rows 0, 1 and 2.
  virtual vec3* GetScale(vec3* out, const f32* m);
  // 34: m = S x m, S scaling by s on every axis.
  virtual f32* Scale(f32* m, f32 s);
  // 35: m = S x m, S scaling by v's components.
  virtual f32* Scale(f32* m, const vec3* v);
  // 36: m = S x m, S = diagonal (x, y, z, 1).
  virtual f32* Scale(f32* m, f32 x, f32 y, f32 z);
  // 37: Translate by (x, 0, 0).
  virtual f32* TranslateX(f32* m, f32 x);
  // 38: Translate by (0, y, 0).
  virtual f32* TranslateY(f32* m, f32 y);
  // 39: Translate by (0, 0, z).
  virtual f32* TranslateZ(f32* m, f32 z);
  // 40: Translate by v.
  virtual f32* Translate(f32* m, const vec3* v);
  // 41: m = T x m, T the translation by (x, y, z): the translation is carried through m's axes.
  virtual f32* Translate(f32* m, f32 x, f32 y, f32 z);
  // 42: m = Rz(angles.z) x Ry(angles.y) x Rx(angles.x) x m, recomputing two rows per axis.
  virtual f32* Rotate(f32* m, const vec3* angles);
  // 43: m = Rx(a) x m; only rows 1 and 2 change.
  virtual f32* RotateX(f32* m, f32 a);
  // 44: m = Ry(a) x m; only rows 0 and 2 change.
  virtual f32* RotateY(f32* m, f32 a);
  // 45: m = Rz(a) x m; only rows 0 and 1 change.
  virtual f32* RotateZ(f32* m, f32 a);
  // 46: RotateXMul, RotateYMul, RotateZMul with angles.x, .y, .z in that order (as Rotate).
  virtual f32* RotateMul(f32* m, const vec3* angles);
  // 47: m = Rx(a) x m through a full Multiply.
  virtual f32* RotateXMul(f32* m, f32 a);
  // 48: m = Ry(a) x m through a full Multiply.
  virtual f32* RotateYMul(f32* m, f32 a);
  // 49: m = Rz(a) x m through a full Multiply.
  virtual f32* RotateZMul(f32* m, f32 a);
  // 50: turns rows 0..2 of m so that its local +z axis points from its translation (the eye)
  // at target, with +y up. Elements 3, 7, 11 and the translation stay. A target at the eye
  // zeroes rows 0..2; one straight above or below zeroes rows 0 and 1.
  virtual f32* LookAt(f32* m, const vec3* target);
  // 51: same as LookAt.
  virtual f32* LookAtPoint(f32* m, const vec3* target);
  // 52: m = m x b, then m's earlier translation is written back.
  virtual f32* MultiplyKeepTranslation(f32* m, const f32* b);
  // 53: right-handed perspective (fov in radians, depth -1..1): element 11 = -1.
  virtual f32* PerspectiveFovRH(f32* out, f32 fov, f32 aspect, f32 zNear, f32 zFar);
  // 54: left-handed perspective (fov in radians, depth -1..1): element 11 = 1.
  virtual f32* PerspectiveFov(f32* out, f32 fov, f32 aspect, f32 zNear, f32 zFar);
  // 55: bias = the fixed texture bias matrix; screen maps (x, y) to (x*width,
  // height - y*height).
  virtual void MakeBiasMatrices(f32* bias, f32* screen, u32 width, u32 height);
  // 56: orthographic projection without centring terms (the caller translates); the depth
  // offset -near / (far - near) stands in element 11, not 14.
  virtual f32* Ortho(f32* out, f32 left, f32 right, f32 bottom, f32 top, f32 zNear, f32 zFar);
  // 57: out = row 2 of m (m[8], m[9], m[10]).
  virtual vec3* GetRow2(vec3* out, const f32* m);
  // 58: out = row 1 of m.
  virtual vec3* GetRow1(vec3* out, const f32* m);
  // 59: out = row 0 of m.
  virtual vec3* GetRow0(vec3* out, const f32* m);
  // 60: m[8..10] = v.
  virtual f32* SetRow2(f32* m, const vec3* v);
  // 61: m[4..6] = v.
  virtual f32* SetRow1(f32* m, const vec3* v);
  // 62: m[0..2] = v.
  virtual f32* SetRow0(f32* m, const vec3* v);
  // 63: out = (x, y, z) of DecomposeRotation.
  virtual vec3* GetRotation(vec3* out, const f32* m);
  // 64: the y angle of DecomposeRotation alone.
  virtual f32 GetYaw(const f32* m);
  // 65: three angles from the axes of m (translation ignored): the yaw from row 2, then x and
  // z from rows 1 and 0 turned back by the yaw. Zero denominators are not guarded (they give
  // +-pi/2 or not a number).
  virtual void DecomposeRotation(const f32* m, f32* x, f32* y, f32* z);
  // 66: on which side of the line a-b the point p lies, seen along z, with s = z of
  // (p - a) x (p - b). mode 0: 0. mode 2: ERR_FAILED when s > 0, else 0. Any other mode:
  // 0 when s > 0, else ERR_FAILED. The fourth argument is not used.
  virtual i32 TestPointSide(const vec3* p, const vec3* a, const vec3* b, const vec3* unused,
                            i32 mode);
  // 67: two-sided ray-triangle test. Returns the signed distance along the normalised
  // direction (a triangle behind the origin gives a negative value), or 0.0 for no hit
  // (also for a ray nearly parallel to the triangle). u and v (each may be null) receive the
  // barycentric coordinates of the hit relative to p1 and p2.
  virtual f32 IntersectRayTriangle(const vec3* origin, const vec3* direction, const vec3* p0,
                                   const vec3* p1, const vec3* p2, f32* u, f32* v);
  // 68: whether the circle (cx, cy, r) and the triangle share a point, in the plane (a
  // touching vertex counts). The centre-inside test holds for one winding only.
  virtual bool CircleTriangleOverlap(f32 cx, f32 cy, f32 r, f32 x1, f32 y1, f32 x2, f32 y2,
                                     f32 x3, f32 y3);
  // 69..72: row k of out = row k of a x b. out must differ from a and b.
  virtual f32* MultiplyRow0(f32* out, const f32* a, const f32* b);
  virtual f32* MultiplyRow1(f32* out, const f32* a, const f32* b);
  virtual f32* MultiplyRow2(f32* out, const f32* a, const f32* b);
  virtual f32* MultiplyRow3(f32* out, const f32* a, const f32* b);
};
