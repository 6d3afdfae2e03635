// CObjectsLevelMatch3: the match-three level (type 517, section "LEVELS_MATCH3").
//
// One item of the level, the board, is drawn as a grid of pieces cut from the board's own
// picture (CPieceMesh). The player swaps two neighbouring pieces ("switch" play) or drags a
// whole row or column so that it turns like a ring ("slide" play); runs of three or more equal
// pieces in a row or a column are removed and pay points, the pieces above fall into the gaps
// and new pieces drop in from above; reaching the points to win finishes the level (the board
// stays playable). A settled board without a move is dealt anew, keeping the score.
//
// Script: "setObjectParameters" keys in "OnStart" (below), then `_waitForEvent` "reset" deals
// the first board (score 0) and `_waitForEvent` "finished" waits for the win or a skip
// ("setObjectExtraRender" "event" "skip", or the level's skip). Every key answers SCRIPT_DONE,
// unknown keys included, except "match3_game_play" naming no item of the level (ERR_FAILED):
//   "match3_game_play"        item name: the board
//   "match3_game_type"        comma list: "slide" (ring slide), "slide_one" (slides of one cell),
//                             "switch" (swaps); flags are only ever added
//   "match3_row_col"          "CxR": the board picture is an atlas of C x R piece images
//   "match3_grid_row_col"     "CxR": the grid's columns and rows
//   "match3_elem_used_count"  how many piece kinds are dealt (at least 4)
//   "match3_elem_used_offset" the first atlas image dealt (0 counts as 1)
//   "match3_selected_color"   "0xAARRGGBB": tint of the selected piece
//   "match3_points_per_match", "match3_points_to_win", "match3_points_on_hint" (kept, unused)
// Sizes keep the low byte of each number, 0 and 1 raised to 2; counts and points below 1 count
// as 1. CheckParameters refuses a board that is missing or cannot be cut into cells, an atlas
// whose sides are both below 3, a kind count below 4 or above the grid's cells, and kinds beyond
// the grid's cells or the atlas's images.
//
// Phases (speed of t per 1/30 s frame unit; a phase ends once t passes 1):
//   Idle        moves are taken only here; every cell is settled and the board holds no run
//   SlideBack   0.15   a refused slide returns                          -> Idle
//   Swap        0.15   an accepted swap, records already exchanged      -> Removing
//   SwapRefused 0.075  a swap without a run plays there and back        -> Idle
//   Removing    0.125  matched pieces shrink away                       -> Falling (collapse)
//   Falling     0.05   pieces drop in with a bounce                     -> Removing / Idle
// Saved state: a saved game resumes in the room without running "OnStart" again, so the level
// saves its settings and its game after the level base's state (the game object's record and the
// finished waiter, u8 + u32), each value as it lies in memory (little-endian):
//   i32 board element (-1: none), u8 atlas columns, u8 atlas rows, u8 grid columns, u8 grid rows,
//   u8 kind count, u8 kind offset, u8 play flags, u32 selected colour, i32 points per match,
//   i32 points to win, i32 points on hint, f32 popup speed;
//   u32 dealt columns, u32 dealt rows (0 x 0 before the first deal), then per cell, row-major:
//   f32 fall offset, u16 kind, u32 state;
//   i32 phase, f32 phase progress, i32 operand a, i32 operand b, f32 slide-back offset, i32 score,
//   u8 finished, u8 regenerate pending, u16 selected cell, u32 popup count, then per popup:
//   f32 life, f32 x, f32 y, f32 z, i32 points;
//   i32 pressed column, i32 pressed row: the last press, which in switch play a release in its
//   cell makes a click (a state that ends before them has none).
// A drag is not saved (none is going on after a load). A state that ends after the waiter
// (saved before the board was) loads as a level whose script has not set it up.
#pragma once

#include <vector>

#include "MiniGames/PieceMesh.h"
#include "Objects/ObjectsLevel.h"

enum Match3CellState : u32 { MATCH3_FALLING = 0, MATCH3_SETTLED = 1, MATCH3_MATCHED = 2 };

enum Match3Phase : i32 {
  MATCH3_IDLE = 0,
  MATCH3_SLIDE_BACK = 1,
  MATCH3_SWAP = 2,
  MATCH3_SWAP_REFUSED = 3,
  MATCH3_PHASE_FALLING = 4,
  MATCH3_REMOVING = 5,
};

