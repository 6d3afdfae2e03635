// CObjectsLevelMatch3: the saved state. A saved game resumes in the room without running the
// script's "OnStart" again, so the settings and the board in play are saved with the level; the
// layout is in the header.
#include <cmath>
#include <utility>

#include "Managers/ManagerState.h"
#include "MiniGames/ObjectsLevelMatch3.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

bool FiniteValue(f32 value) { return std::isfinite(value); }

// An operand: none (-1 or MATCH3_NO_CELL) or a cell, column or row of the grid.
bool ValidOperand(i32 operand, u32 cells) {
  return operand == -1 || operand == MATCH3_NO_CELL || (operand >= 0 && static_cast<u32>(operand) < cells);
}

}  // namespace

bool CObjectsLevelMatch3::WriteSettings(CUtilsStreamChunk* chunk) const {
  return ChunkPut(chunk, m_nBoardElement) && ChunkPut(chunk, m_nAtlasColumns) && ChunkPut(chunk, m_nAtlasRows) &&
         ChunkPut(chunk, m_nGridColumns) && ChunkPut(chunk, m_nGridRows) && ChunkPut(chunk, m_nKindCount) &&
         ChunkPut(chunk, m_nKindOffset) && ChunkPut(chunk, m_nPlayFlags) && ChunkPut(chunk, m_nSelectedColor) &&
         ChunkPut(chunk, m_nPointsPerMatch) && ChunkPut(chunk, m_nPointsToWin) && ChunkPut(chunk, m_nPointsOnHint) &&
         ChunkPut(chunk, m_fPopupSpeed);
}

bool CObjectsLevelMatch3::ReadSettings(CUtilsStreamChunk* chunk, u32 elementCount) {
  // The board element is read first by LoadState: a state that ends before it is an old one.
  const bool read = ChunkGet(chunk, &m_nAtlasColumns) && ChunkGet(chunk, &m_nAtlasRows) &&
                    ChunkGet(chunk, &m_nGridColumns) && ChunkGet(chunk, &m_nGridRows) &&
                    ChunkGet(chunk, &m_nKindCount) && ChunkGet(chunk, &m_nKindOffset) &&
                    ChunkGet(chunk, &m_nPlayFlags) && ChunkGet(chunk, &m_nSelectedColor) &&
                    ChunkGet(chunk, &m_nPointsPerMatch) && ChunkGet(chunk, &m_nPointsToWin) &&
                    ChunkGet(chunk, &m_nPointsOnHint) && ChunkGet(chunk, &m_fPopupSpeed);
  // Sizes and counts are checked by CheckParameters when the room starts, as the keys' are;
  // points are 0 (never set) or more, as the keys leave them.
  const bool slideOneAlone = (m_nPlayFlags & MATCH3_SLIDE_ONE) && !(m_nPlayFlags & MATCH3_SLIDE);
  return read && m_nBoardElement >= -1 && m_nBoardElement < static_cast<i64>(elementCount) &&
         (m_nPlayFlags & ~(MATCH3_SLIDE | MATCH3_SLIDE_ONE | MATCH3_SWITCH)) == 0 && !slideOneAlone &&
         m_nPointsPerMatch >= 0 && m_nPointsToWin >= 0 && m_nPointsOnHint >= 0 && FiniteValue(m_fPopupSpeed) &&
         m_fPopupSpeed > 0.0f;
}

