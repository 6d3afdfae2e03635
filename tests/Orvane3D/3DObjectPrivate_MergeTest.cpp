#include <gtest/gtest.h>

#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

constexpr f32 kEps = 1e-5f;

class MergeTest : public HeadlessEngineTest {
 protected:
  // A: 3 vertices, one list entry (0, 1, 2) facing +z, cull 1, link -1.
  C3DObject* MakeA(u32 renderFlags = 0) {
    C3DObject* o = engine->CreateObject(OBJECT_LIT, renderFlags);
    EXPECT_EQ(o->InitConstruct(1, 3, 3), 0);
    o->LockIndices();
    o->SetVertex(0, 0, 0, 0, 0xFF000000, 0.0f, 0.0f, 0, 0, 1, 0xFF000010);
    o->SetVertex(1, 1, 0, 0, 0xFF000001, 1.0f, 0.0f, 0, 0, 1, 0xFF000011);
    o->SetVertex(2, 0, 1, 0, 0xFF000002, 0.0f, 1.0f, 0, 0, 1, 0xFF000012);
    o->ResetIndices();
    o->SetEntry(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    o->Update(0);
    return o;
  }
  // B: 4 vertices, two strip entries of 3 indexes each; entry 1 draws through entry 0 and links
  // to entry 0.
  C3DObject* MakeB(u32 renderFlags = 0) {
    C3DObject* o = engine->CreateObject(OBJECT_LIT, renderFlags);
    EXPECT_EQ(o->InitConstruct(2, 4, 6), 0);
    o->LockIndices();
    for (u32 v = 0; v < 4; ++v) o->SetVertex(v, 10.0f + v, 0, 0, 0xFF0000A0 + v, 0, 0, 1, 0, 0, 0);
    const u32 indexes[6] = {0, 1, 2, 1, 2, 3};
    for (u32 i = 0; i < 6; ++i) o->SetIndex(i, indexes[i]);
    o->SetEntry(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_STRIP, 2, -1);
    o->SetEntry(1, 1, 3, 3, 3, 1, PRIMITIVE_TRIANGLE_STRIP, 3, 0);
    o->m_pIndex->GetEntry(1)->nLink = 0;
    o->Update(0);
    return o;
  }
  static C3DObjectIndexEntry EntryOf(C3DObject* o, u32 e) { return *o->m_pIndex->GetEntry(e); }
  static vec3 Pos(C3DObject* o, u32 v) {
    vec3 p;
    return *o->GetVertexPosition(&p, v);
  }
};

TEST_F(MergeTest, UnionRebasesEntriesOfLaterObjects) {
  C3DObject* a = MakeA();
  C3DObject* b = MakeB();
  C3DObject* m = engine->CreateObject(OBJECT_LIT, 0);
  C3DObject* inputs[2] = {a, b};
  ASSERT_EQ(m->MakeFromObjects(inputs, 2, nullptr), ERR_OK);
  EXPECT_EQ(m->m_nVertexCount, 7u);
  EXPECT_EQ(m->m_nEntryCount, 3u);
  ASSERT_EQ(m->m_pIndex->m_nIndexCount, 9u);
  const u32 indexes[9] = {0, 1, 2, 0, 1, 2, 1, 2, 3};  // B's values copied unchanged
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(m->GetIndex(i), indexes[i]) << i;

  const C3DObjectIndexEntry first = EntryOf(m, 0);
  EXPECT_EQ(first.nBaseVertex, 0u);
  EXPECT_EQ(first.nCullMode, 1u);
  EXPECT_EQ(first.nLink, 0xFFFFFFFFu);
  const C3DObjectIndexEntry b0 = EntryOf(m, 1), b1 = EntryOf(m, 2);
  EXPECT_EQ(b0.nBaseVertex, 3u);
  EXPECT_EQ(b0.nStartIndex, 3u);
  EXPECT_EQ(b0.nSourceEntry, 1u);
  EXPECT_EQ(b0.nCullMode, 2u);  // no cull flag on B: its entries keep their own
  EXPECT_EQ(b1.nBaseVertex, 4u);
  EXPECT_EQ(b1.nStartIndex, 6u);
  EXPECT_EQ(b1.nSourceEntry, 1u);  // drew through B's entry 0, now entry 1
  EXPECT_EQ(b1.nLink, 1u);
  EXPECT_EQ(b1.nPrimitiveKind, PRIMITIVE_TRIANGLE_STRIP);

  vec3 p, n;
  vec2 uv;
  u32 diffuse, specular;
  m->GetVertex(2, &p, &diffuse, &uv, &n, &specular);
  EXPECT_EQ(diffuse, 0xFF000002u);
  EXPECT_EQ(specular, 0xFF000012u);
  EXPECT_FLOAT_EQ(uv.y, 1.0f);
  EXPECT_FLOAT_EQ(n.z, 1.0f);
  EXPECT_FLOAT_EQ(Pos(m, 6).x, 13.0f);

  // The inputs are unchanged and the merged entries draw.
  EXPECT_EQ(a->m_nVertexCount, 3u);
  EXPECT_EQ(b->m_nEntryCount, 2u);
  m->Render();
  ASSERT_EQ(Device().drawLog.size(), 3u);
  EXPECT_EQ(Device().drawLog[2].nSourceEntry, 1u);
}

TEST_F(MergeTest, InputMatrixMovesPositionsNotNormals) {
  C3DObject* a = MakeA();
  a->Translate(5, 6, 7);
  a->RotateZ(1.5707964f);
  C3DObject* m = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(m->MakeFromObjects(&a, 1, nullptr), ERR_OK);
  const vec3 p = Pos(m, 1);  // (1, 0, 0) turned a quarter, then moved
  EXPECT_NEAR(p.x, 5.0f, kEps);
  EXPECT_NEAR(p.y, 7.0f, kEps);
  EXPECT_NEAR(p.z, 7.0f, kEps);
  vec3 n;
  EXPECT_FLOAT_EQ(m->GetVertexNormal(&n, 1)->z, 1.0f);
}

TEST_F(MergeTest, CullFlagsOfAnInputOverrideItsEntries) {
  struct {
    u32 flags, cull0, cull1;
  } const cases[] = {{0, 2, 3},
                     {RENDER_CULL_CW, 2, 2},
                     {RENDER_CULL_CCW, 1, 1},
                     {RENDER_CULL_CCW | RENDER_CULL_CW, 2, 2},
                     {RENDER_CULL_NONE | RENDER_CULL_CW, 0, 0}};
  for (const auto& c : cases) {
    C3DObject* b = MakeB(c.flags);
    C3DObject* m = engine->CreateObject(OBJECT_LIT, 0);
    ASSERT_EQ(m->MakeFromObjects(&b, 1, nullptr), ERR_OK);
    EXPECT_EQ(EntryOf(m, 0).nCullMode, c.cull0) << c.flags;
    EXPECT_EQ(EntryOf(m, 1).nCullMode, c.cull1) << c.flags;
  }
}

TEST_F(MergeTest, TexturesAreSharedOrLoadedAgain) {
  C3DObject* a = MakeA();
  C3DTexture* t = engine->CreateTexture(0, 0);
  ASSERT_NE(t, nullptr);
  t->SetName(u"wall.png");
  a->SetEntryTexture(t, 0, 2);
  C3DObject* m = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(m->MakeFromObjects(&a, 1, nullptr), ERR_OK);
  EXPECT_EQ(m->GetEntryTexture(0, 2), t);
  EXPECT_EQ(m->GetEntryTexture(0, 0), nullptr);
  EXPECT_EQ(t->GetRefCount(), 2u);

  // From a folder that lacks the file: the merge completes and reports the failure.
  C3DObject* again = engine->CreateObject(OBJECT_LIT, 0);
  EXPECT_EQ(again->MakeFromObjects(&a, 1, u"/nonexistent/"), ERR_FAILED);
  EXPECT_EQ(again->m_nVertexCount, 3u);
  EXPECT_EQ(again->GetEntryTexture(0, 2), nullptr);
  EXPECT_EQ(t->GetRefCount(), 2u);
}

TEST_F(MergeTest, OffsetTableFailureIsReportedAndChangesNothing) {
  C3DObject* a = MakeA();
  C3DObject* m = MakeB();
  const u32 vertices = m->m_nVertexCount, entries = m->m_nEntryCount;
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(m->MakeFromObjects(&a, 1, nullptr), ERR_OUT_OF_MEMORY);
  UtilsFailAllocationAfter(0);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_OUT_OF_MEMORY));
  EXPECT_EQ(m->m_nVertexCount, vertices);
  EXPECT_EQ(m->m_nEntryCount, entries);
}

