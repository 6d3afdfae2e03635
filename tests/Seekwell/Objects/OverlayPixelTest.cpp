// The world's overlays through the OpenGL renderer, on windows whose shape is not the design's:
// the penalty veils the scene in dark red, the flashlight's spot lights the scene right under
// the pointer and leaves the rest dark; the sample's arrow shows its tip at the pointer, two
// touch rings fade each at its own pace and dark bars fill the sides of a wide window.
// Pictures are kept in build-test/artifacts/ (the tests run in build-test/tests).
#include <gtest/gtest.h>

#include <string>

#include "Objects/Abuse.h"
#include "Objects/Borders.h"
#include "Objects/Cursors.h"
#include "Objects/Flashlight.h"
#include "Objects/ObjectsManager.h"
#include "Objects/TouchScreen.h"
#include "Orvane3D_GL/GlFixture.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/ScenePainter.h"
#include "World/BuiltinParameters.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "tools/TestFolder.h"

namespace {

constexpr int kWideWidth = 960, kWideHeight = 540;  // 16:9 under the 4:3 design
constexpr u32 kScene = 0xFFB0B0B0;          // a light grey scene under the overlays

// A window of Width x Height pixels under the 1024 x 768 design.
template <int Width, int Height>
class OverlayPixelsAt : public GlTest {
 protected:
  OverlayPixelsAt() : GlTest(Width, Height) {}

  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ex.m_fDefaultAppWidth = 1024.0f;
    ex.m_fDefaultAppHeight = 768.0f;
    FitDesignToScreen(Width, Height, 1024.0f, 768.0f, 0, 1, ex.m_xfFit, ex.m_rcSafeArea, ex.m_vOverflow);
    s->m_pSharedInfosEx = &ex;
    s->m_dFrameFactor = 1.0;
    // The scene camera at rest makes the scene and screen-fit views of this window.
    CObjectsManager camera(s);
    camera.UpdateCamera(1);
  }
  void TearDown() override {
    if (s) s->m_pSharedInfosEx = nullptr;
    GlTest::TearDown();
  }

