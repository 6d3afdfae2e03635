// CObjectsLevelMatch3: the board's rules: dealing, runs, removal, collapse and refill, and the
// search for a move. Every walk stays inside the grid that was dealt (m_nCellColumns x
// m_nCellRows), whatever the settings say later.
#include <cstdint>
#include <utility>

#include "MiniGames/ObjectsLevelMatch3.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The remainder of a by n (n > 0) in 0 .. n - 1, whatever the sign of a.
i32 WrapCell(i32 a, i32 n) { return ((a % n) + n) % n; }

}  // namespace

u32 CObjectsLevelMatch3::RandomKind() {
  return m_nKindOffset + UtilsRandomBelow(m_pSharedInfos, m_nKindCount);
}

i32 CObjectsLevelMatch3::ResetGrid(bool resetScore) {
  // The usual script deals in "OnStart", before the start runs CheckParameters: the board is
  // measured (and the settings checked) here when it was not yet for these settings, so that the
  // first board falls in from above like every later one.
  const bool measured = m_pieces.m_nColumns == m_nGridColumns && m_pieces.m_nRows == m_nGridRows &&
                        m_pieces.m_nImageCount == static_cast<u32>(m_nAtlasColumns) * m_nAtlasRows;
  if (!measured && CheckParameters() < 0) return ERR_FAILED;
  const u32 columns = m_nGridColumns, rows = m_nGridRows, cells = columns * rows;
  auto* grid = static_cast<Match3Cell*>(UTILS_CALLOC(cells, sizeof(Match3Cell)));
  if (!grid) return ERR_FAILED;

  m_bFinished = 0;
  m_nPressedColumn = m_nPressedRow = -1;
  m_nSelectedCell = MATCH3_NO_CELL;
  UtilsRandomSeed(m_pSharedInfos, static_cast<u32>(m_pfnReseedClock ? m_pfnReseedClock() : UtilsRandomTime()));
  UTILS_FREE(m_pGrid);
  m_pGrid = grid;
  m_nGridCells = cells;
  m_nCellColumns = columns;
  m_nCellRows = rows;

  // The next kind after k, within offset .. offset + count - 1.
  auto next = [this](u32 k) { return m_nKindOffset + (k - m_nKindOffset + 1) % m_nKindCount; };
  for (i32 r = 0; r < static_cast<i32>(rows); ++r) {
    for (i32 c = 0; c < static_cast<i32>(columns); ++c) {
      u32 k = RandomKind();
      if (HasRunLeft(c, r, k)) k = next(k);
      if (HasRunAbove(c, r, k)) k = next(k);
      if (HasRunLeft(c, r, k)) k = next(k);
      Match3Cell& cell = m_pGrid[Cell(c, r)];
      cell.m_nKind = static_cast<u16>(k);
      cell.m_nState = MATCH3_FALLING;
      cell.m_fFallOffset = (static_cast<f32>(rows - static_cast<u32>(r)) + 0.5f) * m_pieces.m_fCellHeight;
    }
  }
  // A new game starts from nothing: points still rising from the last game's matches (a room
  // left, or started again in another chapter, within a second of a match) are not paid into
  // it. A new deal of the same game keeps them.
  if (resetScore) {
    m_nScore = 0;
    m_popups.clear();
  }
  m_nPhase = MATCH3_PHASE_FALLING;
  m_fPhaseProgress = 0.0f;
  m_nOperandA = m_nOperandB = -1;
  m_fSlideBackOffset = 0.0f;
  return 0;
}

bool CObjectsLevelMatch3::HasRunLeft(i32 column, i32 row, u32 kind) const {
  return column >= 2 && m_pGrid[Cell(column - 1, row)].m_nKind == kind &&
         m_pGrid[Cell(column - 2, row)].m_nKind == kind;
}

bool CObjectsLevelMatch3::HasRunAbove(i32 column, i32 row, u32 kind) const {
  return row >= 2 && m_pGrid[Cell(column, row - 1)].m_nKind == kind && m_pGrid[Cell(column, row - 2)].m_nKind == kind;
}

