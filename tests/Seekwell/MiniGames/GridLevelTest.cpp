// The grid puzzles: the switch grid and the jigsaw grid on their shared engine. Keys, the
// checks before the start, the mesh, the bounded deal, clicks and drags with their update
// counts, the drawing, and the saved states with their validation.
#include <algorithm>
#include <cmath>
#include <string>

#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelSwitch.h"

namespace {

using KeyList = std::vector<std::pair<const char*, const char*>>;

class GridTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
  }
  void TearDown() override {
    for (auto& [level, mesh] : swappedMeshes) level->m_pGridMesh = mesh;
    LevelHarness::TearDown();
  }

  // A background and a 300 x 300 picture at the origin (a click sound of its own).
  static std::vector<LevelItem> Room() {
    return {{"background", -512, -384, 512, 384}, {"picture", -150, -150, 150, 150, 0.0f, 0.0f, 2}};
  }
  // A level of these items with its model, each item's rectangle as given.
  template <class Level>
  RecordingLevel<Level>* MakeWithModel(u32 index, const std::vector<LevelItem>& items) {
    auto* level = MakeLevel<Level>(index, items);
    EXPECT_EQ(level->LoadReleaseModel(0), 0);
    for (u32 i = 0; i < items.size(); ++i) {
      f32* rect = level->GetElement(i)->m_rcDesign;
      rect[0] = items[i].left, rect[1] = items[i].top, rect[2] = items[i].right, rect[3] = items[i].bottom;
    }
    // The picture takes clicks, as its data makes it.
    level->GetElement(1)->m_bEnabled = 1;
    level->GetElement(1)->m_nState |= ITEM_CLICKABLE;
    return level;
  }
  template <class Level>
  RecordingLevel<Level>* Make(const KeyList& keys, u32 index = 0) {
    auto* level = MakeWithModel<Level>(index, Room());
    for (const auto& [key, value] : keys) {
      EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {key, value}), SCRIPT_DONE) << key;
    }
    return level;
  }
  // A started 3x3 level, dealt, then given these cells (piece numbers; no turns).
  template <class Level>
  RecordingLevel<Level>* Dealt(const KeyList& keys, const std::vector<u16>& pieces = {}) {
    auto* level = Make<Level>(keys);
    EXPECT_EQ(level->CheckParameters(), 0);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    for (u32 i = 0; i < pieces.size(); ++i) level->m_cells[i] = GridCell{pieces[i], 0, 0};
    Frame(level);
    return level;
  }
  // The screen point of a cell's centre (the design views are identities, the picture at 0).
  static f32 X(u32 column) { return -150.0f + 100.0f * static_cast<f32>(column) + 50.0f; }
  static f32 Y(u32 row) { return -150.0f + 100.0f * static_cast<f32>(row) + 50.0f; }
  // A press and its release as the objects manager hands them on: the release goes to the
  // level that took the press, else it is offered as a click.
  static i32 Click(CGridLevel* level, u32 column, u32 row) {
    if (level->OnPointerDown(X(column), Y(row), 0) == 0) return level->OnPointerUp(X(column), Y(row), 0);
    return level->OnClick(X(column), Y(row), 0);
  }
  // The level draws through a recording mesh from now on.
  RecordingMesh* Record(CGridLevel* level) {
    auto mesh = std::make_unique<RecordingMesh>(s);
    mesh->m_nEntryCount = level->m_pGridMesh->m_nEntryCount;
    swappedMeshes.push_back({level, level->m_pGridMesh});
    level->m_pGridMesh = mesh.get();
    recorders.push_back(std::move(mesh));
    return recorders.back().get();
  }
  static std::vector<u16> Pieces(const CGridLevel* level) {
    std::vector<u16> pieces;
    for (const GridCell& c : level->m_cells) pieces.push_back(c.m_nPiece);
    return pieces;
  }

  std::vector<std::pair<CGridLevel*, C3DObject*>> swappedMeshes;
  std::vector<std::unique_ptr<RecordingMesh>> recorders;
};

