// CObjectsBase: the script functions for clicks, drags, drops and turns.
#include <cmath>
#include <cstring>
#include <vector>

#include "Managers/TutoManager.h"
#include "Managers/CommandList.h"
#include "Managers/DragDropManager.h"
#include "Managers/FadeManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

namespace {

// What each way of acting on an item clears before it sets its own bit: an item is clickable,
// draggable or turnable, never two of them, and never consumed once re-armed.
constexpr u32 CLICKABLE_CLEARS = ITEM_CONSUMED | ITEM_ROTATABLE | ITEM_DRAG_AND_DROP | ITEM_DRAGGABLE;
constexpr u32 DRAGGABLE_CLEARS = ITEM_CONSUMED | ITEM_ROTATABLE | ITEM_DRAG_AND_DROP | ITEM_CLICKABLE;
constexpr u32 ROTATABLE_CLEARS = ITEM_CONSUMED | ITEM_DRAG_AND_DROP | ITEM_DRAGGABLE | ITEM_CLICKABLE;

// The type id of the main menu interface: the one interface a click may load.
constexpr u32 MENU_TYPE = 257;
// The exploration scene: the level that has no game to finish.
constexpr u32 SCENE_TYPE = 513;

void MakeClickable(const ListedItem& listed, u32 fadeSpec) {
  listed.item->m_nState = (listed.item->m_nState & ~CLICKABLE_CLEARS) | ITEM_CLICKABLE;
  listed.object->StopElementFade(listed.element);
  listed.item->m_nFadeSpec = fadeSpec;
}

// The first item of a list, or none (object null).
ListedItem FirstItem(CObjectsBase* caller, const char* list) {
  ListedItem first{};
  WalkItemList(caller, list, [&](const ListedItem& listed) {
    first = listed;
    return WALK_STOP;
  });
  return first;
}

// A looped item pushed out of the first period: an offset within one period of 0 (0 itself
// excluded) moves one period further away from 0. Whether an offset changed.
bool PushOutOfFirstPeriod(f32* offset, f32 period) {
  if (*offset > 0.0f && *offset < period) {
    *offset += period;
    return true;
  }
  if (*offset < 0.0f && *offset > -period) {
    *offset -= period;
    return true;
  }
  return false;
}

}  // namespace

// An item a tutorial step waits for (ITEM_TUTO_WAITING) that becomes usable lets the step
// show: the functions below that change such an item's state ask the tutorial once, at their
// end, to choose its step again.
static bool TutoWaitsFor(const ElementInfo* item) { return (item->m_nState & ITEM_TUTO_WAITING) != 0; }
static void RefreshTutoWhen(CSharedInfos* shared, bool waited) {
  if (!waited) return;
  if (CTutoManager* tuto = WorldTutoManager(shared)) tuto->Refresh();
}

i32 CObjectsBase::setItemsClickable(ScriptHostCall* call) {
  const u32 flags = CFadeManager::GetFadeFlags(ScriptArgText(call, 1));
  bool waited = false;
  WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    MakeClickable(listed, flags);
    waited = waited || TutoWaitsFor(listed.item);
    return 0;
  });
  RefreshTutoWhen(m_pSharedInfos, waited);
  return SCRIPT_DONE;
}

i32 CObjectsBase::_waitItemClicked(ScriptHostCall* call) {
  const u32 flags = CFadeManager::GetFadeFlags(ScriptArgText(call, 1));
  const ListedItem first = FirstItem(this, ScriptArgText(call, 0));
  if (!first.object) return ERR_FAILED;
  MakeClickable(first, flags);
  RefreshTutoWhen(m_pSharedInfos, TutoWaitsFor(first.item));
  // The item's own object completes its clicked list; the resumed call is this object's.
  return SuspendCall(this, call, 1, [&](const CommandHandle& handle) {
    return first.object->AddItemClickedWaiter(first.element, &handle);
  });
}

