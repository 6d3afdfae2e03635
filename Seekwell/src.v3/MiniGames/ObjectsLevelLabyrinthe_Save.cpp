// CObjectsLevelLabyrinthe: the maze in the profile. After the game object's state: u8
// flashlight; i32 reset item, i32 board item; f32 cell width, cell height, half board width,
// half board height; u32 reserved; u32 arrow count (4) and the 4 arrow items; u32 columns,
// u32 rows; the start grid (u8 character, i32 element per cell, row-major); u32 slots per cell
// (3) and the occupancy grid (i32 per slot); u32 rows added; u32 element count and per element
// u32 kind then its own state; i32 token, i32 goal (-1 none). The level base's waiting call
// follows, then the play: u8 finished, u32 busy, u8 notified (a state saved before they were kept
// ends before them and leaves them as they are). A saved game resumes in the room without the
// script's "OnStart", which built the maze.
#include <cmath>
#include <new>

#include "Managers/ManagerState.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"

namespace {

constexpr u32 kArrowCount = 4;

// An element of that kind, for the saved state; null for an unknown kind. A switch is bound to
// the element before it, which must be a gate.
std::unique_ptr<CLabyrintheElement> MakeElement(CSharedInfos* s, u32 kind, u32 index, CObjectsLevelLabyrinthe* level,
                                                CLabyrintheElement* before) {
  switch (kind) {
    case LABYRINTHE_TOKEN: return std::unique_ptr<CLabyrintheElement>(new (std::nothrow) CLabyrintheToken(s, index, level));
    case LABYRINTHE_GOAL: return std::unique_ptr<CLabyrintheElement>(new (std::nothrow) CLabyrintheGoal(s, index, level));
    case LABYRINTHE_WALL: return std::unique_ptr<CLabyrintheElement>(new (std::nothrow) CLabyrintheWall(s, index, level));
    case LABYRINTHE_SLIDING_BLOCK:
      return std::unique_ptr<CLabyrintheElement>(new (std::nothrow) CLabyrintheSlidingBlock(s, index, level));
    case LABYRINTHE_GATE: return std::unique_ptr<CLabyrintheElement>(new (std::nothrow) CLabyrintheGate(s, index, level));
    case LABYRINTHE_SWITCH:
      if (!before || before->m_nKind != LABYRINTHE_GATE) return nullptr;
      return std::unique_ptr<CLabyrintheElement>(
          new (std::nothrow) CLabyrintheSwitch(s, index, level, static_cast<CLabyrintheGate*>(before)));
    default: return nullptr;
  }
}

bool SavedFinite(f32 v) { return std::isfinite(v); }

}  // namespace

i32 CObjectsLevelLabyrinthe::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  const u32 arrows = kArrowCount, slots = LABYRINTHE_SLOTS, count = static_cast<u32>(m_elements.size());
  bool ok = ChunkPut(chunk, m_bFlashlight) && ChunkPut(chunk, m_nResetItem) && ChunkPut(chunk, m_nBoardItem) &&
            ChunkPut(chunk, m_fCellWidth) && ChunkPut(chunk, m_fCellHeight) && ChunkPut(chunk, m_fHalfBoardWidth) &&
            ChunkPut(chunk, m_fHalfBoardHeight) && ChunkPut(chunk, m_nReserved) && ChunkPut(chunk, arrows);
  for (const LabyrintheArrow& arrow : m_aArrows) ok = ok && ChunkPut(chunk, arrow.item);
  ok = ok && ChunkPut(chunk, m_nColumns) && ChunkPut(chunk, m_nRows);
  for (const LabyrintheCell& cell : m_startGrid) ok = ok && ChunkPut(chunk, cell.character) && ChunkPut(chunk, cell.element);
  ok = ok && ChunkPut(chunk, slots) &&
       (m_occupancy.empty() || chunk->Write(m_occupancy.data(), 4, static_cast<u32>(m_occupancy.size()))) &&
       ChunkPut(chunk, m_nRowsAdded) && ChunkPut(chunk, count);
  for (const auto& element : m_elements) ok = ok && ChunkPut(chunk, element->m_nKind) && element->SaveState(chunk) == 0;
  const i32 token = m_pToken ? static_cast<i32>(m_pToken->m_nIndex) : -1;
  const i32 goal = m_pGoal ? static_cast<i32>(m_pGoal->m_nIndex) : -1;
  ok = ok && ChunkPut(chunk, token) && ChunkPut(chunk, goal);
  if (!ok || CObjectsLevel::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  return ChunkPut(chunk, m_bFinished) && ChunkPut(chunk, m_nBusy) && ChunkPut(chunk, m_bNotified) ? 0 : ERR_FAILED;
}

