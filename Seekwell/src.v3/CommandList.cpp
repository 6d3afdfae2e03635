/*
 * Collects command handles and asks the command manager to complete them, keeping those whose
 * completion returns a negative status. The list owns its array, and a completion may add to the
 * list or release it while CompleteAll is still looping.
 */
#include "CommandList.h"

#include "OrvaneUtils/UtilsMemory.h"
#include "SharedInfosEx.h"

CCommandList::CCommandList(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CCommandList::~CCommandList() { UTILS_FREE(m_pHandles); }

i32 CCommandList::Release() {
  UTILS_FREE(m_pHandles);
  m_pHandles = nullptr;
  m_nHandles = 0;
  return 0;
}

i32 CCommandList::Add(const CommandHandle& handle) {
  // Record index and serial together identify a command; adding a known one succeeds without a
  // second entry.
  for (u32 i = 0; i < m_nHandles; ++i) {
    if (m_pHandles[i].recordIndex == handle.recordIndex && m_pHandles[i].serial == handle.serial) return 0;
  }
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
  const u32 count = m_nHandles;
  u32 kept = 0;
  for (u32 i = 0; i < count; ++i) {
    // The array may move while a completion runs: each completion works on a copy.
    const CommandHandle handle = m_pHandles[i];
    if (i != kept) m_pHandles[kept] = handle;
    const i32 status = manager->CompleteCommand(handle, subKind, arg1, arg2);
    // A shorter list means the completion released or reduced it, so the remaining indices no
    // longer apply.
    if (m_nHandles == 0 || m_nHandles < count) return 0;
    if (status < 0) ++kept;
  }
  // Handles added meanwhile sit after the original ones and close up behind those kept: with 3
  // originals, 1 kept and 1 added, index 3 moves to 1.
  const u32 appended = m_nHandles - count;
  for (u32 i = 0; i < appended; ++i) m_pHandles[kept + i] = m_pHandles[count + i];
  m_nHandles = kept + appended;
  return 0;
}

i32 CCommandList::InvalidateKind(u32 kind) {
  for (u32 i = 0; i < m_nHandles; ++i) {
    if (m_pHandles[i].kind == kind) {
      m_pHandles[i].recordIndex = 0xFFFFFFFFu;
      m_pHandles[i].serial = 0;
    }
  }
  return 0;
}
