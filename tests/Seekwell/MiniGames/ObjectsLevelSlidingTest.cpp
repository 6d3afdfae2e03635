// The sliding blocks level: its board keys and checks, the drag of blocks under the pointer, the
// end of the game told to a script that waits for it, and the tiles drawn where they are pressed.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "MiniGames/MiniGameLevels.h"

namespace {

using SlidingKeys = std::vector<std::pair<const char*, const char*>>;

// A 4x4 board: the key block (two cells across) must reach the right edge of row 1 once the
// upright block in its way has moved down two cells.
//      0 1 2 3
//    0 . . B .
//    1 K K B t
//    2 . . . .
//    3 . . . .
const SlidingKeys kSlidingPuzzle = {{"sliding_game_play", "board"},  {"sliding_row_col", "4x4"},
                      {"sliding_grid_row_col", "4x4"}, {"sliding_shape", "x,0:0,1:0"},
                      {"sliding_shape", "y,0:0,0:1"},  {"sliding_row", ".,.,2/1/2,."},
                      {"sliding_row", "0/0/1k,1/0/1k,3/1/2,.t"},
                      {"sliding_row", ".,.,.,."},      {"sliding_row", ".,.,.,."}};

class SlidingTest : public LevelHarness {
 protected:
  // The board is 200 units square: cells of 50.
  static std::vector<LevelItem> Room(f32 x = 0.0f, f32 y = 0.0f) {
    return {{"background", -512, -384, 512, 384}, {"board", -100, -100, 100, 100, x, y},
            {"button", -20, -10, 20, 10, 300.0f, 300.0f}};
  }

  // A sliding level with its model loaded (with a script: started).
  RecordingLevel<CObjectsLevelSliding>* MakeSliding(const std::vector<LevelItem>& items = Room(),
                                                    const std::string& script = "") {
    auto* level = MakeLevel<CObjectsLevelSliding>(static_cast<u32>(levelObjects.size()), items, script);
    if (script.empty()) EXPECT_EQ(level->LoadReleaseModel(0), 0);
    return level;
  }

  static void Describe(CObjectsBase* level, const SlidingKeys& keys) {
    for (const auto& [key, value] : keys) {
      ASSERT_EQ(Call(level, &CObjectsBase::setObjectParameters, {key, value}), SCRIPT_DONE) << key << "=" << value;
    }
  }

  // The puzzle described, measured and dealt, its matrices set by one frame.
  void Deal(CObjectsLevelSliding* level, const SlidingKeys& keys = kSlidingPuzzle) {
    Describe(level, keys);
    ASSERT_EQ(level->CheckParameters(), 0);
    ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    Frame(level);
  }

  // The screen point of a point of the board's local plane.
  vec3 Screen(CObjectsLevelSliding* level, f32 lx, f32 ly) {
    vec3 out;
    math.Vec3TransformCoord(&out, lx, ly, 0.0f, level->GetElement(static_cast<u32>(level->m_nBoardElement))->m_mFinal);
    return out;
  }
  vec3 Centre(CObjectsLevelSliding* level, i32 column, i32 row) {
    return Screen(level, level->m_Pieces.m_fOriginX + (static_cast<f32>(column) + 0.5f) * level->m_Pieces.m_fCellWidth,
                  level->m_Pieces.m_fOriginY + (static_cast<f32>(row) + 0.5f) * level->m_Pieces.m_fCellHeight);
  }

  // A press at the centre of a cell, the pointer moved by each step (local units).
  void Press(CObjectsLevelSliding* level, i32 column, i32 row, const std::vector<std::pair<f32, f32>>& steps) {
    f32 lx = level->m_Pieces.m_fOriginX + (static_cast<f32>(column) + 0.5f) * level->m_Pieces.m_fCellWidth;
    f32 ly = level->m_Pieces.m_fOriginY + (static_cast<f32>(row) + 0.5f) * level->m_Pieces.m_fCellHeight;
    vec3 p = Screen(level, lx, ly);
    EXPECT_EQ(level->OnPointerDown(p.x, p.y, 0), 0);
    for (const auto& [dx, dy] : steps) {
      lx += dx, ly += dy;
      p = Screen(level, lx, ly);
      EXPECT_EQ(level->OnPointerMove(p.x, p.y, 0), 0);
    }
  }
  void Release(CObjectsLevelSliding* level) { EXPECT_EQ(level->OnPointerUp(0.0f, 0.0f, 0), 0); }

