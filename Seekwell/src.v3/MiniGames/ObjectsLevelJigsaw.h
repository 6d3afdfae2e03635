// CObjectsLevelJigsaw: the jigsaw grid (type 514), on the grid engine of the switch grid. Any
// two cells can be swapped (no link lists), and in slide play the player drags a whole row
// sideways or a whole column up or down: the line turns like a ring, a piece pushed off one end
// coming back at the other, and snaps to whole cells on release.
//
// Keys of "setObjectParameters":
//   "jigsaw_game_play"      the picture item's name (unknown: ERR_FAILED)
//   "jigsaw_game_type"      comma-separated "slide_x" (rows), "slide_y" (columns), "slide_repeat"
//                           (ring sliding, which slide play needs), "switch", "rotate"; the first
//                           sets what the player does
//   "jigsaw_row_col"        "%dx%d" columns and rows (each kept in a byte, at least 2)
//   "jigsaw_selected_color" "0xAARRGGBB", the tint of the selected cell
//   "jigsaw_random_count"   random moves per shuffle round (below 1: 1; kept in a byte)
// Other keys are taken and change nothing.
#pragma once

#include "MiniGames/GridLevel.h"

class CObjectsLevelJigsaw : public CGridLevel {
 public:
  CObjectsLevelJigsaw(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelJigsaw() override;

  // In slide play a press on a cell is taken, so that the drag and the release come here.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  // The drag of a row or a column.
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  // The end of a drag: the line turns by the dragged whole cells and the win test runs.
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  // The grid's checks; slide play needs ring sliding.
  i32 CheckParameters() override;
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // The base state, the grid state (byte-exact, validated), the level's tail, then the play.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  // The grid state, the level's tail, then the play: i32 animation cells A and B, f32 progress,
  // u16 selected cell and the press (WritePress).
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // The play of a loaded state: 1 read, 0 when the state ends before it, ERR_FAILED when short.
  i32 ReadPlay(CUtilsStreamChunk* chunk);

  i32 RandomMove(u32* draws) override;
  bool CanShuffle() const override;
  bool CanSwap(u32 selected, u32 clicked) const override;
  const char16_t* DealFailedLine() const override;
  void DrawStaticPiece(u32 cell, f32 x, f32 y, u32 color) override;
  void DrawExtra() override;

  // Turns a column down (negative: up) or a row right (negative: left) by n cells; the count
  // is reduced modulo the line's length, so any n gives the line turned that far.
  void TurnColumn(u32 column, i64 n);
  void TurnRow(u32 row, i64 n);
  // The whole cells a line dragged by offset turns on release (cell size `size`), signed as
  // the offset: the distance rounded to the nearest cell, halves toward 0; 0 for a distance of
  // at most half a cell or a size that is not a positive number.
  static f64 ReleaseCells(f32 offset, f32 size);
};
