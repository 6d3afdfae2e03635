// The item script functions of game objects, called as the interpreter calls them, on a
// headless game world: a scene "room" (items a to d), the menu "menu" (items x, y), a puzzle
// level "puzzle" and an options interface "options", with the world's objects, command, fade
// and drag and drop managers. Completions reaching the waiting objects are recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "Managers/DragDropManager.h"
#include "Managers/FadeManager.h"
#include "Eases/ItemEase.h"
#include "World/GameServices.h"
#include "Seekwell/ManagerWorld.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "Managers/PositionManager.h"
#include "Managers/ScalingManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/TimerManager.h"

namespace {

constexpr u32 kRoom = 0, kMenu = 1, kPuzzle = 2, kOptions = 3;
constexpr u32 kCallRecord = 7;

char* Dup(const char* text) { return UtilsStrDupA(text, UtilsStrLenA(text)); }

// An argument of a call: a string, a float or an int.
using Arg = std::variant<const char*, f32, u32>;

class ItemFunctionsTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(4);
    m_world.m_pFadeManager = &m_fades;
    m_world.m_pPositionManager = &m_moves;
    m_world.m_pScalingManager = &m_scalings;
    ASSERT_EQ(m_fades.Load(), 0);
    ASSERT_EQ(m_moves.Load(), 0);
    ASSERT_EQ(m_scalings.Load(), 0);
    AddObject(kRoom, 513, "room", {"a", "b", "c", "d"});
    AddObject(kMenu, 257, "menu", {"x", "y"});
    AddObject(kPuzzle, 514, "puzzle", {"p"});
    AddObject(kOptions, 258, "options", {"o"});
    ASSERT_EQ(m_objects.BuildNameIndex(), 0);
  }
  void TearDown() override {
    m_fades.Release();
    m_moves.Release();
    m_scalings.Release();
    DetachWorld();
    m_world.m_pFadeManager = nullptr;
    m_world.m_pPositionManager = nullptr;
    m_world.m_pScalingManager = nullptr;
  }

  // An object with the position rows "default" and "aside", whose items are 100 x 50, shown,
  // with the position rows "default" and "open", the scales "default" and "big" and the
  // animations "default" (keys 0..9) and "still" (key 3 alone).
  void AddObject(u32 index, u32 type, const char* name, std::vector<const char*> items) {
    auto* object = new ManagedTestObject(s, index, type);
    object->m_pConstructPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(2, sizeof(ConstructPosition)));
    object->m_nConstructPositionCount = 2;
    object->m_pConstructPositions[1] = {50.0f, 0.0f, 0.0f, Dup("aside")};
    PlaceObject(object, static_cast<u32>(items.size()), name, items);
    for (u32 i = 0; i < items.size(); ++i) {
      ElementInfo* item = object->GetElement(i);
      item->m_nEntry = i;
      item->m_nDrawIndex = i;
      item->m_fWidth = 100.0f;
      item->m_fHeight = 50.0f;
      item->m_fAlpha = 1.0f;
      item->m_pPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(2, sizeof(ConstructPosition)));
      item->m_nPositionCount = 2;
      item->m_pPositions[1] = {20.0f, 10.0f, 0.0f, Dup("open")};
      item->m_pScales = static_cast<NamedValue*>(UTILS_CALLOC(2, sizeof(NamedValue)));
      item->m_nScaleCount = 2;
      item->m_pScales[0].m_fValue = 1.0f;
      item->m_pScales[1] = {2.0f, Dup("big")};
      item->m_pAnimations = static_cast<NamedAnimation*>(UTILS_CALLOC(2, sizeof(NamedAnimation)));
      item->m_nAnimationCount = 2;
      item->m_pAnimations[0] = {2, 0, 1.0f, 0, 9, nullptr};
      item->m_pAnimations[1] = {2, 0, 1.0f, 3, 3, Dup("still")};
    }
  }

  CObjectsBase* Object(u32 index) { return m_objects.GetObject(index); }
  ElementInfo* Item(u32 object, u32 item) { return Object(object)->GetElement(item); }

  // Calls a script method of an object with the arguments the interpreter would pass.
  i32 Call(u32 object, i32 (CObjectsBase::*method)(ScriptHostCall*), std::vector<Arg> args, u32* result = nullptr) {
    std::vector<ScriptWord> words;
    for (const Arg& arg : args) {
      if (auto* text = std::get_if<const char*>(&arg)) {
        words.push_back(ScriptWordFromString(*text));
      } else if (auto* value = std::get_if<f32>(&arg)) {
        u32 bits;
        std::memcpy(&bits, value, 4);
        words.push_back(bits);
      } else {
        words.push_back(std::get<u32>(arg));
      }
    }
    ScriptHostCall call{};
    call.callRecord = kCallRecord;
    call.args = words.data();
    call.argCount = static_cast<u32>(words.size());
    const i32 status = (Object(object)->*method)(&call);
    if (result) *result = call.result.type == SCRIPT_ULONG ? call.result.value : 0xDEADu;
    return status;
  }

  // The live commands of the table.
  std::vector<CommandRecord> LiveCommands() {
    std::vector<CommandRecord> live;
    for (u32 i = 0; i < m_commands.m_nRecords; ++i) {
      if (m_commands.m_pRecords[i].serial != 0) live.push_back(m_commands.m_pRecords[i]);
    }
    return live;
  }
  // Exactly one live command: the resumption of the call, with that sub-kind.
  void ExpectOneResumeCommand(u32 subKind) {
    const std::vector<CommandRecord> live = LiveCommands();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].objectIndex, kRoom);
    EXPECT_EQ(live[0].kind, 3u);
    EXPECT_EQ(live[0].subKind, subKind);
    EXPECT_EQ(live[0].waitId, kCallRecord);
  }
  // Runs the fade manager until no fade is left (and once more).
  void RunFades() {
    for (u32 frame = 0; frame < 100 && m_fades.m_nActive > 0; ++frame) m_fades.Update();
    m_fades.Update();
  }

  CFadeManager m_fades{m_world.m_pSharedInfos};
  CPositionManager m_moves{m_world.m_pSharedInfos};
  CScalingManager m_scalings{m_world.m_pSharedInfos};
};

