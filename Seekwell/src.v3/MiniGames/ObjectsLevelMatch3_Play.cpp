// CObjectsLevelMatch3: the player's moves, the phase machine and the score popups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "MiniGames/ObjectsLevelMatch3.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/ResultCodes.h"
#include "World/SharedInfosEx.h"

namespace {

// Speed of t per frame unit, by phase (Idle does not advance).
f32 PhaseSpeed(i32 phase) {
  // A phase ends once its progress passes 1, so a larger value means a shorter phase. At a frame
  // factor of 1, 0.15 takes 7 updates (6 reach only 0.9) and 0.125 takes 9, since 8 give exactly
  // 1, which is not yet past it.
  switch (phase) {
    case MATCH3_SLIDE_BACK:
    case MATCH3_SWAP:
      return 0.15f;
    case MATCH3_SWAP_REFUSED:
      return 0.075f;
    case MATCH3_PHASE_FALLING:
      return 0.05f;
    case MATCH3_REMOVING:
      return 0.125f;
    default:
      return 0.0f;
  }
}

}  // namespace

// ---- Moves -----------------------------------------------------------------------------------

bool CObjectsLevelMatch3::PressOnBoard(f32 x, f32 y) {
  // Another item under the pointer takes the event as any item would; the board or nothing
  // leaves it to the board.
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  return PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) < 0 ||
         static_cast<i32>(pick.m_nElement) == m_nBoardElement;
}

i32 CObjectsLevelMatch3::OnPointerDown(f32 x, f32 y, u8 flag) {
  // Input counts only while the phase is idle. During a swap, fall or removal the event goes to
  // the base level, so the grid is not changed by a move in the middle of an animation.
  if (!BoardReady() || m_nPhase != MATCH3_IDLE || !PressOnBoard(x, y)) return CObjectsLevel::OnPointerDown(x, y, flag);
  vec3 local{};
  ScreenToElementLocal(&local, x, y, 0.0f, static_cast<u32>(m_nBoardElement));
  m_nPressedColumn = m_nPressedRow = -1;
  const bool hit = m_pieces.CellFromPoint(local.x, local.y, &m_nPressedColumn, &m_nPressedRow);
  // A miss clears both values again, whatever CellFromPoint left in them, so a later move or click
  // finds no pressed cell.
  if (!hit) m_nPressedColumn = m_nPressedRow = -1;
  m_fDragX = m_fDragY = 0.0f;
  m_vLastPoint[0] = local.x, m_vLastPoint[1] = local.y, m_vLastPoint[2] = 0.0f;
  // In switch play the press is left to the objects manager, so that the release comes back as
  // a click.
  if (hit && !(m_nPlayFlags & MATCH3_SWITCH)) return 0;
  return CObjectsLevel::OnPointerDown(x, y, flag);
}

