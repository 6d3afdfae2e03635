// CObjectsLevelLabyrinthe: the maze (type 524). A board item of the level is divided into a grid
// of cells. The script registers the maze elements by character (one token, one goal, walls,
// sliding blocks, gates with their switches), then draws the maze row by row with those
// characters. The player moves the token with four arrow items or the arrow keys: the token
// slides cell by cell until it reaches a junction, meets an obstacle, lands on a push switch,
// comes beside a sliding block or reaches the goal. Moving into a sliding block pushes it one
// cell. Switches open, close or toggle their gate. When every cell of the token lies on the goal
// the level is finished and tells its script once (NotifyFinished).
//
// Keys of "setObjectParameters" (SCRIPT_DONE when taken; any other key is taken and ignored):
//   "labyrinthe_item_name"                 the board item (unknown item: ERR_FAILED)
//   "labyrinthe_register_arrow_up/down/left/right/reset"  the arrow and reset items, drawn by
//                                          the level above the board (unknown item: ERR_FAILED)
//   "labyrinthe_add_col_row"               "%dx%d" columns and rows, 1 to 255 each (else
//                                          ERR_FAILED, nothing changed); starts empty grids
//   "labyrinthe_register_token" / "_goal" / "_wall" / "_sliding_block" / "_switch_and_gate"
//                                          an element text (see CLabyrintheElement::Parse); a
//                                          second token or goal, or a text refused: ERR_FAILED
//   "labyrinthe_add_row"                   the next row, one character per column, spaces
//                                          skipped; beyond the rows, or with more characters
//                                          than columns: ERR_FAILED and the row is dropped
// `_waitForEvent` "reset" places the elements where the rows drew them (ERR_FAILED without a
// board item, a grid, a token or a goal). "setObjectExtraRender" takes "event" = "skip" and
// "flashlight" = "on" / "off" (another value only resets the flashlight).
//
// The operations of the game object that the level replaces, by their number (see
// ObjectsLevel.h): 2 Release, 5 Update, 7 to 9 the pointer operations (not handled), 19
// DrawElement, 20 OnClick, 33 OnSkip, 69 OnWaitForEvent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Objects/ObjectsLevel.h"

class CObjectsLevelLabyrinthe;
class CUtilsStreamChunk;

// The directions and their steps: columns grow to the right, rows downwards.
enum LabyrintheDirection : u32 { LABYRINTHE_UP = 0, LABYRINTHE_DOWN = 1, LABYRINTHE_LEFT = 2, LABYRINTHE_RIGHT = 3 };
struct LabyrintheStep {
  i32 dx, dy;
};
extern const LabyrintheStep g_aLabyrintheDirections[4];

// Element kinds.
enum : u32 {
  LABYRINTHE_TOKEN = 1,
  LABYRINTHE_GOAL = 2,
  LABYRINTHE_WALL = 3,
  LABYRINTHE_SLIDING_BLOCK = 4,
  LABYRINTHE_GATE = 5,
  LABYRINTHE_SWITCH = 6,
};

// State bits of an element during a move.
enum : u32 {
  LABYRINTHE_STEPPED = 1,
  LABYRINTHE_PUSHED = 2,
  LABYRINTHE_COVERED = 8,
  LABYRINTHE_HELD = 0x10,
};

// Limits of what the keys and a saved state may make: the grid's sides, the elements, and the
// length of an element's script function name.
constexpr i32 LABYRINTHE_MAX_SIDE = 255;
constexpr u32 LABYRINTHE_MAX_ELEMENTS = 4096;
constexpr u32 LABYRINTHE_MAX_FUNCTION = 255;
constexpr u32 LABYRINTHE_SLOTS = 3;

struct LabyrinthePosition {
  i32 column, row;
  bool operator==(const LabyrinthePosition&) const = default;
};

// A cell of the maze as the rows drew it.
struct LabyrintheCell {
  u8 character = 0;
  i32 element = -1;
};

struct LabyrintheArrow {
  u8 enabled = 0;
  u32 ownBit = 0, oppositeBit = 0;
  i32 item = -1;
};

// A piece of the maze: its character, its cells, its animation and its state during a move.
class CLabyrintheElement {
 public:
  CLabyrintheElement(CSharedInfos* sharedInfos, u32 index, u32 kind, CObjectsLevelLabyrinthe* level);
  virtual ~CLabyrintheElement();
  CLabyrintheElement(const CLabyrintheElement&) = delete;
  CLabyrintheElement& operator=(const CLabyrintheElement&) = delete;