// ---- Runs ----------------------------------------------------------------------------------

namespace {

// One line of cells (a row or a column) as the run counters walk it.
struct Line {
  const Match3Cell* grid;
  i32 length;      // cells along the line
  i32 first, step;  // cell index of position 0 and the step between positions
};

// The settled cells of the kind on the two sides of `at` along the line turned by `shift`,
// up to `need` on each side; a side ends at cell a or b, at another kind or past the line's end.
bool CountLineRun(const Line& line, i32 at, i32 shift, i32 need, u32 kind, i32 a, i32 b) {
  i32 counted = 0;
  for (i32 side = -1; side <= 1; side += 2) {
    for (i32 d = 1; d <= need; ++d) {
      const i32 i = at + side * d;
      // The turned line's position i shows the cell at j (the C remainder: a negative j is
      // passed over).
      const i32 j = shift == 0 ? i : shift > 0 ? (i + shift) % line.length : (i + shift + line.length) % line.length;
      if (j < 0 || j >= line.length) continue;
      const i32 index = line.first + j * line.step;
      if (index == a || index == b) break;
      const Match3Cell& cell = line.grid[index];
      if (cell.m_nState != MATCH3_SETTLED) continue;
      const bool past = side < 0 ? i + shift < 0 : i + shift >= line.length;
      if (past || cell.m_nKind != kind) break;
      ++counted;
    }
  }
  return counted >= need;
}

}  // namespace

bool CObjectsLevelMatch3::CountRowRun(i32 column, i32 row, i32 shift, i32 need, u32 kind, i32 a, i32 b) const {
  const Line line{m_pGrid, static_cast<i32>(m_nCellColumns), Cell(0, row), 1};
  return CountLineRun(line, column, shift, need, kind, a, b);
}

bool CObjectsLevelMatch3::CountColumnRun(i32 column, i32 row, i32 shift, i32 need, u32 kind, i32 a, i32 b) const {
  const Line line{m_pGrid, static_cast<i32>(m_nCellRows), column, static_cast<i32>(m_nCellColumns)};
  return CountLineRun(line, row, shift, need, kind, a, b);
}

bool CObjectsLevelMatch3::HasMatchAt(i32 column, i32 row, i32 need, u32 kind, i32 a, i32 b) const {
  return CountRowRun(column, row, 0, need, kind, a, b) || CountColumnRun(column, row, 0, need, kind, a, b);
}

bool CObjectsLevelMatch3::SlideMakesMatch(i32 column, i32 row, i32 shift, i32 need) const {
  const i32 columns = static_cast<i32>(m_nCellColumns), rows = static_cast<i32>(m_nCellRows);
  if (column >= 0) {
    for (i32 i = 0; i < rows; ++i) {
      const i32 p = Cell(column, WrapCell(i + shift, rows));
      const u32 k = m_pGrid[p].m_nKind;
      if (CountColumnRun(column, i, shift, need, k, p, MATCH3_NO_CELL) ||
          CountRowRun(column, i, 0, need, k, p, MATCH3_NO_CELL)) {
        return true;
      }
    }
    return false;
  }
  if (row < 0) return false;
  for (i32 i = 0; i < columns; ++i) {
    const i32 p = Cell(WrapCell(i + shift, columns), row);
    const u32 k = m_pGrid[p].m_nKind;
    if (CountRowRun(i, row, shift, need, k, p, MATCH3_NO_CELL) ||
        CountColumnRun(i, row, 0, need, k, p, MATCH3_NO_CELL)) {
      return true;
    }
  }
  return false;
}

void CObjectsLevelMatch3::RotateColumn(i32 column, i32 n) {
  const i32 rows = static_cast<i32>(m_nCellRows);
  std::vector<Match3Cell> line(static_cast<size_t>(rows));
  for (i32 i = 0; i < rows; ++i) line[static_cast<size_t>(i)] = m_pGrid[Cell(column, i)];
  for (i32 i = 0; i < rows; ++i) m_pGrid[Cell(column, WrapCell(i + n, rows))] = line[static_cast<size_t>(i)];
}

