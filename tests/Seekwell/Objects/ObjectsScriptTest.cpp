// Script events, calls and messages of a game object, on a real object script run by the
// script manager: the call context each event runs under, its restoration, handlers that are
// missing, fail or wait, and the order and timing of message delivery.
#include <cstring>
#include <string>
#include <vector>

#include "Kest/ScriptHost.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Seekwell/ScriptWorldFixture.h"

namespace {

// Every event handler reports the call context it runs under through "probe"; OnShow waits
// in the middle; OnFocus fails; the message handler reports its arguments and reposts the
// message "again" to its own object.
const char kObjectScript[] =
    "function OnDepedencies() { probe(\"\", 0, 0); return 1; }\n"
    "function OnStart() { probe(\"\", 0, 0); return 1; }\n"
    "function OnRun() { probe(\"\", 0, 0); return 1; }\n"
    "function OnFocus() { probe(\"\", 0, 0); fail(); return 1; }\n"
    "function OnShow() { probe(\"\", 0, 0); _wait(); probe(\"\", 1, 0); return 1; }\n"
    "function OnHide() { probe(\"\", 0, 0); return 1; }\n"
    "function OnReceiveMessage(text, w, l) { probe(text, w, l); if (w == 7) { repost(); } return 1; }\n"
    "function named(a) { probe(\"\", a, 0); return a + 1; }\n";

// A valid script that defines none of the event handlers, so looking any of them up finds nothing.
const char kSilentScript[] = "function other() { return 1; }\n";

// One report from a script's probe call: its three arguments, and the call context the holder had
// at that moment.
struct Probe {
  std::string text;
  u32 w, l;
  u32 context;
};

// Stands in for the game's answer on which level is current. The initial 0xFFFFFFFF matches no
// object here, so object 0 counts as a current level only once a test sets currentLevel to 0.
class LevelServices : public FakeServices {
 public:
  bool IsCurrentLevel(u32 index) override { return index == currentLevel; }
  u32 currentLevel = 0xFFFFFFFF;
};

class ObjectScripts : public ScriptWorldFixture {
 protected:
  void SetUp() override {
    ScriptWorldFixture::SetUp();
    m_ex->m_pGameServices = &m_levels;
    m_levels.manager = &m_manager;
    m_ex->m_pScriptManager = &m_manager;
    m_levels.objects = {{"scene"}};
    UsePacker({Entry("_raw.full.Win32/_main.script", "function main() { return 1; }\n"),
               Entry("_raw.full.Win32/_object_0.0.script", kObjectScript),
               Entry("_raw.full.Win32/_object_0.1.script", kSilentScript)});
    // The services and the packed scripts must be in place before this. LoadScript later hands the
    // main script to CreateScript when it makes the object's holder.
    ASSERT_EQ(m_manager.Load(), 0);
    m_object.m_nType = 257;
  }
  void TearDown() override {
    // The object goes first, while the manager that made its script holder and the shared state it
    // points to still exist.
    m_object.Release();
    ScriptWorldFixture::TearDown();
  }

