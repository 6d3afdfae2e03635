// The match-three level: its keys and checks, the deal, hand-made boards for runs, collapse,
// refill and moves, the phase machine by update counts, switch and slide play, popups and the
// win, and the drawing of the phases.
#include "MiniGames/ObjectsLevelMatch3.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Orvane3D_ToolBox/LumenFont.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "Seekwell/MiniGames/LevelFields.h"
#include "MiniGames/MiniGameLevels.h"

namespace {

using Match3 = RecordingLevel<CObjectsLevelMatch3>;

i32 FixedClock() { return 777; }

// A board given as rows of letters: 'a' is kind 1, 'b' kind 2, ...; '.' a matched cell.
void SetBoard(CObjectsLevelMatch3* level, const std::vector<std::string>& rows) {
  for (u32 r = 0; r < rows.size(); ++r) {
    for (u32 c = 0; c < rows[r].size(); ++c) {
      Match3Cell& cell = level->m_pGrid[r * level->m_nCellColumns + c];
      cell.m_fFallOffset = 0.0f;
      cell.m_nState = rows[r][c] == '.' ? MATCH3_MATCHED : MATCH3_SETTLED;
      cell.m_nKind = rows[r][c] == '.' ? 0 : static_cast<u16>(rows[r][c] - 'a' + 1);
    }
  }
  level->m_nPhase = MATCH3_IDLE;
  level->m_fPhaseProgress = 0.0f;
}

std::string States(const CObjectsLevelMatch3* level) {
  std::string out;
  for (u32 i = 0; i < level->m_nGridCells; ++i) {
    if (i && i % level->m_nCellColumns == 0) out += '/';
    out += "FSM"[level->m_pGrid[i].m_nState];
  }
  return out;
}

std::string Kinds(const CObjectsLevelMatch3* level) {
  std::string out;
  for (u32 i = 0; i < level->m_nGridCells; ++i) {
    if (i && i % level->m_nCellColumns == 0) out += '/';
    out += static_cast<char>('a' + level->m_pGrid[i].m_nKind - 1);
  }
  return out;
}

bool HasRun(const CObjectsLevelMatch3* level) {
  const i32 w = static_cast<i32>(level->m_nCellColumns), h = static_cast<i32>(level->m_nCellRows);
  auto kind = [&](i32 c, i32 r) { return level->m_pGrid[r * w + c].m_nKind; };
  for (i32 r = 0; r < h; ++r)
    for (i32 c = 0; c < w; ++c) {
      if (c >= 2 && kind(c, r) == kind(c - 1, r) && kind(c, r) == kind(c - 2, r)) return true;
      if (r >= 2 && kind(c, r) == kind(c, r - 1) && kind(c, r) == kind(c, r - 2)) return true;
    }
  return false;
}

// The offset in a saved level's file of the level's own fields: after the game object's record
// (which ends with its marker) and the level's finished waiter (5 bytes).
size_t Match3Fields(const std::vector<u8>& file) {
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    if (file[i] == 0xBE && file[i + 1] == 0xBA && file[i + 2] == 0xFE && file[i + 3] == 0xCA) return i + 4 + 5;
  }
  ADD_FAILURE() << "no end marker";
  return 0;
}

std::vector<u8> Word(u32 value) {
  std::vector<u8> out(4);
  std::memcpy(out.data(), &value, 4);
  return out;
}

std::vector<u8> Float(f32 value) {
  std::vector<u8> out(4);
  std::memcpy(out.data(), &value, 4);
  return out;
}

// A match-three level that saves only what the level base saves, as the level did before its
// board was saved.
class SavedBeforeTheBoard : public CObjectsLevelMatch3 {
 public:
  using CObjectsLevelMatch3::CObjectsLevelMatch3;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override {
    return CObjectsLevel::SaveStateEx(tree, chunk);
  }
};

// A font that records the texts drawn: text, position, flags, colour and size.
class TextFont : public CLumenFont {
 public:
  explicit TextFont(CSharedInfos* s) : CLumenFont(s) {}
  vec3* DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32, u32 flags, u32 colour, f32 size, f32 lineHeight,
                 const f32*, const void*, u32) override {
    drawn.push_back({std::u16string(text), x, y, flags, colour, size, lineHeight});
    *out = vec3{x, y, 0.0f};
    return out;
  }
  struct Text {
    std::u16string text;
    f32 x, y;
    u32 flags, colour;
    f32 width, height;
  };
  std::vector<Text> drawn;
};

class Match3Test : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
  }

  // A level with a 160 x 160 board centred at the origin (item 0) and a second item, the board
  // atlas 4 x 2 images.
  template <class L = CObjectsLevelMatch3>
  RecordingLevel<L>* Level(const std::vector<std::pair<const char*, const char*>>& keys = {}) {
    RecordingLevel<L>* level = MakeLevel<L>(0, {{"board", -80, -80, 80, 80}, {"frame", -10, -10, 10, 10}});
    EXPECT_EQ(level->LoadReleaseModel(0), 0);
    const f32 rects[2][4] = {{-80, -80, 80, 80}, {-10, -10, 10, 10}};
    for (u32 i = 0; i < 2; ++i) std::memcpy(level->GetElement(i)->m_rcDesign, rects[i], sizeof(rects[i]));
    level->m_pfnReseedClock = FixedClock;
    for (const auto& [key, value] : keys) EXPECT_EQ(level->LoadEventsFromParam(key, value), SCRIPT_DONE) << key;
    return level;
  }

  // A dealt 4 x 4 board of five kinds (1 to 5), points 10 per piece, 1000 to win.
  template <class L = CObjectsLevelMatch3>
  RecordingLevel<L>* Dealt(const char* type = "switch") {
    RecordingLevel<L>* level = Level<L>({{"match3_game_play", "board"},
                           {"match3_game_type", type},
                           {"match3_row_col", "4x2"},
                           {"match3_grid_row_col", "4x4"},
                           {"match3_elem_used_count", "5"},
                           {"match3_elem_used_offset", "1"},
                           {"match3_points_per_match", "10"},
                           {"match3_points_to_win", "1000"},
                           {"match3_selected_color", "0x80FFFF00"}});
    EXPECT_EQ(level->CheckParameters(), 0);
    EXPECT_EQ(level->OnWaitForEvent("reset", nullptr), 0);
    return level;
  }

  // The screen point of the centre of cell (c, r) of the dealt board, moved by (dx, dy).
  static f32 X(i32 c, f32 dx = 0.0f) { return -60.0f + 40.0f * static_cast<f32>(c) + dx; }
  static f32 Y(i32 r, f32 dy = 0.0f) { return -60.0f + 40.0f * static_cast<f32>(r) + dy; }

  static u32 UpdatesUntil(Match3* level, i32 phase, u32 limit = 100) {
    for (u32 n = 1; n <= limit; ++n) {
      level->Update();
      if (level->m_nPhase == phase) return n;
    }
    return 0;
  }

  // A dealt board in play: a run swapped in and being removed, its popup rising, score 70.
  Match3* InPlay() {
    Match3* level = Dealt();
    UpdatesUntil(level, MATCH3_IDLE);
    SetBoard(level, {"aaba", "cdcd", "abab", "cdcd"});
    level->m_nScore = 70;
    level->StartSwap(2, 3, true);
    EXPECT_NE(UpdatesUntil(level, MATCH3_REMOVING), 0u);
    level->Update();
    level->m_nSelectedCell = 6;
    return level;
  }

  // The pieces the board draws: image, colour, scale and place.
  std::vector<std::vector<f32>> Pieces(Match3* level) {
    engine->BeginScene();
    level->DrawElement(0);
    std::vector<std::vector<f32>> out;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) {
      out.push_back({static_cast<f32>(r.nEntry), static_cast<f32>(r.nColor), r.matWorld[0], r.matWorld[12],
                     r.matWorld[13]});
    }
    return out;
  }

  void Drag(Match3* level, f32 x0, f32 y0, f32 x1, f32 y1) {
    EXPECT_EQ(level->OnPointerDown(x0, y0, 0), 0);
    EXPECT_EQ(level->OnPointerMove(x1, y1, 0), 0);
    EXPECT_EQ(level->OnPointerUp(x1, y1, 0), 0);
  }
};

