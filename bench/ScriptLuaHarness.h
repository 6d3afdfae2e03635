// What the benchmarks of the script language against Lua 5.4 share: the host functions both
// languages call (add1, and an array of items read and written one by one), a runtime of each
// language with its programs loaded, and the rows that run one program in both, the script's
// answer checked against Lua's first so that both do the same work.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptStatus.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace script_lua {

inline std::vector<u32> g_items;

inline void FillItems(u32 n) {
  g_items.assign(n, 0);
  u32 seed = 12345;
  for (u32& item : g_items) {
    seed = seed * 1103515245u + 12345u;
    item = (seed >> 8) % 100000;
  }
}
inline u32 ItemAt(u32 i) { return i < g_items.size() ? g_items[i] : 0; }
inline void SetItemAt(u32 i, u32 value) {
  if (i < g_items.size()) g_items[i] = value;
}
inline u32 ItemsSorted() {
  for (size_t i = 1; i < g_items.size(); ++i) {
    if (g_items[i - 1] > g_items[i]) return 0;
  }
  return static_cast<u32>(g_items.size());
}

inline i32 KestAdd1(void*, ScriptHostCall* call) {
  ScriptSetResultLong(call, ScriptArgLong(call, 0) + 1);
  return SCRIPT_DONE;
}
inline i32 KestFill(void*, ScriptHostCall* call) {
  FillItems(ScriptArgLong(call, 0));
  ScriptSetResultLong(call, 1);
  return SCRIPT_DONE;
}
inline i32 KestZero(void*, ScriptHostCall* call) {
  g_items.assign(ScriptArgLong(call, 0), 0);
  ScriptSetResultLong(call, 1);
  return SCRIPT_DONE;
}
inline i32 KestItem(void*, ScriptHostCall* call) {
  ScriptSetResultLong(call, ItemAt(ScriptArgLong(call, 0)));
  return SCRIPT_DONE;
}
inline i32 KestSetItem(void*, ScriptHostCall* call) {
  SetItemAt(ScriptArgLong(call, 0), ScriptArgLong(call, 1));
  ScriptSetResultLong(call, 1);
  return SCRIPT_DONE;
}
inline i32 KestSorted(void*, ScriptHostCall* call) {
  ScriptSetResultLong(call, ItemsSorted());
  return SCRIPT_DONE;
}

inline int LuaAdd1(lua_State* L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1) + 1);
  return 1;
}
inline int LuaFill(lua_State* L) {
  FillItems(static_cast<u32>(luaL_checkinteger(L, 1)));
  return 0;
}
inline int LuaZero(lua_State* L) {
  g_items.assign(static_cast<u32>(luaL_checkinteger(L, 1)), 0);
  return 0;
}
inline int LuaItem(lua_State* L) {
  lua_pushinteger(L, ItemAt(static_cast<u32>(luaL_checkinteger(L, 1))));
  return 1;
}
inline int LuaSetItem(lua_State* L) {
  SetItemAt(static_cast<u32>(luaL_checkinteger(L, 1)), static_cast<u32>(luaL_checkinteger(L, 2)));
  return 0;
}
inline int LuaSorted(lua_State* L) {
  lua_pushinteger(L, ItemsSorted());
  return 1;
}

