#include "Interfaces/ObjectsInterface.h"

#include "Kest/ScriptStatus.h"

i32 CObjectsInterface::Load() { return MapResult(CObjectsBase::Load()); }

i32 CObjectsInterface::Release() { return MapResult(CObjectsBase::Release()); }

i32 CObjectsInterface::Resize() {
  if (CObjectsBase::Resize() < 0) return ERR_FAILED;
  // The main menu lays its companion popup object out before itself when it is not yet.
  m_bResized = 1;
  return 0;
}

i32 CObjectsInterface::RegisterScriptFunctions() { return MapResult(CObjectsBase::RegisterScriptFunctions()); }

i32 CObjectsInterface::setObjectExtraRender(ScriptHostCall* call) {
  return CObjectsBase::setObjectExtraRender(call) == SCRIPT_DONE ? SCRIPT_DONE : SCRIPT_DONE_NOVALUE;
}