// ---- Keys and checks ------------------------------------------------------------------------

TEST_F(Match3Test, KeysStoreTheirValuesWithTheirFallbacks) {
  Match3* level = Level();
  EXPECT_EQ(level->m_nBoardElement, -1);
  EXPECT_EQ(level->m_fPopupSpeed, 1.0f);
  EXPECT_EQ(level->m_nSelectedColor, 0u);  // kept: a selection without the key is drawn in colour 0
  EXPECT_EQ(level->LoadEventsFromParam("match3_game_play", "nothing"), ERR_FAILED);
  EXPECT_EQ(level->m_nBoardElement, -1);
  EXPECT_EQ(level->LoadEventsFromParam("match3_game_play", "frame"), SCRIPT_DONE);
  EXPECT_EQ(level->m_nBoardElement, 1);
  EXPECT_EQ(level->LoadEventsFromParam("match3_unknown", "1"), SCRIPT_DONE);
  struct Case {
    const char* key;
    const char* value;
    i32 CObjectsLevelMatch3::*wide;
    u8 CObjectsLevelMatch3::*narrow;
    i32 expected;
  } cases[] = {
      {"match3_elem_used_count", "5", nullptr, &CObjectsLevelMatch3::m_nKindCount, 5},
      {"match3_elem_used_count", "300", nullptr, &CObjectsLevelMatch3::m_nKindCount, 44},
      {"match3_elem_used_count", "-3", nullptr, &CObjectsLevelMatch3::m_nKindCount, 1},
      {"match3_elem_used_offset", "0", nullptr, &CObjectsLevelMatch3::m_nKindOffset, 1},  // kept: 0 gives 1
      {"match3_elem_used_offset", "2", nullptr, &CObjectsLevelMatch3::m_nKindOffset, 2},
      {"match3_points_per_match", "0", &CObjectsLevelMatch3::m_nPointsPerMatch, nullptr, 1},
      {"match3_points_to_win", "250", &CObjectsLevelMatch3::m_nPointsToWin, nullptr, 250},
      {"match3_points_on_hint", "x", &CObjectsLevelMatch3::m_nPointsOnHint, nullptr, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level->LoadEventsFromParam(c.key, c.value), SCRIPT_DONE);
    EXPECT_EQ(c.wide ? level->*c.wide : static_cast<i32>(level->*c.narrow), c.expected) << c.key << "=" << c.value;
  }
  level->LoadEventsFromParam("match3_grid_row_col", "3x1");
  EXPECT_EQ(level->m_nGridColumns, 3);
  EXPECT_EQ(level->m_nGridRows, 2);
  level->LoadEventsFromParam("match3_row_col", "nothing");
  EXPECT_EQ(level->m_nAtlasColumns, 255);
  EXPECT_EQ(level->m_nAtlasRows, 255);
  level->LoadEventsFromParam("match3_selected_color", "0x80FFFF00");
  EXPECT_EQ(level->m_nSelectedColor, 0x80FFFF00u);
  level->LoadEventsFromParam("match3_selected_color", "red");
  EXPECT_EQ(level->m_nSelectedColor, 0xFFFFFFFFu);
  level->LoadEventsFromParam("match3_game_type", "slide, other");
  EXPECT_EQ(level->m_nPlayFlags, MATCH3_SLIDE);
  level->LoadEventsFromParam("match3_game_type", "switch");  // flags are only added
  EXPECT_EQ(level->m_nPlayFlags, MATCH3_SLIDE | MATCH3_SWITCH);
  level->LoadEventsFromParam("match3_game_type", "slide_one");
  EXPECT_EQ(level->m_nPlayFlags, MATCH3_SLIDE | MATCH3_SLIDE_ONE | MATCH3_SWITCH);
}

TEST_F(Match3Test, CheckParametersRefusesBoardsThatCannotBePlayedOrDrawn) {
  struct Case {
    const char *board, *atlas, *grid, *count, *offset;
    i32 result;
  } cases[] = {
      {nullptr, "4x2", "4x4", "5", "1", ERR_FAILED},   // no board
      {"board", "2x2", "4x4", "4", "1", ERR_FAILED},   // both atlas sides below 3
      {"board", "4x2", "4x4", "3", "1", ERR_FAILED},   // fewer than 4 kinds
      {"board", "9x9", "2x2", "5", "1", ERR_FAILED},   // more kinds than cells
      {"board", "9x9", "4x4", "5", "255", ERR_FAILED}, // offset 255
      {"board", "9x9", "4x4", "5", "12", ERR_FAILED},  // kinds beyond the cells
      {"board", "4x2", "4x4", "5", "4", ERR_FAILED},   // kinds beyond the atlas images
      {"board", "4x2", "4x4", "5", "3", 0},
      {"board", "3x1", "8x8", "4", "1", 0},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    Match3* level = Level();
    if (c.board) level->LoadEventsFromParam("match3_game_play", c.board);
    level->LoadEventsFromParam("match3_row_col", c.atlas);
    level->LoadEventsFromParam("match3_grid_row_col", c.grid);
    level->LoadEventsFromParam("match3_elem_used_count", c.count);
    level->LoadEventsFromParam("match3_elem_used_offset", c.offset);
    EXPECT_EQ(level->CheckParameters(), c.result);
    EXPECT_EQ(level->OnWaitForEvent("reset", nullptr), c.result);
    EXPECT_EQ(level->m_pGrid != nullptr, c.result == 0);
    level->Release();
    ++index;
  }
  // A board item without area cannot be cut into cells.
  Match3* flat = Level({{"match3_game_play", "board"}, {"match3_row_col", "4x2"}, {"match3_grid_row_col", "4x4"},
                        {"match3_elem_used_count", "5"}});
  flat->GetElement(0)->m_rcDesign[3] = -80.0f;
  EXPECT_EQ(flat->CheckParameters(), ERR_FAILED);
}

