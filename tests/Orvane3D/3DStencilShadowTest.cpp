/*
 * Checks stencil shadow volumes on a headless engine: the caster records, the silhouette edge list
 * and the side and cap vertices made from it. A volume test builds an object, places light 0,
 * hands the object to SetCaster and calls Build, then reads the lists back from the caster's
 * record. Expected counts follow from the outline: an edge left after cancelling gives six side
 * and six cap vertices.
 */
#include "Orvane3D/3DStencilShadow.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

using StencilShadowTest = HeadlessEngineTest;

TEST_F(StencilShadowTest, InitMakesOpenRecordsAndReadsTheSwitch) {
  const char text[] = "[STENCIL_SHADOW]\nSHOW_CONSTRUCT=1\n";
  CUtilsParametersStatic parameters(reinterpret_cast<const u8*>(text), sizeof(text) - 1, 0);
  s->m_pParametersWorld = &parameters;
  C3DStencilShadow* shadow = engine->CreateStencilShadow(2, 0x80000000);
  // The parameters object lives on this test's stack, so the shared pointer is cleared before the
  // ASSERT below can leave the test early.
  s->m_pParametersWorld = nullptr;
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->m_bShowConstruct, 1);
  EXPECT_TRUE(math.IsIdentity(shadow->m_matShadow));
  const ShadowCasterRecord& r = shadow->m_pCasters[1];
  EXPECT_EQ(r.pObject, nullptr);
  // A new record starts with an open clamp box, from -FLT_MAX to FLT_MAX, so it limits nothing
  // until SetCaster gives real bounds.
  EXPECT_EQ(r.afClampMax[2], FLT_MAX);
  EXPECT_EQ(r.afClampMin[0], -FLT_MAX);
  EXPECT_EQ(r.nCapacity, 0u);
}

TEST_F(StencilShadowTest, SetCasterSizesTheListsByTheObject) {
  C3DStencilShadow* shadow = engine->CreateStencilShadow(1, 0);
  C3DObject* object = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(object->InitConstruct(1, 3, 3), 0);
  const f32 max[3] = {1, 2, 3}, min[3] = {-1, 0, -3};
  EXPECT_EQ(shadow->SetCaster(0, object, object->m_pMatrix, max, min), 0);
  const ShadowCasterRecord& r = shadow->m_pCasters[0];
  EXPECT_EQ(r.nCapacity, 600u);
  EXPECT_NE(r.pSideList, nullptr);
  EXPECT_EQ(r.afClampMin[1], 0.0f);
  EXPECT_EQ(shadow->SetCaster(0, object, object->m_pMatrix, max, min), 0);  // the old lists are freed
  // The shadow was made for one caster, so index 0 is the last valid one and 1 is refused.
  EXPECT_EQ(shadow->SetCaster(1, object, object->m_pMatrix, max, min), ERR_FAILED);
  EXPECT_EQ(shadow->Release(), 0);
  // r still refers into m_pCasters here: Release frees the lists of a record but must keep the
  // record array itself.
  EXPECT_EQ(r.pSideList, nullptr);
  EXPECT_EQ(r.pCapList, nullptr);
  EXPECT_EQ(r.nCapacity, 600u);  // the counts stay
  shadow->m_pCasters[0].nSideCount = 6;
  shadow->Draw(0);
  EXPECT_EQ(Device().nShadowSideVertices, 6u);
}

// ---- Silhouettes and volumes -------------------------------------------------------------

struct EdgeCase {
  // Flat pairs of vertex numbers: {1, 2, 2, 3, 3, 1} holds the three edges (1, 2), (2, 3) and (3,
  // 1).
  std::vector<u32> before;
  u32 a, b;
  std::vector<u32> after;
};

TEST(StencilShadowEdges, SharedEdgesCancelInEitherDirection) {
  // In the first case (2, 1) meets (1, 2) and both vanish; the last edge (3, 1) moves into the
  // gap, which leaves {3, 1, 2, 3}. The order of the edges therefore changes on a removal, and the
  // expected lists depend on that.
  const EdgeCase cases[] = {
      {{1, 2, 2, 3, 3, 1}, 2, 1, {3, 1, 2, 3}},
      {{1, 2}, 2, 1, {}},
      {{}, 4, 5, {4, 5}},
      {{1, 2, 2, 3}, 2, 3, {1, 2}},
      {{7, 40000}, 40000, 7, {}},  // vertex numbers beyond 16 bits
  };
  for (const EdgeCase& c : cases) {
    std::vector<u32> edges = c.before;
    // Room for one more edge, since AddEdge appends in place and does not grow the buffer itself.
    edges.resize(c.before.size() + 2);
    // The count is in edges, not in vertex numbers. AddEdge updates it through the pointer and
    // returns the new value.
    u32 count = static_cast<u32>(c.before.size() / 2);
    EXPECT_EQ(C3DStencilShadow::AddEdge(edges.data(), &count, c.a, c.b), c.after.size() / 2);
    edges.resize(count * 2);
    EXPECT_EQ(edges, c.after);
  }
}

