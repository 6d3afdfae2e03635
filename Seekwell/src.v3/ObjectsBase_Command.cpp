// CObjectsBase: completion of the commands addressed to the object and its waiter lists.
#include "ObjectsBase.h"

#include "CommandList.h"
#include "OrvaneUtils/UtilsMemory.h"

i32 CObjectsBase::OnCommandCompleted(const CommandHandle* handle, u32 a, u32 b, u32 element) { (void)handle, (void)a, (void)b, (void)element; return 0; }
i32 CObjectsBase::AddClickedWaiter(const CommandHandle* handle) { (void)handle; return ERR_FAILED; }
i32 CObjectsBase::AddItemClickedWaiter(u32 item, const CommandHandle* handle) { (void)item, (void)handle; return ERR_FAILED; }
i32 CObjectsBase::AddItemAnimationWaiter(u32 item, const CommandHandle* handle) { (void)item, (void)handle; return ERR_FAILED; }
i32 CObjectsBase::AddDraggedWaiter(const CommandHandle* handle) { (void)handle; return ERR_FAILED; }
i32 CObjectsBase::AddTurnedWaiter(const CommandHandle* handle) { (void)handle; return ERR_FAILED; }
i32 CObjectsBase::AddLoadedWaiter(const CommandHandle* handle) { (void)handle; return ERR_FAILED; }

namespace {

void DeleteList(CCommandList** list) {
  if (!*list) return;
  (*list)->Release();
  delete *list;
  *list = nullptr;
}

// The two per-item arrays share one block, held by the first.
void DeleteListArrays(CCommandList*** clicked, CCommandList*** animation, u32 count) {
  for (CCommandList** array : {*clicked, *animation}) {
    for (u32 i = 0; array && i < count; ++i) DeleteList(&array[i]);
  }
  UTILS_FREE(*clicked);
  *clicked = nullptr;
  *animation = nullptr;
}

}  // namespace

i32 CObjectsBase::AllocWaiterArrays() {
  // The per-item arrays always hold m_nWaiterArrayCount entries. When the item count changed
  // (an element file was read again) arrays of the old size would be indexed past their end:
  // their lists go and arrays of the new size are made.
  if (m_nWaiterArrayCount != m_nElementCount) {
    DeleteListArrays(&m_ppItemClickedWaiters, &m_ppItemAnimationWaiters, m_nWaiterArrayCount);
  }
  m_nWaiterArrayCount = m_nElementCount;
  if (m_ppItemClickedWaiters) return 0;
  const u32 count = m_nElementCount ? m_nElementCount : 1;
  m_ppItemClickedWaiters = static_cast<CCommandList**>(UTILS_CALLOC(2 * count, sizeof(CCommandList*)));
  if (!m_ppItemClickedWaiters) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  m_ppItemAnimationWaiters = m_ppItemClickedWaiters + count;
  return 0;
}

void CObjectsBase::ClearWaiters() {
  DeleteListArrays(&m_ppItemClickedWaiters, &m_ppItemAnimationWaiters, m_nWaiterArrayCount);
  m_nWaiterArrayCount = 0;
  DeleteList(&m_pClickedWaiters);
  DeleteList(&m_pDraggedWaiters);
  DeleteList(&m_pTurnedWaiters);
  DeleteList(&m_pLoadedWaiters);
}
