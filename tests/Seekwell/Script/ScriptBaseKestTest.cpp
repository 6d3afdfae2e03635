/*
 * Exercises a script holder directly, without the manager: loading source and compiled scripts
 * from a packer, sharing exports between two holders, saving and restoring state, and ending loops
 * that never return. The tests start with a main holder that is initialised but has no script
 * loaded, and swap the packer when they need other scripts. An object holder is made on demand
 * from the main holder and uses the same engine, so the two have a fixed order of release. Calls
 * pass values through an argument array whose first slot receives the function's result.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "OrvanePlatform/Win32.h"
#include "Seekwell/ScriptWorldFixture.h"

namespace {

const char kMainScript[] = "export var gScore = 12;\nexport var gName = \"main\";\nfunction main() { return 1; }\n";

class Holders : public ScriptWorldFixture {
 protected:
  void SetUp() override {
    ScriptWorldFixture::SetUp();
    UsePacker({Entry("_raw.full.Win32/_main.script", kMainScript),
               Entry("_raw.full.Win32/_object_0.0.script", "var mine = 0; function OnStart() { mine = gScore + 1; return mine; }"),
               Entry("_raw.full.Win32/bad.script", "var ok = 1;\n\nvar = ;")});
    m_main = std::make_unique<CScriptBaseKest>(m_shared.get(), 0xFFFFFFFF, 0, nullptr);
    ASSERT_EQ(m_main->Init(), 0);
  }
  void TearDown() override {
    // The object holder works in the main holder's engine, so it goes first. Both must be gone
    // before the base class releases the manager and closes the packer.
    if (m_object) m_object->Release();
    m_object.reset();
    m_main.reset();
    ScriptWorldFixture::TearDown();
  }
  std::unique_ptr<CScriptBaseKest> m_main;
  std::unique_ptr<CScriptBaseKest> m_object;
};

TEST_F(Holders, MissingEntryFailsAndLeavesLoadedClear) {
  EXPECT_EQ(m_main->LoadScript(u"_raw.full.Win32/none.script"), ERR_FAILED);
  EXPECT_EQ(m_main->m_bLoaded, 0);
}

TEST_F(Holders, ObjectScriptSeesTheMainScriptsExports) {
  ASSERT_EQ(m_main->LoadScript(u"_raw.full.Win32/_main.script"), 0);
  EXPECT_EQ(m_main->m_bLoaded, 1);
  m_object = std::make_unique<CScriptBaseKest>(m_shared.get(), 0, 1, m_main.get());
  ASSERT_EQ(m_object->Init(), 0);
  EXPECT_EQ(m_object->GetEngine(), m_main->GetEngine());
  ASSERT_EQ(m_object->LoadScript(u"_raw.full.Win32/_object_0.0.script"), 0);
  u32 score = 0;
  // The object script declares no gScore of its own: the lookup through its holder reaches the
  // variable exported by the main script.
  EXPECT_EQ(m_object->GetGlobalLong("gScore", &score), 0);
  EXPECT_EQ(score, 12u);
  // Slot 0 is where the result comes back, and the type word describes that slot. OnStart computes
  // 12 + 1, so 13 replaces the 0.
  ScriptWord args[1] = {0};
  EXPECT_EQ(m_object->CallFunction("OnStart", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG)), 0);
  EXPECT_EQ(args[0], 13u);
}

TEST_F(Holders, LastErrorAfterACompileError) {
  EXPECT_EQ(m_main->LoadScript(u"_raw.full.Win32/bad.script"), ERR_FAILED);
  wchar text[260];
  EXPECT_TRUE(m_main->GetLastError(text));
  EXPECT_EQ(UtilsUtf16ToUtf8(text), "ERROR LINE 03: The specified variable must be declared in alphanumeric: \"=\"");
}

// A built (compiled) script loads from the packer and behaves as its source.
TEST_F(Holders, BuildThenLoadTheCompiledScript) {
  const std::string source = m_folder.Write("main.script", BytesOf(kMainScript));
  const std::string output = m_folder.Path("main.compiled");
  // Building works from file to file and loads nothing, which is why m_bLoaded is still 0
  // afterwards.
  ASSERT_EQ(m_main->BuildScript(UtilsUtf8ToUtf16(source).c_str(), UtilsUtf8ToUtf16(output).c_str()), 0);
  EXPECT_EQ(m_main->m_bLoaded, 0);
  Bytes compiled;
  ASSERT_TRUE(ReadFileBytes(output, &compiled));
  // The compiled bytes take the entry name that the source had, so the name gives LoadScript no
  // hint of which form it is reading.
  UsePacker({{"_raw.full.Win32/_main.script", compiled}});
  ASSERT_EQ(m_main->LoadScript(u"_raw.full.Win32/_main.script"), 0);
  const char* name = nullptr;
  EXPECT_EQ(m_main->GetGlobalString("gName", &name), 0);
  EXPECT_STREQ(name, "main");
  EXPECT_TRUE(m_main->HasFunction("main"));
}

TEST_F(Holders, GlobalsAndStateThroughProfileChunks) {
  ASSERT_EQ(m_main->LoadScript(u"_raw.full.Win32/_main.script"), 0);
  m_main->m_nCallContext = 0x55;
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  ASSERT_EQ(stream.Open(), 0);
  {
    // The scope ends the writing tree before the stream is rewound and read through a second one.
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(30001, nullptr);
    ASSERT_EQ(m_main->SaveGlobals(&tree, chunk), 0);
    ASSERT_EQ(m_main->SaveState(&tree, chunk), 0);
    ASSERT_TRUE(tree.Write());
  }
  // Both live values are moved away from the saved ones (12 to 99, 0x55 to 0), so a load that did
  // nothing could not pass the checks below.
  ASSERT_EQ(m_main->SetGlobalLong("gScore", 99), 0);
  m_main->m_nCallContext = 0;
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  ASSERT_NE(chunk, nullptr);
  // Globals and state share one chunk and are read in the order they were saved. Reading uses the
  // chunk up, so another LoadGlobals fails at the end.
  ASSERT_EQ(m_main->LoadGlobals(chunk), 0);
  ASSERT_EQ(m_main->LoadState(chunk), 0);
  u32 score = 0;
  EXPECT_EQ(m_main->GetGlobalLong("gScore", &score), 0);
  EXPECT_EQ(score, 12u);
  EXPECT_EQ(m_main->m_nCallContext, 0x55u);
  EXPECT_EQ(m_main->LoadGlobals(chunk), ERR_FAILED) << "nothing left in the chunk";
}

// An endless loop in a handler costs the call, not the game: the call fails with the budget's
// message, which is logged, and the script's other functions still run.
TEST_F(Holders, AnEndlessLoopFailsItsCallAndIsLogged) {
  UsePacker({Entry("_raw.full.Win32/spin.script",
                   "function OnClick() { while (1) { } return 1; }\nfunction Later() { return 5; }")});
  ASSERT_EQ(m_main->LoadScript(u"_raw.full.Win32/spin.script"), 0);
  testing::internal::CaptureStderr();
  // Nothing is passed and no result is wanted, hence the null array and the type word 0.
  EXPECT_EQ(m_main->CallFunction("OnClick", false, 0, nullptr, 0), SCRIPT_ERR_UNSUPPORTED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "# Script \"OnClick\" failed! (0x80000019) ERROR LINE 01: More than 1000000 steps in one call\n");
  wchar text[260];
  EXPECT_TRUE(m_main->GetLastError(text));
  EXPECT_EQ(UtilsUtf16ToUtf8(text), "ERROR LINE 01: More than 1000000 steps in one call");
  ScriptWord args[1] = {0};
  // The same holder runs another function straight after the failed call, so the spent budget
  // belongs to that call alone.
  EXPECT_EQ(m_main->CallFunction("Later", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG)), 0);
  EXPECT_EQ(args[0], 5u);
}

// A termination signal stops a script that loops for ever: the run ends at its next step, and
// the program goes on to save and end. The signal's handling belongs to the program's entry, so
// the script runs in a child process started through it.
CScriptBaseKest* g_spinning = nullptr;

// Called by the script just before its loop, so the signal is raised while the run is under way.
// In the forked child getpid() names the child, and the test process gets no signal.
i32 SendTermination(void*, ScriptHostCall*) {
  kill(getpid(), SIGTERM);
  return SCRIPT_DONE_NOVALUE;
}

TEST_F(Holders, ATerminationSignalStopsALoopingScript) {
  UsePacker({Entry("_raw.full.Win32/spin.script", "function Spin() { ended(); while (1) { } return 1; }")});
  // Registered before the load, so the name is already there when the source that calls it is
  // read.
  ASSERT_EQ(ScriptRegisterHostFunction(m_main->GetEngine(), m_main->GetInstance(), "ended", ScriptCallObjectFunction, 0,
                                       nullptr, SendTermination, 0),
            0);
  ASSERT_EQ(m_main->LoadScript(u"_raw.full.Win32/spin.script"), 0);
  // The function handed to RunWinMain captures nothing, so the holder reaches it through this
  // global. The child sees its own copy of the holder after the fork.
  g_spinning = m_main.get();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char program[] = "game";
    char* argv[] = {program, nullptr};
    // _exit ends the child here with the result as its status; returning would let it carry on
    // with the remaining tests as a second test run.
    _exit(RunWinMain(1, argv, [](HINSTANCE, HINSTANCE, LPWSTR, int) -> int {
      if (g_spinning->CallFunction("Spin", false, 0, nullptr, 0) != ERR_FAILED) return 1;
      wchar text[260];
      g_spinning->GetLastError(text);
      return UtilsUtf16ToUtf8(text) == "ERROR LINE 01: The run was stopped" ? 0 : 2;
    }));
  }
  // The budget alone would end the loop too, much later: the message tells which ended it.
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  // WNOHANG keeps the wait from blocking, so the 60 second limit can act. On a timeout the child
  // is killed and then waited for, which leaves no process behind.
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the signal did not stop the script";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Fails if the signal killed the child instead of being handled, as such a child has no exit
  // status.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the call did not fail; 2: it failed otherwise than stopped";
}

}  // namespace
