// The script language against Lua 5.4 on the same programs: compiling a 2,000-line script, a
// tight arithmetic loop, calls between script functions, string concatenation and host calls.
// Each pair of benchmarks runs the same work; compare their times.
//
// Compile time against size: one function of 4,000 and of 16,000 statements (the larger must
// take at most about four times as long: name lookups do not grow with the function), and a
// 70,000-line top level.
//
// A game object's script functions: an object script calls 100,000 of them through the
// object's registration table (forwarder, then the virtual method), against the same script
// calling a host function bound straight to the member, and against the member called from
// C++. The first two give the cost of the table, the first and the last the cost of a script
// call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "Script/ScriptBaseKest.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

constexpr u32 kLoop = 10000;
constexpr u32 kConcat = 1000;

// 2,000 lines: 200 functions of 10 lines each, the same in both languages.
std::string KestSource2000() {
  std::string s;
  for (int f = 0; f < 200; ++f) {
    const std::string n = std::to_string(f);
    s += "function f" + n + "(a, b) {\n  var x = a + " + n + ";\n  var y = b * 2;\n  var i = 0;\n"
         "  while (i < 3) {\n    x = x + y;\n    i = i + 1;\n  }\n  if (x > 10) { x = x - 1; }\n  return x;\n}\n";
  }
  return s;
}

std::string LuaSource2000() {
  std::string s;
  for (int f = 0; f < 200; ++f) {
    const std::string n = std::to_string(f);
    s += "function f" + n + "(a, b)\n  local x = a + " + n + "\n  local y = b * 2\n  local i = 0\n"
         "  while i < 3 do\n    x = x + y\n    i = i + 1\n  end\n  if x > 10 then x = x - 1 end\n  return x\nend\n";
  }
  return s;
}

// One function of n statements: declarations, assignments that read earlier locals and a
// global, if blocks and calls. The picks are fixed by a simple generator, the same every run.
std::string KestLongFunction(u32 n) {
  std::string s = "var total = 0;\nfunction g(x, y) { return x + y; }\nfunction big(a) {\n  var v0 = a;\n";
  u32 declared = 1, seed = 12345;
  auto pick = [&]() {
    seed = seed * 1103515245u + 12345u;
    return std::to_string((seed >> 16) % declared);
  };
  for (u32 i = 1; i < n; ++i) {
    switch (i % 5) {
      case 0: s += "  var v" + std::to_string(declared++) + " = a + " + std::to_string(i) + ";\n"; break;
      case 1: s += "  v" + pick() + " = v" + pick() + " + v" + pick() + " * 2;\n"; break;
      case 2: s += "  if (v" + pick() + " > 3) { v" + pick() + " = v" + pick() + " - 1; }\n"; break;
      case 3: s += "  v" + pick() + " = g(v" + pick() + ", 2);\n"; break;
      default: s += "  total = total + v" + pick() + ";\n"; break;
    }
  }
  return s + "  return v0;\n}\n";
}

// n lines of top level: declarations and assignments between the globals.
std::string KestLongTopLevel(u32 n) {
  std::string s = "var v0 = 1;\n";
  u32 declared = 1, seed = 6789;
  auto pick = [&]() {
    seed = seed * 1103515245u + 12345u;
    return std::to_string((seed >> 16) % declared);
  };
  for (u32 i = 1; i < n; ++i) {
    if (i % 2) {
      s += "var v" + std::to_string(declared++) + " = " + std::to_string(i) + ";\n";
    } else {
      // Appended piece by piece: g++ 12 takes "v" + pick() for an overlapping copy (-Wrestrict).
      s += "v";
      s += pick() + " = v" + pick() + " + v" + pick() + " * 3;\n";
    }
  }
  return s;
}

void Compile(benchmark::State& state, const std::string& source) {
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* instance = ScriptInstanceCreate(engine, nullptr);
  for (auto _ : state) {
    const i32 status =
        ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(source.data()), static_cast<u32>(source.size()));
    if (status != 0) state.SkipWithError("compile failed");
  }
  ScriptEngineDestroy(engine);
}

