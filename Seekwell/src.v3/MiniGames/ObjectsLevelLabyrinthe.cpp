// CObjectsLevelLabyrinthe: the keys, the rows, the layout before play and the requests of the
// maze; the moves are in ObjectsLevelLabyrinthe_Play.cpp.
#include "MiniGames/ObjectsLevelLabyrinthe.h"

#include <cmath>
#include <new>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// The arrows' own and opposite direction bits: up, down, left, right.
constexpr u32 kArrowBits[4][2] = {{1, 2}, {2, 1}, {4, 8}, {8, 4}};

// The keys naming an arrow item, by direction; the reset item last.
constexpr const char* kArrowKeys[5] = {"labyrinthe_register_arrow_up", "labyrinthe_register_arrow_down",
                                       "labyrinthe_register_arrow_left", "labyrinthe_register_arrow_right",
                                       "labyrinthe_register_arrow_reset"};

}  // namespace

CObjectsLevelLabyrinthe::CObjectsLevelLabyrinthe(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 524;
  ClearMaze();
}

CObjectsLevelLabyrinthe::~CObjectsLevelLabyrinthe() = default;

// Back to a maze with nothing registered. An item number of -1 means not given yet, which
// CheckParameters refuses. m_pToken and m_pGoal point into m_elements, which owns the elements, so
// they have to be cleared whenever that list is.
void CObjectsLevelLabyrinthe::ClearMaze() {
  m_bFlashlight = 0;
  m_fCellWidth = m_fCellHeight = m_fHalfBoardWidth = m_fHalfBoardHeight = 0.0f;
  m_nReserved = 0;
  m_nResetItem = m_nBoardItem = -1;
  for (u32 d = 0; d < 4; ++d) m_aArrows[d] = LabyrintheArrow{0, kArrowBits[d][0], kArrowBits[d][1], -1};
  m_nColumns = m_nRows = m_nRowsAdded = 0;
  m_startGrid.clear();
  m_occupancy.clear();
  m_pToken = m_pGoal = nullptr;
  m_elements.clear();
  m_ownerDrawn.clear();
}

// ---- Life ----

i32 CObjectsLevelLabyrinthe::Release() {
  ClearMaze();
  // ClearMaze doesn't touch m_nBusy, so it is reset here.
  m_nBusy = 0;
  return CObjectsLevel::Release();
}

i32 CObjectsLevelLabyrinthe::ReloadElementInfos() {
  if (CObjectsLevel::ReloadElementInfos() < 0) return ERR_FAILED;
  // The arrows, the board and the owner-drawn marks hold item numbers of the list that was just
  // reloaded, so they are dropped with the rest of the maze, and the keys have to be given again.
  // When the base fails the maze is kept.
  ClearMaze();
  return 0;
}