  // Gives the object a holder, registers the four host functions on it, and only then loads the
  // script that calls them. A test may post messages before calling this, while the object has no
  // holder yet.
  void LoadScript(const wchar* name) {
    m_object.m_pScript = m_manager.CreateScript(0, m_manager.GetMainScript());
    ASSERT_NE(m_object.m_pScript, nullptr);
    m_levels.holders[0] = m_object.m_pScript;
    m_list = std::make_unique<CCommandList>(m_shared.get());
    // The host functions are lambdas without captures, so the fixture reaches them through the
    // context pointer given at registration. Reading m_nCallContext inside the call records the
    // value the handler runs under, not the one restored afterwards.
    auto probe = [](void* context, ScriptHostCall* call) -> i32 {
      auto* self = static_cast<ObjectScripts*>(context);
      const char* text = ScriptArgString(call, 0);
      self->m_probes.push_back(
          {text ? text : "", ScriptArgLong(call, 1), ScriptArgLong(call, 2), self->m_object.m_pScript->m_nCallContext});
      return SCRIPT_DONE_NOVALUE;
    };
    auto fail = [](void*, ScriptHostCall*) -> i32 { return ERR_FAILED; };
    // Ties a new command to the calling record and keeps its handle in m_list, then suspends the
    // run. The run stays parked until a test completes the list and updates the manager.
    auto wait = [](void* context, ScriptHostCall* call) -> i32 {
      auto* self = static_cast<ObjectScripts*>(context);
      CommandHandle handle{};
      if (self->m_commands.AddCommand(0, 3, 0, call->callRecord, call->callRecord, 0, &handle) < 0) return ERR_FAILED;
      return self->m_list->Add(handle) < 0 ? ERR_FAILED : SCRIPT_SUSPEND;
    };
    auto repost = [](void* context, ScriptHostCall*) -> i32 {
      auto* self = static_cast<ObjectScripts*>(context);
      // Posts with w = 8, while the handler reposts only on 7, so the chain ends after one extra
      // message.
      return self->m_object.PostObjectMessage(Copy("again"), 8, 0) < 0 ? ERR_FAILED : SCRIPT_DONE_NOVALUE;
    };
    CScriptBaseKest* holder = m_object.m_pScript;
    ASSERT_EQ(m_manager.RegisterObjectFunction(holder, "int probe(string, int, int)", "probe", this, probe, 0x114), 0);
    ASSERT_EQ(m_manager.RegisterObjectFunction(holder, "int fail()", "fail", this, fail, 0), 0);
    ASSERT_EQ(m_manager.RegisterObjectFunction(holder, "int _wait()", "_wait", this, wait, 0), 0);
    ASSERT_EQ(m_manager.RegisterObjectFunction(holder, "int repost()", "repost", this, repost, 0), 0);
    ASSERT_EQ(holder->LoadScript(name), 0);
  }
  // Posted text must come from UTILS_ALLOC, since the tests hand each copy to PostObjectMessage
  // and do not free it themselves. The size includes the terminating zero.
  static char* Copy(const char* text) {
    const size_t size = std::string(text).size() + 1;
    auto* copy = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(size)));
    std::memcpy(copy, text, size);
    return copy;
  }
  u32 Queued() { return m_object.m_listMessages.GetCount(); }

  LevelServices m_levels;
  // m_shared is read here while the fixture is being constructed, before SetUp runs, so the base
  // class must have made it by then.
  CObjectsBase m_object{m_shared.get(), 0, 0};
  std::unique_ptr<CCommandList> m_list;
  std::vector<Probe> m_probes;
};

// Differs from every context the tests expect, so a context that was not put back would show.
constexpr u32 kOutside = 0x1234;

TEST_F(ObjectScripts, EachEventRunsUnderItsContextWhichIsRestoredAfterwards) {
  LoadScript(u"_raw.full.Win32/_object_0.0.script");
  const struct {
    u32 event;
    i32 result;
  } cases[] = {{SCRIPT_EVENT_DEPENDENCIES, 0}, {SCRIPT_EVENT_START, 0},        {SCRIPT_EVENT_RUN, 0},
               {SCRIPT_EVENT_FOCUS, ERR_FAILED}, {SCRIPT_EVENT_SHOW, SCRIPT_SUSPEND}, {SCRIPT_EVENT_HIDE, 0}};
  // Indexed by event number, not by row of cases: it has seven entries for the six events run
  // below.
  const u32 expected[] = {0x00000004, 0x0FFFFFFF, 0x1FFFFFDF, 0x0FFFFFDF, 0x0FFFFFDF, 0x0FFFFFDF, 0x0FFFFFDF};
  for (const auto& c : cases) {
    SCOPED_TRACE(ScriptEventTable[c.event].name);
    EXPECT_EQ(ScriptEventTable[c.event].context, expected[c.event]);
    m_probes.clear();
    m_object.m_pScript->m_nCallContext = kOutside;
    const i32 result = m_object.RunScriptEvent(c.event);
    if (c.result == ERR_FAILED) {
      EXPECT_LT(result, 0);
    } else {
      EXPECT_EQ(result, c.result);
    }
    // One probe each: OnFocus reports before it fails, and OnShow stops at _wait before its second
    // probe.
    ASSERT_EQ(m_probes.size(), 1u);
    EXPECT_EQ(m_probes[0].context, expected[c.event]);
    // Holds on all three ways out: a normal return, a failure and a suspension.
    EXPECT_EQ(m_object.m_pScript->m_nCallContext, kOutside);
  }
  // Handlers are found by this exact spelling. Because a missing handler returns 0, changing the
  // name in the table alone would silently stop scripts from receiving the event.
  EXPECT_STREQ(ScriptEventTable[SCRIPT_EVENT_DEPENDENCIES].name, "OnDepedencies");
  // One past the last event is refused with an error, unlike a valid event whose handler is
  // missing.
  EXPECT_EQ(m_object.RunScriptEvent(SCRIPT_EVENT_COUNT), ERR_FAILED);
}