// A click counts only when the release falls in the cell that OnPointerDown recorded. It must
// therefore run before OnPointerUp, which clears the pressed cell.
i32 CObjectsLevelMatch3::OnClick(f32 x, f32 y, u8 flag) {
  if (!BoardReady() || m_nPhase != MATCH3_IDLE || !PressOnBoard(x, y)) return CObjectsLevel::OnClick(x, y, flag);
  vec3 local{};
  ScreenToElementLocal(&local, x, y, 0.0f, static_cast<u32>(m_nBoardElement));
  i32 column = -1, row = -1;
  if (!m_pieces.CellFromPoint(local.x, local.y, &column, &row) || column != m_nPressedColumn || row != m_nPressedRow) {
    return ERR_FAILED;
  }
  const i32 idx = Cell(column, row);
  const bool switchPlay = (m_nPlayFlags & MATCH3_SWITCH) != 0;
  // Clicking the selected cell again drops the selection.
  if (idx == m_nSelectedCell) {
    m_nSelectedCell = MATCH3_NO_CELL;
  } else if (m_nSelectedCell == MATCH3_NO_CELL) {
    if (switchPlay) m_nSelectedCell = static_cast<u16>(idx);
  } else if (switchPlay) {
    const i32 selected = m_nSelectedCell;
    // Turns the cell index back into a column and a row: with 8 columns, cell 19 is column 3, row
    // 2.
    const i32 sc = selected % static_cast<i32>(m_nCellColumns), sr = selected / static_cast<i32>(m_nCellColumns);
    // Neighbours share a side. Diagonal cells fail both halves of the test, and so do the last
    // cell of one row and the first of the next.
    const bool neighbours = (sr == row && std::abs(sc - column) == 1) || (sc == column && std::abs(sr - row) == 1);
    if (!neighbours) {
      // A click further away does not cancel the selection but moves it to the new cell.
      m_nSelectedCell = static_cast<u16>(idx);
      return 0;
    }
    const u16 kindSelected = m_pGrid[selected].m_nKind, kindIdx = m_pGrid[idx].m_nKind;
    // Each cell is tried with the other's kind while the grid is still unchanged. Two pieces of
    // the same kind are refused at once, as exchanging them would change nothing.
    const bool runs = kindSelected != kindIdx && (HasMatchAt(sc, sr, 2, kindIdx, selected, idx) ||
                                                  HasMatchAt(column, row, 2, kindSelected, selected, idx));
    StartSwap(selected, idx, runs);
    m_nSelectedCell = MATCH3_NO_CELL;
    m_nPressedColumn = m_nPressedRow = -1;
  }
  return 0;
}

// The grid is exchanged at the start of the animation, not at its end, so during MATCH3_SWAP the
// cells already hold their final pieces. A refused swap leaves the grid alone and only plays its
// phase. Progress is not reset here: UpdatePhase leaves it at 0 whenever a phase ends.
void CObjectsLevelMatch3::StartSwap(i32 a, i32 b, bool exchange) {
  if (exchange) std::swap(m_pGrid[a], m_pGrid[b]);
  m_nOperandA = a;
  m_nOperandB = b;
  m_nPhase = exchange ? MATCH3_SWAP : MATCH3_SWAP_REFUSED;
}

// One operand is the column or row and the other is MATCH3_NO_CELL, which tells the two directions
// apart. The offset is kept separately because OnPointerUp clears the drag right after this call.
void CObjectsLevelMatch3::StartSlideBack(i32 a, i32 b, f32 offset) {
  m_nPhase = MATCH3_SLIDE_BACK;
  m_nOperandA = a;
  m_nOperandB = b;
  m_fSlideBackOffset = offset;
}

i32 CObjectsLevelMatch3::OnPointerMove(f32 x, f32 y, u8 flag) {
  if (!BoardReady() || m_nPhase != MATCH3_IDLE) return CObjectsLevel::OnPointerMove(x, y, flag);
  vec3 local{};
  ScreenToElementLocal(&local, x, y, 0.0f, static_cast<u32>(m_nBoardElement));
  const f32 dx = local.x - m_vLastPoint[0], dy = local.y - m_vLastPoint[1];
  // The last point follows every move, even when sliding is off, so each step measures only the
  // distance since the previous event.
  m_vLastPoint[0] = local.x, m_vLastPoint[1] = local.y, m_vLastPoint[2] = 0.0f;
  if (!(m_nPlayFlags & MATCH3_SLIDE)) return 0;
  bool movedX = false, movedY = false;
  if (m_nPressedColumn >= 0 && m_nPressedRow >= 0) {
    // The first move orients the drag: mostly across is a row, anything else a column.
    if (std::abs(dy) < std::abs(dx)) {
      m_fDragX += dx, movedX = true;
      // With the column dropped, only the row stays pressed, and later moves add to m_fDragX
      // alone.
      m_nPressedColumn = -1;
    } else {
      m_fDragY += dy, movedY = true;
      m_nPressedRow = -1;
    }
  } else if (m_nPressedColumn >= 0 || m_nPressedRow >= 0) {
    // A drag whose offset came back to exactly 0 takes no further movement.
    if (m_fDragX != 0.0f) m_fDragX += dx, movedX = true;
    else if (m_fDragY != 0.0f) m_fDragY += dy, movedY = true;
  }
  if (m_nPlayFlags & MATCH3_SLIDE_ONE) {
    const f32 w = m_pieces.m_fCellWidth, h = m_pieces.m_fCellHeight;
    // The stored offset itself is limited, so a drag back takes effect at once. With cells 40
    // wide, an offset of 55 becomes 40, and a move of -10 then gives 30.
    if (movedX) m_fDragX = m_fDragX < -w ? -w : m_fDragX > w ? w : m_fDragX;
    if (movedY) m_fDragY = m_fDragY < -h ? -h : m_fDragY > h ? h : m_fDragY;
  }
  return 0;
}