using Method = i32 (CObjectsBase::*)(ScriptHostCall*);

// ---- Item state ----

TEST_F(ItemFunctionsTest, StateChangesAtOnce) {
  struct Case {
    const char* name;
    Method method;
    u32 before, after;
    f32 alpha;  // expected alpha; -1 unchanged
  } cases[] = {
      {"show", &CObjectsBase::setItemsShow, ITEM_HIDDEN | ITEM_LOCKED, ITEM_LOCKED, 1.0f},
      {"hide", &CObjectsBase::setItemsHide, ITEM_CLICKABLE, ITEM_CLICKABLE | ITEM_HIDDEN, 0.0f},
      {"invert shown", &CObjectsBase::setItemsInvert, 0, ITEM_HIDDEN, 0.0f},
      {"invert hidden", &CObjectsBase::setItemsInvert, ITEM_HIDDEN, 0, 1.0f},
      {"consumed", &CObjectsBase::setItemsConsumed, ITEM_HIDDEN, ITEM_HIDDEN | ITEM_CONSUMED, -1.0f},
      {"locked", &CObjectsBase::setItemsLocked, 0, ITEM_LOCKED, -1.0f},
      {"unlocked", &CObjectsBase::setItemsUnlocked, ITEM_LOCKED | ITEM_CLICKABLE, ITEM_CLICKABLE, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 i = 0; i < 4; ++i) {
      Item(kRoom, i)->m_nState = c.before;
      Item(kRoom, i)->m_fAlpha = 0.5f;
    }
    EXPECT_EQ(Call(kRoom, c.method, {"a, c,unknown"}), SCRIPT_DONE);
    for (u32 i : {0u, 2u}) {
      EXPECT_EQ(Item(kRoom, i)->m_nState, c.after);
      EXPECT_EQ(Item(kRoom, i)->m_fAlpha, c.alpha < 0 ? 0.5f : c.alpha);
    }
    // The items not listed keep their state.
    EXPECT_EQ(Item(kRoom, 1)->m_nState, c.before);
    EXPECT_EQ(Item(kRoom, 3)->m_fAlpha, 0.5f);
  }
}

TEST_F(ItemFunctionsTest, ShowingStopsTheRunningFade) {
  ASSERT_EQ(Call(kRoom, &CObjectsBase::setItemsFade, {"a", "fade_hide"}), SCRIPT_DONE);
  ASSERT_NE(Item(kRoom, 0)->m_nFadeHandle, 0u);
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsShow, {"a"}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 0)->m_nFadeHandle, 0u);
  EXPECT_EQ(m_fades.m_nActive, 0u);
  EXPECT_EQ(Item(kRoom, 0)->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(Item(kRoom, 0)->m_fAlpha, 1.0f);
}

TEST_F(ItemFunctionsTest, FadesStartOnTheListedItems) {
  // An unknown fade name, or "none", fails before any item changes.
  for (const char* fade : {"none", "fade_nothing", ""}) {
    EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsFade, {"*", fade}), ERR_FAILED);
    EXPECT_EQ(m_fades.m_nActive, 0u);
  }
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsFade, {"a,b", "fade_hide"}), SCRIPT_DONE);
  EXPECT_EQ(m_fades.m_nActive, 2u);
  EXPECT_NE(Item(kRoom, 0)->m_nFadeHandle, 0u);
  EXPECT_NE(Item(kRoom, 1)->m_nFadeHandle, 0u);
  EXPECT_EQ(Item(kRoom, 0)->m_nFadeSpec, 0u);  // only the waiting form sets the click fade
  EXPECT_TRUE(LiveCommands().empty());
  RunFades();
  EXPECT_NE(Item(kRoom, 0)->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(Item(kRoom, 2)->m_nState & ITEM_HIDDEN, 0u);

  // An item of another object fades in its own object.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsFade, {"@menu@y", "fade_hide"}), SCRIPT_DONE);
  const CItemEase* fade = m_fades.GetFade(Item(kMenu, 1)->m_nFadeHandle);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->m_nObjectIndex, kMenu);
  EXPECT_EQ(fade->m_nElementIndex, 1u);
  RunFades();
  EXPECT_NE(Item(kMenu, 1)->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(Item(kRoom, 1)->m_nState & ITEM_HIDDEN, ITEM_HIDDEN);  // from the first fade only
  EXPECT_EQ(Item(kMenu, 0)->m_nState & ITEM_HIDDEN, 0u);

  // The waiting show, hide and invert take only the object's own items: the walk stops at the
  // other object's item, the items before it fade and no command is made.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_setItemsShow, {"a,@menu@x,b"}), ERR_FAILED);
  EXPECT_NE(Item(kRoom, 0)->m_nFadeHandle, 0u);
  EXPECT_EQ(Item(kRoom, 1)->m_nFadeHandle, 0u);
  EXPECT_EQ(Item(kMenu, 0)->m_nFadeHandle, 0u);
  EXPECT_TRUE(LiveCommands().empty());
}

