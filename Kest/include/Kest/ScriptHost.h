// Host functions: native functions of the game registered on an instance by name, with a type
// word that gives their parameter types. The compiler declares them in the top-level list;
// scripts call them like script functions; OP_CALLHOST reaches them through a trampoline that
// reads the typed arguments and calls the member.
//
// A member answers SCRIPT_DONE (result in call->result, or the script sees ULONG 1),
// SCRIPT_DONE_NOVALUE or 0 (the script sees ULONG 0), SCRIPT_SUSPEND (the script waits until
// it is resumed), or a failure (the call fails). It must not keep string arguments.
#pragma once

#include "Kest/ScriptRecords.h"

// Most parameters of a host function (nibbles 0 to 6 of its type word).
constexpr u32 SCRIPT_HOST_ARGS_MAX = 7;

// The parameter count of a type word: nibbles from the lowest up to the first zero, at most 7.
constexpr u32 ScriptCountParameters(u32 typeWord) {
  u32 count = 0;
  while (count < SCRIPT_HOST_ARGS_MAX && ((typeWord >> (4 * count)) & 0xF) != 0) ++count;
  return count;
}
// The type word with its count in bits 28 to 31.
constexpr u32 ScriptTypeWordWithCount(u32 typeWord) {
  return (typeWord & 0x0FFFFFFFu) | (ScriptCountParameters(typeWord) << 28);
}

// Appends a host function, or replaces the one of the same name in place (same position in the
// instance's hosts, which a call names it by); a null name is registered as "" and always
// appended. The type word is stored with its count. ERR_OUT_OF_MEMORY (nothing registered).
i32 ScriptRegisterHostFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name,
                               ScriptTrampoline trampoline, u32 typeWord, void* context,
                               ScriptHostMember member, u32 extra);

// A row of a host table: the functions that many instances register alike (every game object
// offers the same ones). The name's hash and the type word's count are worked out when the row
// is made, at compile time for a constexpr table, and the name is not copied: the row must
// outlive every instance it is registered on (a static table). A null name is taken as "".
struct ScriptHostRow {
  constexpr ScriptHostRow(const char* rowName, ScriptHostMember rowMember, u32 rowTypeWord)
      : name(rowName ? rowName : ""),
        nameHash(ScriptHashName(name)),
        member(rowMember),
        typeWord(ScriptTypeWordWithCount(rowTypeWord)) {}
  const char* name;
  u32 nameHash;
  ScriptHostMember member;
  u32 typeWord;  // with its count
};

// Registers the rows in order with one trampoline, context and extra, as many calls of
// ScriptRegisterHostFunction would (a name already there, or met earlier in the rows, is
// replaced in place), with one allocation for the new records. ERR_OUT_OF_MEMORY (nothing
// registered).
i32 ScriptRegisterHostTable(ScriptEngine* engine, ScriptInstance* instance, const ScriptHostRow* rows, u32 count,
                            ScriptTrampoline trampoline, void* context, u32 extra);

// ScriptRegisterHostTable for a table that stays unchanged while the engine lives (a static
// table of the game). The engine makes its records once per table, trampoline and extra, and
// every instance that registers it takes those records with its own context, when none of the
// table's names is among its hosts yet; otherwise the rows are registered as
// ScriptRegisterHostTable does. A later registration of one of its names on an instance gives
// that instance its own record, as for any host. ERR_OUT_OF_MEMORY (nothing registered).
i32 ScriptRegisterStaticHostTable(ScriptEngine* engine, ScriptInstance* instance, const ScriptHostRow* rows,
                                  u32 count, ScriptTrampoline trampoline, void* context, u32 extra);

// The context a host function of the instance is called with.
inline void* ScriptHostContext(const ScriptInstance* instance, const ScriptHostFunction* host) {
  if (!host->table) return host->context;
  for (u32 i = 0; i < instance->hostTables.count; ++i) {
    if (instance->hostTables[i].table == host->table) return instance->hostTables[i].context;
  }
  return nullptr;
}

// Frees every host function of the instance (a reset that drops them).
void ScriptFreeHosts(ScriptInstance* instance);

// Frees the engine's shared host tables, once no instance is left.
void ScriptFreeHostTables(ScriptEngine* engine);

// Argument number (from 1) of the running host call, read from the caller's call slot; 0, 0.0
// or null when missing or of another type (no conversion).
u32 ScriptGetArgLong(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                     ScriptFrame* frame, u32 number);
f32 ScriptGetArgFloat(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                      ScriptFrame* frame, u32 number);
const char* ScriptGetArgString(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                               ScriptFrame* frame, u32 number);

// The trampolines of game objects and of the script manager (the same behaviour): arguments
// by the type word (a missing string fails with ERR_FAILED before the member runs), then the
// member, then its result into *result. Answers the member's status.
i32 ScriptCallObjectFunction(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                             ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context,
                             ScriptHostMember member, u32 extra, ScriptValue* result);
i32 ScriptCallManagerFunction(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                              ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context,
                              ScriptHostMember member, u32 extra, ScriptValue* result);

// Frees a slot's string and clears it (ScriptEngine.h's, for the result setters below).
void ScriptReleaseValue(ScriptValue* value);

// Result of a host call. The string is copied; false when memory runs out.
// (SetResultLong in line: the answer most host functions give, once per call; only a string
// result holds anything to release.)
inline void ScriptSetResultLong(ScriptHostCall* call, u32 value) {
  if (call->result.type == SCRIPT_STRING) ScriptReleaseValue(&call->result);
  call->result.type = SCRIPT_ULONG;
  call->result.value = value;
}
void ScriptSetResultFloat(ScriptHostCall* call, f32 value);
bool ScriptSetResultString(ScriptHostCall* call, const char* text);

// Argument words of a host call.
inline u32 ScriptArgLong(const ScriptHostCall* call, u32 i) { return static_cast<u32>(call->args[i]); }
f32 ScriptArgFloat(const ScriptHostCall* call, u32 i);
inline const char* ScriptArgString(const ScriptHostCall* call, u32 i) { return ScriptWordString(call->args[i]); }
