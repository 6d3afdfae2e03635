// CObjectsLevelSliding: the sliding blocks (type 516). The board item of the level's model is
// drawn as a grid of tiles cut from its own texture; tiles belong to blocks of one or more
// cells, each block of a shape that may slide across, down or both. The player drags a block
// along the free cells of its line; on release it moves by the whole cells dragged. The puzzle
// is solved when the key block covers every target cell: the level then sets its exiting flag
// and tells its script (NotifyFinished). It follows the puzzle conventions of the level base:
// "reset" deals, "skip" (and OnSkip) finishes.
//
// The script describes the board with "setObjectParameters" in its "OnStart" event, before
// `_waitForEvent` "reset" (values compared exactly; each answers SCRIPT_DONE when taken and
// ERR_FAILED, changing nothing, when refused; any other key answers SCRIPT_DONE):
//   "sliding_game_play"     the board item's name (no such item: refused)
//   "sliding_row_col"       "CxR": the board texture is cut into C x R images, numbered row by
//                           row from 0 (1 to 64 each)
//   "sliding_grid_row_col"  "CxR": the grid's columns and rows (1 to 64 each); starts a new
//                           board: the shapes and rows given before are dropped
//   "sliding_shape"         the next block shape, numbered from 0: "x", "y", "xy" or "none" (the
//                           ways it slides) then the "dx:dy" offsets of its cells from its
//                           anchor, which is one of them: "x,0:0,1:0" is two cells side by side
//                           that slide across
//   "sliding_row"           the next grid row from the top, one comma-separated cell per column:
//                           "." empty, or "image/shape/block"; a cell may end with "k" (a cell
//                           of the key block) and "t" (a target cell): "0/0/1k,1/0/1k,.,.t"
// For example, a 4x4 board whose two-cell key block must reach the right edge once the upright
// block in its way has moved down:
//   sliding_row_col "4x2", sliding_grid_row_col "4x4",
//   sliding_shape "x,0:0,1:0", sliding_shape "y,0:0,0:1",
//   sliding_row ".,.,2/1/2,.", sliding_row "0/0/1k,1/0/1k,3/1/2,.t",
//   sliding_row ".,.,.,.", sliding_row ".,.,.,."
// "reset" checks the board: every row given, each block's cells exactly its shape (one shape and
// one key mark for all of them), every image within the atlas; otherwise "reset" fails. The
// level starts (CheckParameters) only with the board item, the atlas and grid sizes, a board
// that passes the same check and a board item of positive size.
//
// The board and its play are saved with the profile, after the level base's state: a saved game
// resumes in the room without the script's "OnStart", which described the board. A drag in
// progress is not kept.
#pragma once

#include "MiniGames/PieceMesh.h"
#include "MiniGames/SlidingBoard.h"
#include "Objects/ObjectsLevel.h"

class CObjectsLevelSliding : public CObjectsLevel {
 public:
  CObjectsLevelSliding(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelSliding() override;

  // The level base's load, then the tiles' mesh; ERR_FAILED without one.
  i32 Load() override;
  // The tiles' mesh and the board go, then the level base's release.
  i32 Release() override;
  // The tiles' quads go with the model; CheckParameters builds them again.
  i32 ReleaseModel(bool force) override;
  // The level base's state, then the finished and exiting flags, the board item, the atlas
  // sizes and the board (CSlidingBoard::SaveState).
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // Reads them back, all checked before anything is kept (ERR_FAILED, nothing changed, when
  // refused); the drag ends. A state ending after the level base's bytes leaves the board as
  // it is. CheckParameters measures the loaded board at the start as usual.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  // ERR_FAILED without the board item, the sizes and a valid board; otherwise BuildPieceMesh.
  i32 CheckParameters() override;
  // The board item as the tile grid once dealt; any other item through the level base.
  i32 DrawElement(u32 item) override;
  // The drag of a block: the press picks the block and the free cells around it, the moves
  // slide it along one axis within them, the release moves it by the whole cells dragged.
  // Before the first deal, and on another item than the board, the game object's handling.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  // A click on the board does nothing (0); on another item, or before the first deal, the game
  // object's click.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The level base's skip, then finished and NotifyFinished.
  i32 OnSkip() override;
  // "reset" deals the layout (ERR_FAILED when the board is not valid); other names ERR_FAILED.
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  // "event" = "skip": finished and NotifyFinished (SCRIPT_DONE), after the level base's keys.
  i32 OnExtraRender(const char* key, const char* value) override;
  // The board keys above.
  i32 LoadEventsFromParam(const char* key, const char* value) override;

  // Measures the board item and cuts its picture into the atlas images the layout shows
  // (CPieceMesh::Build). ERR_FAILED for a rectangle without a positive, finite width and height.
  i32 BuildPieceMesh();
  // "reset": both flags cleared, the grid dealt from the layout. ERR_FAILED when not valid.
  i32 ResetGrid();

  // ---- Board ----
  CSlidingBoard m_Board;
  i32 m_nBoardElement = -1;
  u16 m_nAtlasColumns = 0, m_nAtlasRows = 0;
  std::vector<u8> m_aImageTable;  // per atlas image: non-zero when the layout shows it
  // The tiles' quads and the board's measure (cell size and origin in its local plane).
  CPieceMesh m_Pieces;

  // ---- Play ----
  u8 m_bFinished = 0;  // skipped: the key block is no longer drawn
  u8 m_bExiting = 0;   // the last move left the puzzle solved
  i32 m_nPressedColumn = -1, m_nPressedRow = -1;
  i32 m_nDragCellX = -1, m_nDragCellY = -1;  // the pressed cell's index while it may go that way
  f32 m_fDragX = 0.0f, m_fDragY = 0.0f;      // displacement of the dragged block, local units
  f32 m_fMinX = 0.0f, m_fMinY = 0.0f, m_fMaxX = 0.0f, m_fMaxY = 0.0f;  // drag limits
  f32 m_vLastPoint[3] = {0.0f, 0.0f, 0.0f};  // last pointer point, local

 private:
  // Dealt, with a board item among the level's items: the pointer plays the board.
  bool BoardReady() const;
  // The pointer's point in the board item's local plane.
  void LocalPoint(f32 x, f32 y, f32* lx, f32* ly);
  // Whether an item other than the board lies under the pointer.
  bool OverOtherItem(f32 x, f32 y);
  // The drag ends: no pressed cell, no drag cell, offsets, point and limits 0.
  void EndDrag();
  // Checks the board against the atlas and takes the images it shows. false when not valid.
  bool PrepareBoard();
  // Finished, and the script told.
  void Finish();
};