  static u16 AnchorRow(CObjectsLevelSliding* level, i32 column, i32 row) {
    return level->m_Board.GridCell(column, row)->m_nAnchorRow;
  }
};

TEST_F(SlidingTest, TheBoardKeysAreTakenOrRefusedWithoutChange) {
  auto* level = MakeSliding();
  EXPECT_EQ(level->m_nType, 516u);
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
  } cases[] = {
      {"sliding_game_play", "nothing", ERR_FAILED},  {"sliding_game_play", "board", SCRIPT_DONE},
      {"sliding_row_col", "0x2", ERR_FAILED},         {"sliding_row_col", "65x1", ERR_FAILED},
      {"sliding_row_col", "4", ERR_FAILED},           {"sliding_row_col", "4x2", SCRIPT_DONE},
      {"sliding_shape", "x,0:0", ERR_FAILED},         // no grid yet
      {"sliding_row", ".", ERR_FAILED},               {"sliding_grid_row_col", "1x0", ERR_FAILED},
      {"sliding_grid_row_col", "2x1", SCRIPT_DONE},   {"sliding_shape", "x,0:0", SCRIPT_DONE},
      {"sliding_shape", "x,1:0", ERR_FAILED},         {"sliding_row", "0/0/1", ERR_FAILED},
      {"sliding_row", "0/0/1k,.t", SCRIPT_DONE},      {"sliding_row", ".,.", ERR_FAILED},
      {"match3_row_col", "8x8", SCRIPT_DONE},         {"", "", SCRIPT_DONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {c.key, c.value}), c.answer) << c.key << "=" << c.value;
  }
  EXPECT_EQ(level->m_nBoardElement, 1);
  EXPECT_EQ(level->m_nAtlasColumns, 4u);
  EXPECT_EQ(level->m_nAtlasRows, 2u);
  EXPECT_EQ(level->m_Board.Columns(), 2u);
  EXPECT_EQ(level->m_Board.ShapeCount(), 1u);
  EXPECT_EQ(level->m_Board.RowsRead(), 1u);
  // The grid size starts a new board, as the script's "OnStart" does at every entry of the level.
  Describe(level, {{"sliding_grid_row_col", "2x1"}});
  EXPECT_EQ(level->m_Board.ShapeCount(), 0u);
  EXPECT_EQ(level->m_Board.RowsRead(), 0u);
}

