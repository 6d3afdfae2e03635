/*
 * Holds waiting handles in one heap array that grows by a slot for each new handle. CompleteAll
 * passes them to the command manager and compacts the array in place, while completions may add
 * handles or release the list. Loading builds a separate array and swaps it in only once it is
 * fully read.
 */
#include "Managers/CommandList.h"

#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SharedInfosEx.h"

CCommandList::CCommandList(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CCommandList::~CCommandList() { UTILS_FREE(m_pHandles); }

i32 CCommandList::Release() {
  UTILS_FREE(m_pHandles);
  m_pHandles = nullptr;
  m_nHandles = 0;
  return 0;
}

i32 CCommandList::Add(const CommandHandle& handle) {
  for (u32 i = 0; i < m_nHandles; ++i) {
    // Kind and caller words are not compared: a handle differing only in those counts as present,
    // and the stored one stays.
    if (m_pHandles[i].recordIndex == handle.recordIndex && m_pHandles[i].serial == handle.serial) return 0;
  }
  // The result goes to a separate pointer so that a failed growth does not lose the old array.
  auto* grown = static_cast<CommandHandle*>(UTILS_REALLOC(m_pHandles, (m_nHandles + 1) * sizeof(CommandHandle)));
  if (!grown) {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  m_pHandles = grown;
  m_pHandles[m_nHandles++] = handle;
  return 0;
}

i32 CCommandList::CompleteAll(u32 subKind, u32 arg1, u32 arg2) {
  CCommandManager* manager =
      m_pSharedInfos && m_pSharedInfos->m_pSharedInfosEx ? m_pSharedInfos->m_pSharedInfosEx->m_pCommandManager : nullptr;
  if (!manager) return 0;
  // Handles added by a completion land at this index or above, outside the loop.
  const u32 count = m_nHandles;
  u32 kept = 0;
  for (u32 i = 0; i < count; ++i) {
    // The array may move while a completion runs: each completion works on a copy.
    const CommandHandle handle = m_pHandles[i];
    // Moves the handle to the next kept slot before its completion; a success leaves kept
    // unchanged, so the slot is reused. With A, B, C where only B fails, B moves to slot 0 and C
    // passes through slot 1, leaving just B.
    if (i != kept) m_pHandles[kept] = handle;
    const i32 status = manager->CompleteCommand(handle, subKind, arg1, arg2);
    // A count below the starting one means that the list was released during the completion, so i
    // and kept no longer describe the array.
    if (m_nHandles == 0 || m_nHandles < count) return 0;
    if (status < 0) ++kept;
  }
  const u32 appended = m_nHandles - count;
  // Closes the gap before the new handles. If one of three was kept and D was added, D moves from
  // slot 3 to slot 1 and the count becomes 2. As kept never exceeds count, no unmoved handle is
  // overwritten.
  for (u32 i = 0; i < appended; ++i) m_pHandles[kept + i] = m_pHandles[count + i];
  m_nHandles = kept + appended;
  return 0;
}

i32 CCommandList::InvalidateKind(u32 kind) {
  for (u32 i = 0; i < m_nHandles; ++i) {
    if (m_pHandles[i].kind == kind) {
      // Entries are blanked, not removed, so the indexes of a running CompleteAll stay valid.
      // CompleteCommand returns 0 for a record index outside its table, which drops the entry.
      m_pHandles[i].recordIndex = 0xFFFFFFFFu;
      m_pHandles[i].serial = 0;
    }
  }
  return 0;
}

i32 CCommandList::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  u32 count;
  if (!chunk->Read(&count, sizeof(u32), 1)) return ERR_FAILED;
  // The record may be followed by its owner's fields, so the chunk's length only bounds it.
  if (u64{count} * sizeof(CommandHandle) > chunk->GetDataLength()) return ERR_FAILED;
  CommandHandle* handles = nullptr;
  if (count) {
    handles = static_cast<CommandHandle*>(UTILS_CALLOC(count, sizeof(CommandHandle)));
    if (!handles) {
      if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    for (u32 i = 0; i < count; ++i) {
      u32 w[5];
      if (!chunk->Read(w, sizeof(u32), 5)) {
        UTILS_FREE(handles);
        return ERR_FAILED;
      }
      handles[i] = CommandHandle{w[1], w[0], w[2], w[3], w[4]};
    }
  }
  // The old array goes only after the new one is complete; until the assignment below, a failure
  // must free the new one here.
  if (Release() < 0 || Load() < 0) {
    UTILS_FREE(handles);
    return ERR_FAILED;
  }
  m_pHandles = handles;
  m_nHandles = count;
  return 0;
}

i32 CCommandList::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  // The count comes first because LoadState sizes its array by it; an empty list is a single 0.
  if (!chunk || !chunk->Write(&m_nHandles, sizeof(u32), 1)) return ERR_FAILED;
  for (u32 i = 0; i < m_nHandles; ++i) {
    // The record index comes first in the file, the kind first in memory.
    const CommandHandle& h = m_pHandles[i];
    const u32 w[5] = {h.recordIndex, h.kind, h.serial, h.word1, h.word2};
    if (!chunk->Write(w, sizeof(u32), 5)) return ERR_FAILED;
  }
  return 0;
}