// The waiting fades resume the call once, when the manager has no fade left running.
TEST_F(ItemFunctionsTest, WaitingFadesResumeOnceWhenEveryFadeEnded) {
  struct Case {
    const char* name;
    Method method;
    std::vector<Arg> args;
    bool hiddenAfter;
    u32 fadeSpec;
  } cases[] = {
      {"_setItemsFade", &CObjectsBase::_setItemsFade, {"a,b", "fade_hide"}, true, FADE_HIDE},
      {"_setItemsHide", &CObjectsBase::_setItemsHide, {"a,b"}, true, 0},
      {"_setItemsShow", &CObjectsBase::_setItemsShow, {"a,b"}, false, 0},
      {"_setItemsInvert", &CObjectsBase::_setItemsInvert, {"a,b"}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_recorder.completions.clear();
    for (u32 i = 0; i < 4; ++i) {
      Item(kRoom, i)->m_nState = 0;
      Item(kRoom, i)->m_fAlpha = 1.0f;
      Item(kRoom, i)->m_nFadeSpec = 0;
    }
    ASSERT_EQ(Call(kRoom, c.method, c.args), SCRIPT_SUSPEND);
    ExpectOneResumeCommand(0);
    EXPECT_EQ(Item(kRoom, 0)->m_nFadeSpec, c.fadeSpec);
    EXPECT_TRUE(m_recorder.completions.empty());
    RunFades();
    ASSERT_EQ(m_recorder.completions.size(), 1u);
    EXPECT_EQ(m_recorder.completions[0], (std::vector<u32>{kRoom, 0, 0, 0}));
    EXPECT_EQ((Item(kRoom, 1)->m_nState & ITEM_HIDDEN) != 0, c.hiddenAfter);
    m_fades.Update();
    EXPECT_EQ(m_recorder.completions.size(), 1u);
    EXPECT_TRUE(LiveCommands().empty());
  }
  // A list that names no item still waits (for whatever else is fading).
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_setItemsShow, {"unknown"}), SCRIPT_SUSPEND);
  ExpectOneResumeCommand(0);
  // An unknown fade name makes no command.
  m_fades.Update();
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_setItemsFade, {"a", "none"}), ERR_FAILED);
  EXPECT_TRUE(LiveCommands().empty());
}

TEST_F(ItemFunctionsTest, HintableFlag) {
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsHintable, {"a,b", 1u}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 0)->m_nState, 0x100u);
  EXPECT_EQ(Item(kRoom, 1)->m_nState, 0x100u);
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsHintable, {"b", 0u}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 1)->m_nState, 0u);
}