  // The element text: comma-separated "key=value" tokens, each matched as a prefix against the
  // class's keys (others ignored). 0, or ERR_FAILED for an item the level does not have, a
  // switch mode outside its three words, or an item element without its on item.
  virtual i32 Parse(const char* text) = 0;
  // May the mover enter a cell this element occupies?
  virtual bool AcceptsMover(CLabyrintheElement* mover, bool sliding, u32 direction) = 0;
  // Does the element stop the mover that has just stepped (switches only)?
  virtual bool StopsMover(CLabyrintheElement* mover) { (void)mover; return false; }
  virtual i32 OnStateChanged(CLabyrintheElement* token) { (void)token; return 0; }
  // ERR_FAILED: not handled (the callers ignore it).
  virtual i32 OnMoverEnter(CLabyrintheElement* mover, u32 cell, u32 direction) {
    (void)mover, (void)cell, (void)direction;
    return ERR_FAILED;
  }
  virtual i32 OnMoverLeave(CLabyrintheElement* mover, u32 cell, u32 direction) {
    (void)mover, (void)cell, (void)direction;
    return ERR_FAILED;
  }
  // The saved state (little-endian, raw; see the level's header). LoadState answers ERR_FAILED
  // for a read that fails or a value out of its range: maxPositions bounds the cells, items the
  // level's item count.
  virtual i32 LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items);
  virtual i32 SaveState(CUtilsStreamChunk* chunk);
  // Before play ("reset"): clears the moved flag.
  virtual i32 Layout() {
    m_bMoved = 0;
    return 0;
  }
  virtual void Draw() {}
  virtual void Update() {}

  // The index of the position the pictures are drawn at: the first position, replaced by a
  // later one only when both its column and its row are smaller; 0 for no positions.
  i32 FindAnchor() const;
  bool HasPosition(u32 cell) const;
  bool HasFunction() const { return m_bFunction != 0; }

  CSharedInfos* m_pSharedInfos;
  u32 m_nIndex;
  u8 m_cCharacter = 0;
  u32 m_nKind;
  std::vector<LabyrinthePosition> m_positions;
  i32 m_nAnchor = -1;
  CObjectsLevelLabyrinthe* m_pLevel;
  u8 m_bFunction = 0;      // a function name was given (even an empty one)
  std::string m_sFunction;
  u8 m_bMoved = 0;
  f32 m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;  // animation still to run, in cells
  u8 m_bAnimating = 0;
  u32 m_nPreviousState = 0, m_nState = 0;
  u32 m_nSpanColumns = 0, m_nSpanRows = 0;

 protected:
  // Resolves an item name of the level; marks it drawn by the level. -1 when unknown.
  i32 ResolveItem(const char* name, u32 length);
};

// An element shown by up to two items of the level (on and off pictures) that fade.
class CLabyrintheElementItem : public CLabyrintheElement {
 public:
  using CLabyrintheElement::CLabyrintheElement;
  i32 LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) override;
  i32 SaveState(CUtilsStreamChunk* chunk) override;
  i32 Layout() override;
  void Draw() override;
  void Update() override;

  // The pictures follow the gate: open shows the off picture, closed the on picture.
  void ShowOpen(bool open);

  i32 m_nOnItem = -1;
  u8 m_bOnShown = 1;
  f32 m_fOnAlpha = 1.0f;
  i32 m_nOffItem = -1;
  u8 m_bOffShown = 0;
  f32 m_fOffAlpha = 0.0f;
  f32 m_fScaleX = 1.0f, m_fScaleY = 1.0f;
  f32 m_fDrawX = 0.0f, m_fDrawY = 0.0f;
  u32 m_nReserved1 = 0;
  f32 m_fHalfWidth = 0.0f, m_fHalfHeight = 0.0f;
  u32 m_nReserved2 = 0;

 protected:
  // Ready to be drawn and animated: positions, an anchor among them and an on item.
  bool Placed() const;
  void DrawItem(i32 item, f32 alpha);
};

class CLabyrintheToken : public CLabyrintheElementItem {
 public:
  CLabyrintheToken(CSharedInfos* s, u32 index, CObjectsLevelLabyrinthe* level)
      : CLabyrintheElementItem(s, index, LABYRINTHE_TOKEN, level) {}
  i32 Parse(const char* text) override;
  bool AcceptsMover(CLabyrintheElement*, bool, u32) override { return false; }
};

