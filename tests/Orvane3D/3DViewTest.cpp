/*
 * Exercises the view object through a hand-filled data block: projections, orientation, view
 * matrix, viewport and scissor. Test and view share the block, so a test writes sizes or a camera
 * there, calls the view and reads sizes and matrices back; angle, orientation, viewport and
 * scissor are read from the view itself. The virtual size of 1024 x 768 and the real size of 800 x
 * 600 differ, so using one in place of the other shows up.
 */
#include "Orvane3D/3DView.h"

#include <gtest/gtest.h>

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    s.m_p3DMath = &math;
    s.m_nVirtualWidth = 1024;
    s.m_nVirtualHeight = 768;
    s.m_nRealWidth = 800;
    s.m_nRealHeight = 600;
    s.m_fViewNear = 1.0f;
    s.m_fViewFar = 1000.0f;
    s.m_fViewNearScreen = -1000.0f;
    s.m_fViewFarScreen = 1000.0f;
    s.m_fViewFieldDeg = 45.0f;
    math.Identity(s.m_matCamera);
  }
  // A point in virtual pixels through the screen projection, divided by w.
  vec4 Screen(f32 x, f32 y) {
    vec4 out;
    math.Vec4Transform(&out, x, y, 0.0f, 1.0f, s.m_matProjectionScreen);
    return {out.x / out.w, out.y / out.w, out.z / out.w, out.w};
  }

  C3DMath math;
  CSharedInfos s = {};
  // Declared after the block it points to. It is built while the block is still zeroed, since
  // SetUp runs later, so the sizes and the math pointer have to be picked up at call time.
  C3DView view{&s};
};

TEST_F(ViewTest, UprightScreenProjectionMapsPixelsOntoTheUnitSquare) {
  EXPECT_EQ(view.UpdateProjection(), 0);
  EXPECT_EQ(s.m_fAspectRatio, 1.3333334f);
  const vec4 topLeft = Screen(0, 0), bottomRight = Screen(1024, 768), centre = Screen(512, 384);
  EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
  EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
  EXPECT_FLOAT_EQ(topLeft.w, 1.0f);
  EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
  EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
  EXPECT_FLOAT_EQ(centre.x, 0.0f);
  // The 3D projection is the left-handed perspective of the field of view.
  EXPECT_EQ(s.m_matProjection[11], 1.0f);
  // The vertical scale is 1 / tan(45 / 2 degrees) = 2.4142137; the horizontal one is that divided
  // by the aspect 1024 / 768.
  EXPECT_NEAR(s.m_matProjection[5], 2.4142137f, 1e-6f);
  EXPECT_NEAR(s.m_matProjection[0], 2.4142137f / 1.3333334f, 1e-6f);
}

TEST_F(ViewTest, QuarterTurnExchangesTheVirtualSizeAndTurnsTheScreen) {
  // The angle is the orientation's; SetOrientation alone keeps the angle it finds.
  view.m_fAngle = -1.5707964f;
  EXPECT_EQ(view.SetOrientation(3), 0);
  EXPECT_EQ(s.m_nVirtualWidth, 768);
  EXPECT_EQ(s.m_nVirtualHeight, 1024);
  EXPECT_EQ(view.m_anViewport[2], 768u);
  // The virtual screen, now 1024 across by 768 down in the turned frame, still fills the square.
  const vec4 centre = Screen(512, 384), corner = Screen(0, 0);
  EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
  // Upright, this same point lands on (-1, 1), so (1, 1) shows a quarter turn about the centre.
  EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
  EXPECT_EQ(view.SetOrientation(1), 0);
  EXPECT_EQ(s.m_nVirtualWidth, 1024);
}

struct OrientationStep {
  u32 orientation;
  f32 angle;
  u16 realWidth, realHeight;
};

TEST_F(ViewTest, OrientationAngleSwapsTheRealSizeOnceAndKeepsUnknownValues) {
  // The steps share one view, so their order matters: 3 swaps to 600 x 800, 4 is sideways too and
  // must not swap again, 7 is recorded but leaves angle and size alone, and 2 must still swap back
  // after it.
  const OrientationStep steps[] = {{3, -1.5707964f, 600, 800}, {4, 1.5707964f, 600, 800}, {7, 1.5707964f, 600, 800},
                                   {2, 3.1415927f, 800, 600},  {1, 0.0f, 800, 600}};
  for (const OrientationStep& step : steps) {
    EXPECT_EQ(view.SetOrientationAngle(step.orientation), step.angle) << step.orientation;
    EXPECT_EQ(s.m_nRealWidth, step.realWidth) << step.orientation;
    EXPECT_EQ(s.m_nRealHeight, step.realHeight) << step.orientation;
    EXPECT_EQ(view.m_nOrientation, step.orientation);
  }
}

TEST_F(ViewTest, ViewMatrixIsTheInverseCamera) {
  math.Translate(s.m_matCamera, 1, 2, 3);
  EXPECT_EQ(view.RefreshView(), 0);
  // A copy is needed because UpdateView writes the same matrix. Both calls must give the inverse
  // of the camera: a move by (1, 2, 3) becomes (-1, -2, -3).
  f32 refreshed[16];
  std::copy(s.m_matView, s.m_matView + 16, refreshed);
  EXPECT_EQ(view.UpdateView(), 0);
  EXPECT_TRUE(math.Equal(refreshed, s.m_matView));
  EXPECT_EQ(s.m_matView[12], -1.0f);
  EXPECT_EQ(s.m_matView[13], -2.0f);
  EXPECT_EQ(s.m_matView[14], -3.0f);
}

TEST_F(ViewTest, ViewportAndScissorAreRecorded) {
  EXPECT_EQ(view.ResetViewport(), 0);
  // The reset takes the real size, whereas the viewport after SetOrientation had the virtual
  // width.
  EXPECT_EQ(view.m_anViewport[2], 800u);
  EXPECT_EQ(view.m_anViewport[3], 600u);
  EXPECT_EQ(view.SetScissor(1, 2, 3, 4), 0);
  EXPECT_TRUE(view.m_bScissor);
  EXPECT_EQ(view.m_anScissor[3], 4u);
  EXPECT_EQ(view.DisableScissor(), 0);
  EXPECT_FALSE(view.m_bScissor);
}

}  // namespace
