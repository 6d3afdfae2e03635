// CObjectsBase: the script functions that act on whole objects: level and chapter changes, the
// shown and locked flags of other objects, dependencies (objects whose scripts the calling one
// needs running) and the exported globals of other objects' scripts.
#include <cstring>

#include "Objects/ObjectsBase.h"

#include "World/GameServices.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ItemListIterator.h"
#include "Kest/ScriptStatus.h"
#include "Script/ScriptBaseKest.h"
#include "World/SharedInfosEx.h"

namespace {

// The object or chapter word of a level change that keeps the one already requested.
constexpr u32 OBJECT_INDEX_UNCHANGED = 0xFFFFFFFF;

CGameServices* FlowServices(CSharedInfos* sharedInfos) {
  const CSharedInfosEx* ex = sharedInfos ? sharedInfos->m_pSharedInfosEx : nullptr;
  return ex ? ex->m_pGameServices : nullptr;
}

bool HasScript(const CObjectsBase* object) { return object->m_pScript && object->m_pScript->m_bLoaded; }

// The first object of the list that exists, or null.
CObjectsBase* FirstListedObject(CObjectsBase* caller, const char* list) {
  CObjectsBase* found = nullptr;
  WalkObjectList(caller, list, [&found](CObjectsBase* object, u32) {
    found = object;
    return WALK_STOP;
  });
  return found;
}

// The script holder of the first object of the list, when that object has a script loaded.
CScriptBaseKest* ListedHolder(CObjectsBase* caller, const char* list) {
  CObjectsBase* object = FirstListedObject(caller, list);
  return object && HasScript(object) ? object->m_pScript : nullptr;
}

// Sets the listed objects' shown flag (shown: 1 or 0, -1 unchanged) and hidden flag (locked).
i32 SetObjectFlags(CObjectsBase* caller, ScriptHostCall* call, i32 shown, i32 locked) {
  WalkObjectList(caller, ScriptArgText(call, 0), [shown, locked](CObjectsBase* object, u32) {
    if (shown >= 0) object->m_bShown = static_cast<u8>(shown);
    if (locked >= 0) object->m_bHidden = static_cast<u8>(locked);
    return 0;
  });
  return SCRIPT_DONE;
}

// Objects whose type loads them for the whole run (labels, tutorial) serve every level; no
// level may take them over as its dependencies.
bool ServesEveryLevel(const CObjectsBase* object) { return object->m_pTypeInfo && object->m_pTypeInfo->m_bAutoLoad; }

}  // namespace

// ---- Level and chapter changes ----

// (chapter, counted from 1; 0 stands for the first too). The call stays suspended: the level
// change that follows replaces the running scripts. A chapter the construction lacks is
// refused rather than handed to the level change, whose chapter tables it would overrun.
i32 CObjectsBase::_onChapterLoad(ScriptHostCall* call) {
  CGameServices* services = FlowServices(m_pSharedInfos);
  if (!services) return ERR_FAILED;
  const u32 chapter = ScriptArgU32(call, 0);
  const u32 index = static_cast<i32>(chapter) > 0 ? chapter - 1 : 0;
  if (index >= services->GetChapterCount()) return ERR_FAILED;
  if (services->RequestLevelChange(OBJECT_INDEX_UNCHANGED, index, 0) < 0) return ERR_FAILED;
  return SCRIPT_SUSPEND;
}

// The game over: the profile's game is marked completed and the game goes back to the start
// level; the call stays suspended, the change that follows replaces the running scripts.
i32 CObjectsBase::_onGameOver(ScriptHostCall* call) {
  (void)call;
  CGameServices* services = FlowServices(m_pSharedInfos);
  if (!services || services->OnGameOver() < 0) return ERR_FAILED;
  return SCRIPT_SUSPEND;
}

// (objects): the first known object becomes the level to change to; the calling object itself
// cannot be.
i32 CObjectsBase::onObjectLoad(ScriptHostCall* call) {
  CGameServices* services = FlowServices(m_pSharedInfos);
  CObjectsBase* object = FirstListedObject(this, ScriptArgText(call, 0));
  if (!services || !object || object == this) return ERR_FAILED;
  if (services->RequestLevelChange(object->m_nIndex, OBJECT_INDEX_UNCHANGED, 0) < 0) return ERR_FAILED;
  return SCRIPT_DONE;
}

// The same, and the call resumes when this object is shown again by a later focus change.
i32 CObjectsBase::_onObjectLoad(ScriptHostCall* call) {
  const i32 result = onObjectLoad(call);
  if (result != SCRIPT_DONE && result != SCRIPT_DONE_NOVALUE && result < 0) return result;
  return SuspendCall(this, call, 1, [this](const CommandHandle& handle) { return AddLoadedWaiter(&handle); });
}

// ---- Shown and locked flags; the objects manager sets both again at its next focus change ----