void Kest_CompileLongFunction(benchmark::State& state) {
  Compile(state, KestLongFunction(static_cast<u32>(state.range(0))));
}
void Kest_CompileLongTopLevel(benchmark::State& state) {
  Compile(state, KestLongTopLevel(static_cast<u32>(state.range(0))));
}

const char kKestPrograms[] =
    "function arithmetic(n) { var i = 0; var s = 0; while (i < n) { s = s + i * 3; i = i + 1; } return s; }\n"
    "function g(a, b) { return a + b; }\n"
    "function calls(n) { var i = 0; var s = 0; while (i < n) { s = g(s, i); i = i + 1; } return s; }\n"
    "function concat(n) { var i = 0; var s = \"\"; while (i < n) { s = s + \"ab\"; i = i + 1; } return i; }\n"
    "function hosts(n) { var i = 0; var s = 0; while (i < n) { s = add1(s); i = i + 1; } return s; }\n"
    "function intloop(n) { var i = 0; var s = 0; while (i < n) { s = s + i; i = i + 1; } return s; }\n"
    "function floats(n) { var i = 0; var x = 0.0; while (i < n) { x = x * 0.5 + 1.25; i = i + 1; } return i; }\n"
    "function fibA(n) { if (n < 2) return n; return fibB(n - 1) + fibB(n - 2); }\n"
    "function fibB(n) { if (n < 2) return n; return fibA(n - 1) + fibA(n - 2); }\n"
    "function mix(a, b, c) { return a + b - c; }\n"
    "function calls3(n) { var i = 0; var s = 0; while (i < n) { s = mix(s, i, 1); i = i + 1; } return s; }\n";

const char kLuaPrograms[] =
    "function arithmetic(n) local i = 0 local s = 0 while i < n do s = s + i * 3 i = i + 1 end return s end\n"
    "function g(a, b) return a + b end\n"
    "function calls(n) local i = 0 local s = 0 while i < n do s = g(s, i) i = i + 1 end return s end\n"
    "function concat(n) local i = 0 local s = \"\" while i < n do s = s .. \"ab\" i = i + 1 end return i end\n"
    "function hosts(n) local i = 0 local s = 0 while i < n do s = add1(s) i = i + 1 end return s end\n"
    "function intloop(n) local i = 0 local s = 0 while i < n do s = s + i i = i + 1 end return s end\n"
    "function floats(n) local i = 0 local x = 0.0 while i < n do x = x * 0.5 + 1.25 i = i + 1 end return i end\n"
    "function fibA(n) if n < 2 then return n end return fibB(n - 1) + fibB(n - 2) end\n"
    "function fibB(n) if n < 2 then return n end return fibA(n - 1) + fibA(n - 2) end\n"
    "function mix(a, b, c) return a + b - c end\n"
    "function calls3(n) local i = 0 local s = 0 while i < n do s = mix(s, i, 1) i = i + 1 end return s end\n";

i32 KestAdd1(void*, ScriptHostCall* call) {
  ScriptSetResultLong(call, ScriptArgLong(call, 0) + 1);
  return SCRIPT_DONE;
}

int LuaAdd1(lua_State* L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1) + 1);
  return 1;
}

struct Kest {
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* instance = ScriptInstanceCreate(engine, nullptr);
  Kest() {
    ScriptRegisterHostFunction(engine, instance, "add1", ScriptCallManagerFunction, ScriptTypes(SCRIPT_TYPE_ULONG), nullptr, KestAdd1, 0);
    ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(kKestPrograms), sizeof(kKestPrograms) - 1);
  }
  ~Kest() { ScriptEngineDestroy(engine); }
  u32 Call(const char* name, u32 n) {
    ScriptWord args[2] = {0, n};
    if (ScriptCallFunction(engine, instance, name, false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)) != 0) return 0xFFFFFFFF;
    return static_cast<u32>(args[0]);
  }
};

