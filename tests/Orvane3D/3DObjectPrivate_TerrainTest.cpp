/*
 * Checks the random terrain that MakePrimitive builds as a square grid of cells, through heights,
 * normals and entry settings read back from the object. The shape depends on the shared random
 * source, so the fixture seeds it just before a build, and tests that compare two terrains rely on
 * equal seeds. The level and border rules are checked by building the same field with other
 * parameters and comparing the heights vertex by vertex.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectPrimitive.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

class TerrainTest : public HeadlessEngineTest {
 protected:
  // A terrain of n cells from a freshly seeded random source.
  C3DObject* Build(i32 n, f32 mid, f32 zero, u8 keepBorders, u32 seed = 7, u32 renderFlags = 0,
                   u32 creationFlags = 0) {
    C3DObject* o = engine->CreateObject(OBJECT_LIT | creationFlags, renderFlags);
    TerrainParams p = {8.0f, n, mid, zero, keepBorders, 0, 0, 2.0f, 3.0f};
    // Seeds right before the build, because the builder draws from this source and numbers drawn
    // in between would change the terrain.
    UtilsRandomSeed(s, seed);
    // A fatal assertion cannot be used in a function that returns a value, so a failed build is
    // recorded and the test goes on.
    EXPECT_EQ(o->MakePrimitive(PRIMITIVE_TERRAIN, &p), ERR_OK);
    return o;
  }
  // Row b holds n + 1 vertices, so with n = 6 the vertex at a = 2, b = 3 is 3 x 7 + 2 = 23.
  static vec3 At(C3DObject* o, u32 n, u32 a, u32 b) {
    vec3 p;
    return *o->GetVertexPosition(&p, b * (n + 1) + a);
  }
  static vec3 NormalAt(C3DObject* o, u32 n, u32 a, u32 b) {
    vec3 v;
    return *o->GetVertexNormal(&v, b * (n + 1) + a);
  }
  // Compares without tolerance: matching borders must hold the very same values, or neighbouring
  // tiles would show a seam.
  static void ExpectSame(const vec3& a, const vec3& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
  }
  static std::vector<f32> Heights(C3DObject* o) {
    std::vector<f32> out;
    for (u32 v = 0; v < o->m_nVertexCount; ++v) {
      vec3 p;
      out.push_back(o->GetVertexPosition(&p, v)->y);
    }
    return out;
  }
};

TEST_F(TerrainTest, OneCellIsOneFlatQuad) {
  C3DObject* o = Build(1, 10, 0, 1);
  ASSERT_EQ(o->m_nVertexCount, 4u);
  ASSERT_EQ(o->m_pIndex->m_nIndexCount, 6u);
  const u32 expected[6] = {2, 1, 0, 3, 1, 2};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(o->GetIndex(i), expected[i]);
  // The corner rule leaves all four heights equal.
  const std::vector<f32> y = Heights(o);
  for (f32 h : y) EXPECT_EQ(h, y[0]);
  EXPECT_FLOAT_EQ(At(o, 1, 0, 0).x, -4.0f);
  EXPECT_FLOAT_EQ(At(o, 1, 1, 1).z, 4.0f);
  vec2 uv;
  EXPECT_FLOAT_EQ(o->GetVertexUV(&uv, 0)->y, 3.0f);  // row 0 takes the full v scale
  EXPECT_FLOAT_EQ(o->GetVertexUV(&uv, 3)->x, 2.0f);

  // In a single cell all four vertices lie on the border, so flattening sets the whole terrain to
  // 0, whatever the zero level of 5 says.
  for (f32 h : Heights(Build(1, 10, 5, 0))) EXPECT_EQ(h, 0.0f);
}

TEST_F(TerrainTest, LevelsMapTheFieldBetweenZeroAndMidHeight) {
  constexpr u32 n = 6;
  // Mid level 50 over zero level 0 gives the smoothed field itself.
  const std::vector<f32> field = Heights(Build(n, 50, 0, 1));
  struct {
    f32 mid, zero;
  } const levels[] = {{10, 0}, {0, 5}, {-20, 30}};
  // The builds share the default seed and so the same field. With mid 50 and zero 0 the height
  // equals the field; with mid -20 and zero 30 a field value of 50 gives -20 and one of 0 gives
  // 30.
  for (const auto& l : levels) {
    const std::vector<f32> y = Heights(Build(n, l.mid, l.zero, 1));
    for (u32 v = 0; v < y.size(); ++v) {
      EXPECT_NEAR(y[v], l.zero + (l.mid - l.zero) * field[v] / 50.0f, 1e-3f) << v;
    }
  }
}

TEST_F(TerrainTest, TheSameSeedGivesTheSameTerrain) {
  const std::vector<f32> a = Heights(Build(5, 10, 0, 1, 42));
  const std::vector<f32> b = Heights(Build(5, 10, 0, 1, 42));
  EXPECT_EQ(a, b);
  // Without reseeding, the next build draws new numbers.
  C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
  TerrainParams p = {8.0f, 5, 10, 0, 1, 0, 0, 1, 1};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_TERRAIN, &p), ERR_OK);
  EXPECT_NE(Heights(o), a);
}

TEST_F(TerrainTest, OppositeBordersMatchAndCanBeFlattened) {
  constexpr u32 n = 6;
  C3DObject* kept = Build(n, 10, 0, 1);
  for (u32 k = 0; k <= n; ++k) {
    EXPECT_EQ(At(kept, n, k, 0).y, At(kept, n, k, n).y) << k;
    EXPECT_EQ(At(kept, n, 0, k).y, At(kept, n, n, k).y) << k;
  }
  C3DObject* flat = Build(n, 10, 5, 0);
  bool raisedInside = false;
  for (u32 a = 0; a <= n; ++a) {
    for (u32 b = 0; b <= n; ++b) {
      const f32 y = At(flat, n, a, b).y;
      if (a == 0 || b == 0 || a == n || b == n) {
        // Flattened borders get height 0, not the zero level, which is 5 here.
        EXPECT_EQ(y, 0.0f);
      } else {
        raisedInside |= y != 0.0f;
      }
    }
  }
  // Guards the loop above: a terrain that is flat everywhere would pass the border check too.
  EXPECT_TRUE(raisedInside);
}

// The border normals tile, also when the object asked for normals itself (its request is met
// while the geometry is loaded, before the border correction).
TEST_F(TerrainTest, BorderNormalsTile) {
  constexpr u32 n = 5;
  for (u32 flags : {0u, OBJECT_NORMALS, OBJECT_SMOOTH_NORMALS}) {
    C3DObject* o = Build(n, 10, 0, 1, 3, 0, flags);
    EXPECT_FALSE(o->m_nCreationFlags & (OBJECT_NORMALS | OBJECT_SMOOTH_NORMALS));
    for (u32 k = 0; k <= n; ++k) {
      ExpectSame(NormalAt(o, n, k, 0), NormalAt(o, n, k, n));
      ExpectSame(NormalAt(o, n, 0, k), NormalAt(o, n, n, k));
    }
    // The loop ties the corners along the edges; these two lines also compare them across the
    // diagonals.
    ExpectSame(NormalAt(o, n, 0, 0), NormalAt(o, n, n, n));
    ExpectSame(NormalAt(o, n, 0, n), NormalAt(o, n, n, 0));
    EXPECT_GT(NormalAt(o, n, 2, 2).y, 0.0f);
  }
}

TEST_F(TerrainTest, EntryIsAListCulledLikeALoadedMesh) {
  // Without any flag the mode is 1, and counter-clockwise wins when both directions are set.
  struct {
    u32 renderFlags, cull;
  } const cases[] = {{0, 1}, {RENDER_CULL_CW, 2}, {RENDER_CULL_CCW | RENDER_CULL_CW, 1}, {RENDER_CULL_NONE, 0}};
  for (const auto& c : cases) {
    C3DObject* o = Build(3, 10, 0, 1, 7, c.renderFlags);
    C3DObjectIndexEntry e = {};
    o->GetEntryRecord(0, &e);
    // Three cells a side give 4 x 4 = 16 vertices and 9 cells of two triangles: 18 triangles and
    // 54 indexes.
    EXPECT_EQ(e.nVertexCount, 16u);
    EXPECT_EQ(e.nIndexCount, 54u);
    EXPECT_EQ(e.nPrimitiveCount, 18u);
    EXPECT_EQ(e.nPrimitiveKind, PRIMITIVE_TRIANGLE_LIST);
    EXPECT_EQ(e.nCullMode, c.cull) << c.renderFlags;
    EXPECT_EQ(o->m_pIndex->GetEntry(0)->nLink, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(o->m_pMaterials[0].fPower, 20.0f);
  }
}

TEST_F(TerrainTest, CellCountsOutOfRangeAreRefused) {
  C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
  // The lowest i32 is written as a subtraction because its positive value does not fit an int
  // literal. For the highest one, the n + 1 vertices of a side would overflow.
  for (i32 n : {0, -1, -2147483647 - 1, 0x7FFFFFFF}) {
    TerrainParams p = {8.0f, n, 10, 0, 1, 0, 0, 1, 1};
    EXPECT_EQ(o->MakePrimitive(PRIMITIVE_TERRAIN, &p), ERR_FAILED) << n;
    EXPECT_EQ(o->m_pIndex, nullptr);
  }
}

}  // namespace
