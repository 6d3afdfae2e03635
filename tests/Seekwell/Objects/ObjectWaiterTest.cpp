// The waiter lists of a game object and its completion of the commands addressed to it, on a
// real object script run by the script manager: a script waiting in a list resumes once, a
// level-change command asks again on every completion, and a function bound to an item's
// clicks runs with the item's name until its click fade ends the binding.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Kest/ScriptHost.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ScriptWorldFixture.h"

namespace {

// "waits" suspends in the list that the test chose, then reports "after"; "clicked" reports the
// name it is given.
const char kWaiterScript[] =
    "function waits() { _wait(); probe(\"after\"); return 1; }\n"
    "function clicked(name) { probe(name); return 1; }\n"
    "function inner() { if (1) { _wait(); probe(\"inner\"); } return 1; }\n"
    "function nested() { if (1) { inner(); probe(\"outer\"); } return 1; }\n";

// The world hands every completion to the one object of the test.
class ObjectServices : public FakeServices {
 public:
  i32 OnCommandCompleted(u32 index, const CommandHandle& handle, u32 subKind, u32 arg1, u32 arg2) override {
    ++completions;
    return index == 0 && object ? object->OnCommandCompleted(&handle, subKind, arg1, arg2) : ERR_FAILED;
  }
  CObjectsBase* object = nullptr;
};

class ObjectWaiters : public ScriptWorldFixture {
 protected:
  void SetUp() override {
    ScriptWorldFixture::SetUp();
    m_ex->m_pGameServices = &m_world;
    m_ex->m_pScriptManager = &m_manager;
    m_world.object = &m_object;
    m_world.objects = {{"scene"}};  // scripts active: resumptions run
    UsePacker({Entry("_raw.full.Win32/_main.script", "function main() { return 1; }\n"),
               Entry("_raw.full.Win32/_object_0.0.script", kWaiterScript)});
    ASSERT_EQ(m_manager.Load(), 0);
    m_object.m_pScript = m_manager.CreateScript(0, m_manager.GetMainScript());
    ASSERT_NE(m_object.m_pScript, nullptr);
    auto probe = [](void* context, ScriptHostCall* call) -> i32 {
      const char* text = ScriptArgString(call, 0);
      static_cast<ObjectWaiters*>(context)->m_probes.push_back(text ? text : "");
      return SCRIPT_DONE_NOVALUE;
    };
    auto wait = [](void* context, ScriptHostCall* call) -> i32 {
      auto* self = static_cast<ObjectWaiters*>(context);
      CommandHandle handle{};
      if (self->m_commands.AddCommand(0, 3, 1, call->callRecord, call->callRecord, 0, &handle) < 0) return ERR_FAILED;
      return self->m_addWaiter(handle) < 0 ? ERR_FAILED : SCRIPT_SUSPEND;
    };
    CScriptBaseKest* holder = m_object.m_pScript;
    ASSERT_EQ(m_manager.RegisterObjectFunction(holder, "int probe(string)", "probe", this, probe, 0x4), 0);
    ASSERT_EQ(m_manager.RegisterObjectFunction(holder, "int _wait()", "_wait", this, wait, 0), 0);
    ASSERT_EQ(holder->LoadScript(u"_raw.full.Win32/_object_0.0.script"), 0);
    // Two items, "door" and "key".
    m_object.m_pElements = m_object.AllocElements(2);
    ASSERT_NE(m_object.m_pElements, nullptr);
    m_object.m_nElementCount = 2;
    SetName(0, "door");
    SetName(1, "key");
  }
  void TearDown() override {
    m_object.Release();
    ScriptWorldFixture::TearDown();
  }

  void SetName(u32 item, const char* name) {
    const u32 size = static_cast<u32>(std::strlen(name)) + 1;
    char* copy = static_cast<char*>(UTILS_ALLOC(size));
    std::memcpy(copy, name, size);
    m_object.GetElement(item)->m_szName = copy;
  }
  // Runs "waits" until it suspends in the list that add puts its handle in.
  void StartWaiting(std::function<i32(const CommandHandle&)> add) {
    m_addWaiter = std::move(add);
    ASSERT_EQ(m_object.CallScriptFunction("waits", 0x0FFFFFDF, 1, nullptr, 0), SCRIPT_SUSPEND);
  }
  // Binds "clicked" to clicks on item 0 as a kind-2 command, on a persistent call record as the
  // script function that binds it makes.
  CommandHandle BindClickFunction() {
    const u32 record = m_manager.AddScriptCall(m_object.m_pScript, "clicked", true, true);
    EXPECT_NE(record, 0xFFFFFFFFu);
    CommandHandle handle{};
    EXPECT_EQ(m_commands.AddCommand(0, 2, 1, record, record, 0, &handle), 0);
    EXPECT_EQ(m_object.AddItemClickedWaiter(0, &handle), 0);
    return handle;
  }
  bool Live(const CommandHandle& handle) const {
    return handle.recordIndex < m_commands.m_nRecords && m_commands.m_pRecords[handle.recordIndex].serial == handle.serial;
  }

