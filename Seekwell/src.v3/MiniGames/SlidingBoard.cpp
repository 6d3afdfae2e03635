// CSlidingBoard: the board texts, their check, the free lines, the moves and the win test.
#include "MiniGames/SlidingBoard.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Managers/ManagerState.h"

namespace {

// The comma-separated tokens of a text, blanks around each dropped (blanks inside stay, and
// make the token unreadable).
std::vector<std::string> Tokens(const char* text) {
  // Starting with one empty token makes n commas give n + 1 tokens. Even the empty text gives one,
  // so AddShape may read tokens[0] unchecked.
  std::vector<std::string> tokens(1);
  for (const char* p = text; *p; ++p) {
    if (*p == ',') tokens.emplace_back();
    else tokens.back() += *p;
  }
  for (std::string& token : tokens) {
    const size_t first = token.find_first_not_of(" \t");
    // A token of blanks alone has no first character to cut from and becomes empty, which the
    // readers below refuse.
    token = first == std::string::npos ? std::string() : token.substr(first, token.find_last_not_of(" \t") - first + 1);
  }
  return tokens;
}

// A whole decimal number of *p with an optional '-', at most `limit` in size; *p moves past it.
bool ReadBoardNumber(const char** p, i32 limit, i32* out) {
  // Reading goes through a copy of the position, so on failure neither *p nor *out has changed.
  const char* q = *p;
  const bool negative = *q == '-';
  if (negative) ++q;
  if (*q < '0' || *q > '9') return false;
  i32 value = 0;
  for (; *q >= '0' && *q <= '9'; ++q) {
    value = value * 10 + (*q - '0');
    // Testing after each digit keeps the number from overflowing, however long the text: with a
    // limit of 0x7FFF, value never passes 327679 before it is refused.
    if (value > limit) return false;
  }
  *out = negative ? -value : value;
  *p = q;
  return true;
}

// "dx:dy", each within the grid's size.
bool ReadOffset(const std::string& token, i16* dx, i16* dy) {
  const char* p = token.c_str();
  i32 x = 0, y = 0;
  constexpr i32 kLimit = SLIDING_MAX_GRID - 1;
  // The closing test of *p refuses anything left after the second number, so "1:2x" and "1:2:3"
  // fail. With a grid limit of 64, each offset may run from -63 to 63.
  if (!ReadBoardNumber(&p, kLimit, &x) || *p++ != ':' || !ReadBoardNumber(&p, kLimit, &y) || *p) return false;
  *dx = static_cast<i16>(x);
  *dy = static_cast<i16>(y);
  return true;
}

// "." or "image/shape/block", then the marks "k" and "t".
bool ReadCell(const std::string& token, SlidingCell* cell) {
  const char* p = token.c_str();
  *cell = SlidingCell{};
  // A "." leaves the default cell, whose image is -1, and goes on to the marks.
  if (*p == '.') {
    ++p;
  } else {
    i32 image = 0, shape = 0, block = 0;
    // ReadBoardNumber would take a '-', so it is refused ahead of each number. An image of -1
    // would read as an empty cell, and a negative block id could not index the tables in Validate.
    if (*p == '-' || !ReadBoardNumber(&p, 0x7FFF, &image) || *p++ != '/' || *p == '-' ||
        !ReadBoardNumber(&p, SLIDING_MAX_SHAPES - 1, &shape) || *p++ != '/' || *p == '-' ||
        !ReadBoardNumber(&p, 0x7FFF, &block)) {
      return false;
    }
    cell->m_nImage = static_cast<i16>(image);
    cell->m_nShape = static_cast<u16>(shape);
    cell->m_nBlock = static_cast<i16>(block);
  }
  // Marks are or-ed in, so their order is free: "0/1/2kt" equals "0/1/2tk". On an empty cell "k"
  // falls through to the refusal, because a key mark belongs to a block.
  for (; *p; ++p) {
    if (*p == 'k' && !cell->IsEmpty()) cell->m_nFlags |= SLIDING_KEY;
    else if (*p == 't') cell->m_nFlags |= SLIDING_TARGET;
    else return false;
  }
  return true;
}

// Row-major order of offsets and cells: the row first, then the column.
bool Before(i32 c1, i32 r1, i32 c2, i32 r2) { return r1 != r2 ? r1 < r2 : c1 < c2; }

}  // namespace

