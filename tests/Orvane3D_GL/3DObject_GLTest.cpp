/*
 * Checks the OpenGL engine's objects first as plain memory and then as drawn pixels. The memory
 * tests build meshes without a context and compare the getters with the raw vertex block. The
 * drawing tests use the fixture's real window: a mesh is locked, filled with vertices, indexes and
 * entries, and closed with Update, which may compile display lists; it is then rendered after
 * BeginScene and judged by its pixels. Later changes to flags or colour are drawn without another
 * Update, while changed vertices need one to reach a display list.
 */
#include "Orvane3D_GL/3DObject_GL.h"

#include <array>

#include "GlFixture.h"
#include "OrvanePlatform/GlCallCount.h"
#include "Orvane3D_GL/3DObjectIndex_GL.h"
#include "Orvane3D_GL/3DObjectKinds_GL.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

// The OpenGL engine without a context: objects and their client memory only (no draw).
class GlObjectMemory : public testing::Test {
 protected:
  // The engine is constructed but never loaded, which is what keeps a context out of these tests.
  void SetUp() override {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    engine = new C3DEngine_GL(s);
    world.m_p3DEngine = engine;
  }
  // math is declared after world and so is destroyed before it; clearing the world's pointers
  // keeps it from naming objects that are already gone.
  void TearDown() override {
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
  // Makes an object with one entry and three indexes, whatever the number of vertices.
  C3DObject* Object(u32 kind, u32 vertices) {
    C3DObject* object = engine->CreateObject(kind, 0);
    EXPECT_EQ(object->InitConstruct(1, vertices, 3), 0);
    return object;
  }
  // The reference points into the object's own vertex block, so later setter calls show through it
  // without another At.
  template <class V>
  static const V& At(C3DObject* object, u32 vertex) {
    // The cast is right only when V is the layout this kind of object uses, so the stride the
    // object reports is compared with the size of V.
    u8 stride = 0;
    const auto* block = static_cast<const u8*>(object->GetVertexBuffer(&stride));
    EXPECT_EQ(stride, sizeof(V));
    return *reinterpret_cast<const V*>(block + vertex * stride);
  }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngine_GL* engine = nullptr;
};

TEST_F(GlObjectMemory, ColoursAreStoredAsBytesAndTexturesBottomUp) {
  C3DObject* screen = Object(OBJECT_SCREEN, 2);
  // Colours are passed as ARGB words but stored as red, green, blue, alpha: 0x80FF0000 becomes the
  // bytes FF 00 00 80.
  screen->SetVertexColor(1, 0x80FF0000);
  const ScreenVertexGL& v = At<ScreenVertexGL>(screen, 1);
  EXPECT_EQ((std::array<u8, 4>{v.red, v.green, v.blue, v.alpha}), (std::array<u8, 4>{0xFF, 0x00, 0x00, 0x80}));
  EXPECT_EQ(screen->GetVertexColor(1), 0x80FF0000u);
  // The vertical coordinate is stored as 1 - v, because OpenGL counts texture rows from the
  // bottom: 0.75 is kept as 0.25. The getter turns it back, so callers see 0.75 again.
  screen->SetVertexUV(1, 0.25f, 0.75f);
  EXPECT_EQ(v.u, 0.25f);
  EXPECT_EQ(v.v, 0.25f);
  vec2 uv;
  screen->GetVertexUV(&uv, 1);
  EXPECT_EQ(uv.x, 0.25f);
  EXPECT_EQ(uv.y, 0.75f);

  C3DObject* multi = Object(OBJECT_MULTI_TEXTURE, 1);
  // The one pair of texture coordinates given here fills both sets of the vertex, and v = 0 is
  // stored as 1 in each. Unlike the diffuse colour, the specular one is kept as the ARGB word it
  // came as.
  multi->SetVertex(0, 1.0f, 2.0f, 3.0f, 0xFF102030, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0xAABBCCDD);
  const MultiVertexGL& m = At<MultiVertexGL>(multi, 0);
  EXPECT_EQ((std::array<f32, 4>{m.ua, m.va, m.ub, m.vb}), (std::array<f32, 4>{0.5f, 1.0f, 0.5f, 1.0f}));
  EXPECT_EQ(m.specular, 0xAABBCCDDu);
  EXPECT_EQ(m.ny, 1.0f);
  vec3 position, normal;
  u32 diffuse = 0, specular = 0;
  multi->GetVertex(0, &position, &diffuse, &uv, &normal, &specular);
  EXPECT_EQ(position.z, 3.0f);
  EXPECT_EQ(diffuse, 0xFF102030u);
  EXPECT_EQ(specular, 0xAABBCCDDu);
  EXPECT_EQ(uv.y, 0.0f);
}

TEST_F(GlObjectMemory, EachKindKeepsOnlyItsOwnValuesAndIgnoresVerticesOutside) {
  C3DObject* point = Object(OBJECT_POINT_SPRITE, 1);
  // A point vertex has room for neither texture coordinates nor a normal nor a specular colour.
  // SetVertex drops those values and the getters answer 0 for them.
  point->SetVertex(0, 1.0f, 2.0f, 3.0f, 0xFF00FF00, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0x12345678);
  vec2 uv;
  vec3 normal;
  EXPECT_EQ(point->GetVertexUV(&uv, 0)->x, 0.0f);
  EXPECT_EQ(point->GetVertexNormal(&normal, 0)->x, 0.0f);
  EXPECT_EQ(point->GetVertexSpecular(0), 0u);
  EXPECT_EQ(point->GetVertexColor(0), 0xFF00FF00u);
  u8 stride = 0;
  point->GetVertexBuffer(&stride);
  EXPECT_EQ(stride, sizeof(PointVertexGL));

  C3DObject* lit = Object(OBJECT_LIT, 1);
  // A lit vertex has no second set of texture coordinates, so the call is ignored and the getter
  // gives 0.
  lit->SetVertexUV2(0, 0.5f, 0.5f);
  EXPECT_EQ(lit->GetVertexUV2(&uv, 0)->x, 0.0f);
  // Vertex numbers from files are not trusted: beyond the vertices nothing is written or read.
  lit->SetVertex(1, 1.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f);
  lit->SetVertexColor(1000000, 0xFFFFFFFF);
  // The object has a single vertex, so number 1 is already outside, and reading its colour gives 0
  // and not the white that was passed.
  EXPECT_EQ(lit->GetVertexColor(1), 0u);
}

TEST_F(GlObjectMemory, IndexListsKeepTheirWidthAndCountTheIndexesDrawn) {
  C3DObjectIndex* narrow = engine->CreateObjectIndex(8, INDEX_TYPE_16);
  ASSERT_EQ(narrow->CreateEntries(1, 8), 0);
  // A 16-bit list keeps the low 16 bits: 70000 - 65536 = 4464. The 32-bit list below keeps 70000
  // whole.
  narrow->SetIndex(3, 70000);
  EXPECT_EQ(narrow->GetIndex(3), 4464u);
  narrow->SetIndex(8, 1);  // beyond the list
  // Reading outside the list gives 0xFFFFFFFF, a value that a 16-bit list cannot hold as an index.
  EXPECT_EQ(narrow->GetIndex(8), 0xFFFFFFFFu);
  u8 bytes = 0;
  EXPECT_NE(narrow->GetIndexData(&bytes), nullptr);
  EXPECT_EQ(bytes, 2);
  C3DObjectIndex* wide = engine->CreateObjectIndex(8, INDEX_TYPE_32);
  ASSERT_EQ(wide->CreateEntries(1, 8), 0);
  wide->SetIndex(3, 70000);
  EXPECT_EQ(wide->GetIndex(3), 70000u);

  struct Case {
    u32 kind, primitives;
    u64 drawn;
  };
  // For 4 primitives the kinds need c + 2 = 6 indexes (0 and 2), 3c = 12 (1), 2c = 8 (3), c + 1 =
  // 5 (4) or c = 4 (5). Kind 6 is unknown and draws nothing.
  const Case cases[] = {{0, 4, 6}, {1, 4, 12}, {2, 4, 6}, {3, 4, 8}, {4, 4, 5}, {5, 4, 4}, {6, 4, 0}};
  for (const Case& c : cases) {
    C3DObjectIndexEntry record{};
    record.nPrimitiveKind = c.kind;
    record.nPrimitiveCount = c.primitives;
    EXPECT_EQ(C3DObjectIndex_GL::DrawnIndexCount(record), c.drawn) << c.kind;
  }
  engine->ReleaseObjectIndex(narrow);
  engine->ReleaseObjectIndex(wide);
}

TEST_F(GlObjectMemory, EntriesReachingOutsideTheMeshAreNotDrawable) {
  auto* list = static_cast<C3DObjectIndex_GL*>(engine->CreateObjectIndex(6, INDEX_TYPE_16));
  ASSERT_EQ(list->CreateEntries(1, 6), 0);
  for (u32 i = 0; i < 6; ++i) list->SetIndex(i, i);
  C3DObjectIndexEntry record{};
  record.nPrimitiveKind = PRIMITIVE_TRIANGLE_LIST;
  record.nPrimitiveCount = 2;
  // The list holds the indexes 0 to 5 and two triangles use all six, so six vertices are just
  // enough.
  EXPECT_TRUE(list->IndexesBelow(record, 6));
  EXPECT_FALSE(list->IndexesBelow(record, 5));  // index 5 has no vertex
  record.nStartIndex = 1;                       // the six indexes run past the list
  EXPECT_FALSE(list->IndexesBelow(record, 100));
  record.nStartIndex = 0;
  record.nPrimitiveCount = 0x80000000;  // 3c does not fit 32 bits
  EXPECT_FALSE(list->IndexesBelow(record, 100));
  engine->ReleaseObjectIndex(list);
}

// ---- Drawing (real context) ----------------------------------------------------------------------

using GlObject = GlTest;

TEST_F(GlObject, ScreenQuadsDrawTheirVertexColoursOrTheDirectColour) {
  ASSERT_EQ(engine->BeginScene(), 0);
  C3DObject* listed = ScreenQuad(0, 0, 32, 64, 0xFFFF0000, 0);
  // Both quads have red vertices, so blue in the right half can come only from the direct colour.
  C3DObject* direct = ScreenQuad(32, 0, 64, 64, 0xFFFF0000, RENDER_DIRECT_COLOR);
  ASSERT_NE(listed, nullptr);
  ASSERT_NE(direct, nullptr);
  // The direct-colour object keeps no display list (its colour may change every frame).
  EXPECT_NE(static_cast<C3DObjectIndex_GL*>(listed->m_pIndex)->ListId(0), 0u);
  EXPECT_EQ(static_cast<C3DObjectIndex_GL*>(direct->m_pIndex)->ListId(0), 0u);
  // The colour is set after the quad was built and no Update follows; with no display list, the
  // next draw takes it up.
  direct->SetColor(0xFF0000FF);
  listed->Render();
  direct->Render();
  EXPECT_EQ(Pixel(16, 32), 0xFF0000u);
  EXPECT_EQ(Pixel(48, 32), 0x0000FFu);
}

TEST_F(GlObject, DisplayListsAreCompiledByUpdateOneAndGoWithTheObject) {
  C3DObject* quad = ScreenQuad(0, 0, 64, 64, 0xFF00FF00, 0);
  auto* list = static_cast<C3DObjectIndex_GL*>(quad->m_pIndex);
  const u32 first = list->ListId(0);
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(glIsList(first));
  quad->LockIndices();
  // Update(0) closes the lock without compiling, so the list made earlier stays in use. Update(1)
  // further down compiles again, which is what brings a changed vertex into the list.
  quad->Update(0);  // no new list, the old one kept
  EXPECT_EQ(list->ListId(0), first);
  quad->LockIndices();
  quad->SetVertexColor(0, 0xFFFFFFFF);
  quad->Update(1);
  const u32 second = list->ListId(0);
  ASSERT_NE(second, 0u);
  GLint lists = 0;
  // OpenGL may hand out a freed list number again, so comparing second with first would prove
  // nothing. Counting the live lists does: two would mean the old one was left behind.
  for (u32 id = 1; id < 64; ++id) lists += glIsList(id) ? 1 : 0;
  EXPECT_EQ(lists, 1);  // the first list was deleted before the new one was made
  ASSERT_EQ(engine->ReleaseObject(quad), 0);
  EXPECT_FALSE(glIsList(second));
}

TEST_F(GlObject, AliasEntriesDrawThroughTheirSourceAndBadEntriesDrawNothing) {
  ASSERT_EQ(engine->BeginScene(), 0);
  C3DObject* quad = engine->CreateObject(OBJECT_SCREEN, 0);
  quad->InitConstruct(3, 4, 6);
  quad->LockIndices();
  quad->SetVertex(0, 0, 0, 0, 0xFFFFFF00, 0, 0);
  quad->SetVertex(1, 32, 0, 0, 0xFFFFFF00, 0, 0);
  quad->SetVertex(2, 0, 64, 0, 0xFFFFFF00, 0, 0);
  quad->SetVertex(3, 32, 64, 0, 0xFFFFFF00, 0, 0);
  const u32 indexes[6] = {0, 1, 2, 2, 1, 3};
  for (u32 i = 0; i < 6; ++i) quad->SetIndex(i, indexes[i]);
  // The last argument is the source entry: -1 means the entry has its own range, while a number,
  // as in the next line, makes it an alias of that entry.
  quad->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  quad->SetEntry(1, 0, 0, 0, 0, 0, 0, 0, 0);                              // an alias of entry 0
  quad->SetEntry(2, 3, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 0, -1);  // vertices 3 to 6 do not exist
  quad->Update(1);
  auto* list = static_cast<C3DObjectIndex_GL*>(quad->m_pIndex);
  // An alias owns no display list; rendering it goes to entry 0, and the yellow pixel below shows
  // that this works.
  EXPECT_EQ(list->ListId(1), 0u);
  quad->RenderEntry(1);
  EXPECT_EQ(Pixel(16, 32), 0xFFFF00u);
  // The yellow of the alias has to go first, or the black expected below could not show that entry
  // 2 drew nothing.
  glClear(GL_COLOR_BUFFER_BIT);
  quad->RenderEntry(2);
  // DrawRange takes its range from the arguments, so it has to refuse the missing vertices as
  // well, not only RenderEntry.
  quad->DrawRange(2, 0, 2, PRIMITIVE_TRIANGLE_LIST, 0);
  EXPECT_EQ(Pixel(16, 32), 0x000000u);
  EXPECT_EQ(Pixel(48, 32), 0x000000u);
}

TEST_F(GlObject, CullModesKeepOrDropClockwiseFaces) {
  // The quad's triangles are clockwise on the screen.
  struct Case {
    u32 cull;
    Rgb seen;
  };
  // The modes match Direct3D 9's cull values: 1 culls nothing, 2 drops clockwise faces and 3
  // counter-clockwise ones. Only 2 hides this quad. 0 is no Direct3D value and still draws.
  const Case cases[] = {{0, 0xFFFFFF}, {1, 0xFFFFFF}, {2, 0x000000}, {3, 0xFFFFFF}};
  ASSERT_EQ(engine->BeginScene(), 0);
  C3DObject* quad = ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF, 0);
  for (const Case& c : cases) {
    // Without the clear, the white of an earlier mode would hide that mode 2 draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    quad->SetCullMode(c.cull);
    quad->Render();
    EXPECT_EQ(Pixel(32, 32), c.seen) << c.cull;
  }
}