TEST_F(SlidingTest, TheLevelStartsOnlyWithAWholeBoardOnAMeasurableItem) {
  const auto without = [](const char* key) {
    SlidingKeys keys;
    for (const auto& kv : kSlidingPuzzle) {
      if (std::string(kv.first) != key) keys.push_back(kv);
    }
    return keys;
  };
  struct Case {
    const char* what;
    SlidingKeys keys;
    bool flat;
  } cases[] = {
      {"no board item", without("sliding_game_play"), false},
      {"no atlas", without("sliding_row_col"), false},
      {"a row missing", SlidingKeys(kSlidingPuzzle.begin(), kSlidingPuzzle.end() - 1), false},
      {"an image past the atlas", [] { SlidingKeys k = kSlidingPuzzle; k[1].second = "3x1"; return k; }(), false},
      {"a flat board", kSlidingPuzzle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* level = MakeSliding();
    f32* rect = level->GetElement(1)->m_rcDesign;
    if (c.flat) rect[3] = rect[1];
    Describe(level, c.keys);
    EXPECT_EQ(level->CheckParameters(), ERR_FAILED);
  }
  auto* level = MakeSliding();
  // "reset" deals only a whole board; before it the board item is the level base's.
  Describe(level, SlidingKeys(kSlidingPuzzle.begin(), kSlidingPuzzle.end() - 1));
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), ERR_FAILED);
  EXPECT_FALSE(level->m_Board.HasGrid());
  Describe(level, {kSlidingPuzzle.back()});
  EXPECT_EQ(level->CheckParameters(), 0);
  EXPECT_EQ(level->m_Pieces.m_fCellWidth, 50.0f);
  EXPECT_EQ(level->m_Pieces.m_fCellHeight, 50.0f);
  EXPECT_EQ(level->m_Pieces.m_fOriginX, -100.0f);
  EXPECT_EQ(level->m_Pieces.m_fOriginY, -100.0f);
  EXPECT_EQ(level->m_aImageTable, (std::vector<u8>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_TRUE(level->m_Board.HasGrid());
  // A board described anew once started is measured for its own size at its deal.
  Describe(level, {{"sliding_grid_row_col", "2x1"}, {"sliding_shape", "x,0:0"}, {"sliding_row", "5/0/1,."}});
  EXPECT_FALSE(level->m_Board.HasGrid());
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_Pieces.m_fCellWidth, 100.0f);
  EXPECT_EQ(level->m_Pieces.m_fCellHeight, 200.0f);
  EXPECT_EQ(level->m_aImageTable[5], 1u);
}

