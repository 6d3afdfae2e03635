// The eases step one item of a game object each frame and find it again by indices every time.
// A headless game world holds one object of three items; the frame factor is set by each test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Eases/FadeItemEase.h"
#include "Eases/ItemEase.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Eases/PositionEase.h"
#include "Eases/ScalingItemEase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SeekwellWorld.h"
#include "Eases/TransitionFadeItemEase.h"
#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "World/GameServices.h"
#include "World/SharedInfosEx.h"
#include "Eases/VelocityFadeItemEase.h"
#include "Eases/VelocityLoopedFadeItemEase.h"

namespace {

// A bare object that adds nothing to the base but its type, 513. The fixture puts it at index 0 of
// the manager, so an ease given object 0 finds it, and higher object indices find nothing.
class EaseObject : public CObjectsBase {
 public:
  EaseObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) { m_nType = 513; }
};

// Each test gets its own world, manager and object. The three items start with values that are not
// zero (alpha 1, fade handle 7, x drag offset 3), so a test can tell what an ease cleared from
// what it left alone.
class EaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = m_world.m_pSharedInfos;
    s->m_dFrameFactor = 1.0;
    // The world is given the address of a fixture member, so TearDown has to take it out again:
    // m_objects is declared after m_world and is destroyed first, and the world would be left
    // pointing at a dead manager.
    m_world.m_pObjectsManager = &m_objects;
    // The table of one entry is filled by hand. The test deletes neither it nor the object; both
    // are left to m_objects.Release() in TearDown.
    m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(void*)));
    ASSERT_NE(m_objects.m_ppObjects, nullptr);
    m_objects.m_nObjectCount = 1;
    m_object = new EaseObject(s, 0);
    m_objects.m_ppObjects[0] = m_object;
    m_object->m_pElements = m_object->AllocElements(3);
    ASSERT_NE(m_object->m_pElements, nullptr);
    m_object->m_nElementCount = 3;
    for (u32 i = 0; i < 3; ++i) {
      ElementInfo* e = Item(i);
      e->m_fAlpha = 1.0f;
      e->m_nFadeHandle = 7;
      e->m_vDragOffset[0] = 3.0f;
    }
  }
  void TearDown() override {
    m_objects.Release();
    m_world.m_pObjectsManager = nullptr;
  }
  // Goes straight to the object and not through the manager, so items can still be read while a
  // test has taken the manager away from the world.
  ElementInfo* Item(u32 i) { return m_object->GetElement(i); }

  // Updates until the ease answers ERR_FAILED; the number of updates that answered 0.
  template <class Ease>
  static u32 RunToEndOf(Ease* ease, u32 limit = 1000) {
    // The update that sets done still answers 0 and is counted; only the one after it stops the
    // loop. An ease that does not end gives back the limit, which then fails the caller's
    // comparison instead of hanging the test.
    u32 frames = 0;
    while (frames < limit && ease->Update() == 0) ++frames;
    return frames;
  }

  CSeekwellWorld m_world;
  CSharedInfos* s = nullptr;
  // Built from m_world's shared infos, so it must stay declared after m_world: members are
  // constructed in the order of their declaration.
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  EaseObject* m_object = nullptr;
};

TEST_F(EaseTest, FadeEndsOnTheFrameItsAlphaPassesTheEnd) {
  struct Case {
    f32 seconds;
    f64 frameFactor;
    u8 show;
    f32 startAlpha;
    u32 framesToDone;  // the update that sets done; the next one answers ERR_FAILED
  } cases[] = {
      {0.5f, 1.0, 1, 0.0f, 16},  // after 15 frames alpha is exactly 1.0, which does not end it
      {0.5f, 2.0, 1, 0.0f, 8},
      {1.0f, 1.0, 1, 0.0f, 30},  // f32 rounding: 30 steps of 1/30 pass 1.0
      {0.5f, 1.0, 0, 1.0f, 16},
      {0.5f, 1.0, 1, 1.0f, 1},   // already at the end: the first step passes it
      {0.0f, 1.0, 0, 1.0f, 1},   // no length: ends on its first frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << "s x" << c.frameFactor << " show " << int(c.show));
    // The speed is 1 / seconds and a step is factor x speed / 30. For 0.5 s that is 1/15 a frame:
    // 15 steps reach 1.0 and the 16th passes it. With a factor of 2 the step is 2/15, so 7 steps
    // give 0.93 and the 8th gives 1.07.
    s->m_dFrameFactor = c.frameFactor;
    ElementInfo* item = Item(1);
    item->m_fAlpha = c.startAlpha;
    // A fade in starts from a hidden item and a fade out from a visible one, so the flag has to
    // change in both directions.
    item->m_nState = c.show ? static_cast<u32>(ITEM_HIDDEN) : 0u;
    CFadeItemEase ease(s, FADE_EASE_FADE, 0, 1, c.seconds, c.show);
    ASSERT_EQ(ease.Start(), 0);
    // Runs the updates before the last one. With framesToDone 1 the loop is empty and the update
    // below it is the first.
    for (u32 frame = 1; frame < c.framesToDone; ++frame) {
      ASSERT_EQ(ease.Update(), 0);
      ASSERT_EQ(ease.m_bDone, 0) << "frame " << frame << " alpha " << item->m_fAlpha;
      // The flag changes only on the update that sets done: an item fading in still carries
      // ITEM_HIDDEN while its alpha rises.
      ASSERT_EQ(item->m_nState & ITEM_HIDDEN, c.show ? static_cast<u32>(ITEM_HIDDEN) : 0u);
    }
    ASSERT_EQ(ease.Update(), 0);
    EXPECT_EQ(ease.m_bDone, 1);
    // The comparison is exact because the last step's overshoot is cut off: 16 steps of 1/15 would
    // make 1.07, but the alpha left behind is 1.0.
    EXPECT_EQ(item->m_fAlpha, c.show ? 1.0f : 0.0f);
    EXPECT_EQ(item->m_nState & ITEM_HIDDEN, c.show ? 0u : static_cast<u32>(ITEM_HIDDEN));
    EXPECT_EQ(ease.Update(), ERR_FAILED) << "a finished ease asks to be stopped";
    EXPECT_EQ(ease.Stop(), 0);
    EXPECT_EQ(item->m_nFadeHandle, 0u);
    EXPECT_EQ(item->m_vDragOffset[0], 0.0f);
  }
}