i32 CObjectsBase::setItemsClickableAndLoad(ScriptHostCall* call) {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  const i32 index = objects ? objects->FindObjectByName(ScriptArgText(call, 1)) : -1;
  CObjectsBase* target = index >= 0 ? objects->GetObject(static_cast<u32>(index)) : nullptr;
  if (!target) return ERR_FAILED;
  if (!(target->m_nType & 0x200) && target->m_nType != MENU_TYPE) return ERR_FAILED;
  bool waited = false;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    // The click is reported by the item's own object; only this object's items load.
    if (listed.object != this) return ERR_FAILED;
    MakeClickable(listed, 0);
    listed.item->m_bClickLoads = 1;
    waited = waited || TutoWaitsFor(listed.item);
    return AddItemClickedWaiter(listed.element, &target->m_hLevelChange) < 0 ? ERR_FAILED : 0;
  });
  RefreshTutoWhen(m_pSharedInfos, waited);
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::setItemsDraggable(ScriptHostCall* call) {
  const u32 flags = CFadeManager::GetDragFadeFlags(ScriptArgText(call, 1));
  const f32 snap = ScriptArgF32(call, 2);
  // The step sizes grids and random starts: one that is not a finite fraction is refused.
  if (!std::isfinite(snap) || snap < 0.0f) return ERR_FAILED;
  const f32 step = (flags & ITEM_FADE_LOOPED) ? snap : 0.0f;
  bool waited = false;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    if (listed.object != this) return ERR_FAILED;
    ElementInfo* item = listed.item;
    item->m_nState = (item->m_nState & ~DRAGGABLE_CLEARS) | ITEM_DRAGGABLE;
    waited = waited || TutoWaitsFor(item);
    StopElementFade(listed.element);
    item->m_nFadeSpec = flags;
    item->m_fGridStep = step;
    if (flags & ITEM_FADE_X_ONLY) RandomizeElementOffset(item, 1, 0, step);
    if (item->m_nFadeSpec & ITEM_FADE_Y_ONLY) RandomizeElementOffset(item, 0, 1, item->m_fGridStep);
    SnapElementToGrid(item);
    WrapElementScroll(item);
    bool pushed = false;
    if (flags & ITEM_FADE_X_ONLY) pushed |= PushOutOfFirstPeriod(&item->m_vDragOffset[0], item->m_fWidth * item->m_fGridStep);
    if (flags & ITEM_FADE_Y_ONLY) pushed |= PushOutOfFirstPeriod(&item->m_vDragOffset[1], item->m_fHeight * item->m_fGridStep);
    if (pushed) {
      SnapElementToGrid(item);
      WrapElementScroll(item);
    }
    return 0;
  });
  RefreshTutoWhen(m_pSharedInfos, waited);
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::setItemDraggable(ScriptHostCall* call) {
  const u32 flags = CFadeManager::GetDragFadeFlags(ScriptArgText(call, 1));
  const ListedItem first = FirstItem(this, ScriptArgText(call, 0));
  if (!first.object || first.object != this) return ERR_FAILED;
  i32 image = FindItemByName(ScriptArgText(call, 2));
  i32 proxy = FindItemByName(ScriptArgText(call, 3));
  if (image == static_cast<i32>(first.element)) image = -1;
  if (proxy == static_cast<i32>(first.element)) proxy = -1;
  if (image != -1 && image == proxy) return ERR_FAILED;
  ElementInfo* item = first.item;
  item->m_nDragImage = image;
  item->m_nDragProxy = proxy;
  item->m_nState = (item->m_nState & ~DRAGGABLE_CLEARS) | ITEM_DRAGGABLE;
  StopElementFade(first.element);
  item->m_nFadeSpec = flags;
  if (flags & ITEM_FADE_X_ONLY) RandomizeElementOffset(item, 1, 0, item->m_fGridStep);
  if (item->m_nFadeSpec & ITEM_FADE_Y_ONLY) RandomizeElementOffset(item, 0, 1, item->m_fGridStep);
  SnapElementToGrid(item);
  WrapElementScroll(item);
  RefreshTutoWhen(m_pSharedInfos, TutoWaitsFor(item));
  return SCRIPT_DONE;
}

// A drop rule of the drag and drop manager for one item of this object; its targets are read
// from the list here, items of any object.
static i32 AddDropRule(CObjectsBase* self, ScriptHostCall* call) {
  CDragDropManager* drops = WorldDragDropManager(self->m_pSharedInfos);
  if (!drops) return ERR_FAILED;
  std::vector<DropTargetItem> targets;
  WalkItemList(self, ScriptArgText(call, 1), [&](const ListedItem& listed) {
    targets.push_back({listed.object->m_nIndex, listed.element});
    return 0;
  });
  return drops->SetItemDroppable(self->m_nIndex, ScriptArgText(call, 0), targets.data(),
                                 static_cast<u32>(targets.size()), ScriptArgText(call, 2), ScriptArgText(call, 3),
                                 ScriptArgText(call, 4));
}