bool CObjectsLevelMatch3::WriteBoard(CUtilsStreamChunk* chunk) const {
  const u32 columns = m_pGrid ? m_nCellColumns : 0, rows = m_pGrid ? m_nCellRows : 0;
  if (!ChunkPut(chunk, columns) || !ChunkPut(chunk, rows)) return false;
  for (u32 i = 0; i < columns * rows; ++i) {
    const Match3Cell& cell = m_pGrid[i];
    if (!ChunkPut(chunk, cell.m_fFallOffset) || !ChunkPut(chunk, cell.m_nKind) || !ChunkPut(chunk, cell.m_nState)) {
      return false;
    }
  }
  const u32 popups = static_cast<u32>(m_popups.size());
  bool written = ChunkPut(chunk, m_nPhase) && ChunkPut(chunk, m_fPhaseProgress) && ChunkPut(chunk, m_nOperandA) &&
                 ChunkPut(chunk, m_nOperandB) && ChunkPut(chunk, m_fSlideBackOffset) && ChunkPut(chunk, m_nScore) &&
                 ChunkPut(chunk, m_bFinished) && ChunkPut(chunk, m_bRegeneratePending) &&
                 ChunkPut(chunk, m_nSelectedCell) && ChunkPut(chunk, popups);
  for (const Match3ScorePopup& popup : m_popups) {
    written = written && ChunkPut(chunk, popup.m_fLife) && chunk->Write(popup.m_vPosition, 4, 3) &&
              ChunkPut(chunk, popup.m_nPoints);
  }
  return written;
}

bool CObjectsLevelMatch3::ReadBoard(CUtilsStreamChunk* chunk) {
  u32 columns = 0, rows = 0;
  if (!ChunkGet(chunk, &columns) || !ChunkGet(chunk, &rows)) return false;
  // No grid (before the first deal), or one a deal can make: a side within a size byte.
  if ((columns == 0) != (rows == 0) || columns > 255 || rows > 255) return false;
  const u32 cells = columns * rows;
  constexpr u32 kCellBytes = 10;
  if (cells > chunk->GetDataLength() / kCellBytes) return false;
  if (cells != 0) {
    m_pGrid = static_cast<Match3Cell*>(UTILS_CALLOC(cells, sizeof(Match3Cell)));
    if (!m_pGrid) return false;
    m_nGridCells = cells;
    m_nCellColumns = columns;
    m_nCellRows = rows;
  }
  // A piece is drawn from the atlas image of its kind.
  const u32 images = static_cast<u32>(m_nAtlasColumns) * m_nAtlasRows;
  for (u32 i = 0; i < cells; ++i) {
    Match3Cell& cell = m_pGrid[i];
    if (!ChunkGet(chunk, &cell.m_fFallOffset) || !ChunkGet(chunk, &cell.m_nKind) || !ChunkGet(chunk, &cell.m_nState) ||
        !FiniteValue(cell.m_fFallOffset) || cell.m_nKind >= images || cell.m_nState > MATCH3_MATCHED) {
      return false;
    }
  }
  u32 popups = 0;
  const bool read = ChunkGet(chunk, &m_nPhase) && ChunkGet(chunk, &m_fPhaseProgress) &&
                    ChunkGet(chunk, &m_nOperandA) && ChunkGet(chunk, &m_nOperandB) &&
                    ChunkGet(chunk, &m_fSlideBackOffset) && ChunkGet(chunk, &m_nScore) &&
                    ChunkGet(chunk, &m_bFinished) && ChunkGet(chunk, &m_bRegeneratePending) &&
                    ChunkGet(chunk, &m_nSelectedCell) && ChunkGet(chunk, &popups);
  if (!read || m_nPhase < MATCH3_IDLE || m_nPhase > MATCH3_REMOVING || !FiniteValue(m_fPhaseProgress) ||
      !FiniteValue(m_fSlideBackOffset) || !ValidOperand(m_nOperandA, cells) || !ValidOperand(m_nOperandB, cells) ||
      m_bFinished > 1 || m_bRegeneratePending > 1 || (m_nSelectedCell != MATCH3_NO_CELL && m_nSelectedCell >= cells)) {
    return false;
  }
  // The popups' bytes must be in the chunk before any is made.
  constexpr u32 kPopupBytes = 20;
  if (popups > chunk->GetDataLength() / kPopupBytes) return false;
  m_popups.resize(popups);
  for (Match3ScorePopup& popup : m_popups) {
    const bool popupRead = ChunkGet(chunk, &popup.m_fLife) && chunk->Read(popup.m_vPosition, 4, 3) &&
                           ChunkGet(chunk, &popup.m_nPoints);
    if (!popupRead || !FiniteValue(popup.m_fLife) || !FiniteValue(popup.m_vPosition[0]) || !FiniteValue(popup.m_vPosition[1]) ||
        !FiniteValue(popup.m_vPosition[2])) {
      return false;
    }
  }
  return true;
}

