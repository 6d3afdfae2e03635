// A script function bound to clicks on items ("onItemsClickFunction"), on a scripted object of a
// headless game world: the binding, the click that runs it with the item's name, and its end.
#include <gtest/gtest.h>

#include "Managers/CommandList.h"
#include "Kest/ScriptStatus.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"

namespace {

class ItemClickFunction : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  static constexpr const char* kScript =
      "export var clicks = 0; export var last = \"\";\n"
      "function OnStart() { return 1; }\n"
      "function onClick(name) { clicks = clicks + 1; last = name; return 1; }\n";

  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UsePacker(ObjectFiles(0, SimpleObject(2), nullptr, {kScript}));
    room = MakeObject(0);
    ASSERT_EQ(ReadElementFile(room, 0), 0);
    ASSERT_EQ(room->m_pScript->LoadScript(u"_raw.full.Win32/_object_0.0.script"), 0);
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_ppObjects[0] = room;
    manager.m_nObjectCount = 1;
    world.m_pObjectsManager = &manager;
    // The world hands completed commands to the waiting objects.
    ex->m_pGameServices = &world;
  }
  void TearDown() override {
    manager.m_ppObjects[0] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }
  i32 Bind(const char* items, const char* function) {
    ScriptWord words[2] = {ScriptWordFromString(items), ScriptWordFromString(function)};
    ScriptHostCall call{};
    call.args = words;
    call.argCount = 2;
    return room->onItemsClickFunction(&call);
  }
  u32 Clicks() {
    u32 value = 0xDEAD;
    EXPECT_EQ(room->m_pScript->GetGlobalLong("clicks", &value), 0);
    return value;
  }
  // A click on the item completes its clicked list; the handles still bound stay in it.
  u32 Click(u32 item) {
    CCommandList* list = room->m_ppItemClickedWaiters ? room->m_ppItemClickedWaiters[item] : nullptr;
    if (!list) return 0;
    list->CompleteAll(1, 0, item);
    return list->m_nHandles;
  }

  CObjectsManager manager{world.m_pSharedInfos};
  CObjectsBase* room = nullptr;
};

TEST_F(ItemClickFunction, RunsOnEveryClickWithoutAClickFadeAndOnceWithOne) {
  ASSERT_EQ(Bind("item0, item1", "onClick"), SCRIPT_DONE);
  // item0 has no click fade: its function stays bound.
  EXPECT_EQ(Click(0), 1u);
  EXPECT_EQ(Click(0), 1u);
  EXPECT_EQ(Clicks(), 2u);
  // item1 fades when clicked: one run ends the binding.
  room->GetElement(1)->m_nFadeSpec = 0x2;
  EXPECT_EQ(Click(1), 0u);
  EXPECT_EQ(Click(1), 0u);
  EXPECT_EQ(Clicks(), 3u);
  // Removing the bindings stops the runs.
  ScriptWord words[1] = {ScriptWordFromString("item0")};
  ScriptHostCall call{};
  call.args = words;
  call.argCount = 1;
  EXPECT_EQ(room->onItemsClickNull(&call), SCRIPT_DONE);
  Click(0);
  EXPECT_EQ(Clicks(), 3u);
}

TEST_F(ItemClickFunction, RefusedBindings) {
  // Unknown items bind nothing, and the call still answers done.
  EXPECT_EQ(Bind("nothing", "onClick"), SCRIPT_DONE);
  // An empty function name names no function.
  EXPECT_EQ(Bind("item0", ""), ERR_FAILED);
  for (u32 item = 0; item < 2; ++item) {
    const CCommandList* list = room->m_ppItemClickedWaiters ? room->m_ppItemClickedWaiters[item] : nullptr;
    EXPECT_TRUE(!list || list->m_nHandles == 0);
  }
  EXPECT_EQ(Click(0), 0u);
  EXPECT_EQ(Clicks(), 0u);
}

}  // namespace