// ---- The deal --------------------------------------------------------------------------------

TEST_F(Match3Test, TheDealMakesNoRunAndFallsInFromAboveTheBoard) {
  // Offset 3 with 4 kinds: the next kind after 6 must wrap to 3, not stay 6.
  for (const char* offset : {"1", "3"}) {
    Match3* level = Dealt();
    level->LoadEventsFromParam("match3_elem_used_count", "4");
    level->LoadEventsFromParam("match3_elem_used_offset", offset);
    level->LoadEventsFromParam("match3_row_col", "4x2");
    level->LoadEventsFromParam("match3_grid_row_col", "8x8");
    ASSERT_EQ(level->CheckParameters(), 0);
    for (i32 clock = 1; clock <= 40; ++clock) {
      static i32 now;
      now = clock;
      level->m_pfnReseedClock = [] { return now; };
      ASSERT_EQ(level->ResetGrid(true), 0);
      const u32 first = static_cast<u32>(CObjectsLevel::ParseInt(offset));
      for (u32 i = 0; i < level->m_nGridCells; ++i) {
        ASSERT_GE(level->m_pGrid[i].m_nKind, first);
        ASSERT_LT(level->m_pGrid[i].m_nKind, first + 4);
      }
      EXPECT_FALSE(HasRun(level)) << "offset " << offset << " clock " << clock << ": " << Kinds(level);
    }
    // Row r starts (rows - r + 0.5) cells above its place.
    EXPECT_FLOAT_EQ(level->m_pGrid[0].m_fFallOffset, 8.5f * 20.0f);
    EXPECT_FLOAT_EQ(level->m_pGrid[7 * 8].m_fFallOffset, 1.5f * 20.0f);
    EXPECT_EQ(level->m_nPhase, MATCH3_PHASE_FALLING);
  }
}

TEST_F(Match3Test, TheSameClockDealsTheSameBoard) {
  Match3* level = Dealt();
  const std::string first = Kinds(level);
  // The first cell is the first number of the reseeded source scaled in 64 bits to 5 kinds.
  UtilsRandomSeed(s, 777);
  const u64 r = UtilsRandom(s);
  EXPECT_EQ(level->m_pGrid[0].m_nKind, 1 + ((r * 5) >> 32));
  level->m_nScore = 70;
  level->m_popups.push_back({0.5f, {0, 0, 0}, 30});
  ASSERT_EQ(level->OnWaitForEvent("reset", nullptr), 0);
  EXPECT_EQ(Kinds(level), first);
  EXPECT_EQ(level->m_nScore, 0);
  EXPECT_TRUE(level->m_popups.empty());  // the last game's points are not paid into the new one
  EXPECT_EQ(level->OnWaitForEvent("other", nullptr), ERR_FAILED);
}

// ---- Hand-made boards ------------------------------------------------------------------------

TEST_F(Match3Test, RunsAreMarkedOncePerPieceAndPayThroughAPopup) {
  Match3* level = Dealt();
  SetBoard(level, {"aaaa", "bcdb", "bdcb", "bccc"});
  // Row 0: four a; column 0 rows 1-3: three b; row 3: c c c from column 1; b at (3,1),(3,2) only two.
  EXPECT_EQ(level->MarkMatches(), 10u);
  EXPECT_EQ(States(level), "MMMM/MSSS/MSSS/MMMM");
  ASSERT_EQ(level->m_popups.size(), 1u);
  EXPECT_EQ(level->m_popups[0].m_nPoints, 100);
  EXPECT_EQ(level->MarkMatches(), 0u);  // already matched: nothing new, no popup
  EXPECT_EQ(level->m_popups.size(), 1u);

  SetBoard(level, {"abcd", "aeea", "abae", "cdad"});  // a cross of a at (0,0)-(0,2)
  EXPECT_EQ(level->MarkMatches(), 3u);
}

TEST_F(Match3Test, CollapseDropsSettledPiecesAndRefillsTheHolesFromAbove) {
  Match3* level = Dealt();
  SetBoard(level, {"abcd", ".bcd", "a.cd", "..cd"});
  level->CollapseAndRefill();
  // Column 0: a (row 0) and a (row 2) fall to rows 2 and 3; two new pieces start 2 cells up.
  // Column 1: b at rows 0, 1 fall to rows 2, 3.
  EXPECT_EQ(States(level), "FFSS/FFSS/FFSS/FFSS");
  const f32 h = 40.0f;
  EXPECT_EQ(Kinds(level).substr(10), "abcd/abcd");
  EXPECT_FLOAT_EQ(level->m_pGrid[3 * 4 + 0].m_fFallOffset, 1 * h);  // the a of row 2 falls one cell
  EXPECT_FLOAT_EQ(level->m_pGrid[2 * 4 + 0].m_fFallOffset, 2 * h);  // the a of row 0 two
  EXPECT_EQ(level->m_pGrid[3 * 4 + 1].m_nKind, 2);
  EXPECT_FLOAT_EQ(level->m_pGrid[3 * 4 + 1].m_fFallOffset, 2 * h);
  EXPECT_FLOAT_EQ(level->m_pGrid[0 * 4 + 0].m_fFallOffset, 2 * h);  // new pieces: (holes + row) cells
  EXPECT_FLOAT_EQ(level->m_pGrid[1 * 4 + 0].m_fFallOffset, 2 * h);
  for (u32 i = 0; i < level->m_nGridCells; ++i) {
    EXPECT_GE(level->m_pGrid[i].m_nKind, 1);
    EXPECT_LE(level->m_pGrid[i].m_nKind, 5);
  }
}

TEST_F(Match3Test, PossibleMovesFollowThePlayKind) {
  struct Case {
    const char* type;
    std::vector<std::string> board;
    bool moves;
  } cases[] = {
      {"switch", {"abab", "cdcd", "abab", "cdcd"}, false},
      {"switch", {"aaba", "cdcd", "abab", "cdcd"}, true},   // swap (2,0) and (3,0)
      {"switch", {"abcd", "cdab", "abcd", "cdab"}, false},
      {"slide", {"abcd", "cdab", "abcd", "cdab"}, true},    // a row turned by two lines up a's
      {"slide", {"abab", "cdcd", "abab", "cdcd"}, false},
      {"slide_one", {"abab", "cdcd", "abab", "cdcd"}, false},
      {"slide", {"aabc", "dcbd", "bdcb", "cbdc"}, true},    // ring: the row's last beside its first two
  };
  for (const Case& c : cases) {
    Match3* level = Dealt(c.type);
    SetBoard(level, c.board);
    EXPECT_EQ(level->CountPossibleMoves() != 0, c.moves) << c.type << " " << c.board[0];
  }
}