const KeyList kSwitchKeys = {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"},
                             {"switch_game_type", "switch"},  {"switch_random_count", "3"},
                             {"switch_link_count", "2"},      {"switch_link_list", "1,2,3"},
                             {"switch_link_list", "4,5"}};
const KeyList kJigsawKeys = {{"jigsaw_game_play", "picture"},
                             {"jigsaw_row_col", "3x3"},
                             {"jigsaw_game_type", "slide_x,slide_y,slide_repeat"},
                             {"jigsaw_random_count", "4"}};
const std::vector<u16> kSolved = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// ---- Switch grid ----

TEST_F(GridTest, SwitchKeysSetTheGrid) {
  auto* level = Make<CObjectsLevelSwitch>({});
  EXPECT_EQ(level->m_nType, 521u);
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
  } cases[] = {
      {"switch_game_play", "nothing", ERR_FAILED}, {"switch_game_play", "picture", SCRIPT_DONE},
      {"switch_game_type", "rotate,switch,slide_x", SCRIPT_DONE}, {"switch_row_col", "4x2", SCRIPT_DONE},
      {"switch_selected_color", "0x80FFFF00", SCRIPT_DONE}, {"switch_random_count", "300", SCRIPT_DONE},
      {"switch_other", "1", SCRIPT_DONE}, {"elsewhere", "1", SCRIPT_DONE},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {c.key, c.value}), c.answer) << c.key;
  EXPECT_EQ(level->m_nGamePlayElement, 1);
  EXPECT_EQ(level->m_nGameMode, GRID_MODE_ROTATE);
  EXPECT_EQ(level->m_nGameFlags, GRID_SWITCH | GRID_ROTATE);  // "slide_x" is no switch word
  EXPECT_EQ(level->m_nColumns, 4);
  EXPECT_EQ(level->m_nRows, 2);
  EXPECT_EQ(level->m_nSelectedColor, 0x80FFFF00u);
  EXPECT_EQ(level->m_nRandomCount, 44);
  // The mode is the first word's; the flags are only added to.
  Call(level, &CObjectsBase::setObjectParameters, {"switch_game_type", "switch,rotate"});
  EXPECT_EQ(level->m_nGameMode, GRID_MODE_SWITCH);
  struct Count {
    const char* value;
    u8 stored;
  } counts[] = {{"0", 1}, {"-4", 1}, {"256", 0}, {"7", 7}};
  for (const Count& c : counts) {
    Call(level, &CObjectsBase::setObjectParameters, {"switch_random_count", c.value});
    EXPECT_EQ(level->m_nRandomCount, c.stored) << c.value;
  }
}

TEST_F(GridTest, SwitchLinkListsStayInsideTheirBlock) {
  auto* level = Make<CObjectsLevelSwitch>({{"switch_row_col", "3x3"}});
  // A list before any count has no block to go to.
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"switch_link_list", "1,2"}), ERR_FAILED);
  ASSERT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"switch_link_count", "2"}), SCRIPT_DONE);
  // The script's own text is read, never cut: the same literal twice gives the same list.
  const std::string text = "1,3,5";
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"switch_link_list", text.c_str()}), SCRIPT_DONE);
  EXPECT_EQ(text, "1,3,5");
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"switch_link_list", text.c_str()}), SCRIPT_DONE);
  const std::vector<u8> list = {1, 0, 1, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<u8>(level->m_linkLists.begin(), level->m_linkLists.begin() + 9), list);
  EXPECT_EQ(std::vector<u8>(level->m_linkLists.begin() + 9, level->m_linkLists.end()), list);
  // More lists than the count.
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"switch_link_list", "1,2"}), ERR_FAILED);
  EXPECT_EQ(level->m_nLinkListsRead, 2u);

  u8 bytes[9] = {};
  struct Case {
    const char* text;
    i32 answer;
  } cases[] = {{"", 0}, {"9", 0}, {"1,", ERR_FAILED}, {"0", ERR_FAILED}, {"10", ERR_FAILED}, {"-1", ERR_FAILED}, {"2, 4", 0}};
  for (const Case& c : cases) EXPECT_EQ(CObjectsLevelSwitch::ParseIndexList(bytes, 9, c.text), c.answer) << c.text;

  // A new grid size drops the lists made for the old one.
  Call(level, &CObjectsBase::setObjectParameters, {"switch_row_col", "4x4"});
  EXPECT_TRUE(level->m_linkLists.empty());
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"switch_link_list", "16"}), ERR_FAILED);
}