i32 CObjectsLevelMatch3::OnPointerUp(f32 x, f32 y, u8 flag) {
  if (!BoardReady() || m_nPhase != MATCH3_IDLE) return CObjectsLevel::OnPointerUp(x, y, flag);
  const i32 columns = static_cast<i32>(m_nCellColumns), rows = static_cast<i32>(m_nCellRows);
  const f32 w = m_pieces.m_fCellWidth, h = m_pieces.m_fCellHeight;
  const bool slide = (m_nPlayFlags & MATCH3_SLIDE) != 0;
  // The cells moved, up / left negative; a turn by a whole number of turns moves nothing.
  const bool vertical = slide && (m_fDragY < -h / 2.0f || m_fDragY > h / 2.0f) && m_nPressedColumn >= 0;
  // A slide needs more than half a cell: with a width of 40, an offset of 20 does nothing and 21
  // counts.
  const bool horizontal = slide && !vertical && (m_fDragX < -w / 2.0f || m_fDragX > w / 2.0f) && m_nPressedRow >= 0;
  if (vertical) {
    // The remainder keeps the sign of the drag: on 8 rows, 9 cells down become 1 and 9 cells up
    // become -1.
    const i32 n = CPieceMesh::DragCells(m_fDragY, h) % rows;
    if (SlideMakesMatch(m_nPressedColumn, -1, -n, 2)) {
      RotateColumn(m_nPressedColumn, n);
      // A slide that makes a match skips the swap phase: the line is already turned in the grid,
      // so marking and removal start at once.
      m_nPhase = MATCH3_REMOVING;
      MarkMatches();
    } else {
      StartSlideBack(m_nPressedColumn, MATCH3_NO_CELL, m_fDragY);
    }
    m_nSelectedCell = MATCH3_NO_CELL;
  } else if (horizontal) {
    const i32 n = CPieceMesh::DragCells(m_fDragX, w) % columns;
    if (SlideMakesMatch(-1, m_nPressedRow, -n, 2)) {
      RotateRow(m_nPressedRow, n);
      m_nPhase = MATCH3_REMOVING;
      MarkMatches();
    } else {
      StartSlideBack(MATCH3_NO_CELL, m_nPressedRow, m_fDragX);
    }
    m_nSelectedCell = MATCH3_NO_CELL;
  }
  // Cleared after every release, whether or not a move was made, so that pointer moves without a
  // press drag nothing.
  m_nPressedColumn = m_nPressedRow = -1;
  m_fDragX = m_fDragY = 0.0f;
  m_vLastPoint[0] = m_vLastPoint[1] = m_vLastPoint[2] = 0.0f;
  return 0;
}

// ---- Phases and popups -----------------------------------------------------------------------

void CObjectsLevelMatch3::Update() {
  CObjectsLevel::Update();
  // The flag is set by UpdatePhase when no move is left, so the new deal comes one update later,
  // before the phase is advanced.
  if (m_bRegeneratePending) {
    ResetGrid(false);
    m_bRegeneratePending = 0;
  }
  if (m_pGrid) UpdatePhase();
  UpdatePopups();
}