// ---- Phases ----------------------------------------------------------------------------------

TEST_F(Match3Test, EachPhaseLastsItsNumberOfUpdates) {
  Match3* level = Dealt();
  // The first board falls in for 1 / 0.05 updates (just above 1 after 20 or 21).
  const u32 falling = UpdatesUntil(level, MATCH3_IDLE);
  EXPECT_GE(falling, 20u);
  EXPECT_LE(falling, 21u);
  EXPECT_EQ(States(level), "SSSS/SSSS/SSSS/SSSS");

  SetBoard(level, {"abab", "cdcd", "abab", "cdcd"});
  level->StartSwap(0, 1, false);
  EXPECT_EQ(UpdatesUntil(level, MATCH3_IDLE), 14u);  // 0.075: there and back
  level->StartSlideBack(0, MATCH3_NO_CELL, 30.0f);
  EXPECT_EQ(UpdatesUntil(level, MATCH3_IDLE), 7u);  // 0.15
  EXPECT_EQ(level->m_fSlideBackOffset, 0.0f);

  SetBoard(level, {"aaba", "cdcd", "abab", "cdcd"});
  level->StartSwap(2, 3, true);
  EXPECT_EQ(UpdatesUntil(level, MATCH3_REMOVING), 7u);
  EXPECT_EQ(States(level), "MMMS/SSSS/SSSS/SSSS");
  EXPECT_EQ(UpdatesUntil(level, MATCH3_PHASE_FALLING), 9u);  // 0.125
  EXPECT_EQ(States(level), "FFFS/SSSS/SSSS/SSSS");
}

TEST_F(Match3Test, ASettledBoardWithoutMovesIsDealtAnewKeepingTheScore) {
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"abab", "cdcd", "abab", "cdcd"});
  for (u32 i = 0; i < level->m_nGridCells; ++i) level->m_pGrid[i].m_nState = MATCH3_FALLING;
  level->m_nPhase = MATCH3_PHASE_FALLING;
  level->m_fPhaseProgress = 0.99f;
  level->m_nScore = 40;
  level->m_bFinished = 1;
  level->Update();
  EXPECT_EQ(level->m_nPhase, MATCH3_IDLE);
  EXPECT_EQ(level->m_bRegeneratePending, 1);
  level->Update();
  EXPECT_EQ(level->m_nPhase, MATCH3_PHASE_FALLING);
  EXPECT_EQ(level->m_bRegeneratePending, 0);
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(level->m_nScore, 40);
  // Kept: with the score at the target the next match reports the win again.
  level->m_nPointsToWin = 40;
  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"aaab", "cdcd", "abab", "cdcd"});
  level->MarkMatches();
  EXPECT_EQ(level->m_bFinished, 1);
}

// ---- Switch play -----------------------------------------------------------------------------

TEST_F(Match3Test, ClicksSelectNeighboursToSwap) {
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"aaba", "cdcd", "abab", "cdcd"});
  auto click = [&](i32 c, i32 r) {
    level->OnPointerDown(X(c), Y(r), 0);
    return level->OnClick(X(c), Y(r), 0);
  };
  EXPECT_EQ(click(0, 0), 0);
  EXPECT_EQ(level->m_nSelectedCell, 0);
  EXPECT_EQ(click(0, 0), 0);  // the selected cell again: no selection
  EXPECT_EQ(level->m_nSelectedCell, MATCH3_NO_CELL);
  click(0, 0);
  EXPECT_EQ(click(2, 2), 0);  // not a neighbour: the new selection
  EXPECT_EQ(level->m_nSelectedCell, 10);
  // A release over another cell than the press is no click.
  level->OnPointerDown(X(3), Y(3), 0);
  EXPECT_EQ(level->OnClick(X(2), Y(3), 0), ERR_FAILED);
  // A press on a border hits no cell.
  level->OnPointerDown(X(0, 20.0f), Y(0), 0);
  EXPECT_EQ(level->m_nPressedColumn, -1);

  click(0, 1);
  click(1, 1);  // c and d make no run: there and back, nothing exchanged
  EXPECT_EQ(level->m_nPhase, MATCH3_SWAP_REFUSED);
  EXPECT_EQ(Kinds(level), "aaba/cdcd/abab/cdcd");
  UpdatesUntil(level, MATCH3_IDLE);
  click(0, 0);
  click(1, 0);  // equal kinds: refused
  EXPECT_EQ(level->m_nPhase, MATCH3_SWAP_REFUSED);
  UpdatesUntil(level, MATCH3_IDLE);
  click(3, 0);
  click(2, 0);
  EXPECT_EQ(level->m_nPhase, MATCH3_SWAP);
  EXPECT_EQ(Kinds(level), "aaab/cdcd/abab/cdcd");
  EXPECT_EQ(level->m_nSelectedCell, MATCH3_NO_CELL);
  // Outside Idle the moves go to the level base, which takes no click on no item.
  EXPECT_EQ(click(0, 3), ERR_FAILED);
}

TEST_F(Match3Test, WithBothPlayKindsThePressIsNotTakenSoOnlySwapsWork) {
  Match3* level = Dealt("slide,switch");
  UpdatesUntil(level, MATCH3_IDLE);
  EXPECT_NE(level->OnPointerDown(X(1), Y(1), 0), 0);
  Match3* slider = Dealt("slide");
  UpdatesUntil(slider, MATCH3_IDLE);
  EXPECT_EQ(slider->OnPointerDown(X(1), Y(1), 0), 0);
}

TEST_F(Match3Test, ABoardMeasuredForAnotherGridWaitsForTheNextDeal) {
  Match3* level = Dealt("slide");
  UpdatesUntil(level, MATCH3_IDLE);
  level->LoadEventsFromParam("match3_grid_row_col", "8x8");
  ASSERT_EQ(level->CheckParameters(), 0);
  // Cell (7, 7) of the new measure lies beyond the 4 x 4 board dealt: the level base takes it.
  EXPECT_NE(level->OnPointerDown(75.0f, 75.0f, 0), 0);
  EXPECT_EQ(level->m_nPressedColumn, -1);
  ASSERT_EQ(level->OnWaitForEvent("reset", nullptr), 0);
  EXPECT_EQ(level->m_nGridCells, 64u);
  UpdatesUntil(level, MATCH3_IDLE);
  EXPECT_EQ(level->OnPointerDown(75.0f, 75.0f, 0), 0);
  EXPECT_EQ(level->m_nPressedColumn, 7);
}