TEST_F(GridTest, TheGridStartsOnlyWhenItCanBeDealt) {
  struct Case {
    const char* name;
    KeyList keys;
    i32 answer;
  } cases[] = {
      {"complete", kSwitchKeys, 0},
      {"no picture", {{"switch_row_col", "3x3"}, {"switch_game_type", "rotate"}, {"switch_random_count", "2"}}, ERR_FAILED},
      {"no move", {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_random_count", "2"}}, ERR_FAILED},
      {"no size", {{"switch_game_play", "picture"}, {"switch_game_type", "rotate"}, {"switch_random_count", "2"}}, ERR_FAILED},
      {"no count", {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_game_type", "rotate"}}, ERR_FAILED},
      {"count 256", {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_game_type", "rotate"},
                     {"switch_random_count", "256"}}, ERR_FAILED},
      {"switch without a pair", {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_game_type", "switch"},
                                 {"switch_random_count", "2"}, {"switch_link_count", "1"}, {"switch_link_list", "4"}}, ERR_FAILED},
      {"rotate without lists", {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_game_type", "rotate"},
                                {"switch_random_count", "2"}}, 0},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    auto* level = Make<CObjectsLevelSwitch>(c.keys, index++);
    EXPECT_EQ(level->CheckParameters(), c.answer) << c.name;
  }
  // A picture of no height would make the cells empty.
  std::vector<LevelItem> flat = Room();
  flat[1].bottom = flat[1].top;
  auto* level = MakeWithModel<CObjectsLevelSwitch>(index, flat);
  for (const auto& [key, value] : kSwitchKeys) Call(level, &CObjectsBase::setObjectParameters, {key, value});
  EXPECT_EQ(level->CheckParameters(), ERR_FAILED);
}

TEST_F(GridTest, TheMeshCutsThePictureIntoOneQuadPerCell) {
  auto* level = Make<CObjectsLevelSwitch>(kSwitchKeys);
  ASSERT_EQ(level->CheckParameters(), 0);
  EXPECT_EQ(level->m_fCellWidth, 100.0f);
  EXPECT_EQ(level->m_fCellHeight, 100.0f);
  const f32* rect = level->GetElement(1)->m_rcDesign;
  EXPECT_EQ(level->m_fGridLeft, rect[0]);
  EXPECT_EQ(level->m_fGridTop, rect[1]);
  C3DObject* mesh = level->m_pGridMesh;
  ASSERT_EQ(mesh->m_nEntryCount, 9u);
  vec2 uv0, uv1;
  level->m_pMesh->GetEntryUVBounds(1, &uv0, &uv1);
  // Entry 5 (column 2, row 1): its corners around the origin, its third of the picture.
  const f32 du = (uv1.x - uv0.x) / 3.0f, dv = (uv1.y - uv0.y) / 3.0f;
  vec3 p;
  vec2 uv;
  mesh->GetVertexPosition(&p, 20);
  EXPECT_EQ(p.x, -50.0f);
  EXPECT_EQ(p.y, -50.0f);
  mesh->GetVertexUV(&uv, 20);
  EXPECT_FLOAT_EQ(uv.x, uv0.x + 2 * du);
  EXPECT_FLOAT_EQ(uv.y, uv0.y + dv);
  mesh->GetVertexPosition(&p, 23);
  EXPECT_EQ(p.x, 50.0f);
  EXPECT_EQ(p.y, 50.0f);
  mesh->GetVertexUV(&uv, 23);
  EXPECT_FLOAT_EQ(uv.x, uv0.x + 3 * du);
  EXPECT_FLOAT_EQ(uv.y, uv0.y + 2 * dv);
}

TEST_F(GridTest, TheDealUnsolvesTheGridOrFailsWithoutHanging) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys);
  EXPECT_FALSE(level->IsSolved());
  EXPECT_EQ(level->m_nAnimKind, GRID_ANIM_NONE);
  EXPECT_EQ(level->m_nAnimCellA, -1);
  // Swaps only within the lists: the last row never moves.
  for (u32 cell = 6; cell < 9; ++cell) EXPECT_EQ(level->m_cells[cell].m_nPiece, cell);
  // A deal that cannot leave the grid unsolved fails instead of looping: lists of one cell, a
  // jigsaw with ring sliding and no line to slide.
  level->m_linkLists.assign(level->m_linkLists.size(), 0);
  level->m_linkLists[0] = 1;
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), ERR_FAILED);
  auto* jigsaw = Make<CObjectsLevelJigsaw>({{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "3x3"},
                                            {"jigsaw_game_type", "slide_repeat"}, {"jigsaw_random_count", "2"}}, 1);
  EXPECT_EQ(jigsaw->m_nGameMode, GRID_MODE_SLIDE);
  EXPECT_EQ(jigsaw->m_nGameFlags, GRID_SLIDE_REPEAT);
  EXPECT_EQ(jigsaw->CheckParameters(), 0);
  EXPECT_EQ(Call(jigsaw, &CObjectsBase::_waitForEvent, {"reset"}), ERR_FAILED);
}

