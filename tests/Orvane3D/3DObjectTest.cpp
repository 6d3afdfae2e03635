/*
 * Checks C3DObject against a headless engine, from creation through geometry, release, bounds and
 * picking to drawing. Most tests build geometry in one order: InitConstruct makes the storage,
 * LockIndices opens it, vertices, indexes and entries are written, and Update closes it. Results
 * are then read back through the getters, the object's public fields, the engine's lists, or the
 * log of draws kept by Device(). Value-parameterized fixtures repeat the index-width and
 * vertex-kind checks over small tables of cases.
 */
#include "Orvane3D/3DObject.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "HeadlessEngine.h"
#include "Orvane3D_NULL/3DObjectNULL.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

class ObjectTest : public HeadlessEngineTest {
 protected:
  C3DObject* Lit(u32 renderFlags = 0) { return engine->CreateObject(OBJECT_LIT, renderFlags); }

  // A unit quad in the z = 0 plane as one triangle-list entry (0, 1, 2), (0, 2, 3), plus, when
  // asked, a second entry drawing the same range through its source word.
  C3DObject* Quad(u32 entries = 1) {
    C3DObject* o = Lit();
    // EXPECT and not ASSERT: a googletest ASSERT returns without a value, which a function
    // returning a pointer cannot do. A failure here is recorded and the helper carries on.
    EXPECT_EQ(o->InitConstruct(entries, 4, 6), 0);
    o->LockIndices();
    const f32 xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Each vertex number sits in the low byte of its colour, and the position doubles as the
    // texture coordinate.
    for (u32 v = 0; v < 4; ++v) o->SetVertex(v, xy[v][0], xy[v][1], 0, 0xFF000000 | v, xy[v][0], xy[v][1]);
    const u32 indexes[6] = {0, 1, 2, 0, 2, 3};
    for (u32 i = 0; i < 6; ++i) o->SetIndex(i, indexes[i]);
    o->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    // The last argument is the source entry: -1 means the entry itself, 0 makes entry 1 borrow
    // from entry 0. The zero counts and the strip type given here therefore never reach a draw.
    // With three entries, entry 2 is left for the test to fill.
    if (entries > 1) o->SetEntry(1, 0, 0, 0, 0, 0, PRIMITIVE_TRIANGLE_STRIP, 0, 0);
    o->Update(1);
    return o;
  }
};

// ---- Creation and geometry -----------------------------------------------------------------

TEST_F(ObjectTest, CreatePutsTheOwnMatrixInForce) {
  s->m_fPointSpriteMinSize = 2.0f;
  s->m_fPointSpriteMaxSize = 10.0f;
  C3DObject* o = engine->CreateObject(OBJECT_POINT_SPRITE, RENDER_DIRECT_COLOR);
  EXPECT_EQ(o->m_pMatrix, o->m_matOwn);
  EXPECT_TRUE(math.IsIdentity(o->m_matOwn));
  // 8 is the span between the two sprite sizes set above, 10 - 2.
  EXPECT_FLOAT_EQ(o->m_fPointSize, 8.0f);
  EXPECT_TRUE(o->m_nCreationFlags & OBJECT_NO_DISPLAY_LISTS);
  EXPECT_EQ(o->m_nColor, 0xFFFFFFFFu);
  o->SetColor(0xFF102030);
  // Replaces the top byte only, so 0xFF102030 becomes 0x80102030.
  o->SetAlpha(0x80);
  EXPECT_EQ(o->m_nColor, 0x80102030u);
}

// The first three fields are inputs; type is the index type expected on the list, and flag16Kept
// tells whether OBJECT_INDEX_16 must still be set after InitConstruct.
struct IndexWidthCase {
  u32 creationFlags, vertices, indexes;
  u32 type;
  bool flag16Kept;
};

// ObjectTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class ObjectIndexWidthTest : public ObjectTest, public testing::WithParamInterface<IndexWidthCase> {};

