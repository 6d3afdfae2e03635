/*
 * Exercises the script manager with real holders and a fake set of game services: its host
 * functions, its calls into scripts, the waiting and resuming of calls, and its saved state. A
 * host function that returns SCRIPT_SUSPEND leaves its call waiting. Completing the command list
 * then reaches the fake services, which queue a resume record with the manager, and a later Update
 * continues the script. The tests read progress from exported script globals that are set before
 * and after the wait. For saved state they write a chunk, change the live values, load the chunk
 * and compare.
 */
#include <set>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptHost.h"
#include "Seekwell/ScriptWorldFixture.h"
#include "SeekData/ScriptWriter.h"

namespace {

const char kMain[] =
    "export var gCount = 0;\n"
    "function main() { _command(\"load\", \"scene\", \"1\"); return 1; }\n"
    "function OnStart() { gCount = gCount + 1; return 1; }\n";

// The object script waits (through a host function that hands a command to a list) and goes on
// when the list is completed and the manager's Update runs.
const char kObject[] =
    "export var before = 0; export var after = 0;\n"
    "function OnShow() { before++; _wait(); after++; return 1; }\n";

class Manager : public ScriptWorldFixture {
 protected:
  void SetUp() override {
    ScriptWorldFixture::SetUp();
    // The position in this list is the object index that the tests expect: scene is 0 and chest is
    // 1.
    m_services.objects = {{"scene"}, {"chest"}};
    m_services.chapters = 3;
    UsePacker({Entry("_raw.full.Win32/_main.script", kMain), Entry("_raw.full.Win32/_object_0.0.script", kObject)});
    // Load needs the packer in place, since the main script is ready to run once it returns.
    ASSERT_EQ(m_manager.Load(), 0);
  }
  // The object holder of object 0 with a waiting host function "_wait".
  CScriptBaseKest* LoadObject() {
    CScriptBaseKest* holder = m_manager.CreateScript(0, m_manager.GetMainScript());
    EXPECT_NE(holder, nullptr);
    // The fake services look the holder up here when a command completes. Without this entry no
    // resume would be queued and the waiting call would never go on.
    m_services.holders[0] = holder;
    m_list = std::make_unique<CCommandList>(m_shared.get());
    // The function captures nothing and gets the fixture through the context pointer given at
    // registration.
    auto wait = [](void* context, ScriptHostCall* call) -> i32 {
      auto* self = static_cast<Manager*>(context);
      CommandHandle handle{};
      // The call record travels in the handle. On completion the fake services see kind 3 and pass
      // the handle's first word to AddPendingResume, which ties the command to the call that is
      // waiting.
      if (self->m_commands.AddCommand(0, 3, 0, call->callRecord, call->callRecord, 0, &handle) < 0) return ERR_FAILED;
      if (self->m_list->Add(handle) < 0) {
        // A command that is in no list would never be completed, so it is taken back before the
        // call fails.
        self->m_commands.CancelLastCommand();
        return ERR_FAILED;
      }
      return SCRIPT_SUSPEND;
    };
    // Registration comes before the load because the script's OnShow calls _wait.
    EXPECT_EQ(m_manager.RegisterObjectFunction(holder, "int _wait()", "_wait", this, wait, 0), 0);
    EXPECT_EQ(holder->LoadScript(u"_raw.full.Win32/_object_0.0.script"), 0);
    return holder;
  }
  u32 Global(CScriptBaseKest* holder, const char* name) {
    // The odd start value makes a failed read stand out, as no test expects 0xDEAD.
    u32 value = 0xDEAD;
    EXPECT_EQ(holder->GetGlobalLong(name, &value), 0);
    return value;
  }
  std::unique_ptr<CCommandList> m_list;
};

TEST_F(Manager, OwnHostFunctionsInRegistrationOrder) {
  const ScriptInstance* instance = m_manager.GetMainScript()->GetInstance();
  const std::pair<const char*, u32> expected[] = {{"eTRACE", 0x10000004},     {"eASSERT", 0x10000004},
                                                  {"randomFloat", 0x20000022}, {"randomLong", 0x20000011},
                                                  {"_command", 0x30000444},    {"sendObjectMessage", 0x40001144}};
  // Fatal on a mismatch, because the loop below indexes six entries.
  ASSERT_EQ(instance->hosts.count, 6u);
  for (u32 i = 0; i < 6; ++i) {
    EXPECT_STREQ(instance->hosts[i]->name, expected[i].first);
    EXPECT_EQ(instance->hosts[i]->typeWord, expected[i].second);
    // The data tool compiles scripts with the same host functions in the same order.
    EXPECT_STREQ(kScriptManagerHostFunctions[i].name, expected[i].first);
    // The OR lets the table leave out the top four bits: for _command both 0x00000444 and
    // 0x30000444 match. A difference in the lower bits still fails.
    EXPECT_EQ(kScriptManagerHostFunctions[i].typeWord | (expected[i].second & 0xF0000000u), expected[i].second);
  }
}

TEST_F(Manager, MainRequestsItsLevelAndStartRuns) {
  EXPECT_EQ(m_manager.OnMain(), 0);
  ASSERT_EQ(m_services.requests.size(), 1u);
  // The script asks for "scene" with chapter text "1", which becomes object 0 and chapter 0, as
  // chapters are counted from 0 here.
  EXPECT_EQ(m_services.requests[0], std::make_pair(0u, 0u));
  // The fake starts at -1, so a 0 shows that OnMain set the world state.
  EXPECT_EQ(m_services.worldState, 0);
  EXPECT_EQ(m_manager.OnStart(), 0);
  EXPECT_EQ(Global(m_manager.GetMainScript(), "gCount"), 1u);
  EXPECT_EQ(m_manager.OnEnableTutorial(), ERR_FAILED) << "the main script has no such function";
}

// Host functions of the manager, run through small scripts on the main holder.
TEST_F(Manager, RandomCommandAndMessages) {
  UsePacker({Entry("_raw.full.Win32/_main.script",
                   "export var r = 0; export var f = 0.0; export var ok = 0;\n"
                   "function dice() { r = randomLong(1, 6); return r; }\n"
                   "function same() { r = randomLong(5, 5); return r; }\n"
                   "function reversed() { r = randomLong(9, 3); return r; }\n"
                   "function unit() { f = randomFloat(0.5, 1.5); return 1; }\n"
                   "function load(c) { ok = _command(\"load\", \"chest\", c); return 1; }\n"
                   "function bad() { ok = _command(\"open\", \"chest\", \"1\"); return 1; }\n"
                   "function post() { ok = sendObjectMessage(\"chest\", \"hello\", 3, 4); return 1; }\n"
                   "function lost() { ok = sendObjectMessage(\"nobody\", \"hello\", 3, 4); return 1; }\n")});
  CScriptBaseKest* main = m_manager.GetMainScript();
  // Swapping the packer does not change the script already loaded; the new main script takes
  // effect with this load.
  ASSERT_EQ(m_manager.LoadMainScript(), 0);
  std::set<u32> seen;
  // With fair rolls the chance that 300 of them miss some face is about 6 * (5/6)^300, far below
  // one in a billion. The fixture also seeds the generator with a fixed number.
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(m_manager.CallScriptFunction(main, "dice", false, nullptr, 0), 0);
    seen.insert(Global(main, "r"));
    // The bounds are given as 9 and 3, and the result must still lie in 3 to 9, both ends
    // included.
    ASSERT_EQ(m_manager.CallScriptFunction(main, "reversed", false, nullptr, 0), 0);
    const u32 r = Global(main, "r");
    EXPECT_TRUE(r >= 3 && r <= 9) << r;
    ASSERT_EQ(m_manager.CallScriptFunction(main, "unit", false, nullptr, 0), 0);
    f32 f = 0;
    main->GetGlobalFloat("f", &f);
    EXPECT_TRUE(f >= 0.5f && f <= 1.5f) << f;
  }
  EXPECT_EQ(seen, (std::set<u32>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(m_manager.CallScriptFunction(main, "same", false, nullptr, 0), 0);
  EXPECT_EQ(Global(main, "r"), 5u);
  // Chapter text 0 and 1 ask for chapter 0; a chapter past the last asks for the last.
  const std::pair<const char*, u32> chapters[] = {{"0", 0}, {"1", 0}, {"3", 2}, {"9", 2}, {"-4", 2}};
  // The fixture has three chapters, so the highest index is 2: "3" gives 3 - 1 = 2 and "9" is held
  // to 2. A negative text also ends at the last chapter, not at the first.
  for (const auto& c : chapters) {
    // Slot 0 takes the result and slot 1 carries the parameter c; the type word lists them in the
    // same order.
    ScriptWord args[2] = {0, ScriptWordFromString(c.first)};
    // Emptied for each text, so the count of 1 below speaks for this call alone.
    m_services.requests.clear();
    ASSERT_EQ(m_manager.CallScriptFunction(main, "load", false, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_STRING)), 0);
    ASSERT_EQ(m_services.requests.size(), 1u);
    EXPECT_EQ(m_services.requests[0], std::make_pair(1u, c.second)) << c.first;
  }
  // A failing host call is the engine's last status, and its text names the function.
  wchar text[260];
  EXPECT_EQ(m_manager.CallScriptFunction(main, "bad", false, nullptr, 0), ERR_FAILED);
  EXPECT_TRUE(main->GetLastError(text));
  EXPECT_EQ(UtilsUtf16ToUtf8(text), "ERROR LINE 07: The function \"_command\" failed (0x80000001)");
  ASSERT_EQ(m_manager.CallScriptFunction(main, "post", false, nullptr, 0), 0);
  // The fake joins the message and its two numbers with colons, so this one string checks that all
  // three arrived in order.
  EXPECT_EQ(m_services.objects[1].messages, std::vector<std::string>{"hello:3:4"});
  // The fake finds no object named "nobody" and answers -1, which must come back as a failed call.
  EXPECT_EQ(m_manager.CallScriptFunction(main, "lost", false, nullptr, 0), ERR_FAILED);
  EXPECT_TRUE(main->GetLastError(text));
  EXPECT_NE(UtilsUtf16ToUtf8(text).find("\"sendObjectMessage\" failed"), std::string::npos);
}

// The whole wait: the host function suspends, the list completes, the resume is queued, and the
// next Update (with the object's scripts active) runs the rest exactly once.
TEST_F(Manager, PendingResumeRunsTheRestOnceWhenActive) {
  CScriptBaseKest* holder = LoadObject();
  ASSERT_EQ(m_manager.CallScriptFunction(holder, "OnShow", true, nullptr, 0), SCRIPT_SUSPEND);
  // With true as the third argument, a call that is already waiting is left where it is. With
  // false it starts again, as the restart test shows.
  EXPECT_EQ(m_manager.CallScriptFunction(holder, "OnShow", true, nullptr, 0), SCRIPT_SUSPEND)
      << "firing the event again while it waits does not advance it";
  EXPECT_EQ(Global(holder, "before"), 1u);
  EXPECT_EQ(m_manager.Update(), 0);
  EXPECT_EQ(Global(holder, "after"), 0u) << "nothing completed yet";
  // The completion only queues a record; the script itself does not move until Update. The count
  // is 1 because the repeated call above added no second command.
  m_list->CompleteAll(0, 0, 0);
  EXPECT_EQ(m_manager.GetPendingCount(), 1u);
  m_services.objects[0].scriptActive = false;
  // The record has to outlive an Update that may not run it, or the call would wait for ever once
  // the object is active again.
  m_manager.Update();
  EXPECT_EQ(m_manager.GetPendingCount(), 1u) << "waits while the object's scripts do not run";
  m_services.objects[0].scriptActive = true;
  m_manager.Update();
  EXPECT_EQ(m_manager.GetPendingCount(), 0u);
  EXPECT_EQ(Global(holder, "after"), 1u);
  // The record was used up by the Update before, so another one must not run the rest a second
  // time.
  m_manager.Update();
  EXPECT_EQ(Global(holder, "after"), 1u);
  EXPECT_EQ(Global(holder, "before"), 1u);
}

TEST_F(Manager, RestartingACallDropsWhatTheOldOneWaitedFor) {
  CScriptBaseKest* holder = LoadObject();
  ASSERT_EQ(m_manager.CallScriptFunction(holder, "OnShow", false, nullptr, 0), SCRIPT_SUSPEND);
  // Queued by hand to give the first call a resume that is ready, besides its command that is
  // still in the list. The restart has to drop both.
  m_manager.AddPendingResume(holder, 0);
  // The false restarts the function from its first line: before rises to 2, the queued resume
  // goes, and the timer for object 0 and call record 0 is killed.
  ASSERT_EQ(m_manager.CallScriptFunction(holder, "OnShow", false, nullptr, 0), SCRIPT_SUSPEND);
  EXPECT_EQ(m_manager.GetPendingCount(), 0u);
  ASSERT_EQ(m_services.killed.size(), 1u);
  EXPECT_EQ(m_services.killed[0], std::make_pair(0u, 0u));
  // Both calls added a command to this list. Had the first one survived the restart, the count
  // would be 2.
  m_list->CompleteAll(0, 0, 0);
  EXPECT_EQ(m_manager.GetPendingCount(), 1u) << "only the new call's command was still pending";
  EXPECT_EQ(Global(holder, "before"), 2u);
  // Releasing a holder takes its queued resumes along, so the Update that follows has no record
  // pointing at a holder that is gone.
  EXPECT_EQ(m_manager.ReleaseScript(holder), 0);
  EXPECT_EQ(m_manager.GetPendingCount(), 0u);
  EXPECT_EQ(m_manager.Update(), 0);
}

// The profile state round trip with a main script call waiting; a wrong entry count changes
// nothing.
TEST_F(Manager, ProfileStateRoundTrip) {
  UsePacker({Entry("_raw.full.Win32/_main.script",
                   "export var step = 0;\nfunction main() { step = 1; randomLong(1, 2); step = 2; return 1; }"),
             Entry("_raw.full.Win32/_object_0.0.script", kObject)});
  ASSERT_EQ(m_manager.LoadMainScript(), 0);
  CScriptBaseKest* main = m_manager.GetMainScript();
  CScriptBaseKest* holder = LoadObject();
  ASSERT_EQ(m_manager.CallScriptFunction(holder, "OnShow", true, nullptr, 0), SCRIPT_SUSPEND);
  m_manager.AddPendingResume(holder, 0);
  // A value the script never assigns, so a 7 after the load can only come from the saved chunk.
  main->SetGlobalLong("step", 7);
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  ASSERT_EQ(stream.Open(), 0);
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(SCRIPT_MANAGER_CHUNK, nullptr);
    ASSERT_EQ(m_manager.SaveToStream(&tree, chunk), 0);
    ASSERT_TRUE(tree.Write());
  }
  // Clears the manager's records but leaves the object's suspended call in its holder. That is why
  // loading the records is enough for the Update below to finish OnShow.
  m_manager.ResetAll();
  main->SetGlobalLong("step", 0);
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(m_manager.LoadFromStream(chunk), 0);
  EXPECT_EQ(m_manager.GetPendingCount(), 1u);
  EXPECT_EQ(Global(main, "step"), 7u);
  m_manager.Update();
  EXPECT_EQ(Global(holder, "after"), 1u) << "the restored record resumes the waiting call";