TEST_F(EaseTest, StopPutsTheItemInTheEndStateAtOnce) {
  ElementInfo* item = Item(2);
  item->m_fAlpha = 0.5f;
  // One update takes the alpha from 0.5 to about 0.47, far from its end, so the 0 found after Stop
  // comes from Stop itself and not from the fade running out.
  CFadeItemEase hide(s, FADE_EASE_FADE, 0, 2, 1.0f, 0);
  ASSERT_EQ(hide.Update(), 0);
  ASSERT_EQ(hide.Stop(), 0);
  EXPECT_EQ(item->m_fAlpha, 0.0f);
  EXPECT_EQ(item->m_nState & ITEM_HIDDEN, static_cast<u32>(ITEM_HIDDEN));
  EXPECT_EQ(item->m_vDragOffset[0], 0.0f);
  EXPECT_EQ(item->m_nFadeHandle, 0u);

  // The first Stop cleared the handle and the offset, so both are set again to give the second one
  // something to clear. This ease gets neither Start nor Update: Stop alone has to bring the item
  // to its end state.
  item->m_nFadeHandle = 3;
  item->m_vDragOffset[0] = 4.0f;
  CFadeItemEase show(s, FADE_EASE_FADE, 0, 2, 1.0f, 1);
  ASSERT_EQ(show.Stop(), 0);
  EXPECT_EQ(item->m_fAlpha, 1.0f);
  EXPECT_EQ(item->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(item->m_vDragOffset[0], 0.0f);
  EXPECT_EQ(item->m_nFadeHandle, 0u);

  // The base ease only lets go of the item: alpha, flags and offset stay.
  ElementInfo* other = Item(0);
  other->m_fAlpha = 0.25f;
  other->m_nState = ITEM_HIDDEN;
  // Item 0 has not been used so far, so it still has handle 7 and offset 3 from SetUp. Unlike a
  // fade, the base ease has no end state to put an item in, which is why only the handle may
  // change.
  CItemEase base(s, FADE_EASE_FADE, 0, 0, 1.0f);
  EXPECT_EQ(base.Start(), 0);
  EXPECT_EQ(base.Update(), 0);
  EXPECT_EQ(base.Stop(), 0);
  EXPECT_EQ(other->m_nFadeHandle, 0u);
  EXPECT_EQ(other->m_fAlpha, 0.25f);
  EXPECT_EQ(other->m_nState, static_cast<u32>(ITEM_HIDDEN));
  EXPECT_EQ(other->m_vDragOffset[0], 3.0f);
}

TEST_F(EaseTest, AMissingTargetEndsTheEaseAndIsNeverTouched) {
  struct Case {
    u32 object, element;
    bool dropObjects;
  } cases[] = {
      {1, 0, false},            // no such object
      {0, 3, false},            // no such item
      {0, 0xFFFFFFFF, false},   // a fade always targets an item
      {0, 0, true},             // the objects went away after the ease was made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.object << "/" << c.element);
    CFadeItemEase ease(s, FADE_EASE_FADE, c.object, c.element, 1.0f, 0);
    // The manager is dropped after the constructor ran. An ease that had kept a pointer to its
    // item would still find it; one that looks its target up by index finds nothing.
    if (c.dropObjects) m_world.m_pObjectsManager = nullptr;
    // Start does not report the missing target. The first Update does, with ERR_FAILED and done
    // set together, and Stop still answers 0, so the usual order of calls works without a target.
    EXPECT_EQ(ease.Start(), 0);
    EXPECT_EQ(ease.Update(), ERR_FAILED);
    EXPECT_EQ(ease.m_bDone, 1);
    EXPECT_EQ(ease.Stop(), 0);
    // Put back before the next case, which needs the manager to find object 0 again, and for
    // TearDown. The checks below do not depend on it.
    m_world.m_pObjectsManager = &m_objects;
    // Checks the three items and not just the one named, so that a write to a neighbour through a
    // bad index shows as well. The values are those of SetUp.
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(Item(i)->m_fAlpha, 1.0f);
      EXPECT_EQ(Item(i)->m_nFadeHandle, 7u);
      EXPECT_EQ(Item(i)->m_nState, 0u);
    }
  }
}

