// The fade manager on a headless game world: one object of six items, a command table whose
// completions are recorded, and the null renderer for the transition shader's support.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "Eases/FadeItemEase.h"
#include "Managers/FadeManager.h"
#include "World/GameServices.h"
#include "Seekwell/ManagerWorld.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Eases/TransitionFadeItemEase.h"
#include "Eases/VelocityFadeItemEase.h"
#include "Eases/VelocityLoopedFadeItemEase.h"

namespace {

// Runs a fade manager over one object and checks two sides of it: what the items show (alpha,
// hidden bit, draw order) and what the manager keeps (slots, waiting commands, saved bytes).
// AddFade turns flag bits into an ease in a numbered slot, or changes the item at once and returns
// 0. Update steps the running eases, and the call that leaves none running also completes the
// waiting commands. The state tests write chunks field by field, give them to LoadState and
// compare whole saved images, so a partly applied load would show.
constexpr u32 kFadeItems = 6;

// Little-endian bytes of a chunk's data.
struct FadeBytes {
  // The writers copy the value's bytes in host order and return the struct, so a chain of calls
  // lists the fields in the order they lie in the chunk. Fade gives 4 + 4 + 1 + 4 + 1 = 14 bytes
  // and leaves the kind word before it to the caller. Transition writes its kind itself, then 13
  // bytes, as it has no show byte.
  FadeBytes& U32(u32 v) { return Raw(&v, 4); }
  FadeBytes& U8(u8 v) { return Raw(&v, 1); }
  FadeBytes& F32(f32 v) { return Raw(&v, 4); }
  FadeBytes& Raw(const void* p, size_t n) {
    data.insert(data.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  // A CFadeItemEase record: object, element, done, speed, show.
  FadeBytes& Fade(u32 object, u32 element, u8 show) { return U32(object).U32(element).U8(0).F32(2.0f).U8(show); }
  // One slot of a CTransitionFadeItemEase (kind 4): object, element, done, speed.
  FadeBytes& Transition(u32 object, u32 element) { return U32(4).U32(object).U32(element).U8(0).F32(2.0f); }
  std::vector<u8> data;
};

// The saved image serves as a snapshot: two equal images mean that slots, records and waiting
// handles agree, without comparing field by field.
std::vector<u8> SavedFades(CFadeManager& fades) {
  return SavedState(fades, FADE_MANAGER_CHUNK);
}

// The world base is constructed before the members, so m_world can already supply the shared infos
// to m_fades. The manager is loaded in SetUp, not in its constructor.
class FadeManagerTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(1);
    // StopElementFade is called on the object without a manager argument, so the world has to know
    // this one.
    m_world.m_pFadeManager = &m_fades;
    m_object = new ManagedTestObject(s, 0);
    PlaceObject(m_object, kFadeItems);
    // Every item starts visible and opaque, with draw position i showing item i. Tests that need a
    // hidden item set the state themselves before adding a fade.
    for (u32 i = 0; i < kFadeItems; ++i) {
      Item(i)->m_nDrawIndex = i;
      Item(i)->m_fAlpha = 1.0f;
    }
    // Load has to come before waiting commands are added, because it creates the command list.
    // With no transitions section supplied here it leaves 0.5 seconds and a ratio of 2, and the
    // speed expected of a transition below relies on that ratio.
    ASSERT_EQ(m_fades.Load(), 0);
    EXPECT_EQ(m_fades.m_fDefaultFadeSeconds, 0.5f);
    EXPECT_EQ(m_fades.m_fTransitionRatio, 2.0f);
  }
  // The manager is released while the engine and world still exist. The engine is there only if a
  // test asked for it, and the world's pointer is cleared after the delete so that DetachWorld
  // does not meet a dangling one.
  void TearDown() override {
    EXPECT_EQ(m_fades.Release(), 0);
    EXPECT_EQ(m_fades.m_pCommands, nullptr);
    if (m_engine) {
      m_engine->Release();
      delete m_engine;
      m_world.m_p3DEngine = nullptr;
    }
    DetachWorld();
    m_world.m_pFadeManager = nullptr;
  }
  ElementInfo* Item(u32 i) { return m_object->GetElement(i); }
  // The null engine is made on the first call and stays until TearDown. Later calls change just
  // the support flag of its device, so a test can switch shaders on and off between cases.
  void UseShaderRenderer(bool supported) {
    if (!m_engine) {
      m_engine = new C3DEngineNULL(s);
      m_world.m_p3DEngine = m_engine;
      ASSERT_EQ(m_engine->Load(nullptr), 0);
    }
    m_engine->Device()->bShaderSupported = supported;
  }
  // A script waiting for the fades: its handle in the manager's shared list.
  void AddWaitingScript() {
    // The command table comes first because it fills in the handle that the fade manager is then
    // given. A failed assertion here leaves this helper but not the calling test.
    CommandHandle handle{};
    ASSERT_EQ(m_commands.AddCommand(0, 3, 0, 77, 77, 0, &handle), 0);
    ASSERT_EQ(m_fades.AddCommand(&handle), 0);
  }

