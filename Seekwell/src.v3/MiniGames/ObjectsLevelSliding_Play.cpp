// CObjectsLevelSliding: the drag of a block under the pointer.
#include "MiniGames/ObjectsLevelSliding.h"

#include <cmath>
#include <cstring>

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

f32 Clamp(f32 value, f32 low, f32 high) { return value < low ? low : value > high ? high : value; }

}  // namespace

// The negative test comes before the unsigned comparison, since -1 cast to u32 would be a huge
// index. LocalPoint casts the index without testing it, so the handlers ask this first.
bool CObjectsLevelSliding::BoardReady() const {
  return m_Board.HasGrid() && m_nBoardElement >= 0 && static_cast<u32>(m_nBoardElement) < m_nElementCount;
}

void CObjectsLevelSliding::LocalPoint(f32 x, f32 y, f32* lx, f32* ly) {
  // Through the inverse of the matrix the tiles are drawn with, so that the cell pressed is the
  // cell shown under the pointer wherever the board stands.
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  f32 inverse[16];
  // The inversion overwrites its argument, so it works on a copy; the item's own matrix is still
  // needed to draw the tiles.
  std::memcpy(inverse, GetElement(static_cast<u32>(m_nBoardElement))->m_mFinal, sizeof(inverse));
  math->InvertInPlace(inverse);
  vec3 local;
  math->Vec3TransformCoord(&local, x, y, 0.0f, inverse);
  *lx = local.x;
  *ly = local.y;
}

bool CObjectsLevelSliding::OverOtherItem(f32 x, f32 y) {
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  return PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) == 0 &&
         pick.m_nElement != static_cast<u32>(m_nBoardElement);
}

void CObjectsLevelSliding::EndDrag() {
  // Indexes go back to -1 rather than 0, because 0 is the top left cell.
  m_nDragCellX = m_nDragCellY = -1;
  m_nPressedColumn = m_nPressedRow = -1;
  m_fDragX = m_fDragY = 0.0f;
  m_vLastPoint[0] = m_vLastPoint[1] = m_vLastPoint[2] = 0.0f;
  m_fMinX = m_fMinY = m_fMaxX = m_fMaxY = 0.0f;
}

i32 CObjectsLevelSliding::OnPointerDown(f32 x, f32 y, u8 flag) {
  if (!BoardReady() || OverOtherItem(x, y)) return CObjectsBase::OnPointerDown(x, y, flag);
  f32 lx = 0.0f, ly = 0.0f;
  LocalPoint(x, y, &lx, &ly);
  m_nDragCellX = m_nDragCellY = -1;
  m_nPressedColumn = m_nPressedRow = -1;
  m_fMinX = m_fMinY = m_fMaxX = m_fMaxY = 0.0f;
  i32 column = -1, row = -1;
  const bool hit = m_Pieces.CellFromPoint(lx, ly, &column, &row);
  if (hit) {
    m_nPressedColumn = column;
    m_nPressedRow = row;
    const SlidingLimits limits = m_Board.DragLimits(column, row);
    // The limits come in whole cells and are kept in local units, like the drag itself: with cells
    // 50 wide, limits of -1 and 2 let m_fDragX run from -50 to 100.
    m_fMinX = static_cast<f32>(limits.minX) * m_Pieces.m_fCellWidth;
    m_fMaxX = static_cast<f32>(limits.maxX) * m_Pieces.m_fCellWidth;
    m_fMinY = static_cast<f32>(limits.minY) * m_Pieces.m_fCellHeight;
    m_fMaxY = static_cast<f32>(limits.maxY) * m_Pieces.m_fCellHeight;
    // On a board of 4 columns, row 1 and column 2 give 6; the readers undo it with 6 % 4 = 2 and 6
    // / 4 = 1. A block free both ways keeps both indexes until a move settles the axis.
    const i32 index = row * m_Board.Columns() + column;
    if (m_fMinX != 0.0f || m_fMaxX != 0.0f) m_nDragCellX = index;
    if (m_fMinY != 0.0f || m_fMaxY != 0.0f) m_nDragCellY = index;
  }
  m_fDragX = m_fDragY = 0.0f;
  m_vLastPoint[0] = lx, m_vLastPoint[1] = ly, m_vLastPoint[2] = 0.0f;
  return hit ? 0 : CObjectsBase::OnPointerDown(x, y, flag);
}

i32 CObjectsLevelSliding::OnPointerMove(f32 x, f32 y, u8 flag) {
  if (!BoardReady()) return CObjectsBase::OnPointerMove(x, y, flag);
  f32 lx = 0.0f, ly = 0.0f;
  LocalPoint(x, y, &lx, &ly);
  const f32 dx = lx - m_vLastPoint[0], dy = ly - m_vLastPoint[1];
  // Kept even when nothing is dragged, so that each step is measured from the previous pointer
  // point and not from the press.
  m_vLastPoint[0] = lx, m_vLastPoint[1] = ly;
  const i32 dragCell = m_nDragCellX >= 0 ? m_nDragCellX : m_nDragCellY;
  if (dragCell < 0) return 0;
  const SlidingCell* cell = m_Board.GridCell(dragCell % m_Board.Columns(), dragCell / m_Board.Columns());
  const u8 moves = cell && !cell->IsEmpty() ? m_Board.Shape(cell->m_nShape).m_nMoveFlags : 0;
  // Across needs a step wider than it is high; a tie falls to the second branch. Each branch
  // clears the other's index, which locks the axis until the release.
  if ((m_fMinX != 0.0f || m_fMaxX != 0.0f) && (moves & SLIDING_MOVE_X) && std::fabs(dy) < std::fabs(dx) &&
      m_nDragCellX >= 0) {
    // The clamped sum is what is stored, so the overshoot is forgotten and the block turns back as
    // soon as the pointer does.
    m_fDragX = Clamp(m_fDragX + dx, m_fMinX, m_fMaxX);
    m_nDragCellY = -1;
  } else if ((m_fMinY != 0.0f || m_fMaxY != 0.0f) && (moves & SLIDING_MOVE_Y) && m_nDragCellY >= 0) {
    m_fDragY = Clamp(m_fDragY + dy, m_fMinY, m_fMaxY);
    m_nDragCellX = -1;
  }
  return 0;
}

i32 CObjectsLevelSliding::OnPointerUp(f32 x, f32 y, u8 flag) {
  if (!BoardReady()) return CObjectsBase::OnPointerUp(x, y, flag);
  // Rows first: a drag beyond half a cell down or up decides before one across.
  i32 columns = 0;
  const i32 rows = CPieceMesh::DragCells(m_fDragY, m_Pieces.m_fCellHeight);
  if (rows == 0) columns = CPieceMesh::DragCells(m_fDragX, m_Pieces.m_fCellWidth);
  if ((columns != 0 || rows != 0) && m_Board.MoveBlock(m_nPressedColumn, m_nPressedRow, columns, rows)) {
    // Asked after the move, because the answer depends on the cells as they now stand. A refused
    // move leaves the flag alone.
    m_bExiting = m_Board.IsSolved() ? 1 : 0;
    if (m_bExiting) NotifyFinished();
  }
  // Comes last, since MoveBlock needs the pressed cell. It also runs after a refused move: with
  // the offsets at 0 the block is drawn in its own cells again.
  EndDrag();
  return 0;
}

i32 CObjectsLevelSliding::OnClick(f32 x, f32 y, u8 flag) {
  if (!BoardReady() || OverOtherItem(x, y)) return CObjectsBase::OnClick(x, y, flag);
  return 0;
}