// ---- Slide play ------------------------------------------------------------------------------

TEST_F(Match3Test, ADragMovesTheLineByTheNearestWholeCells) {
  struct Case {
    const char* type;
    f32 dx, dy;
    i32 phase;
    const char* kinds;
  } cases[] = {
      {"slide", 20.0f, 0.0f, MATCH3_IDLE, "abbd/bcda/cdab/dabc"},          // half a cell: nothing
      {"slide", -60.0f, 0.0f, MATCH3_SLIDE_BACK, "abbd/bcda/cdab/dabc"},   // row 1 by one, no run
      {"slide", -40.0f, -40.0f, MATCH3_REMOVING, "bbbd/ccda/ddab/aabc"},   // |dy| = |dx|: column 0 up
      {"slide", 0.0f, -160.0f, MATCH3_SLIDE_BACK, "abbd/bcda/cdab/dabc"},  // a whole turn: nothing moves
      {"slide", 0.0f, -200.0f, MATCH3_REMOVING, "bbbd/ccda/ddab/aabc"},    // 5 cells up: a turn and one
      {"slide", 0.0f, 140.0f, MATCH3_REMOVING, "bbbd/ccda/ddab/aabc"},     // 3.5 cells down: 3
      {"slide_one", 0.0f, 400.0f, MATCH3_SLIDE_BACK, "abbd/bcda/cdab/dabc"},  // clamped to one cell
  };
  for (const Case& c : cases) {
    Match3* level = Dealt(c.type);
    UpdatesUntil(level, MATCH3_IDLE);
    SetBoard(level, {"abbd", "bcda", "cdab", "dabc"});
    level->OnPointerDown(X(0), Y(1), 0);
    level->OnPointerMove(X(0, c.dx), Y(1, c.dy), 0);
    EXPECT_EQ(level->OnPointerUp(0, 0, 0), 0);
    EXPECT_EQ(level->m_nPhase, c.phase) << c.type << " " << c.dx << "," << c.dy;
    EXPECT_EQ(Kinds(level), c.kinds) << c.type << " " << c.dx << "," << c.dy;
    EXPECT_EQ(level->m_nPressedColumn, -1);
    EXPECT_EQ(level->m_fDragX, 0.0f);
  }
}

TEST_F(Match3Test, ADragBackToExactlyNothingTakesNoFurtherMovement) {
  Match3* level = Dealt("slide");
  UpdatesUntil(level, MATCH3_IDLE);
  level->OnPointerDown(X(1), Y(1), 0);
  level->OnPointerMove(X(1, 10.0f), Y(1), 0);
  EXPECT_EQ(level->m_fDragX, 10.0f);
  EXPECT_EQ(level->m_nPressedColumn, -1);
  level->OnPointerMove(X(1), Y(1), 0);
  level->OnPointerMove(X(1, 30.0f), Y(1, 5.0f), 0);
  EXPECT_EQ(level->m_fDragX, 0.0f);
  EXPECT_EQ(level->m_fDragY, 0.0f);
}

// ---- Popups and the win ----------------------------------------------------------------------

TEST_F(Match3Test, PopupsPayAfterOneSecondUpToTheTargetAndTheWinIsToldOnce) {
  Match3* level = Dealt();
  level->m_nPointsToWin = 50;
  level->AddScorePopup(30);
  u32 frames = 0;
  while (level->m_nScore == 0 && frames < 40) level->UpdatePopups(), ++frames;
  EXPECT_GE(frames, 30u);  // one second of game time
  EXPECT_LE(frames, 31u);
  EXPECT_EQ(level->m_nScore, 30);
  EXPECT_TRUE(level->m_popups.empty());
  level->m_nScore = 40;
  level->AddScorePopup(30);
  level->AddScorePopup(30);
  while (level->m_nScore == 40 && frames < 80) level->UpdatePopups(), ++frames;
  EXPECT_EQ(level->m_nScore, 50);  // 70 capped at the target
  EXPECT_EQ(level->m_bFinished, 1);
  // The win ended the walk: the emptied popup stays until the next frame, the next popup waits.
  ASSERT_EQ(level->m_popups.size(), 2u);
  EXPECT_EQ(level->m_popups[0].m_nPoints, 0);
  level->UpdatePopups();
  EXPECT_TRUE(level->m_popups.empty());
  EXPECT_EQ(level->m_nScore, 50);
}

// The room started again (a new chapter) a moment after a match: the new game's deal falls in
// and settles, and its score stays 0 until the player's first move. A new deal of the same game
// (no move left) still pays the points rising from the last match.
TEST_F(Match3Test, ANewGameScoresNothingBeforeItsFirstMove) {
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"aaab", "cdcd", "abab", "cdcd"});
  ASSERT_EQ(level->MarkMatches(), 3u);
  ASSERT_EQ(level->OnWaitForEvent("reset", nullptr), 0);
  for (u32 frame = 0; frame < 60; ++frame) level->Update();  // the fall, and a second's popups
  EXPECT_EQ(level->m_nScore, 0);
  EXPECT_TRUE(level->m_popups.empty());

  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"aaab", "cdcd", "abab", "cdcd"});
  ASSERT_EQ(level->MarkMatches(), 3u);
  ASSERT_EQ(level->ResetGrid(false), 0);
  for (u32 frame = 0; frame < 60; ++frame) level->Update();
  EXPECT_EQ(level->m_nScore, 30);
}

TEST_F(Match3Test, PointsToWinNeverSetMakeTheFirstMatchWin) {
  Match3* level = Level({{"match3_game_play", "board"}, {"match3_row_col", "4x2"}, {"match3_grid_row_col", "4x4"},
                         {"match3_elem_used_count", "5"}, {"match3_elem_used_offset", "1"}});
  ASSERT_EQ(level->OnWaitForEvent("reset", nullptr), 0);
  SetBoard(level, {"aaab", "cdcd", "abab", "cdcd"});
  EXPECT_EQ(level->MarkMatches(), 3u);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->m_popups[0].m_nPoints, 0);  // points per match never set: 0
}

TEST_F(Match3Test, SkipFinishesThroughEitherWay) {
  Match3* level = Dealt();
  EXPECT_EQ(level->OnExtraRender("event", "other"), SCRIPT_DONE_NOVALUE);
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(level->OnExtraRender("event", "skip"), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->OnExtraRender("abuse", "off"), SCRIPT_DONE);
  Match3* other = Dealt();
  EXPECT_EQ(other->OnSkip(), 0);
  EXPECT_EQ(other->m_bFinished, 1);
}

// ---- Saved state -----------------------------------------------------------------------------