// Missing inputs, and the object itself among them (its geometry goes before the inputs are
// read), are refused before anything changes.
TEST_F(MergeTest, BadInputsAreRefused) {
  C3DObject* a = MakeA();
  C3DObject* m = MakeB();
  C3DObject* withNull[2] = {a, nullptr};
  C3DObject* withSelf[2] = {a, m};
  EXPECT_EQ(m->MakeFromObjects(nullptr, 1, nullptr), ERR_FAILED);
  EXPECT_EQ(m->MakeFromObjects(withNull, 2, nullptr), ERR_FAILED);
  EXPECT_EQ(m->MakeFromObjects(withSelf, 2, nullptr), ERR_FAILED);
  EXPECT_EQ(m->MakeNormalLines(withNull, 2, 1.0f, 0), ERR_FAILED);
  EXPECT_EQ(m->MakeNormalLines(withSelf, 2, 1.0f, 0), ERR_FAILED);
  EXPECT_EQ(m->m_nVertexCount, 4u);
  EXPECT_EQ(m->m_nEntryCount, 2u);
  EXPECT_EQ(m->GetIndex(5), 3u);
  // Nothing to merge gives empty geometry.
  EXPECT_EQ(m->MakeFromObjects(nullptr, 0, nullptr), ERR_OK);
  EXPECT_EQ(m->m_nVertexCount, 0u);
}