struct Lua {
  lua_State* L = luaL_newstate();
  Lua() {
    luaL_openlibs(L);
    lua_register(L, "add1", LuaAdd1);
    luaL_dostring(L, kLuaPrograms);
  }
  ~Lua() { lua_close(L); }
  lua_Integer Call(const char* name, u32 n) {
    lua_getglobal(L, name);
    lua_pushinteger(L, n);
    lua_call(L, 1, 1);
    const lua_Integer r = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return r;
  }
};

void Kest_Compile2000Lines(benchmark::State& state) {
  const std::string source = KestSource2000();
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* instance = ScriptInstanceCreate(engine, nullptr);
  for (auto _ : state) {
    const i32 status =
        ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(source.data()), static_cast<u32>(source.size()));
    if (status != 0) state.SkipWithError("compile failed");
  }
  ScriptEngineDestroy(engine);
}

void Lua_Compile2000Lines(benchmark::State& state) {
  const std::string source = LuaSource2000();
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    if (luaL_loadbuffer(L, source.data(), source.size(), "bench") != LUA_OK) state.SkipWithError("compile failed");
    lua_pop(L, 1);
  }
  lua_close(L);
}

template <class Runtime>
void Run(benchmark::State& state, const char* name, u32 n) {
  Runtime runtime;
  for (auto _ : state) benchmark::DoNotOptimize(runtime.Call(name, n));
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * n);
}

void Kest_ArithmeticLoop(benchmark::State& s) { Run<Kest>(s, "arithmetic", kLoop); }
void Lua_ArithmeticLoop(benchmark::State& s) { Run<Lua>(s, "arithmetic", kLoop); }
void Kest_FunctionCalls(benchmark::State& s) { Run<Kest>(s, "calls", kLoop); }
void Lua_FunctionCalls(benchmark::State& s) { Run<Lua>(s, "calls", kLoop); }
void Kest_StringConcat(benchmark::State& s) { Run<Kest>(s, "concat", kConcat); }
void Lua_StringConcat(benchmark::State& s) { Run<Lua>(s, "concat", kConcat); }
void Kest_HostCalls(benchmark::State& s) { Run<Kest>(s, "hosts", kLoop); }
void Lua_HostCalls(benchmark::State& s) { Run<Lua>(s, "hosts", kLoop); }

// The sizes of the comparison table: one row per pair, Kest and Lua run one after the other.
void Kest_IntegerLoop1M(benchmark::State& s) { Run<Kest>(s, "intloop", 1000000); }
void Lua_IntegerLoop1M(benchmark::State& s) { Run<Lua>(s, "intloop", 1000000); }
void Kest_FloatLoop1M(benchmark::State& s) { Run<Kest>(s, "floats", 1000000); }
void Lua_FloatLoop1M(benchmark::State& s) { Run<Lua>(s, "floats", 1000000); }
void Kest_MutualFib25(benchmark::State& s) { Run<Kest>(s, "fibA", 25); }
void Lua_MutualFib25(benchmark::State& s) { Run<Lua>(s, "fibA", 25); }
void Kest_Appends20k(benchmark::State& s) { Run<Kest>(s, "concat", 20000); }
void Lua_Appends20k(benchmark::State& s) { Run<Lua>(s, "concat", 20000); }
void Kest_Calls3Params1M(benchmark::State& s) { Run<Kest>(s, "calls3", 1000000); }
void Lua_Calls3Params1M(benchmark::State& s) { Run<Lua>(s, "calls3", 1000000); }
void Kest_HostCalls1M(benchmark::State& s) { Run<Kest>(s, "hosts", 1000000); }
void Lua_HostCalls1M(benchmark::State& s) { Run<Lua>(s, "hosts", 1000000); }

// ---- A game object's script functions ----

constexpr u32 kObjectCalls = 100000;

const char kObjectScript[] =
    "function table(n) { var i = 0; var s = 0; while (i < n) { s = s + setCursor(\"arrow\"); i = i + 1; } return s; }\n"
    "function direct(n) { var i = 0; var s = 0; while (i < n) { s = s + cursor(\"arrow\"); i = i + 1; } return s; }\n";

