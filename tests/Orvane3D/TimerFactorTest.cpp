/*
 * Checks how CTimerFactor turns elapsed counter ticks into the frame factor and frame rate of the
 * shared block. The tests move the fake platform clock by hand, so the expected numbers can be
 * worked out; an update measures from the previous one, or from Init if it is the first.
 */
#include "Orvane3D/TimerFactor.h"

#include <gtest/gtest.h>

#include <memory>

#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

class TimerFactorTest : public testing::Test {
 protected:
  void SetUp() override {
    // The fake clock has to be in place before Init, which reads the counter and its frequency.
    PlatformFake::Install();
    ASSERT_EQ(timer.Init(), 0);
  }
  void TearDown() override { PlatformFake::Uninstall(); }

  std::unique_ptr<CSharedInfos> s = std::make_unique<CSharedInfos>();
  CTimerFactor timer{s.get()};
};

TEST_F(TimerFactorTest, InitReadsTheCounterAndItsFrequency) {
  EXPECT_EQ(timer.m_nFrequency, 1000000000);
  EXPECT_EQ(timer.m_nLastCounter, PlatformFake::NowNs());
}

TEST_F(TimerFactorTest, FactorCountsThirtiethsOfASecondSinceTheLastUpdate) {
  // Each update restarts the measurement, so the rows run one after the other.
  const struct {
    int ms;
    double factor, fps;
  } table[] = {{100, 3.0, 10.0}, {50, 1.5, 20.0}, {1000, 30.0, 1.0}, {10, 0.3, 100.0}};
  for (const auto& row : table) {
    PlatformFake::AdvanceMs(row.ms);
    EXPECT_EQ(timer.Update(), 0);
    EXPECT_DOUBLE_EQ(s->m_dFrameFactor, row.factor) << row.ms << " ms";
    EXPECT_DOUBLE_EQ(s->m_dFramesPerSecond, row.fps) << row.ms << " ms";
  }
  // One 1/30 s frame: the nanosecond counter holds 33 333 333 of its 33 333 333.3 ticks.
  PlatformFake::AdvanceMs(33);
  // 33 ms gives 33 000 000 ticks; moving the last reading back adds the missing 333 333.
  timer.m_nLastCounter -= 333333;
  timer.Update();
  EXPECT_NEAR(s->m_dFrameFactor, 1.0, 1e-7);
  EXPECT_NEAR(s->m_dFramesPerSecond, 30.0, 1e-5);
}

TEST_F(TimerFactorTest, NoElapsedTimeGivesAZeroFactorAndKeepsTheRate) {
  PlatformFake::AdvanceMs(100);
  timer.Update();
  timer.Update();  // same tick
  // With no ticks there is no rate to compute, so the 10 from the update before stays.
  EXPECT_EQ(s->m_dFrameFactor, 0.0);
  EXPECT_DOUBLE_EQ(s->m_dFramesPerSecond, 10.0);
}

TEST_F(TimerFactorTest, CounterGoingBackwardsGivesAZeroFactor) {
  PlatformFake::AdvanceMs(100);
  timer.Update();
  timer.m_nLastCounter = PlatformFake::NowNs() + 5000000;  // a counter read later than now
  timer.Update();
  EXPECT_EQ(s->m_dFrameFactor, 0.0);
  EXPECT_DOUBLE_EQ(s->m_dFramesPerSecond, 10.0);
  PlatformFake::AdvanceMs(50);
  timer.Update();  // measured from the backwards reading
  // A last reading left 5 ms ahead would give 45 ms here and a factor of 1.35.
  EXPECT_DOUBLE_EQ(s->m_dFrameFactor, 1.5);
}

}  // namespace