  ObjectServices m_world;
  CObjectsBase m_object{m_shared.get(), 0, 0};
  std::function<i32(const CommandHandle&)> m_addWaiter;
  std::vector<std::string> m_probes;
};

TEST_F(ObjectWaiters, EachListResumesItsScriptOnceWhenCompletedTwice) {
  using Add = i32 (CObjectsBase::*)(const CommandHandle*);
  const struct {
    const char* name;
    Add add;
    CCommandList* CObjectsBase::*list;
  } lists[] = {
      {"clicked", &CObjectsBase::AddClickedWaiter, &CObjectsBase::m_pClickedWaiters},
      {"dragged", &CObjectsBase::AddDraggedWaiter, &CObjectsBase::m_pDraggedWaiters},
      {"turned", &CObjectsBase::AddTurnedWaiter, &CObjectsBase::m_pTurnedWaiters},
      {"loaded", &CObjectsBase::AddLoadedWaiter, &CObjectsBase::m_pLoadedWaiters},
  };
  for (const auto& row : lists) {
    SCOPED_TRACE(row.name);
    m_probes.clear();
    EXPECT_EQ(m_object.*row.list, nullptr) << "made on first use";
    StartWaiting([&](const CommandHandle& handle) { return (m_object.*row.add)(&handle); });
    CCommandList* list = m_object.*row.list;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_nHandles, 1u);
    const CommandHandle handle = list->m_pHandles[0];
    // Completion queues the resumption: the script goes on at the script manager's update.
    EXPECT_EQ(list->CompleteAll(1, 0, 0xFFFFFFFF), 0);
    EXPECT_TRUE(m_probes.empty());
    EXPECT_EQ(list->m_nHandles, 0u);
    EXPECT_FALSE(Live(handle));
    // A second completion of the same handle finds its record gone and resumes nothing.
    ASSERT_EQ(list->Add(handle), 0);
    EXPECT_EQ(list->CompleteAll(1, 0, 0xFFFFFFFF), 0);
    ASSERT_EQ(m_manager.Update(), 0);
    EXPECT_EQ(m_probes, std::vector<std::string>{"after"});
    EXPECT_EQ(m_manager.GetPendingCount(), 0u);
  }
}

TEST_F(ObjectWaiters, AResumptionThatCannotBeQueuedKeepsTheScriptWaiting) {
  StartWaiting([&](const CommandHandle& handle) { return m_object.AddClickedWaiter(&handle); });
  CCommandList* list = m_object.m_pClickedWaiters;
  const CommandHandle handle = list->m_pHandles[0];
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(list->CompleteAll(1, 0, 0), 0);
  UtilsFailAllocationAfter(0);
  EXPECT_EQ(m_manager.GetPendingCount(), 0u);
  EXPECT_EQ(list->m_nHandles, 1u);
  EXPECT_TRUE(Live(handle));
  // The next completion queues it.
  EXPECT_EQ(list->CompleteAll(1, 0, 0), 0);
  ASSERT_EQ(m_manager.Update(), 0);
  EXPECT_EQ(m_probes, std::vector<std::string>{"after"});

  // A list that cannot take the handle tells the world.
  CommandHandle other{};
  ASSERT_EQ(m_commands.AddCommand(0, 3, 1, 8, 8, 0, &other), 0);
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(m_object.AddTurnedWaiter(&other), ERR_OUT_OF_MEMORY);
  UtilsFailAllocationAfter(0);
  EXPECT_EQ(m_shared->m_nLastError, static_cast<u32>(ERR_OUT_OF_MEMORY));
}

