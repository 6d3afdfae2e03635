// CObjectsBase: the script functions for the state of items, their fades and their texts.
// Not built yet: each answers ERR_FAILED, so a script relying on one stops at the call.
#include "ObjectsBase.h"

#include "Kest/ScriptStatus.h"

i32 CObjectsBase::setItemsFade(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsFade(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsShow(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsShow(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsHide(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsHide(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsInvert(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsInvert(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsConsumed(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsLocked(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsUnlocked(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::getItemsCount(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemGroup(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsText(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemTextScore(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::_setItemTextScore(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsTextColor(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsHintable(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}