bool CObjectsLevelMatch3::WritePress(CUtilsStreamChunk* chunk) const {
  return ChunkPut(chunk, m_nPressedColumn) && ChunkPut(chunk, m_nPressedRow);
}

bool CObjectsLevelMatch3::ReadPress(CUtilsStreamChunk* chunk) {
  // A state saved before the press was kept ends after the board: no press.
  if (!ChunkGet(chunk, &m_nPressedColumn)) return true;
  const auto lineOrNone = [](i32 line, u32 count) {
    return line == -1 || (line >= 0 && static_cast<u32>(line) < count);
  };
  return ChunkGet(chunk, &m_nPressedRow) && lineOrNone(m_nPressedColumn, m_nCellColumns) &&
         lineOrNone(m_nPressedRow, m_nCellRows);
}

i32 CObjectsLevelMatch3::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsLevel::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  return WriteSettings(chunk) && WriteBoard(chunk) && WritePress(chunk) ? 0 : ERR_FAILED;
}

i32 CObjectsLevelMatch3::LoadState(CUtilsStreamChunk* chunk) {
  const u8 waiter = m_bFinishedWaiter;
  const u32 callRecord = m_hScriptResume.word1;
  if (CObjectsLevel::LoadState(chunk) < 0) return ERR_FAILED;
  // Read whole and checked in a level of its own before anything is kept.
  CObjectsLevelMatch3 s(m_pSharedInfos, m_nIndex, m_nConstructId);
  if (!ChunkGet(chunk, &s.m_nBoardElement)) {
    // A state saved before the board was: it ends right after the waiter.
    u8 more = 0;
    if (!ChunkGet(chunk, &more)) return 0;
  } else if (s.ReadSettings(chunk, m_nElementCount) && s.ReadBoard(chunk) && s.ReadPress(chunk)) {
    TakeSavedState(&s);
    return 0;
  }
  m_bFinishedWaiter = waiter;
  m_hScriptResume.word1 = callRecord;
  return ERR_FAILED;
}

void CObjectsLevelMatch3::TakeSavedState(CObjectsLevelMatch3* s) {
  m_nBoardElement = s->m_nBoardElement;
  m_nAtlasColumns = s->m_nAtlasColumns, m_nAtlasRows = s->m_nAtlasRows;
  m_nGridColumns = s->m_nGridColumns, m_nGridRows = s->m_nGridRows;
  m_nKindCount = s->m_nKindCount, m_nKindOffset = s->m_nKindOffset;
  m_nPlayFlags = s->m_nPlayFlags;
  m_nSelectedColor = s->m_nSelectedColor;
  m_nPointsPerMatch = s->m_nPointsPerMatch, m_nPointsToWin = s->m_nPointsToWin, m_nPointsOnHint = s->m_nPointsOnHint;
  m_fPopupSpeed = s->m_fPopupSpeed;
  std::swap(m_pGrid, s->m_pGrid);
  m_nGridCells = s->m_nGridCells, m_nCellColumns = s->m_nCellColumns, m_nCellRows = s->m_nCellRows;
  m_nPhase = s->m_nPhase;
  m_fPhaseProgress = s->m_fPhaseProgress;
  m_nOperandA = s->m_nOperandA, m_nOperandB = s->m_nOperandB;
  m_fSlideBackOffset = s->m_fSlideBackOffset;
  m_nScore = s->m_nScore;
  m_bFinished = s->m_bFinished;
  m_bRegeneratePending = s->m_bRegeneratePending;
  m_nSelectedCell = s->m_nSelectedCell;
  m_popups.swap(s->m_popups);
  m_nPressedColumn = s->m_nPressedColumn, m_nPressedRow = s->m_nPressedRow;
  // No drag goes on after a load.
  m_fDragX = m_fDragY = 0.0f;
  m_vLastPoint[0] = m_vLastPoint[1] = m_vLastPoint[2] = 0.0f;
}
