// CObjectsLevelPuzzle: the piece puzzle (type 520). Its pieces are items of the level's own
// model, each with a home where the item stands in the model. "reset" scatters the pieces over
// the play area (turned 0 to 2 quarter turns when turning is on); the player drags pieces and
// groups of pieces, turns them with a click and drops them. A piece dropped unturned closer
// than the snap range to its home locks there; a piece dropped that close to its place beside a
// piece it may join is pulled into place and the two groups become one. The puzzle is solved
// when every piece is home, or, with "finish_snap", when all pieces form one group.
//
// Keys of "setObjectParameters", in this order where it matters (the count first, then the
// piece names, then "puzzle_snap" and one "snap_piece" line per piece, piece 1 first):
//   "puzzle_game_play"       the board item's name (unknown: ERR_FAILED)
//   "puzzle_rotate"          1: pieces are dealt turned and a click turns them
//   "puzzle_grid", "puzzle_grid_row_col", "puzzle_selected_color", "puzzle_random_count"
//                            kept and saved, read by nothing
//   "puzzle_snap_range"      the lock and join distance (below 1: 1; kept in a byte)
//   "puzzle_number_element"  the piece count N (below 1: 1). The first count sizes the pieces
//                            and tables; a count above the level's items or PUZZLE_MAX_PIECES,
//                            or later another count than the first: ERR_FAILED
//   "puzzle_game_element"    the piece items' prefix: piece i is "<prefix>_%02d" of i + 1; a
//                            name the level lacks: ERR_FAILED, no piece changed
//   "puzzle_snap"            the length of a join row (0 to N, more: ERR_FAILED); the next
//                            "snap_piece" fills row 0
//   "snap_piece"             1-based pieces the row's piece may join ("2,4"); a number outside
//                            the row, or a row beyond the N-th: ERR_FAILED and the row stays
//   "finish_snap"            1: solved by joining all pieces instead of placing them home
// Other keys are taken and change nothing.
//
// Positions are design units; the pointer is read in the board item's plane, whose moves are
// added to the dragged piece.
#pragma once

#include <vector>

#include "Objects/ObjectsLevel.h"

// The most pieces a puzzle takes (its tables hold N x N bytes each).
constexpr u32 PUZZLE_MAX_PIECES = 1024;

struct PuzzlePiece {
  i32 m_nElement;       // the piece's item, -1 none yet
  u32 m_nLayer;         // drawing and picking order: 0 bottom, N - 1 top
  u8 m_nRotation;       // quarter turns, 0 to 3
  u8 m_bDragging;       // the piece the press took
  f32 m_vHome[3];       // the item's own position, taken at each deal
  f32 m_vPosition[3];   // where the piece is now
  u8 m_bPlaced;         // locked at home; no longer picked
  u8 m_bJoined;         // joined another in a drop, cleared when placed home
  f32 m_fDragDistance;  // dragged since the last release (a click turns, a drag does not)
};

class CObjectsLevelPuzzle : public CObjectsLevel {
 public:
  CObjectsLevelPuzzle(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelPuzzle() override;

  // Frees the pieces and the tables, then the level base.
  i32 Release() override;
  // The level base's drawing, then, until finished, the pieces by layers.
  void Draw() override;
  // A piece's item is drawn by Draw only (ERR_FAILED here); the other items as usual.
  i32 DrawElement(u32 item) override;
  // Picks the topmost unplaced piece under the pointer: 0 taken, ERR_FAILED when none.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  // Drags the picked piece and its group.
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  // Drops it: turn (a click), lock at home or one join.
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  // A board item, and an item for every piece.
  i32 CheckParameters() override;
  // The base's skip, then finished and notified.
  i32 OnSkip() override;
  // "reset" deals (0; ERR_FAILED for a piece without its item); other names are not handled.
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  // "abuse" by the level base; "event" "skip" finishes the level.
  i32 OnExtraRender(const char* key, const char* value) override;
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // The base state, the puzzle's fields (validated, nothing kept unless all are good), then the
  // finished waiter.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // ---- The game ----
  // Clears finished and the joins, copies the join table to the permissions and scatters every
  // piece over the play area. ERR_FAILED (nothing changed) when a piece has no item.
  i32 DealPieces();
  // Solved: every piece placed, or with finish by joining every piece in one group.
  bool IsSolved() const;
  // (x, y) turned by quarter turns (1 to 3) about the origin.
  static void RotateOffset(f32 x, f32 y, u32 rotation, f32* ox, f32* oy);
  // Whether the pointer (screen) hits the piece's item on its collision entry.
  bool HitTestPiece(const PuzzlePiece& piece, f32 x, f32 y);
  // Pieces to play with: a count, their tables and a board item.
  bool HasPieces() const;
  // {left, top, right, bottom} of the play area: the design space seen on the screen.
  void PlayArea(f32 area[4]) const;
  // The pieces' indices by layer, bottom or top first (index order within a layer).
  std::vector<u32> ByLayer(bool topFirst) const;
  // The same into *order, whose storage is kept: a frame that sorts them again allocates nothing.
  void ByLayer(bool topFirst, std::vector<u32>* order) const;
  // Whether the item is a piece's.
  bool IsPieceElement(u32 item) const;
  // Joins of i and j (k and m) in a table of N x N bytes.
  u8& Cell(std::vector<u8>& table, u32 i, u32 j) { return table[static_cast<size_t>(i) * m_nPieceCount + j]; }
  u8 Cell(const std::vector<u8>& table, u32 i, u32 j) const {
    return table[static_cast<size_t>(i) * m_nPieceCount + j];
  }
  // The drop of piece i: its outcome, true when the release ends with it (a turn or a lock).
  bool DropPiece(u32 i);
  // Turns piece i and its group a quarter turn about i.
  void TurnGroup(u32 i);
  // Locks piece i and the unplaced pieces of its group at home, bottom layer.
  void PlaceGroup(u32 i);
  // Joins piece i (dropped near its place beside j) and its group to j's group.
  void JoinGroups(u32 i, u32 j);
  // Finished and notified when solved.
  void TestSolved();
  // The click sound of the board item, else the default.
  void PlayDropSound();
  // Frees the pieces and the tables (N back to 0).
  void FreePieces();
  // The pieces and three N x N tables, zeroed (pieces without item). ERR_OUT_OF_MEMORY.
  i32 AllocPieces(u32 count);

  // ---- Settings ----
  i32 m_nBoardElement = -1;
  u8 m_bRotate = 0;
  u8 m_bGrid = 0;
  i32 m_nGridColumns = 0, m_nGridRows = 0;
  u8 m_nSnapRange = 0;
  u32 m_nPieceCount = 0;
  std::vector<PuzzlePiece> m_pieces;  // N records or none
  std::vector<u32> m_drawOrder;       // the order Draw lays the pieces in, kept between frames
  u32 m_nSelectedColor = 0;
  u8 m_nRandomCount = 0;
  u32 m_nJoinRowLength = 0;
  u32 m_nJoinRowCounter = 0;
  std::vector<u8> m_joinTable;  // N x N: piece i may join piece j
  u8 m_bFinishBySnap = 0;

  // ---- Play ----
  u8 m_bFinished = 0;
  std::vector<u8> m_joins;        // N x N: i and j in one group (groups complete, self included)
  std::vector<u8> m_permissions;  // N x N: the join table widened by every join
  u8 m_bTurnArmed = 1;
  f32 m_vLastPointer[3] = {0.0f, 0.0f, 0.0f};  // in the board item's plane
};
