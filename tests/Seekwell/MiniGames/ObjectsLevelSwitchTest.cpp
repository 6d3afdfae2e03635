// The switch grid: its keys and link lists, its shuffle, clicks and saved state.
#include "Seekwell/MiniGames/GridFixture.h"

namespace {

using SwitchGridTest = GridTest;

TEST_F(SwitchGridTest, KeysSetTheGrid) {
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

TEST_F(SwitchGridTest, LinkListsStayInsideTheirBlock) {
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

TEST_F(SwitchGridTest, ShufflesWithTurnsThatItsClicksCannotUndo) {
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

TEST_F(SwitchGridTest, ClicksSelectSwapAndFinishWhenTheLastMoveEnds) {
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

TEST_F(SwitchGridTest, RotatePlayTurnsTheClickedCell) {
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

TEST_F(SwitchGridTest, StateRoundTripsAndRefusesDamage) {
  auto* level = Dealt<CObjectsLevelSwitch>(kSwitchKeys, {1, 0, 2, 3, 4, 5, 6, 7, 8});
  level->m_cells[4].m_nTurns = 2;
  Click(level, 0, 0);
  Click(level, 1, 0);  // mid-animation
  level->Update();
  Click(level, 0, 2);  // a selection
  const std::vector<u8> file = SavedObjectFile(level);
  auto* copy = Make<CObjectsLevelSwitch>({}, 1);
  ASSERT_EQ(LoadObjectFile(copy, file), 0);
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
      {"pressed row beyond the grid", cells + 36 + 5 + 4, {3, 0, 0, 0}},
      {"drag column below none", cells + 36 + 5 + 8, {0xFE, 0xFF, 0xFF, 0xFF}},
  };
  u32 index = 2;
  for (const Case& c : cases) {
    std::vector<u8> damaged = file;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(c.at));
    auto* target = Make<CObjectsLevelSwitch>({}, index++);
    EXPECT_EQ(LoadObjectFile(target, damaged), ERR_FAILED) << c.name;
  }
}

}  // namespace
