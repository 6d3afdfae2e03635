// The screen transitions over the headless renderer at a frame factor of 1: how many updates
// each runs, the band of the double squares, the sliding quad, and when the screen is idle.
#include <gtest/gtest.h>

#include <memory>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/HeadlessEngine.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "World/Transitions.h"

namespace {

class Transitions : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    s->m_dFrameFactor = 1.0;
    s->m_nOrientation = 1;
    ASSERT_EQ(shot.Create(0x40400), 0);
    ASSERT_EQ(transitions.Load(), 0);
  }
  void TearDown() override {
    transitions.Release();
    shot.Release();
    HeadlessEngineTest::TearDown();
  }
  static f32 X(C3DObject* object, u32 vertex) {
    vec3 p{};
    object->GetVertexPosition(&p, vertex);
    return p.x;
  }
  f32 QuadCentre() const { return transitions.m_pQuad->m_pMatrix[12]; }

  static constexpr f32 kHalfWidth = 400.0f;  // of the 800 x 600 screen
  CScreenshot shot{world.m_pSharedInfos};
  CTransitions transitions{world.m_pSharedInfos, &shot};
};

TEST_F(Transitions, TypesOutsideOneToFourChangeNothing) {
  for (i32 type : {0, 5, -1}) {
    transitions.StartTransition(type, 0);
    EXPECT_EQ(transitions.m_nTransition, 0u);
    EXPECT_EQ(shot.m_fFade, 0.0f);
    EXPECT_TRUE(transitions.IsIdle());
  }
}

// One second is 30 units: a fade runs for 30 updates and ends on the 31st; the captured frame
// has faded out long before (0.075 a unit), and the screen is idle from then on.
TEST_F(Transitions, AOneSecondFadeEndsOnTheThirtyFirstUpdate) {
  for (i32 type : {1, 2}) {
    SCOPED_TRACE(type);
    transitions.StartTransition(type, 0);
    EXPECT_EQ(shot.m_fFade, 1.0f);
    EXPECT_FALSE(transitions.IsIdle());
    EXPECT_FALSE(transitions.IsTwoPhase());
    for (u32 update = 1; update <= 30; ++update) {
      transitions.Update();
      EXPECT_EQ(transitions.m_nTransition, static_cast<u32>(type)) << update;
      EXPECT_EQ(transitions.IsIdle(), update >= 14) << update;
    }
    transitions.Update();
    EXPECT_EQ(transitions.m_nTransition, 0u);
  }
}

// The band closes over the first 15 units (outer factor 1 - c/15, inner 1), covers the
// screen at the change of phase, then a black rectangle shrinks (inner 1 - c/15).
TEST_F(Transitions, TheDoubleSquaresCloseThenOpenInTwoHalves) {
  transitions.StartTransition(3, 0);
  for (u32 c = 1; c <= 15; ++c) {
    transitions.Update();
    ASSERT_TRUE(transitions.IsFirstPhase()) << c;
    EXPECT_FLOAT_EQ(X(transitions.m_pFrame, 0), -(1.0f - c / 15.0f) * kHalfWidth) << c;
    EXPECT_FLOAT_EQ(X(transitions.m_pFrame, 1), -kHalfWidth) << c;
  }
  transitions.Update();
  EXPECT_FALSE(transitions.IsFirstPhase());
  EXPECT_TRUE(transitions.IsTwoPhase());
  EXPECT_FLOAT_EQ(X(transitions.m_pFrame, 0), 0.0f);
  EXPECT_FLOAT_EQ(X(transitions.m_pFrame, 1), -kHalfWidth);
  for (u32 c = 1; c <= 15; ++c) {
    transitions.Update();
    ASSERT_TRUE(transitions.IsTwoPhase()) << c;
    EXPECT_FLOAT_EQ(X(transitions.m_pFrame, 0), 0.0f) << c;
    EXPECT_FLOAT_EQ(X(transitions.m_pFrame, 1), -(1.0f - c / 15.0f) * kHalfWidth) << c;
    EXPECT_FALSE(transitions.IsIdle());
  }
  transitions.Update();
  EXPECT_EQ(transitions.m_nTransition, 0u);
  // The frozen frame goes with the transition, so the world does not wait for ever.
  EXPECT_TRUE(transitions.IsIdle());
}

// The black quad's centre goes from 3 hw to hw (covering the screen) and on to -hw.
TEST_F(Transitions, TheSlidingQuadCoversTheScreenAtHalfTime) {
  transitions.StartTransition(4, 0);
  EXPECT_FLOAT_EQ(QuadCentre(), kHalfWidth);
  for (u32 c = 1; c <= 15; ++c) {
    transitions.Update();
    EXPECT_NEAR(QuadCentre(), kHalfWidth + 2.0f * (1.0f - c / 15.0f) * kHalfWidth, 1e-3f) << c;
  }
  transitions.Update();
  EXPECT_FLOAT_EQ(QuadCentre(), kHalfWidth);
  EXPECT_FALSE(transitions.IsFirstPhase());
  for (u32 c = 1; c <= 15; ++c) {
    transitions.Update();
    EXPECT_NEAR(QuadCentre(), kHalfWidth - 2.0f * (c / 15.0f) * kHalfWidth, 1e-3f) << c;
  }
  transitions.Update();
  EXPECT_FLOAT_EQ(QuadCentre(), -kHalfWidth);
  EXPECT_EQ(transitions.m_nTransition, 0u);
  EXPECT_TRUE(transitions.IsIdle());
}

// A new transition replaces the running one; reuse fades the earlier capture again.
TEST_F(Transitions, AStartReplacesTheRunningTransition) {
  transitions.StartTransition(3, 0);
  for (u32 c = 0; c < 20; ++c) transitions.Update();
  transitions.StartTransition(2, 1);
  EXPECT_EQ(transitions.m_nTransition, 2u);
  EXPECT_EQ(transitions.m_nPhase, 0u);
  EXPECT_EQ(transitions.m_fClock, 0.0f);
  EXPECT_EQ(shot.m_fFade, 1.0f);
}

TEST_F(Transitions, AResizeRecentresTheQuad) {
  s->m_nVirtualWidth = 1024;
  s->m_nVirtualHeight = 768;
  ASSERT_EQ(transitions.Resize(), 0);
  EXPECT_FLOAT_EQ(QuadCentre(), 512.0f);
  EXPECT_FLOAT_EQ(transitions.m_pQuad->m_pMatrix[13], 384.0f);
  EXPECT_FLOAT_EQ(X(transitions.m_pQuad, 0), -512.0f);
  EXPECT_FLOAT_EQ(X(transitions.m_pQuad, 3), 512.0f);
}

}  // namespace