TEST_P(ObjectIndexWidthTest, InitConstructPicksTheIndexWidth) {
  const IndexWidthCase& c = GetParam();
  C3DObject* o = engine->CreateObject(OBJECT_LIT | c.creationFlags, 0);
  ASSERT_EQ(o->InitConstruct(1, c.vertices, c.indexes), 0);
  EXPECT_EQ(o->m_pIndex->m_nType, c.type);
  EXPECT_EQ(o->m_pIndex, o->m_pOwnIndex);
  EXPECT_EQ((o->m_nCreationFlags & OBJECT_INDEX_16) != 0, c.flag16Kept);
}

// A 16-bit index reaches vertex 65535 at most, so 70000 vertices override the 16-bit request and
// clear its flag. The number of indexes sets no such limit: 70000 of them select 32 bits by
// default, yet stay at 16 when the flag asks for it.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectIndexWidthTest,
                         testing::Values(IndexWidthCase{OBJECT_INDEX_16, 70000, 90, INDEX_TYPE_32, false},
                                         IndexWidthCase{0, 100, 70000, INDEX_TYPE_32, false},
                                         IndexWidthCase{0, 100, 300, INDEX_TYPE_16, false},
                                         IndexWidthCase{OBJECT_INDEX_32, 100, 300, INDEX_TYPE_32, false},
                                         IndexWidthCase{OBJECT_INDEX_16, 100, 70000, INDEX_TYPE_16, true}));

TEST_F(ObjectTest, InitConstructGivesFreshDefaultsAndHandsTheOldListBack) {
  C3DObject* o = Quad();
  o->m_pMaterials[0].fPower = 1.0f;
  ASSERT_EQ(o->InitConstruct(2, 3, 3), 0);
  EXPECT_EQ(engine->m_plistObjectsIndex.GetCount(), 1u);  // the old list went back
  EXPECT_EQ(o->m_pOwnIndex->m_nEntryCount, 2u);
  EXPECT_EQ(o->m_pOwnIndex->m_nIndexCount, 3u);
  EXPECT_EQ(o->m_pMaterials[1].fPower, 20.0f);
  EXPECT_EQ(o->m_pMaterials[0].afDiffuse[3], 0.0f);
  EXPECT_EQ(o->m_pMaterials[0].afAmbient[3], 1.0f);
  EXPECT_EQ(o->GetEntryTexture(1, 3), nullptr);
}

TEST_F(ObjectTest, ReleaseHandsEverythingBackAndLeavesTheObjectUsable) {
  C3DObject* o = Quad();
  // Gives Release a texture to hand back, so that the empty texture list below means something.
  ASSERT_EQ(o->LoadTextureFromFile(1, TEXTURE_OPTION_NAME_ONLY, u"t.png", 0), 0);
  o->Translate(1, 2, 3);
  EXPECT_EQ(o->Release(), 0);
  EXPECT_EQ(o->m_nEntryCount, 0u);
  // The vertex count survives Release although the entry count drops to 0, so it does not tell
  // whether the object still has geometry.
  EXPECT_EQ(o->m_nVertexCount, 4u);
  EXPECT_EQ(o->m_pIndex, nullptr);
  EXPECT_TRUE(engine->m_plistObjectsIndex.IsEmpty());
  EXPECT_TRUE(engine->m_plistTextures.IsEmpty());
  EXPECT_TRUE(math.IsIdentity(o->m_pMatrix));
  EXPECT_EQ(o->InitConstruct(1, 3, 3), 0);
}

