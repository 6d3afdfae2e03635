// CObjectsLevelJigsaw: the keys, the shuffle, the ring slides and the saved state of the
// jigsaw grid; the grid itself is CGridLevel's.
#include "MiniGames/ObjectsLevelJigsaw.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// sizeof counts the closing zero of the string, so each use takes sizeof(kPrefix) - 1 to compare
// and skip just the seven visible characters.
constexpr const char kPrefix[] = "jigsaw_";
// The six GridGameFlags bits together: 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x20 = 0x3F. LoadState
// refuses a state with any other bit set, so a new flag has to be added here too or its saves stop
// loading.
constexpr u16 kJigsawFlags = 0x3F;

// (i + n) mod length, never negative.
u32 Wrap(i64 i, i64 length) { return static_cast<u32>(((i % length) + length) % length); }

}  // namespace

CObjectsLevelJigsaw::CObjectsLevelJigsaw(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CGridLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 514;
}

CObjectsLevelJigsaw::~CObjectsLevelJigsaw() = default;

// The jigsaw's own conditions come before the shared checks because those end by building the
// mesh: a refused set of parameters builds none.
i32 CObjectsLevelJigsaw::CheckParameters() {
  if (m_nGamePlayElement < 0) return ERR_FAILED;
  // No piece is ever left out, so slide play is only possible as ring sliding.
  if ((m_nGameFlags & GRID_SLIDE) && !(m_nGameFlags & GRID_SLIDE_REPEAT)) return ERR_FAILED;
  return CGridLevel::CheckParameters();
}

// A key without the prefix, a null key and an unknown name after the prefix all count as done; the
// failure that gets through is the ERR_FAILED of SetSharedKey. UtilsStrEqualA gives 0 for equal
// strings, like strcmp, hence the comparison with 0.
i32 CObjectsLevelJigsaw::LoadEventsFromParam(const char* key, const char* value) {
  if (!key || std::strncmp(key, kPrefix, sizeof(kPrefix) - 1) != 0) return SCRIPT_DONE;
  const char* name = key + sizeof(kPrefix) - 1;
  if (UtilsStrEqualA(name, "game_type") == 0) {
    SetGameType(value, true);
    return SCRIPT_DONE;
  }
  const i32 shared = SetSharedKey(name, value);
  return shared == 0 ? SCRIPT_DONE : shared;
}

// ---- Shuffle ----

bool CObjectsLevelJigsaw::CanShuffle() const {
  // Has to agree with the branches of RandomMove. If it said yes to flags that no branch there
  // accepts, a deal would use up its whole allowance of draws before failing instead of failing at
  // once.
  return (m_nGameFlags & (GRID_SWITCH | GRID_ROTATE)) ||
         ((m_nGameFlags & GRID_SLIDE_REPEAT) && (m_nGameFlags & (GRID_SLIDE_X | GRID_SLIDE_Y)));
}

bool CObjectsLevelJigsaw::CanSwap(u32 selected, u32 clicked) const {
  (void)selected, (void)clicked;
  return true;
}

const char16_t* CObjectsLevelJigsaw::DealFailedLine() const {
  return u"# CObjectsLevelJigsaw::PrepareJigsawDatas no move can shuffle the grid\n";
}

// Draws a kind of move (0 slide, 1 swap, 2 turn) and draws again when the flags forbid it, so the
// allowed kinds are equally likely. Each pass adds to *draws, which the caller keeps across moves,
// so the loop ends even when no branch can ever be taken.
i32 CObjectsLevelJigsaw::RandomMove(u32* draws) {
  const u32 cells = CellCount();
  while (*draws <= GRID_MAX_DEAL_DRAWS) {
    ++*draws;
    const u32 k = RandomBelow(3);
    if (k == 1 && (m_nGameFlags & GRID_SWITCH)) {
      u32 a, b;
      // Two equal cells would swap nothing, so the pair is drawn again. The allowance also ends
      // this loop, which matters for a grid of one cell where a and b can't differ; a == b after
      // it means that the draws ran out.
      do {
        a = RandomBelow(cells);
        b = RandomBelow(cells);
        *draws += 2;
      } while (a == b && *draws <= GRID_MAX_DEAL_DRAWS);
      if (a == b) return ERR_FAILED;
      SwapCells(a, b);
      return 0;
    }
    if (k == 2 && (m_nGameFlags & GRID_ROTATE)) {
      ++*draws;
      RotateCell(RandomBelow(cells));
      return 0;
    }
    if (k == 0 && (m_nGameFlags & GRID_SLIDE_REPEAT)) {
      const u32 j = RandomBelow(4);
      ++*draws;
      // The shift of a column is drawn from the column count and that of a row from the row
      // count, not from the length of the line that turns.
      if (j <= 1 && (m_nGameFlags & GRID_SLIDE_Y)) {
        // The shift starts at 1 so that 0 is never drawn. With 3 columns and 2 rows it is 1 or 2,
        // and 2 brings a column of two cells back to where it was; PrepareDatas goes on shuffling
        // while the grid is solved.
        const u32 column = RandomBelow(m_nColumns);
        const u32 shift = 1 + RandomBelow(m_nColumns - 1u);
        *draws += 2;
        TurnColumn(column, shift);
        return 0;
      }
      if (j >= 2 && (m_nGameFlags & GRID_SLIDE_X)) {
        const u32 row = RandomBelow(m_nRows);
        const u32 shift = 1 + RandomBelow(m_nRows - 1u);
        *draws += 2;
        TurnRow(row, shift);
        return 0;
      }
    }
  }
  return ERR_FAILED;
}

