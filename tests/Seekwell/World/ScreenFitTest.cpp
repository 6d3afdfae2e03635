// Fitting the 1024 x 768 design to the virtual screen: the scales of the first fit, the design
// placement with its bottom alignment, and the transforms the interfaces and the camera read.
#include <gtest/gtest.h>

#include "OrvaneUtils/SharedInfos.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {
void UseDesign(CSeekwellWorld* world) {
  CSharedInfosEx* ex = world->SharedEx();
  ex->m_fDefaultAppWidth = 1024.0f;
  ex->m_fDefaultAppHeight = 768.0f;
  ex->m_fDiagonalInchRef = 7.0f;
  ex->m_fSpecialTextRatio = 0.33f;
  ex->m_fMinizSpecialRatio = 0.7f;
}
}  // namespace

// The interface scale is the smaller screen scale on a screen relatively taller than the design,
// else the larger; the texture shift is the doublings the screen lacks less those the asset
// quality already took, never below 0.
TEST(ScreenFit, InterfaceScaleAndTextureShift) {
  struct Case {
    u16 width, height;
    u32 quality;  // asset-quality row: 1 ".HD", 2 ".MD", 3 ".SD"
    f32 scaleY, uiScale;
    u8 shift;
  };
  const Case cases[] = {
      {1280, 720, 1, 1.0f, 1.0f, 0},           // wider than the design: no fit
      {800, 600, 1, 0.78125f, 0.78125f, 0},    // equal aspect ratios
      {960, 640, 1, 0.833333f, 0.9375f, 0},    // wider: the larger scale
      {600, 600, 1, 0.78125f, 0.585938f, 0},   // taller: the smaller scale
      {256, 192, 1, 0.25f, 0.25f, 2},
      {256, 192, 2, 0.25f, 0.25f, 1},
      {256, 192, 3, 0.25f, 0.25f, 0},
      {500, 380, 3, 0.494792f, 0.488281f, 0},  // one doubling against the ".SD" two
  };
  for (const Case& c : cases) {
    CSeekwellWorld world;
    UseDesign(&world);
    CSharedInfosEx* ex = world.SharedEx();
    ex->m_nAssetQuality = c.quality;
    ex->m_nScreenTextureShift = 7;
    world.FitVirtualResolution(c.width, c.height, 0.0f);
    EXPECT_NEAR(ex->m_fScaleY, c.scaleY, 1e-5f) << c.width << "x" << c.height;
    EXPECT_NEAR(ex->m_vUiScale[0], c.uiScale, 1e-5f) << c.width << "x" << c.height;
    EXPECT_EQ(ex->m_vUiScale[1], ex->m_vUiScale[0]);
    EXPECT_EQ(ex->m_vUiScale[2], 1.0f);
    EXPECT_EQ(ex->m_nScreenTextureShift, c.shift) << c.width << "x" << c.height << " row " << c.quality;
    world.Release();
  }
}

// A larger screen resets every scale but leaves a small-screen mark of an earlier fit.
TEST(ScreenFit, LargerScreenKeepsTheSmallScreenMark) {
  CSeekwellWorld world;
  UseDesign(&world);
  CSharedInfosEx* ex = world.SharedEx();
  ASSERT_TRUE(world.FitVirtualResolution(960, 640, 3.5f));
  EXPECT_NEAR(ex->m_fTextScaleBase, 0.885417f, 1e-5f);
  EXPECT_FALSE(world.FitVirtualResolution(1280, 720, 3.5f));
  EXPECT_EQ(ex->m_bSmallScreen, 1);
  EXPECT_EQ(ex->m_fScaleX, 1.0f);
  EXPECT_EQ(ex->m_fTextScaleBase, 1.0f);
  EXPECT_EQ(ex->m_fTextScale, 1.0f);
  world.Release();
}

