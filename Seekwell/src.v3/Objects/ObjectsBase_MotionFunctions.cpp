// CObjectsBase: the script functions for positions, scales and animations.
#include <cstring>

#include "Objects/ItemFunctionSupport.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "Managers/PositionManager.h"
#include "Managers/ScalingManager.h"
#include "Eases/VectorEase.h"

namespace {

// A row without a name answers to "default".
bool MotionRowNameIs(const char* rowName, const char* name) {
  return std::strcmp(rowName ? rowName : "default", name ? name : "default") == 0;
}

i32 FindAnimationRow(const ElementInfo* item, const char* name) {
  for (u32 i = 0; i < item->m_nAnimationCount; ++i) {
    if (MotionRowNameIs(item->m_pAnimations[i].m_szName, name)) return static_cast<i32>(i);
  }
  return -1;
}

// Starts the named animation of each listed item; the wait form starts each from the
// beginning. ERR_FAILED at the first item without that animation (the items before it play).
i32 StartAnimations(CObjectsBase* self, ScriptHostCall* call, bool wait, ListedItem* first) {
  const char* name = ScriptArgText(call, 1);
  const bool loop = name[0] == '*';
  if (loop) ++name;
  return WalkItemList(self, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    ElementInfo* item = listed.item;
    const i32 row = FindAnimationRow(item, name);
    if (row < 0) return ERR_FAILED;
    const NamedAnimation& animation = item->m_pAnimations[row];
    listed.object->SetElementAnimationRange(listed.element, animation.m_nFirstKey, AnimationRangeEnd(animation),
                                            animation.m_fDuration, true);
    listed.object->StartElementAnimation(listed.element, wait ? 0 : animation.m_nStartMode,
                                         item->m_bTextureAnimModeEnable && item->m_bTextureAnimMode, loop, 0);
    item->m_bAnimation[0] = wait ? 1 : 0;
    item->m_bAnimation[1] = loop ? 1 : 0;
    item->m_nCurrentAnimation = static_cast<u32>(row);
    if (first && !first->object) *first = listed;
    return 0;
  });
}

}  // namespace

// ---- Positions ----

i32 CObjectsBase::_waitItemPosition(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::isItemsPosition(ScriptHostCall* call) {
  const char* name = ScriptArgText(call, 1);
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    const ElementInfo* item = listed.item;
    const i32 row = listed.object->FindElementConstructPosition(listed.element, name);
    const bool resting = row >= 0 && static_cast<u32>(row) == item->m_nCurrentPosition &&
                         item->m_vDragOffset[0] == 0.0f && item->m_vDragOffset[1] == 0.0f &&
                         item->m_vMoveOffset[0] == 0.0f && item->m_vMoveOffset[1] == 0.0f;
    return resting ? 0 : WALK_STOP;
  });
  return result == WALK_STOP ? SCRIPT_DONE_NOVALUE : SCRIPT_DONE;
}

// ---- Rotations: no object class turns its items by name ----