class CLabyrintheGoal : public CLabyrintheElement {
 public:
  CLabyrintheGoal(CSharedInfos* s, u32 index, CObjectsLevelLabyrinthe* level)
      : CLabyrintheElement(s, index, LABYRINTHE_GOAL, level) {}
  i32 Parse(const char* text) override;
  bool AcceptsMover(CLabyrintheElement*, bool, u32) override { return true; }
};

class CLabyrintheWall : public CLabyrintheElement {
 public:
  CLabyrintheWall(CSharedInfos* s, u32 index, CObjectsLevelLabyrinthe* level)
      : CLabyrintheElement(s, index, LABYRINTHE_WALL, level) {}
  i32 Parse(const char* text) override;
  bool AcceptsMover(CLabyrintheElement*, bool, u32) override { return false; }
};

class CLabyrintheSlidingBlock : public CLabyrintheElementItem {
 public:
  CLabyrintheSlidingBlock(CSharedInfos* s, u32 index, CObjectsLevelLabyrinthe* level)
      : CLabyrintheElementItem(s, index, LABYRINTHE_SLIDING_BLOCK, level) {}
  i32 Parse(const char* text) override;
  // Only the token, only on the first step of a move, only in a direction of the slide mask,
  // and only when the block itself can take that step.
  bool AcceptsMover(CLabyrintheElement* mover, bool sliding, u32 direction) override;
  // The token pushes the block one cell.
  i32 OnMoverEnter(CLabyrintheElement* mover, u32 cell, u32 direction) override;
  i32 LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) override;
  i32 SaveState(CUtilsStreamChunk* chunk) override;

  u8 m_nSlideMask = 0;  // 1 up, 2 down, 4 left, 8 right
};

class CLabyrintheGate : public CLabyrintheElementItem {
 public:
  CLabyrintheGate(CSharedInfos* s, u32 index, CObjectsLevelLabyrinthe* level)
      : CLabyrintheElementItem(s, index, LABYRINTHE_GATE, level) {}
  i32 Parse(const char* text) override;
  bool AcceptsMover(CLabyrintheElement*, bool, u32) override { return m_bOpen != 0; }
  // Open as it starts, then the item layout (the closed picture shows until a switch changes).
  i32 Layout() override;
  i32 LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) override;
  i32 SaveState(CUtilsStreamChunk* chunk) override;

  u8 m_bOpen = 0;
  u8 m_bInitiallyOpen = 0;
};

class CLabyrintheSwitch : public CLabyrintheElementItem {
 public:
  CLabyrintheSwitch(CSharedInfos* s, u32 index, CObjectsLevelLabyrinthe* level, CLabyrintheGate* gate)
      : CLabyrintheElementItem(s, index, LABYRINTHE_SWITCH, level), m_pGate(gate) {}
  i32 Parse(const char* text) override;
  bool AcceptsMover(CLabyrintheElement*, bool, u32) override { return true; }
  bool StopsMover(CLabyrintheElement* mover) override;
  // Turns the change of state into a change of the gate.
  i32 OnStateChanged(CLabyrintheElement* token) override;
  i32 LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) override;
  i32 SaveState(CUtilsStreamChunk* chunk) override;

  u8 m_bToggle = 0;  // 0 push switch, 1 toggle switch
  CLabyrintheGate* m_pGate;

 private:
  // Every cell of the switch holds an element other than the switch.
  bool Covered() const;
  void SetGate(bool open);
};