i32 CObjectsBase::setItemDroppable(ScriptHostCall* call) { return AddDropRule(this, call) < 0 ? ERR_FAILED : SCRIPT_DONE; }

i32 CObjectsBase::_setItemDroppable(ScriptHostCall* call) {
  if (AddDropRule(this, call) < 0) return ERR_FAILED;
  CDragDropManager* drops = WorldDragDropManager(m_pSharedInfos);
  return SuspendCall(this, call, 0, [drops](const CommandHandle& handle) { return drops->AddCommand(&handle); });
}

i32 CObjectsBase::setItemsRotable(ScriptHostCall* call) {
  bool waited = false;
  WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    listed.item->m_nState = (listed.item->m_nState & ~ROTATABLE_CLEARS) | ITEM_ROTATABLE;
    waited = waited || TutoWaitsFor(listed.item);
    return 0;
  });
  RefreshTutoWhen(m_pSharedInfos, waited);
  return SCRIPT_DONE;
}

i32 CObjectsBase::_waitItemTurned(ScriptHostCall* call) {
  const ListedItem first = FirstItem(this, ScriptArgText(call, 0));
  if (!first.object) return ERR_FAILED;
  first.item->m_nState = (first.item->m_nState & ~ROTATABLE_CLEARS) | ITEM_ROTATABLE;
  RefreshTutoWhen(m_pSharedInfos, TutoWaitsFor(first.item));
  // Turns are reported by the object that owns the item.
  return SuspendCall(this, call, 1, [&](const CommandHandle& handle) { return first.object->AddTurnedWaiter(&handle); });
}

i32 CObjectsBase::onItemsClickFunction(ScriptHostCall* call) {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  CScriptManager* scripts = ex ? ex->m_pScriptManager : nullptr;
  CCommandManager* commands = WorldCommandManager(m_pSharedInfos);
  if (!scripts || !commands || !m_pScript) return ERR_FAILED;
  const char* function = ScriptArgText(call, 1);
  if (function[0] == 0) return ERR_FAILED;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    // The click function runs with the item of this object that the completion names.
    if (listed.object != this) return ERR_FAILED;
    const u32 record = scripts->AddScriptCall(m_pScript, function, true, true);
    if (record == 0xFFFFFFFFu) return ERR_FAILED;
    CommandHandle handle{};
    if (commands->AddCommand(m_nIndex, 2, 1, record, record, 0, &handle) < 0) return ERR_FAILED;
    if (AddItemClickedWaiter(listed.element, &handle) < 0) {
      commands->CancelLastCommand();
      return ERR_FAILED;
    }
    return 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::onItemsClickNull(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.item->m_bClickLoads = 0;
    CObjectsBase* owner = listed.object;
    if (owner->m_ppItemClickedWaiters && listed.element < owner->m_nWaiterArrayCount) {
      CCommandList* list = owner->m_ppItemClickedWaiters[listed.element];
      if (list) {
        list->InvalidateKind(1);
        list->InvalidateKind(2);
      }
    }
    return 0;
  });
  return SCRIPT_DONE;
}

i32 CObjectsBase::_waitForEvent(ScriptHostCall* call) {
  const char* event = ScriptArgText(call, 0);
  // The classes answer their own events at once; one that waits makes its own command.
  const i32 answer = OnWaitForEvent(event, nullptr);
  if (answer == 0) return SCRIPT_DONE;
  if (answer != ERR_FAILED) return answer;
  if (std::strcmp(event, "finished") == 0) {
    // The level resumes the call itself, through its resume handle, when its game ends. The
    // handle names the call that waits, whichever record it runs in; a later wait replaces an
    // earlier one.
    if (!(m_nType & 0x200) || m_nType == SCENE_TYPE) return ERR_FAILED;
    if (call) {
      m_hScriptResume.word1 = call->callRecord;
      m_bFinishedWaiter = 1;
    }
    return SCRIPT_SUSPEND;
  }
  i32 (CObjectsBase::*add)(const CommandHandle*);
  if (std::strcmp(event, "clicked") == 0) add = &CObjectsBase::AddClickedWaiter;
  else if (std::strcmp(event, "dragged") == 0) add = &CObjectsBase::AddDraggedWaiter;
  else if (std::strcmp(event, "turned") == 0) add = &CObjectsBase::AddTurnedWaiter;
  else return ERR_FAILED;
  return SuspendCall(this, call, 1, [&](const CommandHandle& handle) { return (this->*add)(&handle); });
}