// ---- The board a script describes ----

bool CSlidingBoard::SetGridSize(i32 columns, i32 rows) {
  if (columns < 1 || rows < 1 || columns > static_cast<i32>(SLIDING_MAX_GRID) ||
      rows > static_cast<i32>(SLIDING_MAX_GRID)) {
    return false;
  }
  m_nColumns = static_cast<u16>(columns);
  m_nRows = static_cast<u16>(rows);
  // Cells name shapes by their index in m_aShapes, so rows and shapes of the former board are
  // dropped together.
  m_nRowsRead = 0;
  m_bValid = false;
  m_aShapes.clear();
  // The layout has its full size from the start, so AddRow only copies into place and the row
  // count is kept apart in m_nRowsRead.
  m_aLayout.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), SlidingCell{});
  m_aGrid.clear();
  return true;
}

bool CSlidingBoard::AddShape(const char* text) {
  // Zero columns means SetGridSize has not succeeded yet. A shape's index is its order of adding,
  // and that index is what a cell's "image/shape/block" refers to.
  if (!text || m_nColumns == 0 || m_aShapes.size() >= SLIDING_MAX_SHAPES) return false;
  const std::vector<std::string> tokens = Tokens(text);
  SlidingShape shape;
  if (tokens[0] == "x") shape.m_nMoveFlags = SLIDING_MOVE_X;
  else if (tokens[0] == "y") shape.m_nMoveFlags = SLIDING_MOVE_Y;
  else if (tokens[0] == "xy") shape.m_nMoveFlags = SLIDING_MOVE_X | SLIDING_MOVE_Y;
  else if (tokens[0] != "none") return false;
  // A shape with more offsets than the grid has cells could never be laid. The bound, at most 64 x
  // 64 = 4096, also keeps the count within the u16 of OffsetCount.
  if (tokens.size() < 2 || tokens.size() - 1 > static_cast<size_t>(m_nColumns) * m_nRows) return false;
  bool hasAnchor = false;
  for (size_t i = 1; i < tokens.size(); ++i) {
    i16 dx = 0, dy = 0;
    if (!ReadOffset(tokens[i], &dx, &dy)) return false;
    // Offsets must be distinct because Validate compares their number with the block's cells:
    // "0:0,0:0" would ask for two cells where only one can exist.
    for (size_t j = 0; j < shape.m_aOffsets.size(); j += 2) {
      if (shape.m_aOffsets[j] == dx && shape.m_aOffsets[j + 1] == dy) return false;
    }
    hasAnchor = hasAnchor || (dx == 0 && dy == 0);
    shape.m_aOffsets.push_back(dx);
    shape.m_aOffsets.push_back(dy);
  }
  // With 0:0 among the offsets, the anchor of a block that fits is itself a grid cell. DragLimits
  // relies on this when it stops its scans at the grid's edges.
  if (!hasAnchor) return false;
  m_aShapes.push_back(std::move(shape));
  // The description has changed, so Reset refuses to deal until Validate has run again.
  m_bValid = false;
  return true;
}

bool CSlidingBoard::AddRow(const char* text) {
  if (!text || m_nRowsRead >= m_nRows) return false;
  const std::vector<std::string> tokens = Tokens(text);
  if (tokens.size() != m_nColumns) return false;
  // The row is read into a buffer first, so a bad cell in the middle leaves the layout and
  // m_nRowsRead as they were.
  std::vector<SlidingCell> row(m_nColumns);
  for (u16 c = 0; c < m_nColumns; ++c) {
    if (!ReadCell(tokens[c], &row[c])) return false;
  }
  std::copy(row.begin(), row.end(), m_aLayout.begin() + static_cast<size_t>(m_nRowsRead) * m_nColumns);
  ++m_nRowsRead;
  m_bValid = false;
  return true;
}