TEST_F(MergeTest, NormalLinesShowEachVertexNormal) {
  C3DObject* a = MakeA();
  a->Translate(0, 0, 5);
  C3DObject* lines = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(lines->MakeNormalLines(&a, 1, 2.0f, 0xFF00FF00), ERR_OK);
  EXPECT_EQ(lines->m_nVertexCount, 6u);
  const C3DObjectIndexEntry e = EntryOf(lines, 0);
  EXPECT_EQ(e.nPrimitiveKind, PRIMITIVE_LINE_LIST);
  EXPECT_EQ(e.nPrimitiveCount, 3u);
  EXPECT_EQ(e.nIndexCount, 6u);
  EXPECT_EQ(e.nCullMode, 0u);
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(lines->GetIndex(i), i);
  // Starts moved by the input's matrix; directions are the stored normals.
  const vec3 start = Pos(lines, 2), end = Pos(lines, 3);
  EXPECT_FLOAT_EQ(start.x, 1.0f);
  EXPECT_FLOAT_EQ(start.z, 5.0f);
  EXPECT_FLOAT_EQ(end.x, 1.0f);
  EXPECT_FLOAT_EQ(end.z, 7.0f);
  EXPECT_EQ(lines->GetVertexColor(3), 0xFF00FF00u);
  vec3 n;
  EXPECT_FLOAT_EQ(lines->GetVertexNormal(&n, 3)->z, 0.0f);
}

// An input with a pending normal request meets it while its indexes are copied, so the merge
// reads the computed normals.
TEST_F(MergeTest, PendingNormalRequestOfAnInputIsMet) {
  C3DObject* b = MakeB();
  b->m_nCreationFlags |= OBJECT_NORMALS;
  C3DObject* m = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(m->MakeFromObjects(&b, 1, nullptr), ERR_OK);
  EXPECT_FALSE(b->m_nCreationFlags & OBJECT_NORMALS);
  // B lies on the x axis: every face is degenerate, so the computed normals are zero.
  for (u32 v = 0; v < 4; ++v) {
    vec3 n;
    EXPECT_FLOAT_EQ(m->GetVertexNormal(&n, v)->x, 0.0f) << v;
  }
}

}  // namespace
