// The scripts both saved-state targets run: a main script with exported names and an object
// script that waits inside loops, blocks and calls, so that the state holds suspended frames.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzScript.h"
#include "FuzzSeed.h"

namespace fuzz {

inline const char kMainScript[] =
    "export var gCount = 0; export var gName = \"main\";\n"
    "export function shared(a) { gCount = gCount + a; return gCount; }\n"
    "function hold() { var h = 2; if (h == 2) { wait(); gCount = gCount + h; } wait(); return 1; }\n";

inline const char kObjectScript[] =
    "export var step = 0; var text = \"abc\"; var ratio = 0.5;\n"
    "function run(n) { var i = 0; while (i < n) { i++; if (i == 2) { wait(); step = step + shared(i); } } return i; }\n"
    "function other() { if (1) { text = text + \"x\"; wait(); } wait(); ratio = ratio * 2.0; return 1; }\n"
    "function later() { var k = 3; for (var j = 0; j < k; j++) { if (j == 1) { wait(); } } return k; }\n";

inline const char* const kObjectFunctions[] = {"run", "other", "later"};

// Compiles and runs the top level; false when it does not load (never for these scripts).
inline bool LoadScript(ScriptEngine* engine, ScriptInstance* instance, const char* source) {
  return ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(source), static_cast<u32>(std::strlen(source))) >= 0 &&
         !ScriptFailed(ScriptCallFunction(engine, instance, nullptr, false, 0, nullptr, 0));
}

// Starts every object function so that each waits somewhere.
inline void StartWaiting(ScriptEngine* engine, ScriptInstance* instance) {
  ScriptWord args[2] = {0, 3};
  ScriptCallFunction(engine, instance, "run", false, 1, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG));
  ScriptCallFunction(engine, instance, "other", false, 2, nullptr, 0);
  ScriptCallFunction(engine, instance, "later", false, 3, nullptr, 0);
  ScriptCallFunction(engine, instance, "other", true, 2, nullptr, 0);
}

// Saves the state and loads it back: what was written must read back.
inline void MustRoundTrip(ScriptEngine* engine, ScriptInstance* instance) {
  u32 size = 0;
  u8* globals = ScriptSaveGlobals(engine, instance, &size);
  if (globals && ScriptLoadGlobals(engine, instance, globals, size) < 0) __builtin_trap();
  UTILS_FREE(globals);
  u8* frames = ScriptSaveFrames(engine, instance, &size);
  if (frames && ScriptLoadFrames(engine, instance, frames, size) < 0) __builtin_trap();
  UTILS_FREE(frames);
}

}  // namespace fuzz
