// The drag inertia and its stopwatch run on a counter that the test sets, so the numbers do not
// depend on real time.
#include <gtest/gtest.h>

#include <cstring>

#include "Objects/DragInertia.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/PerformanceTimer.h"

namespace {

// The context is the address of the test's own i64, read afresh on each call, so assigning to that
// variable is all it takes to move time.
i64 ReadFakeCounter(void* context) { return *static_cast<i64*>(context); }

TEST(PerformanceTimerTest, ElapsedMicrosecondsFromTheCounter) {
  struct Case {
    i64 frequency, start, now, expected;
  } cases[] = {
      {1000000000, 5000, 5000, 0},           // right after Start
      {1000000000, 5000, 2005999, 2000},     // truncated to whole microseconds
      {1000000, 10, 1000010, 1000000},
      {3000000, 0, 7, 2},                    // 3 ticks a microsecond: 7 ticks are 2 us
      {1000000000, 9000, 8000, 0},           // the counter went backwards
      {500000, 0, 3, 6},                     // slower than a tick per microsecond
      {500000, 0, 1000000000000, 2000000000000},
      {0, 0, 100, 0},                        // no frequency
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " " << c.start << " -> " << c.now);
    i64 counter = c.start;
    CPerformanceTimer timer(c.frequency, ReadFakeCounter, &counter);
    // Construction does not read the counter: both stamps are 0 even where the counter already
    // stands at 5000.
    EXPECT_EQ(timer.m_nStart, 0);
    EXPECT_EQ(timer.m_nNow, 0);
    timer.Start();
    EXPECT_EQ(timer.m_nStart, c.start);
    counter = c.now;
    EXPECT_EQ(timer.GetElapsedMicroseconds(), c.expected);
    // The reading is stored even when the result is held at 0, as when the counter falls from 9000
    // to 8000.
    EXPECT_EQ(timer.m_nNow, c.now);
  }
}

TEST(PerformanceTimerTest, PlatformCounterStartsAtZeroElapsed) {
  CPerformanceTimer timer;
  // At 1000 ticks a microsecond the default counter runs in nanoseconds. Real time passes here, so
  // only a lower bound can be checked below.
  EXPECT_EQ(timer.m_nTicksPerMicrosecond, 1000);
  timer.Start();
  const i64 elapsed = timer.GetElapsedMicroseconds();
  EXPECT_GE(elapsed, 0);
}

class DragInertiaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shared.m_dFrameFactor = 1.0;
    ASSERT_EQ(inertia.Load(), 0);
    EXPECT_EQ(inertia.DRAGGING_SPEED_DEC_RATIO, 0.95f);
    EXPECT_EQ(inertia.DRAGGING_TEST_REF, 30.0f);
    EXPECT_EQ(inertia.DRAGGING_SPEED, 30.0f);
    ASSERT_NE(inertia.m_pTimer, nullptr);
    // A counter of one tick per microsecond that the test moves.
    delete inertia.m_pTimer;
    // Load makes the timer, so the swap has to come after it. The new timer keeps the address of
    // counter and is handed over to inertia; the test does not delete it itself.
    inertia.m_pTimer = new CPerformanceTimer(1000000, ReadFakeCounter, &counter);
  }
  void TearDown() override { EXPECT_EQ(inertia.Release(), 0); }

  // A move to (x, y) after us microseconds.
  void MoveAfter(i64 us, f32 x, f32 y) {
    // The counter moves first so that the sample taken by OnMove spans these microseconds.
    // ERR_FAILED is the ordinary answer to a press, move or release here.
    counter += us;
    EXPECT_EQ(inertia.OnMove(x, y), ERR_FAILED);
  }

  CSharedInfos shared{};
  CDragInertia inertia{&shared};
  i64 counter = 0;
};