// The script's programs compiled, with the host functions, and their top level run once, as a
// holder's load runs it (it declares the globals). Call answers -1 for a failed call.
class KestRuntime {
 public:
  explicit KestRuntime(const char* programs) {
    const u32 one = ScriptTypes(SCRIPT_TYPE_ULONG);
    const u32 two = ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG);
    ScriptRegisterHostFunction(engine, instance, "add1", ScriptCallManagerFunction, one, nullptr, KestAdd1, 0);
    ScriptRegisterHostFunction(engine, instance, "fill", ScriptCallManagerFunction, one, nullptr, KestFill, 0);
    ScriptRegisterHostFunction(engine, instance, "zero", ScriptCallManagerFunction, one, nullptr, KestZero, 0);
    ScriptRegisterHostFunction(engine, instance, "item", ScriptCallManagerFunction, one, nullptr, KestItem, 0);
    ScriptRegisterHostFunction(engine, instance, "setItem", ScriptCallManagerFunction, two, nullptr, KestSetItem, 0);
    ScriptRegisterHostFunction(engine, instance, "sorted", ScriptCallManagerFunction, ScriptTypes(), nullptr,
                               KestSorted, 0);
    m_bReady = ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(programs),
                                   static_cast<u32>(std::strlen(programs))) == 0 &&
               ScriptCallFunction(engine, instance, nullptr, false, 0, nullptr, 0) == 0;
  }
  ~KestRuntime() { ScriptEngineDestroy(engine); }
  KestRuntime(const KestRuntime&) = delete;
  KestRuntime& operator=(const KestRuntime&) = delete;
  u32 Call(const char* name, u32 n) {
    ScriptWord args[2] = {0, n};
    if (!m_bReady || ScriptCallFunction(engine, instance, name, false, 0, args,
                                        ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)) != 0) {
      return 0xFFFFFFFF;
    }
    return static_cast<u32>(args[0]);
  }

  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* instance = ScriptInstanceCreate(engine, nullptr);

 private:
  bool m_bReady = false;
};

// Lua with the host functions and its programs loaded; they put their entries in the global
// table "entries". Call answers the low 32 bits of the answer, as the script's integers hold it
// (-1 for a failed call).
class LuaRuntime {
 public:
  explicit LuaRuntime(const char* programs) {
    luaL_openlibs(L);
    lua_register(L, "add1", LuaAdd1);
    lua_register(L, "fill", LuaFill);
    lua_register(L, "zero", LuaZero);
    lua_register(L, "item", LuaItem);
    lua_register(L, "setItem", LuaSetItem);
    lua_register(L, "sorted", LuaSorted);
    luaL_dostring(L, programs);
  }
  ~LuaRuntime() { lua_close(L); }
  LuaRuntime(const LuaRuntime&) = delete;
  LuaRuntime& operator=(const LuaRuntime&) = delete;
  u32 Call(const char* name, u32 n) {
    lua_getglobal(L, "entries");
    lua_getfield(L, -1, name);
    lua_pushinteger(L, n);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
      lua_pop(L, 2);
      return 0xFFFFFFFF;
    }
    const lua_Integer r = lua_tointeger(L, -1);
    lua_pop(L, 2);
    return static_cast<u32>(r);
  }

  lua_State* L = luaL_newstate();
};

// Runs one program in Runtime; its answer is first checked against the Reference's (Lua's).
template <class Runtime, class Reference>
void Run(benchmark::State& state, const char* name, u32 n) {
  Runtime runtime;
  const u32 expected = Reference().Call(name, n);
  const u32 answer = runtime.Call(name, n);
  if (answer != expected || expected == 0xFFFFFFFF) {
    state.SkipWithError(("the answers differ: " + std::to_string(answer) + " against " + std::to_string(expected)).c_str());
  }
  for (auto _ : state) benchmark::DoNotOptimize(runtime.Call(name, n));
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * n);
}

// A row of a comparison table: the program's entry and its size (a few milliseconds).
struct Row {
  const char* name;
  const char* entry;
  u32 n;
};

// Kest_<name> and Lua_<name> for each row.
template <class Kest, class Lua, size_t kCount>
bool RegisterRows(const Row (&rows)[kCount]) {
  for (const Row& row : rows) {
    benchmark::RegisterBenchmark((std::string("Kest_") + row.name).c_str(),
                                 [row](benchmark::State& s) { Run<Kest, Lua>(s, row.entry, row.n); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Lua_") + row.name).c_str(),
                                 [row](benchmark::State& s) { Run<Lua, Lua>(s, row.entry, row.n); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

}  // namespace script_lua
