// The cursors: the sheet's cells and their texture coordinates, the table read from the
// parameters (halved offsets, frame times, corrected keys, an empty table), the frame animation
// at a steady frame factor, the requests by name and the sprite's place at the pointer.
#include <gtest/gtest.h>

#include "Objects/Cursors.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/UtilsString.h"
#include "Seekwell/OverlayFixture.h"

namespace {

// A 4 x 2 sheet: the arrow in cells 1-2, a hand in 3-5, a second "clickable" in cell 8, and a
// cursor without keys.
const std::string kSheet =
    "[CURSORS]\n"
    "CURSORS_TEXTURE_DIV_X = 4\nCURSORS_TEXTURE_DIV_Y = 2\nCURSORS_COUNT = 4\n"
    "CURSOR_1_NAME = arrow\nCURSOR_1_START = 1\nCURSOR_1_STOP = 2\nCURSOR_1_TIME = 1.0\n"
    "CURSOR_1_OFFSET_X = 8\nCURSOR_1_OFFSET_Y = 4\n"
    "CURSOR_2_NAME = clickable\nCURSOR_2_START = 3\nCURSOR_2_STOP = 5\nCURSOR_2_TIME = 0.3\n"
    "CURSOR_2_OFFSET_X = 32\nCURSOR_2_OFFSET_Y = 3\n"
    "CURSOR_3_NAME = clickable\nCURSOR_3_START = 8\nCURSOR_3_STOP = 8\nCURSOR_3_OFFSET_X = 65541\n";

class CursorsTest : public OverlayFixture {
 protected:
  void TearDown() override {
    world.m_pCursors = nullptr;
    cursors.reset();
    OverlayFixture::TearDown();
  }
  CCursors* Load(const std::string& text, i32 answer = 0) {
    UseParameters(text);
    world.m_pCursors = nullptr;
    cursors = std::make_unique<CCursors>(s);
    world.m_pCursors = cursors.get();
    EXPECT_EQ(cursors->Load(), answer) << text;
    return cursors.get();
  }
  // The sheet cell the draw showed (-1: none).
  i64 DrawnCell() {
    const auto draws = Draws([&] { cursors->Draw(); });
    return draws.size() == 1 ? static_cast<i64>(draws[0].nEntry) : -1;
  }

  std::unique_ptr<CCursors> cursors;
};

// Each cell of the sheet is a square of the cursor size from the sprite's corner, with the
// cell's share of the sheet; cells run along the rows.
TEST_F(CursorsTest, SheetCellsAndTheirTextureCoordinates) {
  CCursors* c = Load(kSheet);
  C3DObject* sprite = c->m_pSprite;
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->m_nCreationFlags & 0x8010, 0x8010u);
  EXPECT_EQ(sprite->m_nRenderFlags, 0x8C29u);
  ASSERT_EQ(sprite->m_nEntryCount, 8u);
  EXPECT_NE(sprite->GetEntryTexture(0, 0), nullptr);
  const struct {
    u32 cell;
    f32 u0, v0, u1, v1;
  } cases[] = {{0, 0.0f, 0.0f, 0.25f, 0.5f},
               {3, 0.75f, 0.0f, 1.0f, 0.5f},
               {5, 0.25f, 0.5f, 0.5f, 1.0f},
               {7, 0.75f, 0.5f, 1.0f, 1.0f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cell);
    const f32 corners[4][4] = {{0, 0, k.u0, k.v0}, {64, 0, k.u1, k.v0}, {0, 64, k.u0, k.v1}, {64, 64, k.u1, k.v1}};
    for (u32 v = 0; v < 4; ++v) {
      vec2 uv{};
      sprite->GetVertexUV(&uv, 4 * k.cell + v);
      const vec3 p = Position(sprite, 4 * k.cell + v);
      EXPECT_EQ(p.x, corners[v][0]);
      EXPECT_EQ(p.y, corners[v][1]);
      EXPECT_EQ(uv.x, corners[v][2]);
      EXPECT_EQ(uv.y, corners[v][3]);
    }
  }
}