// A draw asks for every capability it needs, and only those the context does not have already
// are sent: an object drawn again sends none.
TEST_F(GlObject, AnObjectDrawnAgainSendsNoCapability) {
  const u8 blue[4 * 3] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  C3DTexture* texture = Texture(2, 2, 24, blue);
  ASSERT_EQ(engine->BeginScene(), 0);
  C3DObject* quad = ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0 | RENDER_ALPHA_BLEND | RENDER_DEPTH_TEST);
  quad->SetTexture(texture, 0);
  // The first draw brings the context to the state the quad needs. The counters are reset after
  // it, so they cover the repeated draw alone.
  quad->Render();
  ResetGlCalls();
  quad->Render();
  EXPECT_EQ(GlCalls().enables, 0u);
  EXPECT_EQ(GlCalls().disables, 0u);
  // Leaving the calls out must not change the picture: white vertices times the blue texture still
  // give blue.
  EXPECT_EQ(Pixel(32, 32), 0x0000FFu);
}

TEST_F(GlObject, WireframeDrawsLinesWithoutTextures) {
  const u8 blue[4 * 3] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  C3DTexture* texture = Texture(2, 2, 24, blue);
  ASSERT_EQ(engine->BeginScene(), 0);
  // Red vertices under a blue texture tell the two sources apart: a textured line would come out
  // blue.
  C3DObject* quad = ScreenQuad(8, 8, 56, 56, 0xFFFF0000, RENDER_WIREFRAME | RENDER_TEXTURE_STAGE0);
  quad->SetTexture(texture, 0);
  quad->Render();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // OpenGL writes two values for GL_POLYGON_MODE, front and back, so a single GLint would be
  // overrun.
  GLint modes[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_LINE);
  // The point must also lie off the diagonal the two triangles share, which is drawn as a line
  // too.
  EXPECT_EQ(Pixel(20, 20), 0x000000u);  // the inside stays empty
  // The left edge is red, not blue (whichever column the line's rasterisation takes).
  EXPECT_TRUE(Pixel(7, 32) == 0xFF0000u || Pixel(8, 32) == 0xFF0000u);
}

