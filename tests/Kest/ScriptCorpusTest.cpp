// The script corpus run end to end: every program's statuses, messages, results, globals and
// saved frames, written as one transcript and compared with the transcript recorded before the
// interpreter's internal form changed (ScriptCorpus.golden next to this file). Any change in
// what a script does or in the saved bytes shows up as a differing line.
//
// To record the transcript again (only when a change of behaviour is intended):
//   KEST_RECORD_CORPUS=1 ./test_Kest --gtest_filter=ScriptCorpus.*
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/FuzzScript.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

// Programs written for the corpus: every statement kind, value type, call kind and control
// status, suspension inside loops and calls, and the failures a run can stop with.
const char* const kPrograms[] = {
    "function f() { var i = 0; var n = 0; while (i < 3) { i = i + 1; n = n + 10; } return n; }",
    "function f() { var s = 0; for (var i = 0; i < 5; i++) { if (i == 2) { continue; } s = s + i; } return s; }",
    "function f() { var i = 0; var s = 0; while (i < 4) { i++; if (i == 2) continue; s += i; } return s; }",
    "function f() { var i = 0; while (1) { i++; if (i == 7) break; } return i; }",
    "function f() { var r = 0; if (0) { r = 1; } else if (0) { r = 2; } else { r = 3; } return r; }",
    "function f() { var s = 0; for (var i = 0; i < 3; i++) { for (var j = 0; j < 4; j++) { s++; } } return s; }",
    "function g(a, b) { return a * b; } function f() { return g(6, 7) + 1; }",
    "function f() { return h(2); } function h(x) { return x + 40; }",
    "function g(a, b) { return a + b; } function f() { return g(1, g(2, 3)); }",
    "var y = 1; function f() { var a = 5; var b = 0; b = a++; var x = 10; x -= 2 + 3; x = y = 3; return b * 10 + a + x; }",
    "var g = 4; function f() { g = g + 1; return g; }",
    "function f() { var s = \"ab\"; var t = s + s; t = t + t + 1 + 2.5; if (t == \"abab\") return 1; s = t; return 0; }",
    "export var a = 5; export var s = \"abc\"; export var t = \"ab\"; export var f = 1.5; export var u = 7;\n"
    "export var m = 3; export var c = \"x\";\n"
    "s = s + 5; t = t + 1.5; f = f + 1; u = u * 0.5; m = m - 0.5; c = c + \"yz\"; a = a / 2;\n",
    "var t = 0; if (1) { t = 5; } var k = 0; while (k < 2) k++; function f() { return t + k; }",
    "function f() { function inner(a) { return a + 1; } return inner(4); }",
    "function isEven(n) { if (n == 0) return 1; return isOdd(n - 1); }\n"
    "function isOdd(n) { if (n == 0) return 0; return isEven(n - 1); }\n"
    "function fibA(n) { if (n < 2) return n; return fibB(n - 1) + fibB(n - 2); }\n"
    "function fibB(n) { if (n < 2) return n; return fibA(n - 1) + fibA(n - 2); }\n"
    "function f() { return isEven(10) * 1000 + fibA(12); }",
    "var x = 0.5; function f() { var i = 0; var y = 1.0; while (i < 20) { y = y * 1.5 + x - 0.25; y = y / 1.25; i++; } x = y; return i; }",
    "export var log = \"\"; function f(n) { var i = 0; while (i < n) { log = log + i + \",\"; i = i + 1; } return i; }",
    "export var hits = 0; function f(n) { var i = 0; while (i < n) { hits = hits + randomLong(1, 6); i = i + 1; } return hits; }",
    "export var step = 0; function f(n) { var i = 0; while (i < 3) { step = step + 1; eASSERT(\"w\"); i++; } return step; }",
    "export var step = 0; function g(a) { step = step + a; _command(\"a\", \"b\", \"c\"); return step * 2; }\n"
    "function f(n) { var r = 0; if (n) { r = g(n) + 1; } return r; }",
    "function f() { var r = helper(4) + shared; return r; }",
    "function f() { var s = \"a\"; var x = 1; x = s; return x; }",
    "var x = 1; x = x / 0;",
    "function f() { var a = 1.0; var b = 1.0; var x = 0; x = a && b; return x; }",
    "function a(n) { return b(n); } function b(n) { return a(n); } function f() { return a(1); }",
    "function f() { var i = 0; while (1) { i++; } return i; }",
    "function f() { var s = \"\"; var i = 0; while (i < 50) { var t = \"x\"; t = t + i; s = s + t; i++; } return i; }",
    "function f(a, b, c) { var r = a; if (b > c) r = r + b; else r = r + c; eTRACE(\"t\" + r); return r; }",
    "function f() { var i = 0; var x = 6; while (i < 5) { i = i + 1; x = x / (i - 3); } return x; }",
    "export var n = 0; function f() { var i = 0; while (i < 10) { i++; if (i == 3) continue; if (i == 6) break; n = n + i; eASSERT(\"p\"); } return n; }",
    "function f() { var t = \"\"; for (var i = 0; i < 3; i++) { var u = \"a\"; for (var j = 0; j < 2; j++) { var w = u + j; t = t + w; } } if (t == \"a0a1a0a1a0a1\") return 1; return 0; }",
    "function f() { var s = 0; for (var i = 0; i < 4; i++) { s = s + shared + i; shared = shared + 1; } return s; }",
    "var k = 0; var m = 0; while (k < 5) { k = k + 1; m = m + k * 2; } var r = \"\"; if (m > 3) { r = r + m; }",
    "function f() { var i = 0; var s = 0.5; while (1) { s = s + i; i = i + 1; if (i > 100000) break; } return i; }",
    "export var gs = 0; export var gt = \"\"; function f() { var i = 0; var s = 0; var t = \"\";\n"
    "while (i < 4) { var k = i * 2; s = s + k; t = t + i; s = s + 0.5; i = i + 1; } gs = s; gt = t; return i; }",
    "function f(n) { var i = 3; var r = 0; while (1) { r = r + 12 / i; i = i - 1; } return r; }",
    "export var step = 0; function g(a) { if (a > 1) { step = step + a; eASSERT(\"w\"); } return step; }\n"
    "function f(n) { var i = 0; var s = 0; while (i < n) { s = s + g(i); i = i + 1; } return s; }",
    "function f() { var x = 2.5; var n = 0; while (x) { x = x - 0.5; n = n + 1; } if (n < 1.5) { n = 0; } return n; }",
    "function g(a) { var r = 0; if (a == 1) { r = 10; } else if (a == 2) { r = 20; } else { r = 30; } r = r + a; return r; }\n"
    "function f(n) { var s = 0; var i = 0; while (i < n) { if (i == 2) { s = s + 1000; } else { s = s + g(i); } i = i + 1; } return s; }",
    "function f(n) { var i = 0; var x = 0.0; while (i < 6000) { x = x + randomFloat(1.5, 2.5); i = i + 1; } return i; }",
    "function f() { var i = 0; while (i < 100000) { i = i + 1; } return i; }",
    "var k = 0; var m = 0; while (k < 3) { m = m + randomLong(1, 2); k = k + 1; } function f() { return m + k; }",
    "var t = 0; if (t) { t = 1; } while (t < 2) { t = t + 1; }\n"
    "function f() { var i = 0; while (1) { if (i == 100000) { break; } else if (i == 100001) { i = 0; } i = i + 1; } return i; }",
    "function a(n) { if (n == 99999) { return 0; } return b(n + 1); } function b(n) { if (n == 99999) { return 0; } return a(n + 1); }\n"
    "function f() { return a(0); }",
    "function g(s, n) { var k = s + n; if (k == \"ab3\") return n; return 0; } function h(a, b, c, d, e) { return a + b * c - d / e; }\n"
    "function f() { var t = \"ab\"; var i = 0; var r = 0; while (i < 3) { r = r + g(t, 3) + h(i, 2, 3.5, 4, 2); i = i + 1; } return r; }",
};