  // The window pixel where a design point of the scene shows.
  std::pair<int, int> Shown(f32 x, f32 y) const {
    const f32* m = ex.m_mSceneView;
    return {static_cast<int>(x * m[0] + y * m[4] + m[12]), static_cast<int>(x * m[1] + y * m[5] + m[13])};
  }
  // A painted picture of the sample as a file, for the overlay's object to load.
  std::u16string PictureFile(const char* kind, u32 side, u32 height = 0) {
    DrawnImage picture;
    EXPECT_TRUE(PaintScenePicture(kind, side, height ? height : side, &picture));
    Bytes png;
    EXPECT_TRUE(EncodePNG(picture, PngOptions{}, &png));
    return UtilsUtf8ToUtf16(folder.Write(std::string(kind) + ".png", png));
  }
  void DrawScene() {
    ASSERT_EQ(engine->BeginScene(), 0);
    ScreenQuad(0, 0, Width, Height, kScene, 0)->Render();
  }
  static int Red(Rgb p) { return static_cast<int>(p >> 16); }
  static int Green(Rgb p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int Blue(Rgb p) { return static_cast<int>(p & 0xFF); }

  CSharedInfosEx ex{};
  TestFolder folder;
};
using OverlayPixels = OverlayPixelsAt<kWideWidth, kWideHeight>;

TEST_F(OverlayPixels, ThePenaltyVeilsTheSceneInRed) {
  CAbuse penalty(s);
  ASSERT_EQ(penalty.Load(), 0);
  const std::u16string picture = PictureFile("abuse", 512);
  ASSERT_EQ(penalty.m_pQuad->LoadTextureFromFile(1, 0x52, picture.c_str(), 0), 0);
  penalty.m_nState = ABUSE_SHOWN;
  penalty.m_fPhase = 30.0f;
  penalty.Update();
  DrawScene();
  penalty.Draw();
  KeepPicture(Frame(), "abuse_penalty.png");
  // Over the whole design screen the grey gives way to the picture in the dark red tint: the
  // crossed-out hand (white under the tint) and its ring stand out.
  for (const auto& [x, y] : {std::pair{20.0f, 20.0f}, {512.0f, 384.0f}, {1000.0f, 740.0f}, {200.0f, 600.0f}}) {
    const auto [px, py] = Shown(x, y);
    const Rgb p = Pixel(px, py);
    EXPECT_GE(Red(p), Green(p)) << x << ", " << y;
    EXPECT_LT(Green(p), 4) << x << ", " << y;
    EXPECT_LT(Blue(p), 4) << x << ", " << y;
  }
  for (const auto& [x, y] : {std::pair{512.0f, 440.0f}, {512.0f, 188.0f}}) {
    const auto [px, py] = Shown(x, y);
    EXPECT_GE(Red(Pixel(px, py)), 12) << x << ", " << y;
  }
  EXPECT_EQ(engine->EndScene(), 0);
}

TEST_F(OverlayPixels, TheFlashlightsSpotLightsUnderThePointer) {
  CFlashlight light(s);
  ASSERT_EQ(light.Load(), 0);
  const std::u16string spot = PictureFile("flashlight", 256);
  ASSERT_EQ(light.m_pLight->LoadOneTextureFromFile(1, 0x52, spot.c_str(), 1, 0), 0);
  light.Reset();
  // The pointer over the design point (700, 250); pointer coordinates are window pixels here.
  const auto [px, py] = Shown(700.0f, 250.0f);
  light.OnPointerDown(static_cast<f32>(px), static_cast<f32>(py), 0);
  for (int i = 0; i < 12; ++i) light.Update();
  ASSERT_EQ(light.m_nState, FLASHLIGHT_OPEN);
  DrawScene();
  light.Draw();
  KeepPicture(Frame(), "flashlight_spot.png");
  EXPECT_EQ(Pixel(px, py), kScene & 0xFFFFFF) << "the scene, lit at the pointer";
  const int far[][2] = {{px - 200, py}, {px, py + 200}, {5, 5}, {kWideWidth - 5, kWideHeight - 5}};
  for (const auto& p : far) EXPECT_EQ(Pixel(p[0], p[1]), 0u) << p[0] << ", " << p[1];
  // The light fades towards the spot's rim (128 design units across, screen-fit scaled), which
  // meets the dark around it.
  const int rim = static_cast<int>(64.0f * ex.m_mScreenView[0]);
  const int half = Red(Pixel(px + rim / 2, py)), edge = Red(Pixel(px + rim - 2, py));
  EXPECT_LT(half, 0xB0);
  EXPECT_GT(half, 0x20);
  EXPECT_LT(edge, 0x10);
  EXPECT_EQ(engine->EndScene(), 0);
}

using WideOverlayPixels = OverlayPixelsAt<1280, 720>;

// The sample's own settings: its cursor table, its ring and its bars.
TEST_F(WideOverlayPixels, TheCursorTheRingsAndTheBars) {
  CUtilsParametersStatic app(g_abBuiltinAppParameters, g_nBuiltinAppParametersSize, UTILS_PARAM_KEY);
  s->m_pParametersApp = &app;
  CBorders borders(s);
  ASSERT_EQ(borders.Load(), 0);
  CTouchScreen touch(s);
  ASSERT_EQ(touch.Load(24.0f, 0xFFFFFF00, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME"), 0);
  ASSERT_EQ(touch.m_pRing->LoadTextureFromFile(1, 0x52, PictureFile("touch", 64).c_str(), 0), 0);
  CCursors cursors(s);
  ASSERT_EQ(cursors.Load(), 0);
  ASSERT_EQ(cursors.m_nCount, 4u);
  ASSERT_EQ(cursors.m_pSprite->LoadTextureFromFile(1, 0x52, PictureFile("cursors", 256, 128).c_str(), 0), 0);

  // A ring placed six frames ago and a fresh one; the pointer (window pixels) over the design
  // point (700, 250).
  const auto [r1x, r1y] = Shown(800.0f, 550.0f);
  const auto [r0x, r0y] = Shown(300.0f, 500.0f);
  touch.AddTouchPoint(static_cast<f32>(r1x), static_cast<f32>(r1y), 1);
  for (int i = 0; i < 6; ++i) touch.Update();
  touch.AddTouchPoint(static_cast<f32>(r0x), static_cast<f32>(r0y), 0);
  const auto [px, py] = Shown(700.0f, 250.0f);
  s->m_fMouseX = static_cast<f32>(px);
  s->m_fMouseY = static_cast<f32>(py);
  cursors.Update();
  borders.Update();
  DrawScene();
  borders.Draw();
  touch.Draw();
  cursors.Draw();
  KeepPicture(Frame(), "pointer_overlays.png");

  // The arrow: its body just below the tip, its dark outline just left of the tip, the scene
  // above and left of the tip.
  const Rgb body = Pixel(px + 5, py + 14);
  EXPECT_GT(Red(body), 0xD0);
  EXPECT_GT(Blue(body), 0xC0);
  EXPECT_LT(Red(Pixel(px - 1, py + 8)), 0x60);
  EXPECT_EQ(Pixel(px - 3, py - 3), kScene & 0xFFFFFF);
  // The rings are yellow on the grey scene (17 pixels from their centres), the fresh one more
  // than the fading one; their middles stay nearly grey.
  const int fresh = Red(Pixel(r0x + 17, r0y)) - Blue(Pixel(r0x + 17, r0y));
  const int fading = Red(Pixel(r1x + 17, r1y)) - Blue(Pixel(r1x + 17, r1y));
  EXPECT_GT(fading, 40);
  EXPECT_GT(fresh, fading + 20);
  EXPECT_LT(Red(Pixel(r0x, r0y)) - Blue(Pixel(r0x, r0y)), fading);
  // The bars beside the scene take the sample's dark colour; the scene between them stays.
  const int left = Shown(0.0f, 0.0f).first, right = Shown(1024.0f, 0.0f).first;
  ASSERT_GT(left, 16);
  for (const int x : {left / 2, left - 8, right + 8, (right + 1280) / 2}) EXPECT_EQ(Pixel(x, 360), 0x100C0Au) << x;
  for (const int x : {left + 8, right - 8}) EXPECT_EQ(Pixel(x, 360), kScene & 0xFFFFFF) << x;
  EXPECT_EQ(engine->EndScene(), 0);
  s->m_pParametersApp = nullptr;
}

}  // namespace