// Restrictions: every required bit set and no other tested bit set. "showed" tests the hidden
// bit without requiring it.
TEST_F(ItemFunctionsTest, CountsItemsByState) {
  // a shown, b hidden, c consumed and shown, d consumed and hidden.
  Item(kRoom, 1)->m_nState = ITEM_HIDDEN;
  Item(kRoom, 2)->m_nState = ITEM_CONSUMED;
  Item(kRoom, 3)->m_nState = ITEM_CONSUMED | ITEM_HIDDEN;
  struct Case {
    const char* items;
    const char* restrictions;
    const char* op;
    i32 status;
    u32 value;
  } cases[] = {
      {"*", "none", "count", SCRIPT_DONE, 4},
      {"*", "showed", "count", SCRIPT_DONE, 2},
      {"*", "hidden", "count", SCRIPT_DONE, 2},
      {"*", "consumed", "count", SCRIPT_DONE, 2},
      {"*", "showed,consumed", "count", SCRIPT_DONE, 1},
      {"*", "consumed, hidden", "count", SCRIPT_DONE, 1},
      {"a,c", "showed", "and", SCRIPT_DONE, 1},
      {"a,b", "showed", "and", SCRIPT_DONE, 0},
      {"a,b", "showed", "or", SCRIPT_DONE, 1},
      {"b,d", "showed", "or", SCRIPT_DONE, 0},
      {"unknown", "none", "and", SCRIPT_DONE, 0},
      {"unknown", "none", "or", SCRIPT_DONE, 0},
      {"*", "", "count", ERR_FAILED, 0},
      {"*", ",, ", "count", ERR_FAILED, 0},
      {"*", "showed,,", "count", SCRIPT_DONE, 2},
      {"*", "visible", "count", ERR_FAILED, 0},
      {"*", "none", "sum", ERR_FAILED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.items) + " / " + c.restrictions + " / " + c.op);
    u32 value = 0;
    EXPECT_EQ(Call(kRoom, &CObjectsBase::getItemsCount, {c.items, c.restrictions, c.op}, &value), c.status);
    if (c.status == SCRIPT_DONE) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(ItemFunctionsTest, ItemGroups) {
  // The owner must be an item of the object.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemGroup, {"unknown", "b"}), ERR_FAILED);
  ASSERT_EQ(Call(kRoom, &CObjectsBase::setItemGroup, {"a", "b,c"}), SCRIPT_DONE);
  ElementInfo* a = Item(kRoom, 0);
  ASSERT_EQ(a->m_nGroupCount, 2u);
  EXPECT_EQ(a->m_pGroup[0], 1u);
  EXPECT_EQ(a->m_pGroup[1], 2u);
  EXPECT_EQ(Item(kRoom, 1)->m_bGrouped, 1);
  // The owner may set its group again: members that stay keep their mark, the others lose it.
  ASSERT_EQ(Call(kRoom, &CObjectsBase::setItemGroup, {"a", "c,d"}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 1)->m_bGrouped, 0);
  EXPECT_EQ(Item(kRoom, 2)->m_bGrouped, 1);
  EXPECT_EQ(Item(kRoom, 3)->m_bGrouped, 1);
  // A member of another item's group cannot join: the call fails and nothing changes.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemGroup, {"b", "a,d"}), ERR_FAILED);
  EXPECT_EQ(Item(kRoom, 1)->m_nGroupCount, 0u);
  EXPECT_EQ(Item(kRoom, 0)->m_bGrouped, 0);
  // An empty list leaves the owner without a group.
  ASSERT_EQ(Call(kRoom, &CObjectsBase::setItemGroup, {"a", ""}), SCRIPT_DONE);
  EXPECT_EQ(a->m_nGroupCount, 0u);
  EXPECT_EQ(a->m_pGroup, nullptr);
  EXPECT_EQ(Item(kRoom, 3)->m_bGrouped, 0);
}

TEST_F(ItemFunctionsTest, ScoresAndTextColours) {
  struct Score {
    i32 before;
    const char* op;
    f32 value;
    i32 after;
  } scores[] = {
      {-1, "", 10.0f, 10},             // no score yet counts as 0
      {-1, "add_score", 10.9f, 10},
      {5, "add_score", -2.5f, 3},
      {7, "mul_score", 2.9f, 14},
      {-1, "mul_score", 3.0f, 0},
      {7, "set", 4.0f, 4},
      {2000000000, "add_score", 2000000000.0f, 2147483647},
      {5, "add_score", NAN, 5},
      {5, "set", -1e30f, -2147483647},
  };
  for (const Score& c : scores) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.before));
    Item(kRoom, 1)->m_nNumberValue = c.before;
    // The number overlay itself is not drawn yet; the score is what the call keeps.
    Call(kRoom, &CObjectsBase::setItemTextScore, {"b", c.op, c.value, 1.0f});
    EXPECT_EQ(Item(kRoom, 1)->m_nNumberValue, c.after);
  }
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemTextScore, {"unknown", "", 1.0f, 1.0f}), SCRIPT_DONE);
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_setItemTextScore, {"b", "", 1.0f, 1.0f}), SCRIPT_DONE);

  struct Colour {
    const char* text;
    u32 color;
    u8 set;
  } colours[] = {
      {"0xFF10a0Bc", 0xFF10A0BC, 1}, {"default", 0, 0}, {"", 0, 0},
      {"0x1234567", 0, 1},           {"0x12345678x", 0, 1}, {"1x12345678", 0, 1}, {"0x1234567g", 0, 1},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.text);
    Item(kRoom, 0)->m_nTextColor = 0x55;
    EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsTextColor, {"a", c.text}), SCRIPT_DONE);
    EXPECT_EQ(Item(kRoom, 0)->m_nTextColor, c.color);
    EXPECT_EQ(Item(kRoom, 0)->m_bTextColor, c.set);
  }
  // "" removes the text of the item.
  Item(kRoom, 0)->m_nTextId = 3;
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsText, {"a", ""}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 0)->m_nTextId, -1);
}

// ---- Clicks, drags and turns ----