TEST_F(SlidingTest, ADragMovesTheBlockByTheWholeCellsWithinItsFreeLine) {
  auto* level = MakeSliding();
  Deal(level);
  // The upright block B (column 2, rows 0 and 1) may go down two cells; each case starts from
  // the deal. The moves are in local units, a cell being 50.
  struct Case {
    const char* what;
    std::vector<std::pair<f32, f32>> steps;
    u16 anchorRow;
  } cases[] = {
      {"half a cell", {{0, 20}, {0, 5}}, 0},
      {"just past half a cell", {{0, 26}}, 1},
      {"one and a half cells", {{0, 50}, {0, 25}}, 1},
      {"just past one and a half", {{0, 76}}, 2},
      {"past the free line", {{0, 90}, {0, 90}}, 2},
      {"up, against the edge", {{0, -60}}, 0},
      {"down and back", {{0, 60}, {0, -40}}, 0},
      {"across a block that slides down", {{80, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    Press(level, 2, 0, c.steps);
    EXPECT_EQ(level->m_nDragCellX, -1);
    EXPECT_EQ(level->m_nDragCellY, 2);
    EXPECT_GE(level->m_fDragY, 0.0f);
    EXPECT_LE(level->m_fDragY, 100.0f);
    Release(level);
    EXPECT_EQ(AnchorRow(level, 2, c.anchorRow), c.anchorRow);
    EXPECT_EQ(level->m_nPressedColumn, -1);
    EXPECT_EQ(level->m_fDragY, 0.0f);
    EXPECT_EQ(level->m_fMaxY, 0.0f);
    EXPECT_EQ(level->m_bExiting, 0);
  }

  // The key block is boxed in by B: the press records the cell but allows no drag; so does a
  // press on an empty cell.
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  for (const auto& [column, row] : std::vector<std::pair<i32, i32>>{{1, 1}, {0, 0}}) {
    Press(level, column, row, {{30, 0}, {0, 30}});
    EXPECT_EQ(level->m_nPressedColumn, column);
    EXPECT_EQ(level->m_nPressedRow, row);
    EXPECT_EQ(level->m_nDragCellX, -1);
    EXPECT_EQ(level->m_nDragCellY, -1);
    EXPECT_EQ(level->m_fDragX + level->m_fDragY, 0.0f);
    Release(level);
  }
}

TEST_F(SlidingTest, TheFirstMoveOfADragChoosesTheAxisOfABlockThatSlidesBothWays) {
  // The button lies over the block's cell.
  auto* level = MakeSliding({{"background", -512, -384, 512, 384}, {"board", -100, -100, 100, 100},
                             {"button", -20, -10, 20, 10, -25.0f, -25.0f}});
  Deal(level, {{"sliding_game_play", "board"}, {"sliding_row_col", "1x1"}, {"sliding_grid_row_col", "4x4"},
               {"sliding_shape", "xy,0:0"}, {"sliding_row", ".,.,.,."}, {"sliding_row", ".,0/0/1,.,."},
               {"sliding_row", ".,.,.,."}, {"sliding_row", ".,.,.,."}});
  // Across: a move mostly down then changes nothing.
  Press(level, 1, 1, {{10, 4}, {0, 30}});
  EXPECT_EQ(level->m_nDragCellY, -1);
  EXPECT_EQ(level->m_fDragX, 10.0f);
  EXPECT_EQ(level->m_fDragY, 0.0f);
  EXPECT_EQ(level->m_fMinX, -50.0f);
  EXPECT_EQ(level->m_fMaxX, 100.0f);
  Release(level);
  // Equal components choose down; a later move mostly across still slides it by its own
  // vertical part.
  Press(level, 1, 1, {{4, 4}, {30, 2}});
  EXPECT_EQ(level->m_nDragCellX, -1);
  EXPECT_EQ(level->m_fDragX, 0.0f);
  EXPECT_EQ(level->m_fDragY, 6.0f);
  Release(level);
  // Over another item that lies on the board, and before the first deal, the press and the
  // click are the game object's.
  ElementInfo* button = level->GetElement(2);
  const vec3 over = Centre(level, 1, 1);
  button->m_nState |= ITEM_CLICKABLE;
  level->OnPointerDown(over.x, over.y, 0);
  EXPECT_EQ(level->m_nPressedColumn, -1);
  button->m_nState &= ~ITEM_CLICKABLE;
  EXPECT_EQ(level->OnPointerDown(over.x, over.y, 0), 0);
  EXPECT_EQ(level->m_nPressedColumn, 1);
  Release(level);
  EXPECT_EQ(level->OnClick(over.x, over.y, 0), 0);
  auto* fresh = MakeSliding();
  Describe(fresh, kSlidingPuzzle);
  fresh->OnPointerDown(0.0f, 0.0f, 0);
  EXPECT_EQ(fresh->m_nPressedColumn, -1);
}

// The usual script: it describes the board, deals it and waits for the end.
const char kSlidingScript[] =
    "export var step = 0;\n"
    "function OnStart() {\n"
    "  setObjectParameters(\"sliding_game_play\", \"board\");\n"
    "  setObjectParameters(\"sliding_row_col\", \"4x4\");\n"
    "  setObjectParameters(\"sliding_grid_row_col\", \"4x4\");\n"
    "  setObjectParameters(\"sliding_shape\", \"x,0:0,1:0\");\n"
    "  setObjectParameters(\"sliding_shape\", \"y,0:0,0:1\");\n"
    "  setObjectParameters(\"sliding_row\", \".,.,2/1/2,.\");\n"
    "  setObjectParameters(\"sliding_row\", \"0/0/1k,1/0/1k,3/1/2,.t\");\n"
    "  setObjectParameters(\"sliding_row\", \".,.,.,.\");\n"
    "  setObjectParameters(\"sliding_row\", \".,.,.,.\");\n"
    "  _waitForEvent(\"reset\");\n"
    "  step = 1;\n"
    "  _waitForEvent(\"finished\");\n"
    "  step = 2;\n"
    "  return 1;\n"
    "}\n";

TEST_F(SlidingTest, TheSolvingMoveTellsTheWaitingScriptAtOnce) {
  auto* level = MakeSliding(Room(), kSlidingScript);
  EXPECT_EQ(level->m_nRunState, 1u);  // the start's check passed
  Frame(level);
  EXPECT_EQ(Global(level, "step"), 1u);
  Press(level, 2, 1, {{0, 100}});  // B down two cells
  Release(level);
  Press(level, 0, 1, {{60, 0}});  // the key one cell right: not there yet
  Release(level);
  Frame(level);
  EXPECT_EQ(level->m_bExiting, 0);
  EXPECT_EQ(Global(level, "step"), 1u);
  Press(level, 1, 1, {{60, 0}});
  Release(level);
  EXPECT_EQ(level->m_bExiting, 1);
  EXPECT_EQ(level->m_bFinished, 0);
  Frame(level);
  EXPECT_EQ(Global(level, "step"), 2u);

  // The solved board is saved as it stands.
  auto* copy = MakeSliding();
  ASSERT_EQ(LoadObjectFile(copy, SavedObjectFile(level)), 0);
  EXPECT_EQ(copy->m_bExiting, 1);

  // A new deal clears the exiting flag.
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bExiting, 0);
}

TEST_F(SlidingTest, ASkipFinishesTheLevelAndTellsTheScript) {
  auto* level = MakeSliding();
  Deal(level);
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
    u8 finished;
  } cases[] = {{"event", "Skip", SCRIPT_DONE_NOVALUE, 0}, {"skip", "event", SCRIPT_DONE_NOVALUE, 0},
               {"event", "skip", SCRIPT_DONE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}), SCRIPT_SUSPEND);
    const u32 completions = levelServices.completions;
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {c.key, c.value}), c.answer);
    EXPECT_EQ(level->m_bFinished, c.finished);
    EXPECT_EQ(levelServices.completions, completions + c.finished);
  }
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 0);
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}), SCRIPT_SUSPEND);
  const u32 completions = levelServices.completions;
  EXPECT_EQ(level->OnSkip(), 0);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(levelServices.completions, completions + 1);
}