i32 CObjectsBase::setItemsRotation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsRotation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitItemRotation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitItemScale(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// ---- Animations ----

i32 CObjectsBase::setItemsAnimation(ScriptHostCall* call) {
  return StartAnimations(this, call, false, nullptr) < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::_setItemsAnimation(ScriptHostCall* call) {
  ListedItem first{};
  if (StartAnimations(this, call, true, &first) < 0) return ERR_FAILED;
  if (!first.object) return SCRIPT_DONE;
  // The end of the first item's animation is reported by the object that owns it.
  return SuspendCall(this, call, 1, [&](const CommandHandle& handle) {
    return first.object->AddItemAnimationWaiter(first.element, &handle);
  });
}

i32 CObjectsBase::_waitItemAnimation(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsAnimationRandom(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.object->RandomizeElementAnimation(listed.element);
    listed.item->m_bAnimation[2] = 1;
    return 0;
  });
  return SCRIPT_DONE;
}

// ---- Moves and scalings ----
// Easing row 0 ("none") is a jump: the current row changes at once and nothing runs, so the
// waiting forms have nothing to wait for.

namespace {

// A row of the object's own positions.
i32 FindObjectPositionRow(const CObjectsBase* object, const char* name) {
  for (u32 i = 0; i < object->m_nConstructPositionCount; ++i) {
    if (MotionRowNameIs(object->m_pConstructPositions[i].m_szName, name)) return static_cast<i32>(i);
  }
  return -1;
}

i32 FindScaleRow(const ElementInfo* item, const char* name) {
  for (u32 i = 0; i < item->m_nScaleCount; ++i) {
    if (MotionRowNameIs(item->m_pScales[i].m_szName, name)) return static_cast<i32>(i);
  }
  return -1;
}

// The arguments the move and scaling functions share: (list, row name, easing name, seconds).
struct MotionArgs {
  i32 ease;  // index in the easing table; 0 "none"
  const char* row;
  f32 seconds;
};

// false for an unknown easing, or for an eased motion without the manager that would run it.
template <class Manager>
bool ReadMotionArgs(ScriptHostCall* call, const Manager* manager, MotionArgs* out) {
  out->ease = Manager::GetEaseIndex(ScriptArgText(call, 2));
  out->row = ScriptArgText(call, 1);
  out->seconds = ScriptArgF32(call, 3);
  return out->ease >= 0 && (out->ease == 0 || manager);
}

// The waiting form of a move or scaling: start does what the plain form does; an eased motion
// then waits for its manager, which completes its list when nothing of its own runs any more.
template <class Manager>
i32 WaitForMotion(CObjectsBase* self, ScriptHostCall* call, Manager* manager, i32 (CObjectsBase::*start)(ScriptHostCall*)) {
  const i32 ease = Manager::GetEaseIndex(ScriptArgText(call, 2));
  if (ease < 0 || (self->*start)(call) == ERR_FAILED) return ERR_FAILED;
  if (ease == 0) return SCRIPT_DONE;
  if (!manager) return ERR_FAILED;
  return SuspendCall(self, call, 0, [manager](const CommandHandle& handle) { return manager->AddCommand(&handle); });
}

}  // namespace

i32 CObjectsBase::setItemsPosition(ScriptHostCall* call) {
  CPositionManager* moves = WorldPositionManager(m_pSharedInfos);
  MotionArgs m;
  if (!ReadMotionArgs(call, moves, &m)) return ERR_FAILED;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    // The move belongs to the item's own object, whichever object asked for it.
    listed.object->StopElementMove(listed.element);
    const i32 row = listed.object->FindElementConstructPosition(listed.element, m.row);
    if (row < 0) return ERR_FAILED;
    if (m.ease == 0) listed.item->m_nCurrentPosition = static_cast<u32>(row);
    else listed.item->m_nMoveHandle = moves->AddMove(static_cast<u32>(row), m.ease, m.seconds, listed.object->m_nIndex, listed.element);
    return 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::_setItemsPosition(ScriptHostCall* call) {
  return WaitForMotion(this, call, WorldPositionManager(m_pSharedInfos), &CObjectsBase::setItemsPosition);
}

i32 CObjectsBase::setItemsScale(ScriptHostCall* call) {
  CScalingManager* scalings = WorldScalingManager(m_pSharedInfos);
  MotionArgs m;
  if (!ReadMotionArgs(call, scalings, &m)) return ERR_FAILED;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    listed.object->StopElementScaling(listed.element);
    const i32 row = FindScaleRow(listed.item, m.row);
    if (row < 0) return ERR_FAILED;
    if (m.ease == 0) listed.item->m_nCurrentScale = static_cast<u32>(row);
    else listed.item->m_nScaleHandle = scalings->AddScaling(static_cast<u32>(row), m.ease, m.seconds, listed.object->m_nIndex, listed.element);
    return 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::_setItemsScale(ScriptHostCall* call) {
  return WaitForMotion(this, call, WorldScalingManager(m_pSharedInfos), &CObjectsBase::setItemsScale);
}

i32 CObjectsBase::setObjectsPosition(ScriptHostCall* call) {
  CPositionManager* moves = WorldPositionManager(m_pSharedInfos);
  MotionArgs m;
  if (!ReadMotionArgs(call, moves, &m)) return ERR_FAILED;
  const i32 result = WalkObjectList(this, ScriptArgText(call, 0), [&](CObjectsBase* object, u32) {
    object->StopObjectMove();
    const i32 row = FindObjectPositionRow(object, m.row);
    if (row < 0) return ERR_FAILED;
    if (m.ease == 0) object->m_nCurrentConstructPosition = static_cast<u32>(row);
    else object->m_nMoveHandle = moves->AddMove(static_cast<u32>(row), m.ease, m.seconds, object->m_nIndex, EASE_OBJECT_ITSELF);
    return 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::_setObjectsPosition(ScriptHostCall* call) {
  return WaitForMotion(this, call, WorldPositionManager(m_pSharedInfos), &CObjectsBase::setObjectsPosition);
}
