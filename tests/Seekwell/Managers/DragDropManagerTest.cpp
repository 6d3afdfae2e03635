// The drag and drop manager on a headless game world: two objects whose hit tests and script
// calls are doubles (a test says which item is under the pointer, and every drop function run
// is logged), and a command table whose completions are recorded.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "Managers/DragDropManager.h"
#include "World/GameServices.h"
#include "Seekwell/ManagerWorld.h"
#include "Kest/ScriptRecords.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kDropRoom = 0;
constexpr u32 kShelf = 1;
const std::vector<std::vector<const char*>> kItemNames = {{"key", "door", "box", "lamp"}, {"key", "chest"}};

// Items are under the pointer when the test says so; drop functions are logged as
// "object:function(source,other)".
class DropObject : public CObjectsBase {
 public:
  DropObject(CSharedInfos* s, u32 index, std::string* log) : CObjectsBase(s, index, 0), m_log(log) { m_nType = 513; }
  i32 HitTestElement(f32, f32, u32 item, vec3*, f32, i32, f32*, f32*) override {
    return static_cast<i32>(item) == hitItem ? 0 : ERR_FAILED;
  }
  i32 PickElement(f32, f32, PickRecord* pick, f32, i32 excluded, f32*, f32*) override {
    if (hitItem < 0 || hitItem == excluded) return ERR_FAILED;
    *pick = {m_nIndex, static_cast<u32>(hitItem), 0, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  i32 CallScriptFunction(const char* name, u32 context, u8 resume, ScriptWord* args, u32 typeWord) override {
    EXPECT_EQ(context, 0x1FFFFFDFu);
    EXPECT_EQ(resume, 1);
    EXPECT_EQ(typeWord, 0x30000441u);
    if (during) during();
    *m_log += std::string(m_szName) + ":" + name + "(" + reinterpret_cast<const char*>(args[1]) + "," +
              reinterpret_cast<const char*>(args[2]) + ")";
    return 0;
  }
  i32 hitItem = -1;
  std::function<void()> during;  // what the called function does

 private:
  std::string* m_log;
};

std::vector<u8> SavedDrops(CDragDropManager& drops) {
  return SavedState(drops, DRAG_DROP_MANAGER_CHUNK);
}

// Little-endian bytes of a chunk's data.
struct DropBytes {
  DropBytes& U32(u32 v) { return Raw(&v, 4); }
  DropBytes& U8(u8 v) { return Raw(&v, 1); }
  DropBytes& F32(f32 v) { return Raw(&v, 4); }
  DropBytes& Raw(const void* p, size_t n) {
    data.insert(data.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  // A null string record.
  DropBytes& NoText() { return U32(0); }
  std::vector<u8> data;
};

class DragDropManagerTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    const u32 count = static_cast<u32>(kItemNames.size());
    AttachWorld(count);
    m_world.m_pDragDropManager = &m_drops;
    for (u32 o = 0; o < count; ++o) {
      auto* object = new DropObject(s, o, &m_log);
      const u32 items = static_cast<u32>(kItemNames[o].size());
      PlaceObject(object, items, o == kDropRoom ? "room" : "shelf", kItemNames[o]);
      object->m_bModelLoaded = object->m_bScriptActive = object->m_bShown = 1;
      object->m_bHidden = 0;
      m_objects.m_listFocus.AddTail(object, false);
      for (u32 i = 0; i < items; ++i) object->GetElement(i)->m_fAlpha = 1.0f;
      ASSERT_EQ(object->AllocWaiterArrays(), 0);
    }
    ASSERT_EQ(m_objects.BuildNameIndex(), 0);
    ASSERT_EQ(m_drops.Load(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(m_drops.Release(), 0);
    EXPECT_EQ(m_drops.m_pCommands, nullptr);
    DetachWorld();
    m_world.m_pDragDropManager = nullptr;
  }
  DropObject* Object(u32 o) { return static_cast<DropObject*>(m_objects.m_ppObjects[o]); }
  ElementInfo* Item(u32 o, u32 i) { return Object(o)->GetElement(i); }
  ElementInfo* Room(const char* name) { return Item(kDropRoom, static_cast<u32>(Object(kDropRoom)->FindItemByName(name))); }
  // The room's items of those names as targets.
  std::vector<DropTargetItem> Targets(const std::vector<const char*>& names) {
    std::vector<DropTargetItem> targets;
    for (const char* name : names) targets.push_back({kDropRoom, static_cast<u32>(Object(kDropRoom)->FindItemByName(name))});
    return targets;
  }
  i32 Declare(const std::vector<const char*>& targets, const char* commands, const char* accept = "accept",
              const char* reject = "reject", u32 object = kDropRoom, const char* item = "key") {
    const std::vector<DropTargetItem> list = Targets(targets);
    return m_drops.SetItemDroppable(object, item, list.data(), static_cast<u32>(list.size()), commands, accept, reject);
  }
  // What a release of the room's "key" does: the manager tests the drop over the named target
  // ("" for none) and applies it when accepted. The key was moved when moved is set.
  i32 Release(const char* on, bool moved = true) {
    ElementInfo* key = Room("key");
    key->m_vDragOffset[0] = moved ? 30.0f : 0.0f;
    key->m_vDragOffset[1] = moved ? -20.0f : 0.0f;
    Object(kDropRoom)->hitItem = *on ? Object(kDropRoom)->FindItemByName(on) : -1;
    DropMatch match{};
    i32 result = m_drops.TestDrop(5.0f, 5.0f, key->m_nDropRule, kDropRoom, 0, &match);
    if (result == 0) {
      EXPECT_EQ(match.m_target.m_nObject, kDropRoom);
      EXPECT_EQ(match.m_target.m_nElement, static_cast<u32>(Object(kDropRoom)->FindItemByName(on)));
      result = m_drops.ApplyDrop(kDropRoom, 0, &match);
    }
    return result;
  }
  // Lets a slide-back run out.
  void Settle() {
    for (int i = 0; i < 20; ++i) m_drops.Update();
  }
  // A script's waiting command (kind 3) of that sub-kind.
  CommandHandle Waiter(u32 word, u32 subKind = 0) {
    CommandHandle handle{};
    EXPECT_EQ(m_commands.AddCommand(kDropRoom, 3, subKind, word, word, 0, &handle), 0);
    return handle;
  }

  CDragDropManager m_drops{m_world.m_pSharedInfos};
  std::string m_log;
};

// ---- Drops ---------------------------------------------------------------------------------------

struct DropStep {
  const char* on;   // target under the pointer, "" none
  bool moved;
  i32 result;       // of the release
  const char* log;  // drop functions run by this release
};

struct DropCase {
  const char* name;
  std::vector<const char*> targets;
  const char* commands;
  std::vector<DropStep> steps;
  bool ruleLeft;      // the key still has its rule at the end
  bool consumed;      // the key was used up (its fade consumes it)
  bool locked;        // the key stays locked where it was dropped
};

const DropCase kDropCases[] = {
    {"all targets must be used",
     {"door", "box"},
     "consume_src_on_and",
     {{"door", true, ERR_FAILED, "room:accept(key,door)"}, {"box", true, 0, "room:accept(key,box)"}},
     false, true, true},
    {"a target listed twice takes two drops",
     {"door", "door"},
     "consume_src",
     {{"door", true, ERR_FAILED, "room:accept(key,door)"}, {"door", true, 0, "room:accept(key,door)"}},
     false, true, true},
    {"the first of either target consumes",
     {"door", "box"},
     "consume_src_on_or",
     {{"box", true, 0, "room:accept(key,box)"}},
     false, true, true},
    {"none leaves the item where it was dropped",
     {"door"},
     "none",
     {{"door", true, 0, "room:accept(key,door)"}},
     false, false, true},
    {"a used-up target refuses",
     {"door", "box"},
     "consume_src_on_and",
     {{"door", true, ERR_FAILED, "room:accept(key,door)"}, {"door", true, ERR_FAILED, "room:reject(key,door)"}},
     true, false, false},
    {"a release beside the targets",
     {"door"},
     "consume_src",
     {{"lamp", true, ERR_FAILED, "room:reject(key,lamp)"}, {"", true, ERR_FAILED, "room:reject(key,)"}},
     true, false, false},
    {"a release without moving runs no function",
     {"door"},
     "consume_src",
     {{"", false, ERR_FAILED, ""}},
     true, false, false},
};

TEST_F(DragDropManagerTest, DropScenarios) {
  for (const DropCase& c : kDropCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Room("key")->m_nFadeSpec = 0x2;  // a drag fade that consumes the item
    ASSERT_EQ(Declare(c.targets, c.commands), 0);
    for (const DropStep& step : c.steps) {
      m_log.clear();
      EXPECT_EQ(Release(step.on, step.moved), step.result) << step.on;
      EXPECT_EQ(m_log, step.log) << step.on;
      if (step.result != 0) {
        // The refused item slides back locked, and lands free.
        EXPECT_TRUE(Room("key")->m_nState & ITEM_LOCKED);
        Settle();
        EXPECT_EQ(Room("key")->m_vDragOffset[0], 0.0f);
        EXPECT_FALSE(Room("key")->m_nState & ITEM_LOCKED);
      }
    }
    const ElementInfo* key = Room("key");
    EXPECT_EQ(m_drops.FindRule(kDropRoom, 0) != 0, c.ruleLeft);
    EXPECT_EQ((key->m_nState & ITEM_CONSUMED) != 0, c.consumed);
    EXPECT_EQ((key->m_nState & ITEM_LOCKED) != 0, c.locked);
    if (c.locked && !c.consumed) {
      EXPECT_EQ(key->m_vDragOffset[0], 30.0f);
    }
    // A completed rule no longer makes its targets drop targets.
    for (const char* target : c.targets) {
      EXPECT_EQ((Room(target)->m_nState & ITEM_DROP_TARGET) != 0, c.ruleLeft) << target;
      EXPECT_EQ(Room(target)->m_nDropTargetRefs, c.ruleLeft ? 1u : 0u) << target;
    }
  }
}

TEST_F(DragDropManagerTest, ConsumedTargetIsClickedAndEveryDropWaiterResumes) {
  ElementInfo* door = Room("door");
  door->m_nState |= ITEM_CLICKABLE;
  door->m_nFadeSpec = 0x2;  // a click fade: the click consumes the door
  const CommandHandle clicked = Waiter(1, 1);
  ASSERT_EQ(Object(kDropRoom)->AddItemClickedWaiter(1, &clicked), 0);
  // Two scripts wait in "_setItemDroppable", one of them for another item's rule.
  ASSERT_EQ(Declare({"door"}, "consume_dst"), 0);
  ASSERT_EQ(Declare({"box"}, "none", "", "", kShelf, "chest"), 0);
  for (u32 word : {2u, 3u}) {
    const CommandHandle waiting = Waiter(word);
    ASSERT_EQ(m_drops.AddCommand(&waiting), 0);
  }

  EXPECT_EQ(Release("lamp"), ERR_FAILED);
  EXPECT_TRUE(m_recorder.completions.empty());
  Settle();
  EXPECT_EQ(Release("door"), 0);
  EXPECT_TRUE(door->m_nState & ITEM_CONSUMED);
  const std::vector<std::vector<u32>> expected = {{kDropRoom, 0, 0, 0}, {kDropRoom, 0, 0, 0}, {kDropRoom, 1, kDropRoom, 1}};
  EXPECT_EQ(m_recorder.completions, expected);
  EXPECT_EQ(m_drops.m_pCommands->m_nHandles, 0u);
}

// ---- Declarations --------------------------------------------------------------------------------

TEST_F(DragDropManagerTest, DeclarationSetsUpRuleAndItems) {
  ElementInfo* key = Room("key");
  key->m_nState = ITEM_CLICKABLE | ITEM_ROTATABLE | ITEM_CONSUMED | ITEM_IN_TOOLBAR;
  ASSERT_EQ(Declare({"door", "box"}, ",consume_src_on_and,,consume_dst", "@shelf@opened", "@nowhere@missed"), 0);
  EXPECT_EQ(key->m_nState, ITEM_IN_TOOLBAR | ITEM_DRAGGABLE | ITEM_DRAG_AND_DROP);
  ASSERT_EQ(key->m_nDropRule, 1u);
  const DropRule* rule = m_drops.GetRule(1);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->m_nConsumeSource, 2u);
  EXPECT_EQ(rule->m_bConsumeTarget, 1u);
  ASSERT_EQ(rule->m_nTargetCount, 2u);
  EXPECT_EQ(rule->m_pTargets[0].m_nAcceptObject, static_cast<i32>(kShelf));
  EXPECT_STREQ(rule->m_pTargets[0].m_szAcceptFunction, "opened");
  // A function of an object that does not exist is not kept: it would run in the wrong script.
  EXPECT_EQ(rule->m_nRejectObject, -1);
  EXPECT_EQ(rule->m_szRejectFunction, nullptr);

  // The same item declared again keeps its rule: a target given again gains a use, a new one
  // is added, the words given overwrite, and the accept function runs in the other object.
  ASSERT_EQ(Declare({"door", "lamp"}, "none", "", "later"), 0);
  EXPECT_EQ(m_drops.m_nRuleCount, 1u);
  rule = m_drops.GetRule(1);
  ASSERT_EQ(rule->m_nTargetCount, 3u);
  EXPECT_EQ(rule->m_pTargets[0].m_nUses, 2u);
  EXPECT_EQ(rule->m_pTargets[2].m_szAcceptFunction, nullptr);
  EXPECT_EQ(rule->m_nConsumeSource, 0u);
  EXPECT_EQ(rule->m_bConsumeTarget, 0u);
  EXPECT_STREQ(rule->m_szRejectFunction, "later");
  EXPECT_EQ(Room("door")->m_nDropTargetRefs, 1u);
  EXPECT_EQ(Release("door"), 0);
  EXPECT_EQ(m_log, "shelf:opened(key,door)");
}

TEST_F(DragDropManagerTest, DropFunctionsMayDeclareRulesWhileTheyRun) {
  // Each function declares the key's rule again (freeing the texts of the running call) and a
  // rule for another item (moving the rule array).
  ASSERT_EQ(Declare({"door", "box"}, "consume_src_on_and"), 0);
  const char* next[] = {"lamp", "box", "door"};
  u32 calls = 0;
  Object(kDropRoom)->during = [&] {
    EXPECT_EQ(Declare({}, "consume_dst", "accept", "reject"), 0);
    EXPECT_EQ(Declare({}, "none", "", "", kDropRoom, next[calls++ % 3]), 0);
  };
  EXPECT_EQ(Release(""), ERR_FAILED);
  Settle();
  EXPECT_EQ(Release("door"), ERR_FAILED);
  Settle();
  EXPECT_EQ(Release("box"), 0);
  EXPECT_EQ(m_log, "room:reject(key,)room:accept(key,door)room:accept(key,box)");
  EXPECT_EQ(m_drops.FindRule(kDropRoom, 0), 0u);
  EXPECT_EQ(m_drops.m_nRuleCount, 4u);
}

TEST_F(DragDropManagerTest, SameNamedItemsOfTwoObjectsKeepTheirOwnRules) {
  ASSERT_EQ(Declare({"door"}, "consume_src"), 0);
  ASSERT_EQ(Declare({"box"}, "consume_src", "", "", kShelf, "key"), 0);
  EXPECT_EQ(m_drops.FindRule(kDropRoom, 0), 1u);
  EXPECT_EQ(m_drops.FindRule(kShelf, 0), 2u);
  EXPECT_EQ(Item(kShelf, 0)->m_nDropRule, 2u);

  // A rule number that is not the item's own live rule is no rule: the item goes back and
  // nothing runs.
  Room("key")->m_nDropRule = 2;
  EXPECT_EQ(Release("box"), ERR_FAILED);
  Room("key")->m_nDropRule = 7;
  EXPECT_EQ(Release("door"), ERR_FAILED);
  EXPECT_EQ(m_log, "");
  DropMatch stale{{kDropRoom, 1, 0, 0.0f, 0.0f, 0.0f}, 0, 1};
  EXPECT_EQ(m_drops.ApplyDrop(kDropRoom, 0, &stale), ERR_FAILED);
  EXPECT_EQ(m_drops.GetRule(2)->m_pTargets[0].m_nUses, 1u);
}

TEST_F(DragDropManagerTest, RefusedDeclarations) {
  const std::vector<DropTargetItem> outside = {{kShelf, 9}};
  EXPECT_EQ(m_drops.SetItemDroppable(kDropRoom, "key", outside.data(), 1, "none", "", ""), ERR_FAILED);
  EXPECT_EQ(m_drops.SetItemDroppable(5, "key", nullptr, 0, "none", "", ""), ERR_FAILED);
  EXPECT_EQ(Declare({"door"}, "none", "", "", kDropRoom, "ghost"), ERR_FAILED);
  EXPECT_EQ(m_drops.m_nRuleCount, 0u);
  // An unknown command word (an empty text is one) fails the declaration but keeps the rule
  // and its targets; the item is not made droppable.
  for (const char* commands : {"consume_src,explode", ""}) {
    SCOPED_TRACE(commands);
    EXPECT_EQ(Declare({"door"}, commands), ERR_FAILED);
    ASSERT_EQ(m_drops.m_nRuleCount, 1u);
    EXPECT_EQ(m_drops.GetRule(1)->m_nTargetCount, 1u);
    EXPECT_TRUE(Room("door")->m_nState & ITEM_DROP_TARGET);
    EXPECT_EQ(Room("key")->m_nDropRule, 0u);
  }
  EXPECT_EQ(m_drops.GetRule(1)->m_nConsumeSource, 1u);
}

// ---- Slide-back ----------------------------------------------------------------------------------

TEST_F(DragDropManagerTest, SlideBackEndsWhenItsClockRunsOut) {
  struct Case {
    f64 factor;
    int updates;  // the update that ends the slide
  };
  // At 1.0 the clock lands exactly on 0: the slide ends there too and unlocks the item.
  for (const Case c : {Case{0.9, 9}, Case{1.0, 8}, Case{3.0, 3}}) {
    SCOPED_TRACE(c.factor);
    s->m_dFrameFactor = c.factor;
    ASSERT_EQ(Declare({"door"}, "consume_src"), 0);
    EXPECT_EQ(Release(""), ERR_FAILED);
    ElementInfo* key = Room("key");
    f32 previous = key->m_vDragOffset[0];
    for (int i = 1; i < c.updates; ++i) {
      m_drops.Update();
      // outSin: the offset shrinks towards the pick-up place, x and y alike.
      EXPECT_LT(key->m_vDragOffset[0], previous) << i;
      EXPECT_GT(key->m_vDragOffset[0], 0.0f) << i;
      EXPECT_FLOAT_EQ(key->m_vDragOffset[1], key->m_vDragOffset[0] * -20.0f / 30.0f);
      EXPECT_TRUE(key->m_nState & ITEM_LOCKED);
      EXPECT_TRUE(m_drops.IsSlidingBack(kDropRoom, 0));
      previous = key->m_vDragOffset[0];
    }
    m_drops.Update();
    EXPECT_EQ(key->m_vDragOffset[0], 0.0f);
    EXPECT_FALSE(key->m_nState & ITEM_LOCKED);
    EXPECT_EQ(m_drops.m_nBackItem, -1);
    EXPECT_EQ(m_drops.m_fBackClock, 0.0f);
  }
  // A press ends a slide at once.
  s->m_dFrameFactor = 1.0;
  EXPECT_EQ(Release(""), ERR_FAILED);
  m_drops.Update();
  m_drops.CancelDrag();
  EXPECT_EQ(Room("key")->m_vDragOffset[0], 0.0f);
  EXPECT_FALSE(Room("key")->m_nState & ITEM_LOCKED);
}

// ---- Profile chunk -------------------------------------------------------------------------------

TEST_F(DragDropManagerTest, StateRoundTrip) {
  ASSERT_EQ(Declare({"door"}, "none"), 0);
  ASSERT_EQ(Declare({"lamp"}, "none", "", "", kShelf, "chest"), 0);  // becomes a free record
  ASSERT_EQ(Declare({"door", "box", "box"}, "consume_src_on_and,consume_dst", "@shelf@opened", "@room@refused",
                    kShelf, "key"),
            0);
  ASSERT_EQ(m_drops.RemoveRule(2), 0);
  EXPECT_EQ(m_drops.RemoveRule(2), -1);
  EXPECT_FALSE(Room("lamp")->m_nState & ITEM_DROP_TARGET);
  const CommandHandle waiting = Waiter(4);
  ASSERT_EQ(m_drops.AddCommand(&waiting), 0);
  // A slide-back in progress is written with the state and goes on, in the game saved as in
  // the game loaded.
  EXPECT_EQ(Release(""), ERR_FAILED);
  m_drops.Update();
  const f32 offset = Room("key")->m_vDragOffset[0];
  EXPECT_GT(offset, 0.0f);

  const std::vector<u8> saved = SavedDrops(m_drops);
  EXPECT_EQ(m_drops.m_nBackItem, 0);
  EXPECT_EQ(Room("key")->m_vDragOffset[0], offset);
  Room("key")->m_vDragOffset[0] = 0.0f;  // an item's record keeps no drag offset
  CDragDropManager loaded(s);
  ChunkFile file(DRAG_DROP_MANAGER_CHUNK, saved);
  ASSERT_EQ(loaded.LoadState(file.chunk), 0);
  EXPECT_EQ(SavedDrops(loaded), saved);
  EXPECT_EQ(loaded.m_nBackObject, static_cast<i32>(kDropRoom));
  EXPECT_EQ(loaded.m_nBackItem, 0);
  EXPECT_EQ(loaded.m_fBackClock, m_drops.m_fBackClock);
  EXPECT_EQ(Room("key")->m_vDragOffset[0], offset);
  EXPECT_TRUE(loaded.IsSlidingBack(kDropRoom, 0));
  ASSERT_EQ(loaded.m_nRuleCount, 3u);
  EXPECT_EQ(loaded.FindRule(kDropRoom, 0), 1u);
  EXPECT_EQ(loaded.GetRule(2), nullptr);
  const DropRule* rule = loaded.GetRule(3);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->m_nObject, kShelf);
  EXPECT_EQ(rule->m_nItem, 0u);
  EXPECT_EQ(rule->m_nConsumeSource, 2u);
  EXPECT_EQ(rule->m_bConsumeTarget, 1u);
  ASSERT_EQ(rule->m_nTargetCount, 2u);
  EXPECT_EQ(rule->m_pTargets[1].m_pick.m_nElement, 2u);
  EXPECT_EQ(rule->m_pTargets[1].m_nUses, 2u);
  EXPECT_STREQ(rule->m_pTargets[1].m_szAcceptFunction, "opened");
  EXPECT_EQ(rule->m_pTargets[1].m_nAcceptObject, static_cast<i32>(kShelf));
  EXPECT_STREQ(rule->m_szRejectFunction, "refused");
  EXPECT_EQ(rule->m_nRejectObject, static_cast<i32>(kDropRoom));
  ASSERT_NE(loaded.m_pCommands, nullptr);
  EXPECT_EQ(loaded.m_pCommands->m_nHandles, 1u);
  loaded.Release();
}

TEST_F(DragDropManagerTest, DamagedStatesAreRefusedAndChangeNothing) {
  ASSERT_EQ(Declare({"door"}, "consume_src"), 0);
  // One live rule of the room's key onto a target, with one target record.
  auto rule = [](u32 index, u32 object, u32 item, u32 targetObject, u32 targetItem, u32 acceptObject, u32 rejectObject) {
    DropBytes b;
    b.U8(1).U32(index).U32(object).U32(item).U32(1).U32(0).U32(1);
    b.U32(1).U32(targetObject).U32(targetItem).U32(acceptObject).NoText();
    b.U32(rejectObject).NoText();
    return b.data;
  };
  auto chunk = [](u32 count, const std::vector<u8>& rules, bool commands = true) {
    DropBytes b;
    b.U32(count).Raw(rules.data(), rules.size());
    if (commands) b.U32(0);
    return b.data;
  };
  const std::vector<u8> good = rule(0, kDropRoom, 0, kDropRoom, 1, 0xFFFFFFFF, kShelf);
  {
    CDragDropManager check(s);
    ChunkFile file(DRAG_DROP_MANAGER_CHUNK, chunk(1, good));
    EXPECT_EQ(check.LoadState(file.chunk), 0);
    check.Release();
  }
  // No rule, no waiting script, and a slide of the object's item at the clock from (x, 1, 0).
  auto slide = [](u32 object, u32 item, f32 clock, f32 x) {
    return DropBytes().U32(0).U32(0).U32(object).U32(item).F32(clock).F32(x).F32(1.0f).F32(0.0f).data;
  };
  std::vector<u8> badString = chunk(1, good);
  badString[badString.size() - 8] = 5;  // a reject text longer than the chunk
  const struct {
    const char* name;
    std::vector<u8> data;
  } cases[] = {
      {"empty", {}},
      {"no command list", chunk(1, good, false)},
      {"more rules than bytes", chunk(0x40000000, good)},
      {"a rule at another position", chunk(1, rule(3, kDropRoom, 0, kDropRoom, 1, 0xFFFFFFFF, 0xFFFFFFFF))},
      {"a source object that does not exist", chunk(1, rule(0, 2, 0, kDropRoom, 1, 0xFFFFFFFF, 0xFFFFFFFF))},
      {"a source item beyond its object", chunk(1, rule(0, kShelf, 2, kDropRoom, 1, 0xFFFFFFFF, 0xFFFFFFFF))},
      {"a target item beyond its object", chunk(1, rule(0, kDropRoom, 0, kShelf, 7, 0xFFFFFFFF, 0xFFFFFFFF))},
      {"an accept object that does not exist", chunk(1, rule(0, kDropRoom, 0, kDropRoom, 1, 2, 0xFFFFFFFF))},
      {"a reject object that does not exist", chunk(1, rule(0, kDropRoom, 0, kDropRoom, 1, 0xFFFFFFFF, 9))},
      {"a live byte that is neither 0 nor 1", chunk(1, DropBytes().U8(2).data)},
      {"more targets than bytes", chunk(1, DropBytes().U8(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0x10000000).data)},
      {"a damaged text", badString},
      {"a slide cut short", DropBytes().U32(0).U32(0).U32(kDropRoom).U32(0).data},
      {"a slide of no item", slide(kDropRoom, 9, 0.5f, 1.0f)},
      {"a slide at rest with a clock", slide(~0u, ~0u, 0.5f, 0.0f)},
      {"a slide's clock beyond 1", slide(kDropRoom, 0, 1.5f, 1.0f)},
      {"a slide's clock run out", slide(kDropRoom, 0, 0.0f, 1.0f)},
      {"a slide from no number", slide(kDropRoom, 0, 0.5f, std::numeric_limits<f32>::quiet_NaN())},
      {"a slide from beyond any screen", slide(kDropRoom, 0, 0.5f, 1e9f)},
  };
  const std::vector<u8> before = SavedDrops(m_drops);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkFile file(DRAG_DROP_MANAGER_CHUNK, c.data);
    EXPECT_EQ(m_drops.LoadState(file.chunk), ERR_FAILED);
    EXPECT_EQ(SavedDrops(m_drops), before);
  }
}

}  // namespace