// The release velocity is the average move times the average duration in seconds times
// DRAGGING_SPEED, and it is 0 unless the average length exceeds DRAGGING_TEST_REF. Moves of
// exactly 30 therefore give nothing, while moves of 40 give 40 x 0.02 x 30 = 24 however long the
// drag was.
TEST_F(DragInertiaTest, ReleaseVelocityFromTheLastMoves) {
  struct Case {
    const char* what;
    u32 moves;   // moves of (dx, 0) each, 20000 us apart
    f32 dx;
    f32 velocity;  // expected x velocity after the release at the last move's place
  } cases[] = {
      {"press and release only", 0, 40.0f, 0.0f},
      {"one move", 1, 40.0f, 0.0f},
      // Two moves: slot 1 alone is averaged: 40 x 0.02 s x 30.
      {"two moves", 2, 40.0f, 24.0f},
      {"four moves", 4, 40.0f, 24.0f},
      {"average not above the reference", 6, 30.0f, 0.0f},
      {"a long drag keeps its inertia", 256, 40.0f, 24.0f},
      {"longer still", 257, 40.0f, 24.0f},
      {"and longer", 600, 40.0f, 24.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    counter = 0;
    // One inertia object serves all the cases, so the press must also drop the samples and the
    // velocity that the case before left behind.
    EXPECT_EQ(inertia.OnPress(100.0f, 50.0f), ERR_FAILED);
    f32 x = 100.0f;
    for (u32 i = 0; i < c.moves; ++i) MoveAfter(20000, x += c.dx, 50.0f);
    EXPECT_EQ(inertia.GetVelocity()[0], 0.0f) << "a move stops any inertia";
    EXPECT_GE(inertia.m_nSampleCount, c.moves < 4 ? c.moves : 4u);
    EXPECT_EQ(inertia.OnRelease(x, 50.0f), ERR_FAILED);
    EXPECT_FLOAT_EQ(inertia.GetVelocity()[0], c.velocity);
    EXPECT_EQ(inertia.GetVelocity()[1], 0.0f);
  }
}

TEST_F(DragInertiaTest, ReleaseWithoutMovesSamplesTheReleaseAlone) {
  inertia.OnPress(0.0f, 0.0f);
  counter += 1000;
  inertia.OnRelease(90.0f, -10.0f);
  // With no move before it, the release itself fills slot 0. That slot is left out of the average,
  // so even 90 units, well above the reference of 30, give no velocity.
  EXPECT_EQ(inertia.m_nSampleCount, 1u);
  EXPECT_EQ(inertia.m_samples[0].elapsed, 1000u);
  EXPECT_EQ(inertia.m_samples[0].dx, 90.0f);
  EXPECT_EQ(inertia.m_samples[0].dy, -10.0f);
  EXPECT_EQ(inertia.GetVelocity()[0], 0.0f);
}

TEST_F(DragInertiaTest, SlotZeroIsNotAveragedAndSlowMovesThrowFurther) {
  inertia.OnPress(0.0f, 0.0f);
  MoveAfter(1000, 500.0f, 0.0f);    // slot 0: ignored
  MoveAfter(30000, 500.0f, 40.0f);  // slot 1: (0, 40)
  MoveAfter(50000, 540.0f, 80.0f);  // slot 2: (40, 40)
  inertia.OnRelease(540.0f, 80.0f);
  // Average (20, 40), length 44.7 > 30; average time 40000 us = 0.04 s.
  EXPECT_FLOAT_EQ(inertia.GetVelocity()[0], 20.0f * 0.04f * 30.0f);
  EXPECT_FLOAT_EQ(inertia.GetVelocity()[1], 40.0f * 0.04f * 30.0f);
}

TEST_F(DragInertiaTest, StepSpendsTheVelocity) {
  f32 step[3] = {9.0f, 9.0f, 9.0f};
  inertia.GetStep(step);
  EXPECT_EQ(step[0], 0.0f);
  EXPECT_EQ(step[1], 0.0f);
  EXPECT_EQ(step[2], 0.0f);

  inertia.m_vVelocity[0] = 10.0f;
  inertia.m_vVelocity[1] = -4.0f;
  shared.m_dFrameFactor = 2.0;
  // The step is the velocity times the frame factor, 10 x 2 = 20. The decay is applied once per
  // call whatever the factor, so 10 becomes 9.5 and not 10 x 0.95 x 0.95.
  inertia.GetStep(step);
  EXPECT_EQ(step[0], 20.0f);
  EXPECT_EQ(step[1], -8.0f);
  EXPECT_EQ(step[2], 0.0f);
  EXPECT_FLOAT_EQ(inertia.GetVelocity()[0], 9.5f);
  EXPECT_FLOAT_EQ(inertia.GetVelocity()[1], -3.8f);
}

// A ratio of 1 would never slow the slide and a negative one would reverse it, so both fall back
// to 0.95, while 0 is accepted. Numbers too large for a float, such as 1e60, also give the
// default.
TEST(DragInertiaLoadTest, SettingsComeFromTheirSectionAndMustLetTheSlideRest) {
  struct Case {
    const char* text;
    f32 ratio, ref, speed;
  } cases[] = {
      {"[DRAGGING_INERTIA]\nDRAGGING_SPEED_DEC_RATIO=0.5\nDRAGGING_TEST_REF=12\nDRAGGING_SPEED=40\n", 0.5f, 12.0f,
       40.0f},
      {"[OTHER]\nDRAGGING_SPEED=40\n", 0.95f, 30.0f, 30.0f},
      {"[DRAGGING_INERTIA]\nDRAGGING_SPEED_DEC_RATIO=1\n", 0.95f, 30.0f, 30.0f},
      {"[DRAGGING_INERTIA]\nDRAGGING_SPEED_DEC_RATIO=-0.5\nDRAGGING_SPEED=1e60\nDRAGGING_TEST_REF=-1e60\n", 0.95f,
       30.0f, 30.0f},
      {"[DRAGGING_INERTIA]\nDRAGGING_SPEED_DEC_RATIO=0\n", 0.0f, 30.0f, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CSharedInfos shared{};
    CUtilsParametersStatic app(reinterpret_cast<const u8*>(c.text), static_cast<u32>(std::strlen(c.text)), 0);
    shared.m_pParametersApp = &app;
    CDragInertia inertia(&shared);
    ASSERT_EQ(inertia.Load(), 0);
    EXPECT_EQ(inertia.DRAGGING_SPEED_DEC_RATIO, c.ratio);
    EXPECT_EQ(inertia.DRAGGING_TEST_REF, c.ref);
    EXPECT_EQ(inertia.DRAGGING_SPEED, c.speed);
    inertia.Release();
  }
}

TEST(DragInertiaLoadTest, WithoutATimerNoMoveHasADuration) {
  CSharedInfos shared{};
  CDragInertia inertia(&shared);
  // No Load: no timer.
  inertia.OnPress(0.0f, 0.0f);
  // Steps of 100 units are sampled with a duration of 0, and a velocity multiplied by an average
  // time of 0 stays 0.
  for (f32 x : {100.0f, 200.0f, 300.0f}) inertia.OnMove(x, 0.0f);
  inertia.OnRelease(300.0f, 0.0f);
  EXPECT_EQ(inertia.m_samples[1].elapsed, 0u);
  EXPECT_EQ(inertia.GetVelocity()[0], 0.0f);
}

}  // namespace