using vec3a = std::array<f32, 3>;

// Caster makes the object, Build runs it through the shadow and At reads one vertex of a list of
// x, y, z triples.
class StencilVolumeTest : public HeadlessEngineTest {
 protected:
  // One entry over `positions` with the given indexes, kind and primitive count.
  C3DObject* Caster(const std::vector<vec3a>& positions, const std::vector<u32>& indexes, u32 kind,
                    u32 indexCount = 0) {
    C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
    EXPECT_EQ(o->InitConstruct(1, static_cast<u32>(positions.size()), static_cast<u32>(indexes.size())), 0);
    o->LockIndices();
    for (u32 i = 0; i < positions.size(); ++i) {
      o->SetVertex(i, positions[i][0], positions[i][1], positions[i][2], 0xFFFFFFFF, 0, 0);
    }
    for (u32 i = 0; i < indexes.size(); ++i) o->SetIndex(i, indexes[i]);
    // A non-zero indexCount lets the entry claim more indexes than the object has; 0 takes the
    // real number.
    const u32 count = indexCount ? indexCount : static_cast<u32>(indexes.size());
    o->SetEntry(0, 0, static_cast<u32>(positions.size()), 0, count, count / 3, kind, 0, -1);
    o->Update(0);
    return o;
  }
  // The shadow is made on the first call and reused later, so a second Build in a test also
  // replaces the lists of the first. The returned reference is to record 0 each time and shows the
  // newest result.
  ShadowCasterRecord& Build(C3DObject* o, const vec3a& light, const f32* max = kMax, const f32* min = kMin) {
    s->m_aLights[0].fPosX = light[0];
    s->m_aLights[0].fPosY = light[1];
    s->m_aLights[0].fPosZ = light[2];
    if (!shadow) shadow = engine->CreateStencilShadow(1, 0x80000000);
    EXPECT_EQ(shadow->SetCaster(0, o, o->m_pMatrix, max, min), 0);
    EXPECT_EQ(shadow->Build(0), 0);
    return shadow->m_pCasters[0];
  }
  static vec3a At(const f32* list, u32 vertex) {
    return {list[vertex * 3], list[vertex * 3 + 1], list[vertex * 3 + 2]};
  }

  static constexpr f32 kMax[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  static constexpr f32 kMin[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  C3DStencilShadow* shadow = nullptr;
};

// Two triangles (0, 1, 2) and (2, 1, 3) in the plane z = 0, their normals towards -z.
const std::vector<vec3a> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
const std::vector<u32> kQuadIndexes = {0, 1, 2, 2, 1, 3};

TEST_F(StencilVolumeTest, TheSharedEdgeCancelsAndEachEdgeMakesSidesAndCaps) {
  const ShadowCasterRecord& r = Build(Caster(kQuad, kQuadIndexes, PRIMITIVE_TRIANGLE_LIST), {0, 0, -1});
  // Edges [(0, 1), (2, 0), (1, 3), (3, 2)]: six side and six cap vertices each.
  ASSERT_EQ(r.nSideCount, 24u);
  ASSERT_EQ(r.nCapCount, 24u);
  // Adding (2, 1) from the second triangle cancels (1, 2) and moves (2, 0) into its place, so the
  // edges start at vertices 0, 2, 1 and 3.
  const u32 firstOfEdge[4] = {0, 2, 1, 3};
  for (u32 e = 0; e < 4; ++e) EXPECT_EQ(At(r.pSideList, 6 * e), kQuad[firstOfEdge[e]]) << e;
  // Wa, Wb, Ea then Wb, Eb, Ea, the far points pushed to 10 x the light's position away.
  EXPECT_EQ(At(r.pSideList, 1), kQuad[1]);
  // The push goes against the light's position: z is 0 - 10 x (-1) = 10, while x and y stay
  // because the light has 0 there.
  EXPECT_EQ(At(r.pSideList, 2), (vec3a{0, 0, 10}));
  EXPECT_EQ(At(r.pSideList, 4), (vec3a{1, 0, 10}));
  // Caps: (C1, Wa, Wb), (C2, Ea, Eb); every vertex is an end of two edges, so C1 is the mean.
  EXPECT_EQ(At(r.pCapList, 0), (vec3a{0.5f, 0.5f, 0}));
  EXPECT_EQ(At(r.pCapList, 3), (vec3a{0.5f, 0.5f, 10}));
  EXPECT_EQ(At(r.pCapList, 4), (vec3a{0, 0, 10}));
  EXPECT_EQ(shadow->m_pCasters[0].pObject->m_pMatrix, r.pMatrix);  // draws with the caster matrix
}

TEST_F(StencilVolumeTest, OnlyTrianglesFacingTheLightCount) {
  // Lights on the -z side give all four edges, 4 x 6 = 24, and one on the +z side gives none. The
  // last two lights lie in the plane of the quad itself, and a triangle seen exactly edge-on still
  // counts as facing the light.
  const std::pair<vec3a, u32> cases[] = {{{0, 0, -5}, 24}, {{0, 0, 5}, 0}, {{0, 0, 0}, 24}, {{3, 0, 0}, 24}};
  C3DObject* o = Caster(kQuad, kQuadIndexes, PRIMITIVE_TRIANGLE_LIST);
  for (const auto& [light, sides] : cases) {
    const ShadowCasterRecord& r = Build(o, light);
    EXPECT_EQ(r.nSideCount, sides);
    EXPECT_EQ(r.nCapCount, sides);
  }
}

TEST_F(StencilVolumeTest, TheClampBoxHoldsEveryVolumePoint) {
  // The light at (0, 5, -5) pushes far points 50 down, so a vertex at y = 0 would land at -50; the
  // lower bound 0 on y has to stop it.
  const f32 min[3] = {-FLT_MAX, 0, -FLT_MAX};
  const ShadowCasterRecord& r = Build(Caster(kQuad, kQuadIndexes, PRIMITIVE_TRIANGLE_LIST), {0, 5, -5}, kMax, min);
  ASSERT_EQ(r.nSideCount, 24u);
  for (u32 v = 0; v < r.nSideCount; ++v) EXPECT_GE(At(r.pSideList, v)[1], 0.0f);
  for (u32 v = 0; v < r.nCapCount; ++v) EXPECT_GE(At(r.pCapList, v)[1], 0.0f);
}

TEST_F(StencilVolumeTest, FansAddOnlyTheirOuterEdgesAndOtherKindsNothing) {
  // A fan of four triangles around vertex 0.
  const std::vector<vec3a> fan = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}};
  C3DObject* o = Caster(fan, {0, 1, 2, 3, 4, 5}, PRIMITIVE_TRIANGLE_FAN);
  // The outer edges are (1, 2), (2, 3), (3, 4) and (4, 5), so 4 x 6 = 24. Caster passes 6 / 3 = 2
  // as the primitive count, yet all four triangles are found, so the fan is walked by its indexes.
  EXPECT_EQ(Build(o, {0, 0, -1}).nSideCount, 24u);
  o->SetEntryPrimitiveType(0, PRIMITIVE_TRIANGLE_STRIP);
  // The count has to fall back to 0 rather than keep the 24 of the build before.
  EXPECT_EQ(Build(o, {0, 0, -1}).nSideCount, 0u);
}