// A board in play saved and loaded into a fresh level: the same bytes saved again, the same
// pieces drawn once the start's check has measured the board, and the game goes on.
TEST_F(Match3Test, AGameSavedInPlayLoadsIntoAFreshLevelThatDrawsAndPlaysOn) {
  Match3* level = InPlay();
  const std::vector<u8> file = SavedObjectFile(level);
  Match3* loaded = Level();
  loaded->m_nPressedColumn = 1;
  ASSERT_EQ(LoadObjectFile(loaded, file), 0);
  EXPECT_EQ(SavedObjectFile(loaded), file);
  EXPECT_EQ(loaded->m_nPressedColumn, -1);  // as saved
  EXPECT_EQ(Kinds(loaded), Kinds(level));
  EXPECT_EQ(States(loaded), States(level));
  ASSERT_EQ(loaded->m_popups.size(), 1u);
  ASSERT_EQ(loaded->CheckParameters(), 0);
  const auto drawn = Pieces(loaded);
  EXPECT_EQ(drawn.size(), 13u + 3u);  // the settled pieces, and the matched ones shrinking
  EXPECT_EQ(drawn, Pieces(level));
  ASSERT_NE(UpdatesUntil(loaded, MATCH3_IDLE), 0u);
  // The saved selection (cell 6) and a click on a cell that is not its neighbour: the new one.
  loaded->OnPointerDown(X(0), Y(3), 0);
  EXPECT_EQ(loaded->OnClick(X(0), Y(3), 0), 0);
  EXPECT_EQ(loaded->m_nSelectedCell, 12);
}

TEST_F(Match3Test, ADamagedSavedGameIsRefusedAndChangesNothing) {
  const std::vector<u8> good = SavedObjectFile(InPlay());
  // Offsets in the level's own fields (see the header); the board is 4 x 4 cells of 10 bytes.
  constexpr size_t kCells = 39, kPlay = kCells + 160;
  struct Case {
    const char* what;
    size_t at;
    std::vector<u8> bytes;
  };
  const Case cases[] = {
      {"a board element past the items", 0, Word(2)},
      {"a board element below none", 0, Word(0xFFFFFFFEu)},
      {"an unknown play flag", 10, {0x8}},
      {"slides of one cell without slide play", 10, {0x2}},
      {"negative points to win", 19, Word(0xFFFFFFFFu)},
      {"a popup speed of 0", 27, Float(0.0f)},
      {"a popup speed that is no number", 27, Float(NAN)},
      {"a grid side past a size byte", 31, Word(256)},
      {"a grid with columns and no rows", 31, Word(0)},
      {"a grid larger than the chunk", 31, Word(255)},
      {"a fall offset without end", kCells, Float(INFINITY)},
      {"a kind without an atlas image", kCells + 4, {8, 0}},
      {"a cell state past matched", kCells + 6, Word(3)},
      {"a phase past the last", kPlay, Word(6)},
      {"a phase below idle", kPlay, Word(0xFFFFFFFFu)},
      {"a progress that is no number", kPlay + 4, Float(NAN)},
      {"an operand past the cells", kPlay + 8, Word(16)},
      {"a slide-back offset without end", kPlay + 16, Float(INFINITY)},
      {"finished neither 0 nor 1", kPlay + 24, {2}},
      {"a regeneration neither 0 nor 1", kPlay + 25, {2}},
      {"a selected cell past the cells", kPlay + 26, {16, 0}},
      {"more popups than the chunk holds", kPlay + 28, Word(0x7FFFFFFFu)},
      {"a popup life that is no number", kPlay + 32, Float(NAN)},
      {"a pressed column past the grid", kPlay + 52, Word(4)},
      {"a pressed row below none", kPlay + 56, Word(0xFFFFFFFEu)},
  };
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  level->m_nScore = 40;
  level->m_bFinishedWaiter = 1;
  level->m_hScriptResume.word1 = 9;
  const std::vector<u8> before = SavedObjectFile(level);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> damaged = good;
    std::memcpy(&damaged[Match3Fields(damaged) + c.at], c.bytes.data(), c.bytes.size());
    EXPECT_EQ(LoadObjectFile(level, damaged), ERR_FAILED);
    // The level's waiter and game are as they were (the game object's record precedes them).
    const std::vector<u8> after = SavedObjectFile(level);
    const size_t waiter = Match3Fields(before) - 5;
    EXPECT_EQ(std::vector<u8>(after.begin() + static_cast<long>(waiter), after.end()),
              std::vector<u8>(before.begin() + static_cast<long>(waiter), before.end()));
  }
}

// In switch play the last press stays after its click, and a release in its cell after a press
// on another item is a click on that cell: a saved game keeps the press.
TEST_F(Match3Test, AGameSavedAfterAClickKeepsItsPress) {
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"aaba", "cdcd", "abab", "cdcd"});
  for (u32 i = 0; i < 2; ++i) {  // selected, then not
    level->OnPointerDown(X(3), Y(3), 0);
    ASSERT_EQ(level->OnClick(X(3), Y(3), 0), 0);
  }
  Match3* loaded = Level();
  ASSERT_EQ(LoadObjectFile(loaded, SavedObjectFile(level)), 0);
  ASSERT_EQ(loaded->CheckParameters(), 0);
  for (Match3* m : {level, loaded}) {
    m->GetElement(1)->m_bEnabled = 1;
    m->GetElement(1)->m_nState |= ITEM_CLICKABLE;
    m->OnPointerDown(0.0f, 0.0f, 0);  // on the frame, which takes clicks
    EXPECT_EQ(m->OnClick(X(3), Y(3), 0), 0);
    EXPECT_EQ(m->m_nSelectedCell, 15);
  }
  // A state saved before the press was kept (its last 8 bytes) loads with none.
  auto* old = Dealt<SavedBefore<CObjectsLevelMatch3, 8>>();
  old->OnPointerDown(X(3), Y(3), 0);
  ASSERT_EQ(LoadObjectFile(loaded, SavedObjectFile(old)), 0);
  EXPECT_EQ(loaded->m_nPressedColumn, -1);
  EXPECT_EQ(loaded->m_nPressedRow, -1);
}

// A state saved before the board was ends after the level's waiter: the waiter is taken and
// the level keeps its settings and game, as such a load always did.
TEST_F(Match3Test, AStateSavedBeforeTheBoardWasStillLoads) {
  auto* old = MakeLevel<SavedBeforeTheBoard>(0, {{"board", -80, -80, 80, 80}, {"frame", -10, -10, 10, 10}});
  old->m_bFinishedWaiter = 1;
  old->m_hScriptResume.word1 = 7;
  Match3* level = InPlay();
  const std::string kinds = Kinds(level);
  ASSERT_EQ(LoadObjectFile(level, SavedObjectFile(old)), 0);
  EXPECT_EQ(level->m_bFinishedWaiter, 1);
  EXPECT_EQ(level->m_hScriptResume.word1, 7u);
  EXPECT_EQ(Kinds(level), kinds);
  EXPECT_EQ(level->m_nScore, 70);
  EXPECT_EQ(level->m_nBoardElement, 0);
}

