// What the item script functions of CObjectsBase share: their arguments, the walk over an item
// or object list, the managers they talk to and the suspension of the calling script.
#pragma once

#include <functional>

#include "Kest/ScriptHost.h"
#include "Objects/ObjectsBase.h"

class CFadeManager;
class CObjectsManager;

// An item named by a list: the object that owns it (the calling object or another one), its
// index there and the list prefix of its token (1 for a leading '*').
struct ListedItem {
  CObjectsBase* object;
  u32 element;
  u32 prefix;
  ElementInfo* item;
};

// Answer of a visit that stops a walk without failing (the functions that take one item).
constexpr i32 WALK_STOP = 1;

// A string argument; "" when the argument is missing.
const char* ScriptArgText(const ScriptHostCall* call, u32 i);
// A float argument; 0 when missing.
f32 ScriptArgF32(const ScriptHostCall* call, u32 i);
// An int argument; 0 when missing.
u32 ScriptArgU32(const ScriptHostCall* call, u32 i);

// The world's objects manager, command manager; null when the world has none.
CObjectsManager* WorldObjectsManager(CSharedInfos* sharedInfos);
CCommandManager* WorldCommandManager(CSharedInfos* sharedInfos);
// The object at that index: the caller itself, else the objects manager's. Null when absent.
CObjectsBase* ObjectAt(CObjectsBase* caller, u32 index);

// Visits the items of a list in list order, the calling object being the default object.
// Entries naming no item are skipped. A visit answers 0 to go on; any other answer ends the
// walk and is returned. 0 when the list is done. The list text itself is never written.
i32 WalkItemList(CObjectsBase* caller, const char* list, const std::function<i32(const ListedItem&)>& visit);
// The same over an object list (prefix 1 for a leading '*').
i32 WalkObjectList(CObjectsBase* caller, const char* list, const std::function<i32(CObjectsBase*, u32 prefix)>& visit);

// Makes the kind-3 command that resumes the running call (sub-kind 0: a manager completes it,
// 1: an object event) and hands it over. SCRIPT_SUSPEND; ERR_FAILED when the command cannot be
// made or handed over (it is cancelled then).
i32 SuspendCall(CObjectsBase* caller, const ScriptHostCall* call, u32 subKind,
                const std::function<i32(const CommandHandle&)>& handOver);
// Suspends the running call until the fade manager has no fade left running, whoever started
// it. ERR_FAILED without a fade manager or when the call cannot be suspended.
i32 WaitForFades(CObjectsBase* caller, ScriptHostCall* call);

// Whether a state word matches the restrictions of "getItemsCount": every required bit set
// and no other tested bit set.
inline bool MatchesRestrictions(u32 state, u32 tested, u32 required) {
  return (state & required) == required && (state & (tested & ~required)) == 0;
}