// Checks only the items named by keys: the board, the reset item and the four arrows. The grid,
// the token and the goal are checked by ResetLayout.
i32 CObjectsLevelLabyrinthe::CheckParameters() {
  if (m_nBoardItem < 0 || m_nResetItem < 0) return ERR_FAILED;
  for (const LabyrintheArrow& arrow : m_aArrows) {
    if (arrow.item < 0) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsLevelLabyrinthe::OnSkip() {
  if (CObjectsLevel::OnSkip() < 0) return ERR_FAILED;
  Finish();
  return 0;
}

// Shared by both ways of skipping. The flags are set before NotifyFinished, so whatever it sets
// off already finds the maze finished. ResetLayout clears them again, which makes a skipped maze
// playable once more.
void CObjectsLevelLabyrinthe::Finish() {
  m_nBusy = 0;
  m_bFinished = 1;
  m_bNotified = 1;
  NotifyFinished();
}

// ---- Requests ----

i32 CObjectsLevelLabyrinthe::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  // UtilsStrEqualA gives 0 for equal strings, like strcmp, so this refuses every name but "reset".
  if (UtilsStrEqualA(event, "reset") != 0) return ERR_FAILED;
  return ResetLayout() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsLevelLabyrinthe::OnExtraRender(const char* key, const char* value) {
  // The level base goes first, and a key it takes never reaches the maze.
  if (CObjectsLevel::OnExtraRender(key, value) == SCRIPT_DONE) return SCRIPT_DONE;
  if (UtilsStrEqualA(key, "event") == 0) {
    if (UtilsStrEqualA(value, "skip") != 0) return SCRIPT_DONE_NOVALUE;
    Finish();
    return SCRIPT_DONE;
  }
  if (UtilsStrEqualA(key, "flashlight") != 0) return SCRIPT_DONE_NOVALUE;
  // A value other than "on" or "off" keeps the present setting, but ResetFlashlight still runs and
  // the key counts as taken.
  if (UtilsStrEqualA(value, "on") == 0) m_bFlashlight = 1;
  else if (UtilsStrEqualA(value, "off") == 0) m_bFlashlight = 0;
  ResetFlashlight();
  return SCRIPT_DONE;
}

// The order of the keys matters. The grid size comes before the rows, because it empties the grid,
// and an element comes before the rows that use its character, because AddRow looks the character
// up at once. Keys that nothing here knows end in Register, which takes them without effect.
i32 CObjectsLevelLabyrinthe::LoadEventsFromParam(const char* key, const char* value) {
  if (!key || !value) return SCRIPT_DONE;
  if (UtilsStrEqualA(key, "labyrinthe_item_name") == 0) {
    const i32 item = FindItemByName(value);
    if (item < 0) return ERR_FAILED;
    m_nBoardItem = item;
    return SCRIPT_DONE;
  }
  // kArrowKeys follows the order of m_aArrows (up, down, left, right), so k is the direction as
  // well; 4 is the reset item. Unlike the board, these items are also marked as owner-drawn.
  for (u32 k = 0; k < 5; ++k) {
    if (UtilsStrEqualA(key, kArrowKeys[k]) != 0) continue;
    const i32 item = FindItemByName(value);
    if (item < 0) return ERR_FAILED;
    MarkOwnerDrawn(item);
    (k < 4 ? m_aArrows[k].item : m_nResetItem) = item;
    return SCRIPT_DONE;
  }
  if (UtilsStrEqualA(key, "labyrinthe_add_col_row") == 0) return SetGridSize(value);
  if (UtilsStrEqualA(key, "labyrinthe_add_row") == 0) return AddRow(value);
  return Register(key, value);
}

i32 CObjectsLevelLabyrinthe::SetGridSize(const char* text) {
  // A number that ParseColRow leaves alone stays 0 and is refused by the bounds below.
  i32 columns = 0, rows = 0;
  ParseColRow(text, &columns, &rows);
  // Sizes outside the bounds would overflow the grids' allocation or leave a grid of no cell.
  if (columns < 1 || rows < 1 || columns > LABYRINTHE_MAX_SIDE || rows > LABYRINTHE_MAX_SIDE) return ERR_FAILED;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  try {
    // Both grids are allocated before either is swapped in. When memory runs out the old grids
    // stay, and they still match m_nColumns and m_nRows, which change only afterwards.
    std::vector<LabyrintheCell> start(cells);
    std::vector<i32> occupancy(cells * LABYRINTHE_SLOTS, -1);
    m_startGrid.swap(start);
    m_occupancy.swap(occupancy);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  m_nColumns = static_cast<u32>(columns);
  m_nRows = static_cast<u32>(rows);
  // The next row given is row 0 of the new grid.
  m_nRowsAdded = 0;
  return SCRIPT_DONE;
}

i32 CObjectsLevelLabyrinthe::AddRow(const char* text) {
  // Also refuses rows given before any size, when m_nRows is still 0.
  if (m_nRowsAdded >= m_nRows) return ERR_FAILED;
  // A row longer than the grid would run into the next rows (or past the grid): dropped.
  u32 characters = 0;
  // Spaces only separate and take no column. The count is made before any cell is written, so a
  // refused row changes nothing. In a grid of 5 columns "# . #" counts 3: it fills columns 0 to 2
  // and leaves 3 and 4 as SetGridSize made them.
  for (const char* p = text; *p; ++p) characters += *p != ' ';
  if (characters > m_nColumns) return ERR_FAILED;
  u32 column = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') continue;
    LabyrintheCell& cell = m_startGrid[CellIndex(static_cast<i32>(column++), static_cast<i32>(m_nRowsAdded))];
    // The cell is cleared first, so a character that no element has registered leaves an empty
    // cell.
    cell = LabyrintheCell{};
    // With several elements of that character the last registered wins.
    for (const auto& element : m_elements) {
      if (element->m_cCharacter == static_cast<u8>(*p)) cell = LabyrintheCell{element->m_cCharacter, static_cast<i32>(element->m_nIndex)};
    }
  }
  ++m_nRowsAdded;
  return SCRIPT_DONE;
}

i32 CObjectsLevelLabyrinthe::Register(const char* key, const char* value) {
  // The new element's index is its place in m_elements. The grids store this index and Occupant
  // uses it to find the element, so elements may only be added at the end and in the order of
  // their indexes.
  const u32 n = static_cast<u32>(m_elements.size());
  std::unique_ptr<CLabyrintheElement> element;
  CSharedInfos* s = m_pSharedInfos;
  if (UtilsStrEqualA(key, "labyrinthe_register_token") == 0) {
    // There is one token and one goal at most. The pointers are set only after the element is
    // parsed and added, so a registration that failed can be tried again.
    if (m_pToken) return ERR_FAILED;
    element.reset(new (std::nothrow) CLabyrintheToken(s, n, this));
  } else if (UtilsStrEqualA(key, "labyrinthe_register_goal") == 0) {
    if (m_pGoal) return ERR_FAILED;
    element.reset(new (std::nothrow) CLabyrintheGoal(s, n, this));
  } else if (UtilsStrEqualA(key, "labyrinthe_register_wall") == 0) {
    element.reset(new (std::nothrow) CLabyrintheWall(s, n, this));
  } else if (UtilsStrEqualA(key, "labyrinthe_register_sliding_block") == 0) {
    element.reset(new (std::nothrow) CLabyrintheSlidingBlock(s, n, this));
  } else if (UtilsStrEqualA(key, "labyrinthe_register_switch_and_gate") == 0) {
    // This key makes two elements, so there must be room for both: with n = 10 the gate becomes
    // element 10 and the switch 11. The switch keeps a plain pointer to its gate, which stays
    // valid because moving the unique_ptr into the list doesn't move the gate itself.
    if (n + 2 > LABYRINTHE_MAX_ELEMENTS) return ERR_FAILED;
    std::unique_ptr<CLabyrintheGate> gate(new (std::nothrow) CLabyrintheGate(s, n, this));
    std::unique_ptr<CLabyrintheElement> sw(gate ? new (std::nothrow) CLabyrintheSwitch(s, n + 1, this, gate.get()) : nullptr);
    if (!gate || !sw) return ReportOutOfMemory(s);
    // The switch reads the text first: its mode sets how the gate starts.
    if (sw->Parse(value) < 0 || gate->Parse(value) < 0) return ERR_FAILED;
    // The gate goes in first, since it was given the lower index.
    if (AddElement(std::move(gate)) < 0) return ERR_OUT_OF_MEMORY;
    return AddElement(std::move(sw)) < 0 ? ERR_OUT_OF_MEMORY : SCRIPT_DONE;
  } else {
    // A key that registers nothing is taken and changes nothing.
    return SCRIPT_DONE;
  }
  if (!element) return ReportOutOfMemory(s);
  if (n + 1 > LABYRINTHE_MAX_ELEMENTS || element->Parse(value) < 0) return ERR_FAILED;
  // Taken before the move, which leaves element empty; the kind is read through it afterwards.
  CLabyrintheElement* raw = element.get();
  if (AddElement(std::move(element)) < 0) return ERR_OUT_OF_MEMORY;
  if (raw->m_nKind == LABYRINTHE_TOKEN) m_pToken = raw;
  if (raw->m_nKind == LABYRINTHE_GOAL) m_pGoal = raw;
  return SCRIPT_DONE;
}

// Takes ownership. When the list can't grow, the element is freed on return and the list is
// unchanged.
i32 CObjectsLevelLabyrinthe::AddElement(std::unique_ptr<CLabyrintheElement> element) {
  try {
    m_elements.push_back(std::move(element));
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  return 0;
}

// ---- Items ----

void CObjectsLevelLabyrinthe::MarkOwnerDrawn(i32 item) {
  if (!ValidItem(item)) return;
  // The marks are sized on first use, one per item with 0 for unmarked. ValidItem has already
  // refused numbers outside the item list.
  if (m_ownerDrawn.size() < m_nElementCount) m_ownerDrawn.resize(m_nElementCount, 0);
  m_ownerDrawn[static_cast<u32>(item)] = 1;
}

CLabyrintheElement* CObjectsLevelLabyrinthe::Occupant(i32 index) const {
  // Gives null for -1, the mark of an empty slot, and for an index past the list, so callers test
  // the pointer and not the index. The element stays owned by the level.
  return index >= 0 && static_cast<size_t>(index) < m_elements.size() ? m_elements[static_cast<u32>(index)].get()
                                                                      : nullptr;
}

// ---- Layout ----

bool CObjectsLevelLabyrinthe::CharacterBounds(u8 character, i32* minColumn, i32* minRow, i32* maxColumn,
                                              i32* maxRow) const {
  // Searches the starting grid, so the result doesn't change as pieces move. The bounds are
  // inclusive: a character at column 2 row 1, column 3 row 1 and column 2 row 4 gives columns 2 to
  // 3 and rows 1 to 4. When it is nowhere the outputs are left unset and false is returned.
  bool found = false;
  for (u32 row = 0; row < m_nRows; ++row) {
    for (u32 column = 0; column < m_nColumns; ++column) {
      if (m_startGrid[row * m_nColumns + column].character != character) continue;
      const i32 c = static_cast<i32>(column), r = static_cast<i32>(row);
      if (!found) *minColumn = *maxColumn = c, *minRow = *maxRow = r;
      if (c < *minColumn) *minColumn = c;
      if (c > *maxColumn) *maxColumn = c;
      if (r < *minRow) *minRow = r;
      if (r > *maxRow) *maxRow = r;
      found = true;
    }
  }
  return found;
}

i32 CObjectsLevelLabyrinthe::ResetLayout() {
  // Without these the layout would divide by no cell, and the win test and the moves would
  // read a missing token or goal.
  if (!ValidItem(m_nBoardItem) || m_nColumns == 0 || m_nRows == 0 || !m_pToken || !m_pGoal) return ERR_FAILED;
  const f32* bounds = GetElement(static_cast<u32>(m_nBoardItem))->m_rcDesign;
  const f32 width = bounds[2] - bounds[0], height = bounds[3] - bounds[1];
  m_bFinished = 0;
  m_bNotified = 0;
  m_fHalfBoardWidth = width * 0.5f;
  m_fHalfBoardHeight = height * 0.5f;
  // A board of 600 x 400 with 6 columns and 4 rows gives cells of 100 x 100 and halves of 300 and
  // 200.
  m_fCellWidth = width / static_cast<f32>(m_nColumns);
  m_fCellHeight = height / static_cast<f32>(m_nRows);
  // Positions are appended below, so those of the last game have to go first or each reset would
  // add to them.
  for (const auto& element : m_elements) element->m_positions.clear();
  try {
    for (u32 row = 0; row < m_nRows; ++row) {
      for (u32 column = 0; column < m_nColumns; ++column) {
        const u32 cell = row * m_nColumns + column;
        i32* slots = Slots(cell);
        // Every slot is emptied before the starting element takes slot 0. m_startGrid is only
        // read, so each reset gives the same layout.
        slots[0] = slots[1] = slots[2] = -1;
        CLabyrintheElement* element = Occupant(m_startGrid[cell].element);
        if (!element) continue;
        slots[0] = static_cast<i32>(element->m_nIndex);
        // Walls occupy their cells but keep no positions.
        if (element->m_nKind != LABYRINTHE_WALL) {
          // Cells are visited row by row, so an element's positions are listed from the top row
          // down and from left to right within a row.
          element->m_positions.push_back({static_cast<i32>(column), static_cast<i32>(row)});
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  // A second pass, because an element that covers several cells has its full list of positions
  // only once the whole grid has been read.
  for (const auto& element : m_elements) {
    element->m_nAnchor = element->FindAnchor();
    if (element->Layout() < 0) return ERR_FAILED;
  }
  // Runs last, when the occupancy and all the positions are those of the new layout.
  UpdateArrows();
  return 0;
}