TEST_F(GridTest, SwitchShufflesWithTurnsThatItsClicksCannotUndo) {
  // "switch,rotate": the deal turns pieces, while a click only selects and swaps.
  KeyList keys = kSwitchKeys;
  keys[2] = {"switch_game_type", "switch,rotate"};
  keys[3] = {"switch_random_count", "20"};
  auto* level = Dealt<CObjectsLevelSwitch>(keys);
  u32 turned = 0;
  for (const GridCell& c : level->m_cells) turned += c.m_nTurns != 0;
  EXPECT_GT(turned, 0u);
  const std::vector<GridCell> before = level->m_cells;
  EXPECT_EQ(Click(level, 2, 2), 0);
  EXPECT_EQ(level->m_nSelectedCell, 8);
  EXPECT_EQ(level->m_cells[8].m_nTurns, before[8].m_nTurns);
}

TEST_F(GridTest, SwitchClicksSelectSwapAndFinishWhenTheLastMoveEnds) {
  // Cells 0 and 1 exchanged: one swap from solved.
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8});
  surround.calls.clear();
  // First click selects; clicking it again clears; a cell sharing no list moves the selection.
  EXPECT_EQ(Click(level, 0, 0), 0);
  EXPECT_EQ(level->m_nSelectedCell, 0);
  EXPECT_EQ(Click(level, 0, 0), 0);
  EXPECT_EQ(level->m_nSelectedCell, GRID_NO_CELL);
  EXPECT_EQ(Click(level, 0, 0), 0);
  EXPECT_EQ(Click(level, 0, 2), 0);
  EXPECT_EQ(level->m_nSelectedCell, 6);
  // A release in another cell than the press is no click.
  level->OnPointerDown(X(0), Y(0), 0);
  EXPECT_EQ(level->OnClick(X(1), Y(0), 0), ERR_FAILED);
  EXPECT_EQ(level->m_nSelectedCell, 6);
  // Two cells of one list swap and animate; the picture's own click sound plays.
  EXPECT_EQ(Click(level, 0, 0), 0);
  surround.calls.clear();
  EXPECT_EQ(Click(level, 1, 0), 0);
  EXPECT_EQ(Pieces(level), kSolved);
  EXPECT_EQ(level->m_nAnimKind, GRID_ANIM_SWAP);
  EXPECT_EQ(level->m_nSelectedCell, GRID_NO_CELL);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"item:0:2"}));
  // The win test waits for the end of the move: 0.15 a frame passes 1 on the seventh.
  for (u32 frame = 0; frame < 6; ++frame) {
    level->Update();
    EXPECT_EQ(level->m_bFinished, 0) << frame;
  }
  level->Update();
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->m_nAnimKind, GRID_ANIM_NONE);
  EXPECT_EQ(level->m_fAnimProgress, 0.0f);
}

