// The grid engine the switch and jigsaw grids share: the start checks, the mesh, the bounded
// deal, the drawing, the move animation and skipping.
#include "Seekwell/MiniGames/GridFixture.h"

namespace {

using GridLevelTest = GridTest;

TEST_F(GridLevelTest, TheGridStartsOnlyWhenItCanBeDealt) {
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

TEST_F(GridLevelTest, WithoutCellsOfItsSizeOrAPictureThereIsNoGridToPlay) {
  // A new size after the deal drops the cells until the next "reset".
  auto* level = Dealt<CObjectsLevelSwitch>(
      {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_game_type", "rotate"}, {"switch_random_count", "2"}});
  Call(level, &CObjectsBase::setObjectParameters, {"switch_row_col", "4x4"});
  EXPECT_TRUE(level->m_cells.empty());
  EXPECT_EQ(level->OnPointerDown(X(2), Y(2), 0), ERR_FAILED);
  level->OnClick(X(2), Y(2), 0);  // the picture's own click
  EXPECT_EQ(level->m_nAnimKind, GRID_ANIM_NONE);
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_cells.size(), 16u);
  // Cells dealt without a picture: the pointer goes to the items as usual.
  auto* bare = Make<CObjectsLevelJigsaw>({{"jigsaw_row_col", "3x3"}, {"jigsaw_game_type", "slide_x,slide_repeat"},
                                          {"jigsaw_random_count", "2"}}, 1);
  EXPECT_EQ(Call(bare, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(bare->OnPointerDown(X(1), Y(1), 0), ERR_FAILED);
  bare->OnPointerMove(X(2), Y(1), 0);
  bare->OnPointerUp(X(2), Y(1), 0);
  ex->m_bDebugMode = ex->m_bDebugLevelName = ex->m_bDebugExtraText = 1;
  Frame(bare);
}

TEST_F(GridLevelTest, TheMeshCutsThePictureIntoOneQuadPerCell) {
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

TEST_F(GridLevelTest, TheDealUnsolvesTheGridOrFailsWithoutHanging) {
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
  // No grid size: no cell to turn or swap.
  auto* rotate = Make<CObjectsLevelSwitch>({{"switch_game_type", "rotate"}, {"switch_random_count", "2"}}, 2);
  EXPECT_EQ(Call(rotate, &CObjectsBase::_waitForEvent, {"reset"}), ERR_FAILED);
  auto* free = Make<CObjectsLevelJigsaw>(
      {{"jigsaw_game_type", "switch,rotate,slide_x,slide_repeat"}, {"jigsaw_random_count", "2"}}, 3);
  EXPECT_EQ(Call(free, &CObjectsBase::_waitForEvent, {"reset"}), ERR_FAILED);
}

TEST_F(GridLevelTest, TheSelectedCellIsDrawnInItsTintWhichIsInvisibleByDefault) {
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

TEST_F(GridLevelTest, ASwapIsDrawnAfterTheStaticCells) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8});
  Click(level, 0, 0);
  Click(level, 1, 0);
  RecordingMesh* mesh = Record(level);
  Frame(level);
  ASSERT_EQ(mesh->drawn.size(), 9u);
  EXPECT_EQ(mesh->drawn[7].entry, 0u);
  EXPECT_EQ(mesh->drawn[8].entry, 1u);
}

TEST_F(GridLevelTest, TheDebugOverlayShowsThePlayersLayoutInGreen) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8});
  RecordingMesh* mesh = Record(level);
  const u32 flags = mesh->m_nRenderFlags;
  ex->m_bDebugMode = ex->m_bDebugLevelName = 1;
  Frame(level);
  EXPECT_EQ(mesh->drawn.size(), 9u);  // both switches are needed
  ex->m_bDebugExtraText = 1;
  mesh->drawn.clear();
  Frame(level);
  ASSERT_EQ(mesh->drawn.size(), 18u);
  for (u32 i = 9; i < 18; ++i) EXPECT_EQ(mesh->drawn[i].color, 0xFF00FF00u);
  EXPECT_EQ(mesh->drawn[9].entry, 1u);  // cell order, as laid out
  EXPECT_EQ(mesh->m_nRenderFlags & 0x4800u, (flags & ~0x4000u) | 0x800u);
}

TEST_F(GridLevelTest, AClickDuringAMoveStartsTheNextAtOnce) {
  auto* level = Dealt<CObjectsLevelSwitch>(
      {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"}, {"switch_game_type", "rotate"}, {"switch_random_count", "1"}},
      kSolved);
  Click(level, 0, 0);
  level->Update();
  level->Update();
  Click(level, 1, 0);
  EXPECT_EQ(level->m_nAnimCellA, 1);
  EXPECT_FLOAT_EQ(level->m_fAnimProgress, 0.3f);  // the progress goes on
  for (u32 frame = 0; frame < 5; ++frame) level->Update();
  EXPECT_EQ(level->m_nAnimKind, GRID_ANIM_NONE);
}

TEST_F(GridLevelTest, SkipFinishesWithoutTouchingTheCells) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys);
  const std::vector<u16> pieces = Pieces(level);
  EXPECT_EQ(level->OnExtraRender("event", "other"), SCRIPT_DONE_NOVALUE);
  EXPECT_EQ(level->OnExtraRender("event", "skip"), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(Pieces(level), pieces);
  // The end of a later move sets the flag from the win test again.
  level->m_cells[0] = GridCell{2, 0, 0}, level->m_cells[2] = GridCell{0, 0, 0};
  Click(level, 1, 0);
  Click(level, 2, 0);
  for (u32 frame = 0; frame < 7; ++frame) level->Update();
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(level->OnSkip(), 0);
  EXPECT_EQ(level->m_bFinished, 1);
  // A new deal clears the flag.
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 0);
}

