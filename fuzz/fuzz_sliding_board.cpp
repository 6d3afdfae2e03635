// Fuzz target: any text as a script's description of a sliding-blocks board, then any drags on
// the board dealt from it. One line per request: "g" and a grid size ("4x4"), "s" and a shape,
// "r" and a row, "m" and four bytes (column, row, columns, rows) of a press and a move. However
// the text reads, every block of the grid must stay its shape laid at its anchor inside the grid.
#include <cstdlib>
#include <string>
#include <vector>

#include "Objects/ObjectsLevel.h"
#include "MiniGames/SlidingBoard.h"

namespace {

// Each cell of a block lies on its shape at its anchor, among the block's own cells.
void CheckBlocks(const CSlidingBoard& board) {
  for (i32 r = 0; r < board.Rows(); ++r) {
    for (i32 c = 0; c < board.Columns(); ++c) {
      const SlidingCell* cell = board.GridCell(c, r);
      if (!cell || cell->IsEmpty()) continue;
      if (cell->m_nShape >= board.ShapeCount() ||
          !board.CanPlaceBlockAt(cell->m_nShape, cell->m_nBlock, cell->m_nAnchorColumn, cell->m_nAnchorRow)) {
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  CSlidingBoard board;
  std::vector<std::string> moves;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    const char* rest = line.c_str() + 1;
    if (line[0] == 'g') {
      i32 columns = 0, rows = 0;
      CObjectsLevel::ParseColRow(rest, &columns, &rows);
      board.SetGridSize(columns, rows);
    } else if (line[0] == 's') {
      board.AddShape(rest);
    } else if (line[0] == 'r') {
      board.AddRow(rest);
    } else if (line[0] == 'm' && line.size() >= 5) {
      moves.push_back(line.substr(1));
    }
  }
  if (!board.Validate(16) || !board.Reset()) return 0;
  CheckBlocks(board);
  for (const std::string& m : moves) {
    const i32 column = static_cast<i8>(m[0]), row = static_cast<i8>(m[1]);
    const SlidingLimits limits = board.DragLimits(column, row);
    if (limits.minX > 0 || limits.minY > 0 || limits.maxX < 0 || limits.maxY < 0) std::abort();
    // Within the limits a move must be taken; beyond them it may be refused, never misplaced.
    const i32 columns = static_cast<i8>(m[2]), rows = static_cast<i8>(m[3]);
    const bool within = rows == 0 ? limits.minX <= columns && columns <= limits.maxX && columns != 0
                                  : columns == 0 && limits.minY <= rows && rows <= limits.maxY;
    if (board.MoveBlock(column, row, columns, rows) != within && within) std::abort();
    CheckBlocks(board);
    board.IsSolved();
  }
  return 0;
}