void CObjectsLevelMatch3::RotateRow(i32 row, i32 n) {
  const i32 columns = static_cast<i32>(m_nCellColumns);
  std::vector<Match3Cell> line(static_cast<size_t>(columns));
  for (i32 i = 0; i < columns; ++i) line[static_cast<size_t>(i)] = m_pGrid[Cell(i, row)];
  for (i32 i = 0; i < columns; ++i) m_pGrid[Cell(WrapCell(i + n, columns), row)] = line[static_cast<size_t>(i)];
}

// ---- Removal, collapse and refill ------------------------------------------------------------

u32 CObjectsLevelMatch3::SetCellsState(u32 from, u32 to) {
  u32 changed = 0;
  for (u32 i = 0; i < m_nGridCells; ++i) {
    if (m_pGrid[i].m_nState != from) continue;
    m_pGrid[i].m_nState = to;
    m_pGrid[i].m_fFallOffset = 0.0f;
    ++changed;
  }
  return changed;
}

namespace {

// Marks the runs of one line, walked from position 0; the newly matched cells.
u32 MarkLine(Match3Cell* grid, i32 length, i32 first, i32 step) {
  u32 marked = 0;
  i32 run = 0;
  u32 previous = 0xFFFF;
  for (i32 i = 0; i < length; ++i) {
    const Match3Cell& cell = grid[first + i * step];
    if (cell.m_nState != MATCH3_SETTLED && cell.m_nState != MATCH3_MATCHED) continue;
    if (cell.m_nKind != previous) {
      run = 0;
      previous = cell.m_nKind;
      continue;
    }
    if (++run < 2) continue;
    for (i32 j = i - run; j <= i; ++j) {
      Match3Cell& member = grid[first + j * step];
      if (member.m_nState == MATCH3_MATCHED) continue;
      member.m_nState = MATCH3_MATCHED;
      ++marked;
    }
  }
  return marked;
}

}  // namespace

u32 CObjectsLevelMatch3::MarkMatches() {
  const i32 columns = static_cast<i32>(m_nCellColumns), rows = static_cast<i32>(m_nCellRows);
  u32 marked = 0;
  for (i32 r = 0; r < rows; ++r) marked += MarkLine(m_pGrid, columns, Cell(0, r), 1);
  for (i32 c = 0; c < columns; ++c) marked += MarkLine(m_pGrid, rows, c, columns);
  if (marked != 0) {
    // In 64 bits: large points per match would overflow; the popup pays at most the i32 range.
    const i64 points = static_cast<i64>(m_nPointsPerMatch) * marked;
    AddScorePopup(points > INT32_MAX ? INT32_MAX : points < INT32_MIN ? INT32_MIN : static_cast<i32>(points));
    CheckWin();
  }
  return marked;
}

void CObjectsLevelMatch3::CollapseAndRefill() {
  const i32 columns = static_cast<i32>(m_nCellColumns), rows = static_cast<i32>(m_nCellRows);
  const f32 h = m_pieces.m_fCellHeight;
  for (i32 c = 0; c < columns; ++c) {
    i32 target = rows - 1;
    for (i32 r = rows - 1; r >= 0; --r) {
      Match3Cell& cell = m_pGrid[Cell(c, r)];
      if (cell.m_nState != MATCH3_SETTLED) continue;
      if (r != target) {
        cell.m_fFallOffset = static_cast<f32>(target - r) * h;
        cell.m_nState = MATCH3_FALLING;
        std::swap(cell, m_pGrid[Cell(c, target)]);
      }
      --target;
    }
  }
  for (i32 c = 0; c < columns; ++c) {
    i32 holes = 0;
    for (i32 r = rows - 1; r >= 0; --r) {
      Match3Cell& cell = m_pGrid[Cell(c, r)];
      if (cell.m_nState != MATCH3_MATCHED) continue;
      ++holes;
      cell.m_nState = MATCH3_FALLING;
      cell.m_fFallOffset = static_cast<f32>(holes + r) * h;
      cell.m_nKind = static_cast<u16>(RandomKind());
    }
  }
}