TEST_F(GridTest, RotatePlayTurnsTheClickedCell) {
  auto* level = Dealt<CObjectsLevelSwitch>(
      {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_game_type", "rotate"}, {"switch_random_count", "1"}},
      kSolved);
  level->m_cells[4].m_nTurns = 3;
  EXPECT_EQ(Click(level, 1, 1), 0);
  EXPECT_EQ(level->m_cells[4].m_nTurns, 0);
  EXPECT_EQ(level->m_nAnimKind, GRID_ANIM_TURN);
  EXPECT_EQ(level->m_nAnimCellA, 4);
  EXPECT_EQ(level->m_nSelectedCell, GRID_NO_CELL);
}

TEST_F(GridTest, TheSelectedCellIsDrawnInItsTintWhichIsInvisibleByDefault) {
  struct Case {
    const char* color;
    u32 drawn;
  } cases[] = {{nullptr, 0x00000000u}, {"0x80FFFF00", 0x80FFFF00u}};
  u32 index = 0;
  for (const Case& c : cases) {
    KeyList keys = kSwitchKeys;
    if (c.color) keys.push_back({"switch_selected_color", c.color});
    auto* level = Make<CObjectsLevelSwitch>(keys, index++);
    ASSERT_EQ(level->CheckParameters(), 0);
    ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    for (u32 i = 0; i < 9; ++i) level->m_cells[i] = GridCell{static_cast<u16>(i), 0, 0};
    Frame(level);
    Click(level, 1, 0);
    RecordingMesh* mesh = Record(level);
    Frame(level);
    // Column by column, each from the top.
    ASSERT_EQ(mesh->drawn.size(), 9u);
    const u32 order[] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (u32 i = 0; i < 9; ++i) {
      EXPECT_EQ(mesh->drawn[i].entry, order[i]);
      EXPECT_EQ(mesh->drawn[i].color, order[i] == 1 ? c.drawn : 0xFFFFFFFFu) << i;
    }
  }
}

TEST_F(GridTest, ASwapIsDrawnAfterTheStaticCells) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8});
  Click(level, 0, 0);
  Click(level, 1, 0);
  RecordingMesh* mesh = Record(level);
  Frame(level);
  ASSERT_EQ(mesh->drawn.size(), 9u);
  EXPECT_EQ(mesh->drawn[7].entry, 0u);
  EXPECT_EQ(mesh->drawn[8].entry, 1u);
}

TEST_F(GridTest, SkipFinishesWithoutTouchingTheCells) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys);
  const std::vector<u16> pieces = Pieces(level);
  EXPECT_EQ(level->OnExtraRender("event", "other"), SCRIPT_DONE_NOVALUE);
  EXPECT_EQ(level->OnExtraRender("event", "skip"), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(Pieces(level), pieces);
  // A new deal clears the flag.
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 0);
}

// ---- Jigsaw grid ----

TEST_F(GridTest, JigsawGameTypesAndTheirChecks) {
  struct Case {
    const char* type;
    u32 mode;
    u16 flags;
    i32 check;
  } cases[] = {
      {"slide_x,slide_repeat", GRID_MODE_SLIDE, 0xB, 0},
      {"slide_repeat", GRID_MODE_SLIDE, 0x8, 0},
      {"switch,slide_x,slide_repeat", GRID_MODE_SWITCH, 0x1B, 0},
      {"rotate,slide_y", GRID_MODE_ROTATE, 0x25, ERR_FAILED},
      {"slide_x", GRID_MODE_SLIDE, 0x3, ERR_FAILED},
      {"other", GRID_MODE_NONE, 0, ERR_FAILED},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    auto* level = Make<CObjectsLevelJigsaw>(
        {{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "3x3"}, {"jigsaw_random_count", "2"}, {"jigsaw_game_type", c.type}},
        index++);
    EXPECT_EQ(level->m_nType, 514u);
    EXPECT_EQ(level->m_nGameMode, c.mode) << c.type;
    EXPECT_EQ(level->m_nGameFlags, c.flags) << c.type;
    EXPECT_EQ(level->CheckParameters(), c.check) << c.type;
  }
}

