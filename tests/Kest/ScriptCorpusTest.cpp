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
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/FuzzScript.h"
#include "ScriptCorpusPrograms.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

// Two digits for each byte, high half first, so 0x1B becomes "1b". An empty buffer gives an empty
// string, which stays distinct from the "(none)" written for a null one.
std::string Hex(const u8* bytes, u32 size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (u32 i = 0; i < size; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

// Takes the save function as a parameter so that globals and frames are written in the same form.
// The buffer it returns is owned here and freed after the text is made.
std::string Saved(ScriptEngine* engine, ScriptInstance* instance, u8* (*save)(ScriptEngine*, ScriptInstance*, u32*)) {
  u32 size = 0;
  u8* data = save(engine, instance, &size);
  // Large buffers (the frames of a run stopped at the depth limit) are kept as size and hash.
  std::string s = data ? Hex(data, size) : "(none)";
  if (data && size > 512) {
    // 64-bit FNV-1a, which does the exclusive or before the multiplication. A change to the hash
    // or to the 512-byte limit alters the transcript even when the scripts behave the same.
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
  // The parent is compiled and run before the child, so that shared already holds 1 and helper
  // exists when a program uses them. sizeof works here because kCorpusParent is an array; the 1
  // taken off is the closing zero.
  ScriptCompileBuffer(engine, parent, reinterpret_cast<const u8*>(kCorpusParent), sizeof(kCorpusParent) - 1);
  ScriptCallFunction(engine, parent, nullptr, false, 0, nullptr, 0);
  // Set after the parent's run, so it limits only the program under test. Endless programs such as
  // "while (1) { i++; }" end through it.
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
    // Skips host functions, which lack the declared flag, and functions with more than seven
    // parameters, for which neither args nor the type word has room.
    if (!(function->flags & SCRIPT_FN_DECLARED) || !function->name || function->paramCount > 7) continue;
    const std::string name = function->name;
    // The top four bits hold the parameter count and each parameter has four bits from the bottom
    // up. Two parameters give 2 << 28 with types at bits 0 and 4; seven fill bits 0 to 27, just
    // below the count.
    u32 typeWord = function->paramCount << 28;
    ScriptWord args[8] = {0, 4, 2, 9, 1, 1, 1, 1};
    for (u32 p = 0; p < function->paramCount; ++p) typeWord |= SCRIPT_TYPE_ULONG << (4 * p);
    bool resume = false;
    // One call and at most four resumptions, so a function that keeps suspending still comes to an
    // end.
    for (u32 turn = 0; turn < 5; ++turn) {
      // Cleared each turn, so that a result left from the turn before cannot appear in this one's
      // line.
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

// A file that cannot be opened gives an empty string, which is why the callers assert that the
// text is not empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Here() { return KEST_SOURCE_DIR "/tests/Kest/"; }

TEST(ScriptCorpus, RunsAsRecorded) {
  std::vector<std::pair<std::string, std::string>> corpus;
  for (u32 i = 0; i < std::size(kCorpusPrograms); ++i) {
    // The number is part of the transcript. Adding a program anywhere but at the end renames those
    // after it and changes their recorded headers.
    corpus.emplace_back("program " + std::to_string(i), kCorpusPrograms[i]);
  }
  for (const char* seed : kCorpusSeeds) {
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
  // Setting the variable is enough, whatever its value. Recording ends as skipped, not passed,
  // because nothing was compared.
  if (std::getenv("KEST_RECORD_CORPUS")) {
    std::ofstream(golden, std::ios::binary) << transcript.str();
    GTEST_SKIP() << "recorded " << golden;
  }
  const std::string expected = ReadFile(golden);
  ASSERT_FALSE(expected.empty()) << golden;
  std::istringstream want(expected), have(transcript.str());
  std::string a, b, program;
  for (u32 line = 1; std::getline(want, a); ++line) {
    // Remembers the last header so that a failure names its program. The comparison stops at the
    // first differing line.
    if (a.rfind("== ", 0) == 0) program = a;
    ASSERT_TRUE(std::getline(have, b)) << "transcript ends early at line " << line;
    ASSERT_EQ(b, a) << program << ", line " << line;
  }
  // The loop ends with the recorded text, so lines the new transcript has beyond it must be looked
  // for separately.
  EXPECT_FALSE(std::getline(have, b)) << "transcript longer than recorded: " << b;
}

}  // namespace
