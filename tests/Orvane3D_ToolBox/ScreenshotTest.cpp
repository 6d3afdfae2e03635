#include <gtest/gtest.h>

#include "Orvane3D/TimerFactor.h"
#include "OrvanePlatform/Backend.h"

#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/HeadlessEngine.h"
#include "Orvane3D_ToolBox/Screenshot.h"

namespace {

// An OpenGL-family renderer row: the capture texture then has power-of-two sides.
const ModuleDescriptor kOpenGLRow = {0x20, u"GL", u"OpenGL", 0x10000, 0x01000010};

class ScreenshotTest : public HeadlessEngineTest {
 protected:
  void TearDown() override {
    shot.reset();
    s->m_module3D.pDescriptor = nullptr;
    HeadlessEngineTest::TearDown();
  }
  void Make(u16 virtualW, u16 virtualH, u16 realW, u16 realH, u32 orientation = 1) {
    s->m_nVirtualWidth = virtualW;
    s->m_nVirtualHeight = virtualH;
    s->m_nRealWidth = realW;
    s->m_nRealHeight = realH;
    s->m_nOrientation = orientation;
    shot = std::make_unique<CScreenshot>(s);
    ASSERT_EQ(shot->Create(0x42422), 0);
  }
  vec2 UV(u32 vertex) {
    vec2 uv{};
    shot->m_pScreenObject->GetVertexUV(&uv, vertex);
    return uv;
  }
  vec3 Position(u32 vertex) {
    vec3 p{};
    shot->m_pScreenObject->GetVertexPosition(&p, vertex);
    return p;
  }
  // The alpha of the one entry drawn, or -1 when nothing was drawn.
  int DrawnAlpha(u32* entry = nullptr) {
    Device().drawLog.clear();
    shot->Draw();
    if (Device().drawLog.empty()) return -1;
    if (entry) *entry = Device().drawLog[0].nEntry;
    return static_cast<int>(Device().drawLog[0].nColor >> 24);
  }

  std::unique_ptr<CScreenshot> shot;
};

TEST_F(ScreenshotTest, TextureAtTheRealSizeAndQuadsOverTheVirtualScreen) {
  Make(800, 600, 1024, 768);
  EXPECT_EQ(shot->m_pCaptureTexture->m_nWidth, 1024);
  EXPECT_EQ(shot->m_pCaptureTexture->m_nHeight, 768);
  EXPECT_EQ(shot->m_nCaptureWidth, 1024);
  EXPECT_FLOAT_EQ(shot->m_fFadeSpeed, 0.075f);
  // Entry 0: quad A with the straight corners; entry 3: quad B.
  const f32 expected[4][4] = {{-400, -300, 0, 0}, {400, -300, 1, 0}, {-400, 300, 0, 1}, {400, 300, 1, 1}};
  for (u32 k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(Position(k).x, expected[k][0]);
    EXPECT_FLOAT_EQ(Position(k).y, expected[k][1]);
    EXPECT_FLOAT_EQ(UV(k).x, expected[k][2]);
    EXPECT_FLOAT_EQ(UV(k).y, expected[k][3]);
  }
  EXPECT_FLOAT_EQ(Position(12).x, -300.0f);
  EXPECT_FLOAT_EQ(Position(12).y, -400.0f);
  EXPECT_FLOAT_EQ(UV(12).x, 1.0f);
  EXPECT_FLOAT_EQ(UV(13).y, 1.0f);
  // Drawn around the centre of the virtual screen.
  shot->m_fFade = 1.0f;
  DrawnAlpha();
  ASSERT_FALSE(Device().drawLog.empty());
  EXPECT_FLOAT_EQ(Device().drawLog[0].matWorld[12], 400.0f);
  EXPECT_FLOAT_EQ(Device().drawLog[0].matWorld[13], 300.0f);
}

TEST_F(ScreenshotTest, OpenGLRenderersUsePowerOfTwoTextures) {
  s->m_module3D.pDescriptor = &kOpenGLRow;
  Make(1024, 768, 1280, 720);
  EXPECT_EQ(shot->m_pCaptureTexture->m_nWidth, 2048);
  EXPECT_EQ(shot->m_pCaptureTexture->m_nHeight, 1024);
  EXPECT_FLOAT_EQ(UV(1).x, 0.625f);
  EXPECT_FLOAT_EQ(UV(0).y, 0.296875f);
  // Turned a quarter: the axes swap.
  Make(1024, 768, 1280, 720, 3);
  EXPECT_FLOAT_EQ(UV(2).x, 720.0f / 1024.0f);
  EXPECT_FLOAT_EQ(UV(1).y, 1.0f - 1280.0f / 2048.0f);
}

TEST_F(ScreenshotTest, FadeAndDrawnAlpha) {
  Make(800, 600, 800, 600);
  EXPECT_EQ(DrawnAlpha(), -1) << "fade 0 draws nothing";
  struct Case {
    f32 fade;
    int alpha;
  };
  for (const Case& c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{0.01f, 2}}) {
    shot->m_fFade = c.fade;
    EXPECT_EQ(DrawnAlpha(), c.alpha) << c.fade;
  }
  s->m_dFrameFactor = 4.0;
  shot->StartFade();
  EXPECT_EQ(shot->m_fFade, 1.0f);
  shot->Update();
  EXPECT_FLOAT_EQ(shot->m_fFade, 1.0f - 4.0f * 0.075f);
  for (int i = 0; i < 10; ++i) shot->Update();
  EXPECT_EQ(shot->m_fFade, 0.0f) << "never below 0";
}

