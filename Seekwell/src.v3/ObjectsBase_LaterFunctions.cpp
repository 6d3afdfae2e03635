// CObjectsBase: the script functions for objects and game flow, popups, tutorial, objectives
// and toolbars, sounds, music, timers, the mouse and particles. Not built yet: each answers
// ERR_FAILED, so a script relying on one stops at the call, except the functions that only
// accept their call and the class hooks whose base behaviour is already final.
#include "ObjectsBase.h"

#include "Kest/ScriptStatus.h"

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

// The base object has no class parameters; classes with parameters replace it.
i32 CObjectsBase::setObjectParameters(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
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

i32 CObjectsBase::setMouseConfig(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::onTimerFunction(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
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

i32 CObjectsBase::_waitSeconds(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}