TEST_F(ItemFunctionsTest, WaysOfActingOnAnItemExcludeEachOther) {
  constexpr u32 all = ITEM_CONSUMED | ITEM_ROTATABLE | ITEM_DRAG_AND_DROP | ITEM_DRAGGABLE | ITEM_CLICKABLE |
                      ITEM_HIDDEN | ITEM_LOCKED;
  struct Case {
    const char* name;
    Method method;
    std::vector<Arg> args;
    u32 after;
    u32 fadeSpec;
  } cases[] = {
      {"clickable", &CObjectsBase::setItemsClickable, {"a", "fade_hide"}, ITEM_CLICKABLE | ITEM_HIDDEN | ITEM_LOCKED, FADE_HIDE},
      {"clickable, no fade", &CObjectsBase::setItemsClickable, {"a", "none"}, ITEM_CLICKABLE | ITEM_HIDDEN | ITEM_LOCKED, 0},
      {"draggable", &CObjectsBase::setItemsDraggable, {"a", "fade_velocity", 0.5f}, ITEM_DRAGGABLE | ITEM_HIDDEN | ITEM_LOCKED, 0x80},
      {"one draggable", &CObjectsBase::setItemDraggable, {"a", "superposition", "", ""}, ITEM_DRAGGABLE | ITEM_HIDDEN | ITEM_LOCKED, 0x100},
      {"rotable", &CObjectsBase::setItemsRotable, {"a", "fade_hide"}, ITEM_ROTATABLE | ITEM_HIDDEN | ITEM_LOCKED, 0x55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Item(kRoom, 0)->m_nState = all;
    Item(kRoom, 0)->m_nFadeSpec = 0x55;
    EXPECT_EQ(Call(kRoom, c.method, c.args), SCRIPT_DONE);
    EXPECT_EQ(Item(kRoom, 0)->m_nState, c.after);
    EXPECT_EQ(Item(kRoom, 0)->m_nFadeSpec, c.fadeSpec);
  }
}

TEST_F(ItemFunctionsTest, WaitForAClickOnAnItemResumesOnce) {
  // No item: nothing to wait for.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_waitItemClicked, {"unknown", "none"}), ERR_FAILED);
  EXPECT_TRUE(LiveCommands().empty());

  Item(kRoom, 2)->m_nState = ITEM_CONSUMED;
  ASSERT_EQ(Call(kRoom, &CObjectsBase::_waitItemClicked, {"c,d", "fade_hide"}), SCRIPT_SUSPEND);
  ExpectOneResumeCommand(1);
  EXPECT_EQ(Item(kRoom, 2)->m_nState, ITEM_CLICKABLE);
  EXPECT_EQ(Item(kRoom, 2)->m_nFadeSpec, FADE_HIDE);
  EXPECT_EQ(Item(kRoom, 3)->m_nState, 0u);  // only the first item
  CObjectsBase* room = Object(kRoom);
  ASSERT_NE(room->m_ppItemClickedWaiters, nullptr);
  CCommandList* list = room->m_ppItemClickedWaiters[2];
  ASSERT_NE(list, nullptr);
  // A click on the item completes its list: the call resumes, once.
  list->CompleteAll(1, kRoom, 2);
  list->CompleteAll(1, kRoom, 2);
  ASSERT_EQ(m_recorder.completions.size(), 1u);
  EXPECT_EQ(m_recorder.completions[0], (std::vector<u32>{kRoom, 1, kRoom, 2}));
  EXPECT_TRUE(LiveCommands().empty());

  // An item of another object: that object reports the click, this object's call resumes.
  ASSERT_EQ(Call(kRoom, &CObjectsBase::_waitItemClicked, {"@menu@y", "none"}), SCRIPT_SUSPEND);
  EXPECT_EQ(Item(kMenu, 1)->m_nState, ITEM_CLICKABLE);
  ASSERT_NE(Object(kMenu)->m_ppItemClickedWaiters, nullptr);
  ASSERT_NE(Object(kMenu)->m_ppItemClickedWaiters[1], nullptr);
  Object(kMenu)->m_ppItemClickedWaiters[1]->CompleteAll(1, kMenu, 1);
  ASSERT_EQ(m_recorder.completions.size(), 2u);
  EXPECT_EQ(m_recorder.completions[1], (std::vector<u32>{kRoom, 1, kMenu, 1}));
}

// A drop rule names its targets with an item list, items of other objects included; the
// waiting form resumes with the drag and drop manager's next accepted drop.
TEST_F(ItemFunctionsTest, DropRulesNameTheirTargetsByList) {
  CDragDropManager drops(s);
  ASSERT_EQ(drops.Load(), 0);
  m_world.m_pDragDropManager = &drops;
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemDroppable, {"unknown", "b", "consume_src", "", ""}), ERR_FAILED);
  ASSERT_EQ(Call(kRoom, &CObjectsBase::_setItemDroppable, {"a", "b,@menu@x", "consume_src", "", ""}), SCRIPT_SUSPEND);
  const ElementInfo* a = Item(kRoom, 0);
  EXPECT_NE(a->m_nDropRule, 0u);
  EXPECT_EQ(a->m_nState & (ITEM_DRAGGABLE | ITEM_DRAG_AND_DROP), ITEM_DRAGGABLE | ITEM_DRAG_AND_DROP);
  EXPECT_NE(Item(kRoom, 1)->m_nState & ITEM_DROP_TARGET, 0u);
  EXPECT_NE(Item(kMenu, 0)->m_nState & ITEM_DROP_TARGET, 0u);
  EXPECT_EQ(Item(kRoom, 2)->m_nState & ITEM_DROP_TARGET, 0u);
  ExpectOneResumeCommand(0);
  ASSERT_NE(drops.m_pCommands, nullptr);
  EXPECT_EQ(drops.m_pCommands->m_nHandles, 1u);
  m_world.m_pDragDropManager = nullptr;
  drops.Release();
}