// Names (the key text when missing), cells, frame times over the cursor's frames, and offsets
// halved from their low 16 bits.
TEST_F(CursorsTest, TheTableFromTheParameters) {
  CCursors* c = Load(kSheet);
  ASSERT_EQ(c->m_nCount, 4u);
  const struct {
    const char16_t* name;
    u32 first, last;
    f32 frameTime;
    i32 x, y;
  } cases[] = {{u"arrow", 0, 1, 15.0f, 4, 2},
               {u"clickable", 2, 4, 3.0f, 16, 1},
               {u"clickable", 7, 7, 30.0f, 2, 0},
               {u"CURSOR_4_NAME", 0, 7, 3.75f, 0, 0}};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const CursorEntry& e = c->m_pCursors[i];
    EXPECT_EQ(UtilsStrEqualW(e.szName, cases[i].name), 0);
    EXPECT_EQ(e.nFirstFrame, cases[i].first);
    EXPECT_EQ(e.nLastFrame, cases[i].last);
    EXPECT_FLOAT_EQ(e.fFrameTime, cases[i].frameTime);
    EXPECT_EQ(e.nOffsetX, cases[i].x);
    EXPECT_EQ(e.nOffsetY, cases[i].y);
  }
  EXPECT_EQ(c->m_nFrame, 0u);
  EXPECT_EQ(s->m_nTextureShift, 0);
}

// Divisions below 1, cells outside the sheet, a last cell before the first and counts out of
// range are corrected, never used as read.
TEST_F(CursorsTest, KeysOutOfRangeAreCorrected) {
  const struct {
    const char* keys;
    u32 columns, rows, count, first, last;
  } cases[] = {
      {"CURSORS_TEXTURE_DIV_X = 0\nCURSORS_TEXTURE_DIV_Y = -2\nCURSORS_COUNT = 1\n", 1, 1, 1, 0, 0},
      {"CURSORS_TEXTURE_DIV_X = 1000\nCURSORS_COUNT = 1\n", 64, 1, 1, 0, 63},
      {"CURSORS_TEXTURE_DIV_X = 4\nCURSORS_TEXTURE_DIV_Y = 2\nCURSORS_COUNT = 1\nCURSOR_1_START = 0\nCURSOR_1_STOP = 99\n",
       4, 2, 1, 0, 7},
      {"CURSORS_TEXTURE_DIV_X = 4\nCURSORS_TEXTURE_DIV_Y = 2\nCURSORS_COUNT = 1\nCURSOR_1_START = 5\nCURSOR_1_STOP = 2\n",
       4, 2, 1, 4, 4},
      {"CURSORS_TEXTURE_DIV_X = 4\nCURSORS_TEXTURE_DIV_Y = 2\nCURSORS_COUNT = 1\nCURSOR_1_START = 12\n", 4, 2, 1, 7, 7},
      {"CURSORS_COUNT = 100000\n", 1, 1, CURSORS_MAX_COUNT, 0, 0},
  };
  for (const auto& k : cases) {
    CCursors* c = Load(std::string("[CURSORS]\n") + k.keys);
    EXPECT_EQ(c->m_nColumns, k.columns) << k.keys;
    EXPECT_EQ(c->m_nRows, k.rows) << k.keys;
    ASSERT_EQ(c->m_nCount, k.count) << k.keys;
    EXPECT_EQ(c->m_pCursors[0].nFirstFrame, k.first) << k.keys;
    EXPECT_EQ(c->m_pCursors[0].nLastFrame, k.last) << k.keys;
    EXPECT_EQ(c->m_pSprite->m_nEntryCount, k.columns * k.rows) << k.keys;
    EXPECT_GT(c->m_pCursors[0].fFrameTime, 0.0f) << k.keys;
  }
}

// Without cursors nothing is built or drawn, every request fails and the player keeps the
// system cursor.
TEST_F(CursorsTest, AnEmptyTableDrawsNothing) {
  for (const char* text : {"", "[CURSORS]\nCURSORS_COUNT = -3\n"}) {
    CCursors* c = Load(text);
    EXPECT_EQ(c->m_nCount, 0u);
    EXPECT_EQ(c->m_pSprite, nullptr);
    EXPECT_EQ(s->m_bClipCursorWindowed, 1);
    EXPECT_EQ(s->m_bClipCursorFullscreen, 1);
    c->Update();
    EXPECT_EQ(DrawnCell(), -1);
    EXPECT_EQ(c->SetCursor(nullptr), ERR_FAILED);
    EXPECT_EQ(c->SetCursor(u"clickable"), ERR_FAILED);
  }
  Load(kSheet);
  EXPECT_EQ(s->m_bClipCursorWindowed, 0);
  EXPECT_EQ(s->m_bClipCursorFullscreen, 0);
}