void CObjectsLevelJigsaw::TurnColumn(u32 column, i64 n) {
  std::vector<GridCell> line(m_nRows);
  // The turned line is built aside because writing in place would overwrite cells not read yet.
  // Wrap accepts a negative n: with 4 rows and n = -1, row 0 goes to (-1 % 4 + 4) % 4 = 3. Whole
  // records move, so a piece keeps its quarter turns.
  for (u32 i = 0; i < m_nRows; ++i) line[Wrap(i + n, m_nRows)] = m_cells[i * m_nColumns + column];
  for (u32 i = 0; i < m_nRows; ++i) m_cells[i * m_nColumns + column] = line[i];
}

void CObjectsLevelJigsaw::TurnRow(u32 row, i64 n) {
  std::vector<GridCell> line(m_nColumns);
  for (u32 i = 0; i < m_nColumns; ++i) line[Wrap(i + n, m_nColumns)] = m_cells[row * m_nColumns + i];
  for (u32 i = 0; i < m_nColumns; ++i) m_cells[row * m_nColumns + i] = line[i];
}

// ---- Slide play ----

i32 CObjectsLevelJigsaw::OnPointerDown(f32 x, f32 y, u8 flag) {
  // PressCell runs first in every mode, since it records the cell that the later move, release or
  // click works from. Its result decides only in slide play; otherwise the level base is called
  // directly, the press being recorded already.
  if (HasGrid() && PressCell(x, y) == 0 && m_nGameMode == GRID_MODE_SLIDE) return 0;
  return CObjectsLevel::OnPointerDown(x, y, flag);
}

i32 CObjectsLevelJigsaw::OnPointerMove(f32 x, f32 y, u8 flag) {
  if (!HasGrid()) return CObjectsLevel::OnPointerMove(x, y, flag);
  f32 px, py;
  LocalPoint(x, y, &px, &py);
  // The step since the last pointer event, not since the press. The pointer is stored on every
  // move, even when nothing is dragged, so that the next step starts from here and the offsets add
  // up to the whole drag.
  const f32 dx = px - m_vPointer[0], dy = py - m_vPointer[1];
  m_vPointer[0] = px, m_vPointer[1] = py, m_vPointer[2] = 0.0f;
  const bool ring = (m_nGameFlags & GRID_SLIDE_REPEAT) != 0;
  if (m_nGameMode == GRID_MODE_SLIDE && (m_nGameFlags & GRID_SLIDE)) {
    const bool column = m_nDragColumn >= 0, row = m_nDragRow >= 0;
    // A press sets both the drag column and the drag row, so both being set means that no axis is
    // chosen yet. In ring sliding the choice drops one of them, and the one left tells the drawing
    // and the release which line moves.
    if (column && row) {
      // The first move chooses the axis; an equal move is taken as vertical.
      if ((m_nGameFlags & GRID_SLIDE_X) && std::fabs(dy) < std::fabs(dx)) {
        if (ring) m_nDragColumn = -1;
        m_vDragOffset[0] += dx;
      } else if (m_nGameFlags & GRID_SLIDE_Y) {
        if (ring) m_nDragRow = -1;
        m_vDragOffset[1] += dy;
      }
    } else if (column || row) {
      // Once one line is left, the offset that is no longer zero tells the axis, and only that
      // component grows. Sideways movement during a vertical drag is ignored.
      if ((m_nGameFlags & GRID_SLIDE_X) && m_vDragOffset[0] != 0.0f) {
        m_vDragOffset[0] += dx;
      } else if ((m_nGameFlags & GRID_SLIDE_Y) && m_vDragOffset[1] != 0.0f) {
        m_vDragOffset[1] += dy;
      }
    }
  }
  // A ring may be dragged further than one cell, so its offset stays free and OnPointerUp reduces
  // it to whole cells.
  if (!ring) ClampDragOffset();
  return 0;
}

