// The loading screen and the progress bar over it: the picture's design size from its name, the
// background in the colour of its first pixel, the fill across a range of load steps, and the
// bar's place on a larger screen.
#include <gtest/gtest.h>

#include <memory>

#include "Seekwell/OverlayFixture.h"
#include "World/Loading.h"
#include "World/ProgressBar.h"

namespace {

class LoadingScreenTest : public OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    ex->m_vUiScale[0] = ex->m_vUiScale[1] = ex->m_vUiScale[2] = 1.0f;
  }
  // A picture of one colour under a name.
  static PackerEntry Solid(const std::string& name, u8 r, u8 g, u8 b) {
    const u8 color[4] = {r, g, b, 255};
    Bytes png;
    EncodePNG(DrawSolid(32, 32, 4, color), PngOptions{}, &png);
    return {name, png};
  }
  f32 FillRight() { return Position(bar.m_pObject, 5).x; }

  CLoading loading{world.m_pSharedInfos};
  CProgressBar bar{world.m_pSharedInfos};
};

TEST_F(LoadingScreenTest, ThePictureNamesItsDesignSize) {
  struct Case {
    const char* path;  // "LOADING_TEXTURE_PATH"; null: the default "loading.png"
    i32 result;
  };
  const Case cases[] = {
      {nullptr, ERR_FAILED},                          // no size in the default name
      {"textures/dusk.png", ERR_FAILED},
      {"textures/dusk_0x0.png", ERR_FAILED},          // nothing to fit
      {"textures/dusk_512x384.png", 0},
      {"textures/missing_512x384.png", ERR_FAILED},
  };
  std::vector<PackerEntry> pictures = {Solid("loading.png", 0, 0, 0), Solid("textures/dusk.png", 0, 0, 0),
                                       Solid("textures/dusk_0x0.png", 0, 0, 0),
                                       Solid("textures/dusk_512x384.png", 10, 20, 30)};
  UsePacker(pictures);
  for (const Case& c : cases) {
    UseParameters(c.path ? std::string("[LOADING]\nLOADING_TEXTURE_PATH = ") + c.path + "\n" : "");
    EXPECT_EQ(loading.Load(), c.result) << (c.path ? c.path : "default");
  }
  // The last good load: 512 x 384 fitted to the 1024 x 768 screen, over a background in the
  // picture's colour spread over the whole screen.
  UseParameters("[LOADING]\nLOADING_TEXTURE_PATH = textures/dusk_512x384.png\n");
  ASSERT_EQ(loading.Load(), 0);
  EXPECT_EQ(loading.m_nDesignWidth, 512);
  EXPECT_EQ(loading.m_nDesignHeight, 384);
  EXPECT_EQ(Position(loading.m_pImage, 3).x, 512.0f);
  EXPECT_EQ(Position(loading.m_pBackground, 3).x, 1024.0f);
  EXPECT_EQ(Position(loading.m_pBackground, 3).y, 768.0f);
  for (u32 v = 0; v < 4; ++v) EXPECT_EQ(loading.m_pBackground->GetVertexColor(v), 0xFF0A141Eu);
  EXPECT_EQ(Draws([&] { loading.Draw(); }).size(), 2u);
}

// After SetRange(1, 37) the fill is empty, 37 steps fill it, further steps keep it full; a
// total of 0 is ignored and a step of 0 leaves the fill where it is.
TEST_F(LoadingScreenTest, TheFillFollowsTheSteps) {
  UseParameters("");
  ASSERT_EQ(bar.Load(), 0);
  const f32 left = Position(bar.m_pObject, 0).x, right = Position(bar.m_pObject, 1).x;
  ASSERT_EQ(right - left, 256.0f);
  bar.SetRange(1, 37);
  bar.UpdateFill();
  EXPECT_EQ(FillRight(), left);
  for (u32 i = 0; i < 37; ++i) bar.Step();
  EXPECT_EQ(FillRight(), right);
  vec2 uv{};
  bar.m_pObject->GetVertexUV(&uv, 5);
  EXPECT_EQ(uv.x, 1.0f);
  for (u32 i = 0; i < 5; ++i) bar.Step();
  EXPECT_EQ(bar.m_nPosition, 37u);
  EXPECT_EQ(FillRight(), right);
  bar.SetRange(5, 0);
  EXPECT_EQ(bar.m_nTotal, 37u);
  bar.SetRange(0, 1);
  bar.Step();
  EXPECT_EQ(FillRight(), left);
  // The loading screen first, then the bar's three plates.
  bar.m_pLoading = nullptr;
  EXPECT_EQ(Draws([&] { bar.Draw(); }).size(), 3u);
}

// On a screen twice the design with an interface scale of 2 the bar is centred at (1024, 1300)
// and is 512 x 160.
TEST_F(LoadingScreenTest, TheBarFollowsTheScreen) {
  UseParameters("");
  ASSERT_EQ(bar.Load(), 0);
  s->m_nVirtualWidth = 2048;
  s->m_nVirtualHeight = 1536;
  ex->m_vUiScale[0] = 2.0f;
  ASSERT_EQ(bar.Resize(), 0);
  const vec3 topLeft = Position(bar.m_pObject, 8), bottomRight = Position(bar.m_pObject, 11);
  EXPECT_EQ(topLeft.x, 1024.0f - 256.0f);
  EXPECT_EQ(topLeft.y, 1300.0f - 80.0f);
  EXPECT_EQ(bottomRight.x, 1024.0f + 256.0f);
  EXPECT_EQ(bottomRight.y, 1300.0f + 80.0f);
}

// A missing plate fails the load.
TEST_F(LoadingScreenTest, AMissingPlateFailsTheLoad) {
  UseParameters("[PROGRESS_BAR]\nPROGRESS_BAR_2_TEXTURE_PATH = progress_bar.9.png\n");
  EXPECT_EQ(bar.Load(), ERR_FAILED);
}

}  // namespace
