// CObjectsLevelSliding: the board drawn as its tiles.
#include "MiniGames/ObjectsLevelSliding.h"

i32 CObjectsLevelSliding::DrawElement(u32 item) {
  if (!m_Board.HasGrid() || static_cast<i32>(item) != m_nBoardElement) return CObjectsLevel::DrawElement(item);
  // The tiles go through the board item's own matrix, the one the pointer is read through, so
  // that a tile is pressed where it is seen wherever the board stands.
  const f32* board = GetElement(item)->m_mFinal;
  const i32 dragCell = m_nDragCellX >= 0 ? m_nDragCellX : m_nDragCellY;
  const SlidingCell* dragged =
      dragCell >= 0 ? m_Board.GridCell(dragCell % m_Board.Columns(), dragCell / m_Board.Columns()) : nullptr;
  for (i32 c = 0; c < m_Board.Columns(); ++c) {
    for (i32 r = 0; r < m_Board.Rows(); ++r) {
      const SlidingCell* cell = m_Board.GridCell(c, r);
      // Once skipped, the key block has left the board.
      if (cell->IsEmpty() || (m_bFinished && (cell->m_nFlags & SLIDING_KEY))) continue;
      f32 x = m_Pieces.CellCentreX(c), y = m_Pieces.CellCentreY(r);
      if (dragged && !dragged->IsEmpty() && cell->m_nBlock == dragged->m_nBlock) x += m_fDragX, y += m_fDragY;
      m_Pieces.Draw(static_cast<u32>(cell->m_nImage), board, x, y, 1.0f, 0xFFFFFFFF);
    }
  }
  return 0;
}