TEST(ScreenFit, DesignPlacement) {
  struct Case {
    u16 width, height;
    f32 dw, dh;
    u8 shift, bottom;
    f32 x, y, scale, ox, oy;
  };
  const Case cases[] = {
      {1024, 768, 1024, 768, 0, 1, 0, 0, 1, 0, 0},             // no overflow: stays centred
      {800, 600, 1024, 768, 0, 1, 0, 0, 0.78125f, 0, 0},       // narrower than the safe width
      {800, 600, 1024, 768, 1, 1, 0, 0, 0.78125f, 0, 0},       // shifted design, same picture
      {1280, 720, 1024, 768, 0, 0, 128, -24, 1, -256, 48},     // centred
      {1280, 720, 1024, 768, 0, 1, 128, -48, 1, -256, 48},     // up by the whole overflow
      {960, 640, 1024, 768, 0, 1, 0, -80, 0.9375f, 0, 80},
      {1024, 560, 1024, 768, 0, 1, 0, -114, 1, 0, 208},        // up until the lower band
      {2048, 1536, 1024, 768, 0, 1, 0, 0, 2, 0, 0},            // taller than the design: grows
      {1920, 1080, 2048, 1536, 0, 1, -64, -228, 1, 128, 456},  // the safe band fills the screen
      {400, 270, 2048, 1536, 0, 1, -13.3333f, -47.5f, 0.208333f, 26.6667f, 50},  // shorter than it
  };
  for (const Case& c : cases) {
    f32 t[4] = {}, r[4] = {}, o[2] = {};
    EXPECT_TRUE(FitDesignToScreen(c.width, c.height, c.dw, c.dh, c.shift, c.bottom, t, r, o));
    const f32 expected[4] = {c.x, c.y, c.scale, c.scale};
    for (u32 i = 0; i < 4; ++i) EXPECT_NEAR(t[i], expected[i], 1e-3f) << c.width << "x" << c.height << " " << i;
    EXPECT_NEAR(o[0], c.ox, 1e-3f) << c.width << "x" << c.height;
    EXPECT_NEAR(o[1], c.oy, 1e-3f) << c.width << "x" << c.height;
    EXPECT_EQ(r[0], 64.0f);
    EXPECT_EQ(r[1], 228.0f);
    EXPECT_EQ(r[2], 1984.0f);
    EXPECT_EQ(r[3], 1308.0f);
  }
  EXPECT_TRUE(FitDesignToScreen(800, 600, 1024, 768, 0, 1, nullptr, nullptr, nullptr));
}

// The 960 x 640 small screen: the reduced picture keeps the fit's centre, the interface matrix
// carries the interface scale and the visible rectangle is the screen in design units.
TEST(ScreenFit, TransformsOfASmallScreen) {
  CSeekwellWorld world;
  UseDesign(&world);
  CSharedInfosEx* ex = world.SharedEx();
  world.m_pSharedInfos->m_nVirtualWidth = 960;
  world.m_pSharedInfos->m_nVirtualHeight = 640;
  ASSERT_TRUE(world.FitVirtualResolution(960, 640, 3.5f));
  world.UpdateScreenTransforms();
  const f32 fit[4] = {0, -80, 0.9375f, 0.9375f};
  const f32 reduced[4] = {121.6f, 11.2f, 0.7f, 0.7f};
  const f32 visible[4] = {0, 85.3333f, 1024, 768};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_NEAR(ex->m_xfFit[i], fit[i], 1e-3f) << i;
    EXPECT_NEAR(ex->m_xfFitReduced[i], reduced[i], 1e-3f) << i;
    EXPECT_NEAR(ex->m_rcVisible[i], visible[i], 1e-3f) << i;
  }
  for (u32 i = 0; i < 16; ++i) {
    const f32 diagonal = i == 0 || i == 5 ? 0.9375f : i == 10 || i == 15 ? 1.0f : 0.0f;
    EXPECT_EQ(ex->m_mUiScale[i], diagonal) << i;
  }

  // A normal screen's reduced transform is the fit itself.
  ex->m_bSmallScreen = 0;
  world.UpdateScreenTransforms();
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(ex->m_xfFitReduced[i], ex->m_xfFit[i]) << i;
  world.Release();
}