TEST_F(GridTest, JigsawReleaseRoundsToWholeCells) {
  struct Case {
    f32 cells;
    f64 turn;
  } cases[] = {{0.6f, 1}, {1.5f, 1}, {1.6f, 2}, {0.5f, 0}, {0.0f, 0}, {-0.6f, -1}, {-1.5f, -1}, {-2.7f, -3}, {7.2f, 7}};
  for (const Case& c : cases) EXPECT_EQ(CObjectsLevelJigsaw::ReleaseCells(c.cells * 100.0f, 100.0f), c.turn) << c.cells;
  // A cell of no size or no number moves nothing (and never loops).
  EXPECT_EQ(CObjectsLevelJigsaw::ReleaseCells(250.0f, 0.0f), 0.0);
  EXPECT_EQ(CObjectsLevelJigsaw::ReleaseCells(250.0f, NAN), 0.0);
}

TEST_F(GridTest, JigsawRingTurnsWrapWhateverTheirLength) {
  auto* level = Dealt<CObjectsLevelJigsaw>(kJigsawKeys, kSolved);
  level->TurnRow(0, 1);
  EXPECT_EQ(Pieces(level), (std::vector<u16>{2, 0, 1, 3, 4, 5, 6, 7, 8}));
  level->TurnRow(0, -7);  // -7 is -1 on a line of three
  EXPECT_EQ(Pieces(level), kSolved);
  level->TurnColumn(2, -1);
  EXPECT_EQ(Pieces(level), (std::vector<u16>{0, 1, 5, 3, 4, 8, 6, 7, 2}));
  level->TurnColumn(2, 4);
  EXPECT_EQ(Pieces(level), kSolved);
}

TEST_F(GridTest, JigsawDragsARowLikeARingAndWinsOnRelease) {
  // Row 1 turned one cell right: a drag of 0.6 cell to the left solves it.
  auto* level = Dealt<CObjectsLevelJigsaw>(kJigsawKeys, {0, 1, 2, 5, 3, 4, 6, 7, 8});
  surround.calls.clear();
  EXPECT_EQ(level->OnPointerDown(X(1), Y(1), 0), 0);  // slide play takes the press
  EXPECT_EQ(level->m_nDragColumn, 1);
  EXPECT_EQ(level->m_nDragRow, 1);
  level->OnPointerMove(X(1) - 30.0f, Y(1) + 5.0f, 0);
  EXPECT_EQ(level->m_nDragColumn, -1);
  EXPECT_EQ(level->m_nDragRow, 1);
  level->OnPointerMove(X(1) - 60.0f, Y(1) + 40.0f, 0);  // the axis stays chosen
  EXPECT_FLOAT_EQ(level->m_vDragOffset[0], -60.0f);
  EXPECT_EQ(level->m_vDragOffset[1], 0.0f);
  // While dragged the row follows the pointer and its pushed-off piece shows at the other end.
  RecordingMesh* mesh = Record(level);
  Frame(level);
  EXPECT_EQ(mesh->drawn.size(), 12u);
  EXPECT_EQ(level->OnPointerUp(X(1) - 60.0f, Y(1) + 40.0f, 0), 0);
  EXPECT_EQ(Pieces(level), kSolved);
  EXPECT_EQ(level->m_bFinished, 1);  // at once: no animation
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"item:0:2"}));
  EXPECT_EQ(level->m_nDragRow, -1);
}

