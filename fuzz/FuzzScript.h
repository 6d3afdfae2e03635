// What both fuzz targets do with an input once the engine took it: run it within a bound, and
// push its compiled form and its saved state back through the readers.
#pragma once

#include <cstdint>
#include <cstring>

#include "Kest/ScriptCompiledFile.h"
#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptSavedState.h"

namespace fuzz {

inline i32 Done(void*, ScriptHostCall* call) {
  ScriptSetResultLong(call, 3);
  return SCRIPT_DONE;
}
inline i32 Wait(void*, ScriptHostCall*) { return SCRIPT_SUSPEND; }

// The host functions the game registers on every script (the corpus is compiled with them).
inline void RegisterHosts(ScriptEngine* engine, ScriptInstance* instance) {
  const struct {
    const char* name;
    u32 typeWord;
    ScriptHostMember member;
  } hosts[] = {{"eTRACE", ScriptTypes(SCRIPT_TYPE_STRING), Done},
               {"eASSERT", ScriptTypes(SCRIPT_TYPE_STRING), Wait},
               {"randomFloat", ScriptTypes(SCRIPT_TYPE_FLOAT, SCRIPT_TYPE_FLOAT), Done},
               {"randomLong", ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG), Done},
               {"_command", ScriptTypes(SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING), Wait},
               {"sendObjectMessage", ScriptTypes(SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING, SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG), Done}};
  for (const auto& h : hosts) {
    ScriptRegisterHostFunction(engine, instance, h.name, ScriptCallManagerFunction, h.typeWord, nullptr, h.member, 0);
  }
}

inline void RoundTrip(ScriptEngine* engine, ScriptInstance* instance,
                      u8* (*save)(ScriptEngine*, ScriptInstance*, u32*),
                      i32 (*load)(ScriptEngine*, ScriptInstance*, const u8*, u32)) {
  u32 size = 0;
  u8* data = save(engine, instance, &size);
  if (data) load(engine, instance, data, size);
  UTILS_FREE(data);
}

// Runs the top level and every script function (twice, the second time resuming), then
// passes the compiled form and the saved state through their readers.
inline void Exercise(ScriptEngine* engine, ScriptInstance* instance) {
  engine->runBudget = 2000;
  ScriptCallFunction(engine, instance, nullptr, false, 0, nullptr, 0);
  const ScriptFunctionRecord& root = instance->root;
  for (u32 i = 0; i < root.functions.count && i < 16; ++i) {
    const ScriptFunctionRecord* f = root.functions[i];
    if (!(f->flags & SCRIPT_FN_DECLARED) || !f->name) continue;
    char name[64];
    std::strncpy(name, f->name, sizeof(name) - 1);
    name[sizeof(name) - 1] = 0;
    ScriptWord args[1] = {0};
    ScriptCallFunction(engine, instance, name, false, 1, args, f->paramCount == 1 ? ScriptTypes(SCRIPT_TYPE_ULONG) : 0);
    RoundTrip(engine, instance, ScriptSaveFrames, ScriptLoadFrames);
    ScriptCallFunction(engine, instance, name, true, 1, nullptr, 0);
  }
  RoundTrip(engine, instance, ScriptSaveGlobals, ScriptLoadGlobals);
  u32 size = 0;
  u8* compiled = ScriptWriteCompiledBuffer(engine, instance, &size);
  if (compiled) {
    ScriptInstance* copy = ScriptInstanceCreate(engine, nullptr);
    if (copy) {
      RegisterHosts(engine, copy);
      if (ScriptCompileBuffer(engine, copy, compiled, size) < 0) __builtin_trap();  // written files must read back
      ScriptInstanceDestroy(engine, copy);
    }
    UTILS_FREE(compiled);
  }
}

inline int Run(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* parent = ScriptInstanceCreate(engine, nullptr);
  ScriptInstance* instance = ScriptInstanceCreate(engine, parent);
  RegisterHosts(engine, parent);
  RegisterHosts(engine, instance);
  static const char kParent[] = "export var shared = 1; export function helper(a) { return a + shared; }";
  ScriptCompileBuffer(engine, parent, reinterpret_cast<const u8*>(kParent), sizeof(kParent) - 1);
  ScriptCallFunction(engine, parent, nullptr, false, 0, nullptr, 0);
  if (ScriptCompileBuffer(engine, instance, data, static_cast<u32>(size)) >= 0) {
    ScriptLink(engine, instance);
    Exercise(engine, instance);
  }
  ScriptEngineDestroy(engine);
  return 0;
}

}  // namespace fuzz
