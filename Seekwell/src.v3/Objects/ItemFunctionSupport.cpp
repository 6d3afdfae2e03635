// Shared helpers of the item script functions.
#include "Objects/ItemFunctionSupport.h"

#include <cstring>

#include "Managers/CommandManager.h"
#include "Managers/FadeManager.h"
#include "Objects/ItemListIterator.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

const char* ScriptArgText(const ScriptHostCall* call, u32 i) {
  if (!call || !call->args || i >= call->argCount) return "";
  const char* text = ScriptArgString(call, i);
  // An argument that is present but has no text gives "" as well, so callers can use the result
  // without a null test.
  return text ? text : "";
}

f32 ScriptArgF32(const ScriptHostCall* call, u32 i) {
  if (!call || !call->args || i >= call->argCount) return 0.0f;
  // The low 32 bits of the slot are the float's own bit pattern, so they are copied, not
  // converted: 0x3F800000 gives 1.0, where a numeric conversion would give 1065353216.
  const u32 bits = static_cast<u32>(call->args[i]);
  f32 value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

u32 ScriptArgU32(const ScriptHostCall* call, u32 i) {
  if (!call || !call->args || i >= call->argCount) return 0;
  return static_cast<u32>(call->args[i]);
}

CObjectsManager* WorldObjectsManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pObjectsManager : nullptr;
}

CCommandManager* WorldCommandManager(CSharedInfos* sharedInfos) {
  const CSharedInfosEx* ex = sharedInfos ? sharedInfos->m_pSharedInfosEx : nullptr;
  return ex ? ex->m_pCommandManager : nullptr;
}

CObjectsBase* ObjectAt(CObjectsBase* caller, u32 index) {
  // The caller answers for its own index without the manager, so lists naming only its own items
  // work even when the world has no objects manager.
  if (caller && caller->m_nIndex == index) return caller;
  CObjectsManager* objects = WorldObjectsManager(caller ? caller->m_pSharedInfos : nullptr);
  return objects ? objects->GetObject(index) : nullptr;
}

i32 WalkItemList(CObjectsBase* caller, const char* list, const std::function<i32(const ListedItem&)>& visit) {
  if (!caller || !list) return 0;
  ItemListIterator it;
  for (ItemListBegin(&it, caller->m_pSharedInfos, list, caller->m_nIndex); !it.m_bEnd; ItemListNext(&it)) {
    // Tested while still signed: after the cast below, -1 would become 0xFFFFFFFF.
    if (it.m_nObject < 0 || it.m_nElement < 0) continue;
    // An entry outside its object's items (a stale group member) names nothing.
    CObjectsBase* object = ObjectAt(caller, static_cast<u32>(it.m_nObject));
    const u32 element = static_cast<u32>(it.m_nElement);
    if (!object || !object->m_pElements || element >= object->m_nElementCount) continue;
    const i32 result = visit({object, element, it.m_nPrefix, object->GetElement(element)});
    // The visit's answer passes through unchanged, so the function that started the walk can tell
    // WALK_STOP from a negative failure and from 0, the end of the list.
    if (result != 0) return result;
  }
  return 0;
}

i32 WalkObjectList(CObjectsBase* caller, const char* list, const std::function<i32(CObjectsBase*, u32)>& visit) {
  if (!caller || !list) return 0;
  ObjectListIterator it;
  for (ObjectListBegin(&it, caller->m_pSharedInfos, list, caller->m_nIndex); !it.m_bEnd; ObjectListNext(&it)) {
    CObjectsBase* object = it.m_nObject < 0 ? nullptr : ObjectAt(caller, static_cast<u32>(it.m_nObject));
    if (!object) continue;
    const i32 result = visit(object, it.m_nPrefix);
    if (result != 0) return result;
  }
  return 0;
}

// The caller must not be null, as it is read before any test. SCRIPT_SUSPEND is returned only once
// handOver has accepted the handle, so the script is not left waiting for a command that nobody
// took.
i32 SuspendCall(CObjectsBase* caller, const ScriptHostCall* call, u32 subKind,
                const std::function<i32(const CommandHandle&)>& handOver) {
  CCommandManager* commands = WorldCommandManager(caller->m_pSharedInfos);
  if (!commands || !call) return ERR_FAILED;
  CommandHandle handle{};
  if (commands->AddCommand(caller->m_nIndex, 3, subKind, call->callRecord, call->callRecord, 0, &handle) < 0) {
    return ERR_FAILED;
  }
  if (handOver(handle) < 0) {
    // The cancel takes no handle and means the last command, so handOver must not add a command of
    // its own before it fails.
    commands->CancelLastCommand();
    return ERR_FAILED;
  }
  return SCRIPT_SUSPEND;
}

i32 WaitForFades(CObjectsBase* caller, ScriptHostCall* call) {
  CFadeManager* fades = WorldFadeManager(caller->m_pSharedInfos);
  if (!fades) return ERR_FAILED;
  // SuspendCall runs the lambda before it returns, so the captured pointer is not kept beyond this
  // call.
  return SuspendCall(caller, call, 0, [fades](const CommandHandle& handle) { return fades->AddCommand(&handle); });
}
