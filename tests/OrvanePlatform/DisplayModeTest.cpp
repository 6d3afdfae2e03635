/*
 * Runs display mode changes and injected input against the fake back end, then reads the recorded
 * window state, requests and messages. Each test starts from the fixture's fresh install and
 * creates its own window.
 */
#include "OrvanePlatform/FakeWindowFixture.h"

namespace {

using DisplayModeTest = FakeWindowTest;

TEST_F(DisplayModeTest, ModesReachTheDisplayAndARefusedModeLeavesTheWindows) {
  HWND popup = Create(0x96080000);
  DEVMODEW mode{};
  mode.dmSize = 212;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 32, mode.dmPelsWidth = 1024, mode.dmPelsHeight = 768;
  PlatformFake::SetDisplayModeFails(true);
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
  EXPECT_FALSE(PlatformFake::Window(popup).fullscreen);
  PlatformFake::SetDisplayModeFails(false);
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_TRUE(PlatformFake::Window(popup).fullscreen);
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_FALSE(PlatformFake::Window(popup).fullscreen);
  // The refused request is recorded as well, so 1024x768 at 32 bits appears twice; the null mode
  // that ends fullscreen is recorded as zeros.
  const std::vector<PlatformFake::DisplayModeRequest> expected = {{1024, 768, 32}, {1024, 768, 32}, {0, 0, 0}};
  EXPECT_EQ(PlatformFake::DisplayModeRequests(), expected);
}

TEST_F(DisplayModeTest, InjectedInputTakesThePathOfRealInput) {
  HWND hwnd = Create();
  PlatformEvent click;
  click.kind = PlatformEvent::Kind::MouseButton;
  click.hwnd = hwnd;
  click.button = 1;
  click.down = true;
  click.x = 12, click.y = 34;
  ASSERT_TRUE(PlatformInjectEvent(click));
  const std::vector<MSG> taken = Drain();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].message, WM_LBUTTONDOWN);
  // x sits in the low word and y in the high word: 34 * 65536 + 12 = 2228236.
  EXPECT_EQ(taken[0].lParam, MAKELPARAM(12, 34));
}

}  // namespace
