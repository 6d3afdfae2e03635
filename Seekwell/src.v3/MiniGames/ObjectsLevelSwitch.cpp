// CObjectsLevelSwitch: the keys, the link lists, the shuffle and the saved state of the switch
// grid; the grid itself is CGridLevel's.
#include "MiniGames/ObjectsLevelSwitch.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr const char kSwitchPrefix[] = "switch_";
// The only two play bits this level knows: CheckParameters uses the mask to recognise switch play
// alone, and LoadState refuses a state with other bits set.
constexpr u16 kSwitchFlags = GRID_SWITCH | GRID_ROTATE;

}  // namespace

CObjectsLevelSwitch::CObjectsLevelSwitch(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CGridLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 521;
}

CObjectsLevelSwitch::~CObjectsLevelSwitch() = default;

i32 CObjectsLevelSwitch::Release() {
  // The link count stays as it was; ListHolding and HasPairList compare the size of the lists with
  // it and then answer that there is none.
  m_linkLists.clear();
  return CGridLevel::Release();
}

i32 CObjectsLevelSwitch::CheckParameters() {
  // Switch play alone shuffles only with a list of two cells.
  if ((m_nGameFlags & kSwitchFlags) == GRID_SWITCH && !HasPairList()) return ERR_FAILED;
  return CGridLevel::CheckParameters();
}

// ---- Keys ----

i32 CObjectsLevelSwitch::ParseIndexList(u8* dest, u32 cellCount, const char* text) {
  if (!text || !*text) return 0;
  for (const char* number = text;;) {
    const char* comma = std::strchr(number, ',');
    // The subtraction is unsigned, so 0 wraps to the largest u32 and the one test below refuses it
    // along with numbers that are too high. For 4 cells, "1,3" marks dest[0] and dest[2], while
    // "5" gives 4 and fails.
    const u32 i = static_cast<u32>(ParseInt(number)) - 1u;
    if (i >= cellCount) return ERR_FAILED;
    dest[i] = 1;
    if (!comma) return 0;
    number = comma + 1;
  }
}

i32 CObjectsLevelSwitch::LoadEventsFromParam(const char* key, const char* value) {
  // The size less one leaves out the terminator, so only the prefix is compared. A key without it
  // is not for this level and is answered as taken.
  if (!key || std::strncmp(key, kSwitchPrefix, sizeof(kSwitchPrefix) - 1) != 0) return SCRIPT_DONE;
  const char* name = key + sizeof(kSwitchPrefix) - 1;
  // UtilsStrEqualA answers 0 for equal strings, in the manner of strcmp.
  if (UtilsStrEqualA(name, "game_type") == 0) {
    SetGameType(value, false);
    return SCRIPT_DONE;
  }
  if (UtilsStrEqualA(name, "row_col") == 0) {
    // Taken before the key changes the size. Going from 4x3 to 3x4 keeps the lists, as both have
    // 12 cells and every offset stays within the grid.
    const u32 cells = CellCount();
    SetSharedKey(name, value);
    // Lists made for another size would be read past the grid.
    if (CellCount() != cells) {
      m_linkLists.clear();
      m_nLinkListsRead = 0;
    }
    return SCRIPT_DONE;
  }
  if (UtilsStrEqualA(name, "link_count") == 0) {
    const i32 n = ParseInt(value);
    m_nLinkCount = static_cast<u8>(n >= 1 ? n : 1);
    m_nLinkListsRead = 0;
    try {
      // One zeroed block holds all the lists end to end, a byte per cell: two lists on a 4x3 grid
      // take 24 bytes and the second starts at byte 12.
      m_linkLists.assign(static_cast<size_t>(m_nLinkCount) * CellCount(), 0);
    } catch (const std::bad_alloc&) {
      // Lists of an earlier count must not stay beside the new count; empty ones make the
      // following list lines fail the size test.
      m_linkLists.clear();
      return ReportOutOfMemory(m_pSharedInfos);
    }
    return SCRIPT_DONE;
  }
  if (UtilsStrEqualA(name, "link_list") == 0) {
    const u32 cells = CellCount();
    // The tests run in this order so that the address is taken only inside the block. No cells
    // needs a test of its own, because 0 bytes equal any count times 0.
    if (m_nLinkListsRead >= m_nLinkCount || m_linkLists.size() != static_cast<size_t>(m_nLinkCount) * cells ||
        cells == 0 || ParseIndexList(&m_linkLists[static_cast<size_t>(m_nLinkListsRead) * cells], cells, value) < 0) {
      UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CScreenLayeredLevelSitch::LoadEventsFromParam error invalud switch_link_list !!!\n");
      return ERR_FAILED;
    }
    // Raised only once a list is read whole, so a refused line leaves the next one aimed at the
    // same list.
    ++m_nLinkListsRead;
    return SCRIPT_DONE;
  }
  // The level base answers 0 for success, which the script expects as SCRIPT_DONE; other answers
  // pass through.
  const i32 shared = SetSharedKey(name, value);
  return shared == 0 ? SCRIPT_DONE : shared;
}

