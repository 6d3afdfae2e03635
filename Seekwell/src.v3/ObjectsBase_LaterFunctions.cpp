// CObjectsBase: the script functions for objects and game flow, popups, tutorial, objectives
// and toolbars, sounds, music, timers, the mouse and particles. Those whose managers are not
// built yet answer ERR_FAILED, so a script relying on one stops at the call; the timers and the
// mouse mode work, and some functions only accept their call.
#include <cstring>

#include "ObjectsBase.h"

#include "ItemFunctionSupport.h"
#include "Kest/ScriptStatus.h"
#include "ScriptBaseKest.h"
#include "TimerManager.h"

// ---- Objects, dependencies and game flow ----

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::setGlobalInfos(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::_onChapterLoad(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_onGameOver(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::onObjectLoad(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_onObjectLoad(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectsShow(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectsHide(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectsUnlock(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectsLock(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectsHideAndLock(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectsShowAndUnlock(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectDependencies(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setScriptDependencies(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// The key and value go to the class's own handler (the base class has none: ERR_FAILED).
i32 CObjectsBase::setObjectParameters(ScriptHostCall* call) {
  return LoadEventsFromParam(ScriptArgText(call, 0), ScriptArgText(call, 1));
}

// The base object has no class parameters; classes with parameters replace it.
i32 CObjectsBase::getObjectParameters(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// The base object has no render switches: done, without a value. Classes with switches
// replace it.
i32 CObjectsBase::setObjectExtraRender(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE_NOVALUE;
}

i32 CObjectsBase::setObjectLong(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectFloat(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectString(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::getObjectLong(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::getObjectFloat(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::getObjectString(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// ---- Popups, tutorial, objectives and toolbars ----

i32 CObjectsBase::setHintPopup(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::pushTuto(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_pushTuto(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::popTuto(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::startObjective(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::stopObjective(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::putObjectiveToTop(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::startSubObjective(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::stopSubObjective(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::putSubObjectiveToTop(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_showCurrentObjective(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitForVideo(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitForImage(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setMonitorParameters(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::onMonitorUpdate(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_onToolbarList(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::onAddInventoryItems(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_onAddInventoryItems(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::onRemoveInventoryItems(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_onRemoveInventoryItems(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitForPopupText(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitForPopupMessage(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitForToolbox(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// ---- Sounds, music, timers, mouse and particles ----

i32 CObjectsBase::setMusic(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setNullClickSound(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setDefaultClickSound(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setNegativeClickSound(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsClickSound(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setSurroundSound(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::playSound(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::setCursor(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

// "free" lets the wheel zoom and drags pan the object's scene, "lock" holds the camera; any
// other word fails and changes nothing.
i32 CObjectsBase::setMouseConfig(ScriptHostCall* call) {
  const char* word = ScriptArgText(call, 0);
  if (std::strcmp(word, "free") == 0) {
    m_nMouseMode = 0;
  } else if (std::strcmp(word, "lock") == 0) {
    m_nMouseMode = 1;
  } else {
    return ERR_FAILED;
  }
  return SCRIPT_DONE;
}

// The named function of this object runs, with the parameter, when the time is over.
i32 CObjectsBase::onTimerFunction(ScriptHostCall* call) {
  CTimerManager* timers = WorldTimerManager(m_pSharedInfos);
  if (!timers) return ERR_FAILED;
  const u32 mode = CTimerManager::GetTimerMode(ScriptArgText(call, 2));
  if (timers->AddTimer(ScriptArgText(call, 0), ScriptArgText(call, 1), mode, TIMER_FUNCTION_CONTEXT,
                       ScriptArgF32(call, 3), m_nIndex, call->callRecord) < 0)
    return ERR_FAILED;
  return SCRIPT_DONE;
}

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::onItemsClickParticules(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::addParticulesOnItems(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// The call waits; the timer manager resumes it when the time is over.
i32 CObjectsBase::_waitSeconds(ScriptHostCall* call) {
  CTimerManager* timers = WorldTimerManager(m_pSharedInfos);
  if (!timers || !m_pScript) return ERR_FAILED;
  if (timers->AddTimer(nullptr, nullptr, TIMER_SINGLE_RESUME, m_pScript->m_nCallContext, ScriptArgF32(call, 0), m_nIndex,
                       call->callRecord) < 0)
    return ERR_FAILED;
  return SCRIPT_SUSPEND;
}