// A capture restarts the frame timer so that its own cost is not counted, but the frame under
// way keeps its factor: what updates after it moves as far as everything before it.
TEST_F(ScreenshotTest, ACaptureRestartsTheTimerButKeepsTheFrameUnderWay) {
  PlatformFake::Install();
  Make(800, 600, 800, 600);
  CTimerFactor timer(s);
  ASSERT_EQ(timer.Init(), 0);
  s->m_pTimerFactor = &timer;
  PlatformFake::AdvanceMs(100);
  timer.Update();  // the frame's start
  const f64 factor = s->m_dFrameFactor;
  EXPECT_NEAR(factor, 3.0, 1e-9);
  PlatformFake::AdvanceMs(50);  // the capture's own time
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(s->m_dFrameFactor, factor);
  EXPECT_EQ(shot->m_fFade, 1.0f);
  PlatformFake::AdvanceMs(100);
  timer.Update();  // the next frame counts from the capture on
  EXPECT_NEAR(s->m_dFrameFactor, 3.0, 1e-9);
  s->m_pTimerFactor = nullptr;
  PlatformFake::Uninstall();
}

TEST_F(ScreenshotTest, DrawsTheEntryOfTheViewOrientation) {
  Make(800, 600, 800, 600);
  const u32 entries[5] = {0, 0, 1, 3, 2};
  for (u32 orientation = 1; orientation <= 4; ++orientation) {
    engine->m_pView->m_nOrientation = orientation;
    u32 entry = 99;
    shot->DrawFaded(255);
    ASSERT_FALSE(Device().drawLog.empty());
    entry = Device().drawLog.back().nEntry;
    EXPECT_EQ(entry, entries[orientation]) << "orientation " << orientation;
  }
  engine->m_pView->m_nOrientation = 7;
  Device().drawLog.clear();
  shot->DrawFaded(255);
  EXPECT_TRUE(Device().drawLog.empty());
  engine->m_pView->m_nOrientation = 1;
}

TEST_F(ScreenshotTest, CaptureRemakesThePartsAfterAResize) {
  Make(800, 600, 800, 600);
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(shot->m_fFade, 1.0f);
  s->m_nRealWidth = 1000;
  s->m_nRealHeight = 500;
  shot->m_fFade = 0.0f;
  shot->Capture(0, 0, 0, 0);
  ASSERT_NE(shot->m_pCaptureTexture, nullptr);
  EXPECT_EQ(shot->m_pCaptureTexture->m_nWidth, 1000);
  EXPECT_EQ(shot->m_pCaptureTexture->m_nHeight, 500);
  EXPECT_EQ(shot->m_fFade, 1.0f);
  // A minimised window has nothing to capture: the parts go, nothing is shown or drawn.
  s->m_nRealWidth = 0;
  s->m_nRealHeight = 0;
  shot->m_fFade = 0.0f;
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(shot->m_pCaptureTexture, nullptr);
  EXPECT_EQ(shot->m_fFade, 0.0f);
  shot->DrawFaded(255);
}

}  // namespace
