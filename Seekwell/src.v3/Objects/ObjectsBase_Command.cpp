// CObjectsBase: completion of the commands addressed to the object and its waiter lists.
#include "Objects/ObjectsBase.h"

#include <new>

#include "Managers/CommandList.h"
#include "World/GameServices.h"
#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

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
    // Nearly every entry is empty: only the set ones cost a call.
    for (u32 i = 0; array && i < count; ++i) {
      if (array[i]) DeleteList(&array[i]);
    }
  }
  UTILS_FREE(*clicked);
  *clicked = nullptr;
  *animation = nullptr;
}

CSharedInfosEx* CommandSharedEx(CSharedInfos* shared) { return shared ? shared->m_pSharedInfosEx : nullptr; }

// The context a click function runs under, and its call shape: an int result and the clicked
// item's name.
constexpr u32 CLICK_FUNCTION_CONTEXT = 0x1FFFFFDF;
constexpr u32 CLICK_FUNCTION_TYPE_WORD = 0x20000041;

}  // namespace

// ---- Completion ----

i32 CObjectsBase::OnCommandCompleted(const CommandHandle* handle, u32 a, u32 b, u32 element) {
  (void)a, (void)b;
  CSharedInfosEx* ex = CommandSharedEx(m_pSharedInfos);
  CCommandManager* commands = ex ? ex->m_pCommandManager : nullptr;
  // The kind is the record's: a handle whose record went (or holds another command now) is
  // done with.
  if (!handle || !commands || handle->recordIndex >= commands->m_nRecords) return 0;
  const CommandRecord& record = commands->m_pRecords[handle->recordIndex];
  if (record.serial == 0 || record.serial != handle->serial) return 0;

  switch (record.kind) {
    case 1:
      // The handle stays bound: every later completion asks for the level again.
      if (ex->m_pGameServices) ex->m_pGameServices->RequestLevelChange(m_nIndex, 0xFFFFFFFF, 0);
      return ERR_FAILED;
    case 2:
      return RunClickFunction(handle->word1, element);
    case 3: {
      if (!ex->m_pScriptManager || !m_pScript) return 0;
      // A resumption that cannot be queued keeps the command waiting, so the script is not left
      // suspended for good: the next completion of the list tries again.
      const i32 result = ex->m_pScriptManager->AddPendingResume(m_pScript, handle->word1);
      return result == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : 0;
    }
    default:
      return 0;
  }
}

// The function bound to clicks on an item gets the item's name. A click fade makes the binding
// end after one successful run, unless the item still has a drop to wait for (a drop target,
// or a drag-and-drop item not consumed yet); without one it runs on every click.
i32 CObjectsBase::RunClickFunction(u32 callRecord, u32 element) {
  // The completing event names the item; one outside this object's items binds nothing.
  ElementInfo* item = element < m_nElementCount && m_pElements ? GetElement(element) : nullptr;
  if (!item || !item->m_szName) return ERR_FAILED;
  const bool clickFade = item->m_nFadeSpec != 0;
  ScriptWord args[2] = {0, ScriptWordFromString(item->m_szName)};
  const i32 result = ResumeScriptCall(callRecord, CLICK_FUNCTION_CONTEXT, clickFade ? 0 : 1, args, CLICK_FUNCTION_TYPE_WORD);
  if (result < 0 && result != SCRIPT_SUSPEND) return ERR_FAILED;
  // The function may have changed the item, or the object's items altogether.
  item = element < m_nElementCount && m_pElements ? GetElement(element) : nullptr;
  if (!item || item->m_nFadeSpec == 0 || (item->m_nState & ITEM_DROP_TARGET)) return ERR_FAILED;
  if ((item->m_nState & ITEM_DRAG_AND_DROP) && !(item->m_nState & ITEM_CONSUMED)) return ERR_FAILED;
  return 0;
}

// ---- Waiter lists ----

i32 CObjectsBase::AddWaiter(CCommandList** slot, const CommandHandle* handle) {
  if (!handle) return ERR_FAILED;
  if (!*slot) {
    CCommandList* list = new (std::nothrow) CCommandList(m_pSharedInfos);
    if (!list) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    if (list->Load() < 0) {
      list->Release();
      delete list;
      return ERR_FAILED;
    }
    *slot = list;
  }
  return (*slot)->Add(*handle);
}

i32 CObjectsBase::AddItemWaiter(bool animation, u32 item, const CommandHandle* handle) {
  // The arrays follow the item count; an item outside them has no list to wait in.
  if (item >= m_nElementCount) return ERR_FAILED;
  const i32 result = AllocWaiterArrays();
  if (result < 0) return result;
  if (item >= m_nWaiterArrayCount) return ERR_FAILED;
  return AddWaiter(animation ? &m_ppItemAnimationWaiters[item] : &m_ppItemClickedWaiters[item], handle);
}

i32 CObjectsBase::AddClickedWaiter(const CommandHandle* handle) { return AddWaiter(&m_pClickedWaiters, handle); }
i32 CObjectsBase::AddItemClickedWaiter(u32 item, const CommandHandle* handle) {
  return AddItemWaiter(false, item, handle);
}
i32 CObjectsBase::AddItemAnimationWaiter(u32 item, const CommandHandle* handle) {
  return AddItemWaiter(true, item, handle);
}
i32 CObjectsBase::AddDraggedWaiter(const CommandHandle* handle) { return AddWaiter(&m_pDraggedWaiters, handle); }
i32 CObjectsBase::AddTurnedWaiter(const CommandHandle* handle) { return AddWaiter(&m_pTurnedWaiters, handle); }
i32 CObjectsBase::AddLoadedWaiter(const CommandHandle* handle) { return AddWaiter(&m_pLoadedWaiters, handle); }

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