bool CSlidingBoard::Validate(u32 atlasImages) {
  m_bValid = false;
  if (m_nColumns == 0 || m_nRowsRead != m_nRows) return false;
  // Each block's first cell in row-major order lies on its shape's first offset in that order.
  std::vector<u8> seen(0x8000, 0);
  // The first cell met of each block settles the anchor and checks the whole block; its later
  // cells are skipped through `seen`.
  for (size_t i = 0; i < m_aLayout.size(); ++i) {
    SlidingCell& cell = m_aLayout[i];
    if (cell.IsEmpty()) continue;
    // This stands before the `seen` test so that each filled cell has its image checked, and the
    // shape index is known to be in range before m_aShapes is read.
    if (static_cast<u32>(cell.m_nImage) >= atlasImages || cell.m_nShape >= m_aShapes.size()) return false;
    if (seen[static_cast<u16>(cell.m_nBlock)]) continue;
    seen[static_cast<u16>(cell.m_nBlock)] = 1;
    const i32 column = static_cast<i32>(i % m_nColumns), row = static_cast<i32>(i / m_nColumns);
    const SlidingShape& shape = m_aShapes[cell.m_nShape];
    // The first offset in row-major order need not be 0:0. For offsets 0:0 and 0:-1 it is (0, -1),
    // so a block first met at column 3, row 2 has its anchor at (3, 3).
    i32 fx = shape.m_aOffsets[0], fy = shape.m_aOffsets[1];
    for (size_t k = 2; k < shape.m_aOffsets.size(); k += 2) {
      if (Before(shape.m_aOffsets[k], shape.m_aOffsets[k + 1], fx, fy)) fx = shape.m_aOffsets[k], fy = shape.m_aOffsets[k + 1];
    }
    const i32 ax = column - fx, ay = row - fy;
    if (ax < 0 || ay < 0 || ax >= m_nColumns || ay >= m_nRows) return false;
    // The shape at the anchor covers cells of this block only, alike in shape and key mark...
    for (size_t k = 0; k < shape.m_aOffsets.size(); k += 2) {
      const i32 c = ax + shape.m_aOffsets[k], r = ay + shape.m_aOffsets[k + 1];
      if (c < 0 || r < 0 || c >= m_nColumns || r >= m_nRows) return false;
      SlidingCell& part = m_aLayout[static_cast<size_t>(r) * m_nColumns + static_cast<size_t>(c)];
      if (part.IsEmpty() || part.m_nBlock != cell.m_nBlock || part.m_nShape != cell.m_nShape ||
          (part.m_nFlags & SLIDING_KEY) != (cell.m_nFlags & SLIDING_KEY)) {
        return false;
      }
      // Anchors are written while the check still runs, so a later failure leaves some of them
      // set.
      part.m_nAnchorColumn = static_cast<u16>(ax);
      part.m_nAnchorRow = static_cast<u16>(ay);
    }
    // ...and the block has no other cell.
    size_t cells = 0;
    // The shape's distinct offsets have all been found on this block, so an equal count proves
    // there is no stray cell. A two-cell shape whose block id turns up on a third cell counts 3
    // and fails.
    for (const SlidingCell& other : m_aLayout) cells += !other.IsEmpty() && other.m_nBlock == cell.m_nBlock;
    if (cells != shape.OffsetCount()) return false;
  }
  m_bValid = true;
  return true;
}

std::vector<u8> CSlidingBoard::ImageTable(u32 atlasImages) const {
  std::vector<u8> table(atlasImages, 0);
  for (const SlidingCell& cell : m_aLayout) {
    // An image beyond the table is passed over, so the table can be made before Validate. Its one
    // byte per image is the form CPieceMesh::Build takes as `used`.
    if (!cell.IsEmpty() && static_cast<u32>(cell.m_nImage) < atlasImages) table[static_cast<u32>(cell.m_nImage)] = 1;
  }
  return table;
}

// ---- Play ----

bool CSlidingBoard::Reset() {
  // The grid takes over the anchors that Validate wrote into the layout, and dragging and moving
  // start from them.
  if (!m_bValid) return false;
  m_aGrid = m_aLayout;
  return true;
}