// Runs the chain swap, removing, falling. Falling leads back to removing as long as new runs
// appear, and to idle when there are none. Refused swaps and slides back go straight to idle.
void CObjectsLevelMatch3::UpdatePhase() {
  if (m_nPhase == MATCH3_IDLE) return;
  const f64 step = m_pSharedInfos->m_dFrameFactor * static_cast<f64>(PhaseSpeed(m_nPhase));
  m_fPhaseProgress = static_cast<f32>(static_cast<f64>(m_fPhaseProgress) + step);
  if (!(m_fPhaseProgress > 1.0f)) return;
  switch (m_nPhase) {
    case MATCH3_SWAP:
      m_nPhase = MATCH3_REMOVING;
      // The count is not needed here, because StartSwap enters this phase only for an exchange
      // that makes a run.
      MarkMatches();
      break;
    case MATCH3_PHASE_FALLING:
      SetCellsState(MATCH3_FALLING, MATCH3_SETTLED);
      if (MarkMatches() != 0) {
        m_nPhase = MATCH3_REMOVING;
      } else {
        m_nPhase = MATCH3_IDLE;
        if (CountPossibleMoves() == 0) m_bRegeneratePending = 1;
      }
      break;
    case MATCH3_REMOVING:
      m_nPhase = MATCH3_PHASE_FALLING;
      CollapseAndRefill();
      break;
    default:  // SlideBack, SwapRefused
      m_nPhase = MATCH3_IDLE;
      break;
  }
  // Any progress beyond 1 is dropped, so every phase starts from 0.
  m_fPhaseProgress = 0.0f;
  m_fSlideBackOffset = 0.0f;
}

void CObjectsLevelMatch3::UpdatePopups() {
  // The speed divides the step, so a larger value keeps a popup longer: at a frame factor of 1, a
  // value of 1 lasts about 30 updates and 2 about 60.
  const f64 step = m_pSharedInfos->m_dFrameFactor * (1.0 / 30.0) / static_cast<f64>(m_fPopupSpeed);
  for (size_t i = 0; i < m_popups.size();) {
    Match3ScorePopup& popup = m_popups[i];
    popup.m_fLife = static_cast<f32>(static_cast<f64>(popup.m_fLife) - step);
    if (!(popup.m_fLife < 0.0f)) {
      ++i;
      continue;
    }
    // Points above the target are not paid: the score never passes the points to win.
    const i64 score = static_cast<i64>(m_nScore) + popup.m_nPoints;
    // Points are paid when the popup expires, not when it is added. With 950 points, a target of
    // 1000 and a popup of 100, the score becomes 1000. The 64-bit sum cannot overflow before it is
    // limited.
    m_nScore = score > m_nPointsToWin ? m_nPointsToWin : static_cast<i32>(score < INT32_MIN ? INT32_MIN : score);
    // Emptied before the win test, because a win leaves the popup in the list and it would
    // otherwise be paid a second time.
    popup.m_nPoints = 0;
    // The win ends this frame's walk; the emptied popup goes on a later frame.
    if (CheckWin()) return;
    // The next popup moves into index i, so i is not advanced.
    m_popups.erase(m_popups.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void CObjectsLevelMatch3::AddScorePopup(i32 points) {
  Match3ScorePopup popup{1.0f, {0, 0, 0}, points};
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // Without the extended infos the popup stays at the origin, but its points still count.
  if (ex) {
    vec3 at{};
    m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&at, m_vScoreAnchor[0], m_vScoreAnchor[1], m_vScoreAnchor[2],
                                                  ex->m_mSceneView);
    popup.m_vPosition[0] = at.x;
    popup.m_vPosition[1] = at.y - ex->m_fonts.infosSize.fHeight;
    popup.m_vPosition[2] = at.z;
  }
  m_popups.push_back(popup);
}

bool CObjectsLevelMatch3::CheckWin() {
  if (m_nScore < m_nPointsToWin || m_bFinished) return false;
  // Set before the notification, so a call made from within it returns false and the finish is
  // announced once.
  m_bFinished = 1;
  NotifyFinished();
  return true;
}