TEST_F(CursorsTest, AMissingSheetFailsTheLoad) {
  UsePacker({});
  Load(kSheet, ERR_FAILED);
  EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), "Missing file: cursors.png");
}

// At one frame unit per update the arrow (15 units a frame) shows each of its two cells for 16
// updates once the first has passed, then starts again; a one-cell cursor keeps its cell.
TEST_F(CursorsTest, FramesAdvanceWhenTheFrameTimeIsPassed) {
  CCursors* c = Load(kSheet);
  std::vector<i64> cells;
  for (int i = 0; i < 33; ++i) {
    c->Update();
    cells.push_back(DrawnCell());
  }
  std::vector<i64> expected(15, 0);
  expected.insert(expected.end(), 16, 1);
  expected.insert(expected.end(), 2, 0);
  EXPECT_EQ(cells, expected);
  c->m_nRequested = 2;
  EXPECT_EQ(DrawnCell(), 7);
  for (int i = 0; i < 70; ++i) c->Update();
  EXPECT_EQ(DrawnCell(), 7);
}

// The default cursor shows its own cells from the start, also when they are not the sheet's
// first: never the cells of another cursor.
TEST_F(CursorsTest, TheDefaultCursorStartsAtItsFirstCell) {
  CCursors* c = Load("[CURSORS]\nCURSORS_TEXTURE_DIV_X = 4\nCURSORS_COUNT = 1\nCURSOR_1_START = 3\nCURSOR_1_STOP = 4\n");
  EXPECT_EQ(DrawnCell(), 2);
  std::vector<i64> cells;
  for (int i = 0; i < 40; ++i) {
    c->Update();
    cells.push_back(DrawnCell());
  }
  for (i64 cell : cells) EXPECT_TRUE(cell == 2 || cell == 3) << cell;
}

// The first cursor of a name is chosen; a name no cursor has changes nothing; the request
// takes effect at the draw; asking for the current cursor does not restart it.
TEST_F(CursorsTest, RequestsByName) {
  CCursors* c = Load(kSheet);
  EXPECT_EQ(c->SetCursor(u"clickable"), 0);
  EXPECT_EQ(c->m_nRequested, 1);
  EXPECT_EQ(c->SetCursor(u"Clickable"), ERR_FAILED);
  EXPECT_EQ(c->SetCursor(u"hand"), ERR_FAILED);
  EXPECT_EQ(c->m_nRequested, 1);
  EXPECT_EQ(c->m_nCurrent, 0u);
  EXPECT_EQ(DrawnCell(), 2) << "the hand's first cell";
  EXPECT_EQ(c->m_nRequested, -1);
  for (int i = 0; i < 4; ++i) c->Update();
  EXPECT_EQ(DrawnCell(), 3);
  c->SetCursor(u"clickable");
  EXPECT_EQ(DrawnCell(), 3) << "not restarted";
  // The last request before a draw counts.
  c->SetCursor(nullptr);
  c->SetCursor(u"clickable");
  c->SetCursor(nullptr);
  EXPECT_EQ(DrawnCell(), 0);
  EXPECT_EQ(c->m_nCurrent, 0u);
}

// The sprite's corner lies at the pointer less the current cursor's hot-spot.
TEST_F(CursorsTest, TheHotSpotLiesUnderThePointer) {
  CCursors* c = Load(kSheet);
  s->m_fMouseX = 300.0f;
  s->m_fMouseY = 200.0f;
  const struct {
    const wchar* name;
    f32 x, y;
  } cases[] = {{nullptr, 4.0f, 2.0f}, {u"clickable", 16.0f, 1.0f}};
  for (const auto& k : cases) {
    c->SetCursor(k.name);
    Draws([&] { c->Draw(); });
    c->Update();
    const auto draws = Draws([&] { c->Draw(); });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].matWorld[12], 300.0f - k.x);
    EXPECT_EQ(draws[0].matWorld[13], 200.0f - k.y);
  }
}

}  // namespace