const SlidingCell* CSlidingBoard::GridCell(i32 column, i32 row) const {
  // Signed arguments let callers pass positions off any edge and get null, which CanPlaceBlockAt
  // counts as not fitting.
  if (m_aGrid.empty() || column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows) return nullptr;
  return &m_aGrid[static_cast<size_t>(row) * m_nColumns + static_cast<size_t>(column)];
}

const SlidingCell* CSlidingBoard::LayoutCell(i32 column, i32 row) const {
  if (m_aLayout.empty() || column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows) return nullptr;
  return &m_aLayout[static_cast<size_t>(row) * m_nColumns + static_cast<size_t>(column)];
}

bool CSlidingBoard::CanPlaceBlockAt(u16 shape, i16 block, i32 column, i32 row) const {
  if (shape >= m_aShapes.size()) return false;
  const std::vector<i16>& offsets = m_aShapes[shape].m_aOffsets;
  for (size_t k = 0; k < offsets.size(); k += 2) {
    const SlidingCell* cell = GridCell(column + offsets[k], row + offsets[k + 1]);
    // The block's own cells count as free, since it leaves them as it moves: a block two cells
    // wide that moves one to the right lands on its own right half.
    if (!cell || (!cell->IsEmpty() && cell->m_nBlock != block)) return false;
  }
  return true;
}

SlidingLimits CSlidingBoard::DragLimits(i32 column, i32 row) const {
  SlidingLimits limits;
  const SlidingCell* cell = GridCell(column, row);
  if (!cell || cell->IsEmpty() || cell->m_nShape >= m_aShapes.size()) return limits;
  const i32 ax = cell->m_nAnchorColumn, ay = cell->m_nAnchorRow;
  const u8 moves = m_aShapes[cell->m_nShape].m_nMoveFlags;
  // The scans move the anchor, not the pressed cell, so pressing any cell of a block gives the
  // same limits.
  auto fits = [&](i32 c, i32 r) { return CanPlaceBlockAt(cell->m_nShape, cell->m_nBlock, c, r); };
  if (moves & SLIDING_MOVE_X) {
    // One step at a time, ending at the first misfit, so no block is jumped over. With the anchor
    // at column 3, fits at 2 and 1 and none at 0, minX becomes -2.
    for (i32 s = ax - 1; s >= 0 && fits(s, ay); --s) --limits.minX;
    for (i32 s = ax + 1; s < m_nColumns && fits(s, ay); ++s) ++limits.maxX;
  }
  // Each axis is measured from the block's present place, so the two ranges do not promise that a
  // move along both at once fits.
  if (moves & SLIDING_MOVE_Y) {
    for (i32 s = ay - 1; s >= 0 && fits(ax, s); --s) --limits.minY;
    for (i32 s = ay + 1; s < m_nRows && fits(ax, s); ++s) ++limits.maxY;
  }
  return limits;
}

// Only the destination is tested, not the cells on the way nor the shape's move flags; DragLimits
// is what accounts for those.
bool CSlidingBoard::MoveBlock(i32 column, i32 row, i32 columns, i32 rows) {
  const SlidingCell* pressed = GridCell(column, row);
  if (!pressed || pressed->IsEmpty() || (columns == 0 && rows == 0)) return false;
  // Taken by value because `pressed` points into m_aGrid, which is rewritten below.
  const SlidingCell moved = *pressed;
  // A deal between the press and the release may have changed the grid: the block moves only
  // where it fits now.
  if (!CanPlaceBlockAt(moved.m_nShape, moved.m_nBlock, moved.m_nAnchorColumn + columns, moved.m_nAnchorRow + rows)) {
    return false;
  }
  // Old and new places may overlap, so the cells are read from a copy. Moving columns 2 and 3 by
  // one in place would overwrite column 3 before it was read.
  const std::vector<SlidingCell> copy = m_aGrid;
  for (SlidingCell& cell : m_aGrid) {
    if (cell.IsEmpty() || cell.m_nBlock != moved.m_nBlock) continue;
    // The emptied cell gets default numbers and keeps at most its target bit, the form
    // GridMatchesLayout expects of an empty cell.
    const u16 flags = static_cast<u16>(cell.m_nFlags & ~SLIDING_KEY);
    cell = SlidingCell{};
    cell.m_nFlags = flags;
  }
  for (size_t i = 0; i < copy.size(); ++i) {
    if (copy[i].IsEmpty() || copy[i].m_nBlock != moved.m_nBlock) continue;
    const i32 c = static_cast<i32>(i % m_nColumns) + columns, r = static_cast<i32>(i / m_nColumns) + rows;
    // The index stays in range because the block's cells are its shape at its anchor, and
    // CanPlaceBlockAt has tested each of them at the new place.
    SlidingCell& target = m_aGrid[static_cast<size_t>(r) * m_nColumns + static_cast<size_t>(c)];
    // The whole cell is copied, its target bit included, so target bits in the grid travel with
    // blocks. IsSolved therefore reads targets from the layout.
    target = copy[i];
    target.m_nAnchorColumn = static_cast<u16>(target.m_nAnchorColumn + columns);
    target.m_nAnchorRow = static_cast<u16>(target.m_nAnchorRow + rows);
  }
  return true;
}

