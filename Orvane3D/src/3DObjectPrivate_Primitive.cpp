// C3DObjectPrivate: procedural shapes. Every builder checks its record first (so a refused
// record changes nothing), then writes through the object interface like a hand-built mesh:
// InitConstruct, LockIndices, vertices and indexes, the entry, Update.
//
// Angles of the curved shapes are single-precision running sums (step computed once, added
// before or after each use as each shape says), so that seams and rings land where the data
// made for these shapes expects them.
#include "Orvane3D/3DObjectPrimitive.h"

#include <cmath>
#include <numbers>

#include "Orvane3D/3DObjectPrivate.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// Turns a small parameter record into a complete mesh held by the object. MakePrimitive picks a
// builder from the type number, and the builder works out its counts, has InitConstruct make room
// for them, and then writes vertices, indexes and draw entries. Sphere and half sphere share
// BuildSphere, and the box is the one shape here with six entries instead of one. Plane, sphere
// and dish write each triangle index themselves, while axes, view cone, disc and tube take their
// vertices in order after ResetIndices. Sphere, disc and tube raise a too small segment count in
// the caller's record, so the caller can read back the number used.
constexpr f32 kPrimitivePi = 3.1415927f;
constexpr f32 kTwoPi = 6.2831855f;
constexpr f32 kPrimitiveHalfPi = 1.5707964f;
// Plane, box, sphere and disc clear these bits from the creation flags before InitConstruct, as
// they pass a finished normal with every vertex. The bits are not restored afterwards.
constexpr u32 kPrimitiveNormalRequests = OBJECT_NORMALS | OBJECT_SMOOTH_NORMALS;
constexpr u32 kCullFromAbove = 0xFFFFFFFF;  // -1: the renderer draws it as 1

// Counts computed wide; a shape whose counts do not fit 32 bits is refused.
bool Fits(u64 count) { return count <= 0xFFFFFFFFu; }

// The one normal of the disc and the dish by axis (axis checked by the caller).
constexpr vec3 kAxisNormals[3] = {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};

// ---- Box tables -------------------------------------------------------------------------------

// One face: its normal and its four corners as signs of the half sizes, in strip order.
struct BoxFace {
  // Components are -1, 0 or 1 and turn into the float normal as they are, so no normalising is
  // needed.
  i8 normal[3];
  // Each sign is multiplied by the half size of its axis: {-1, 1, 1} with half sizes 1, 2, 3 gives
  // (-1, 2, 3). In strip order the corners 0, 1, 2 form the first triangle, and 1, 2, 3 the
  // second.
  i8 corners[4][3];
};

// Layouts 0 and 1 (seen from outside).
constexpr BoxFace kBoxOutside[6] = {
    {{0, 0, 1}, {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}}},
    {{0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, -1}}},
    {{1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {1, -1, -1}}},
    {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}}},
    {{0, -1, 0}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}}},
    {{0, 1, 0}, {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}},
};

