// CGridLevel: the grid engine that the switch grid and the jigsaw grid share. One item of the
// level, the game-play item, is a picture cut into columns x rows cells; the cells hold the
// pieces of the picture, shuffled by "reset", and the grid is drawn in the item's place from
// one mesh of one quad per piece. The engine keeps the cells, builds the mesh, finds the cell
// under the pointer, swaps and turns cells, animates a move for 0.22 s, tests the win and
// reads and writes the cells of the saved state. The two classes add their keys, their
// shuffle moves, their click rule and their saved layout.
//
// The game-play item must be an entry of the object's render mesh, with a texture and a
// rectangle of positive size, and clickable: presses and clicks reach the grid through the
// item picked under the pointer.
//
// Cells and pieces are numbered row by row (cell = row x columns + column, column 0 at the
// grid's left, row 0 at its top); piece p belongs in cell p, unturned.
#pragma once

#include <vector>

#include "Objects/ObjectsLevel.h"
#include "Orvane3D/Random.h"

class C3DObject;
class CUtilsStreamChunk;

// One cell: the piece it shows, that piece's quarter turns (0 to 3) and the slide mask (kept
// at 0: cleared at each press).
struct GridCell {
  u16 m_nPiece;
  u8 m_nTurns;
  u8 m_nSlideMask;
};

// What a click does (the first move type the script listed).
enum GridGameMode : u32 { GRID_MODE_NONE = 0, GRID_MODE_SLIDE = 1, GRID_MODE_SWITCH = 2, GRID_MODE_ROTATE = 3 };
// The move being animated.
enum GridAnimKind : u32 { GRID_ANIM_NONE = 0, GRID_ANIM_SWAP = 2, GRID_ANIM_TURN = 3 };
// The moves a grid allows (the slide flags are the jigsaw's).
enum GridGameFlags : u16 {
  GRID_SLIDE = 0x1,
  GRID_SLIDE_X = 0x2,
  GRID_SLIDE_Y = 0x4,
  GRID_SLIDE_REPEAT = 0x8,
  GRID_SWITCH = 0x10,
  GRID_ROTATE = 0x20,
};

constexpr u16 GRID_NO_CELL = 0xFFFF;
// The random values a deal may draw in all: a deal whose moves keep failing to unsolve the grid
// (a list that rarely holds a drawn pair) fails after them.
constexpr u32 GRID_MAX_DEAL_DRAWS = 1000000;