TEST_F(Match3Test, LargePointsPerMatchPayAtMostTheLargestScore) {
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  level->m_nPointsPerMatch = 0x7FFFFFFF;
  SetBoard(level, {"aaab", "cdcd", "abab", "cdcd"});
  EXPECT_EQ(level->MarkMatches(), 3u);
  ASSERT_FALSE(level->m_popups.empty());
  EXPECT_EQ(level->m_popups.back().m_nPoints, 0x7FFFFFFF);
}

// The usual script: keys in "OnStart", a deal, then the wait for the end.
const char kMatch3Script[] =
    "export var step = 0;\n"
    "function OnStart() {\n"
    "  setObjectParameters(\"match3_game_play\", \"board\");\n"
    "  setObjectParameters(\"match3_game_type\", \"switch\");\n"
    "  setObjectParameters(\"match3_row_col\", \"4x2\");\n"
    "  setObjectParameters(\"match3_grid_row_col\", \"4x4\");\n"
    "  setObjectParameters(\"match3_elem_used_count\", \"5\");\n"
    "  setObjectParameters(\"match3_elem_used_offset\", \"1\");\n"
    "  setObjectParameters(\"match3_points_per_match\", \"10\");\n"
    "  setObjectParameters(\"match3_points_to_win\", \"30\");\n"
    "  _waitForEvent(\"reset\");\n"
    "  step = 1;\n"
    "  _waitForEvent(\"finished\");\n"
    "  step = 2;\n"
    "  return 1;\n"
    "}\n";

TEST_F(Match3Test, TheScriptDealsInOnStartAndGoesOnAfterTheWin) {
  std::vector<LevelItem> items = {{"board", -80, -80, 80, 80}};
  std::vector<PackerEntry> files = ObjectFiles(0, Items(items), nullptr, {kMatch3Script});
  packed.insert(packed.end(), files.begin(), files.end());
  UsePacker(packed);
  auto owned = std::make_unique<Match3>(s, 0);
  Match3* level = owned.get();
  objects.push_back(std::move(owned));
  levelObjects.push_back(level);
  level->m_pfnReseedClock = FixedClock;
  ASSERT_EQ(level->Load(), 0);
  ASSERT_EQ(ReadElementFile(level, 0), 0);
  const f32 rect[4] = {-80, -80, 80, 80};
  std::memcpy(level->GetElement(0)->m_rcDesign, rect, sizeof(rect));
  ASSERT_EQ(level->LoadAndStart(0), 0);
  EXPECT_EQ(level->m_nRunState, 1u);
  ASSERT_NE(level->m_pGrid, nullptr);
  EXPECT_EQ(Global(level, "step"), 1u);
  EXPECT_GT(level->m_pGrid[0].m_fFallOffset, 0.0f);  // measured before the start's check
  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"aaba", "cdcd", "abab", "cdcd"});
  level->StartSwap(2, 3, true);
  for (u32 i = 0; i < 60 && Global(level, "step") != 2; ++i) Frame(level);
  EXPECT_EQ(level->m_nScore, 30);
  EXPECT_EQ(Global(level, "step"), 2u);
}

// ---- Drawing ---------------------------------------------------------------------------------