// Layout 2 (seen from inside: normals inwards, winding reversed).
constexpr BoxFace kBoxInside[6] = {
    {{-1, 0, 0}, {{1, 1, -1}, {1, -1, -1}, {1, 1, 1}, {1, -1, 1}}},
    {{1, 0, 0}, {{-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, -1, -1}}},
    {{0, 0, -1}, {{1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1}}},
    {{0, 0, 1}, {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}},
    {{0, 1, 0}, {{1, -1, -1}, {-1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
    {{0, -1, 0}, {{1, 1, -1}, {1, 1, 1}, {-1, 1, -1}, {-1, 1, 1}}},
};

// Texture coordinates (u, v) of each corner by layout: 0 takes the record's A, 1 its B.
constexpr u8 kBoxUV[3][6][4][2] = {
    {{{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {{{0, 1}, {0, 0}, {1, 1}, {1, 0}},
     {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    {{{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
};

}  // namespace

// ---- Dispatcher and shared frame ------------------------------------------------------------

i32 C3DObjectPrivate::MakePrimitive(u32 type, void* parameters) {
  // The pointer carries no type of its own, so the caller must pass the record that belongs to the
  // type number; only null is caught here.
  if (!parameters) return ERR_FAILED;
  switch (type) {
    // Sphere, half sphere, disc and tube get a writable record because their builders store the
    // adjusted segment count in it. The others take it as const.
    case PRIMITIVE_SPHERE: return MakeSphere(static_cast<SphereParams*>(parameters));
    case PRIMITIVE_HALF_SPHERE: return MakeHalfSphere(static_cast<SphereParams*>(parameters));
    case PRIMITIVE_DISC: return MakeDisc(static_cast<DiscParams*>(parameters));
    case PRIMITIVE_PLANE: return MakePlane(static_cast<const PlaneParams*>(parameters));
    case PRIMITIVE_BOX: return MakeBox(static_cast<const BoxParams*>(parameters));
    case PRIMITIVE_AXES: return MakeAxes(static_cast<const AxesParams*>(parameters));
    case PRIMITIVE_VIEW_CONE: return MakeViewCone(static_cast<const ViewConeParams*>(parameters));
    case PRIMITIVE_TERRAIN: return MakeTerrain(static_cast<const TerrainParams*>(parameters));
    case PRIMITIVE_TUBE: return MakeTube(static_cast<TubeParams*>(parameters));
    case PRIMITIVE_DISH: return MakeDish(static_cast<const DishParams*>(parameters));
    default: return ERR_FAILED;
  }
}

// Filled shapes test "no culling" first, then clockwise before counter-clockwise (mesh loading
// tests them in another order).
u32 C3DObjectPrivate::BuilderCullMode() const { return RenderFlagsCullMode(m_nRenderFlags, 0, true); }

// ---- Plane, box, axes, view cone --------------------------------------------------------------

i32 C3DObjectPrivate::MakePlane(const PlaneParams* p) {
  const u32 c = p->nColumns, r = p->nRows;
  if (c == 0 || r == 0 || p->nAxis > 2) return ERR_FAILED;
  // Widened before the addition, so that a column count of 0xFFFFFFFF does not wrap to 0. A grid
  // of 2 columns and 1 row has 3 * 2 = 6 vertices and 12 indexes.
  const u64 vertices = (static_cast<u64>(c) + 1) * (static_cast<u64>(r) + 1);
  const u64 indexes = 6ull * c * r;
  if (!Fits(vertices) || !Fits(indexes)) return ERR_FAILED;

  m_nCreationFlags &= ~kPrimitiveNormalRequests;
  if (InitConstruct(1, static_cast<u32>(vertices), static_cast<u32>(indexes)) < 0) return ERR_FAILED;
  LockIndices();
  const f32 stepX = p->fWidth / static_cast<f32>(c);
  const f32 stepY = p->fDepth / static_cast<f32>(r);
  // Taken from the step times the count, not from the width itself, so the first and last columns
  // land on exactly opposite coordinates even when the division was rounded.
  const f32 halfWidth = static_cast<f32>(c) * stepX * 0.5f;
  const f32 halfDepth = static_cast<f32>(r) * stepY * 0.5f;
  for (u32 j = 0; j <= r; ++j) {
    for (u32 i = 0; i <= c; ++i) {
      const f32 a = static_cast<f32>(i) * stepX - halfWidth;
      // Negated so that row 0 lies at the positive end, where v is 0; v then grows as the
      // coordinate falls.
      const f32 b = -(static_cast<f32>(j) * stepY - halfDepth);
      const f32 u = static_cast<f32>(i) / static_cast<f32>(c) * p->fUScale;
      const f32 v = static_cast<f32>(j) / static_cast<f32>(r) * p->fVScale;
      const u32 vertex = j * (c + 1) + i;
      // Axis 0 lies in x and y and faces -z, axis 1 lies in z and y and faces +x, axis 2 lies in x
      // and z and faces +y. The coordinates are assigned so that one index order suits all three
      // facings.
      switch (p->nAxis) {
        case 0: SetVertex(vertex, a, b, 0.0f, p->nDiffuse, u, v, 0.0f, 0.0f, -1.0f, p->nSpecular); break;
        case 1: SetVertex(vertex, 0.0f, b, a, p->nDiffuse, u, v, 1.0f, 0.0f, 0.0f, p->nSpecular); break;
        default: SetVertex(vertex, a, 0.0f, b, p->nDiffuse, u, v, 0.0f, 1.0f, 0.0f, p->nSpecular); break;
      }
    }
  }
  // Quads column by column.
  u32 position = 0;
  for (u32 i = 0; i < c; ++i) {
    for (u32 j = 0; j < r; ++j) {
      const u32 a = j * (c + 1) + i;
      const u32 d = (j + 1) * (c + 1) + i;
      // Both triangles share the diagonal from d to a + 1 and turn the same way. With 2 columns,
      // the cell at column 0, row 0 has a = 0 and d = 3, which gives 3, 0, 1 and 3, 1, 4.
      const u32 quad[6] = {d, a, a + 1, d, a + 1, d + 1};
      for (u32 k = 0; k < 6; ++k) SetIndex(position++, quad[k]);
    }
  }
  SetEntry(0, 0, static_cast<u32>(vertices), 0, static_cast<u32>(indexes), 2 * c * r, PRIMITIVE_TRIANGLE_LIST,
           BuilderCullMode(), -1);
  Update(1);
  return ERR_OK;
}

i32 C3DObjectPrivate::MakeBox(const BoxParams* p) {
  if (p->nLayout > 2) return ERR_FAILED;
  m_nCreationFlags &= ~kPrimitiveNormalRequests;
  // Three faces meet at each corner with different normals and texture coordinates, so the 8
  // corners become 24 vertices, four for each face.
  if (InitConstruct(6, 24, 24) < 0) return ERR_FAILED;
  LockIndices();
  // Indexes restart at 0 for each face because its entry begins at vertex 4 * f; they count from
  // there and not from the start of the mesh.
  for (u32 i = 0; i < 24; ++i) SetIndex(i, i % 4);
  const BoxFace* faces = p->nLayout == 2 ? kBoxInside : kBoxOutside;
  const f32 half[3] = {p->fHalfX, p->fHalfY, p->fHalfZ};
  const f32 ab[2] = {p->fTextureA, p->fTextureB};
  for (u32 f = 0; f < 6; ++f) {
    const BoxFace& face = faces[f];
    for (u32 k = 0; k < 4; ++k) {
      const i8* s = face.corners[k];
      const u8* uv = kBoxUV[p->nLayout][f][k];
      // The table holds selectors, not coordinates: the pair {1, 0} gives u = fTextureB and v =
      // fTextureA.
      SetVertex(4 * f + k, s[0] * half[0], s[1] * half[1], s[2] * half[2], p->nDiffuse, ab[uv[0]], ab[uv[1]],
                face.normal[0], face.normal[1], face.normal[2], p->nSpecular);
    }
  }
  const u32 cull = BuilderCullMode();
  for (u32 f = 0; f < 6; ++f) SetEntry(f, 4 * f, 4, 4 * f, 4, 2, PRIMITIVE_TRIANGLE_STRIP, cull, -1);
  Update(1);
  return ERR_OK;
}

i32 C3DObjectPrivate::MakeAxes(const AxesParams* p) {
  if (InitConstruct(1, 6, 6) < 0) return ERR_FAILED;
  LockIndices();
  // No SetIndex follows, so the line list needs the indexes to run in step with the vertices: 0
  // and 1 for x, 2 and 3 for y, 4 and 5 for z.
  ResetIndices();
  const f32 l = p->fLength;
  const u32 colors[3] = {p->nColorX, p->nColorY, p->nColorZ};
  for (u32 axis = 0; axis < 3; ++axis) {
    const f32 end[3] = {axis == 0 ? l : 0.0f, axis == 1 ? l : 0.0f, axis == 2 ? l : 0.0f};
    // The origin is stored once per axis because each line carries its own colour at both ends.
    SetVertex(2 * axis, 0.0f, 0.0f, 0.0f, colors[axis], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    SetVertex(2 * axis + 1, end[0], end[1], end[2], colors[axis], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  }
  SetEntry(0, 0, 6, 0, 6, 3, PRIMITIVE_LINE_LIST, kCullFromAbove, -1);
  Update(1);
  return ERR_OK;
}

i32 C3DObjectPrivate::MakeViewCone(const ViewConeParams* p) {
  const u32 sides = p->nSides;
  // One apex plus sides + 1 rim vertices, the last of which repeats the first to close the fan.
  // Four sides need 6 vertices.
  const u64 count = static_cast<u64>(sides) + 2;
  if (!Fits(count)) return ERR_FAILED;
  if (InitConstruct(1, static_cast<u32>(count), static_cast<u32>(count)) < 0) return ERR_FAILED;
  LockIndices();
  ResetIndices();
  // The whole cone is moved back along z by fBack: the apex lies at -fBack and the rim is fLength
  // further on.
  const f32 z = p->fLength - p->fBack;
  SetVertex(0, 0.0f, 0.0f, -p->fBack, p->nApexColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  if (sides == 4) {
    // The screen-shaped rim: corners at odd multiples of 45 degrees, y stretched by the aspect.
    const f32 radius = std::tan(p->fAngle) * p->fLength;
    const f32 aspect =
        static_cast<f32>(m_pSharedInfos->m_nVirtualWidth) / static_cast<f32>(m_pSharedInfos->m_nVirtualHeight);
    constexpr f64 kPiD = std::numbers::pi;
    // The fifth angle is the first plus a full turn, so the last rim vertex closes the fourth
    // side.
    constexpr f64 kCorners[5] = {3.0 * kPiD / 4.0, 5.0 * kPiD / 4.0, 7.0 * kPiD / 4.0, 9.0 * kPiD / 4.0,
                                 11.0 * kPiD / 4.0};
    for (u32 k = 0; k < 5; ++k) {
      const f32 x = static_cast<f32>(std::cos(kCorners[k]) * radius);
      const f32 y = static_cast<f32>(std::sin(kCorners[k]) * aspect * radius);
      SetVertex(k + 1, x, y, z, p->nRimColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
  } else {
    // Without sides the single rim vertex stays at angle 0 instead of an infinite step.
    const f32 radius = p->fAngle * p->fLength * 0.5f;
    const f32 step = sides ? kTwoPi / static_cast<f32>(sides) : 0.0f;
    f32 theta = 0.0f;
    for (u32 k = 1; k <= sides + 1; ++k) {
      // Added before use, so the rim starts one step in and ends one step past a full turn, back
      // on its first point. With 3 sides theta is 120, 240, 360 and 480 degrees.
      theta += step;
      const f32 phi = theta + kPrimitiveHalfPi;
      SetVertex(k, std::cos(phi) * radius, std::sin(phi) * radius, z, p->nRimColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
  }
  // The primitive count is the number of sides, so with no sides the entry holds two vertices and
  // draws no triangle.
  SetEntry(0, 0, static_cast<u32>(count), 0, static_cast<u32>(count), sides, PRIMITIVE_TRIANGLE_FAN, kCullFromAbove,
           -1);
  Update(1);
  return ERR_OK;
}

// ---- Sphere, half sphere, disc, tube, dish ---------------------------------------------------

i32 C3DObjectPrivate::MakeSphere(SphereParams* p) { return BuildSphere(p, 1.0f, 1.0f); }

// Half the turn covers only one side of the sphere. The sign flips x and z together, which is a
// half turn about y, so the kept half has z at or above 0 and the winding does not change. The cut
// side is left open.
i32 C3DObjectPrivate::MakeHalfSphere(SphereParams* p) { return BuildSphere(p, 0.5f, -1.0f); }

i32 C3DObjectPrivate::BuildSphere(SphereParams* p, f32 thetaScale, f32 sign) {
  if (p->nSegments < 3) p->nSegments = 3;
  // At the limit of 255 segments there are 65534 vertices, so the highest index still fits in 16
  // bits.
  if (p->nSegments > 255) p->nSegments = 255;
  const u32 n = p->nSegments;
  // n vertices for each pole and n - 1 rings of n + 1. For n = 3 that is 14 vertices and 36
  // indexes: 3 triangles at each pole and 6 in the band between the two rings.
  const u32 vertices = (n + 1) * (n - 1) + 2 * n;
  const u32 indexes = 6 * n * (n - 1);
  m_nCreationFlags &= ~kPrimitiveNormalRequests;
  if (InitConstruct(1, vertices, indexes) < 0) return ERR_FAILED;
  LockIndices();
  const f32 r = p->fRadius;
  const f32 fn = static_cast<f32>(n);
  // The pole is repeated n times so that each triangle touching it has its own u.
  for (u32 i = 0; i < n; ++i) {
    SetVertex(i, 0.0f, r, 0.0f, p->nDiffuse, static_cast<f32>(i) / fn, 0.0f, 0.0f, 1.0f, 0.0f, p->nSpecular);
  }
  const f32 ringStep = kPrimitivePi / fn;
  // Each ring has n + 1 vertices, the last standing at the end of the sweep with u = 1. On the
  // full sphere it repeats the first position, so the texture does not run backwards across the
  // seam.
  const f32 thetaStep = kTwoPi / fn * thetaScale;
  // Ring j vertex i is vertex (n+1)j - 1 + i.
  auto ring = [n](u32 j, u32 i) { return (n + 1) * j - 1 + i; };
  f32 phi = kPrimitiveHalfPi;
  for (u32 j = 1; j < n; ++j) {
    // Stepped before use because phi = pi/2 is the top pole, already written above. The rings then
    // go down towards 3 pi/2, where the bottom pole lies.
    phi += ringStep;
    f32 theta = 0.0f;
    for (u32 i = 0; i <= n; ++i) {
      const f32 nx = sign * std::cos(theta) * std::cos(phi);
      const f32 ny = std::sin(phi);
      const f32 nz = sign * std::sin(theta) * std::cos(phi);
      SetVertex(ring(j, i), r * nx, r * ny, r * nz, p->nDiffuse, static_cast<f32>(i) / fn, static_cast<f32>(j) / fn,
                nx, ny, nz, p->nSpecular);
      theta += thetaStep;
    }
  }
  // First index after the last ring. For n = 3 the top pole takes 0 to 2, the rings 3 to 6 and 7
  // to 10, and the bottom pole starts at 11.
  const u32 bottom = n * n + n - 1;
  for (u32 i = 0; i < n; ++i) {
    SetVertex(bottom + i, 0.0f, -r, 0.0f, p->nDiffuse, static_cast<f32>(i) / fn, 1.0f, 0.0f, -1.0f, 0.0f,
              p->nSpecular);
  }

  u32 position = 0;
  auto triangle = [&](u32 a, u32 b, u32 c) {
    SetIndex(position++, a);
    SetIndex(position++, b);
    SetIndex(position++, c);
  };
  for (u32 i = 0; i < n; ++i) triangle(i, ring(1, i + 1), ring(1, i));
  // Runs over the n - 2 bands between neighbouring rings; the pole caps are made by the loops
  // before and after. For n = 3 only j = 1 is left.
  for (u32 j = 1; j + 1 < n; ++j) {
    for (u32 i = 0; i < n; ++i) {
      triangle(ring(j, i), ring(j + 1, i + 1), ring(j + 1, i));
      triangle(ring(j, i), ring(j, i + 1), ring(j + 1, i + 1));
    }
  }
  for (u32 i = 0; i < n; ++i) triangle(ring(n - 1, i), ring(n - 1, i + 1), bottom + i);

  SetEntry(0, 0, vertices, 0, indexes, indexes / 3, PRIMITIVE_TRIANGLE_LIST, BuilderCullMode(), -1);
  Update(1);
  return ERR_OK;
}

i32 C3DObjectPrivate::MakeDisc(DiscParams* p) {
  if (p->nAxis > 2) return ERR_FAILED;
  // Uses the raised segment count without storing it yet, so that a refusal by the next check
  // leaves the record as it was.
  const u64 count = static_cast<u64>(p->nSegments < 3 ? 3 : p->nSegments) + 2;
  if (!Fits(count)) return ERR_FAILED;
  if (p->nSegments < 3) p->nSegments = 3;
  const u32 n = p->nSegments;
  m_nCreationFlags &= ~kPrimitiveNormalRequests;
  if (InitConstruct(1, static_cast<u32>(count), static_cast<u32>(count)) < 0) return ERR_FAILED;
  LockIndices();
  ResetIndices();
  const vec3 normal = kAxisNormals[p->nAxis];
  const f32 radius = p->fDiameter / 2.0f;
  const f32 half = p->fHeight / 2.0f;
  // The centre sits at +height/2 on the disc's axis, so a height makes a cone over the rim.
  const vec3 centre = p->nAxis == 0 ? vec3{0.0f, 0.0f, half} : p->nAxis == 1 ? vec3{half, 0.0f, 0.0f}
                                                                               : vec3{0.0f, half, 0.0f};
  SetVertex(0, centre.x, centre.y, centre.z, p->nDiffuse, 0.5f, 0.5f, normal.x, normal.y, normal.z, p->nSpecular);
  const f32 step = kTwoPi / static_cast<f32>(n);
  f32 theta = 0.0f;
  for (u32 k = 1; k <= n + 1; ++k) {
    // Rim vertex n + 1 stands a full turn after vertex 1 and closes the fan, hence n + 2 vertices
    // for n triangles.
    theta += step;
    const f32 s = std::sin(theta) * radius;
    const f32 c = std::cos(theta) * radius;
    vec3 pos;
    switch (p->nAxis) {
      case 0: pos = {s, c, -half}; break;
      case 1: pos = {-half, c, s}; break;
      default: pos = {s, -half, c}; break;
    }
    f32 u = 0.0f, v = 0.0f;
    // In modes above 1 every rim vertex keeps (0, 0), while the centre still has (0.5, 0.5).
    if (p->nTextureMode <= 1) {
      // The quarter turn makes u follow the sine and v the negative cosine. With scales of 1,
      // theta = 0 maps to (0.5, 0), the middle of the texture's top edge. The scales work outwards
      // from the centre at 0.5.
      u = std::cos(theta - kPrimitiveHalfPi) * 0.5f * p->fUScale + 0.5f;
      v = std::sin(theta - kPrimitiveHalfPi) * 0.5f * p->fVScale + 0.5f;
    }
    SetVertex(k, pos.x, pos.y, pos.z, p->nDiffuse, u, v, normal.x, normal.y, normal.z, p->nSpecular);
  }
  SetEntry(0, 0, static_cast<u32>(count), 0, static_cast<u32>(count), n, PRIMITIVE_TRIANGLE_FAN, BuilderCullMode(), -1);
  Update(1);
  return ERR_OK;
}

i32 C3DObjectPrivate::MakeTube(TubeParams* p) {
  if (p->nAxis > 2 || p->nTextureMode > 1) return ERR_FAILED;
  const u64 count = 2ull * (p->nSegments < 3 ? 3 : p->nSegments);
  if (!Fits(count)) return ERR_FAILED;
  // Marks a record that passed the checks. It is written before InitConstruct, so it is 1 even
  // when that call fails.
  p->nBuilt = 1;
  if (p->nSegments < 3) p->nSegments = 3;
  const u32 n = p->nSegments;
  if (InitConstruct(1, static_cast<u32>(count), static_cast<u32>(count)) < 0) return ERR_FAILED;
  LockIndices();
  ResetIndices();
  const f32 top = p->fTopDiameter / 2.0f;
  const f32 bottom = p->fBottomDiameter / 2.0f;
  const f32 half = p->fHeight / 2.0f;
  // n columns enclose n - 1 walls, as the last column closes the turn. For n = 5 the columns stand
  // at 0, 90, 180, 270 and 360 degrees. The minimum of 3 segments keeps this divisor from being 0.
  const f32 last = static_cast<f32>(n - 1);
  for (u32 i = 0; i < n; ++i) {
    // Computed directly, not summed, so the last column lands exactly on 2 pi.
    const f32 theta = static_cast<f32>(i) * kTwoPi / last;
    const f32 s = std::sin(theta), c = std::cos(theta);
    vec3 t, b;
    // Axis 2 runs the tube along z; axes 0 and 1 both run it along y.
    if (p->nAxis == 2) {
      t = {c * top, s * top, half};
      b = {c * bottom, s * bottom, -half};
    } else {
      t = {s * top, half, c * top};
      b = {s * bottom, -half, c * bottom};
    }
    vec2 uvTop = {1.0f, 0.0f}, uvBottom = {0.0f, 0.0f};
    // Mode 0 wraps the texture around, with u falling from fUScale to 0 and v going from 0 at the
    // top to fV at the bottom. Mode 1 runs u along the height instead, 1 at the top and 0 at the
    // bottom, with v always 0.
    if (p->nTextureMode == 0) {
      const f32 u = (1.0f - static_cast<f32>(i) / last) * p->fUScale;
      uvTop = {u, 0.0f};
      uvBottom = {u, p->fV};
    }
    SetVertex(2 * i, t.x, t.y, t.z, p->nDiffuse, uvTop.x, uvTop.y, 0.0f, 1.0f, 0.0f, p->nSpecular);
    SetVertex(2 * i + 1, b.x, b.y, b.z, p->nDiffuse, uvBottom.x, uvBottom.y, 0.0f, 1.0f, 0.0f, p->nSpecular);
  }
  SetEntry(0, 0, static_cast<u32>(count), 0, static_cast<u32>(count), 2 * n - 2, PRIMITIVE_TRIANGLE_STRIP,
           BuilderCullMode(), -1);
  Update(1);
  return ERR_OK;
}

i32 C3DObjectPrivate::MakeDish(const DishParams* p) {
  const u32 n = p->nSegments, rings = p->nRings;
  if (n == 0 || rings == 0 || p->nAxis > 2) return ERR_FAILED;
  const u64 vertices = (static_cast<u64>(rings) + 1) * n + 1;
  // The centre is a fan of n triangles and each further ring adds 2 * n. With 8 segments and 3
  // rings that is 8 + 32 = 40.
  const u64 triangles = (2ull * rings - 1) * n;
  if (!Fits(vertices) || !Fits(3 * triangles)) return ERR_FAILED;
  if (InitConstruct(1, static_cast<u32>(vertices), static_cast<u32>(3 * triangles)) < 0) return ERR_FAILED;
  LockIndices();
  const vec3 normal = kAxisNormals[p->nAxis];
  const f32 d = p->fDiameter;
  const f32 step = kTwoPi / static_cast<f32>(n);
  // A ring point of radius R/2 at angle theta, raised by e along the dish's axis.
  auto place = [&](u32 vertex, f32 theta, f32 radius, f32 e, f32 scale) {
    const f32 s = std::sin(theta) * radius / 2.0f;
    const f32 c = std::cos(theta) * radius / 2.0f;
    vec3 pos;
    switch (p->nAxis) {
      case 0: pos = {s, c, e}; break;
      case 1: pos = {e, c, s}; break;
      default: pos = {s, e, c}; break;
    }
    const f32 u = std::cos(theta - kPrimitiveHalfPi) * 0.5f * scale + 0.5f;
    const f32 v = std::sin(theta - kPrimitiveHalfPi) * 0.5f * scale + 0.5f;
    SetVertex(vertex, pos.x, pos.y, pos.z, p->nDiffuse, u, v, normal.x, normal.y, normal.z, p->nSpecular);
  };
  SetVertex(0, 0.0f, 0.0f, 0.0f, p->nDiffuse, 0.5f, 0.5f, normal.x, normal.y, normal.z, p->nSpecular);

  u32 position = 0;
  f32 radius = d / static_cast<f32>(rings);
  f32 theta = 0.0f;
  for (u32 k = 1; k <= n; ++k) {
    theta += step;
    place(k, theta, radius, 0.0f, radius / d);
    SetIndex(position++, 0);
    SetIndex(position++, k);
    // The last triangle goes back to vertex 1, since rings here hold no repeated seam vertex: with
    // 8 segments it is 0, 8, 1.
    SetIndex(position++, k < n ? k + 1 : 1);
  }
  f32 drop = p->fHeight;
  for (u32 s = 1; s < rings; ++s) {
    // What is left of both height and diameter shrinks by the same kind of step. With height 8,
    // diameter 12, 3 rings and factor 0.5, the rings lie at heights 0, 4, 6 with diameters 4, 8,
    // 10. A factor between 0 and 1 comes closer to the full size without reaching it.
    drop *= p->fRingFactor;
    const f32 e = p->fHeight - drop;
    radius += (d - radius) * p->fRingFactor;
    // Restarted for each ring, so that the same rounded sums come out and the vertices line up
    // from ring to ring.
    theta = 0.0f;
    for (u32 i = 0; i < n; ++i) {
      theta += step;
      place(s * n + 1 + i, theta, radius, e, radius / d);
    }
    for (u32 i = 0; i < n; ++i) {
      const u32 a = (s - 1) * n + 1 + i;
      const u32 b = s * n + 1 + i;
      // The modulo joins the last segment to the first. With 8 segments, s = 1 and i = 7 the
      // corners are a = 8, b = 16, c = 9 and dd = 1, and both triangles share the edge from a to
      // c.
      const u32 c = s * n + 1 + (i + 1) % n;
      const u32 dd = (s - 1) * n + 1 + (i + 1) % n;
      const u32 quad[6] = {a, b, c, dd, a, c};
      for (u32 k = 0; k < 6; ++k) SetIndex(position++, quad[k]);
    }
  }
  SetEntry(0, 0, static_cast<u32>(vertices), 0, static_cast<u32>(3 * triangles), static_cast<u32>(triangles),
           PRIMITIVE_TRIANGLE_LIST, BuilderCullMode(), -1);
  Update(1);
  return ERR_OK;
}
