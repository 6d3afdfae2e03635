// C3DObjectPrivate: the random terrain. A field of two heights drawn from the world's random
// source is smoothed twice with wrap-around, mapped between two levels and optionally flattened
// at its border; the normals are then averaged across opposite borders so that copies of the
// terrain can be laid side by side.
//
// The object is filled directly, in the order a mesh load would fill it (geometry, entry with
// the render flags' cull override, Update(1)), then the normals are computed and tiled.
#include "Orvane3D/3DObjectPrimitive.h"
#include "Orvane3D/3DObjectPrivate.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

constexpr f32 kHigh = 100.0f;            // field value of a cell drawn high
constexpr f64 kHighChance = 0.55;        // draws at or above this are high
constexpr f32 kSmoothFactor = 0.1f;      // per pass, over nine samples
constexpr f32 kLevelScale = 0.02f;       // a field value of 50 maps onto the mid level
constexpr u32 kTerrainColor = 0xFFFFFFFF;
constexpr u32 kTerrainCull = 1;

// The field of heights, column a and row b at b(n+1) + a like the vertices.
struct Field {
  f32* h;
  u32 side;  // n + 1
  f32& At(u32 a, u32 b) { return h[b * side + a]; }
  // Wrapped neighbour: -1 becomes n, n+1 becomes 0.
  f32 Wrapped(u32 a, i32 da, u32 b, i32 db) {
    const u32 x = static_cast<u32>((static_cast<i64>(a) + side + da) % side);
    const u32 y = static_cast<u32>((static_cast<i64>(b) + side + db) % side);
    return At(x, y);
  }
};

// One in-place smoothing pass; the last row and column are copied onto the first so that the
// field wraps (all four corners end equal).
void SmoothPass(Field& f) {
  const u32 n = f.side - 1;
  for (u32 a = 0; a <= n; ++a) {
    for (u32 b = 0; b <= n; ++b) {
      f32 sum = 0.0f;
      for (i32 da = -1; da <= 1; ++da) {
        for (i32 db = -1; db <= 1; ++db) sum += f.Wrapped(a, da, b, db);
      }
      const f32 s = kSmoothFactor * sum;
      f.At(a, b) = s;
      if (b == n && a == n) {
        f.At(0, 0) = s;
        f.At(n, 0) = s;
        f.At(0, n) = s;
      } else if (b == n) {
        f.At(a, 0) = s;
      } else if (a == n) {
        f.At(0, b) = s;
      }
    }
  }
}

}  // namespace

i32 C3DObjectPrivate::MakeTerrain(const TerrainParams* p) {
  if (p->nCells <= 0) return ERR_FAILED;
  const u32 n = static_cast<u32>(p->nCells);
  const u64 vertices = (static_cast<u64>(n) + 1) * (static_cast<u64>(n) + 1);
  const u64 indexes = 6ull * n * n;
  if (indexes > 0xFFFFFFFFu) return ERR_FAILED;  // then (n+1)^2 fits as well
  Field field = {static_cast<f32*>(UTILS_CALLOC(static_cast<u32>(vertices), sizeof(f32))), n + 1};
  if (!field.h) return ERR_FAILED;

  const f32 step = p->fSize / static_cast<f32>(n);
  const f32 half = static_cast<f32>(n) * step * 0.5f;
  // Draw order: column outer, row inner.
  for (u32 a = 0; a <= n; ++a) {
    for (u32 b = 0; b <= n; ++b) {
      const f64 r = static_cast<f64>(UtilsRandom(m_pSharedInfos)) * (1.0 / 4294967296.0);
      field.At(a, b) = r >= kHighChance ? kHigh : 0.0f;
    }
  }
  SmoothPass(field);
  SmoothPass(field);
  const f32 mid = p->fMidLevel, zero = p->fZeroLevel;
  for (u32 i = 0; i < vertices; ++i) field.h[i] = mid + (1.0f - kLevelScale * field.h[i]) * (zero - mid);
  if (!p->bKeepBorders) {
    for (u32 k = 0; k <= n; ++k) {
      field.At(k, 0) = field.At(k, n) = 0.0f;
      field.At(0, k) = field.At(n, k) = 0.0f;
    }
  }

  if (InitConstruct(1, static_cast<u32>(vertices), static_cast<u32>(indexes)) < 0) {
    UTILS_FREE(field.h);
    return ERR_FAILED;
  }
  LockIndices();
  u32 position = 0;
  const u32 side = n + 1;
  for (u32 a = 0; a < n; ++a) {
    for (u32 b = 0; b < n; ++b) {
      const u32 quad[6] = {(b + 1) * side + a, b * side + a + 1, b * side + a,
                           (b + 1) * side + a + 1, b * side + a + 1, (b + 1) * side + a};
      for (u32 k = 0; k < 6; ++k) SetIndex(position++, quad[k]);
    }
  }
  for (u32 b = 0; b <= n; ++b) {
    for (u32 a = 0; a <= n; ++a) {
      const f32 u = static_cast<f32>(a) / static_cast<f32>(n) * p->fUScale;
      const f32 v = (1.0f - static_cast<f32>(b) / static_cast<f32>(n)) * p->fVScale;
      SetVertex(b * side + a, static_cast<f32>(a) * step - half, field.At(a, b), static_cast<f32>(b) * step - half,
                kTerrainColor, u, v, 0.0f, 0.0f, 0.0f, kTerrainColor);
    }
  }
  UTILS_FREE(field.h);
  // The cull override of a loaded mesh: "none" first, then counter-clockwise, then clockwise.
  const u32 cull = RenderFlagsCullMode(m_nRenderFlags, kTerrainCull, false);
  // InitConstruct gave entry 0 the default material and link -1, which the terrain keeps.
  SetEntry(0, 0, static_cast<u32>(vertices), 0, static_cast<u32>(indexes), 2 * n * n, PRIMITIVE_TRIANGLE_LIST, cull,
           0);
  Update(1);

  LockIndices();
  ComputeNormals();
  TileTerrainNormals(n);
  Update(0);
  return ERR_OK;
}

void C3DObjectPrivate::TileTerrainNormals(u32 n) {
  C3DMath* math = Math();
  const u32 side = n + 1;
  // Both vertices get the normalised mean of their two normals.
  auto pair = [&](u32 v1, u32 v2) {
    vec3 a, b;
    GetVertexNormal(&a, v1);
    GetVertexNormal(&b, v2);
    vec3 mean = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    math->Vec3Normalize(&mean, &mean);
    SetVertexNormal(v1, mean.x, mean.y, mean.z);
    SetVertexNormal(v2, mean.x, mean.y, mean.z);
  };
  for (u32 a = 0; a <= n; ++a) pair(a, n * side + a);
  for (u32 b = 0; b <= n; ++b) pair(b * side, b * side + n);
  const u32 corners[4] = {0, n * side, n, n * side + n};
  vec3 sum = {0.0f, 0.0f, 0.0f};
  for (u32 c : corners) {
    vec3 normal;
    GetVertexNormal(&normal, c);
    sum = {sum.x + normal.x, sum.y + normal.y, sum.z + normal.z};
  }
  math->Vec3Normalize(&sum, &sum);
  for (u32 c : corners) SetVertexNormal(c, sum.x, sum.y, sum.z);
}