// ---- The search for a move -------------------------------------------------------------------

u16 CObjectsLevelMatch3::CountPossibleMoves() {
  const i32 columns = static_cast<i32>(m_nCellColumns), rows = static_cast<i32>(m_nCellRows);
  for (u32 i = 0; i < m_nGridCells; ++i) m_pGrid[i].m_bMoveMark = 0;
  u32 count = 0;
  auto mark = [this, &count](i32 index) {
    m_pGrid[index].m_bMoveMark = 1;
    ++count;
  };
  // Whether the piece of cell `from` would make a run at cell `at` (the test given).
  using Test = bool (CObjectsLevelMatch3::*)(i32, i32, i32, i32, u32, i32, i32) const;
  auto pair = [&](i32 a, i32 b, Test test) {
    const i32 ac = a % columns, ar = a / columns, bc = b % columns, br = b / columns;
    if (!m_pGrid[b].m_bMoveMark && (this->*test)(ac, ar, 0, 2, m_pGrid[b].m_nKind, a, b)) mark(b);
    if (!m_pGrid[a].m_bMoveMark && (this->*test)(bc, br, 0, 2, m_pGrid[a].m_nKind, a, b)) mark(a);
  };

  if (m_nPlayFlags & (MATCH3_SWITCH | MATCH3_SLIDE_ONE)) {
    auto neighbours = [&](i32 a, i32 b) {
      const i32 ac = a % columns, ar = a / columns, bc = b % columns, br = b / columns;
      if (!m_pGrid[b].m_bMoveMark && HasMatchAt(ac, ar, 2, m_pGrid[b].m_nKind, a, b)) mark(b);
      if (!m_pGrid[a].m_bMoveMark && HasMatchAt(bc, br, 2, m_pGrid[a].m_nKind, a, b)) mark(a);
    };
    for (i32 c = 0; c + 1 < columns; ++c)
      for (i32 r = 0; r < rows; ++r) neighbours(Cell(c, r), Cell(c + 1, r));
    for (i32 c = 0; c < columns; ++c)
      for (i32 r = 0; r + 1 < rows; ++r) neighbours(Cell(c, r), Cell(c, r + 1));
  }
  if ((m_nPlayFlags & MATCH3_SLIDE) && !(m_nPlayFlags & MATCH3_SLIDE_ONE)) {
    for (i32 c = 0; c + 1 < columns; ++c)
      for (i32 r = 0; r < rows; ++r)
        for (i32 k = 1; c + k < columns; ++k) pair(Cell(c, r), Cell(c + k, r), &CObjectsLevelMatch3::CountColumnRun);
    for (i32 c = 0; c < columns; ++c)
      for (i32 r = 0; r + 1 < rows; ++r)
        for (i32 k = 1; r + k < rows; ++k) pair(Cell(c, r), Cell(c, r + k), &CObjectsLevelMatch3::CountRowRun);
    // The ends of a line meet when it turns: its last cell beside its first two, and its first
    // cell beside its last two.
    auto ends = [&](i32 first, i32 second, i32 secondLast, i32 last) {
      const u16 k0 = m_pGrid[first].m_nKind, k1 = m_pGrid[second].m_nKind;
      const u16 kl = m_pGrid[last].m_nKind, kp = m_pGrid[secondLast].m_nKind;
      if (!m_pGrid[last].m_bMoveMark && k0 == k1 && k1 == kl) mark(last);
      if (!m_pGrid[first].m_bMoveMark && kp == kl && kl == k0) mark(first);
    };
    if (rows > 3)
      for (i32 r = 0; r < rows; ++r) ends(Cell(0, r), Cell(1, r), Cell(columns - 2, r), Cell(columns - 1, r));
    if (columns > 3)
      for (i32 c = 0; c < columns; ++c) ends(Cell(c, 0), Cell(c, 1), Cell(c, rows - 2), Cell(c, rows - 1));
  }
  return static_cast<u16>(count);
}