  // One entry more than the profile holds: refused, nothing changed.
  ASSERT_NE(m_manager.CreateScript(1, main), nullptr);
  // The earlier Update emptied the queue. This new record shows that a refused load does not clear
  // what is there.
  m_manager.AddPendingResume(holder, 0);
  stream.Rewind();
  CUtilsStreamChunkTree again(&stream, nullptr);
  EXPECT_EQ(m_manager.LoadFromStream(again.ReadFirst()), ERR_FAILED);
  EXPECT_EQ(m_manager.GetPendingCount(), 1u);
}

// A damaged profile chunk is refused and changes nothing: call records, pending resumes, the
// main script's globals, frames and call context stay as they were.
TEST_F(Manager, DamagedProfileChangesNothing) {
  UsePacker({Entry("_raw.full.Win32/_main.script",
                   "export var step = 0;\n"
                   "function run() { step = 1; if (step == 1) { hold(); step = 2; } return 1; }\n")});
  CScriptBaseKest* main = m_manager.GetMainScript();
  // This host function only suspends. It is called inside an if block, so the saved call stops in
  // a nested block and has to be restored there.
  const i32 hold = m_manager.RegisterObjectFunction(
      main, "int hold()", "hold", this, [](void*, ScriptHostCall*) { return SCRIPT_SUSPEND; }, 0);
  ASSERT_EQ(hold, 0);
  ASSERT_EQ(m_manager.LoadMainScript(), 0);
  ASSERT_EQ(m_manager.CallScriptFunction(main, "run", false, nullptr, 0), SCRIPT_SUSPEND);
  m_manager.AddPendingResume(main, 0);
  main->m_nCallContext = 0x33;
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  ASSERT_EQ(stream.Open(), 0);
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    ASSERT_EQ(m_manager.SaveToStream(&tree, tree.CreateChunk(SCRIPT_MANAGER_CHUNK, nullptr)), 0);
    ASSERT_TRUE(tree.Write());
  }
  // A copy of the saved bytes, from which every damaged variant is made afresh, so damage never
  // adds up.
  const std::vector<u8> saved(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
  // The live state now differs from the saved one in every part; it is kept too, to come back
  // to after a damaged chunk that happens to read well.
  m_manager.ResetAll();
  main->StopFunction("");
  // The saved step is 1 and the saved call context 0x33; the live ones become 9 and 0x44, so any
  // part taken over from a refused chunk shows.
  main->SetGlobalLong("step", 9);
  main->m_nCallContext = 0x44;
  CUtilsStreamStatic live(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  ASSERT_EQ(live.Open(), 0);
  {
    CUtilsStreamChunkTree tree(&live, nullptr);
    ASSERT_EQ(m_manager.SaveToStream(&tree, tree.CreateChunk(SCRIPT_MANAGER_CHUNK, nullptr)), 0);
    ASSERT_TRUE(tree.Write());
  }
  // Run after each refusal. The byte's position and value go into the message, because thousands
  // of variants would otherwise fail with the same text.
  auto unchanged = [&](size_t at, u8 value) {
    EXPECT_EQ(m_manager.GetPendingCount(), 0u) << at << "=" << int(value);
    EXPECT_EQ(Global(main, "step"), 9u) << at << "=" << int(value);
    EXPECT_FALSE(main->IsFunctionRunning("run")) << at << "=" << int(value);
    EXPECT_EQ(main->m_nCallContext, 0x44u) << at << "=" << int(value);
  };
  u32 refused = 0;
  // Each byte is replaced in turn by three values, and the sweep ends at the first position that
  // fails, which keeps the output short.
  for (size_t at = 0; at < saved.size() && !HasFailure(); ++at) {
    for (u8 value : {u8{0x00}, u8{0x7F}, u8{0xFF}}) {
      std::vector<u8> damaged = saved;
      damaged[at] = value;
      CUtilsStreamStatic in(UTILS_STREAM_READ, damaged.data(), static_cast<u32>(damaged.size()), nullptr);
      ASSERT_EQ(in.Open(), 0);
      CUtilsStreamChunkTree tree(&in, nullptr);
      CUtilsStreamChunk* chunk = tree.ReadFirst();
      // The damage can hit the chunk's own framing; then there is nothing to hand to the manager.
      if (!chunk) continue;
      if (m_manager.LoadFromStream(chunk) < 0) {
        ++refused;
        unchanged(at, value);
        continue;
      }
      // Accepted: put the live state back as it was.
      live.Rewind();
      // An accepted chunk has replaced the live state, so it is loaded back from its own stream.
      // Otherwise the next refusal would be compared with the wrong values.
      CUtilsStreamChunkTree back(&live, nullptr);
      ASSERT_EQ(m_manager.LoadFromStream(back.ReadFirst()), 0);
    }
  }
  // Guards against a sweep in which no variant was refused and so nothing was checked.
  EXPECT_GT(refused, 0u);
  // The undamaged chunk loads whole.
  CUtilsStreamStatic in(UTILS_STREAM_READ, const_cast<u8*>(saved.data()), static_cast<u32>(saved.size()), nullptr);
  ASSERT_EQ(in.Open(), 0);
  CUtilsStreamChunkTree tree(&in, nullptr);
  ASSERT_EQ(m_manager.LoadFromStream(tree.ReadFirst()), 0);
  EXPECT_EQ(m_manager.GetPendingCount(), 1u);
  EXPECT_EQ(main->m_nCallContext, 0x33u);
  EXPECT_EQ(Global(main, "step"), 1u);
  // Step is 1 at the wait and becomes 2 only in the statement after hold(), so reaching 2 proves
  // that the restored call went on inside the if block and did not start over.
  EXPECT_EQ(m_manager.ResumeScriptCall(main, 0, false, nullptr, 0), 0);
  EXPECT_EQ(Global(main, "step"), 2u);
}

}  // namespace
