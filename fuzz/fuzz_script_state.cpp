// Fuzz target: saved script state from any bytes. The first word splits the rest into a
// globals buffer and a frames buffer, which are loaded into an object script that has calls
// waiting; every function is then resumed within a bound, and the state must save and load
// back.
#include "FuzzScriptState.h"

namespace {

struct Scripts {
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* main = nullptr;
  ScriptInstance* object = nullptr;

  Scripts() {
    if (!engine) return;
    main = ScriptInstanceCreate(engine, nullptr);
    object = main ? ScriptInstanceCreate(engine, main) : nullptr;
    if (!object) return;
    fuzz::RegisterHosts(engine, main);
    fuzz::RegisterHosts(engine, object);
    ScriptRegisterHostFunction(engine, object, "wait", ScriptCallManagerFunction, 0, nullptr, fuzz::Wait, 0);
    if (!fuzz::LoadScript(engine, main, fuzz::kMainScript) || !fuzz::LoadScript(engine, object, fuzz::kObjectScript)) {
      __builtin_trap();
    }
    fuzz::StartWaiting(engine, object);
  }
  ~Scripts() { ScriptEngineDestroy(engine); }
};

std::vector<u8> Seed() {
  Scripts scripts;
  u32 globalsSize = 0, framesSize = 0;
  u8* globals = ScriptSaveGlobals(scripts.engine, scripts.object, &globalsSize);
  u8* frames = ScriptSaveFrames(scripts.engine, scripts.object, &framesSize);
  std::vector<u8> seed(4);
  for (u32 i = 0; i < 4; ++i) seed[i] = static_cast<u8>(globalsSize >> (8 * i));
  if (globals) seed.insert(seed.end(), globals, globals + globalsSize);
  if (frames) seed.insert(seed.end(), frames, frames + framesSize);
  UTILS_FREE(globals);
  UTILS_FREE(frames);
  return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 1 << 20) return 0;
  Scripts scripts;
  ScriptEngine* engine = scripts.engine;
  const u32 rest = static_cast<u32>(size - 4);
  const u32 split = UtilsReadU32(data) % (rest + 1);
  ScriptLoadGlobals(engine, scripts.object, data + 4, split);
  ScriptLoadFrames(engine, scripts.object, data + 4 + split, rest - split);
  fuzz::MustRoundTrip(engine, scripts.object);
  engine->runBudget = 2000;
  for (const char* name : fuzz::kObjectFunctions) {
    ScriptCallFunction(engine, scripts.object, name, true, 0, nullptr, 0);
    fuzz::MustRoundTrip(engine, scripts.object);
  }
  return 0;
}
