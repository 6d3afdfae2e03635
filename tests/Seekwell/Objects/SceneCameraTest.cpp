// The scene camera's pass: the zoom's bounds and glide back, the pan that keeps the point under
// the pointer and stays inside the visible area, and the view matrices built from the fit.
#include <gtest/gtest.h>

#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {
class SceneCamera : public ::testing::Test {
 protected:
  // A 1024 x 768 visible area on a 512-pixel-wide screen leaves room to zoom to 2.0.
  void SetUp() override {
    CSharedInfos* s = m_world.m_pSharedInfos;
    s->m_p3DMath = &m_math;
    s->m_nVirtualWidth = 512;
    s->m_dFrameFactor = 1.0;
    SetRect(m_ex->m_rcVisible, 0, 0, 1024, 768);
    SetRect(m_ex->m_xfFit, 0, 0, 1, 1);
  }
  void TearDown() override {
    m_world.m_pSharedInfos->m_p3DMath = nullptr;
    m_objects.Release();
    m_world.Release();
  }
  static void SetRect(f32* r, f32 a, f32 b, f32 c, f32 d) { r[0] = a, r[1] = b, r[2] = c, r[3] = d; }

  CSeekwellWorld m_world;
  CSharedInfosEx* m_ex = m_world.SharedEx();
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  C3DMath m_math;
};
}  // namespace

TEST_F(SceneCamera, ZoomReturnGlidesDownToExactlyOne) {
  m_objects.m_fZoom = 2.0f;
  m_objects.ResetZoom();
  m_objects.m_fZoomSpeed = 5.0f;  // a return ignores zoom requests
  m_objects.UpdateCamera(0);
  EXPECT_NEAR(m_objects.m_fZoom, 1.905f, 1e-5f);
  EXPECT_EQ(m_objects.m_bZoomReturn, 1);
  EXPECT_EQ(m_objects.m_fZoomSpeed, 0.0f);
  u32 passes = 1;
  while (m_objects.m_bZoomReturn && passes < 100) m_objects.UpdateCamera(0), ++passes;
  EXPECT_EQ(m_objects.m_fZoom, 1.0f);
  EXPECT_EQ(m_objects.m_bZoomReturn, 0);
  EXPECT_EQ(passes, 15u);  // 2.0 x 0.9525^14 = 1.011, the next step passes 1.0
}

TEST_F(SceneCamera, ZoomStaysWithinOneAndTheVisibleWidth) {
  struct Case {
    u16 virtualWidth;
    f32 zoom, speed, expected;
  };
  const Case cases[] = {
      {512, 1.0f, 0.5f, 1.5f},
      {512, 1.5f, 1.0f, 2.0f},   // capped at 1024 / 512
      {512, 1.5f, -1.0f, 1.0f},  // never below 1.0
      {1024, 1.0f, 1.0f, 1.0f},  // the visible area exactly as wide as the screen
      {2048, 1.0f, 1.0f, 1.0f},  // narrower than the screen: still at rest, not below 1.0
  };
  for (const Case& c : cases) {
    m_world.m_pSharedInfos->m_nVirtualWidth = c.virtualWidth;
    m_objects.m_fZoom = c.zoom;
    m_objects.m_fZoomSpeed = c.speed;
    m_objects.UpdateCamera(0);
    EXPECT_EQ(m_objects.m_fZoom, c.expected) << c.virtualWidth << " " << c.zoom << " " << c.speed;
  }
}

TEST_F(SceneCamera, ZoomKeepsThePointerPointAndPanStaysInside) {
  m_world.m_pSharedInfos->m_fMouseX = 400;
  m_world.m_pSharedInfos->m_fMouseY = 300;
  m_objects.m_fZoomSpeed = 1.0f;
  m_objects.UpdateCamera(0);
  EXPECT_EQ(m_objects.m_fZoom, 2.0f);
  EXPECT_EQ(m_objects.m_vPan[0], -200.0f);
  EXPECT_EQ(m_objects.m_vPan[1], -150.0f);
  // The pointer's point 400 is drawn at 2 x (400 - 200) = 400, where it was.
  const f32* view = m_ex->m_mSceneView;
  EXPECT_EQ(view[0], 2.0f);
  EXPECT_EQ(view[5], 2.0f);
  EXPECT_EQ(view[12], -400.0f);
  EXPECT_EQ(view[13], -300.0f);

  // Pans are in design units at this zoom and held within [(1024 / 2 - 1024) x fit scale, 0].
  struct Case {
    f32 stepX, stepY, panX, panY;
  };
  const Case cases[] = {
      {-2000, 0, -512, 0},
      {0, -1000, 0, -384},
      {3000, 3000, 0, 0},
      {-100, -60, -50, -30},
  };
  for (const Case& c : cases) {
    m_objects.m_vPanStep[0] = c.stepX;
    m_objects.m_vPanStep[1] = c.stepY;
    m_objects.m_vPan[0] = m_objects.m_vPan[1] = 0.0f;
    m_objects.UpdateCamera(0);
    EXPECT_EQ(m_objects.m_vPan[0], c.panX) << c.stepX;
    EXPECT_EQ(m_objects.m_vPan[1], c.panY) << c.stepY;
    EXPECT_EQ(m_objects.m_vPanStep[0], 0.0f);
  }
}

// A reset pass puts the camera at rest and spends the requests; at rest both matrices are the
// fit, the screen one the reduced fit on a small screen.
TEST_F(SceneCamera, ResetPassRestsOnTheFit) {
  SetRect(m_ex->m_xfFit, 10, 20, 0.5f, 0.5f);
  SetRect(m_ex->m_xfFitReduced, 30, 40, 0.25f, 0.25f);
  m_ex->m_bSmallScreen = 1;
  m_objects.m_fZoom = 2.0f;
  m_objects.m_vPan[0] = -50.0f;
  m_objects.m_vPanStep[1] = 7.0f;
  m_objects.m_fZoomSpeed = 1.0f;
  m_objects.UpdateCamera(1);
  EXPECT_EQ(m_objects.m_fZoom, 1.0f);
  EXPECT_EQ(m_objects.m_vPan[0], 0.0f);
  EXPECT_EQ(m_objects.m_vPanStep[1], 0.0f);
  EXPECT_EQ(m_objects.m_fZoomSpeed, 0.0f);
  const f32 scene[4] = {0.5f, 0.5f, 10, 20}, screen[4] = {0.25f, 0.25f, 30, 40};
  const u32 at[4] = {0, 5, 12, 13};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(m_ex->m_mSceneView[at[i]], scene[i]) << at[i];
    EXPECT_EQ(m_ex->m_mScreenView[at[i]], screen[i]) << at[i];
  }
  m_ex->m_bSmallScreen = 0;
  m_objects.UpdateCamera(1);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(m_ex->m_mScreenView[at[i]], scene[i]) << at[i];
}