TEST_F(ObjectScripts, AWaitingEventResumesUnderItsOwnContextMarkedAsResumed) {
  LoadScript(u"_raw.full.Win32/_object_0.0.script");
  m_object.m_bScriptActive = 1;
  m_levels.objects[0].scriptActive = true;
  ASSERT_EQ(m_object.RunScriptEvent(SCRIPT_EVENT_SHOW), SCRIPT_SUSPEND);
  // The event firing again while its run waits does not push that run past its wait.
  EXPECT_EQ(m_object.RunScriptEvent(SCRIPT_EVENT_SHOW), SCRIPT_SUSPEND);
  // Still one probe after two firings: the second neither started OnShow afresh, which would add a
  // probe with w = 0, nor went on to the one with w = 1.
  ASSERT_EQ(m_probes.size(), 1u);
  // Completing the command releases the wait; the manager's Update then carries the run on to its
  // second probe.
  m_list->CompleteAll(0, 0, 0);
  ASSERT_EQ(m_manager.Update(), 0);
  ASSERT_EQ(m_probes.size(), 2u);
  EXPECT_EQ(m_probes[1].w, 1u);
  EXPECT_EQ(m_probes[1].context, 0x0FFFFFDFu | SCRIPT_CONTEXT_RESUMED);
}

TEST_F(ObjectScripts, MissingHandlersAreNoFailure) {
  LoadScript(u"_raw.full.Win32/_object_0.1.script");
  for (u32 event = 0; event < SCRIPT_EVENT_COUNT; ++event) {
    SCOPED_TRACE(ScriptEventTable[event].name);
    EXPECT_EQ(m_object.RunScriptEvent(event), 0);
  }
  // Without "OnRun" the object still moves from started to running at its first Update.
  m_object.m_nRunState = 1;
  m_object.Update();
  EXPECT_EQ(m_object.m_nRunState, 2u);
}

TEST_F(ObjectScripts, CallsByNameAndResumesSetTheirContext) {
  LoadScript(u"_raw.full.Win32/_object_0.0.script");
  m_object.m_pScript->m_nCallContext = kOutside;
  // Word 0 receives the result and the parameters follow, so one argument needs two words:
  // named(41) returns 42 into args[0].
  ScriptWord args[2] = {0, 41};
  EXPECT_EQ(m_object.CallScriptFunction("named", 0x55, 1, args, 0x20000011), 0);
  EXPECT_EQ(args[0], 42u);
  ASSERT_EQ(m_probes.size(), 1u);
  EXPECT_EQ(m_probes[0].context, 0x55u);
  EXPECT_EQ(m_object.m_pScript->m_nCallContext, kOutside);
  // A call by name fails when the function is absent, whereas a missing event handler counts as
  // success.
  EXPECT_LT(m_object.CallScriptFunction("absent", 0x55, 1, nullptr, 0), 0);
  // A record that does not exist resumes nothing.
  EXPECT_EQ(m_object.ResumeScriptCall(99, 0x66, 0, nullptr, 0), 0);
  EXPECT_EQ(m_object.m_pScript->m_nCallContext, kOutside);
}

TEST_F(ObjectScripts, StopScriptsEndsWaitingRunsAndRemakesTheWaiterArrays) {
  // An object with no holder, no waiters and nothing running stops without failure.
  EXPECT_EQ(m_object.StopScripts(), 0);
  EXPECT_EQ(m_object.ResetScript(), 0);
  LoadScript(u"_raw.full.Win32/_object_0.0.script");
  // Only the count is set, with no elements behind it. StopScripts sizes the new waiter arrays
  // from it, hence the 3 expected below.
  m_object.m_nElementCount = 3;
  ASSERT_EQ(m_object.RunScriptEvent(SCRIPT_EVENT_SHOW), SCRIPT_SUSPEND);
  EXPECT_TRUE(m_object.m_pScript->IsFunctionRunning("OnShow"));
  m_object.m_nRunState = 2;
  EXPECT_EQ(m_object.StopScripts(), 0);
  EXPECT_FALSE(m_object.m_pScript->IsFunctionRunning("OnShow"));
  EXPECT_NE(m_object.m_ppItemClickedWaiters, nullptr);
  EXPECT_NE(m_object.m_ppItemAnimationWaiters, nullptr);
  EXPECT_EQ(m_object.m_nWaiterArrayCount, 3u);
  EXPECT_EQ(m_object.m_nRunState, 2u);
  // Back to zero before the reset and the release in TearDown, as no elements exist to match the
  // count.
  m_object.m_nElementCount = 0;
  // Reset empties the script but keeps its host functions: a script loads into it again.
  EXPECT_EQ(m_object.ResetScript(), 0);
  EXPECT_FALSE(m_object.m_pScript->HasFunction("OnShow"));
  // Loads straight into the holder, without registering the host functions again. OnHide calls
  // probe, so its success below shows that the registration survived the reset.
  EXPECT_EQ(m_object.m_pScript->LoadScript(u"_raw.full.Win32/_object_0.0.script"), 0);
  EXPECT_EQ(m_object.RunScriptEvent(SCRIPT_EVENT_HIDE), 0);
}