// A tile drawn: its atlas image and the screen point of its centre.
struct Tile {
  u32 image;
  f32 x, y;
  bool operator==(const Tile& o) const { return image == o.image && x == o.x && y == o.y; }
};

// The board's part of a saved level of kSlidingPuzzle: the flags, item and atlas (10 bytes), the sizes
// and shape count (8), two shapes of two offsets (2 x 11), 16 layout cells (8 bytes each), the
// dealt flag, 16 grid cells (12 bytes each). It ends the object chunk's data.
constexpr size_t kPuzzleBoardBytes = 10 + 8 + 22 + 16 * 8 + 1 + 16 * 12;
constexpr size_t kLayoutAt = 40, kDealtAt = kLayoutAt + 16 * 8, kGridAt = kDealtAt + 1;

size_t BoardAt(const std::vector<u8>& file) {
  u32 dataLength = 0;
  std::memcpy(&dataLength, file.data() + 16, 4);
  return UTILS_CHUNK_HEADER_SIZE + dataLength - kPuzzleBoardBytes;
}
std::vector<u8> BoardBytes(const std::vector<u8>& file) {
  const size_t at = BoardAt(file);
  const auto first = file.begin() + static_cast<long>(at);
  return std::vector<u8>(first, first + static_cast<long>(kPuzzleBoardBytes));
}

// A grid cell's bytes: anchor, image, shape, block, marks.
std::vector<u8> GridCellBytes(u16 anchorColumn, u16 anchorRow, i16 image, u16 shape, i16 block, u16 flags) {
  std::vector<u8> bytes(12);
  const u16 words[6] = {anchorColumn, anchorRow, static_cast<u16>(image), shape, static_cast<u16>(block), flags};
  std::memcpy(bytes.data(), words, 12);
  return bytes;
}

// A level that saves as the game did before the board was kept: the level base's state alone.
struct BaseStateOnly : CObjectsLevelSliding {
  using CObjectsLevelSliding::CObjectsLevelSliding;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override {
    return CObjectsLevel::SaveStateEx(tree, chunk);
  }
};