// ---- Shuffle and swaps ----

i32 CObjectsLevelSwitch::ListHolding(u32 a, u32 b) const {
  const u32 cells = CellCount();
  // The size test keeps every list read below inside the block, whatever order the keys came in.
  if (cells == 0 || m_linkLists.size() != static_cast<size_t>(m_nLinkCount) * cells || a >= cells || b >= cells) {
    return -1;
  }
  for (u32 list = 0; list < m_nLinkCount; ++list) {
    const u8* bytes = &m_linkLists[static_cast<size_t>(list) * cells];
    if (bytes[a] && bytes[b]) return static_cast<i32>(list);
  }
  return -1;
}

bool CObjectsLevelSwitch::HasPairList() const {
  const u32 cells = CellCount();
  if (cells == 0 || m_linkLists.size() != static_cast<size_t>(m_nLinkCount) * cells) return false;
  for (u32 list = 0; list < m_nLinkCount; ++list) {
    u32 members = 0;
    // Counted afresh for each list: two lists of one cell each do not make a pair, as a swap needs
    // both cells in the same list.
    for (u32 c = 0; c < cells; ++c) members += m_linkLists[static_cast<size_t>(list) * cells + c] != 0;
    if (members >= 2) return true;
  }
  return false;
}

bool CObjectsLevelSwitch::CanShuffle() const {
  // Turning a cell needs no list, so rotate play can shuffle without any.
  return (m_nGameFlags & GRID_ROTATE) || ((m_nGameFlags & GRID_SWITCH) && HasPairList());
}

bool CObjectsLevelSwitch::CanSwap(u32 selected, u32 clicked) const { return ListHolding(selected, clicked) >= 0; }

const char16_t* CObjectsLevelSwitch::DealFailedLine() const {
  return u"# CObjectsLevelSwitch::PrepareSwitchDatas no move can shuffle the grid\n";
}

// The caller's counter is raised for every random number drawn, and both loops stop once it passes
// GRID_MAX_DEAL_DRAWS. An unlucky run therefore ends in ERR_FAILED instead of looping for ever.
i32 CObjectsLevelSwitch::RandomMove(u32* draws) {
  const u32 cells = CellCount();
  while (*draws <= GRID_MAX_DEAL_DRAWS) {
    ++*draws;
    // 1 asks for a swap and 2 for a turn. Any other number, or a move the game flags do not allow,
    // draws again.
    const u32 k = RandomBelow(3);
    if (k == 1 && (m_nGameFlags & GRID_SWITCH)) {
      if (!HasPairList()) return ERR_FAILED;
      // Pairs of distinct cells until a list holds both.
      while (*draws <= GRID_MAX_DEAL_DRAWS) {
        const u32 a = RandomBelow(cells), b = RandomBelow(cells);
        *draws += 2;
        // The cells must differ: a cell shares a list with itself, and swapping it with itself
        // would count as a move that changes nothing.
        if (a != b && ListHolding(a, b) >= 0) {
          SwapCells(a, b);
          return 0;
        }
      }
      return ERR_FAILED;
    }
    if (k == 2 && (m_nGameFlags & GRID_ROTATE)) {
      ++*draws;
      RotateCell(RandomBelow(cells));
      return 0;
    }
  }
  return ERR_FAILED;
}

// ---- Saved state ----

