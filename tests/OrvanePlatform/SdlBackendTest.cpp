#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/SdlWindow.h"
#include "OrvanePlatform/Win32.h"
#include "ScopedEnv.h"

namespace {

std::vector<UINT> g_messages;
std::u16string g_typed;

LRESULT SmokeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_messages.push_back(message);
  if (message == WM_CHAR) g_typed += static_cast<char16_t>(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformSetBackend(nullptr); }
  void TearDown() override { PlatformSetBackend(nullptr); }
};

TEST_F(SdlBackendTest, WindowLifeUnderARealDisplay) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  ScopedEnv gamma("SEEKWELL_NO_GAMMA", "1");
  // SDL keeps buffers of its session-bus connection until exit, which the leak checker
  // would report; the window needs no bus.
  ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS", "disabled:");
  // The class is announced to every process of the user: one name per test process.
  const std::string pid = std::to_string(getpid());
  const std::u16string className = u"SeekwellSmokeClass" + std::u16string(pid.begin(), pid.end());
  WNDCLASSW wc{};
  wc.lpfnWndProc = &SmokeProc;
  wc.lpszClassName = className.c_str();
  ASSERT_NE(RegisterClassW(&wc), 0);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);

  g_messages.clear();
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"Smoke \u00e9", 0x06CF0000, 0, 0, 320, 240, GetDesktopWindow(), nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_NE(PlatformGetSdlWindow(hwnd), nullptr);
  EXPECT_EQ(std::vector<UINT>(g_messages.begin(), g_messages.begin() + 3), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  ShowWindow(hwnd, SW_SHOW);
  EXPECT_TRUE(SetWindowTextW(hwnd, u"Smoke 2"));
  MSG msg;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
  // Text injected through the display reaches the window as typed characters, in order, a
  // text longer than one input event of the display included.
  const std::u16string text = u"Name \u00e9\u20ac " + std::u16string(40, u'x') + u"\r";
  g_typed.clear();
  PlatformEvent typed;
  typed.kind = PlatformEvent::Kind::Text;
  typed.hwnd = hwnd;
  typed.text = text;
  ASSERT_TRUE(PlatformInjectEvent(typed));
  for (int i = 0; i < 20 && g_typed.size() < text.size(); ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
  EXPECT_EQ(g_typed, text);
  HDC screen = GetDC(nullptr);
  WORD ramp[3][256];
  EXPECT_FALSE(GetDeviceGammaRamp(screen, ramp));  // turned off for tests

  // The window of the class is announced to other processes while it lives.
  PlatformBackend& backend = PlatformGetBackend();
  EXPECT_TRUE(backend.ProbeInstance(wc.lpszClassName));
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(g_messages.back(), WM_DESTROY);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(PlatformGetSdlWindow(hwnd), nullptr);
  EXPECT_FALSE(backend.ProbeInstance(wc.lpszClassName));
  EXPECT_TRUE(UnregisterClassW(wc.lpszClassName, nullptr));
}

// Without a display, or asked to show no box (a run nobody watches, under a display or not), a
// box only writes stderr and answers at once.
TEST_F(SdlBackendTest, MessageBoxWithoutDisplayOrBoxesOnlyWritesStderr) {
  for (bool noDisplay : {true, false}) {
    SCOPED_TRACE(noDisplay);
    ScopedEnv display("DISPLAY", noDisplay ? nullptr : std::getenv("DISPLAY"));
    ScopedEnv wayland("WAYLAND_DISPLAY", noDisplay ? nullptr : std::getenv("WAYLAND_DISPLAY"));
    ScopedEnv boxes("SEEKWELL_NO_BOXES", noDisplay ? nullptr : "1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"An error occurred while loading.", u"Error (v3,052)", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error (v3,052): An error occurred while loading.\n");
  }
}

// Without a session bus, the video starts without the D-Bus library launching one for the
// display (it would run "dbus-launch" from the path, and where it is installed leave a bus
// daemon behind), and the bus address is left unset for the programs the game starts. A suite
// of its own: CTest runs it in a process where the video was never started.
TEST(SdlVideoStart, LaunchesNoSessionBus) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  PlatformSetBackend(nullptr);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("seekwell-bus-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path launcher = folder / "dbus-launch", marker = folder / "launched";
  {
    std::ofstream script(launcher);
    script << "#!/bin/sh\ntouch '" << marker.string() << "'\nexit 1\n";
  }
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  ScopedEnv searchPath("PATH", (folder.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS", "disabled:");
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(marker));
  PlatformSetBackend(nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(SdlBackendTest, GammaWithoutAWindowFails) {
  WORD ramp[3][256] = {};
  EXPECT_FALSE(GetDeviceGammaRamp(GetDC(nullptr), ramp));
  EXPECT_FALSE(SetDeviceGammaRamp(GetDC(nullptr), ramp));
}

}  // namespace