TEST_F(ObjectTest, EntryWordsAndTheSourceRule) {
  C3DObject* o = Quad(3);
  o->SetEntry(2, 1, 2, 3, 3, 1, PRIMITIVE_TRIANGLE_FAN, 2, -1);
  C3DObjectIndexEntry e = {};
  // A seed value, so that a field GetEntryRecord leaves alone can be told from one it sets to
  // zero.
  e.nLink = 77;
  o->GetEntryRecord(2, &e);
  // Entry 2 was set with source -1, which reads back as its own number.
  EXPECT_EQ(e.nSourceEntry, 2u);
  EXPECT_EQ(e.nLink, 77u);  // not written
  EXPECT_EQ(e.nStartIndex, 3u);
  o->SetPrimitiveType(PRIMITIVE_LINE_LIST);
  o->SetEntryCullMode(1, 3);
  EXPECT_EQ(o->GetEntryPrimitiveType(2), PRIMITIVE_LINE_LIST);
  EXPECT_EQ(o->GetEntryCullMode(1), 3u);
  EXPECT_EQ(o->GetEntryCullMode(9), 0u);  // out of range reads 0
  o->SetEntryCullMode(9, 1);
}

// Lit() never calls InitConstruct, so there is no index list; the writes must simply return, and
// reading an index gives 0xFFFFFFFF.
TEST_F(ObjectTest, NonVirtualIndexOperationsWithoutAListDoNothing) {
  C3DObject* o = Lit();
  o->ResetIndices();
  o->SetIndexSequence(0, 4);
  o->SetEntry(0, 1, 1, 1, 1, 1, 1, 1, -1);
  EXPECT_EQ(o->GetIndex(0), 0xFFFFFFFFu);
}

// ---- Vertex values by kind -----------------------------------------------------------------

struct VertexKindCase {
  // The flags name the optional values a kind stores; position and diffuse colour are expected
  // from every kind listed.
  u32 kind;
  bool normal, specular, uv, uv2;
};

class ObjectVertexKind : public ObjectTest, public testing::WithParamInterface<VertexKindCase> {};