i32 CObjectsLevelSwitch::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  const u32 linkBytes = static_cast<u32>(m_linkLists.size());
  // LoadState reads these fields back one by one in the same order and with the same types, so a
  // change here needs the same change there. The byte count goes before the lists to tell how much
  // to read.
  const bool written =
      ChunkPut(chunk, m_nGamePlayElement) && ChunkPut(chunk, m_nGameMode) && ChunkPut(chunk, m_nAnimKind) &&
      ChunkPut(chunk, m_nAnimCellA) && ChunkPut(chunk, m_nAnimCellB) && ChunkPut(chunk, m_fAnimProgress) &&
      ChunkPut(chunk, m_nLinkListsRead) && ChunkPut(chunk, m_fCellWidth) && ChunkPut(chunk, m_fCellHeight) &&
      ChunkPut(chunk, m_fGridLeft) && ChunkPut(chunk, m_fGridTop) && ChunkPut(chunk, m_bFinished) &&
      ChunkPut(chunk, m_nSelectedCell) && ChunkPut(chunk, m_nColumns) && ChunkPut(chunk, m_nRows) &&
      ChunkPut(chunk, m_nEmptyPiece) && ChunkPut(chunk, m_nGameFlags) && ChunkPut(chunk, m_nRandomCount) &&
      ChunkPut(chunk, m_nSelectedColor) && ChunkPut(chunk, m_nLinkCount) && ChunkPut(chunk, linkBytes) &&
      (linkBytes == 0 || chunk->Write(m_linkLists.data(), 1, linkBytes)) && WriteCells(chunk);
  if (!written || CGridLevel::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  return WritePress(chunk) ? 0 : ERR_FAILED;
}

i32 CObjectsLevelSwitch::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // Read whole and checked before anything is kept.
  CObjectsLevelSwitch s(m_pSharedInfos, m_nIndex, m_nConstructId);
  u32 linkBytes = 0;
  bool read = ChunkGet(chunk, &s.m_nGamePlayElement) && ChunkGet(chunk, &s.m_nGameMode) &&
              ChunkGet(chunk, &s.m_nAnimKind) && ChunkGet(chunk, &s.m_nAnimCellA) && ChunkGet(chunk, &s.m_nAnimCellB) &&
              ChunkGet(chunk, &s.m_fAnimProgress) && ChunkGet(chunk, &s.m_nLinkListsRead) &&
              ChunkGet(chunk, &s.m_fCellWidth) && ChunkGet(chunk, &s.m_fCellHeight) && ChunkGet(chunk, &s.m_fGridLeft) &&
              ChunkGet(chunk, &s.m_fGridTop) && ChunkGet(chunk, &s.m_bFinished) && ChunkGet(chunk, &s.m_nSelectedCell) &&
              ChunkGet(chunk, &s.m_nColumns) && ChunkGet(chunk, &s.m_nRows) && ChunkGet(chunk, &s.m_nEmptyPiece) &&
              ChunkGet(chunk, &s.m_nGameFlags) && ChunkGet(chunk, &s.m_nRandomCount) &&
              ChunkGet(chunk, &s.m_nSelectedColor) && ChunkGet(chunk, &s.m_nLinkCount) && ChunkGet(chunk, &linkBytes);
  const u32 cells = s.CellCount();
  // The size is checked before anything is allocated: either no lists, or exactly one byte per
  // cell and list, and no more than the chunk holds. Two lists on a 4x3 grid must give 24.
  read = read && (linkBytes == 0 || (linkBytes == cells * s.m_nLinkCount && linkBytes <= chunk->GetDataLength()));
  if (read && linkBytes) {
    s.m_linkLists.resize(linkBytes);
    read = chunk->Read(s.m_linkLists.data(), 1, linkBytes);
  }
  // The level's tail, then the press (none in a state saved before it was kept).
  read = read && ReadCells(chunk, s.m_nColumns, s.m_nRows, &s.m_cells) && s.LoadFinishedWaiter(chunk) == 0 &&
         s.ReadPress(chunk) >= 0 && s.ValidGrid(m_nElementCount) && s.m_nLinkListsRead <= s.m_nLinkCount &&
         (s.m_nGameFlags & ~kSwitchFlags) == 0;
  // Up to here the grid and the lists were read into the temporary level only, so a refusal leaves
  // this level's own as they were.
  if (!read) return ERR_FAILED;
  TakeGrid(&s);
  m_nLinkListsRead = s.m_nLinkListsRead;
  m_nLinkCount = s.m_nLinkCount;
  // The swap cannot fail, and the old lists are freed with the temporary level.
  m_linkLists.swap(s.m_linkLists);
  return 0;
}