TEST_F(GridTest, JigsawDragsFollowOnlyTheAllowedAxis) {
  struct Case {
    const char* type;
    f32 dx, dy;
    std::vector<u16> pieces;
  } cases[] = {
      // Horizontal only: a vertical drag moves nothing.
      {"slide_x,slide_repeat", 0.0f, 160.0f, kSolved},
      {"slide_x,slide_repeat", 160.0f, 0.0f, {0, 1, 2, 4, 5, 3, 6, 7, 8}},
      // A drag of a whole line turn leaves the line as it was.
      {"slide_y,slide_repeat", 0.0f, 300.0f, kSolved},
      {"slide_y,slide_repeat", 0.0f, -60.0f, {0, 4, 2, 3, 7, 5, 6, 1, 8}},
      // A press released where it was: the click sound, nothing moves, nothing is selected.
      {"slide_x,slide_y,slide_repeat", 0.0f, 0.0f, kSolved},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
    auto* level = Make<CObjectsLevelJigsaw>(
        {{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "3x3"}, {"jigsaw_random_count", "2"}, {"jigsaw_game_type", c.type}},
        index++);
    ASSERT_EQ(level->CheckParameters(), 0);
    ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    for (u32 i = 0; i < 9; ++i) level->m_cells[i] = GridCell{static_cast<u16>(i), 0, 0};
    Frame(level);
    surround.calls.clear();
    level->OnPointerDown(X(1), Y(1), 0);
    // Moves in small steps, as a pointer does.
    for (u32 step = 1; step <= 10; ++step) {
      level->OnPointerMove(X(1) + c.dx * static_cast<f32>(step) / 10.0f, Y(1) + c.dy * static_cast<f32>(step) / 10.0f, 0);
    }
    level->OnPointerUp(X(1) + c.dx, Y(1) + c.dy, 0);
    EXPECT_EQ(Pieces(level), c.pieces);
    EXPECT_EQ(surround.calls.size(), 1u);
    EXPECT_EQ(level->m_nSelectedCell, GRID_NO_CELL);
  }
}

TEST_F(GridTest, JigsawSwitchPlaySwapsAnyTwoCells) {
  auto* level = Dealt<CObjectsLevelJigsaw>(
      {{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "3x3"}, {"jigsaw_game_type", "switch,slide_x,slide_repeat"},
       {"jigsaw_random_count", "3"}},
      kSolved);
  EXPECT_EQ(level->OnPointerDown(X(0), Y(0), 0), ERR_FAILED);  // clicks, not drags
  EXPECT_EQ(level->OnClick(X(0), Y(0), 0), 0);
  EXPECT_EQ(Click(level, 2, 2), 0);
  EXPECT_EQ(Pieces(level), (std::vector<u16>{8, 1, 2, 3, 4, 5, 6, 7, 0}));
}

TEST_F(GridTest, JigsawRingShiftsAreDrawnFromTheOtherDimension) {
  // Four columns, two rows, columns only: a column shift of 1 + ⌊r x 3 / 2^32⌋ turns a line of
  // two cells, so a shift of 2 is a move that changes nothing.
  auto* level = Make<CObjectsLevelJigsaw>({{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "4x2"},
                                           {"jigsaw_game_type", "slide_y,slide_repeat"}, {"jigsaw_random_count", "1"}});
  ASSERT_EQ(level->CheckParameters(), 0);
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  u32 unchanged = 0;
  for (u32 move = 0; move < 60; ++move) {
    for (u32 i = 0; i < 8; ++i) level->m_cells[i] = GridCell{static_cast<u16>(i), 0, 0};
    u32 draws = 0;
    ASSERT_EQ(level->RandomMove(&draws), 0);
    unchanged += level->IsSolved();
  }
  EXPECT_GT(unchanged, 0u);
  EXPECT_LT(unchanged, 60u);
}

// ---- Saved states ----

template <class Level>
i32 LoadFile(Level* level, const std::vector<u8>& file) {
  CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  stream.Write(file.data(), 1, static_cast<u32>(file.size()));
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  return chunk ? level->LoadState(chunk) : ERR_FAILED;
}