bool CSlidingBoard::IsSolved() const {
  // An undealt board has no grid cells to compare and gives true, so the answer has meaning only
  // after a deal.
  for (size_t i = 0; i < m_aLayout.size() && i < m_aGrid.size(); ++i) {
    if ((m_aLayout[i].m_nFlags & SLIDING_TARGET) && !(m_aGrid[i].m_nFlags & SLIDING_KEY)) return false;
  }
  return true;
}

// ---- Saved state ----

namespace {

constexpr u16 kCellFlags = SLIDING_KEY | SLIDING_TARGET;
// Image, shape, block and flags at two bytes each; layout cells are saved without their anchor.
constexpr u32 kLayoutCellBytes = 8;

// A cell's numbers and marks; a grid cell carries its anchor first.
bool PutCell(CUtilsStreamChunk* chunk, const SlidingCell& cell, bool anchor) {
  // The && chain fixes the order of the fields, and GetCell must read them in the same order.
  // Layout anchors are left out because Validate works them out again.
  return (!anchor || (ChunkPut(chunk, cell.m_nAnchorColumn) && ChunkPut(chunk, cell.m_nAnchorRow))) &&
         ChunkPut(chunk, cell.m_nImage) && ChunkPut(chunk, cell.m_nShape) && ChunkPut(chunk, cell.m_nBlock) &&
         ChunkPut(chunk, cell.m_nFlags);
}

bool GetCell(CUtilsStreamChunk* chunk, SlidingCell* cell, bool anchor) {
  return (!anchor || (ChunkGet(chunk, &cell->m_nAnchorColumn) && ChunkGet(chunk, &cell->m_nAnchorRow))) &&
         ChunkGet(chunk, &cell->m_nImage) && ChunkGet(chunk, &cell->m_nShape) && ChunkGet(chunk, &cell->m_nBlock) &&
         ChunkGet(chunk, &cell->m_nFlags);
}

// A layout cell as a row's text makes it: empty without a key mark, or a block's cell whose
// numbers the text could hold.
bool PlainCell(const SlidingCell& cell) {
  if (cell.m_nFlags & ~kCellFlags) return false;
  // IsEmpty looks at the image alone, so the other numbers are compared with their defaults here.
  if (cell.IsEmpty()) return cell.m_nShape == 0xFFFF && cell.m_nBlock == -1 && !(cell.m_nFlags & SLIDING_KEY);
  // Images below -1 are not empty by IsEmpty and are refused here. Block ids must not be negative
  // because they index tables of 0x8000 entries.
  return cell.m_nImage >= 0 && cell.m_nShape < SLIDING_MAX_SHAPES && cell.m_nBlock >= 0;
}

// A shape as "sliding_shape" takes it: 1 to `cells` offsets within the grid's reach, none twice,
// 0:0 among them.
bool GetShape(CUtilsStreamChunk* chunk, size_t cells, SlidingShape* shape) {
  u16 count = 0;
  if (!ChunkGet(chunk, &shape->m_nMoveFlags) || !ChunkGet(chunk, &count)) return false;
  // An offset pair takes four bytes, so the count is held against the chunk's length before the
  // vector is sized by it.
  if ((shape->m_nMoveFlags & ~(SLIDING_MOVE_X | SLIDING_MOVE_Y)) || count == 0 || count > cells ||
      u64{count} * 4 > chunk->GetDataLength()) {
    return false;
  }
  shape->m_aOffsets.resize(size_t{count} * 2);
  if (!chunk->Read(shape->m_aOffsets.data(), 2, u32{count} * 2)) return false;
  constexpr i32 kReach = SLIDING_MAX_GRID - 1;
  bool hasAnchor = false;
  for (size_t k = 0; k < shape->m_aOffsets.size(); k += 2) {
    const i16 dx = shape->m_aOffsets[k], dy = shape->m_aOffsets[k + 1];
    // The script's range and the rules of AddShape are applied again, since Validate takes them
    // for granted.
    if (dx < -kReach || dx > kReach || dy < -kReach || dy > kReach) return false;
    for (size_t j = 0; j < k; j += 2) {
      if (shape->m_aOffsets[j] == dx && shape->m_aOffsets[j + 1] == dy) return false;
    }
    hasAnchor = hasAnchor || (dx == 0 && dy == 0);
  }
  return hasAnchor;
}

}  // namespace