TEST_F(ObjectWaiters, AnItemWaitsInItsOwnListsAndNeverPastTheItems) {
  // The arrays are made when absent.
  ASSERT_EQ(m_object.m_ppItemClickedWaiters, nullptr);
  StartWaiting([&](const CommandHandle& handle) { return m_object.AddItemAnimationWaiter(1, &handle); });
  ASSERT_NE(m_object.m_ppItemAnimationWaiters, nullptr);
  EXPECT_EQ(m_object.m_ppItemAnimationWaiters[0], nullptr);
  ASSERT_NE(m_object.m_ppItemAnimationWaiters[1], nullptr);
  EXPECT_EQ(m_object.m_ppItemClickedWaiters[1], nullptr);
  EXPECT_EQ(m_object.m_ppItemAnimationWaiters[1]->CompleteAll(1, 0, 1), 0);
  ASSERT_EQ(m_manager.Update(), 0);
  EXPECT_EQ(m_probes, std::vector<std::string>{"after"});

  // Items outside the object, and a null handle, are refused without a list.
  CommandHandle handle{};
  ASSERT_EQ(m_commands.AddCommand(0, 3, 1, 5, 5, 0, &handle), 0);
  for (u32 item : {2u, 100u, 0xFFFFFFFFu}) {
    EXPECT_EQ(m_object.AddItemClickedWaiter(item, &handle), ERR_FAILED) << item;
    EXPECT_EQ(m_object.AddItemAnimationWaiter(item, &handle), ERR_FAILED) << item;
  }
  EXPECT_EQ(m_object.AddItemClickedWaiter(0, nullptr), ERR_FAILED);
  EXPECT_EQ(m_object.AddClickedWaiter(nullptr), ERR_FAILED);
  EXPECT_EQ(m_object.m_pClickedWaiters, nullptr);
  EXPECT_EQ(m_object.m_ppItemClickedWaiters[0], nullptr);
  // The same handle twice is one waiter.
  EXPECT_EQ(m_object.AddItemClickedWaiter(0, &handle), 0);
  EXPECT_EQ(m_object.AddItemClickedWaiter(0, &handle), 0);
  EXPECT_EQ(m_object.m_ppItemClickedWaiters[0]->m_nHandles, 1u);
}

TEST_F(ObjectWaiters, AWaiterAddedAfterTheListsWereClearedMakesAFreshList) {
  CommandHandle waiting{};
  StartWaiting([&](const CommandHandle& handle) {
    waiting = handle;
    return m_object.AddItemClickedWaiter(0, &handle);
  });
  CCommandList* old = m_object.m_ppItemClickedWaiters[0];
  ASSERT_NE(old, nullptr);
  m_object.ClearWaiters();
  EXPECT_EQ(m_object.m_ppItemClickedWaiters, nullptr);
  EXPECT_EQ(m_object.m_pClickedWaiters, nullptr);
  // The cleared list took its handle with it; the script's command is still pending and waits
  // in a new list.
  ASSERT_EQ(m_object.AddItemClickedWaiter(0, &waiting), 0);
  ASSERT_NE(m_object.m_ppItemClickedWaiters, nullptr);
  ASSERT_NE(m_object.m_ppItemClickedWaiters[0], nullptr);
  EXPECT_EQ(m_object.m_ppItemClickedWaiters[0]->m_nHandles, 1u);
  EXPECT_EQ(m_object.m_ppItemClickedWaiters[0]->CompleteAll(1, 0, 0), 0);
  ASSERT_EQ(m_manager.Update(), 0);
  EXPECT_EQ(m_probes, std::vector<std::string>{"after"});
}

TEST_F(ObjectWaiters, ALevelChangeCommandAsksOnEveryCompletion) {
  CommandHandle handle{};
  ASSERT_EQ(m_commands.AddCommand(0, 1, 1, COMMAND_PERMANENT, 0, 0, &handle), 0);
  ASSERT_EQ(m_object.AddItemClickedWaiter(1, &handle), 0);
  CCommandList* list = m_object.m_ppItemClickedWaiters[1];
  for (int click = 0; click < 2; ++click) EXPECT_EQ(list->CompleteAll(1, 0, 1), 0);
  const std::vector<std::pair<u32, u32>> expected = {{0, 0xFFFFFFFF}, {0, 0xFFFFFFFF}};
  EXPECT_EQ(m_world.requests, expected);
  EXPECT_EQ(list->m_nHandles, 1u) << "the handle stays bound";
  EXPECT_TRUE(Live(handle));
  // A command of no known kind is simply done with.
  CommandHandle other{};
  ASSERT_EQ(m_commands.AddCommand(0, 7, 1, 9, 9, 0, &other), 0);
  EXPECT_EQ(m_object.OnCommandCompleted(&other, 1, 0, 0), 0);
  EXPECT_EQ(m_object.OnCommandCompleted(nullptr, 1, 0, 0), 0);
}

