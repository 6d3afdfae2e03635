#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/SdlWindow.h"
#include "OrvanePlatform/Win32.h"
#include "ScopedEnv.h"
#include "SdlKeyEvents.h"
#include "TestDisplay.h"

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
  RealDisplayEnv env;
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

// ---- A key held while its window is made anew -----------------------------------------------

struct KeyRecord {
  UINT message;
  WPARAM key;
  bool wasDown;  // lParam bit 30
  bool operator==(const KeyRecord&) const = default;
  friend void PrintTo(const KeyRecord& r, std::ostream* out) {
    *out << std::hex << "{0x" << r.message << ", 0x" << r.key << (r.wasDown ? ", was down}" : "}");
  }
};

std::vector<KeyRecord> g_keys;
int g_switches = 0;
std::u16string g_switchClass;
HWND g_switchWindow = nullptr;

// As the game's window handling does on Alt+Enter: a fresh press makes the window anew.
LRESULT SwitchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
    g_keys.push_back({message, wParam, ((static_cast<uintptr_t>(lParam) >> 30) & 1) != 0});
  if (message == WM_CHAR) g_typed += static_cast<char16_t>(wParam);
  if (message == WM_SYSKEYDOWN && wParam == VK_RETURN && !(static_cast<uintptr_t>(lParam) & (1u << 30))) {
    ++g_switches;
    DestroyWindow(hwnd);
    g_switchWindow = CreateWindowExW(0, g_switchClass.c_str(), u"Switched", 0x06CF0000, 0, 0, 320, 240,
                                     GetDesktopWindow(), nullptr, nullptr, nullptr);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The events pushed are in SDL's queue already: one pump reads them all, and the messages they
// become are dispatched.
void DispatchPushed() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// What SDL's X11 driver hands on when Alt+Enter is held while its focused window is made anew
// (recorded from SDL under an X server): SDL reports both keys released as the window ends,
// presses Alt again for the new window, takes the display's auto-repeats of Enter for fresh
// presses and drops Enter's real release. The keys stay held as the display holds them: one
// fresh press, repeats, one release each; a letter typed after types once.
TEST_F(SdlBackendTest, KeysHeldWhileTheirWindowIsMadeAnewStayHeld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  RealDisplayEnv env;
  const std::string pid = std::to_string(getpid());
  g_switchClass = u"SeekwellSwitchClass" + std::u16string(pid.begin(), pid.end());
  // Never shown: the display's focus and keys stay out of the test.
  g_switchWindow = OpenOnTestDisplay([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &SwitchProc;
    wc.lpszClassName = g_switchClass.c_str();
    RegisterClassW(&wc);
    return CreateWindowExW(0, g_switchClass.c_str(), u"Switch", 0x06CF0000, 0, 0, 320, 240, GetDesktopWindow(),
                           nullptr, nullptr, nullptr);
  });
  ASSERT_NE(g_switchWindow, nullptr);
  const Uint32 window = SDL_GetWindowID(PlatformGetSdlWindow(g_switchWindow));
  g_keys.clear();
  g_typed.clear();
  g_switches = 0;

  ASSERT_TRUE(PushDisplayKey(kDisplayAlt, true, false));
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_LALT, true, false, true));
  ASSERT_TRUE(PushDisplayKey(kDisplayReturn, true, true));
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_RETURN, true, false, true));
  DispatchPushed();
  ASSERT_EQ(g_switches, 1);
  // SDL's events after the switch still name the window that ended.
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_RETURN, false, false, true));
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_LALT, false, false, false));
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_LALT, true, false, true));
  for (bool repeat : {false, true}) {
    ASSERT_TRUE(PushDisplayKey(kDisplayReturn, true, true));
    ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_RETURN, true, repeat, true));
  }
  ASSERT_TRUE(PushDisplayKey(kDisplayReturn, false, true));
  ASSERT_TRUE(PushDisplayKey(kDisplayAlt, false, true));
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_LALT, false, false, false));
  ASSERT_TRUE(PushDisplayKey(kDisplayX, true, false));
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_X, true, false, false, "x"));
  ASSERT_TRUE(PushDisplayKey(kDisplayX, false, false));
  ASSERT_TRUE(PushLibraryKey(window, SDL_SCANCODE_X, false, false, false));
  DispatchPushed();

  EXPECT_EQ(g_switches, 1);
  EXPECT_EQ(g_keys, (std::vector<KeyRecord>{
                        {WM_SYSKEYDOWN, VK_MENU, false},
                        {WM_SYSKEYDOWN, VK_RETURN, false},
                        {WM_SYSKEYDOWN, VK_RETURN, true},
                        {WM_SYSKEYDOWN, VK_RETURN, true},
                        {WM_SYSKEYUP, VK_RETURN, true},
                        {WM_SYSKEYUP, VK_MENU, true},
                        {WM_KEYDOWN, 'X', false},
                        {WM_KEYUP, 'X', true},
                    }));
  EXPECT_EQ(g_typed, u"x");
  EXPECT_TRUE(DestroyWindow(g_switchWindow));
  EXPECT_TRUE(UnregisterClassW(g_switchClass.c_str(), nullptr));
}