// Play flags ("match3_game_type").
constexpr u8 MATCH3_SLIDE = 0x1;
constexpr u8 MATCH3_SLIDE_ONE = 0x2;  // always with MATCH3_SLIDE
constexpr u8 MATCH3_SWITCH = 0x4;

constexpr u16 MATCH3_NO_CELL = 0xFFFF;

struct Match3Cell {
  f32 m_fFallOffset;  // a falling piece: how far above its cell its fall started; 0 settled
  u16 m_nKind;
  u32 m_nState;       // Match3CellState
  u8 m_bMoveMark;     // scratch of CountPossibleMoves
};

struct Match3ScorePopup {
  f32 m_fLife;  // 1 to below 0: one second of game time
  f32 m_vPosition[3];
  i32 m_nPoints;
};

class CObjectsLevelMatch3 : public CObjectsLevel {
 public:
  CObjectsLevelMatch3(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelMatch3() override;

  // The level base's Load, then the piece mesh; ERR_FAILED when either fails.
  i32 Load() override;
  // The piece mesh, the grid and the popups go, then the level base's Release.
  i32 Release() override;
  // The piece mesh's quads and texture go with the model; CheckParameters builds them again.
  i32 ReleaseModel(bool force) override;
  // See the header comment; then BuildPieceMesh. 0 or ERR_FAILED.
  i32 CheckParameters() override;
  // Level base update, then a pending regeneration, the phase machine and the score popups.
  void Update() override;
  // Level base draw, then the debug overlay (every piece once more in green).
  void Draw() override;
  // The board, once dealt: the pieces, the score text and the popups (0); any other item
  // through the level base.
  i32 DrawElement(u32 item) override;
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The level base's state, then the settings and the game (see the header comment). 0 or
  // ERR_FAILED.
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // The reverse, every value checked (items, flags, kinds within the atlas, states, phases,
  // cells, finite numbers, counts within the chunk) before anything is kept: 0, or ERR_FAILED
  // with the level's game and waiter unchanged. A state that ends after the waiter loads as
  // before the board was saved.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  // The base skip (ERR_FAILED when it fails), then finished and NotifyFinished.
  i32 OnSkip() override;
  // "reset": a new board with the score at 0 (0, or ERR_FAILED when the board cannot be made);
  // any other name ERR_FAILED, for the base handling.
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // "abuse" first (level base); then "event" = "skip": finished, NotifyFinished, SCRIPT_DONE.
  i32 OnExtraRender(const char* key, const char* value) override;

  // ---- The board (ObjectsLevelMatch3_Board.cpp) ----
  // Deals a board: finished cleared, selection and press cleared, the random source reseeded
  // from the reseed clock, every cell a random kind that makes no run of three with the two
  // cells to its left or above, falling in from above the board. With resetScore, a new game:
  // the score goes to 0 and the popups still pending are dropped; without, they still pay.
  // Phase Falling. 0, or ERR_FAILED (nothing changed) without a valid grid size or memory.
  i32 ResetGrid(bool resetScore);
  // Whether the two cells left of / above (column, row) both hold the kind.
  bool HasRunLeft(i32 column, i32 row, u32 kind) const;
  bool HasRunAbove(i32 column, i32 row, u32 kind) const;
  // Whether `need` settled cells of the kind lie on the two sides of (column, row) along its
  // row turned by `shift` cells / along its column, a side ending at cells a or b.
  bool CountRowRun(i32 column, i32 row, i32 shift, i32 need, u32 kind, i32 a, i32 b) const;
  bool CountColumnRun(i32 column, i32 row, i32 shift, i32 need, u32 kind, i32 a, i32 b) const;
  bool HasMatchAt(i32 column, i32 row, i32 need, u32 kind, i32 a, i32 b) const;
  // Whether turning column `column` (row -1) or row `row` (column -1) by `shift` cells makes a
  // run anywhere along it.
  bool SlideMakesMatch(i32 column, i32 row, i32 shift, i32 need) const;
  // Turns a column (dy: -1 up, +1 down) or a row (dx) by n cells, wrapping.
  void RotateColumn(i32 column, i32 n);
  void RotateRow(i32 row, i32 n);
  // Every run of three or more becomes Matched; the newly matched cells pay points through a
  // popup, then CheckWin. The count of newly matched cells.
  u32 MarkMatches();
  // Settled pieces fall onto the holes below them; the matched cells become new random pieces
  // that fall in from above the board.
  void CollapseAndRefill();
  // Cells that some move would bring into a run, each counted once; only 0 matters.
  u16 CountPossibleMoves();
  // Cells of state `from` become `to` with fall offset 0; how many.
  u32 SetCellsState(u32 from, u32 to);

  // ---- Play (ObjectsLevelMatch3_Play.cpp) ----
  void StartSwap(i32 a, i32 b, bool exchange);
  void StartSlideBack(i32 a, i32 b, f32 offset);
  void AddScorePopup(i32 points);
  // The win, once: finished set and NotifyFinished when the score reached the points to win.
  bool CheckWin();
  // One step of the phase machine and of the popups, by the frame factor.
  void UpdatePhase();
  void UpdatePopups();

  // ---- Drawing (ObjectsLevelMatch3_Draw.cpp) ----
  // Measures the board and builds the piece quads. 0 or ERR_FAILED.
  i32 BuildPieceMesh();
  void DrawBoard();
  void DrawScoreTexts();
  // Where the score text is centred on the screen, and its popups rise from: under the middle of
  // the board's bottom edge as the board is drawn, one drawn text height below it, so that the
  // text stands clear of the board at every window size and text scale. The top of the screen
  // is the narrator's: the band that says what to do on entry lies there, whatever part of the
  // scene a screen's shape shows under it.
  void ScoreTextPoint(f32 point[3]);

  // The clock the deal reseeds the random source from; tests fix it.
  i32 (*m_pfnReseedClock)() = nullptr;

  // ---- Settings ----
  i32 m_nBoardElement = -1;
  u8 m_nAtlasColumns = 0, m_nAtlasRows = 0;
  u8 m_nGridColumns = 0, m_nGridRows = 0;
  u8 m_nKindCount = 0, m_nKindOffset = 0;
  u8 m_nPlayFlags = 0;
  u32 m_nSelectedColor = 0;
  i32 m_nPointsPerMatch = 0, m_nPointsToWin = 0, m_nPointsOnHint = 0;
  f32 m_fPopupSpeed = 1.0f;

  // ---- Board ----
  CPieceMesh m_pieces;
  Match3Cell* m_pGrid = nullptr;  // grid columns x grid rows, row-major; null before the first deal
  u32 m_nGridCells = 0;           // cells of m_pGrid
  u32 m_nCellColumns = 0, m_nCellRows = 0;  // the size m_pGrid was dealt with

  // ---- Play ----
  i32 m_nPhase = MATCH3_IDLE;
  f32 m_fPhaseProgress = 0.0f;
  i32 m_nOperandA = -1, m_nOperandB = -1;
  f32 m_fSlideBackOffset = 0.0f;
  i32 m_nScore = 0;
  u8 m_bFinished = 0;
  u8 m_bRegeneratePending = 0;
  u16 m_nSelectedCell = MATCH3_NO_CELL;
  i32 m_nPressedColumn = -1, m_nPressedRow = -1;
  f32 m_fDragX = 0.0f, m_fDragY = 0.0f;
  f32 m_vLastPoint[3] = {0, 0, 0};
  std::vector<Match3ScorePopup> m_popups;

 private:
  i32 Cell(i32 column, i32 row) const { return row * static_cast<i32>(m_nCellColumns) + column; }
  // A dealt board measured for the grid it was dealt with: the pointer's cells index the grid.
  // Settings changed after the deal (and measured by CheckParameters) wait for the next deal.
  bool BoardReady() const {
    return m_pGrid && m_pieces.m_nColumns == m_nCellColumns && m_pieces.m_nRows == m_nCellRows;
  }
  bool PressOnBoard(f32 x, f32 y);
  // The saved state's parts (ObjectsLevelMatch3_Save.cpp); false when a value is refused.
  bool WriteSettings(CUtilsStreamChunk* chunk) const;
  bool ReadSettings(CUtilsStreamChunk* chunk, u32 elementCount);
  bool WriteBoard(CUtilsStreamChunk* chunk) const;
  bool ReadBoard(CUtilsStreamChunk* chunk);
  bool WritePress(CUtilsStreamChunk* chunk) const;
  bool ReadPress(CUtilsStreamChunk* chunk);
  void TakeSavedState(CObjectsLevelMatch3* s);
  u32 RandomKind();
};
