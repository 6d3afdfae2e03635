// CObjectsBase: the script functions for clicks, drags, drops and turns of items.
// Not built yet: each answers ERR_FAILED, so a script relying on one stops at the call.
#include "ObjectsBase.h"

#include "Kest/ScriptStatus.h"

i32 CObjectsBase::setItemsClickable(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitItemClicked(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsClickableAndLoad(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsDraggable(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemDraggable(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemDroppable(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemDroppable(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsRotable(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitItemTurned(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_waitForEvent(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::onItemsClickFunction(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::onItemsClickNull(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}