std::string Hex(const u8* bytes, u32 size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (u32 i = 0; i < size; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

std::string Saved(ScriptEngine* engine, ScriptInstance* instance, u8* (*save)(ScriptEngine*, ScriptInstance*, u32*)) {
  u32 size = 0;
  u8* data = save(engine, instance, &size);
  // Large buffers (the frames of a run stopped at the depth limit) are kept as size and hash.
  std::string s = data ? Hex(data, size) : "(none)";
  if (data && size > 512) {
    u64 hash = 14695981039346656037ull;
    for (u32 i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    s = std::to_string(size) + " bytes, hash " + std::to_string(hash);
  }
  UTILS_FREE(data);
  return s;
}

std::string Error(ScriptEngine* engine) {
  wchar text[SCRIPT_ERROR_MAX];
  ScriptGetLastError(engine, text, SCRIPT_ERROR_MAX);
  return UtilsUtf16ToUtf8(text);
}

// What one program does: the lines of its transcript.
void Exercise(const std::string& source, std::ostringstream& out) {
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* parent = ScriptInstanceCreate(engine, nullptr);
  ScriptInstance* instance = ScriptInstanceCreate(engine, parent);
  fuzz::RegisterHosts(engine, parent);
  fuzz::RegisterHosts(engine, instance);
  static const char kParent[] = "export var shared = 1; export function helper(a) { return a + shared; }";
  ScriptCompileBuffer(engine, parent, reinterpret_cast<const u8*>(kParent), sizeof(kParent) - 1);
  ScriptCallFunction(engine, parent, nullptr, false, 0, nullptr, 0);
  engine->runBudget = 5000;
  i32 status = ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(source.data()),
                                   static_cast<u32>(source.size()));
  out << "compile " << status << (status < 0 ? " " + Error(engine) : "") << "\n";
  if (status < 0) {
    ScriptEngineDestroy(engine);
    return;
  }
  ScriptLink(engine, instance);
  status = ScriptCallFunction(engine, instance, nullptr, false, 0, nullptr, 0);
  out << "top " << status << (status != 0 ? " " + Error(engine) : "") << "\n";
  out << "  globals " << Saved(engine, instance, ScriptSaveGlobals) << "\n";
  const ScriptFunctionRecord& root = instance->root;
  for (u32 i = 0; i < root.functions.count; ++i) {
    const ScriptFunctionRecord* function = root.functions[i];
    if (!(function->flags & SCRIPT_FN_DECLARED) || !function->name || function->paramCount > 7) continue;
    const std::string name = function->name;
    u32 typeWord = function->paramCount << 28;
    ScriptWord args[8] = {0, 4, 2, 9, 1, 1, 1, 1};
    for (u32 p = 0; p < function->paramCount; ++p) typeWord |= SCRIPT_TYPE_ULONG << (4 * p);
    bool resume = false;
    for (u32 turn = 0; turn < 5; ++turn) {
      args[0] = 0;
      status = ScriptCallFunction(engine, instance, name.c_str(), resume, 1, args, typeWord);
      out << "call " << name << (resume ? " resumed " : " ") << status << " result " << args[0]
          << (status != 0 && status != SCRIPT_SUSPEND ? " " + Error(engine) : "") << "\n";
      out << "  globals " << Saved(engine, instance, ScriptSaveGlobals) << "\n";
      out << "  frames " << Saved(engine, instance, ScriptSaveFrames) << "\n";
      if (status != SCRIPT_SUSPEND) break;
      resume = true;
    }
  }
  ScriptEngineDestroy(engine);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Here() { return KEST_SOURCE_DIR "/tests/Kest/"; }

TEST(ScriptCorpus, RunsAsRecorded) {
  std::vector<std::pair<std::string, std::string>> corpus;
  for (u32 i = 0; i < sizeof(kPrograms) / sizeof(kPrograms[0]); ++i) {
    corpus.emplace_back("program " + std::to_string(i), kPrograms[i]);
  }
  for (const char* seed : {"errors.script", "loops.script", "types.script"}) {
    const std::string text = ReadFile(Here() + "../../fuzz/corpus/fuzz_script_source/" + seed);
    ASSERT_FALSE(text.empty()) << seed;
    corpus.emplace_back(seed, text);
  }
  std::ostringstream transcript;
  for (const auto& [name, source] : corpus) {
    transcript << "== " << name << "\n";
    Exercise(source, transcript);
  }
  const std::string golden = Here() + "ScriptCorpus.golden";
  if (std::getenv("KEST_RECORD_CORPUS")) {
    std::ofstream(golden, std::ios::binary) << transcript.str();
    GTEST_SKIP() << "recorded " << golden;
  }
  const std::string expected = ReadFile(golden);
  ASSERT_FALSE(expected.empty()) << golden;
  std::istringstream want(expected), have(transcript.str());
  std::string a, b, program;
  for (u32 line = 1; std::getline(want, a); ++line) {
    if (a.rfind("== ", 0) == 0) program = a;
    ASSERT_TRUE(std::getline(have, b)) << "transcript ends early at line " << line;
    ASSERT_EQ(b, a) << program << ", line " << line;
  }
  EXPECT_FALSE(std::getline(have, b)) << "transcript longer than recorded: " << b;
}

}  // namespace