TEST_F(ObjectScripts, MessagesArriveInOrderAndRepostsWaitForTheNextUpdate) {
  LoadScript(u"_raw.full.Win32/_object_0.0.script");
  // w = 7 makes the handler repost while "second" and "third" are still queued. The first Update
  // must deliver exactly those three and leave "again" behind, otherwise a handler that always
  // reposts could keep one Update going forever.
  ASSERT_EQ(m_object.PostObjectMessage(Copy("first"), 7, 1), 0);
  ASSERT_EQ(m_object.PostObjectMessage(Copy("second"), 2, 3), 0);
  ASSERT_EQ(m_object.PostObjectMessage(Copy("third"), 4, 5), 0);
  m_object.Update();
  ASSERT_EQ(m_probes.size(), 3u);
  EXPECT_EQ(m_probes[0].text, "first");
  EXPECT_EQ(m_probes[0].context, 0x0FFFFFDFu);
  EXPECT_EQ(m_probes[1].text, "second");
  EXPECT_EQ(m_probes[1].w, 2u);
  EXPECT_EQ(m_probes[1].l, 3u);
  EXPECT_EQ(m_probes[2].text, "third");
  // The handler of "first" posted to its own object: delivered at the next Update only.
  EXPECT_EQ(Queued(), 1u);
  m_object.Update();
  ASSERT_EQ(m_probes.size(), 4u);
  EXPECT_EQ(m_probes[3].text, "again");
  EXPECT_EQ(Queued(), 0u);
}

TEST_F(ObjectScripts, ALevelKeepsItsMessagesUntilItIsCurrent) {
  LoadScript(u"_raw.full.Win32/_object_0.0.script");
  // With this type delivery depends on IsCurrentLevel; the 257 from SetUp gets its messages in the
  // other tests although no level is current there.
  m_object.m_nType = 513;
  ASSERT_EQ(m_object.PostObjectMessage(Copy("later"), 1, 2), 0);
  m_object.Update();
  EXPECT_TRUE(m_probes.empty());
  EXPECT_EQ(Queued(), 1u);
  m_levels.currentLevel = 0;
  m_object.Update();
  ASSERT_EQ(m_probes.size(), 1u);
  EXPECT_EQ(m_probes[0].text, "later");
}

TEST_F(ObjectScripts, MessagesWithoutHandlerOrHolderAreDroppedSilently) {
  ASSERT_EQ(m_object.PostObjectMessage(Copy("nobody"), 1, 2), 0);
  m_object.Update();  // no holder at all
  // The message is removed although nobody hears it, so an object without a script does not pile
  // up messages.
  EXPECT_EQ(Queued(), 0u);
  LoadScript(u"_raw.full.Win32/_object_0.1.script");
  ASSERT_EQ(m_object.PostObjectMessage(Copy("nobody"), 1, 2), 0);
  m_object.Update();
  EXPECT_EQ(Queued(), 0u);
}

TEST_F(ObjectScripts, APostThatCannotBeQueuedReportsItAndLeavesTheQueue) {
  ASSERT_EQ(m_object.PostObjectMessage(Copy("kept"), 1, 2), 0);
  for (u32 failing : {1u, 2u}) {  // the message record, then the queue node
    SCOPED_TRACE(failing);
    char* text = Copy("lost");
    // Armed after Copy, so that the text's own allocation is not the one that fails. 1 fails the
    // first allocation inside the post, 2 the second; 0 switches the failure off again.
    UtilsFailAllocationAfter(failing);
    EXPECT_EQ(m_object.PostObjectMessage(text, 3, 4), ERR_OUT_OF_MEMORY);
    UtilsFailAllocationAfter(0);
    // Even when the record was already made and only the node failed, the queue still holds just
    // "kept".
    EXPECT_EQ(Queued(), 1u);
  }
  // The script is loaded only now, so the single probe shows that the earlier message outlived
  // both failed posts and that no "lost" was delivered.
  LoadScript(u"_raw.full.Win32/_object_0.0.script");
  m_object.Update();
  ASSERT_EQ(m_probes.size(), 1u);
  EXPECT_EQ(m_probes[0].text, "kept");
}

}  // namespace