class CGridLevel : public CObjectsLevel {
 public:
  CGridLevel(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CGridLevel() override;

  // The level base's Load, then the grid mesh (none: ERR_FAILED).
  i32 Load() override;
  // Releases the grid mesh and the cells, then the level base.
  i32 Release() override;
  // The level base's frame, then the animation clock.
  void Update() override;
  // The level base's drawing, then the debug overlay of the player's layout.
  void Draw() override;
  // Records the pressed cell; the base decides whether the press is taken.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  // The click sound of a press on a piece, and the end of the press.
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  // The game-play item as the grid; the other items as usual.
  i32 DrawElement(u32 item) override;
  // The player's move: select, swap or turn.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The game-play item set, some move allowed, a grid size and a random count given; then the
  // mesh.
  i32 CheckParameters() override;
  // The base's skip, then finished and notified.
  i32 OnSkip() override;
  // Drops the grid mesh's data, then the base's model.
  i32 ReleaseModel(bool force) override;
  // "reset" deals a new game (0, ERR_FAILED when it cannot); other names are not handled.
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  // "abuse" by the level base; "event" "skip" finishes the level.
  i32 OnExtraRender(const char* key, const char* value) override;

  // ---- The engine ----
  // A fresh solved grid of columns x rows cells, then rounds of m_nRandomCount random moves
  // while the grid is solved. The work is bounded: a deal that cannot leave the grid unsolved
  // fails (a log line, ERR_FAILED) instead of running for ever. The animation is stopped.
  i32 PrepareDatas();
  // The texture of the game-play item cut into one quad per cell. ERR_FAILED for an item that
  // is no entry of the render mesh or whose rectangle has no positive finite size.
  i32 BuildGridMesh();
  // The cell whose inside holds the local point (borders belong to no cell): true and its
  // column and row.
  bool CellAt(f32 x, f32 y, i32* column, i32* row) const;
  // Exchanges two cells whole and animates the swap.
  bool SwapCells(u32 a, u32 b);
  // Turns a cell's piece a quarter turn and animates the turn.
  bool RotateCell(u32 cell);
  // Every cell holds its own piece unturned (a grid of no cells is solved).
  bool IsSolved() const;
  u32 CellCount() const { return static_cast<u32>(m_nColumns) * m_nRows; }
  // Cells are dealt and the game-play item is one of the items: the grid is played and drawn.
  // The cells are always columns x rows records or none.
  bool HasGrid() const;
  // No cells any more (a new grid size), no move, press or selection.
  void DropCells();
  // A number below n from the world's random source.
  u32 RandomBelow(u32 n) { return UtilsRandomBelow(m_pSharedInfos, n); }

  // ---- What the two classes add ----
  // One random move of the shuffle; ERR_FAILED when it cannot be made. *draws counts the random
  // values drawn, which bounds the deal.
  virtual i32 RandomMove(u32* draws) = 0;
  // Whether some random move can change the grid (else "reset" fails at once).
  virtual bool CanShuffle() const = 0;
  // Whether a click on the selected cell and then on this one swaps them.
  virtual bool CanSwap(u32 selected, u32 clicked) const = 0;
  // The log line of a deal that failed.
  virtual const char16_t* DealFailedLine() const = 0;

  // Keys the two classes share, after their prefix: "game_play", "row_col", "selected_color",
  // "random_count". SCRIPT_DONE when taken, ERR_FAILED for an unknown item name, 0 when the key
  // is none of them.
  i32 SetSharedKey(const char* key, const char* value);
  // The words of a game type: "switch" and "rotate", plus the slide words when slide is set.
  void SetGameType(const char* value, bool slide);

  // The cells of the saved state: the u32 count (columns x rows while cells exist, else 0) and
  // the records.
  bool WriteCells(CUtilsStreamChunk* chunk) const;
  // Reads them into *cells, checked against the grid size: a count other than 0 or columns x
  // rows, a piece beyond the grid or a turn above 3 fail.
  static bool ReadCells(CUtilsStreamChunk* chunk, u32 columns, u32 rows, std::vector<GridCell>* cells);
  // The last press of the saved state, which a later release in its cell makes a click: i32
  // pressed column, row, drag column, row. Both grids write it last, after the level's tail.
  bool WritePress(CUtilsStreamChunk* chunk) const;
  // Reads it: 1 read, 0 when the state ends before it (saved before it was kept), ERR_FAILED
  // when it is short.
  i32 ReadPress(CUtilsStreamChunk* chunk);
  // The grid fields of a loaded state fit the object of elementCount items and the cells read:
  // the game-play item, the mode, the animation, the selection, the press and the empty piece.
  bool ValidGrid(u32 elementCount) const;
  // Takes the grid fields, the cells, the press and the level's waiter of a loaded state (the
  // mesh stays).
  void TakeGrid(CGridLevel* loaded);
  // The press, the drag and the selection back to none.
  void ClearPointerState();
  // The press and the drag back to none.
  void EndPress();
  // A press on the game-play item records its cell (and, holding a piece, the drag cell) and
  // the local point: 0 on a cell, 1 on no cell, ERR_FAILED off the item.
  i32 PressCell(f32 x, f32 y);
  // The drag offset within one cell either way.
  void ClampDragOffset();
  // A cell of the static pass at its centre (the jigsaw moves its dragged line).
  virtual void DrawStaticPiece(u32 cell, f32 x, f32 y, u32 color);
  // What the class draws after the static pass (the jigsaw's ring copies).
  virtual void DrawExtra() {}
  // Draws one piece at a local point, turned by quarter turns plus an extra angle.
  void DrawPiece(const GridCell& cell, f32 x, f32 y, f32 extraAngle, u32 color);
  // The centre of a cell in the item's local plane.
  void CellCentre(u32 cell, f32* x, f32* y) const;
  // The local point of the pointer on the game-play item.
  void LocalPoint(f32 x, f32 y, f32* lx, f32* ly);
  // The click sound of the game-play item, else the default.
  void PlayMoveSound();
  // Whether the game-play item lies under the pointer (no other item over it).
  bool GamePlayUnder(f32 x, f32 y);
  // m_bFinished from the win test; notified when solved.
  void TestWin();

  i32 m_nGamePlayElement = -1;
  u32 m_nGameMode = GRID_MODE_NONE;
  u32 m_nAnimKind = GRID_ANIM_NONE;
  i32 m_nAnimCellA = -1;
  i32 m_nAnimCellB = -1;
  f32 m_fAnimProgress = 0.0f;
  C3DObject* m_pGridMesh = nullptr;
  std::vector<GridCell> m_cells;  // empty until the first "reset"
  f32 m_fCellWidth = 0.0f, m_fCellHeight = 0.0f;
  f32 m_fGridLeft = 0.0f, m_fGridTop = 0.0f;
  u8 m_bFinished = 0;
  u16 m_nSelectedCell = GRID_NO_CELL;
  i32 m_nPressedColumn = -1, m_nPressedRow = -1;
  i32 m_nDragColumn = -1, m_nDragRow = -1;
  f32 m_vDragOffset[3] = {0.0f, 0.0f, 0.0f};
  f32 m_vPointer[3] = {0.0f, 0.0f, 0.0f};
  u8 m_nColumns = 0, m_nRows = 0;
  u16 m_nEmptyPiece = GRID_NO_CELL;  // no key sets it: no piece is ever left out
  u16 m_nGameFlags = 0;
  u8 m_nRandomCount = 0;
  u32 m_nSelectedColor = 0;  // the selected cell is drawn in colour 0 unless a key sets it
};