bool CSlidingBoard::SaveState(CUtilsStreamChunk* chunk) const {
  const u16 shapes = ShapeCount();
  // Once a write fails, or without a chunk, `written` stays false and the remaining writes are
  // skipped; what was already written stays in the chunk.
  bool written = chunk && ChunkPut(chunk, m_nColumns) && ChunkPut(chunk, m_nRows) && ChunkPut(chunk, m_nRowsRead) &&
                 ChunkPut(chunk, shapes);
  for (const SlidingShape& shape : m_aShapes) {
    const u16 count = shape.OffsetCount();
    written = written && ChunkPut(chunk, shape.m_nMoveFlags) && ChunkPut(chunk, count) &&
              chunk->Write(shape.m_aOffsets.data(), 2, u32{count} * 2);
  }
  for (const SlidingCell& cell : m_aLayout) written = written && PutCell(chunk, cell, false);
  // This byte tells LoadState whether grid cells follow. m_bValid is not saved.
  const u8 dealt = HasGrid() ? 1 : 0;
  written = written && ChunkPut(chunk, dealt);
  for (const SlidingCell& cell : m_aGrid) written = written && PutCell(chunk, cell, true);
  return written;
}

bool CSlidingBoard::LoadState(CUtilsStreamChunk* chunk, u32 atlasImages) {
  // Read whole into a board of its own and checked before anything is kept.
  CSlidingBoard board;
  u16 columns = 0, rows = 0, rowsRead = 0, shapes = 0;
  if (!chunk || !ChunkGet(chunk, &columns) || !ChunkGet(chunk, &rows) || !ChunkGet(chunk, &rowsRead) ||
      !ChunkGet(chunk, &shapes)) {
    return false;
  }
  const size_t cells = size_t{columns} * rows;
  // A board never given a size is saved as 0 x 0 and may have no shapes. Otherwise the least
  // possible size is tested before anything is allocated: 4 x 4 cells with 2 shapes need at least
  // 16 x 8 + 2 x 3 = 134 bytes.
  if ((columns == 0) != (rows == 0) || rowsRead > rows || shapes > (cells ? SLIDING_MAX_SHAPES : 0) ||
      cells * kLayoutCellBytes + size_t{shapes} * 3 > chunk->GetDataLength()) {
    return false;
  }
  if (cells != 0 && !board.SetGridSize(columns, rows)) return false;
  // Set after SetGridSize, which puts the count back to 0.
  board.m_nRowsRead = rowsRead;
  board.m_aShapes.resize(shapes);
  for (SlidingShape& shape : board.m_aShapes) {
    if (!GetShape(chunk, cells, &shape)) return false;
  }
  for (SlidingCell& cell : board.m_aLayout) {
    if (!GetCell(chunk, &cell, false) || !PlainCell(cell)) return false;
  }
  // A board loaded without a grid is not marked valid, so Validate must run before Reset can deal.
  u8 dealt = 0;
  if (!ChunkGet(chunk, &dealt) || dealt > 1) return false;
  if (dealt) {
    // A dealt board passed the check of the deal: the grid stands on a valid layout.
    if (!board.Validate(atlasImages)) return false;
    // Validate refuses a board without columns, so `cells` is above 0 here and HasGrid holds after
    // the load.
    board.m_aGrid.resize(cells);
    for (SlidingCell& cell : board.m_aGrid) {
      if (!GetCell(chunk, &cell, true)) return false;
    }
    // Grid cells were read unchecked; this compares them with the layout before the board is kept.
    if (!board.GridMatchesLayout()) return false;
  }
  *this = std::move(board);
  return true;
}