TEST_F(GlObject, DepthTestAndWritesFollowTheRenderFlags) {
  ASSERT_EQ(engine->BeginScene(), 0);
  const u32 depth = RENDER_DEPTH_TEST | RENDER_DEPTH_WRITE;
  C3DObject* near = WorldQuad(10.0f, 0xFF00FF00, depth);
  C3DObject* far = WorldQuad(20.0f, 0xFFFF0000, depth);
  // The nearer quad is drawn first, so only the depth test can keep the farther one from covering
  // it.
  near->Render();
  far->Render();
  EXPECT_EQ(Pixel(32, 32), 0x00FF00u);  // the farther quad is hidden
  // The flags are read at each draw, so the change needs no Update.
  far->m_nRenderFlags = 0;              // no depth test at all
  far->Render();
  EXPECT_EQ(Pixel(32, 32), 0xFF0000u);
  s->m_bDepthWrite.bOn = 0;  // the world's switch turns writes off
  // The quad still carries RENDER_DEPTH_WRITE; the world's switch overrides the flag.
  near->Render();
  GLboolean writes = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_FALSE);
}

TEST_F(GlObject, ScreenObjectsIgnoreTheCameraAndOthersFollowIt) {
  // The camera moved 100 units to the right: screen objects do not move.
  math.Identity(s->m_matView);
  // Element 12 is the x translation of the view matrix, and moving the camera right by 100 shifts
  // the world by -100.
  s->m_matView[12] = -100.0f;
  ASSERT_EQ(engine->BeginScene(), 0);
  C3DObject* quad = ScreenQuad(0, 0, 32, 64, 0xFFFFFFFF, 0);
  quad->Render();
  EXPECT_EQ(Pixel(16, 32), 0xFFFFFFu);
  EXPECT_EQ(Pixel(48, 32), 0x000000u);
  GLfloat modelView[16] = {};
  // Drawing a screen object must not leave its own view in place, or what is drawn next would lose
  // the camera.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  EXPECT_EQ(modelView[12], -100.0f);  // the view matrix is back after the draw
}

}  // namespace