  CFadeManager m_fades{m_world.m_pSharedInfos};
  C3DEngineNULL* m_engine = nullptr;
  ManagedTestObject* m_object = nullptr;
};

TEST_F(FadeManagerTest, LoadReadsTheTransitionsSection) {
  const char text[] = "[TRANSITIONS]\nDEFAULT_FADE_SECONDS=1.25\nDEFAULT_TRANSITION_RATIO_SECONDS=3\n";
  // The length leaves out the terminating zero of the array, so the parser sees text alone.
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(text), sizeof(text) - 1, 0);
  CUtilsParameters* kept = s->m_pParametersApp;
  s->m_pParametersApp = &app;
  CFadeManager fades(s);
  EXPECT_EQ(fades.Load(), 0);
  // The parameters live on this test's stack, so the former pointer goes back right after Load,
  // before any assertion that could leave the test early.
  s->m_pParametersApp = kept;
  EXPECT_EQ(fades.m_fDefaultFadeSeconds, 1.25f);
  EXPECT_EQ(fades.m_fTransitionRatio, 3.0f);
  ASSERT_NE(fades.m_pCommands, nullptr);
  EXPECT_EQ(fades.Release(), 0);
  EXPECT_EQ(fades.m_pCommands, nullptr);
}

// The same names go through two tables, one for items and one for drags, and a name foreign to a
// table gives 0. The values are sums of bits: force_show is 0x8 + 0x1 = 0x9, fade_hide_velocity is
// 0x80 + 0x2 = 0x82, and the looped pair are 0x80 + 0x10 plus 0x20 for x or 0x40 for y. Matching
// is exact, so other case or a trailing space finds nothing, and a null name is accepted.
TEST_F(FadeManagerTest, NameTables) {
  struct Case {
    const char* name;
    u32 itemFlags, dragFlags;
  } cases[] = {
      {"none", 0, 0},
      {"fade_show", 0x1, 0},
      {"force_show", 0x9, 0},
      {"fade_hide", 0x2, 0x2},
      {"force_hide", 0xA, 0xA},
      {"fade_invert", 0x4, 0},
      {"force_invert", 0xC, 0},
      {"fade_transition", 0x200, 0},
      {"fade_velocity", 0, 0x80},
      {"fade_hide_velocity", 0, 0x82},
      {"fade_velocity_looped_x", 0, 0xB0},
      {"fade_velocity_looped_y", 0, 0xD0},
      {"superposition", 0, 0x100},
      {"FADE_SHOW", 0, 0},
      {"fade_show ", 0, 0},
      {"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(CFadeManager::GetFadeFlags(c.name), c.itemFlags);
    EXPECT_EQ(CFadeManager::GetDragFadeFlags(c.name), c.dragFlags);
  }
}

// The table fixes which bit wins. Show goes before velocity (0x81 is a plain fade), while velocity
// goes before hide (0x82 is a velocity ease that hides). Invert picks the direction opposite to
// the item's present state, and the force bit applies the end state without an ease. A transition
// needs shader support and otherwise becomes a plain hide.
TEST_F(FadeManagerTest, AddFadeDecidesInOrder) {
  enum Start { VISIBLE, HIDDEN };
  enum Shaders { NO_RENDERER, NO_SHADERS, SHADERS };
  struct Case {
    const char* what;
    u32 flags;
    Start start;
    Shaders shaders;
    u32 kind;  // 0: no ease; then the item's state below is checked at once
    u8 show;   // kind 1 and 2: the direction; kind 2: hide; kind 3: axis
    bool hiddenAfter;
    f32 alphaAfter;
  } cases[] = {
      {"force_invert on a hidden item", 0xC, HIDDEN, NO_RENDERER, 0, 0, false, 1.0f},
      {"force_invert on a visible item", 0xC, VISIBLE, NO_RENDERER, 0, 0, true, 0.0f},
      {"fade_invert on a hidden item", 0x4, HIDDEN, NO_RENDERER, 1, 1, true, 0.0f},
      {"fade_invert on a visible item", 0x4, VISIBLE, NO_RENDERER, 1, 0, false, 1.0f},
      {"fade_show", 0x1, HIDDEN, NO_RENDERER, 1, 1, true, 0.0f},
      {"force_show", 0x9, HIDDEN, NO_RENDERER, 0, 0, false, 1.0f},
      {"fade_hide", 0x2, VISIBLE, NO_RENDERER, 1, 0, false, 1.0f},
      {"force_hide", 0xA, VISIBLE, NO_RENDERER, 0, 0, true, 0.0f},
      {"fade_velocity", 0x80, VISIBLE, NO_RENDERER, 2, 0, false, 1.0f},
      {"fade_hide_velocity", 0x82, VISIBLE, NO_RENDERER, 2, 1, false, 1.0f},
      {"fade_velocity_looped_x", 0xB0, VISIBLE, NO_RENDERER, 3, 0, false, 1.0f},
      {"fade_velocity_looped_y", 0xD0, VISIBLE, NO_RENDERER, 3, 1, false, 1.0f},
      {"show wins over velocity", 0x81, HIDDEN, NO_RENDERER, 1, 1, true, 0.0f},
      {"superposition", 0x100, VISIBLE, NO_RENDERER, 0, 0, false, 1.0f},
      {"superposition with other bits", 0x110, VISIBLE, NO_RENDERER, 0, 0, false, 1.0f},
      {"looped bits without velocity", 0x70, VISIBLE, NO_RENDERER, 0, 0, false, 1.0f},
      {"none", 0, VISIBLE, NO_RENDERER, 0, 0, false, 1.0f},
      {"force transition", 0x208, VISIBLE, SHADERS, 0, 0, true, 0.0f},
      {"transition with shaders", 0x200, VISIBLE, SHADERS, 4, 0, false, 1.0f},
      {"transition, renderer without shaders", 0x200, VISIBLE, NO_SHADERS, 1, 0, false, 1.0f},
      {"transition without a renderer", 0x200, VISIBLE, NO_RENDERER, 1, 0, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.shaders != NO_RENDERER) UseShaderRenderer(c.shaders == SHADERS);
    ElementInfo* item = Item(2);
    // The state is set afresh for each case because the fade removed at the end of the previous
    // one has moved the item to its end state. The click fade starts at 0x200 so that a change to
    // 0x2 can be seen.
    item->m_nState = c.start == HIDDEN ? static_cast<u32>(ITEM_HIDDEN) : 0u;
    item->m_fAlpha = c.start == HIDDEN ? 0.0f : 1.0f;
    item->m_nFadeSpec = 0x200;
    // A long fade, so that its first step leaves it running.
    const u32 handle = m_fades.AddFade(c.flags, 10.0f, 0, 2);
    // Handle 0 means that nothing is running: the item was changed at once or left alone, and no
    // slot was used.
    if (c.kind == 0) {
      EXPECT_EQ(handle, 0u);
      EXPECT_EQ(m_fades.m_nActive, 0u);
      EXPECT_EQ((item->m_nState & ITEM_HIDDEN) != 0, c.hiddenAfter);
      EXPECT_EQ(item->m_fAlpha, c.alphaAfter);
    } else {
      // The handle is 1 in every case with an ease, since RemoveAll empties the slots at the end
      // of each round.
      ASSERT_EQ(handle, 1u);
      CItemEase* ease = m_fades.GetFade(handle);
      ASSERT_NE(ease, nullptr);
      EXPECT_EQ(ease->m_nKind, c.kind);
      EXPECT_EQ(ease->m_nObjectIndex, 0u);
      EXPECT_EQ(ease->m_nElementIndex, 2u);
      if (c.kind == 1) {
        EXPECT_EQ(static_cast<CFadeItemEase*>(ease)->m_bShow, c.show);
      }
      if (c.kind == 2) {
        EXPECT_EQ(static_cast<CVelocityFadeItemEase*>(ease)->m_bHide, c.show);
      }
      if (c.kind == 3) {
        EXPECT_EQ(static_cast<CVelocityLoopedFadeItemEase*>(ease)->m_nAxis, c.show);
      }
      if (c.kind == 4) {
        // A transition lasts the given seconds times the ratio: 10 * 2 = 20 seconds, so its speed
        // is 1/20 per second.
        EXPECT_FLOAT_EQ(ease->m_fSpeed, 1.0f / 20.0f);
      }
      // The first step shows in the same frame.
      if (c.kind == 1) {
        // AddFade makes the first step itself; Update has not been called yet. A 10 second fade
        // moves 1/10 per second, and a step of 1/30 second gives 1/300.
        EXPECT_NEAR(item->m_fAlpha, c.show ? 1.0f / 300.0f : 1.0f - 1.0f / 300.0f, 1e-6f);
      }
      if (c.kind == 4) {
        // The same step at half the speed: 1/20 * 1/30 = 1/600.
        EXPECT_NEAR(static_cast<CTransitionFadeItemEase*>(ease)->m_fProgress, 1.0f / 600.0f, 1e-6f);
      }
    }
    // Only the transition's fallback changes the click fade: later clicks are plain hides.
    const bool fallback = c.flags == 0x200 && c.shaders != SHADERS;
    EXPECT_EQ(item->m_nFadeSpec, fallback ? 0x2u : 0x200u);
    m_fades.RemoveAll();
  }
  // An item that does not exist gets nothing.
  EXPECT_EQ(m_fades.AddFade(0x1, 1.0f, 0, kFadeItems), 0u);
  // The world holds one object, so index 1 is one past the end.
  EXPECT_EQ(m_fades.AddFade(0x1, 1.0f, 1, 0), 0u);
}

// A handle is the slot number plus one. A freed slot is given out again before the slot array
// grows, and the lowest free one goes first, so an old handle can come to name a different fade.
TEST_F(FadeManagerTest, HandlesAreSlotsReusedLowestFirst) {
  Item(0)->m_nState = ITEM_HIDDEN;
  EXPECT_EQ(m_fades.AddFade(0x1, 0.1f, 0, 0), 1u);  // 3 frames
  EXPECT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 1), 2u);
  EXPECT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 2), 3u);
  EXPECT_EQ(m_fades.m_nActive, 3u);

  // Remove finishes a fade rather than undoing it: the item takes the state it would have had at
  // the end.
  EXPECT_EQ(m_fades.Remove(2), 0);
  EXPECT_EQ(m_fades.GetFade(2), nullptr);
  EXPECT_EQ(Item(1)->m_fAlpha, 0.0f) << "a removed fade-out leaves its item hidden";
  EXPECT_NE(Item(1)->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 3), 2u);

  // The first fade ends by itself; its slot is the next one given.
  for (u32 frame = 0; frame < 4; ++frame) m_fades.Update();
  // The step made inside AddFade counts too, so four updates are enough for a fade of 0.1 seconds,
  // which is 3 steps of 1/30.
  EXPECT_EQ(m_fades.GetFade(1), nullptr);
  EXPECT_EQ(Item(0)->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(m_fades.m_nActive, 2u);
  EXPECT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 4), 1u);
  // The new fade went into the slot that had ended, so the array still has its three slots.
  EXPECT_EQ(m_fades.m_nSlots, 3u);

  // Handles of no fade are ignored.
  for (u32 handle : {0u, 4u, 0xFFFFFFFFu}) {
    // Slots are numbered from 1, so 0 names none, 4 is one past the last of three, and the largest
    // value must not wrap into range. Remove reports success for all of them and the active count
    // stays.
    EXPECT_EQ(m_fades.GetFade(handle), nullptr);
    EXPECT_EQ(m_fades.Remove(handle), 0);
  }
  EXPECT_EQ(m_fades.m_nActive, 3u);

  // RemoveAll finishes the three running fade-outs, which belong to items 2, 3 and 4, but keeps
  // the slot array for later fades.
  m_fades.RemoveAll();
  EXPECT_EQ(m_fades.m_nActive, 0u);
  EXPECT_EQ(m_fades.m_nSlots, 3u);
  for (u32 i : {2u, 3u, 4u}) EXPECT_EQ(Item(i)->m_fAlpha, 0.0f);
}

