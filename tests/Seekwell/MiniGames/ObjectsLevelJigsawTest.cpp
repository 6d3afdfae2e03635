// The jigsaw grid: its game types, ring turns, drags and releases, shuffle and saved state.
#include "Seekwell/MiniGames/GridFixture.h"

namespace {

using JigsawGridTest = GridTest;

TEST_F(JigsawGridTest, GameTypesAndTheirChecks) {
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

TEST_F(JigsawGridTest, ReleaseRoundsToWholeCells) {
  struct Case {
    f32 cells;
    f64 turn;
  } cases[] = {{0.6f, 1}, {1.5f, 1}, {1.6f, 2}, {0.5f, 0}, {0.0f, 0}, {-0.6f, -1}, {-1.5f, -1}, {-2.7f, -3}, {7.2f, 7}};
  for (const Case& c : cases) EXPECT_EQ(CObjectsLevelJigsaw::ReleaseCells(c.cells * 100.0f, 100.0f), c.turn) << c.cells;
  // A cell of no size or no number moves nothing (and never loops).
  EXPECT_EQ(CObjectsLevelJigsaw::ReleaseCells(250.0f, 0.0f), 0.0);
  EXPECT_EQ(CObjectsLevelJigsaw::ReleaseCells(250.0f, NAN), 0.0);
}

TEST_F(JigsawGridTest, RingTurnsWrapWhateverTheirLength) {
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

TEST_F(JigsawGridTest, DragsARowLikeARingAndWinsOnRelease) {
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

TEST_F(JigsawGridTest, DragsFollowOnlyTheAllowedAxis) {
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

TEST_F(JigsawGridTest, SwitchPlaySwapsAnyTwoCells) {
  auto* level = Dealt<CObjectsLevelJigsaw>(
      {{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "3x3"}, {"jigsaw_game_type", "switch,slide_x,slide_repeat"},
       {"jigsaw_random_count", "3"}},
      kSolved);
  EXPECT_EQ(level->OnPointerDown(X(0), Y(0), 0), ERR_FAILED);  // clicks, not drags
  EXPECT_EQ(level->OnClick(X(0), Y(0), 0), 0);
  EXPECT_EQ(Click(level, 2, 2), 0);
  EXPECT_EQ(Pieces(level), (std::vector<u16>{8, 1, 2, 3, 4, 5, 6, 7, 0}));
}

TEST_F(JigsawGridTest, RingShiftsAreDrawnFromTheOtherDimension) {
  // Four columns, two rows, columns only: a column shift of 1 to 3 drawn from the random source
  // turns a line of two cells, so a shift of 2 is a move that changes nothing.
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

TEST_F(JigsawGridTest, StateRoundTripsAndRefusesDamage) {
  auto* level = Dealt<CObjectsLevelJigsaw>(kJigsawSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8});
  Click(level, 0, 0);
  Click(level, 1, 0);
  level->Update();
  Click(level, 2, 2);  // a selection
  const std::vector<u8> file = SavedObjectFile(level);
  auto* copy = Make<CObjectsLevelJigsaw>({}, 1);
  ASSERT_EQ(LoadObjectFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(copy->m_nSelectedCell, 8);
  // The move that was running goes on, drawn on the next frame from a mesh built for it.
  EXPECT_EQ(copy->m_nAnimKind, GRID_ANIM_SWAP);
  EXPECT_EQ(copy->m_nAnimCellA, 0);
  EXPECT_FLOAT_EQ(copy->m_fAnimProgress, 0.15f);
  Frame(copy);
  EXPECT_EQ(copy->m_pGridMesh->m_nEntryCount, 9u);
  for (u32 frame = 0; frame < 5; ++frame) copy->Update();
  EXPECT_EQ(Pieces(copy), kSolved);
  EXPECT_EQ(copy->m_bFinished, 1);

  // 40 bytes of fields, the cell count and the cells, the level's 5 bytes, then the play:
  // animation cells, progress, selection and the press.
  const size_t count = Find(file, {9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
  EXPECT_EQ(file[count - 40], 1);  // the game-play item
  const size_t play = count + 4 + 36 + 5;
  struct Case {
    const char* name;
    size_t at;
    std::vector<u8> bytes;
  } cases[] = {
      {"cell count with matching low bits", count + 2, {1}},
      {"animation cell beyond the grid", play, {9, 0, 0, 0}},
      {"progress above 1", play + 8, {0, 0, 0xC0, 0x3F}},
      {"selection beyond the grid", play + 12, {9, 0}},
      {"pressed column beyond the grid", play + 14, {3, 0, 0, 0}},
      {"drag row below none", play + 26, {0xFE, 0xFF, 0xFF, 0xFF}},
  };
  u32 index = 2;
  for (const Case& c : cases) {
    std::vector<u8> damaged = file;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(c.at));
    auto* target = Make<CObjectsLevelJigsaw>({}, index++);
    EXPECT_EQ(LoadObjectFile(target, damaged), ERR_FAILED) << c.name;
    EXPECT_TRUE(target->m_cells.empty()) << c.name;
  }
}

}  // namespace