class CObjectsLevelLabyrinthe : public CObjectsLevel {
 public:
  CObjectsLevelLabyrinthe(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelLabyrinthe() override;

  // Clears the maze (as ReloadElementInfos), busy 0, then the level base's release.
  i32 Release() override;
  // Base update, the arrow keys, the elements' animation; the token at rest ends the move, and
  // a newly finished maze tells its script (once).
  void Update() override;
  // Clicks arrive through OnClick.
  i32 OnPointerDown(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerMove(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerUp(f32, f32, u8) override { return ERR_FAILED; }
  // The items the level draws itself are left out of the ordinary pass; the board item is
  // followed by the elements, the flashlight, the arrows and the reset item.
  i32 DrawElement(u32 item) override;
  // An arrow item moves the token; other clicks go to the game object.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // ERR_FAILED unless the board, the reset item and the four arrows are registered.
  i32 CheckParameters() override;
  i32 OnSkip() override;
  // The base state, then the maze, the waiting call of the level base and the play: finished,
  // busy, notified (validated whole before anything is kept).
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // The base reload, then the maze cleared (finished and busy are kept).
  i32 ReloadElementInfos() override;
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  i32 OnExtraRender(const char* key, const char* value) override;

  // ---- Play ----
  i32 ResetLayout();
  bool CanMove(CLabyrintheElement* element, u32 direction, bool sliding);
  void StepElement(CLabyrintheElement* element, u32 direction);
  i32 MoveToken(CLabyrintheElement* token, u32 direction);
  bool MustStop(CLabyrintheElement* mover, u32 direction);
  bool IsSolved() const;
  i32 UpdateArrows();
  // The arrow keys released this frame: the first of up, down, left, right.
  void HandleKeys();

  // ---- Cells ----
  u32 CellIndex(i32 column, i32 row) const { return static_cast<u32>(row) * m_nColumns + static_cast<u32>(column); }
  bool Inside(i32 column, i32 row) const {
    return column >= 0 && row >= 0 && static_cast<u32>(column) < m_nColumns && static_cast<u32>(row) < m_nRows;
  }
  i32* Slots(u32 cell) { return &m_occupancy[static_cast<size_t>(cell) * LABYRINTHE_SLOTS]; }
  const i32* Slots(u32 cell) const { return &m_occupancy[static_cast<size_t>(cell) * LABYRINTHE_SLOTS]; }
  // The element of an occupancy slot, null for a free one.
  CLabyrintheElement* Occupant(i32 index) const;
  bool CellHolds(u32 cell, i32 index) const;
  bool CellHoldsKind(i32 column, i32 row, u32 kind) const;
  void LeaveCell(CLabyrintheElement* mover, u32 cell, u32 direction);
  void EnterCell(CLabyrintheElement* mover, u32 cell, u32 direction);
  // The start-grid rectangle of a character: false when no cell has it.
  bool CharacterBounds(u8 character, i32* minColumn, i32* minRow, i32* maxColumn, i32* maxRow) const;

  // ---- Items ----
  // The item, checked against the level's items.
  bool ValidItem(i32 item) const { return item >= 0 && static_cast<u32>(item) < m_nElementCount; }
  void MarkOwnerDrawn(i32 item);
  bool IsOwnerDrawn(u32 item) const { return item < m_ownerDrawn.size() && m_ownerDrawn[item]; }
  // Draws an item the level draws itself, with the matrix and alpha already set.
  void DrawOwnedItem(u32 item);

  // Clears the maze (the state after ReloadElementInfos).
  void ClearMaze();
  // The registering keys.
  i32 Register(const char* key, const char* value);
  i32 AddElement(std::unique_ptr<CLabyrintheElement> element);
  i32 AddRow(const char* text);
  i32 SetGridSize(const char* text);
  void Finish();

  u8 m_bFinished = 0;
  u32 m_nBusy = 0;
  // The finished maze has told its script: the rest frames do not tell it again.
  u8 m_bNotified = 0;
  u8 m_bFlashlight = 0;
  i32 m_nResetItem = -1;
  i32 m_nBoardItem = -1;
  f32 m_fCellWidth = 0.0f, m_fCellHeight = 0.0f;
  f32 m_fHalfBoardWidth = 0.0f, m_fHalfBoardHeight = 0.0f;
  u32 m_nReserved = 0;
  LabyrintheArrow m_aArrows[4];
  u32 m_nColumns = 0, m_nRows = 0;
  std::vector<LabyrintheCell> m_startGrid;
  std::vector<i32> m_occupancy;  // columns x rows x 3
  u32 m_nRowsAdded = 0;
  std::vector<std::unique_ptr<CLabyrintheElement>> m_elements;
  CLabyrintheElement* m_pToken = nullptr;
  CLabyrintheElement* m_pGoal = nullptr;
  // Per item: drawn by the level only (arrows, reset item, the elements' pictures).
  std::vector<u8> m_ownerDrawn;
  bool m_bDrawingOwn = false;

 private:
  // The maze read from a saved state into this (fresh) level, checked whole.
  i32 ReadMaze(CUtilsStreamChunk* chunk, u32 items);
  // The play after the level's tail: 1 read, 0 when the state ends before it, ERR_FAILED when
  // short or out of range.
  i32 ReadPlay(CUtilsStreamChunk* chunk);
  // Takes the maze of another level (elements re-bound to this one).
  void TakeMaze(CObjectsLevelLabyrinthe* other);
};