TEST_F(SlidingTest, AGameSavedMidWayLoadsIntoAFreshLevelThatDrawsAndPlaysOn) {
  auto* level = MakeSliding();
  Deal(level);
  Press(level, 2, 0, {{0, 100}});  // B down two cells
  Release(level);
  Press(level, 0, 1, {{60, 0}});  // the key one cell right
  Release(level);
  Press(level, 1, 1, {{10, 0}});  // a drag in progress is not kept
  const std::vector<u8> file = SavedObjectFile(level);
  Release(level);
  ASSERT_EQ(level->m_Board.GridCell(1, 1)->m_nAnchorColumn, 1u);

  auto* copy = MakeSliding();
  copy->m_nPressedColumn = copy->m_nDragCellX = 3;
  ASSERT_EQ(LoadObjectFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(copy->m_nPressedColumn, -1);
  EXPECT_EQ(copy->m_nDragCellX, -1);
  ASSERT_EQ(copy->CheckParameters(), 0);
  const auto tiles = [&](CObjectsLevelSliding* l) {
    Frame(l);
    std::vector<Tile> out;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) {
      if (r.pObject == l->m_Pieces.m_pMesh) out.push_back({r.nEntry, r.matWorld[12], r.matWorld[13]});
    }
    return out;
  };
  const std::vector<Tile> drawn = tiles(level);
  EXPECT_EQ(drawn.size(), 4u);
  EXPECT_EQ(tiles(copy), drawn);
  // The loaded board plays on: the key's last cell right solves it.
  Press(copy, 2, 1, {{60, 0}});
  Release(copy);
  EXPECT_EQ(copy->m_Board.GridCell(3, 1)->m_nImage, 1);
  EXPECT_EQ(copy->m_bExiting, 1);

  // A save written when only the level base's state was kept loads as before: the board stays
  // the one the script describes.
  auto* before = MakeLevel<BaseStateOnly>(static_cast<u32>(levelObjects.size()), Room());
  ASSERT_EQ(before->LoadReleaseModel(0), 0);
  Deal(before);
  ASSERT_EQ(Call(before, &CObjectsBase::_waitForEvent, {"finished"}), SCRIPT_SUSPEND);
  auto* resumed = MakeSliding();
  ASSERT_EQ(LoadObjectFile(resumed, SavedObjectFile(before)), 0);
  EXPECT_EQ(resumed->m_bFinishedWaiter, 1);
  EXPECT_FALSE(resumed->m_Board.HasGrid());
  EXPECT_EQ(resumed->m_nBoardElement, -1);
}