i32 CObjectsBase::setObjectsShow(ScriptHostCall* call) { return SetObjectFlags(this, call, 1, -1); }
i32 CObjectsBase::setObjectsHide(ScriptHostCall* call) { return SetObjectFlags(this, call, 0, -1); }
i32 CObjectsBase::setObjectsUnlock(ScriptHostCall* call) { return SetObjectFlags(this, call, -1, 0); }
i32 CObjectsBase::setObjectsLock(ScriptHostCall* call) { return SetObjectFlags(this, call, -1, 1); }
i32 CObjectsBase::setObjectsHideAndLock(ScriptHostCall* call) { return SetObjectFlags(this, call, 0, 1); }
i32 CObjectsBase::setObjectsShowAndUnlock(ScriptHostCall* call) { return SetObjectFlags(this, call, 1, 0); }

// ---- Dependencies ----

// (objects): each listed object that does not run yet is brought to life for this level: its
// scripts run (loaded for the current chapter when needed) and its own dependencies are
// declared. A name written "*name" marks the object optional: the level goes on without its
// model when that cannot be loaded, and it is the first running model released when memory is
// short. Objects listed before a failure stay changed.
i32 CObjectsBase::setObjectDependencies(ScriptHostCall* call) {
  CGameServices* services = FlowServices(m_pSharedInfos);
  const u32 chapter = services ? services->GetCurrentChapter() : 0;
  const i32 result = WalkObjectList(this, ScriptArgText(call, 0), [this, chapter](CObjectsBase* object, u32 prefix) {
    if (ServesEveryLevel(object)) return ERR_FAILED;
    if (object == this || object->m_bScriptActive) return 0;
    object->m_bScriptActive = 1;
    object->m_nDependencyMark = prefix;
    if (!HasScript(object) && object->LoadReleaseScripts(chapter, 0) < 0) return ERR_FAILED;
    return object->RunScriptEvent(0) < 0 ? ERR_FAILED : 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

// (objects): only the scripts of the listed objects are loaded; they neither run nor change.
i32 CObjectsBase::setScriptDependencies(ScriptHostCall* call) {
  CGameServices* services = FlowServices(m_pSharedInfos);
  const u32 chapter = services ? services->GetCurrentChapter() : 0;
  const i32 result = WalkObjectList(this, ScriptArgText(call, 0), [this, chapter](CObjectsBase* object, u32) {
    if (ServesEveryLevel(object)) return ERR_FAILED;
    if (object == this || HasScript(object)) return 0;
    return object->LoadReleaseScripts(chapter, 0) < 0 ? ERR_FAILED : 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

// ---- Exported globals of other objects' scripts: (object, variable[, value]) ----

i32 CObjectsBase::setObjectLong(ScriptHostCall* call) {
  CScriptBaseKest* holder = ListedHolder(this, ScriptArgText(call, 0));
  if (!holder || holder->SetGlobalLong(ScriptArgText(call, 1), ScriptArgU32(call, 2)) < 0) return ERR_FAILED;
  return SCRIPT_DONE;
}

i32 CObjectsBase::setObjectFloat(ScriptHostCall* call) {
  CScriptBaseKest* holder = ListedHolder(this, ScriptArgText(call, 0));
  if (!holder || holder->SetGlobalFloat(ScriptArgText(call, 1), ScriptArgF32(call, 2)) < 0) return ERR_FAILED;
  return SCRIPT_DONE;
}

i32 CObjectsBase::setObjectString(ScriptHostCall* call) {
  CScriptBaseKest* holder = ListedHolder(this, ScriptArgText(call, 0));
  if (!holder || holder->SetGlobalString(ScriptArgText(call, 1), ScriptArgText(call, 2)) < 0) return ERR_FAILED;
  return SCRIPT_DONE;
}

i32 CObjectsBase::getObjectLong(ScriptHostCall* call) {
  CScriptBaseKest* holder = ListedHolder(this, ScriptArgText(call, 0));
  u32 value = 0;
  if (!holder || holder->GetGlobalLong(ScriptArgText(call, 1), &value) < 0) return ERR_FAILED;
  ScriptSetResultLong(call, value);
  return SCRIPT_DONE;
}

i32 CObjectsBase::getObjectFloat(ScriptHostCall* call) {
  CScriptBaseKest* holder = ListedHolder(this, ScriptArgText(call, 0));
  f32 value = 0.0f;
  if (!holder || holder->GetGlobalFloat(ScriptArgText(call, 1), &value) < 0) return ERR_FAILED;
  ScriptSetResultFloat(call, value);
  return SCRIPT_DONE;
}

i32 CObjectsBase::getObjectString(ScriptHostCall* call) {
  CScriptBaseKest* holder = ListedHolder(this, ScriptArgText(call, 0));
  const char* value = nullptr;
  if (!holder || holder->GetGlobalString(ScriptArgText(call, 1), &value) < 0) return ERR_FAILED;
  if (!ScriptSetResultString(call, value ? value : "")) return ERR_FAILED;
  return SCRIPT_DONE;
}
