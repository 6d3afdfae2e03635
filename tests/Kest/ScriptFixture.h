// A fresh engine with one instance, and helpers to compile and call scripts in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "OrvaneUtils/UtilsFormat.h"

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pEngine = ScriptEngineCreate();
    ASSERT_NE(m_pEngine, nullptr);
    m_pInstance = ScriptInstanceCreate(m_pEngine, nullptr);
    ASSERT_NE(m_pInstance, nullptr);
  }
  void TearDown() override { ScriptEngineDestroy(m_pEngine); }

  i32 Compile(const std::string& source, ScriptInstance* instance = nullptr) {
    return ScriptCompileBuffer(m_pEngine, instance ? instance : m_pInstance,
                               reinterpret_cast<const u8*>(source.data()), static_cast<u32>(source.size()));
  }
  // Compiles and runs the top level; both must succeed.
  void Load(const std::string& source, ScriptInstance* instance = nullptr) {
    ScriptInstance* target = instance ? instance : m_pInstance;
    ASSERT_EQ(Compile(source, target), 0) << Error();
    ASSERT_EQ(ScriptCallFunction(m_pEngine, target, nullptr, false, 0, nullptr, 0), 0) << Error();
  }
  // Calls a function without values.
  i32 Call(const char* name, bool resume = false, ScriptInstance* instance = nullptr) {
    return ScriptCallFunction(m_pEngine, instance ? instance : m_pInstance, name, resume, 0, nullptr, 0);
  }
  // Calls a function that returns a ULONG; the result is in *result.
  i32 CallLong(const char* name, u32* result, ScriptInstance* instance = nullptr) {
    ScriptWord args[1] = {0};
    const i32 status = ScriptCallFunction(m_pEngine, instance ? instance : m_pInstance, name, false, 0, args,
                                          ScriptTypes(SCRIPT_TYPE_ULONG));
    *result = static_cast<u32>(args[0]);
    return status;
  }
  std::string Error() {
    wchar text[SCRIPT_ERROR_MAX];
    ScriptGetLastError(m_pEngine, text, SCRIPT_ERROR_MAX);
    return UtilsUtf16ToUtf8(text);
  }
  u32 GlobalLong(const char* name) {
    u32 value = 0xDEADBEEF;
    EXPECT_EQ(ScriptGetGlobalLong(m_pEngine, m_pInstance, name, &value), 0) << name;
    return value;
  }
  f32 GlobalFloat(const char* name) {
    f32 value = -1.0f;
    EXPECT_EQ(ScriptGetGlobalFloat(m_pEngine, m_pInstance, name, &value), 0) << name;
    return value;
  }
  std::string GlobalString(const char* name) {
    const char* value = nullptr;
    EXPECT_EQ(ScriptGetGlobalString(m_pEngine, m_pInstance, name, &value), 0) << name;
    return value ? value : "(null)";
  }

  ScriptEngine* m_pEngine = nullptr;
  ScriptInstance* m_pInstance = nullptr;
};

// A host-function double: records its calls and answers what the test asks.
struct HostProbe {
  i32 answer = SCRIPT_DONE_NOVALUE;
  bool setResult = false;
  u32 result = 0;
  u32 calls = 0;
  u32 lastCallRecord = 0;
  std::vector<ScriptWord> lastArgs;
  i32 textArg = -1;  // argument whose text is copied (string arguments live only during the call)
  std::string text;

  static i32 Member(void* context, ScriptHostCall* call) {
    auto* probe = static_cast<HostProbe*>(context);
    ++probe->calls;
    probe->lastCallRecord = call->callRecord;
    probe->lastArgs.assign(call->args, call->args + call->argCount);
    if (probe->textArg >= 0) probe->text = ScriptArgString(call, static_cast<u32>(probe->textArg));
    if (probe->setResult) ScriptSetResultLong(call, probe->result);
    return probe->answer;
  }
  // Registers the probe under name with the type word.
  i32 Register(ScriptEngine* engine, ScriptInstance* instance, const char* name, u32 typeWord) {
    return ScriptRegisterHostFunction(engine, instance, name, ScriptCallObjectFunction, typeWord, this, Member, 0);
  }
};