// The mouse mode frees or holds the scene's camera; timers call a function of the object or
// resume the waiting call.
TEST_F(ItemFunctionsTest, MouseModeAndTimers) {
  const struct {
    const char* word;
    i32 status;
    u32 mode;
  } words[] = {{"free", SCRIPT_DONE, 0}, {"none", ERR_FAILED, 0}, {"lock", SCRIPT_DONE, 1}, {"flashlight", ERR_FAILED, 1}};
  for (const auto& w : words) {
    SCOPED_TRACE(w.word);
    EXPECT_EQ(Call(kRoom, &CObjectsBase::setMouseConfig, {w.word}), w.status);
    EXPECT_EQ(Object(kRoom)->m_nMouseMode, w.mode);
  }

  EXPECT_EQ(Call(kRoom, &CObjectsBase::onTimerFunction, {"blink", "on", "single", 0.5f}), ERR_FAILED) << "no timers";
  CTimerManager timers(s);
  m_world.m_pTimerManager = &timers;
  ASSERT_EQ(Call(kRoom, &CObjectsBase::onTimerFunction, {"blink", "on", "whatever", 0.5f}), SCRIPT_DONE);
  ASSERT_EQ(timers.Count(), 1u);
  const TimerRecord* t = timers.First();
  EXPECT_STREQ(t->function, "blink");
  EXPECT_STREQ(t->parameter, "on");
  EXPECT_EQ(t->mode, static_cast<u32>(TIMER_SINGLE_RESUME));  // an unknown mode name
  EXPECT_EQ(t->context, TIMER_FUNCTION_CONTEXT);
  EXPECT_FLOAT_EQ(t->remaining, 15.0f);  // frame units of 1/30 s
  EXPECT_EQ(t->owner, kRoom);

  Object(kRoom)->m_pScript = nullptr;
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_waitSeconds, {2.0f}), ERR_FAILED) << "no script to resume";
  m_world.m_pTimerManager = nullptr;
  timers.Release();
}

TEST_F(ItemFunctionsTest, ClickThatLoadsAnObject) {
  for (u32 index : {kMenu, kPuzzle}) {
    ASSERT_EQ(m_commands.AddCommand(index, 1, 1, COMMAND_PERMANENT, 0, 0, &Object(index)->m_hLevelChange), 0);
  }
  struct Case {
    const char* target;
    i32 status;
  } cases[] = {{"menu", SCRIPT_DONE}, {"puzzle", SCRIPT_DONE}, {"options", ERR_FAILED}, {"nowhere", ERR_FAILED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Item(kRoom, 0)->m_bClickLoads = 0;
    EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsClickableAndLoad, {"a", c.target}), c.status);
    EXPECT_EQ(Item(kRoom, 0)->m_bClickLoads, c.status == SCRIPT_DONE ? 1 : 0);
  }
  // Only the object's own items load.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsClickableAndLoad, {"@menu@x", "puzzle"}), ERR_FAILED);
  EXPECT_EQ(Item(kMenu, 0)->m_bClickLoads, 0);
  CCommandList* list = Object(kRoom)->m_ppItemClickedWaiters[0];
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->m_nHandles, 2u);
  EXPECT_EQ(Item(kRoom, 0)->m_nState, ITEM_CLICKABLE);
  EXPECT_EQ(Item(kRoom, 0)->m_nFadeSpec, 0u);
  // Removing the click bindings ends the level change on click.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::onItemsClickNull, {"a"}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 0)->m_bClickLoads, 0);
  for (u32 i = 0; i < list->m_nHandles; ++i) EXPECT_EQ(list->m_pHandles[i].serial, 0u);
}

TEST_F(ItemFunctionsTest, DraggableItems) {
  // A grid step that is not a finite fraction is refused before anything changes.
  for (f32 snap : {NAN, INFINITY, -0.25f}) {
    EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsDraggable, {"a", "fade_velocity_looped_x", snap}), ERR_FAILED);
    EXPECT_EQ(Item(kRoom, 0)->m_nState, 0u);
  }
  // The step is kept for looped fades only.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsDraggable, {"a", "fade_velocity", 0.25f}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 0)->m_fGridStep, 0.0f);
  EXPECT_EQ(Item(kRoom, 0)->m_vDragOffset[0], 0.0f);
  // A looped item starts at a random place, snapped and wrapped.
  for (u32 round = 0; round < 20; ++round) {
    ASSERT_EQ(Call(kRoom, &CObjectsBase::setItemsDraggable, {"b", "fade_velocity_looped_x", 0.25f}), SCRIPT_DONE);
    const ElementInfo* b = Item(kRoom, 1);
    EXPECT_EQ(b->m_fGridStep, 0.25f);
    EXPECT_EQ(b->m_nFadeSpec, 0xB0u);
    const f32 x = b->m_vDragOffset[0];
    EXPECT_TRUE(std::isfinite(x));
    // Wrapped back within half of a third of the width.
    EXPECT_LE(std::fabs(x), 100.0f / 6.0f + 1e-3f) << x;
    EXPECT_EQ(b->m_vDragOffset[1], 0.0f);
  }
  // An item of size 0 neither loops nor snaps for ever.
  Item(kRoom, 2)->m_fWidth = 0.0f;
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsDraggable, {"c", "fade_velocity_looped_x", 0.25f}), SCRIPT_DONE);
}