TEST_F(ObjectWaiters, AClickFunctionGetsTheItemNameAndItsClickFadeEndsTheBinding) {
  const struct {
    const char* name;
    u32 fadeSpec;
    u32 state;
    u32 runs;  // of three clicks
  } cases[] = {
      {"no click fade: every click", 0, ITEM_CLICKABLE, 3},
      {"click fade: once", 0x2, ITEM_CLICKABLE, 1},
      {"drop target keeps it", 0x2, ITEM_CLICKABLE | ITEM_DROP_TARGET, 3},
      {"drag and drop item not consumed keeps it", 0x2, ITEM_DRAG_AND_DROP, 3},
      {"drag and drop item consumed ends it", 0x2, ITEM_DRAG_AND_DROP | ITEM_CONSUMED, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    m_object.ClearWaiters();
    m_probes.clear();
    ElementInfo* door = m_object.GetElement(0);
    door->m_nFadeSpec = row.fadeSpec;
    door->m_nState = row.state;
    const CommandHandle handle = BindClickFunction();
    CCommandList* list = m_object.m_ppItemClickedWaiters[0];
    for (int click = 0; click < 3; ++click) EXPECT_EQ(list->CompleteAll(1, 0, 0), 0);
    EXPECT_EQ(m_probes, std::vector<std::string>(row.runs, "door"));
    const bool bound = row.runs == 3;
    EXPECT_EQ(list->m_nHandles, bound ? 1u : 0u);
    EXPECT_EQ(Live(handle), bound);
    if (bound) m_commands.ClearCommands(0, 2, 1, handle.word1);
  }
  // A completion naming no item of the object runs nothing and keeps the binding.
  m_probes.clear();
  const CommandHandle handle = BindClickFunction();
  for (u32 item : {2u, 0xFFFFFFFFu}) EXPECT_EQ(m_object.OnCommandCompleted(&handle, 1, 0, item), ERR_FAILED);
  EXPECT_TRUE(m_probes.empty());
}

// A call waiting inside a block of a function that another call made from inside a block: the
// object's lists go into the profile beside the command table and the script state, and after
// they are read back a click resumes the inner call and then its caller.
TEST_F(ObjectWaiters, AWaitingNestedCallComesBackFromTheProfile) {
  m_addWaiter = [&](const CommandHandle& handle) { return m_object.AddClickedWaiter(&handle); };
  ASSERT_EQ(m_object.CallScriptFunction("nested", 0x0FFFFFDF, 1, nullptr, 0), SCRIPT_SUSPEND);
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  stream.Open();
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* holder = tree.CreateChunk(30002, nullptr);
    ASSERT_EQ(m_commands.SaveState(&tree, tree.CreateChunk(60000, nullptr)), 0);
    ASSERT_EQ(m_manager.SaveToStream(&tree, tree.CreateChunk(50000, nullptr)), 0);
    ASSERT_EQ(m_object.m_pScript->SaveGlobals(&tree, holder), 0);
    ASSERT_EQ(m_object.m_pScript->SaveState(&tree, holder), 0);
    ASSERT_EQ(m_object.SaveState(&tree, tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr)), 0);
    ASSERT_TRUE(tree.Write());
  }
  // The run is lost, as when the game ends.
  ASSERT_EQ(m_object.StopScripts(), 0);
  ASSERT_EQ(m_object.m_pClickedWaiters, nullptr);

  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  ASSERT_EQ(tree.ReadChildren(tree.ReadFirst()), 0);
  ASSERT_EQ(m_commands.LoadState(tree.FindChunk(60000)), 0);
  ASSERT_EQ(m_manager.LoadFromStream(tree.FindChunk(50000)), 0);
  ASSERT_EQ(m_object.m_pScript->LoadGlobals(tree.FindChunk(30002)), 0);
  ASSERT_EQ(m_object.m_pScript->LoadState(tree.FindChunk(30002)), 0);
  ASSERT_EQ(m_object.LoadState(tree.FindChunk(OBJECT_STATE_CHUNK)), 0);
  ASSERT_NE(m_object.m_pClickedWaiters, nullptr);
  EXPECT_TRUE(m_probes.empty());
  EXPECT_EQ(m_object.m_pClickedWaiters->CompleteAll(1, 0, 0xFFFFFFFF), 0);
  ASSERT_EQ(m_manager.Update(), 0);
  EXPECT_EQ(m_probes, (std::vector<std::string>{"inner", "outer"}));
}

}  // namespace