// The game makes its window anew to switch between windowed and fullscreen. A window on the
// screen that is given back stays there until the next read of events, and the window made in
// its place meanwhile takes it over (with the keyboard focus it has), in the new window's state;
// one made after a read of events, or in place of a window never shown, is a window of its own.
TEST_F(SdlBackendTest, AWindowMadeInPlaceOfOneOnTheScreenTakesItOver) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  RealDisplayEnv env;
  const std::string pid = std::to_string(getpid());
  const std::u16string className = u"SeekwellTakeOverClass" + std::u16string(pid.begin(), pid.end());
  const auto make = [&className](DWORD style, int width) {
    return CreateWindowExW(0, className.c_str(), u"Made", style, 0, 0, width, 200, GetDesktopWindow(), nullptr,
                           nullptr, nullptr);
  };
  HWND first = OpenOnTestDisplay([&] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = className.c_str();
    RegisterClassW(&wc);
    return make(0x06CF0000, 300);
  });
  ASSERT_NE(first, nullptr);
  SDL_Window* shown = PlatformGetSdlWindow(first);
  ShowWindow(first, SW_SHOW);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  ASSERT_FALSE(SDL_GetWindowFlags(shown) & SDL_WINDOW_HIDDEN);

  EXPECT_TRUE(DestroyWindow(first));
  HWND second = make(WS_POPUP, 320);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(PlatformGetSdlWindow(second), shown);
  EXPECT_TRUE(SDL_GetWindowFlags(shown) & SDL_WINDOW_BORDERLESS);
  EXPECT_FALSE(SDL_GetWindowFlags(shown) & SDL_WINDOW_RESIZABLE);
  EXPECT_STREQ(SDL_GetWindowTitle(shown), "Made");
  int width = 0, height = 0;
  SDL_GetWindowSize(shown, &width, &height);
  EXPECT_EQ(width, 320);

  // Given back, then a read of events: the next window is a new one, hidden until shown.
  const Uint32 shownId = SDL_GetWindowID(shown);
  EXPECT_TRUE(DestroyWindow(second));
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  HWND third = make(0x06CF0000, 300);
  ASSERT_NE(third, nullptr);
  const Uint32 thirdId = SDL_GetWindowID(PlatformGetSdlWindow(third));
  EXPECT_NE(thirdId, shownId);
  EXPECT_TRUE(SDL_GetWindowFlags(PlatformGetSdlWindow(third)) & SDL_WINDOW_HIDDEN);
  // A window never shown is not kept.
  EXPECT_TRUE(DestroyWindow(third));
  HWND fourth = make(0x06CF0000, 300);
  ASSERT_NE(fourth, nullptr);
  EXPECT_NE(SDL_GetWindowID(PlatformGetSdlWindow(fourth)), thirdId);
  EXPECT_TRUE(DestroyWindow(fourth));
  EXPECT_TRUE(UnregisterClassW(className.c_str(), nullptr));
}

TEST_F(SdlBackendTest, GammaWithoutAWindowFails) {
  WORD ramp[3][256] = {};
  EXPECT_FALSE(GetDeviceGammaRamp(GetDC(nullptr), ramp));
  EXPECT_FALSE(SetDeviceGammaRamp(GetDC(nullptr), ramp));
}

}  // namespace