TEST_F(EaseTest, ADamagedFrameFactorOrSpeedCannotRunAway) {
  struct Case {
    f64 frameFactor;
    f32 speed;
    // The step is factor x speed x 1/30, for example 1.0 x 2.0 x 0.033333335 = 0.0667. A factor
    // that is NaN or negative gives 0, so the ease stands still for that frame. A speed that is
    // zero, negative, NaN or infinite gives 2.0, as does an overflowing product; that is more than
    // the whole way from 0 to 1, so the ease ends on its next update.
    f32 step;
  } cases[] = {
      {1.0, 2.0f, static_cast<f32>(1.0 * 2.0f * 0.033333335f)},
      {std::numeric_limits<f64>::quiet_NaN(), 1.0f, 0.0f},
      {-3.0, 1.0f, 0.0f},
      {1.0, std::numeric_limits<f32>::infinity(), 2.0f},
      {1e300, std::numeric_limits<f32>::max(), 2.0f},
      {1.0, std::numeric_limits<f32>::quiet_NaN(), 2.0f},  // a damaged profile ends the ease
      {1.0, 0.0f, 2.0f},
      {1.0, -4.0f, 2.0f},
  };
  for (const Case& c : cases) {
    s->m_dFrameFactor = c.frameFactor;
    EXPECT_EQ(EaseStep(s, c.speed), c.step) << c.frameFactor << " x " << c.speed;
  }
}