// Two fades of different length share one waiting command. The end of the shorter must not wake
// it; the update that ends the last fade must, with no further frame in between.
TEST_F(FadeManagerTest, WaitingScriptsResumeInTheFirstFrameWithoutFades) {
  Item(0)->m_nState = ITEM_HIDDEN;
  Item(0)->m_fAlpha = 0.0f;
  ASSERT_EQ(m_fades.AddFade(0x1, 0.1f, 0, 0), 1u);  // about 3 frames
  ASSERT_EQ(m_fades.AddFade(0x2, 0.2f, 0, 1), 2u);  // about 6 frames
  AddWaitingScript();
  u32 framesWithOneFade = 0;
  // The limit of 20 frames makes a fade that never ends fail the check below instead of hanging
  // the test.
  for (u32 frame = 1; frame <= 20 && m_fades.m_nActive > 0; ++frame) {
    m_fades.Update();
    if (m_fades.m_nActive == 1) ++framesWithOneFade;
    if (m_fades.m_nActive > 0) {
      EXPECT_TRUE(m_recorder.completions.empty()) << "frame " << frame;
    }
  }
  // The fades end about three frames apart. Asking for two leaves room for rounding in the float
  // steps.
  EXPECT_GE(framesWithOneFade, 2u) << "the short fade ended while the long one still ran";
  EXPECT_EQ(m_fades.m_nActive, 0u);
  ASSERT_EQ(m_recorder.completions.size(), 1u);
  EXPECT_EQ(m_recorder.completions[0], (std::vector<u32>{0, 0, 0, 0}));
  // Completing the command also takes its handle out of the list, so it cannot be resumed a second
  // time.
  EXPECT_EQ(m_fades.m_pCommands->m_nHandles, 0u);

  // With no fade at all, a new waiter resumes at the next frame.
  AddWaitingScript();
  m_fades.Update();
  EXPECT_EQ(m_recorder.completions.size(), 2u);
}

