// CObjectsBase: the script functions for positions, scales and animations of items and objects.
// Not built yet: each answers ERR_FAILED, so a script relying on one stops at the call.
#include "ObjectsBase.h"

#include "Kest/ScriptStatus.h"

i32 CObjectsBase::setItemsPosition(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsPosition(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::_waitItemPosition(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::isItemsPosition(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Items do not turn between named rotations, nor does anything wait for a scale: fails in
// every object class.
i32 CObjectsBase::setItemsRotation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Items do not turn between named rotations, nor does anything wait for a scale: fails in
// every object class.
i32 CObjectsBase::_setItemsRotation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Items do not turn between named rotations, nor does anything wait for a scale: fails in
// every object class.
i32 CObjectsBase::_waitItemRotation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsScale(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsScale(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Items do not turn between named rotations, nor does anything wait for a scale: fails in
// every object class.
i32 CObjectsBase::_waitItemScale(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setItemsAnimation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setItemsAnimation(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::_waitItemAnimation(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsAnimationRandom(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::setObjectsPosition(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

i32 CObjectsBase::_setObjectsPosition(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}
