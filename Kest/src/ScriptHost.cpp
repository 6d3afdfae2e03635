#include "Kest/ScriptHost.h"

#include <cstring>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptInterpreter.h"

u32 ScriptCountParameters(u32 typeWord) {
  u32 count = 0;
  while (count < SCRIPT_HOST_ARGS_MAX && ((typeWord >> (4 * count)) & 0xF) != 0) ++count;
  return count;
}

u32 ScriptTypeWordWithCount(u32 typeWord) {
  return (typeWord & 0x0FFFFFFFu) | (ScriptCountParameters(typeWord) << 28);
}

i32 ScriptRegisterHostFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name,
                               ScriptTrampoline trampoline, u32 typeWord, void* context, ScriptHostMember member,
                               u32 extra) {
  ScriptHostFunction* host = nullptr;
  for (u32 i = 0; i < instance->hosts.count && !host; ++i) {
    if (name && std::strcmp(instance->hosts[i]->name, name) == 0) host = instance->hosts[i];
  }
  if (!host) {
    host = static_cast<ScriptHostFunction*>(UTILS_CALLOC(1, sizeof(ScriptHostFunction)));
    if (!host || !(host->name = ScriptStrDup(name ? name : "", 0)) || !instance->hosts.Push(host)) {
      if (host) UTILS_FREE(host->name);
      UTILS_FREE(host);
      return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
    }
    host->index = instance->hosts.count - 1;
  }
  host->context = context;
  host->member = member;
  host->extra = extra;
  host->typeWord = ScriptTypeWordWithCount(typeWord);
  host->trampoline = trampoline;
  return ScriptStatus(engine, 0);
}

// The caller's call slot of that argument, searched from the top of the running frame's table.
static const ScriptValue* ArgumentSlot(ScriptFunctionRecord* function, ScriptFrame* frame, u32 number) {
  if (!function || !frame || !frame->table) return nullptr;
  return ScriptFindCallSlot(frame->table, function, number);
}

u32 ScriptGetArgLong(ScriptEngine*, ScriptInstance*, ScriptFunctionRecord* function, ScriptFrame* frame, u32 number) {
  const ScriptValue* slot = ArgumentSlot(function, frame, number);
  return slot && slot->type == SCRIPT_ULONG ? slot->value : 0;
}

f32 ScriptGetArgFloat(ScriptEngine*, ScriptInstance*, ScriptFunctionRecord* function, ScriptFrame* frame, u32 number) {
  const ScriptValue* slot = ArgumentSlot(function, frame, number);
  return slot && slot->type == SCRIPT_FLOAT ? ScriptULongToFloat(slot->value) : 0.0f;
}

const char* ScriptGetArgString(ScriptEngine*, ScriptInstance*, ScriptFunctionRecord* function, ScriptFrame* frame,
                               u32 number) {
  const ScriptValue* slot = ArgumentSlot(function, frame, number);
  return slot && slot->type == SCRIPT_STRING ? slot->string : nullptr;
}

i32 ScriptCallObjectFunction(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                             ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context, ScriptHostMember member,
                             u32, ScriptValue* result) {
  ScriptWord args[SCRIPT_HOST_ARGS_MAX] = {};
  u32 argc = typeWord >> 28;
  if (argc > SCRIPT_HOST_ARGS_MAX) argc = SCRIPT_HOST_ARGS_MAX;
  for (u32 i = 1; i <= argc; ++i) {
    const u32 nibble = (typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    if (nibble == SCRIPT_TYPE_ULONG) {
      args[i - 1] = ScriptGetArgLong(engine, instance, function, frame, i);
    } else if (nibble == SCRIPT_TYPE_FLOAT) {
      args[i - 1] = ScriptFloatToULong(ScriptGetArgFloat(engine, instance, function, frame, i));
    } else if (nibble == SCRIPT_TYPE_STRING) {
      const char* text = ScriptGetArgString(engine, instance, function, frame, i);
      if (!text) return ERR_FAILED;
      args[i - 1] = ScriptWordFromString(text);
    }
  }
  ScriptHostCall call{callRecord, args, argc, instance, engine, function, frame, ScriptValue{}};
  const i32 status = member ? member(context, &call) : ERR_FAILED;
  *result = call.result;
  return status;
}

i32 ScriptCallManagerFunction(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                              ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context, ScriptHostMember member,
                              u32 extra, ScriptValue* result) {
  // The argument words are cleared here too: a word the type word does not fill reads as 0.
  return ScriptCallObjectFunction(engine, instance, function, frame, callRecord, typeWord, context, member, extra,
                                  result);
}

void ScriptSetResultLong(ScriptHostCall* call, u32 value) {
  ScriptReleaseValue(&call->result);
  call->result.type = SCRIPT_ULONG;
  call->result.value = value;
}

void ScriptSetResultFloat(ScriptHostCall* call, f32 value) {
  ScriptReleaseValue(&call->result);
  call->result.type = SCRIPT_FLOAT;
  call->result.value = ScriptFloatToULong(value);
}

bool ScriptSetResultString(ScriptHostCall* call, const char* text) {
  char* copy = nullptr;
  if (text && !(copy = ScriptStrDup(text, 0))) return false;
  ScriptReleaseValue(&call->result);
  call->result.type = SCRIPT_STRING;
  call->result.string = copy;
  return true;
}

f32 ScriptArgFloat(const ScriptHostCall* call, u32 i) { return ScriptULongToFloat(static_cast<u32>(call->args[i])); }