TEST_F(Match3Test, TheBoardIsDrawnAsItsItemUntilTheFirstDeal) {
  Match3* level = Level({{"match3_game_play", "board"}, {"match3_row_col", "4x2"}, {"match3_grid_row_col", "4x4"},
                         {"match3_elem_used_count", "5"}, {"match3_elem_used_offset", "1"}});
  ASSERT_EQ(level->CheckParameters(), 0);
  engine->BeginScene();
  level->DrawElement(0);
  ASSERT_EQ(engine->Device()->drawLog.size(), 1u);
  EXPECT_EQ(engine->Device()->drawLog[0].pObject, level->m_pMesh);
  ASSERT_EQ(level->OnWaitForEvent("reset", nullptr), 0);
  UpdatesUntil(level, MATCH3_IDLE);
  level->m_nSelectedCell = 5;
  level->m_nSelectedColor = 0x80FFFF00u;
  engine->BeginScene();
  level->DrawElement(0);
  const auto& log = engine->Device()->drawLog;
  ASSERT_EQ(log.size(), 16u);
  for (u32 i = 0; i < 16; ++i) {
    EXPECT_EQ(log[i].pObject, level->m_pieces.m_pMesh);
    // Column by column: draw i is cell (i / 4, i % 4).
    const u32 cell = (i % 4) * 4 + i / 4;
    EXPECT_EQ(log[i].nEntry, level->m_pGrid[cell].m_nKind);
    EXPECT_EQ(log[i].nColor, cell == 5 ? 0x80FFFF00u : 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(log[i].matWorld[12], X(static_cast<i32>(i / 4)));
    EXPECT_FLOAT_EQ(log[i].matWorld[13], Y(static_cast<i32>(i % 4)));
  }
}

TEST_F(Match3Test, TheScoreAndItsPopupsAreDrawnInTheMainFont) {
  Match3* level = Dealt();
  TextFont font(s);
  world.m_pFont = &font;
  ex->m_fonts.infosSize = {10.0f, 12.0f};
  ex->m_fonts.nInfosColor = 0xFF112233u;
  ex->m_fTextScale = 2.0f;
  level->m_nScore = 40;
  level->AddScorePopup(30);  // rises from one text height above the score
  level->AddScorePopup(0);   // never drawn
  level->AddScorePopup(-20);
  level->m_popups[0].m_fLife = 0.5f;
  level->m_popups[2].m_fLife = 0.001f;  // alpha 0 shows as 1
  level->DrawElement(0);
  ASSERT_EQ(font.drawn.size(), 3u);
  // The score stands centred under the board (-80 to 80), one drawn text height (24) below it;
  // its popups rise from a text height above the score.
  EXPECT_FLOAT_EQ(font.drawn[0].x, 0.0f);
  EXPECT_FLOAT_EQ(font.drawn[0].y, 80.0f + 24.0f);
  EXPECT_EQ(font.drawn[0].text, u"40/1000");
  EXPECT_EQ(font.drawn[0].flags, 3u);
  EXPECT_EQ(font.drawn[0].colour, 0xFF112233u);
  EXPECT_EQ(font.drawn[0].width, 20.0f);
  EXPECT_EQ(font.drawn[0].height, 24.0f);
  EXPECT_EQ(font.drawn[1].text, u"+30");
  EXPECT_EQ(font.drawn[1].colour, 0x7F00FF00u);
  EXPECT_EQ(font.drawn[1].flags, 0x100u);
  EXPECT_FLOAT_EQ(font.drawn[1].y, 104.0f - 12.0f - 0.5f * 12.0f * 0.5f);
  EXPECT_EQ(font.drawn[1].width, 15.0f);
  EXPECT_EQ(font.drawn[2].text, u"-20");
  EXPECT_EQ(font.drawn[2].colour, 0x01FF0000u);

  // A window at half the design size whose text is kept larger than the scene (a small
  // screen): the score still stands a drawn text height below the board as it is drawn, not
  // on its bottom row.
  math.Identity(ex->m_mSceneView);
  ex->m_mSceneView[0] = ex->m_mSceneView[5] = 0.5f;
  ex->m_fTextScale = 1.0f;
  font.drawn.clear();
  engine->BeginScene();
  level->Draw();
  world.m_pFont = nullptr;
  ASSERT_FALSE(font.drawn.empty());
  EXPECT_FLOAT_EQ(font.drawn[0].x, 0.0f);
  EXPECT_FLOAT_EQ(font.drawn[0].y, 40.0f + 12.0f);
}

TEST_F(Match3Test, TheDebugOverlayDrawsEveryPieceInGreenAndRestoresTheFlags) {
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  const u32 flags = level->m_pieces.m_pMesh->m_nRenderFlags;
  ex->m_bDebugMode = ex->m_bDebugExtraText = ex->m_bDebugLevelName = 1;
  engine->BeginScene();
  level->Draw();
  ex->m_bDebugMode = ex->m_bDebugExtraText = ex->m_bDebugLevelName = 0;
  u32 green = 0;
  for (const DrawRecordNULL& r : engine->Device()->drawLog) {
    if (r.pObject != level->m_pieces.m_pMesh || r.nColor != 0xFF00FF00u) continue;
    ++green;
    EXPECT_EQ(r.nRenderFlags & 0x4800u, 0x4000u);
  }
  EXPECT_EQ(green, 16u);
  EXPECT_EQ(level->m_pieces.m_pMesh->m_nRenderFlags, (flags & ~0x4000u) | 0x800u);
}

TEST_F(Match3Test, PiecesAreDrawnWhereThePointerFindsThemWhereverTheBoardStands) {
  Match3* level = MakeLevel<CObjectsLevelMatch3>(0, {{"board", -80, -80, 80, 80, 100.0f, 50.0f}});
  ASSERT_EQ(level->LoadReleaseModel(0), 0);
  const f32 rect[4] = {-80, -80, 80, 80};
  std::memcpy(level->GetElement(0)->m_rcDesign, rect, sizeof(rect));
  level->m_pfnReseedClock = FixedClock;
  for (auto [key, value] : {std::pair{"match3_game_play", "board"}, {"match3_game_type", "switch"},
                            {"match3_row_col", "4x2"}, {"match3_grid_row_col", "4x4"},
                            {"match3_elem_used_count", "5"}}) {
    level->LoadEventsFromParam(key, value);
  }
  ASSERT_EQ(level->OnWaitForEvent("reset", nullptr), 0);
  UpdatesUntil(level, MATCH3_IDLE);
  engine->BeginScene();
  level->Draw();
  std::vector<DrawRecordNULL> pieces;
  for (const DrawRecordNULL& r : engine->Device()->drawLog)
    if (r.pObject == level->m_pieces.m_pMesh) pieces.push_back(r);
  ASSERT_EQ(pieces.size(), 16u);
  // Draw 9 is cell (2, 1); a press at its drawn centre finds that cell.
  EXPECT_FLOAT_EQ(pieces[9].matWorld[12], X(2) + 100.0f);
  EXPECT_FLOAT_EQ(pieces[9].matWorld[13], Y(1) + 50.0f);
  level->OnPointerDown(pieces[9].matWorld[12], pieces[9].matWorld[13], 0);
  EXPECT_EQ(level->m_nPressedColumn, 2);
  EXPECT_EQ(level->m_nPressedRow, 1);
}

TEST_F(Match3Test, EachPhaseDrawsItsMovingPieces) {
  Match3* level = Dealt();
  UpdatesUntil(level, MATCH3_IDLE);
  SetBoard(level, {"abab", "cdcd", "abab", "cdcd"});
  auto positions = [&]() {
    engine->BeginScene();
    level->DrawElement(0);
    std::vector<std::pair<f32, f32>> out;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) out.push_back({r.matWorld[12], r.matWorld[13]});
    return out;
  };
  // A refused swap shows each piece at the other's place at t = 0.5.
  level->StartSwap(0, 1, false);
  level->m_fPhaseProgress = 0.5f;
  auto p = positions();
  ASSERT_EQ(p.size(), 16u);
  EXPECT_NEAR(p[14].first, X(1), 1e-4);  // cell 0 drawn at cell 1's place, (1, 0)
  EXPECT_NEAR(p[14].second, Y(0), 1e-4);
  EXPECT_NEAR(p[15].first, X(0), 1e-4);
  level->m_fPhaseProgress = 0.0f;
  EXPECT_NEAR(positions()[14].first, X(0), 1e-4);
  // A slide back at t = 0 shows the line at its offset and once more a line length away.
  SetBoard(level, {"abab", "cdcd", "abab", "cdcd"});
  level->StartSlideBack(MATCH3_NO_CELL, 2, 30.0f);
  p = positions();
  ASSERT_EQ(p.size(), 12u + 8u);
  EXPECT_FLOAT_EQ(p[12].first, X(0, 30.0f));
  EXPECT_FLOAT_EQ(p[13].first, X(0, 30.0f - 160.0f));
  // Falling pieces have all landed at t = 1, the right and lower ones earlier.
  SetBoard(level, {"abab", "cdcd", "abab", "cdcd"});
  for (u32 i = 0; i < 16; ++i) level->m_pGrid[i].m_nState = MATCH3_FALLING, level->m_pGrid[i].m_fFallOffset = 40.0f;
  level->m_nPhase = MATCH3_PHASE_FALLING;
  level->m_fPhaseProgress = 1.0f;
  p = positions();
  ASSERT_EQ(p.size(), 16u);
  for (u32 i = 0; i < 16; ++i) EXPECT_NEAR(p[i].second, Y(static_cast<i32>(i % 4)), 1e-3) << i;
  level->m_fPhaseProgress = 0.5f;
  p = positions();
  EXPECT_LT(p[0].second, p[15].second - Y(3) + Y(0));  // (0, 0) still higher above its cell than (3, 3)
  // Removing pieces shrink.
  SetBoard(level, {"...b", "cdcd", "abab", "cdcd"});
  level->m_nPhase = MATCH3_REMOVING;
  level->m_fPhaseProgress = 0.25f;
  engine->BeginScene();
  level->DrawElement(0);
  const auto& log = engine->Device()->drawLog;
  ASSERT_EQ(log.size(), 13u + 3u);
  EXPECT_FLOAT_EQ(log[13].matWorld[0], 0.75f);
}

}  // namespace