TEST_F(SlidingTest, ADamagedSavedBoardIsRefusedWithoutChange) {
  auto* level = MakeSliding();
  Deal(level);
  Press(level, 2, 0, {{0, 100}});  // B down two cells: rows 2 and 3
  Release(level);
  const std::vector<u8> file = SavedObjectFile(level);
  ASSERT_EQ(file[BoardAt(file) + 10], 4u);  // the grid's columns
  ASSERT_EQ(file[BoardAt(file) + kDealtAt], 1u);
  using Patch = std::pair<size_t, std::vector<u8>>;  // at, from the board's first byte
  const auto cell = [](size_t i) { return kGridAt + 12 * i; };
  struct Case {
    const char* what;
    std::vector<Patch> patches;
  } cases[] = {
      {"finished 2", {{0, {2}}}},
      {"board item beyond the items", {{2, {9, 0, 0, 0}}}},
      {"atlas of 65 columns", {{6, {65, 0}}}},
      {"atlas rows without columns", {{6, {0, 0}}}},
      {"grid of 65 columns", {{10, {65, 0}}}},
      {"rows read above the rows", {{14, {5, 0}}}},
      {"a shape count above the limit", {{16, {0xFF, 0xFF}}}},
      {"a move flag of 4", {{18, {4}}}},
      {"a shape of no offset", {{19, {0, 0}}}},
      {"an offset twice", {{25, {0, 0}}}},
      {"an offset beyond the grid's reach", {{25, {64, 0}}}},
      {"a key mark on an empty cell", {{kLayoutAt + 6, {0, 0x80}}}},
      {"an image beyond the atlas", {{kLayoutAt + 8 * 4, {99, 0}}}},
      {"a block cell apart from its shape", {{kLayoutAt + 8 * 4 + 4, {3, 0}}}},
      {"dealt 2", {{kDealtAt, {2}}}},
      {"a grid cell of another image", {{cell(5) + 4, {7, 0}}}},
      {"an anchor left behind", {{cell(14) + 2, {0, 0}}}},
      {"a cell filled outside the blocks", {{cell(0), GridCellBytes(0, 0, 0, 0, 5, 0)}}},
      {"a block moved across its axis",
       {{cell(4), GridCellBytes(0xFFFF, 0xFFFF, -1, 0xFFFF, -1, 0)},
        {cell(5), GridCellBytes(0xFFFF, 0xFFFF, -1, 0xFFFF, -1, 0)},
        {cell(8), GridCellBytes(0, 2, 0, 0, 1, SLIDING_KEY)},
        {cell(9), GridCellBytes(0, 2, 1, 0, 1, SLIDING_KEY)}}},
  };
  auto* target = MakeSliding();
  Deal(target);
  const std::vector<u8> before = BoardBytes(SavedObjectFile(target));
  for (const Case& c : cases) {
    std::vector<u8> damaged = file;
    for (const auto& [at, bytes] : c.patches) {
      std::copy(bytes.begin(), bytes.end(), damaged.begin() + static_cast<long>(BoardAt(file) + at));
    }
    EXPECT_EQ(LoadObjectFile(target, damaged), ERR_FAILED) << c.what;
    EXPECT_EQ(BoardBytes(SavedObjectFile(target)), before) << c.what;
  }
  EXPECT_EQ(LoadObjectFile(target, file), 0);
  EXPECT_NE(BoardBytes(SavedObjectFile(target)), before);
}

TEST_F(SlidingTest, TilesAreDrawnWhereTheyArePressedWhereverTheBoardStands) {
  auto* level = MakeSliding(Room(300.0f, 200.0f));
  const auto tiles = [&] {
    Frame(level);
    std::vector<Tile> out;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) {
      if (r.pObject == level->m_Pieces.m_pMesh) out.push_back({r.nEntry, r.matWorld[12], r.matWorld[13]});
    }
    return out;
  };
  // Before the first deal the board item is drawn as itself.
  Describe(level, kSlidingPuzzle);
  ASSERT_EQ(level->CheckParameters(), 0);
  EXPECT_EQ(tiles().size(), 0u);
  EXPECT_EQ(Frame(level), (std::vector<u32>{0, 1, 2}));
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  // Column by column, each from row 0 down; cell (c, r) centred at (175 + 50c, 75 + 50r).
  EXPECT_EQ(tiles(), (std::vector<Tile>{{0, 225, 175}, {1, 275, 175}, {2, 325, 125}, {3, 325, 175}}));

  // The press at B's drawn top tile takes B, whose tiles follow the drag.
  ASSERT_EQ(level->OnPointerDown(325.0f, 125.0f, 0), 0);
  EXPECT_EQ(level->m_nPressedColumn, 2);
  EXPECT_EQ(level->m_nPressedRow, 0);
  ASSERT_EQ(level->OnPointerMove(325.0f, 155.0f, 0), 0);
  EXPECT_EQ(tiles(), (std::vector<Tile>{{0, 225, 175}, {1, 275, 175}, {2, 325, 155}, {3, 325, 205}}));
  ASSERT_EQ(level->OnPointerUp(325.0f, 155.0f, 0), 0);
  EXPECT_EQ(tiles(), (std::vector<Tile>{{0, 225, 175}, {1, 275, 175}, {2, 325, 175}, {3, 325, 225}}));

  // Once skipped, the key block is no longer drawn.
  ASSERT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"event", "skip"}), SCRIPT_DONE);
  EXPECT_EQ(tiles(), (std::vector<Tile>{{2, 325, 175}, {3, 325, 225}}));
}

}  // namespace