// A level object with its holder and its script functions, as Load leaves them (without the
// model, which the calls do not use).
struct ObjectScript {
  std::unique_ptr<CSharedInfos> shared = std::make_unique<CSharedInfos>();
  std::unique_ptr<CSharedInfosEx> ex = std::make_unique<CSharedInfosEx>();
  std::unique_ptr<CScriptManager> scripts;
  std::unique_ptr<CObjectsBase> object;
  CScriptBaseKest* holder = nullptr;

  static i32 CursorDirect(void* object, ScriptHostCall* call) {
    return static_cast<CObjectsBase*>(object)->CObjectsBase::setCursor(call);
  }

  ObjectScript() {
    shared->m_pSharedInfosEx = ex.get();
    scripts = std::make_unique<CScriptManager>(shared.get());
    ex->m_pScriptManager = scripts.get();
    object = std::make_unique<CObjectsBase>(shared.get(), 0, 0);
    object->m_nType = 513;
    holder = scripts->CreateScript(0, nullptr);
    object->m_pScript = holder;
    const bool ready = holder && object->RegisterScriptFunctions() == 0 &&
                       scripts->RegisterObjectFunction(holder, "int cursor(string name)", "cursor", object.get(),
                                                       CursorDirect, SCRIPT_TYPE_STRING) == 0 &&
                       ScriptCompileBuffer(holder->GetEngine(), holder->GetInstance(),
                                           reinterpret_cast<const u8*>(kObjectScript), sizeof(kObjectScript) - 1) == 0;
    if (!ready) holder = nullptr;
  }
  ~ObjectScript() {
    object->m_pScript = nullptr;
    scripts->Release();
  }
  u32 Call(const char* name, u32 n) {
    if (!holder) return 0xFFFFFFFF;
    ScriptWord args[2] = {0, n};
    if (holder->CallFunction(name, false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)) != 0) {
      return 0xFFFFFFFF;
    }
    return static_cast<u32>(args[0]);
  }
};

void ObjectScript_100kThroughTable(benchmark::State& state) {
  ObjectScript runtime;
  for (auto _ : state) {
    if (runtime.Call("table", kObjectCalls) != kObjectCalls) state.SkipWithError("the script failed");
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjectCalls);
}

void ObjectScript_100kDirectMember(benchmark::State& state) {
  ObjectScript runtime;
  for (auto _ : state) {
    if (runtime.Call("direct", kObjectCalls) != kObjectCalls) state.SkipWithError("the script failed");
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjectCalls);
}

void ObjectNative_100kMemberCalls(benchmark::State& state) {
  ObjectScript runtime;
  ScriptWord words[1] = {ScriptWordFromString("arrow")};
  ScriptHostCall call{};
  call.args = words;
  call.argCount = 1;
  CObjectsBase* object = runtime.object.get();
  benchmark::DoNotOptimize(object);
  for (auto _ : state) {
    i32 s = 0;
    for (u32 i = 0; i < kObjectCalls; ++i) s += object->setCursor(&call) == SCRIPT_DONE;
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjectCalls);
}

}  // namespace

BENCHMARK(ObjectScript_100kThroughTable)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectScript_100kDirectMember)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectNative_100kMemberCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_Compile2000Lines);
BENCHMARK(Kest_CompileLongFunction)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_CompileLongTopLevel)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_Compile2000Lines);
BENCHMARK(Kest_ArithmeticLoop);
BENCHMARK(Lua_ArithmeticLoop);
BENCHMARK(Kest_FunctionCalls);
BENCHMARK(Lua_FunctionCalls);
BENCHMARK(Kest_StringConcat);
BENCHMARK(Lua_StringConcat);
BENCHMARK(Kest_HostCalls);
BENCHMARK(Lua_HostCalls);
BENCHMARK(Kest_IntegerLoop1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_IntegerLoop1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_FloatLoop1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_FloatLoop1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_MutualFib25)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_MutualFib25)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_Appends20k)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_Appends20k)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_Calls3Params1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_Calls3Params1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_HostCalls1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_HostCalls1M)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