TEST_F(FadeManagerTest, StopElementFadeEndsTheItemsOwnFadeOnly) {
  Item(1)->m_nState = ITEM_HIDDEN;
  Item(1)->m_fAlpha = 0.0f;
  // The handle is stored on the item, which is where StopElementFade looks for the fade to end.
  Item(1)->m_nFadeHandle = m_fades.AddFade(0x1, 10.0f, 0, 1);
  ASSERT_EQ(Item(1)->m_nFadeHandle, 1u);
  m_object->StopElementFade(1);
  EXPECT_EQ(Item(1)->m_nFadeHandle, 0u);
  EXPECT_EQ(Item(1)->m_fAlpha, 1.0f);
  EXPECT_EQ(m_fades.m_nActive, 0u);

  // A handle whose slot runs another item's fade is only cleared.
  ASSERT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 3), 1u);
  Item(4)->m_nFadeHandle = 1;
  // Slot 1 now belongs to item 3, so the number held by item 4 is stale. The object has to compare
  // the ease's item with its own before removing, or it would end a stranger's fade.
  m_object->StopElementFade(4);
  EXPECT_EQ(Item(4)->m_nFadeHandle, 0u);
  EXPECT_NE(m_fades.GetFade(1), nullptr);
}

// The superposable items share the draw positions they already hold. The target takes the last of
// these, the ones that were above it move down one, and the other items keep their places. With 1,
// 3 and 4 superposable at positions 1, 3 and 4 and target 1, those positions become 3, 4, 1,
// giving 0 3 2 4 1 5.
TEST_F(FadeManagerTest, BringToFrontMovesTheItemLastAmongSuperposableOnes) {
  struct Case {
    const char* what;
    std::vector<u32> order;        // item at each draw position
    std::vector<u32> superposable;
    u32 target;
    std::vector<u32> expected;
  } cases[] = {
      {"middle one to the front", {0, 1, 2, 3, 4, 5}, {1, 3, 4}, 1, {0, 3, 2, 4, 1, 5}},
      {"already in front", {0, 1, 2, 3, 4, 5}, {1, 3, 4}, 4, {0, 1, 2, 3, 4, 5}},
      {"shuffled order", {5, 4, 3, 2, 1, 0}, {0, 2, 5}, 5, {2, 4, 3, 0, 1, 5}},
      {"target not superposable", {0, 1, 2, 3, 4, 5}, {1, 3}, 2, {0, 1, 2, 3, 4, 5}},
      {"all superposable", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 0, {1, 2, 3, 4, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both draw fields are set again because the previous case may have reordered the items. The
    // order is written by position: entry i is the item drawn at place i.
    for (u32 i = 0; i < kFadeItems; ++i) {
      Item(i)->m_nDrawOverride = -1;
      Item(i)->m_nDrawIndex = c.order[i];
      Item(i)->m_nFadeSpec = 0;
    }
    // The 0x100 bit of its click fade is what makes an item superposable, so the others are left
    // at 0.
    for (u32 i : c.superposable) Item(i)->m_nFadeSpec = 0x100;
    EXPECT_EQ(m_fades.AddFade(0x100, 1.0f, 0, c.target), 0u);
    std::vector<u32> order;
    for (u32 i = 0; i < kFadeItems; ++i) order.push_back(m_object->GetDrawOrderElement(i));
    EXPECT_EQ(order, c.expected);
  }
}

TEST_F(FadeManagerTest, StateRoundTripsEveryKind) {
  UseShaderRenderer(true);
  Item(0)->m_nState = ITEM_HIDDEN;
  ASSERT_EQ(m_fades.AddFade(0x1, 10.0f, 0, 0), 1u);
  ASSERT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 1), 2u);
  ASSERT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 2), 3u);
  ASSERT_EQ(m_fades.AddFade(0x82, 10.0f, 0, 3), 4u);
  ASSERT_EQ(m_fades.AddFade(0xD0, 10.0f, 0, 4), 5u);
  ASSERT_EQ(m_fades.AddFade(0x200, 10.0f, 0, 5), 6u);
  // Taking out the second fade leaves a hole among the slots. The save has to keep it, or the
  // handles after it would shift on loading.
  ASSERT_EQ(m_fades.Remove(2), 0);
  AddWaitingScript();
  // A velocity record is a fade record with one byte and three floats more, 14 + 1 + 12 = 27. A
  // looped one adds two bytes and three floats, 27 + 2 + 12 = 41. The whole comes to 169 bytes.
  const std::vector<u8> saved = SavedFades(m_fades);
  // active 5, slots 6, kinds and records (14, 0, 14, 27, 41, 13 bytes), the list's 1 handle,
  // the transition's progress.
  EXPECT_EQ(saved.size(), 8u + 6 * 4 + 14 + 14 + 27 + 41 + 13 + 4 + 20 + 4);

  CFadeManager loaded(s);
  ASSERT_EQ(loaded.Load(), 0);
  ChunkFile file(FADE_MANAGER_CHUNK, saved);
  ASSERT_NE(file.chunk, nullptr);
  ASSERT_EQ(loaded.LoadState(file.chunk), 0);
  EXPECT_EQ(loaded.m_nActive, 5u);
  EXPECT_EQ(loaded.m_nSlots, 6u);
  EXPECT_EQ(loaded.GetFade(2), nullptr);
  for (u32 handle : {1u, 3u, 4u, 5u, 6u}) {
    ASSERT_NE(loaded.GetFade(handle), nullptr);
    EXPECT_EQ(loaded.GetFade(handle)->m_nKind, m_fades.GetFade(handle)->m_nKind);
  }
  EXPECT_EQ(loaded.m_pCommands->m_nHandles, 1u);
  // Saving the loaded manager again must give the same bytes, which covers the fields that are not
  // checked one by one above.
  EXPECT_EQ(SavedFades(loaded), saved);
  // A transition restored from a profile goes on where it was.
  const f32 progress = static_cast<CTransitionFadeItemEase*>(m_fades.GetFade(6))->m_fProgress;
  // Without this the next comparison would also pass if both values were simply 0.
  EXPECT_GT(progress, 0.0f);
  EXPECT_EQ(static_cast<CTransitionFadeItemEase*>(loaded.GetFade(6))->m_fProgress, progress);
  loaded.Release();
}