TEST_F(ItemFunctionsTest, OneDraggableItemWithImageAndProxy) {
  struct Case {
    const char* image;
    const char* proxy;
    i32 status;
    i32 imageItem, proxyItem;
  } cases[] = {
      {"b", "c", SCRIPT_DONE, 1, 2},
      {"a", "a", SCRIPT_DONE, -1, -1},  // the item itself is none
      {"zz", "zz", SCRIPT_DONE, -1, -1},
      {"b", "", SCRIPT_DONE, 1, -1},
      {"b", "b", ERR_FAILED, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + "/" + c.proxy);
    Item(kRoom, 0)->m_nDragImage = Item(kRoom, 0)->m_nDragProxy = 7;
    EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemDraggable, {"a", "none", c.image, c.proxy}), c.status);
    EXPECT_EQ(Item(kRoom, 0)->m_nDragImage, c.imageItem);
    EXPECT_EQ(Item(kRoom, 0)->m_nDragProxy, c.proxyItem);
  }
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemDraggable, {"unknown", "none", "", ""}), ERR_FAILED);
}

TEST_F(ItemFunctionsTest, WaitForEvents) {
  struct Case {
    u32 object;
    const char* event;
    i32 status;
    bool command;
  } cases[] = {
      {kRoom, "finished", ERR_FAILED, false},     // the scene has no game to finish
      {kPuzzle, "finished", SCRIPT_SUSPEND, false},  // the level resumes it itself
      {kMenu, "finished", ERR_FAILED, false},
      {kRoom, "clicked", SCRIPT_SUSPEND, true},
      {kRoom, "dragged", SCRIPT_SUSPEND, true},
      {kRoom, "turned", SCRIPT_SUSPEND, true},
      {kRoom, "pressed", ERR_FAILED, false},
      {kRoom, "", ERR_FAILED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(Call(c.object, &CObjectsBase::_waitForEvent, {c.event}), c.status);
    EXPECT_EQ(LiveCommands().size(), c.command ? 1u : 0u);
    if (c.command) ExpectOneResumeCommand(1);
    m_commands.Release();
  }
  // A turn of any item of the object resumes "_waitItemTurned".
  ASSERT_EQ(Call(kRoom, &CObjectsBase::_waitItemTurned, {"d", ""}), SCRIPT_SUSPEND);
  EXPECT_EQ(Item(kRoom, 3)->m_nState, ITEM_ROTATABLE);
  ExpectOneResumeCommand(1);
  ASSERT_NE(Object(kRoom)->m_pTurnedWaiters, nullptr);
  Object(kRoom)->m_pTurnedWaiters->CompleteAll(1, kRoom, 1);
  EXPECT_EQ(m_recorder.completions.size(), 1u);
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_waitItemTurned, {"", ""}), ERR_FAILED);
}

// ---- Positions and animations ----

TEST_F(ItemFunctionsTest, ItemsAtRestOnANamedPosition) {
  Item(kRoom, 1)->m_nCurrentPosition = 1;
  Item(kRoom, 2)->m_nCurrentPosition = 1;
  Item(kRoom, 2)->m_vDragOffset[0] = 0.5f;  // being dragged
  Item(kRoom, 3)->m_nCurrentPosition = 1;
  Item(kRoom, 3)->m_vMoveOffset[1] = -1.0f;  // moving
  struct Case {
    const char* items;
    const char* name;
    i32 status;
  } cases[] = {
      {"a", "default", SCRIPT_DONE},   {"b", "open", SCRIPT_DONE},        {"a,b", "default", SCRIPT_DONE_NOVALUE},
      {"c", "open", SCRIPT_DONE_NOVALUE}, {"d", "open", SCRIPT_DONE_NOVALUE}, {"a", "closed", SCRIPT_DONE_NOVALUE},
      {"", "open", SCRIPT_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.items) + "@" + c.name);
    EXPECT_EQ(Call(kRoom, &CObjectsBase::isItemsPosition, {c.items, c.name}), c.status);
  }
}

