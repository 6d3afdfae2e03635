/*
 * Checks the mouse cursor on the headless engine, with no real texture loading. RecordLoad is
 * handed to each cursor as its texture loader and notes every request in g_loads, while the
 * device's draw log shows what Draw issued and where. Each test creates a cursor with some flags,
 * then compares the requests, the vertices or the log. The recorder's globals are reset before
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/HeadlessEngine.h"
#include "Orvane3D_ToolBox/MouseCursor.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

// Holds its own copies of the names, so they can be compared after the loader has returned;
// building them needs non-null pointers.
struct LoadCall {
  u8 mode;
  i32 entry;
  std::u16string section, key, def;
};
std::vector<LoadCall> g_loads;
bool g_failLoads = false;

// Stands for the toolbox's AutoLoad function: records what the cursor asks for.
i32 RecordLoad(u8 mode, C3DObject*, u32 flags, u32 format, i32 entry, u32 stage, const wchar* section,
               const wchar* key, const wchar* def, CUtilsParameters*, CSharedInfos*) {
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(format, 82u);
  EXPECT_EQ(stage, 0u);
  g_loads.push_back({mode, entry, section, key, def});
  // The request is recorded before the failure is returned, so failed loads are listed too.
  return g_failLoads ? ERR_FAILED : 0;
}

class MouseCursorTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    g_loads.clear();
    g_failLoads = false;
  }
  void TearDown() override {
    // The cursor was built on the fixture's shared state, so it goes before the base class tears
    // down.
    cursor.reset();
    HeadlessEngineTest::TearDown();
  }
  vec3 Position(u32 vertex) {
    vec3 p{};
    cursor->m_pScreenObject->GetVertexPosition(&p, vertex);
    return p;
  }
  std::vector<DrawRecordNULL> Draw() {
    // Emptied first, so the result holds this one call's draws.
    Device().drawLog.clear();
    cursor->Draw();
    return Device().drawLog;
  }
  std::unique_ptr<CMouseCursor> cursor;
};

TEST_F(MouseCursorTest, QuadsFromTheParameterSizes) {
  const std::string text = "[EXTRA_PLATFORM]\nMOUSE_CURSOR_SIZE_WIDTH = 24\nWINDOW_CORNER_SIZE_HEIGHT = 8\n";
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), 0);
  s->m_pParametersApp = &app;
  cursor = std::make_unique<CMouseCursor>(s, RecordLoad);
  ASSERT_EQ(cursor->Create(MOUSE_CURSOR_DRAW_CURSOR | MOUSE_CURSOR_DRAW_CORNER), 0);
  s->m_pParametersApp = nullptr;
  // Vertices 0 to 3 are the cursor, 4 to 7 the corner. Width 24 and height 8 come from the text;
  // the sizes it leaves out come out as 32 and 16, so the corner starts at 800 - 16 = 784 and 600
  // - 8 = 592.
  const f32 expected[8][2] = {{0, 0}, {24, 0}, {0, 32}, {24, 32}, {784, 592}, {800, 592}, {784, 600}, {800, 600}};
  for (u32 v = 0; v < 8; ++v) {
    EXPECT_FLOAT_EQ(Position(v).x, expected[v][0]) << v;
    EXPECT_FLOAT_EQ(Position(v).y, expected[v][1]) << v;
  }
  ASSERT_EQ(g_loads.size(), 2u);
  EXPECT_EQ(g_loads[0].mode, 2) << "always the packer";
  EXPECT_EQ(g_loads[0].entry, 0);
  EXPECT_EQ(g_loads[0].key, u"MOUSE_CURSOR_TEXTURE_FILE_NAME");
  EXPECT_EQ(g_loads[0].def, u"mouse.png");
  EXPECT_EQ(g_loads[1].entry, 1);
  EXPECT_EQ(g_loads[1].section, u"EXTRA_PLATFORM");
  EXPECT_EQ(g_loads[1].def, u"corner.png");
}

TEST_F(MouseCursorTest, CornerOnlyWindowedCursorAtThePointer) {
  cursor = std::make_unique<CMouseCursor>(s, RecordLoad);
  ASSERT_EQ(cursor->Create(MOUSE_CURSOR_DRAW_CURSOR | MOUSE_CURSOR_DRAW_CORNER), 0);
  s->m_fMouseX = 123.0f;
  s->m_fMouseY = 45.0f;
  s->m_bFullscreen = 0;
  std::vector<DrawRecordNULL> drawn = Draw();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].nEntry, 1u);
  EXPECT_FLOAT_EQ(drawn[0].matWorld[12], 0.0f) << "the corner in the object's own placement";
  EXPECT_EQ(drawn[1].nEntry, 0u);
  EXPECT_FLOAT_EQ(drawn[1].matWorld[12], 123.0f);
  EXPECT_FLOAT_EQ(drawn[1].matWorld[13], 45.0f);
  s->m_bFullscreen = 1;
  drawn = Draw();
  // In fullscreen the corner is left out, though its flag was given to Create.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].nEntry, 0u);
  s->m_bFullscreen = 0;
}

TEST_F(MouseCursorTest, NoFlagsNoLoaderAndFailedTextures) {
  cursor = std::make_unique<CMouseCursor>(s, RecordLoad);
  ASSERT_EQ(cursor->Create(0), 0);
  EXPECT_TRUE(g_loads.empty());
  EXPECT_TRUE(Draw().empty());
  cursor->Release();
  EXPECT_EQ(cursor->m_pScreenObject, nullptr);

  g_failLoads = true;
  cursor = std::make_unique<CMouseCursor>(s, RecordLoad);
  EXPECT_EQ(cursor->Create(MOUSE_CURSOR_DRAW_CORNER), ERR_FAILED);
  // With a null loader Create fails by itself: g_failLoads acts only inside RecordLoad.
  cursor = std::make_unique<CMouseCursor>(s, nullptr);
  EXPECT_EQ(cursor->Create(MOUSE_CURSOR_DRAW_CURSOR), ERR_FAILED);
  cursor.reset();
}

}  // namespace