TEST_F(FadeManagerTest, DamagedStateIsRefusedAndChangesNothing) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  // The builder is taken by value, so the caller's counts and kind word are copied and then
  // extended. Only the first velocity and the friction vary; the second velocity stays 0.
  auto velocity = [](FadeBytes b, f32 vx, f32 friction) {
    return b.Fade(0, 1, 0).U8(0).F32(vx).F32(0.0f).F32(friction);
  };
  // A chunk holds the active count, the slot count, then for each slot its kind word followed at
  // once by its record, then the command count with its handles, then one progress per transition.
  // An empty slot is a lone kind word 0. Each case breaks one of these parts.
  struct Case {
    const char* what;
    FadeBytes bytes;
  } cases[] = {
      {"empty", FadeBytes{}},
      {"no slot count", FadeBytes{}.U32(0)},
      {"slot count beyond the bytes", FadeBytes{}.U32(0).U32(0x40000000)},
      {"unknown kind", FadeBytes{}.U32(1).U32(1).U32(5).Fade(0, 1, 0).U32(0)},
      {"active count above the fades", FadeBytes{}.U32(2).U32(2).U32(1).Fade(0, 1, 0).U32(0).U32(0)},
      {"active count below the fades", FadeBytes{}.U32(0).U32(1).U32(1).Fade(0, 1, 0).U32(0)},
      {"short fade record", FadeBytes{}.U32(1).U32(1).U32(1).U32(0).U32(1)},
      {"object beyond the objects", FadeBytes{}.U32(1).U32(1).U32(1).Fade(1, 1, 0).U32(0)},
      {"velocity not a number", velocity(FadeBytes{}.U32(1).U32(1).U32(2), nan, 0.5f).U32(0)},
      {"friction that never stops", velocity(FadeBytes{}.U32(1).U32(1).U32(2), 3.0f, 1.0f).U32(0)},
      {"looped axis 2",
       velocity(FadeBytes{}.U32(1).U32(1).U32(3), 3.0f, 0.5f).U8(0).U8(2).F32(3.0f).F32(0.0f).F32(0.5f).U32(0)},
      {"no command list", FadeBytes{}.U32(1).U32(1).U32(1).Fade(0, 1, 0)},
      {"command list beyond the bytes", FadeBytes{}.U32(0).U32(0).U32(1000)},
      {"transition's progress cut short", FadeBytes{}.U32(1).U32(1).Transition(0, 1).U32(0).U8(0).U8(0)},
      {"transition's progress beyond 1", FadeBytes{}.U32(1).U32(1).Transition(0, 1).U32(0).F32(1.5f)},
      {"transition's progress not a number", FadeBytes{}.U32(1).U32(1).Transition(0, 1).U32(0).F32(nan)},
  };
  // A running fade and a waiting command give the refused loads something they could damage.
  ASSERT_EQ(m_fades.AddFade(0x2, 10.0f, 0, 3), 1u);
  AddWaitingScript();
  const std::vector<u8> before = SavedFades(m_fades);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChunkFile file(FADE_MANAGER_CHUNK, c.bytes.data);
    if (!file.chunk) continue;  // nothing to read at all
    EXPECT_EQ(m_fades.LoadState(file.chunk), ERR_FAILED);
    // The progress comes last in the chunk, so LoadState can replace nothing until it has read and
    // checked everything.
    EXPECT_EQ(SavedFades(m_fades), before);
  }
  // The same shapes with sound values are taken.
  ChunkFile good(FADE_MANAGER_CHUNK, velocity(FadeBytes{}.U32(1).U32(1).U32(2), 3.0f, 0.5f).U32(0).data);
  // A good load replaces the old contents rather than adding to them: the plain fade and the
  // waiting command are both gone afterwards.
  ASSERT_EQ(m_fades.LoadState(good.chunk), 0);
  EXPECT_EQ(m_fades.m_nActive, 1u);
  EXPECT_EQ(m_fades.GetFade(1)->m_nKind, 2u);
  EXPECT_EQ(m_fades.m_pCommands->m_nHandles, 0u);
  // A transition saved before its progress was kept starts again; a kept one goes on.
  for (const auto& [bytes, progress] : {std::pair{FadeBytes{}.U32(1).U32(1).Transition(0, 1).U32(0), 0.0f},
                                        std::pair{FadeBytes{}.U32(1).U32(1).Transition(0, 1).U32(0).F32(0.25f), 0.25f}}) {
    // The progress is optional as a whole. A chunk that ends right after the command count starts
    // the transition at 0, four more bytes are read as its progress, and the two bytes of the
    // damaged case above are refused.
    ChunkFile transition(FADE_MANAGER_CHUNK, bytes.data);
    ASSERT_EQ(m_fades.LoadState(transition.chunk), 0);
    EXPECT_EQ(static_cast<CTransitionFadeItemEase*>(m_fades.GetFade(1))->m_fProgress, progress);
  }
}

}  // namespace