bool CSlidingBoard::GridMatchesLayout() const {
  // A block's move: from its first cell in the layout to its first cell in the grid (row-major
  // order, which a whole move keeps).
  std::vector<i32> first(0x8000, -1), moved(0x8000, -1);
  size_t filled = 0;
  // Needs a grid as large as the layout and a layout that passed Validate: cells are paired by
  // index, and block ids and shape numbers are used as indices.
  for (size_t i = 0; i < m_aGrid.size(); ++i) {
    const SlidingCell& layout = m_aLayout[i];
    if (!layout.IsEmpty() && first[static_cast<u16>(layout.m_nBlock)] < 0) {
      first[static_cast<u16>(layout.m_nBlock)] = static_cast<i32>(i);
    }
    const SlidingCell& grid = m_aGrid[i];
    if (grid.IsEmpty()) {
      const SlidingCell empty;
      if (grid.m_nAnchorColumn != empty.m_nAnchorColumn || grid.m_nAnchorRow != empty.m_nAnchorRow ||
          grid.m_nShape != empty.m_nShape || grid.m_nBlock != empty.m_nBlock || (grid.m_nFlags & ~SLIDING_TARGET)) {
        return false;
      }
      continue;
    }
    // The sign is tested before the block id becomes an index.
    if (grid.m_nBlock < 0 || (grid.m_nFlags & ~kCellFlags)) return false;
    ++filled;
    if (moved[static_cast<u16>(grid.m_nBlock)] < 0) moved[static_cast<u16>(grid.m_nBlock)] = static_cast<i32>(i);
  }
  // Each layout cell is found moved alike with its block; then no other grid cell is filled.
  size_t blockCells = 0;
  const i32 columns = m_nColumns;
  for (size_t i = 0; i < m_aLayout.size(); ++i) {
    const SlidingCell& layout = m_aLayout[i];
    if (layout.IsEmpty()) continue;
    ++blockCells;
    const i32 from = first[static_cast<u16>(layout.m_nBlock)], to = moved[static_cast<u16>(layout.m_nBlock)];
    if (to < 0) return false;
    // Indices are split into column and row before subtracting. With 5 columns, a block going from
    // index 6 (1, 1) to 13 (3, 2) has moved by dx = 2, dy = 1, which needs both move flags.
    const i32 dx = to % columns - from % columns, dy = to / columns - from / columns;
    const u8 moves = m_aShapes[layout.m_nShape].m_nMoveFlags;
    if ((dx != 0 && !(moves & SLIDING_MOVE_X)) || (dy != 0 && !(moves & SLIDING_MOVE_Y))) return false;
    // Column and row go in separately, so a cell pushed past the right edge gives null instead of
    // wrapping into the next row.
    const SlidingCell* grid = GridCell(static_cast<i32>(i) % columns + dx, static_cast<i32>(i) / columns + dy);
    if (!grid || grid->m_nImage != layout.m_nImage || grid->m_nShape != layout.m_nShape ||
        grid->m_nBlock != layout.m_nBlock || (grid->m_nFlags & SLIDING_KEY) != (layout.m_nFlags & SLIDING_KEY) ||
        grid->m_nAnchorColumn != layout.m_nAnchorColumn + dx || grid->m_nAnchorRow != layout.m_nAnchorRow + dy) {
      return false;
    }
  }
  // Layout cells match distinct grid cells: one block shares one offset, and different blocks
  // differ in id. Equal counts therefore leave no filled grid cell unmatched.
  return filled == blockCells;
}
