// The menu's three-slice button drawn over a coloured frame through the Direct3D 9 renderer on
// the device layer (Xvfb and Mesa's software renderer on CI): its ends keep their width whatever
// the button's, its body stretches, or repeats its texture with the repeat switch. The picture
// is kept as build-test/artifacts/menu_button.png. Without an X display the test skips.
#include <gtest/gtest.h>

#include <vector>

#include "Interfaces/3DObjectMenuButton.h"
#include "Orvane3D_DX90/DX90WindowFixture.h"

namespace {

constexpr int kWidth = 160, kHeight = 96;
constexpr u32 kFrameColour = 0xFF3366CC;
constexpr Rgb kRed = 0xFF0000, kYellow = 0xFFFF00, kGreen = 0x00FF00, kBlue = 0x0000FF;

class MenuButtonPixels : public DX90WindowTest {
 protected:
  MenuButtonPixels() : DX90WindowTest(kWidth, kHeight) {}

  // A texture of one colour (0xRRGGBB), or of two halves side by side.
  C3DTexture* Solid(u16 width, Rgb left, Rgb right, u32 options) {
    std::vector<u8> texels;
    for (u16 y = 0; y < 4; ++y) {
      for (u16 x = 0; x < width; ++x) {
        const Rgb c = x < width / 2 ? left : right;
        texels.insert(texels.end(), {static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c)});
      }
    }
    return MakeTexture(dx, width, 4, 24, texels.data(), options);
  }
};

TEST_F(MenuButtonPixels, EndsKeepTheirWidthAndTheBodyStretchesOrRepeats) {
  // Red left end, yellow right end, a body texture 32 texels wide: green then blue.
  C3DTexture* stretched[3] = {Solid(8, kRed, kRed, 0x52), Solid(32, kGreen, kBlue, 0x52),
                              Solid(8, kYellow, kYellow, 0x52)};
  C3DTexture* repeated[3] = {stretched[0], Solid(32, kGreen, kBlue, 0x1052), stretched[2]};
  for (C3DTexture* t : {stretched[0], stretched[1], stretched[2], repeated[1]}) ASSERT_NE(t, nullptr);
  C3DObjectMenuButton wide(s), repeating(s);
  ASSERT_EQ(wide.BuildMesh(stretched), 0);
  ASSERT_EQ(repeating.BuildMesh(repeated), 0);
  // 120 wide at (80, 26): ends 20..36 and 124..140, body 36..124 (one green half, one blue).
  wide.SetSize(120, 24, 16, 0xFFFFFFFF, 0);
  wide.SetPosition(80, 26, 0);
  // 100 wide at (80, 66): ends 30..46 and 114..130, a 68-unit body over 32 texels: twice.
  repeating.SetSize(100, 24, 16, 0xFFFFFFFF, 1);
  repeating.SetPosition(80, 66, 0);

  ASSERT_EQ(dx->BeginScene(), 0);
  Quad(dx, 4, 4, kWidth - 4, kHeight - 4, kFrameColour, RENDER_DIRECT_COLOR)->Render();
  wide.Draw();
  repeating.Draw();
  ASSERT_EQ(dx->EndScene(), 0);
  const DrawnImage frame = Presented();
  KeepPicture(frame, "menu_button.png");

  struct Probe {
    int x, y;
    Rgb colour;
  };
  const Probe probes[] = {
      // Around the buttons: the frame, and the clear colour beyond it.
      {2, 2, 0x000000}, {10, 26, kFrameColour & 0xFFFFFF}, {80, 8, kFrameColour & 0xFFFFFF}, {80, 46, kFrameColour & 0xFFFFFF},
      {150, 66, kFrameColour & 0xFFFFFF},
      // The wide button: its ends 16 wide, its body stretched once.
      {21, 26, kRed}, {34, 26, kRed}, {38, 26, kGreen}, {60, 26, kGreen}, {100, 26, kBlue}, {122, 26, kBlue},
      {126, 26, kYellow}, {139, 26, kYellow},
      // The repeating button: the same ends, the body's texture twice (17 units a stripe).
      {31, 66, kRed}, {44, 66, kRed}, {54, 66, kGreen}, {71, 66, kBlue}, {88, 66, kGreen}, {105, 66, kBlue},
      {116, 66, kYellow}, {129, 66, kYellow},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(At(frame, p.x, p.y), p.colour, 24)) << p.x << ", " << p.y << ": " << std::hex << At(frame, p.x, p.y);
}

}  // namespace