TEST_F(StencilVolumeTest, EntriesThatOverstateTheirIndexesReadNothingOutside) {
  // The entry claims 9 positions of a list of 7, whose last triangle names a vertex that does
  // not exist: only the first triangle counts.
  C3DObject* o = Caster({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 9, 1}, PRIMITIVE_TRIANGLE_LIST, 9);
  // One triangle has no shared edge, so its three edges give 3 x 6 = 18. The second names vertex 9
  // of 3, and a third would need positions 7 and 8 of a list that ends at 6.
  EXPECT_EQ(Build(o, {0, 0, -1}).nSideCount, 18u);
}

TEST_F(StencilVolumeTest, ListsGrowBeyondTheirCapacityAndComeBackAfterRelease) {
  C3DObject* o = Caster(kQuad, kQuadIndexes, PRIMITIVE_TRIANGLE_LIST);
  Build(o, {0, 0, -1});
  ShadowCasterRecord& r = shadow->m_pCasters[0];
  // Below the 24 vertices needed, so Build has to make larger lists instead of writing on.
  r.nCapacity = 5;  // as if the caster had few vertices for its outline
  ASSERT_EQ(shadow->Build(0), 0);
  EXPECT_EQ(r.nSideCount, 24u);
  EXPECT_GE(r.nCapacity, 24u);
  EXPECT_EQ(shadow->Release(), 0);
  // Release leaves the capacity as it was, so a large enough number does not prove that lists
  // exist; Build has to notice the null pointers.
  ASSERT_EQ(shadow->Build(0), 0);  // lists made again
  EXPECT_EQ(At(r.pCapList, 0), (vec3a{0.5f, 0.5f, 0}));
  EXPECT_EQ(r.nCapCount, 24u);
}

TEST_F(StencilVolumeTest, VertexNumbersBeyond32767Work) {
  std::vector<vec3a> many(40000, vec3a{0, 0, 0});
  many[39997] = {5, 5, 0};
  many[39998] = {6, 5, 0};
  many[39999] = {5, 6, 0};
  const ShadowCasterRecord& r = Build(Caster(many, {39997, 39998, 39999}, PRIMITIVE_TRIANGLE_LIST), {0, 0, -1});
  ASSERT_EQ(r.nSideCount, 18u);
  // The unused vertices all lie at the origin, so a vertex number cut short or read as negative
  // would not give (5, 5, 0).
  EXPECT_EQ(At(r.pSideList, 0), many[39997]);
}

}  // namespace