TEST_P(ObjectVertexKind, KeepsOnlyTheValuesOfItsKind) {
  const VertexKindCase& c = GetParam();
  C3DObject* o = engine->CreateObject(c.kind, 0);
  ASSERT_EQ(o->InitConstruct(1, 2, 3), 0);
  o->LockIndices();
  // Only one texture coordinate pair is passed. A kind with a second set must return the same pair
  // from it, which is why both checks below expect 0.5.
  o->SetVertex(1, 1, 2, 3, 0xFF112233, 0.25f, 0.5f, 0, 1, 0, 0xFF445566);
  o->Update(0);
  vec3 p, n;
  vec2 uv, uv2;
  EXPECT_EQ(o->GetVertexPosition(&p, 1)->y, 2.0f);
  EXPECT_EQ(o->GetVertexColor(1), 0xFF112233u);
  EXPECT_EQ(o->GetVertexNormal(&n, 1)->y, c.normal ? 1.0f : 0.0f);
  EXPECT_EQ(o->GetVertexSpecular(1), c.specular ? 0xFF445566u : 0u);
  EXPECT_EQ(o->GetVertexUV(&uv, 1)->y, c.uv ? 0.5f : 0.0f);
  EXPECT_EQ(o->GetVertexUV2(&uv2, 1)->y, c.uv2 ? 0.5f : 0.0f);
  // Beyond the storage: ignored and zero.
  o->SetVertexPosition(2, 9, 9, 9);
  EXPECT_EQ(o->GetVertexPosition(&p, 2)->x, 0.0f);
  // Starts at 1 so that the 0 below must have been written by GetVertex. The null pointers stand
  // for values the caller does not want.
  u32 diffuse = 1;
  o->GetVertex(5, &p, &diffuse, nullptr, nullptr, nullptr);
  EXPECT_EQ(diffuse, 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ObjectVertexKind,
                         testing::Values(VertexKindCase{OBJECT_SCREEN, false, false, true, false},
                                         VertexKindCase{OBJECT_LIT, true, true, true, false},
                                         VertexKindCase{OBJECT_MULTI_TEXTURE, true, true, true, true},
                                         VertexKindCase{OBJECT_POINT_SPRITE, false, false, false, false}));

// ---- Bounds ----------------------------------------------------------------------------------

TEST_F(ObjectTest, BoundsWithoutVerticesKeepTheStartValues) {
  C3DObject* o = Lit();
  vec3 min, max;
  o->GetBounds(&min, &max, 0);
  EXPECT_EQ(min.x, FLT_MAX);
  EXPECT_EQ(max.z, FLT_MIN);
  vec2 uvMin, uvMax;
  o->GetEntryUVBounds(0, &uvMin, &uvMax);
  EXPECT_EQ(uvMin.y, FLT_MAX);
}

TEST_F(ObjectTest, BoundsOfAllVerticesOrOfAnEntryTransformedOrNot) {
  C3DObject* o = Lit();
  ASSERT_EQ(o->InitConstruct(2, 5, 6), 0);
  o->LockIndices();
  // Vertices 3 and 4 lie outside entry 0's range of three and hold the extremes, max.y 7 and min.x
  // -8, so whole-object and entry bounds cannot be confused.
  const f32 pos[5][3] = {{-1, 0, 2}, {3, -2, 1}, {0, 5, -4}, {7, 7, 7}, {-8, 0, 0}};
  for (u32 v = 0; v < 5; ++v) o->SetVertex(v, pos[v][0], pos[v][1], pos[v][2], 0, pos[v][0] / 10, pos[v][1] / 10);
  o->ResetIndices();
  o->SetEntry(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  o->SetEntry(1, 1, 2, 3, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, 0);  // measures with entry 0's range
  o->Update(0);
  vec3 min, max;
  o->GetBounds(&min, &max, 0);
  EXPECT_EQ(min.x, -8.0f);
  EXPECT_EQ(max.y, 7.0f);
  o->GetEntryBounds(1, &min, &max, 0);
  // Entry 1's own range, two vertices from vertex 1, would give 0 here; -1 comes from vertex 0, in
  // entry 0's range.
  EXPECT_EQ(min.x, -1.0f);
  EXPECT_EQ(min.z, -4.0f);
  EXPECT_EQ(max.x, 3.0f);
  EXPECT_EQ(max.y, 5.0f);
  o->Translate(10, 0, 0);
  // The final 1 applies the object's matrix, so x runs from -1 + 10 = 9 to 3 + 10 = 13.
  o->GetEntryBounds(0, &min, &max, 1);
  EXPECT_EQ(min.x, 9.0f);
  EXPECT_EQ(max.x, 13.0f);
  vec2 uvMin, uvMax;
  o->GetEntryUVBounds(0, &uvMin, &uvMax);
  EXPECT_FLOAT_EQ(uvMin.x, -0.1f);
  EXPECT_FLOAT_EQ(uvMax.y, 0.5f);
}

// ---- Picking ---------------------------------------------------------------------------------

TEST_F(ObjectTest, IntersectRayHitsBetweenTheEndsAndRemembersTheTriangle) {
  C3DObject* o = Quad();
  const vec3 from = {0.75f, 0.25f, -1.0f}, to = {0.75f, 0.25f, 1.0f};
  // 0xFFFFFFFF in the first slot means no triangle is remembered yet.
  u32 triangle[3] = {0xFFFFFFFF, 0, 0};
  // A hit comes back negative and a miss does not. The point (0.75, 0.25) lies below the diagonal,
  // in triangle 0, 1, 2; the second ray, at (0.25, 0.75), falls in 0, 2, 3.
  EXPECT_FLOAT_EQ(o->IntersectRay(&from, &to, triangle), -1.0f);
  EXPECT_EQ(triangle[0], 0u);
  EXPECT_EQ(triangle[1], 1u);
  EXPECT_EQ(triangle[2], 2u);
  // The remembered triangle is tried first; a miss there clears it and the search goes on.
  const vec3 from2 = {0.25f, 0.75f, -1.0f}, to2 = {0.25f, 0.75f, 1.0f};
  EXPECT_FLOAT_EQ(o->IntersectRay(&from2, &to2, triangle), -1.0f);
  EXPECT_EQ(triangle[2], 3u);
  // Moved away by its matrix: no hit.
  o->Translate(5, 0, 0);
  EXPECT_GE(o->IntersectRay(&from, &to, nullptr), 0.0f);
}

TEST_F(ObjectTest, IntersectRayTestsTriangleListsOnly) {
  C3DObject* o = Quad();
  o->SetPrimitiveType(PRIMITIVE_TRIANGLE_STRIP);
  // This ray passes through the quad, so the 0 below is due to the primitive type and not to the
  // geometry.
  const vec3 from = {0.5f, 0.5f, -1.0f}, to = {0.5f, 0.5f, 1.0f};
  EXPECT_EQ(o->IntersectRay(&from, &to, nullptr), 0.0f);
}

TEST_F(ObjectTest, IntersectRaySkipsPartialAndOutOfRangeTriangles) {
  C3DObject* o = Quad();
  o->LockIndices();
  o->SetIndex(1, 40);  // first triangle points beyond the vertices
  o->SetEntry(0, 0, 4, 0, 5, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);  // 5 indexes: one whole triangle left
  o->Update(0);
  const vec3 from = {0.75f, 0.25f, -1.0f}, to = {0.75f, 0.25f, 1.0f};
  // Vertex 99 does not exist, so the remembered triangle must be rejected and its first slot reset
  // to the empty marker.
  u32 cached[3] = {0, 1, 99};
  EXPECT_EQ(o->IntersectRay(&from, &to, cached), 0.0f);
  EXPECT_EQ(cached[0], 0xFFFFFFFFu);
}

// ---- Drawing through the headless renderer -----------------------------------------------------

TEST_F(ObjectTest, RenderLogsEveryEntryWithItsSourceRange) {
  C3DObject* o = Quad(2);
  C3DTexture* t = engine->CreateTexture(0, 0);
  // The texture belongs to entry 1 itself, while the primitive count, type and cull mode checked
  // below come from entry 0, its source.
  o->SetEntryTexture(t, 1, 0);
  o->SetColor(0x80FFFFFF);
  o->SetPosition(4, 5, 6);
  ASSERT_EQ(engine->BeginScene(), 0);
  o->Render();
  ASSERT_EQ(Device().drawLog.size(), 2u);
  const DrawRecordNULL& second = Device().drawLog[1];
  EXPECT_EQ(second.nEntry, 1u);
  EXPECT_EQ(second.nSourceEntry, 0u);
  EXPECT_EQ(second.nPrimitiveCount, 2u);
  EXPECT_EQ(second.nPrimitiveKind, PRIMITIVE_TRIANGLE_LIST);
  EXPECT_EQ(second.nCullMode, 1);
  EXPECT_EQ(second.apTextures[0], t);
  EXPECT_EQ(second.nColor, 0x80FFFFFFu);
  // Element 13 holds the y translation, the 5 from SetPosition.
  EXPECT_EQ(second.matWorld[13], 5.0f);
  EXPECT_TRUE(second.bStates);
  EXPECT_FALSE(second.bScreen);
  EXPECT_EQ(Device().nViewTransforms, 1u);
  // Draws the geometry alone: the new log record must show that no states were set.
  o->RenderEntryGeometry(0);
  EXPECT_FALSE(Device().drawLog.back().bStates);
  // Starting a new scene empties the draw log.
  ASSERT_EQ(engine->BeginScene(), 0);
  EXPECT_TRUE(Device().drawLog.empty());
  engine->ReleaseTexture(t, 1);
}

TEST_F(ObjectTest, ScreenObjectsUseTheScreenTransform) {
  C3DObject* o = engine->CreateObject(OBJECT_SCREEN, 0);
  ASSERT_EQ(o->InitConstruct(1, 4, 4), 0);
  // A strip of 4 indexes makes 4 - 2 = 2 triangles. The vertices stay unwritten because only the
  // choice of transform is checked.
  o->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  o->RenderEntry(0);
  EXPECT_EQ(Device().nScreenTransforms, 1u);
  EXPECT_TRUE(Device().drawLog.back().bScreen);
}

}  // namespace