f64 CObjectsLevelJigsaw::ReleaseCells(f32 offset, f32 size) {
  // Counted by division: a zero or tiny cell cannot make the count run for ever.
  if (!(size > 0.0f) || !std::isfinite(size) || !std::isfinite(offset)) return 0.0;
  // Half a cell is taken off first, then the rest is rounded up. With a size of 100, an offset of
  // 160 leaves 110 and gives 2, 150 leaves 100 and gives 1, and -120 leaves 70 and gives -1.
  const f64 beyond = std::fabs(static_cast<f64>(offset)) - size / 2.0f;
  if (!(beyond > 0.0)) return 0.0;
  const f64 n = std::ceil(beyond / size);
  return offset < 0.0f ? -n : n;
}

i32 CObjectsLevelJigsaw::OnPointerUp(f32 x, f32 y, u8 flag) {
  if (!HasGrid()) return CObjectsLevel::OnPointerUp(x, y, flag);
  bool turned = false;
  if (m_nGameFlags & GRID_SLIDE_REPEAT) {
    // The column comes first. A turn of whole line lengths leaves the line as it was.
    const f64 down = ReleaseCells(m_vDragOffset[1], m_fCellHeight);
    // Both counts stay 0 outside slide play, because only OnPointerMove in that mode adds to the
    // offsets; a plain click therefore turns no line here.
    const f64 right = ReleaseCells(m_vDragOffset[0], m_fCellWidth);
    if (down != 0.0) {
      turned = m_nDragColumn >= 0;
      // fmod comes before the cast: a long drag over tiny cells can give a count too large for an
      // i64. It keeps the sign, so 7 cells up in a column of 4 rows become -3, which TurnColumn
      // handles.
      if (turned) TurnColumn(static_cast<u32>(m_nDragColumn), static_cast<i64>(std::fmod(down, m_nRows)));
    } else if (right != 0.0) {
      turned = m_nDragRow >= 0;
      if (turned) TurnRow(static_cast<u32>(m_nDragRow), static_cast<i64>(std::fmod(right, m_nColumns)));
    }
  }
  if (m_nDragColumn >= 0 || m_nDragRow >= 0) PlayMoveSound();
  // While a swap or a quarter turn is still being animated the win test is left to the end of that
  // animation. A turned line also drops the selection, since the selected cell may now hold
  // another piece.
  if (turned && m_nAnimKind == GRID_ANIM_NONE) {
    TestWin();
    m_nSelectedCell = GRID_NO_CELL;
  }
  // Has to come last: the turn, the sound and the tests above still read the drag line and its
  // offset.
  EndPress();
  return 0;
}

// ---- Drawing ----

void CObjectsLevelJigsaw::DrawStaticPiece(u32 cell, f32 x, f32 y, u32 color) {
  if (m_nGameFlags & GRID_SLIDE_REPEAT) {
    const i32 column = static_cast<i32>(cell % m_nColumns), row = static_cast<i32>(cell / m_nColumns);
    // Before the axis is chosen both the column and the row match, but the offsets are still zero,
    // so the pressed cross of cells doesn't move.
    if (m_nDragColumn >= 0 && column == m_nDragColumn) {
      y += m_vDragOffset[1];
    } else if (m_nDragRow >= 0 && row == m_nDragRow) {
      x += m_vDragOffset[0];
    }
  }
  CGridLevel::DrawStaticPiece(cell, x, y, color);
}

void CObjectsLevelJigsaw::DrawExtra() {
  if (!(m_nGameFlags & GRID_SLIDE_REPEAT)) return;
  // The pieces pushed off one end of the dragged line are drawn again at the other.
  if (m_nDragColumn < 0 && m_nDragRow >= 0 && m_vDragOffset[0] != 0.0f) {
    const f32 length = static_cast<f32>(m_nColumns) * m_fCellWidth;
    // The copies lie one line length back from the drag. With 4 columns of width 50 and an offset
    // of 30 the shift is 30 - 200 = -170: the last piece, centred at 175, is drawn at 205 by the
    // static pass and again at 5 here.
    const f32 shift = m_vDragOffset[0] + (m_vDragOffset[0] < 0.0f ? length : -length);
    for (u32 column = 0; column < m_nColumns; ++column) {
      const u32 cell = static_cast<u32>(m_nDragRow) * m_nColumns + column;
      if (m_cells[cell].m_nPiece == m_nEmptyPiece) continue;
      f32 x, y;
      CellCentre(cell, &x, &y);
      DrawPiece(m_cells[cell], x + shift, y, 0.0f, 0xFFFFFFFFu);
    }
  } else if (m_nDragColumn >= 0 && m_vDragOffset[1] != 0.0f) {
    const f32 length = static_cast<f32>(m_nRows) * m_fCellHeight;
    const f32 shift = m_vDragOffset[1] + (m_vDragOffset[1] < 0.0f ? length : -length);
    for (u32 row = 0; row < m_nRows; ++row) {
      const u32 cell = row * m_nColumns + static_cast<u32>(m_nDragColumn);
      if (m_cells[cell].m_nPiece == m_nEmptyPiece) continue;
      f32 x, y;
      CellCentre(cell, &x, &y);
      DrawPiece(m_cells[cell], x, y + shift, 0.0f, 0xFFFFFFFFu);
    }
  }
}