// Where the bytes first appear in the file.
size_t Find(const std::vector<u8>& file, const std::vector<u8>& bytes) {
  const auto at = std::search(file.begin(), file.end(), bytes.begin(), bytes.end());
  EXPECT_NE(at, file.end());
  return static_cast<size_t>(at - file.begin());
}

TEST_F(GridTest, SwitchStateRoundTripsAndRefusesDamage) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8});
  level->m_cells[4].m_nTurns = 2;
  Click(level, 0, 0);
  Click(level, 1, 0);  // mid-animation
  level->Update();
  Click(level, 0, 2);  // a selection
  const std::vector<u8> file = SavedObjectFile(level);
  auto* copy = Make<CObjectsLevelSwitch>({}, 1);
  ASSERT_EQ(LoadFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(Pieces(copy), kSolved);
  EXPECT_EQ(copy->m_cells[4].m_nTurns, 2);
  EXPECT_EQ(copy->m_nSelectedCell, 6);
  EXPECT_EQ(copy->m_linkLists, level->m_linkLists);
  // The move that was running goes on after loading.
  EXPECT_EQ(copy->m_nAnimKind, GRID_ANIM_SWAP);
  EXPECT_FLOAT_EQ(copy->m_fAnimProgress, 0.15f);

  // The class's fields: 63 bytes, the two lists of 9 link bytes, the cell count, the cells.
  const size_t fields = Find(file, {18, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}) - 59;
  const size_t cells = fields + 63 + 18 + 4;
  struct Case {
    const char* name;
    size_t at;
    std::vector<u8> bytes;
  } cases[] = {
      {"cell count with matching low bits", cells - 4, {9, 0, 1, 0}},
      {"piece beyond the grid", cells, {99, 0}},
      {"turns above 3", cells + 2, {4}},
      {"game-play item beyond the items", fields, {99, 0, 0, 0}},
      {"animation kind 1", fields + 8, {1, 0, 0, 0}},
      {"animation cell beyond the grid", fields + 12, {9, 0, 0, 0}},
      {"selection beyond the grid", fields + 45, {9, 0}},
      {"lists read above the count", fields + 24, {3, 0, 0, 0}},
      {"link bytes for another size", fields + 59, {17, 0, 0, 0}},
      {"a slide flag", fields + 51, {0x31, 0}},
  };
  u32 index = 2;
  for (const Case& c : cases) {
    std::vector<u8> damaged = file;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(c.at));
    auto* target = Make<CObjectsLevelSwitch>({}, index++);
    EXPECT_EQ(LoadFile(target, damaged), ERR_FAILED) << c.name;
  }
}

TEST_F(GridTest, JigsawStateIsShorterAndEndsARunningMoveWithoutMovingAPiece) {
  auto* level = Dealt<CObjectsLevelJigsaw>(
      {{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "3x3"}, {"jigsaw_game_type", "switch"}, {"jigsaw_random_count", "3"}},
      {1, 0, 2, 3, 4, 5, 6, 7, 8});
  Click(level, 0, 0);
  Click(level, 1, 0);
  level->Update();
  const std::vector<u8> file = SavedObjectFile(level);
  auto* copy = Make<CObjectsLevelJigsaw>({}, 1);
  ASSERT_EQ(LoadFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(copy->m_nAnimKind, GRID_ANIM_SWAP);
  EXPECT_EQ(copy->m_nAnimCellA, -1);
  EXPECT_EQ(copy->m_fAnimProgress, 0.0f);
  for (u32 frame = 0; frame < 7; ++frame) copy->Update();
  EXPECT_EQ(Pieces(copy), kSolved);
  EXPECT_EQ(copy->m_bFinished, 1);

  // 40 bytes of fields, then the cell count and the cells.
  const size_t count = Find(file, {9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
  EXPECT_EQ(file[count - 40], 1);  // the game-play item
  std::vector<u8> damaged = file;
  damaged[count + 2] = 1;  // count 0x10009
  auto* target = Make<CObjectsLevelJigsaw>({}, 2);
  EXPECT_EQ(LoadFile(target, damaged), ERR_FAILED);
}

}  // namespace