// A game saved at any frame plays on as the game never left: the selection, the move under way,
// the finished flag and the last press (a release in its cell is a click on it, even after a
// press off the grid) come back with it.
TEST_F(GridLevelTest, ASavedGamePlaysOnAsTheGameNeverLeft) {
  struct Case {
    const char* what;
    void (*play)(CGridLevel*);
  } cases[] = {
      {"a cell selected", [](CGridLevel* l) { Click(l, 0, 0); }},
      {"a swap under way",
       [](CGridLevel* l) {
         Click(l, 0, 0);
         Click(l, 1, 0);
         l->Update();
       }},
      {"a press left on a cell",
       [](CGridLevel* l) {
         Click(l, 1, 1);
         Click(l, 1, 1);
       }},
      {"skipped", [](CGridLevel* l) { l->OnSkip(); }},
  };
  u32 index = 0;
  const auto playOn = [this](auto* level, auto* copy) {
    for (u32 frame = 0; frame < 9; ++frame) {
      SCOPED_TRACE(frame);
      EXPECT_EQ(ClassFields(copy), ClassFields(level));
      Frame(level), Frame(copy);
      if (frame != 1) continue;
      // A press off the grid, released on a cell.
      for (CGridLevel* l : {static_cast<CGridLevel*>(level), static_cast<CGridLevel*>(copy)}) {
        l->OnPointerDown(300.0f, 300.0f, 0);
        l->OnClick(X(1), Y(1), 0);
      }
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* grid = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8}, index++);
    c.play(grid);
    auto* gridCopy = Make<CObjectsLevelSwitch>({}, index++);
    ASSERT_EQ(LoadObjectFile(gridCopy, SavedObjectFile(grid)), 0);
    playOn(grid, gridCopy);
    auto* jigsaw = Dealt<CObjectsLevelJigsaw>(kJigsawSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8}, index++);
    c.play(jigsaw);
    auto* jigsawCopy = Make<CObjectsLevelJigsaw>({}, index++);
    ASSERT_EQ(LoadObjectFile(jigsawCopy, SavedObjectFile(jigsaw)), 0);
    playOn(jigsaw, jigsawCopy);
  }
}

// A state saved before the press was kept (the switch grid: its last 16 bytes), or before the
// play was (the jigsaw grid: its last 30) loads with no press, and the jigsaw with no selection
// and a running move that ends without moving a piece.
TEST_F(GridLevelTest, AStateSavedBeforeThePressWasKeptLoadsWithoutIt) {
  auto* oldGrid = Dealt<SavedBefore<CObjectsLevelSwitch, 16>>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8}, 0);
  Click(oldGrid, 2, 2);
  auto* grid = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {}, 1);
  Click(grid, 1, 1);
  ASSERT_EQ(LoadObjectFile(grid, SavedObjectFile(oldGrid)), 0);
  EXPECT_EQ(grid->m_nSelectedCell, 8);
  EXPECT_EQ(grid->m_nPressedColumn, -1);
  EXPECT_EQ(grid->m_nDragRow, -1);

  auto* oldJigsaw = Dealt<SavedBefore<CObjectsLevelJigsaw, 30>>(kJigsawSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8}, 2);
  Click(oldJigsaw, 0, 0);
  Click(oldJigsaw, 1, 0);
  Click(oldJigsaw, 2, 2);
  auto* jigsaw = Dealt<CObjectsLevelJigsaw>(kJigsawSwitchKeys, {}, 3);
  Click(jigsaw, 1, 1);
  ASSERT_EQ(LoadObjectFile(jigsaw, SavedObjectFile(oldJigsaw)), 0);
  EXPECT_EQ(jigsaw->m_nSelectedCell, GRID_NO_CELL);
  EXPECT_EQ(jigsaw->m_nPressedColumn, -1);
  EXPECT_EQ(jigsaw->m_nAnimKind, GRID_ANIM_SWAP);
  EXPECT_EQ(jigsaw->m_nAnimCellA, -1);
  EXPECT_EQ(jigsaw->m_fAnimProgress, 0.0f);
  EXPECT_EQ(Pieces(jigsaw), kSolved);
}

}  // namespace