// ---- Saved state ----

i32 CObjectsLevelJigsaw::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  // LoadState reads these fields back in the same order and with the same types, so changing a
  // member's type or place here changes the saved layout. The chain stops at the first write that
  // fails.
  const bool written =
      ChunkPut(chunk, m_nGamePlayElement) && ChunkPut(chunk, m_nGameMode) && ChunkPut(chunk, m_nAnimKind) &&
      ChunkPut(chunk, m_fCellWidth) && ChunkPut(chunk, m_fCellHeight) && ChunkPut(chunk, m_fGridLeft) &&
      ChunkPut(chunk, m_fGridTop) && ChunkPut(chunk, m_bFinished) && ChunkPut(chunk, m_nColumns) &&
      ChunkPut(chunk, m_nRows) && ChunkPut(chunk, m_nEmptyPiece) && ChunkPut(chunk, m_nGameFlags) &&
      ChunkPut(chunk, m_nRandomCount) && ChunkPut(chunk, m_nSelectedColor) && WriteCells(chunk);
  if (!written || CGridLevel::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  // After the level's tail, so that a state written before they were kept still reads.
  const bool play = ChunkPut(chunk, m_nAnimCellA) && ChunkPut(chunk, m_nAnimCellB) &&
                    ChunkPut(chunk, m_fAnimProgress) && ChunkPut(chunk, m_nSelectedCell) && WritePress(chunk);
  return play ? 0 : ERR_FAILED;
}

i32 CObjectsLevelJigsaw::ReadPlay(CUtilsStreamChunk* chunk) {
  // Only a missing first field means an older state: the play then keeps its starting values and 0
  // is returned. Once that field is there the rest must follow, so even the 0 of ReadPress counts
  // as short here.
  if (!ChunkGet(chunk, &m_nAnimCellA)) return 0;
  const bool read = ChunkGet(chunk, &m_nAnimCellB) && ChunkGet(chunk, &m_fAnimProgress) &&
                    ChunkGet(chunk, &m_nSelectedCell) && ReadPress(chunk) == 1;
  return read ? 1 : ERR_FAILED;
}

i32 CObjectsLevelJigsaw::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // Read whole and checked before anything is kept. A state saved before the play was kept has
  // no animation cells: a move that was running ends after loading without moving a piece, then
  // the win test runs.
  CObjectsLevelJigsaw s(m_pSharedInfos, m_nIndex, m_nConstructId);
  // The order of the chain matters: ReadCells needs the columns and rows read before it, and
  // ValidGrid needs the cells and the play.
  const bool read =
      ChunkGet(chunk, &s.m_nGamePlayElement) && ChunkGet(chunk, &s.m_nGameMode) && ChunkGet(chunk, &s.m_nAnimKind) &&
      ChunkGet(chunk, &s.m_fCellWidth) && ChunkGet(chunk, &s.m_fCellHeight) && ChunkGet(chunk, &s.m_fGridLeft) &&
      ChunkGet(chunk, &s.m_fGridTop) && ChunkGet(chunk, &s.m_bFinished) && ChunkGet(chunk, &s.m_nColumns) &&
      ChunkGet(chunk, &s.m_nRows) && ChunkGet(chunk, &s.m_nEmptyPiece) && ChunkGet(chunk, &s.m_nGameFlags) &&
      ChunkGet(chunk, &s.m_nRandomCount) && ChunkGet(chunk, &s.m_nSelectedColor) &&
      ReadCells(chunk, s.m_nColumns, s.m_nRows, &s.m_cells) && s.LoadFinishedWaiter(chunk) == 0 &&
      s.ReadPlay(chunk) >= 0 && s.ValidGrid(m_nElementCount) && (s.m_nGameFlags & ~kJigsawFlags) == 0;
  if (!read) return ERR_FAILED;
  TakeGrid(&s);
  return 0;
}
