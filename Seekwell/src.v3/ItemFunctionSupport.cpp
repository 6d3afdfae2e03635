// Shared helpers of the item script functions.
#include "ItemFunctionSupport.h"

#include <cstring>
#include <string>

#include "CommandManager.h"
#include "Kest/ScriptStatus.h"
#include "ObjectsManager.h"
#include "SeekwellWorld.h"
#include "SharedInfosEx.h"

// The result is never null: a missing call, an index past the arguments or a null string all give
// "".
const char* ScriptArgText(const ScriptHostCall* call, u32 i) {
  if (!call || !call->args || i >= call->argCount) return "";
  const char* text = ScriptArgString(call, i);
  return text ? text : "";
}

f32 ScriptArgF32(const ScriptHostCall* call, u32 i) {
  if (!call || !call->args || i >= call->argCount) return 0.0f;
  // The slot holds the float's bit pattern, not its numeric value: 0x3F800000 must become 1.0,
  // where a plain conversion would give 1065353216.0.
  const u32 bits = static_cast<u32>(call->args[i]);
  f32 value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

u32 ScriptArgU32(const ScriptHostCall* call, u32 i) {
  // A missing argument reads as 0, so callers cannot tell it from a 0 that was passed.
  if (!call || !call->args || i >= call->argCount) return 0;
  return static_cast<u32>(call->args[i]);
}

CObjectsManager* WorldObjectsManager(CSharedInfos* sharedInfos) {
  // The cast gives null for a world of another type as well as for no world.
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pObjectsManager : nullptr;
}

CCommandManager* WorldCommandManager(CSharedInfos* sharedInfos) {
  const CSharedInfosEx* ex = sharedInfos ? sharedInfos->m_pSharedInfosEx : nullptr;
  return ex ? ex->m_pCommandManager : nullptr;
}

CObjectsBase* ObjectAt(CObjectsBase* caller, u32 index) {
  // The caller answers for its own index, which works even when no objects manager can be reached.
  if (caller && caller->m_nIndex == index) return caller;
  CObjectsManager* objects = WorldObjectsManager(caller ? caller->m_pSharedInfos : nullptr);
  return objects ? objects->GetObject(index) : nullptr;
}

namespace {

// The visit of one (object, element) pair; pairs outside the object's items are skipped.
i32 VisitPair(CObjectsBase* caller, u32 objectIndex, u32 element, u32 prefix,
              const std::function<i32(const ListedItem&)>& visit) {
  CObjectsBase* object = ObjectAt(caller, objectIndex);
  // A skipped pair returns 0, the value that lets a walk go on.
  if (!object || !object->m_pElements || element >= object->m_nElementCount) return 0;
  return visit({object, element, prefix, object->GetElement(element)});
}

// The tokens of a list: separated by commas, the spaces after a comma skipped, empty ones left
// out.
template <class F>
i32 ForEachToken(const char* list, F f) {
  const std::string text = list ? list : "";
  size_t start = 0;
  // A start equal to the size gives one empty token, which is dropped, and the next step ends the
  // loop.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string token = text.substr(start, end - start);
    if (!token.empty()) {
      const i32 result = f(token);
      // The first nonzero result ends the walk and becomes the result of the whole list.
      if (result != 0) return result;
    }
    // In "a, b" the first comma is at 1, so start becomes 2 and then 3 past the space, giving "b".
    // Spaces before a comma or at the head of the list stay in the token.
    start = end + 1;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return 0;
}

}  // namespace

// TODO(lists): the list iterators take over here.
i32 WalkItemList(CObjectsBase* caller, const char* list, const std::function<i32(const ListedItem&)>& visit) {
  if (!caller || !list) return 0;
  // A lone "*" at the head of the list visits every item of the caller with prefix 0 and ignores
  // the rest of the list. A text such as "*lamp" goes on to the token walk.
  if (list[0] == '*' && (list[1] == 0 || list[1] == ',' || list[1] == ' ')) {
    for (u32 i = 0; i < caller->m_nElementCount; ++i) {
      const i32 result = VisitPair(caller, caller->m_nIndex, i, 0, visit);
      if (result != 0) return result;
    }
    return 0;
  }
  return ForEachToken(list, [&](const std::string& token) -> i32 {
    // The prefix is both the flag handed to the visit and the number of characters skipped:
    // "*lamp" looks up "lamp" with prefix 1.
    const u32 prefix = token[0] == '*' ? 1 : 0;
    const i32 element = caller->FindItemByName(token.c_str() + prefix);
    if (element < 0) return 0;
    return VisitPair(caller, caller->m_nIndex, static_cast<u32>(element), prefix, visit);
  });
}

i32 WalkObjectList(CObjectsBase* caller, const char* list, const std::function<i32(CObjectsBase*, u32)>& visit) {
  if (!caller || !list) return 0;
  CObjectsManager* objects = WorldObjectsManager(caller->m_pSharedInfos);
  if (!objects) return 0;
  // A lone "*" is not expanded to all objects here, unlike in WalkItemList; unknown names are
  // skipped.
  return ForEachToken(list, [&](const std::string& token) -> i32 {
    const u32 prefix = token[0] == '*' ? 1 : 0;
    const i32 index = objects->FindObjectByName(token.c_str() + prefix);
    CObjectsBase* object = index >= 0 ? objects->GetObject(static_cast<u32>(index)) : nullptr;
    return object ? visit(object, prefix) : 0;
  });
}

// Registers a command for the waiting script, then lets handOver store its handle with whoever
// will complete it. The caller must not be null. The later completion must use the same subKind,
// since CompleteCommand ignores a handle whose record has another one.
i32 SuspendCall(CObjectsBase* caller, const ScriptHostCall* call, u32 subKind,
                const std::function<i32(const CommandHandle&)>& handOver) {
  CCommandManager* commands = WorldCommandManager(caller->m_pSharedInfos);
  if (!commands || !call) return ERR_FAILED;
  CommandHandle handle{};
  if (commands->AddCommand(caller->m_nIndex, 3, subKind, call->callRecord, call->callRecord, 0, &handle) < 0) {
    return ERR_FAILED;
  }
  if (handOver(handle) < 0) {
    // This cancels the most recently added command, so a handOver that fails must not have added
    // one of its own.
    commands->CancelLastCommand();
    return ERR_FAILED;
  }
  return SCRIPT_SUSPEND;
}