i32 CObjectsLevelLabyrinthe::ReadPlay(CUtilsStreamChunk* chunk) {
  if (!ChunkGet(chunk, &m_bFinished)) return 0;
  const bool read = ChunkGet(chunk, &m_nBusy) && ChunkGet(chunk, &m_bNotified);
  return read && m_bFinished <= 1 && m_nBusy <= 1 && m_bNotified <= 1 ? 1 : ERR_FAILED;
}

i32 CObjectsLevelLabyrinthe::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // Read whole and checked before anything is kept.
  CObjectsLevelLabyrinthe read(m_pSharedInfos, m_nIndex, m_nConstructId);
  if (read.ReadMaze(chunk, m_nElementCount) < 0 || read.LoadFinishedWaiter(chunk) < 0) return ERR_FAILED;
  const i32 play = read.ReadPlay(chunk);
  if (play < 0) return ERR_FAILED;
  TakeMaze(&read);
  m_bFinishedWaiter = read.m_bFinishedWaiter;
  m_hScriptResume.word1 = read.m_hScriptResume.word1;
  if (play) {
    m_bFinished = read.m_bFinished;
    m_nBusy = read.m_nBusy;
    m_bNotified = read.m_bNotified;
  }
  return 0;
}

i32 CObjectsLevelLabyrinthe::ReadMaze(CUtilsStreamChunk* chunk, u32 items) {
  const auto item = [items](i32 i) { return i >= -1 && (i < 0 || static_cast<u32>(i) < items); };
  u32 arrows = 0;
  bool ok = ChunkGet(chunk, &m_bFlashlight) && ChunkGet(chunk, &m_nResetItem) && ChunkGet(chunk, &m_nBoardItem) &&
            ChunkGet(chunk, &m_fCellWidth) && ChunkGet(chunk, &m_fCellHeight) && ChunkGet(chunk, &m_fHalfBoardWidth) &&
            ChunkGet(chunk, &m_fHalfBoardHeight) && ChunkGet(chunk, &m_nReserved) && ChunkGet(chunk, &arrows) &&
            arrows == kArrowCount;
  for (LabyrintheArrow& arrow : m_aArrows) ok = ok && ChunkGet(chunk, &arrow.item) && item(arrow.item);
  ok = ok && m_bFlashlight <= 1 && item(m_nResetItem) && item(m_nBoardItem) && SavedFinite(m_fCellWidth) &&
       SavedFinite(m_fCellHeight) && SavedFinite(m_fHalfBoardWidth) && SavedFinite(m_fHalfBoardHeight) &&
       ChunkGet(chunk, &m_nColumns) && ChunkGet(chunk, &m_nRows);
  // The grid's sides as the keys allow them (or no grid), its cells within the chunk's bytes.
  const u64 cells = static_cast<u64>(m_nColumns) * m_nRows;
  ok = ok && m_nColumns <= LABYRINTHE_MAX_SIDE && m_nRows <= LABYRINTHE_MAX_SIDE && (m_nColumns == 0) == (m_nRows == 0) &&
       cells * (5 + 4 * LABYRINTHE_SLOTS) <= chunk->GetDataLength();
  if (!ok) return ERR_FAILED;
  try {
    m_startGrid.resize(cells);
    m_occupancy.resize(cells * LABYRINTHE_SLOTS);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  for (LabyrintheCell& cell : m_startGrid) ok = ok && ChunkGet(chunk, &cell.character) && ChunkGet(chunk, &cell.element);
  u32 slots = 0, count = 0;
  ok = ok && ChunkGet(chunk, &slots) && slots == LABYRINTHE_SLOTS &&
       (m_occupancy.empty() || chunk->Read(m_occupancy.data(), 4, static_cast<u32>(m_occupancy.size()))) &&
       ChunkGet(chunk, &m_nRowsAdded) && m_nRowsAdded <= m_nRows && ChunkGet(chunk, &count) &&
       count <= LABYRINTHE_MAX_ELEMENTS;
  if (!ok) return ERR_FAILED;
  for (u32 n = 0; n < count; ++n) {
    u32 kind = 0;
    if (!ChunkGet(chunk, &kind)) return ERR_FAILED;
    std::unique_ptr<CLabyrintheElement> element =
        MakeElement(m_pSharedInfos, kind, n, this, m_elements.empty() ? nullptr : m_elements.back().get());
    if (!element || element->LoadState(chunk, static_cast<u32>(cells), items) < 0) return ERR_FAILED;
    for (const LabyrinthePosition& p : element->m_positions) {
      if (!Inside(p.column, p.row)) return ERR_FAILED;
    }
    if (AddElement(std::move(element)) < 0) return ERR_OUT_OF_MEMORY;
  }
  i32 token = -1, goal = -1;
  if (!ChunkGet(chunk, &token) || !ChunkGet(chunk, &goal)) return ERR_FAILED;
  // Every element named by the grids is one of the elements read.
  const auto element = [count](i32 i) { return i >= -1 && (i < 0 || static_cast<u32>(i) < count); };
  for (const LabyrintheCell& cell : m_startGrid) {
    if (!element(cell.element)) return ERR_FAILED;
  }
  for (i32 slot : m_occupancy) {
    if (!element(slot)) return ERR_FAILED;
  }
  if (!element(token) || !element(goal)) return ERR_FAILED;
  m_pToken = Occupant(token);
  m_pGoal = Occupant(goal);
  if ((m_pToken && m_pToken->m_nKind != LABYRINTHE_TOKEN) || (m_pGoal && m_pGoal->m_nKind != LABYRINTHE_GOAL)) {
    return ERR_FAILED;
  }
  return 0;
}

void CObjectsLevelLabyrinthe::TakeMaze(CObjectsLevelLabyrinthe* other) {
  ClearMaze();
  m_bFlashlight = other->m_bFlashlight;
  m_nResetItem = other->m_nResetItem;
  m_nBoardItem = other->m_nBoardItem;
  m_fCellWidth = other->m_fCellWidth;
  m_fCellHeight = other->m_fCellHeight;
  m_fHalfBoardWidth = other->m_fHalfBoardWidth;
  m_fHalfBoardHeight = other->m_fHalfBoardHeight;
  m_nReserved = other->m_nReserved;
  for (u32 d = 0; d < kArrowCount; ++d) m_aArrows[d].item = other->m_aArrows[d].item;
  m_nColumns = other->m_nColumns;
  m_nRows = other->m_nRows;
  m_startGrid.swap(other->m_startGrid);
  m_occupancy.swap(other->m_occupancy);
  m_nRowsAdded = other->m_nRowsAdded;
  m_elements.swap(other->m_elements);
  m_pToken = other->m_pToken;
  m_pGoal = other->m_pGoal;
  other->m_pToken = other->m_pGoal = nullptr;
  // The items drawn by the level are not saved: they follow from what was read.
  for (const LabyrintheArrow& arrow : m_aArrows) MarkOwnerDrawn(arrow.item);
  MarkOwnerDrawn(m_nResetItem);
  for (const auto& element : m_elements) {
    element->m_pLevel = this;
    if (auto* pictured = dynamic_cast<CLabyrintheElementItem*>(element.get())) {
      MarkOwnerDrawn(pictured->m_nOnItem);
      MarkOwnerDrawn(pictured->m_nOffItem);
    }
  }
  UpdateArrows();
}