// Moves and scalings to named rows: "none" jumps, a curve eases and the waiting forms resume
// once when the manager has nothing left running.
TEST_F(ItemFunctionsTest, MovesAndScalingsToNamedRows) {
  struct Case {
    const char* name;
    Method method;
    std::vector<Arg> args;
    i32 status;
    u32 moves, scalings;  // running after the call
  } cases[] = {
      {"jump", &CObjectsBase::setItemsPosition, {"a,b", "open", "none", 1.0f}, SCRIPT_DONE, 0, 0},
      {"move", &CObjectsBase::setItemsPosition, {"a,b", "open", "outQuad", 1.0f}, SCRIPT_DONE, 2, 0},
      {"unknown curve", &CObjectsBase::setItemsPosition, {"a", "open", "outquad", 1.0f}, ERR_FAILED, 0, 0},
      {"unknown row", &CObjectsBase::setItemsPosition, {"a", "shut", "linear", 1.0f}, ERR_FAILED, 0, 0},
      {"wait jump", &CObjectsBase::_setItemsPosition, {"a", "default", "none", 1.0f}, SCRIPT_DONE, 0, 0},
      {"wait move", &CObjectsBase::_setItemsPosition, {"a", "open", "linear", 1.0f}, SCRIPT_SUSPEND, 1, 0},
      {"scale jump", &CObjectsBase::setItemsScale, {"c", "big", "none", 1.0f}, SCRIPT_DONE, 0, 0},
      {"scale", &CObjectsBase::setItemsScale, {"c,d", "big", "inEaseOutBack", 0.5f}, SCRIPT_DONE, 0, 2},
      {"scale unknown row", &CObjectsBase::setItemsScale, {"c", "huge", "linear", 0.5f}, ERR_FAILED, 0, 0},
      {"wait scale", &CObjectsBase::_setItemsScale, {"c", "big", "linear", 0.5f}, SCRIPT_SUSPEND, 0, 1},
      {"wait scale jump", &CObjectsBase::_setItemsScale, {"c", "default", "none", 0.5f}, SCRIPT_DONE, 0, 0},
      {"objects jump", &CObjectsBase::setObjectsPosition, {"room,menu", "aside", "none", 1.0f}, SCRIPT_DONE, 0, 0},
      {"objects move", &CObjectsBase::setObjectsPosition, {"room,menu", "aside", "linear", 1.0f}, SCRIPT_DONE, 2, 0},
      {"wait objects", &CObjectsBase::_setObjectsPosition, {"menu", "default", "outSin", 1.0f}, SCRIPT_SUSPEND, 1, 0},
      {"objects unknown row", &CObjectsBase::_setObjectsPosition, {"menu", "far", "outSin", 1.0f}, ERR_FAILED, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_recorder.completions.clear();
    EXPECT_EQ(Call(kRoom, c.method, c.args), c.status);
    EXPECT_EQ(m_moves.m_nActive, c.moves);
    EXPECT_EQ(m_scalings.m_nActive, c.scalings);
    if (c.status == SCRIPT_SUSPEND) ExpectOneResumeCommand(0);
    for (u32 frame = 0; frame < 100; ++frame) {
      m_moves.Update();
      m_scalings.Update();
    }
    EXPECT_EQ(m_recorder.completions.size(), c.status == SCRIPT_SUSPEND ? 1u : 0u);
    EXPECT_TRUE(LiveCommands().empty());
  }
  // Where the rows left the items and objects.
  EXPECT_EQ(Item(kRoom, 1)->m_nCurrentPosition, 1u);
  EXPECT_EQ(Item(kRoom, 0)->m_nCurrentPosition, 1u);
  EXPECT_EQ(Item(kRoom, 3)->m_nCurrentScale, 1u);
  EXPECT_EQ(Item(kRoom, 2)->m_nCurrentScale, 0u);
  EXPECT_EQ(Object(kRoom)->m_nCurrentConstructPosition, 1u);
  EXPECT_EQ(Object(kMenu)->m_nCurrentConstructPosition, 0u);
}

TEST_F(ItemFunctionsTest, FixedAnswers) {
  struct Case {
    Method method;
    std::vector<Arg> args;
    i32 status;
  } cases[] = {
      {&CObjectsBase::setItemsRotation, {"a", "default", "linear", 1.0f}, ERR_FAILED},
      {&CObjectsBase::_setItemsRotation, {"a", "default", "linear", 1.0f}, ERR_FAILED},
      {&CObjectsBase::_waitItemRotation, {"a", "default"}, ERR_FAILED},
      {&CObjectsBase::_waitItemScale, {"a", "default"}, ERR_FAILED},
      {&CObjectsBase::_waitItemPosition, {"a", "default"}, SCRIPT_DONE},
      {&CObjectsBase::_waitItemAnimation, {"a", "default"}, SCRIPT_DONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(kRoom, c.method, c.args), c.status);
  }
  EXPECT_EQ(Item(kRoom, 0)->m_nState, 0u);
  EXPECT_TRUE(LiveCommands().empty());
}

TEST_F(ItemFunctionsTest, NamedAnimations) {
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsAnimation, {"a,b", "*still"}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 0)->m_nCurrentAnimation, 1u);
  EXPECT_EQ(Item(kRoom, 1)->m_bAnimation[1], 1);  // looping
  EXPECT_EQ(Item(kRoom, 1)->m_bAnimation[0], 0);
  // An unknown row fails at the item that lacks it.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsAnimation, {"a", "walk"}), ERR_FAILED);
  // The waiting form waits for the first item's animation end, reported by its object.
  EXPECT_EQ(Call(kRoom, &CObjectsBase::_setItemsAnimation, {"unknown", "default"}), SCRIPT_DONE);
  ASSERT_EQ(Call(kRoom, &CObjectsBase::_setItemsAnimation, {"c,d", "default"}), SCRIPT_SUSPEND);
  ExpectOneResumeCommand(1);
  EXPECT_EQ(Item(kRoom, 2)->m_nCurrentAnimation, 0u);
  EXPECT_EQ(Item(kRoom, 2)->m_bAnimation[0], 1);
  CCommandList* list = Object(kRoom)->m_ppItemAnimationWaiters[2];
  ASSERT_NE(list, nullptr);
  list->CompleteAll(1, kRoom, 2);
  EXPECT_EQ(m_recorder.completions.size(), 1u);
  EXPECT_EQ(Call(kRoom, &CObjectsBase::setItemsAnimationRandom, {"a"}), SCRIPT_DONE);
  EXPECT_EQ(Item(kRoom, 0)->m_bAnimation[2], 1);
}

}  // namespace