TEST_F(EaseTest, FadeRecordRoundTripsAndRefusesShortData) {
  CFadeItemEase saved(s, FADE_EASE_FADE, 0, 2, 0.25f, 1);
  // Set by hand so that the saved done flag differs from that of a fresh ease. The element, speed
  // and show flag also differ from those given to the loaded ease below, so a field the load skips
  // is noticed.
  saved.m_bDone = 1;
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  ASSERT_EQ(stream.Open(), 0);
  {
    // The writing tree has its own block and is gone before the stream is rewound and a second
    // tree reads the same bytes.
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(130000, nullptr);
    ASSERT_EQ(saved.SaveToStream(&tree, chunk), 0);
    EXPECT_EQ(chunk->GetDataLength(), FADE_ITEM_EASE_RECORD_SIZE);
    ASSERT_TRUE(tree.Write());
  }
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  ASSERT_NE(chunk, nullptr);
  CFadeItemEase loaded(s, FADE_EASE_FADE, 0, 0, 1.0f, 0);
  ASSERT_EQ(loaded.LoadFromStream(chunk), 0);
  EXPECT_EQ(loaded.m_nObjectIndex, 0u);
  EXPECT_EQ(loaded.m_nElementIndex, 2u);
  EXPECT_EQ(loaded.m_bDone, 1);
  // 1 / 0.25 s: the record holds the speed, not the length in seconds.
  EXPECT_EQ(loaded.m_fSpeed, 4.0f);
  EXPECT_EQ(loaded.m_bShow, 1);
  EXPECT_EQ(loaded.LoadFromStream(chunk), ERR_FAILED) << "nothing left in the chunk";

  // Every cut of the record fails.
  for (u32 cut = 0; cut < FADE_ITEM_EASE_RECORD_SIZE; ++cut) {
    // Each length from 0 to one byte less than the record gets a fresh stream, so a load that
    // checks only some of its reads is caught at the cut it misses.
    CUtilsStreamStatic bytes(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
    ASSERT_EQ(bytes.Open(), 0);
    {
      CUtilsStreamChunkTree out(&bytes, nullptr);
      CUtilsStreamChunk* c = out.CreateChunk(130000, nullptr);
      u8 zeros[FADE_ITEM_EASE_RECORD_SIZE] = {};
      // With a cut of 0 nothing is written, yet the chunk itself must still be found by ReadFirst
      // below; only the load from it may fail.
      if (cut) {
        ASSERT_TRUE(c->Write(zeros, 1, cut));
      }
      ASSERT_TRUE(out.Write());
    }
    bytes.Rewind();
    CUtilsStreamChunkTree in(&bytes, nullptr);
    CUtilsStreamChunk* c = in.ReadFirst();
    ASSERT_NE(c, nullptr);
    CFadeItemEase ease(s, FADE_EASE_FADE, 0, 0, 1.0f, 0);
    EXPECT_EQ(ease.LoadFromStream(c), ERR_FAILED) << cut << " bytes";
  }
}

// An item with three scale rows 1.0, 1.5 and 0.5, currently on row 0.
TEST_F(EaseTest, ScalingRunsOnTheRemainingTimeAndFoldsIntoTheRow) {
  ElementInfo* item = Item(0);
  item->m_pScales = static_cast<NamedValue*>(UTILS_CALLOC(3, sizeof(NamedValue)));
  ASSERT_NE(item->m_pScales, nullptr);
  item->m_nScaleCount = 3;
  item->m_pScales[0].m_fValue = 1.0f;
  item->m_pScales[1].m_fValue = 1.5f;
  item->m_pScales[2].m_fValue = 0.5f;
  struct Case {
    const char* curve;
    f32 seconds;
    f64 frameFactor;
    u32 targetRow;
    u32 framesToDone;  // t passes below 0 on this update
  } cases[] = {
      {"linear", 1.0f, 1.0, 1, 30},
      // 15 steps of 1/15 leave t at 4.5e-8 (f32 rounding): it passes below 0 one update later.
      {"inQuad", 1.0f, 2.0, 2, 16},
      {"linear", 0.5f, 1.0, 0, 16},  // already on the target: no change at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curve);
    s->m_dFrameFactor = c.frameFactor;
    item->m_nCurrentScale = 0;
    item->m_nScaleHandle = 4;
    // The distance from the current row to the target row: 1.5 - 1.0 = 0.5 for row 1, 0.5 - 1.0 =
    // -0.5 for row 2 and 0 for row 0. The item stays on row 0 during the ease and only its offset
    // moves.
    const f32 amplitude = item->m_pScales[c.targetRow].m_fValue - item->m_pScales[0].m_fValue;
    CScalingItemEase ease(s, 1, 0, 0, c.targetRow, amplitude, c.seconds, EaseCurveFindFunction(c.curve),
                          EaseCurveFindName(c.curve));
    ASSERT_EQ(ease.Start(), 0);
    // Start already sets the offset to the full amplitude. The updates then work it out afresh, so
    // the growth check below begins at 0 and not at this value.
    EXPECT_EQ(item->m_fScaleOffset, amplitude);
    f32 previous = 0.0f;
    for (u32 frame = 1; frame < c.framesToDone; ++frame) {
      ASSERT_EQ(ease.Update(), 0);
      ASSERT_EQ(ease.m_bDone, 0) << "frame " << frame << " t " << ease.m_fT;
      // Compares sizes, because the offset runs towards -0.5 when the item shrinks. It may stay
      // equal, as it does in the case whose amplitude is 0.
      ASSERT_GE(std::fabs(item->m_fScaleOffset), previous);
      previous = std::fabs(item->m_fScaleOffset);
    }
    ASSERT_EQ(ease.Update(), 0);
    EXPECT_EQ(ease.m_bDone, 1);
    // The time left runs from 1 down and the last step takes it below 0; it is set back to 0 and
    // the value to 1, so the offset ends on the amplitude exactly.
    EXPECT_EQ(ease.m_fT, 0.0f);
    EXPECT_EQ(ease.m_fValue, 1.0f);
    EXPECT_EQ(item->m_fScaleOffset, amplitude);
    EXPECT_EQ(ease.Update(), ERR_FAILED);
    EXPECT_EQ(ease.Stop(), 0);
    // Row and offset have to change together: row 0 with an offset of 0.5 gives 1.0 + 0.5 = 1.5,
    // the same as row 1 with an offset of 0. Changing just one of them would make the item jump.
    EXPECT_EQ(item->m_nCurrentScale, c.targetRow);
    EXPECT_EQ(item->m_fScaleOffset, 0.0f);
    EXPECT_EQ(item->m_nScaleHandle, 0u);
  }

  // A target row the item does not have is never made current.
  item->m_nCurrentScale = 1;
  // The item has rows 0 to 2, so 9 is out of range. The current row is 1 beforehand, which also
  // shows that Stop does not fall back to row 0.
  CScalingItemEase stray(s, 1, 0, 0, 9, 0.0f, 1.0f, linear, "linear");
  EXPECT_EQ(stray.Start(), 0);
  EXPECT_EQ(stray.Stop(), 0);
  EXPECT_EQ(item->m_nCurrentScale, 1u);
}

TEST_F(EaseTest, ScalingRecordKeepsTheCurveByName) {
  struct Case {
    const char* written;
    bool loads;
  } cases[] = {{"outBounce", true}, {"none", false}, {"wobble", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written ? c.written : "null");
    CScalingItemEase saved(s, 1, 0, 1, 2, -0.5f, 2.0f, linear, "linear");
    saved.m_fT = 0.25f;
    saved.m_fValue = 0.75f;
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
    ASSERT_EQ(stream.Open(), 0);
    {
      CUtilsStreamChunkTree tree(&stream, nullptr);
      CUtilsStreamChunk* chunk = tree.CreateChunk(140000, nullptr);
      // The qualified call writes the scalar part only, without the curve's name that the full
      // record ends with. The test can then append a name of its own, including ones no saved ease
      // would have.
      ASSERT_EQ(static_cast<CScalarEase&>(saved).CScalarEase::SaveToStream(&tree, chunk), 0);
      EXPECT_EQ(chunk->GetDataLength(), SCALAR_EASE_RECORD_SIZE);
      ASSERT_TRUE(chunk->WriteStringA(c.written, false));
      ASSERT_TRUE(tree.Write());
    }
    stream.Rewind();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.ReadFirst();
    ASSERT_NE(chunk, nullptr);
    CScalingItemEase loaded(s, 1, 0, 0, 0, 0.0f, 1.0f, nullptr, nullptr);
    // The name is the last thing in the record, so when it is refused the numbers before it have
    // already been read. The checks below therefore hold for refused records too; a caller has to
    // go by the result and not by the fields.
    EXPECT_EQ(loaded.LoadFromStream(chunk), c.loads ? 0 : ERR_FAILED);
    EXPECT_EQ(loaded.m_nElementIndex, 1u);
    EXPECT_EQ(loaded.m_fT, 0.25f);
    EXPECT_EQ(loaded.m_fValue, 0.75f);
    EXPECT_EQ(loaded.m_fSpeed, 0.5f);
    EXPECT_EQ(loaded.m_fAmplitude, -0.5f);
    if (c.loads) {
      // The record holds only the name; the function is looked up again from it. The loaded ease
      // was made without a curve, so both values here come from the load.
      EXPECT_EQ(loaded.m_pEase, &outBounce);
      EXPECT_EQ(loaded.m_szEaseName, EaseCurveFindName("outBounce"));
    }
  }
}

TEST_F(EaseTest, TransitionRunsItsProgressThenHidesTheItem) {
  struct Case {
    f32 seconds;
    f64 frameFactor;
    // 0.5 s gives steps of 1/15 and ends on the 16th update, like a fade. 1.0 s with a factor of 3
    // gives steps of 0.1, and the tenth ends it.
    u32 framesToDone;
  } cases[] = {{0.5f, 1.0, 16}, {1.0f, 3.0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    s->m_dFrameFactor = c.frameFactor;
    ElementInfo* item = Item(0);
    // The case before left the item hidden with alpha 0 and no handle, so its state is set again
    // for each pass.
    item->m_fAlpha = 1.0f;
    item->m_nState = 0;
    item->m_nFadeHandle = 5;
    CTransitionFadeItemEase ease(s, FADE_EASE_TRANSITION, 0, 0, c.seconds);
    ASSERT_EQ(ease.Start(), 0);
    for (u32 frame = 1; frame < c.framesToDone; ++frame) {
      ASSERT_EQ(ease.Update(), 0);
      ASSERT_EQ(ease.m_bDone, 0) << "frame " << frame << " progress " << ease.m_fProgress;
      ASSERT_EQ(item->m_fAlpha, 1.0f) << "the shader fades the item, not its alpha";
    }
    ASSERT_EQ(ease.Update(), 0);
    EXPECT_EQ(ease.m_bDone, 1);
    EXPECT_EQ(ease.m_fProgress, 1.0f);
    EXPECT_EQ(item->m_fAlpha, 0.0f);
    EXPECT_EQ(item->m_nState & ITEM_HIDDEN, static_cast<u32>(ITEM_HIDDEN));
    EXPECT_EQ(ease.Update(), ERR_FAILED);
    EXPECT_EQ(ease.Stop(), 0);
    EXPECT_EQ(item->m_nFadeHandle, 0u);
    EXPECT_EQ(item->m_vDragOffset[0], 0.0f);
  }

  // Only the base record is kept: a loaded transition starts again from 0.
  CTransitionFadeItemEase saved(s, FADE_EASE_TRANSITION, 0, 2, 2.0f);
  // Half way through when saved. The length check below shows that the progress is not written,
  // and the loaded ease has 0.
  saved.m_fProgress = 0.5f;
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  ASSERT_EQ(stream.Open(), 0);
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(130000, nullptr);
    ASSERT_EQ(saved.SaveToStream(&tree, chunk), 0);
    EXPECT_EQ(chunk->GetDataLength(), ITEM_EASE_RECORD_SIZE);
    ASSERT_TRUE(tree.Write());
  }
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  ASSERT_NE(chunk, nullptr);
  CTransitionFadeItemEase loaded(s, FADE_EASE_TRANSITION, 0, 0, 1.0f);
  ASSERT_EQ(loaded.LoadFromStream(chunk), 0);
  EXPECT_EQ(loaded.m_nElementIndex, 2u);
  EXPECT_EQ(loaded.m_fSpeed, 0.5f);
  EXPECT_EQ(loaded.m_fProgress, 0.0f);
}

// Builds the rows in memory from UTILS_CALLOC, the way the scale rows are made above. The array is
// handed over to the object or item it is assigned to; the tests do not free it.
ConstructPosition* PositionRows(std::initializer_list<ConstructPosition> rows) {
  auto* out = static_cast<ConstructPosition*>(UTILS_CALLOC(static_cast<u32>(rows.size()), sizeof(ConstructPosition)));
  u32 i = 0;
  for (const ConstructPosition& row : rows) out[i++] = row;
  return out;
}

// Moves of the object itself and of one of its items, each from row 0 to row 1 over 0.5 s.
TEST_F(EaseTest, MoveFoldsIntoTheTargetRowOfTheObjectOrTheItem) {
  m_object->m_pConstructPositions = PositionRows({{5, 5, 0, nullptr}, {15, 25, 1, nullptr}});
  m_object->m_nConstructPositionCount = 2;
  ElementInfo* item = Item(1);
  item->m_pPositions = PositionRows({{0, 0, 0, nullptr}, {-8, 4, 0, nullptr}});
  item->m_nPositionCount = 2;
  struct Case {
    u32 element;
    // Row 1 minus row 0, axis by axis: for the object 15 - 5, 25 - 5 and 1 - 0, for the item -8 -
    // 0, 4 - 0 and 0 - 0.
    f32 delta[3];
  } cases[] = {{EASE_OBJECT_ITSELF, {10, 20, 1}}, {1, {-8, 4, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const bool itself = c.element == EASE_OBJECT_ITSELF;
    // The object and its items keep offset, row and handle in fields of their own. Picking them by
    // pointer here lets the same checks run for both kinds of target.
    f32* offset = itself ? m_object->m_vMoveOffset : item->m_vMoveOffset;
    u32* row = itself ? &m_object->m_nCurrentConstructPosition : &item->m_nCurrentPosition;
    u32* handle = itself ? &m_object->m_nMoveHandle : &item->m_nMoveHandle;
    *handle = 2;
    CPositionEase ease(s, 1, 0, c.element, 1, c.delta, 0.5f, outCubic, "outCubic");
    ASSERT_EQ(ease.Start(), 0);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(offset[i], c.delta[i]);
    ASSERT_EQ(ease.Update(), 0);
    // The offset is worked out from the curve's value at each update and not added up, so rounding
    // does not build up in the position.
    EXPECT_EQ(offset[0], ease.m_fValue * c.delta[0]);
    EXPECT_GT(ease.m_fValue, 0.0f);
    EXPECT_LT(ease.m_fValue, 1.0f);
    // The 1 is the update made above, before the counting began.
    u32 frames = 1 + RunToEndOf(&ease);
    EXPECT_EQ(frames, 16u);  // 15 steps of 1/15 leave t a rounding above 0
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(offset[i], c.delta[i]);
    ASSERT_EQ(ease.Stop(), 0);
    // The object goes from row 0 plus its offset, 5 + 10 = 15 on x, to row 1 at 15 with no offset,
    // so it does not jump when the move is folded in.
    EXPECT_EQ(*row, 1u);
    EXPECT_EQ(*handle, 0u);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(offset[i], 0.0f);
  }

  // A target row out of range is never made current; a gone object ends the move untouched.
  CPositionEase stray(s, 1, 0, 1, 5, nullptr, 1.0f, linear, "linear");
  item->m_nMoveHandle = 3;
  EXPECT_EQ(stray.Start(), 0);
  EXPECT_EQ(stray.Stop(), 0);
  EXPECT_EQ(item->m_nCurrentPosition, 1u);
  // There is only object 0, so index 4 finds nothing. The handle set on the real object below has
  // to survive both calls.
  CPositionEase gone(s, 1, 4, EASE_OBJECT_ITSELF, 0, cases[0].delta, 1.0f, linear, "linear");
  m_object->m_nMoveHandle = 6;
  EXPECT_EQ(gone.Update(), ERR_FAILED);
  EXPECT_EQ(gone.Stop(), 0);
  EXPECT_EQ(m_object->m_nMoveHandle, 6u);
}

TEST_F(EaseTest, MoveRecordRoundTrips) {
  const f32 delta[3] = {1.5f, -2.0f, 0.25f};
  CPositionEase saved(s, 1, 0, EASE_OBJECT_ITSELF, 1, delta, 4.0f, inEaseOutSin, "inEaseOutSin");
  saved.m_fT = 0.5f;
  saved.m_fValue = 0.5f;
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  ASSERT_EQ(stream.Open(), 0);
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(150000, nullptr);
    // The name "inEaseOutSin" has 12 characters, so its record takes 5 + 12 + 1 = 18 bytes after
    // the fixed part.
    ASSERT_EQ(saved.SaveToStream(&tree, chunk), 0);
    // the name record: u32 length, u8 character size, the characters and their terminator
    EXPECT_EQ(chunk->GetDataLength(), VECTOR_EASE_RECORD_SIZE + 5 + sizeof("inEaseOutSin"));
    ASSERT_TRUE(tree.Write());
  }
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  ASSERT_NE(chunk, nullptr);
  const f32 zero[3] = {};
  CPositionEase loaded(s, 1, 0, 0, 0, zero, 1.0f, nullptr, nullptr);
  ASSERT_EQ(loaded.LoadFromStream(chunk), 0);
  // The mark for the object itself is saved like any element index. The loaded ease was made for
  // element 0, so the value comes from the record.
  EXPECT_EQ(loaded.m_nElementIndex, EASE_OBJECT_ITSELF);
  EXPECT_EQ(loaded.m_fT, 0.5f);
  EXPECT_EQ(loaded.m_fValue, 0.5f);
  EXPECT_EQ(loaded.m_fSpeed, 0.25f);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(loaded.m_vDelta[i], delta[i]);
  EXPECT_EQ(loaded.m_pEase, &inEaseOutSin);
  EXPECT_EQ(loaded.LoadFromStream(chunk), ERR_FAILED) << "nothing left in the chunk";
}

// Records the completions of dragged waiters: (object, a, b, c).
class DraggedRecorder : public CGameServices {
 public:
  // Keeps the object index and the three numbers of each completion and leaves out the handle, so
  // a test can compare whole completions with a list.
  i32 OnCommandCompleted(u32 objectIndex, const CommandHandle&, u32 subKind, u32 arg1, u32 arg2) override {
    completions.push_back({objectIndex, subKind, arg1, arg2});
    return 0;
  }
  std::vector<std::vector<u32>> completions;
};

TEST_F(EaseTest, VelocitySlideDecaysThenSnapsToTheGrid) {
  struct Case {
    const char* what;
    f32 vx, vy, friction;
    f64 frameFactor;
    f32 gridStep;        // fraction of the item's 100 x 50
    u32 updatesToDone;   // the update that sets done
    f32 wantX, wantY;    // drag offset at the end
  } cases[] = {
      // 10 x 0.9^22 < 1 <= 10 x 0.9^21: the slide covers 10 (1 - 0.9^22) / 0.1 = 90.15.
      {"friction 0.9 from 10", 10.0f, 0.0f, 0.9f, 1.0, 0.0f, 22, 90.152f, 0.0f},
      {"the same snapped to cells of 25", 10.0f, 0.0f, 0.9f, 1.0, 0.25f, 22, 100.0f, 0.0f},
      {"at rest", 0.0f, 0.0f, 0.9f, 1.0, 0.5f, 1, 0.0f, 0.0f},
      // The velocity decays once a frame whatever the frame's length; the move doubles.
      {"a frame factor of 2", 0.0f, -4.0f, 0.5f, 2.0, 0.0f, 3, 0.0f, -14.0f},  // length 1 is not below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->m_dFrameFactor = c.frameFactor;
    ElementInfo* item = Item(0);
    item->m_fWidth = 100.0f;
    item->m_fHeight = 50.0f;
    // A step of 0.25 on a width of 100 makes cells of 25. The slide's 90.15 is 3.6 cells, which
    // rounds to 4 and so to 100. With a step of 0 the item stays where the slide left it.
    item->m_fGridStep = c.gridStep;
    item->m_fAlpha = 1.0f;
    item->m_vDragOffset[0] = item->m_vDragOffset[1] = 0.0f;
    const f32 velocity[2] = {c.vx, c.vy};
    CVelocityFadeItemEase ease(s, FADE_EASE_VELOCITY, 0, 0, 1.0f, 0, velocity, c.friction);
    ASSERT_EQ(ease.Start(), 0);
    // A step moves the item first and slows it afterwards. From -4 with friction 0.5 and a factor
    // of 2 the moves are -8, -4 and -2, together -14, and the speed left is 2, 1 and then 0.5,
    // which ends it on the third update.
    for (u32 update = 1; update < c.updatesToDone; ++update) {
      ASSERT_EQ(ease.Update(), 0);
      ASSERT_EQ(ease.m_bDone, 0) << "update " << update;
    }
    ASSERT_EQ(ease.Update(), 0);
    EXPECT_EQ(ease.m_bDone, 1);
    EXPECT_NEAR(item->m_vDragOffset[0], c.wantX, 1e-3f);
    EXPECT_NEAR(item->m_vDragOffset[1], c.wantY, 1e-3f);
    EXPECT_EQ(item->m_fAlpha, 1.0f) << "a slide without hide leaves the alpha";
    EXPECT_EQ(ease.Update(), ERR_FAILED);
    // Stop has to let go of the handle but keep the offset, unlike the plain fade above, whose
    // Stop clears both.
    item->m_nFadeHandle = 5;
    EXPECT_EQ(ease.Stop(), 0);
    EXPECT_EQ(item->m_nFadeHandle, 0u);
    EXPECT_NEAR(item->m_vDragOffset[0], c.wantX, 1e-3f) << "the item stays where it came to rest";
  }
}

TEST_F(EaseTest, HidingSlideEndsWithItsFadeAndStopCompletesTheDraggedWaiters) {
  DraggedRecorder recorder;
  CCommandManager commands(s);
  s->m_pSharedInfosEx->m_pCommandManager = &commands;
  s->m_pSharedInfosEx->m_pGameServices = &recorder;
  m_object->m_pDraggedWaiters = new CCommandList(s);
  CommandHandle handle{};
  ASSERT_EQ(commands.AddCommand(0, 3, 1, 9, 9, 0, &handle), 0);
  // The waiter has to be in the object's list before the ease stops, because Stop is what
  // completes it.
  ASSERT_EQ(m_object->m_pDraggedWaiters->Add(handle), 0);

  ElementInfo* item = Item(1);
  item->m_fAlpha = 1.0f;
  const f32 velocity[2] = {0.5f, 0.0f};  // below length 1 from the start: only the fade ends it
  CVelocityFadeItemEase ease(s, FADE_EASE_VELOCITY, 0, 1, 0.5f, 1, velocity, 0.9f);
  EXPECT_EQ(ease.m_bShow, 0);
  // The update that sets done leaves the loop before it is counted, so 15 are counted and the
  // check below adds 1.
  u32 updates = 0;
  while (updates < 100 && ease.Update() == 0 && !ease.m_bDone) ++updates;
  EXPECT_EQ(updates + 1, 16u) << "a 0.5 s fade out at 30 frames a second";
  EXPECT_GT(item->m_vDragOffset[0], 3.0f);
  EXPECT_NE(item->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_TRUE(recorder.completions.empty());
  EXPECT_EQ(ease.Stop(), 0);
  ASSERT_EQ(recorder.completions.size(), 1u);
  // Object 0, sub kind 1, then the arguments 0 and 1. One entry means the single waiter was
  // completed once.
  EXPECT_EQ(recorder.completions[0], (std::vector<u32>{0, 1, 0, 1}));
  EXPECT_EQ(item->m_vDragOffset[0], 0.0f) << "a hidden item leaves with no offset";
  EXPECT_EQ(item->m_fAlpha, 0.0f);
  EXPECT_EQ(item->m_nFadeHandle, 0u);

  // The command manager and the recorder are locals that die with this test, before TearDown runs.
  // The shared infos must not keep their addresses until then.
  commands.Release();
  s->m_pSharedInfosEx->m_pCommandManager = nullptr;
  s->m_pSharedInfosEx->m_pGameServices = nullptr;
}

TEST_F(EaseTest, LoopedSlideStaysOnItsAxisWithinHalfAStep) {
  ElementInfo* item = Item(2);
  item->m_fWidth = 90.0f;
  item->m_fHeight = 60.0f;  // steps of 20 on y
  item->m_nFadeSpec = 0xD0;
  item->m_vDragOffset[0] = 3.0f;
  item->m_vDragOffset[1] = 0.0f;
  // The x part of 7 is there to be ignored: the last argument of the ease, 1, picks the y axis,
  // and x must stay at 3 throughout.
  const f32 velocity[2] = {7.0f, 13.0f};
  CVelocityLoopedFadeItemEase ease(s, FADE_EASE_VELOCITY_LOOPED, 0, 2, 1.0f, velocity, 0.95f, 1);
  u32 updates = 0;
  while (updates < 1000 && ease.Update() == 0 && !ease.m_bDone) {
    ++updates;
    ASSERT_EQ(item->m_vDragOffset[0], 3.0f);
    // Half of the 20 unit step. However far the slide has run, the offset is brought back into -10
    // to 10; the small extra allows for f32 rounding.
    ASSERT_LE(std::fabs(item->m_vDragOffset[1]), 10.0f + 1e-4f);
  }
  EXPECT_EQ(ease.m_bDone, 1);
  // A loose lower bound: after 40 updates the speed is still 13 x 0.95^40 = 1.67, above the 1 it
  // has to fall below.
  EXPECT_GT(updates, 40u);
  // Only the loop's own copies decay.
  EXPECT_EQ(ease.m_vVelocity[1], 13.0f);
  EXPECT_LT(ease.m_vLoopVelocity[1], 1.0f);
  EXPECT_EQ(item->m_vDragOffset[0], 3.0f);
}

TEST_F(EaseTest, VelocityRecordsRoundTripAndRefuseSlidesThatNeverRest) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  struct Case {
    bool looped;
    // A friction of 1.0 would keep the speed as it is and one of 1.5 would raise it, so such a
    // slide would not come to rest; NaN and infinite speeds do not decay below 1 either. Each
    // refused row has one bad field, so each check is tried alone.
    f32 vx, friction, loopVx, loopFriction;
    u8 axis;
    bool loads;
  } cases[] = {
      {false, 12.5f, 0.95f, 0, 0, 0, true},
      {true, 4.0f, 0.5f, 4.0f, 0.5f, 1, true},
      {false, nan, 0.95f, 0, 0, 0, false},
      {false, inf, 0.95f, 0, 0, 0, false},
      {false, 1.0f, 1.0f, 0, 0, 0, false},
      {false, 1.0f, -0.1f, 0, 0, 0, false},
      {true, 4.0f, 0.5f, 4.0f, 1.5f, 0, false},
      {true, 4.0f, 0.5f, nan, 0.5f, 0, false},
      {true, 4.0f, 0.5f, 4.0f, 0.5f, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.looped ? "looped " : "") << c.vx << " " << c.friction << " axis "
                                    << int(c.axis));
    const f32 v[2] = {c.vx, -2.0f};
    const f32 loopV[2] = {c.loopVx, 0.0f};
    CVelocityLoopedFadeItemEase looped(s, FADE_EASE_VELOCITY_LOOPED, 0, 1, 0.5f, v, c.friction, c.axis);
    // The constructor is given the plain velocity and friction, so the loop's own copies are set
    // here. That way a row can damage them while the plain values stay good.
    looped.m_vLoopVelocity[0] = loopV[0];
    looped.m_fLoopFriction = c.loopFriction;
    CVelocityFadeItemEase plain(s, FADE_EASE_VELOCITY, 0, 1, 0.5f, 1, v, c.friction);
    // Saving through the base pointer lets one path write both kinds of record; the lengths
    // checked below, 41 and 27 bytes, show that the right one was written.
    CItemEase* saved = c.looped ? static_cast<CItemEase*>(&looped) : &plain;

    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
    ASSERT_EQ(stream.Open(), 0);
    {
      CUtilsStreamChunkTree tree(&stream, nullptr);
      CUtilsStreamChunk* chunk = tree.CreateChunk(130000, nullptr);
      ASSERT_EQ(saved->SaveToStream(&tree, chunk), 0);
      EXPECT_EQ(chunk->GetDataLength(), c.looped ? 41u : 27u);
      ASSERT_TRUE(tree.Write());
    }
    stream.Rewind();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.ReadFirst();
    ASSERT_NE(chunk, nullptr);
    const f32 rest[2] = {0.0f, 0.0f};
    CVelocityLoopedFadeItemEase loadedLooped(s, FADE_EASE_VELOCITY_LOOPED, 0, 0, 1.0f, rest, 0.0f, 0);
    CVelocityFadeItemEase loadedPlain(s, FADE_EASE_VELOCITY, 0, 0, 1.0f, 0, rest, 0.0f);
    CVelocityFadeItemEase* loaded = c.looped ? &loadedLooped : &loadedPlain;
    EXPECT_EQ(loaded->LoadFromStream(chunk), c.loads ? 0 : ERR_FAILED);
    // The fields of an ease whose load failed are not checked, since part of them may already have
    // been read.
    if (!c.loads) continue;
    EXPECT_EQ(loaded->m_nElementIndex, 1u);
    EXPECT_EQ(loaded->m_fSpeed, 2.0f);
    EXPECT_EQ(loaded->m_vVelocity[0], c.vx);
    EXPECT_EQ(loaded->m_vVelocity[1], -2.0f);
    EXPECT_EQ(loaded->m_fFriction, c.friction);
    // Only the plain ease was made with hide set. The looped one takes no such argument, and its
    // record has to load with hide off.
    EXPECT_EQ(loaded->m_bHide, c.looped ? 0 : 1);
    if (c.looped) {
      EXPECT_EQ(loadedLooped.m_nAxis, c.axis);
      EXPECT_EQ(loadedLooped.m_vLoopVelocity[0], c.loopVx);
      EXPECT_EQ(loadedLooped.m_fLoopFriction, c.loopFriction);
    }
  }
}

}  // namespace
