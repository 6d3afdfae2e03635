// The game window on a real display (Xvfb in the test run) with input injected into SDL's own
// event stream, or typed on the display's keyboard, so that a click and Alt+Enter take the whole
// path real input takes.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DisplayKeyboard.h"
#include "ManagedWorldFixture.h"
#include "OrvanePlatform/ScopedEnv.h"
#include "OrvanePlatform/VirtualDisplay.h"

namespace {

// The display's repeats of Enter held in the keyboard test.
constexpr int kRepeats = 3;

// Enter key-downs with Alt (presses and repeats) the game windows received; the window that has
// the keyboard.
int g_enterPresses = 0;
HWND g_focus = nullptr;

LRESULT WorldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSKEYDOWN && wParam == VK_RETURN) ++g_enterPresses;
  if (message == WM_SETFOCUS) g_focus = hwnd;
  if (message == WM_KILLFOCUS && g_focus == hwnd) g_focus = nullptr;
  auto* target = static_cast<CWorld*>(GetPropW(hwnd, u"pWorld"));
  if (target) {
    const WindowMessage record{hwnd, message, wParam, lParam, {0, 0, 0}};
    if (target->OnMessage(&record) < 0) return -1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches until done() holds; the bound (about 10 s of waiting) only keeps a broken run from
// hanging.
template <typename Done>
bool PumpUntil(Done done) {
  MSG msg;
  for (int round = 0; round < 2000 && !done(); ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!done()) Sleep(5);
  }
  return done();
}

PlatformEvent Click(HWND hwnd, bool down, int x, int y) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::MouseButton;
  e.hwnd = hwnd;
  e.button = 1;
  e.down = down;
  e.x = x, e.y = y;
  return e;
}

PlatformEvent AltEnter(HWND hwnd, bool down) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::Key;
  e.hwnd = hwnd;
  e.vk = VK_RETURN;
  e.down = down;
  e.alt = true;
  return e;
}

// A world with a recording engine and a window class whose procedure hands every message to
// it, on the SDL back end of the display in DISPLAY; the game window is made by each test.
class GameWindowXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    PlatformSetBackend(nullptr);
    const std::string pid = std::to_string(getpid());
    className = u"SeekwellWorldWindow" + std::u16string(pid.begin(), pid.end());
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WorldProc;
    wc.lpszClassName = className.c_str();
    ASSERT_NE(RegisterClassW(&wc), 0);
    s = world.m_pSharedInfos;
    engine = new RecordingEngine(s);
    world.m_p3DEngine = engine;
    s->m_nVirtualWidth = 320;
    s->m_nVirtualHeight = 240;
    s->m_nColorDepth = 32;
    s->m_nOrientation = 1;
    UtilsStrCopyW(world.m_szAppKey, className.c_str());
    UtilsStrCopyW(world.m_szRawSignature, u"Test");
  }

  void TearDown() override {
    if (!engine) return;
    world.DestroyGameWindow();
    world.m_p3DEngine = nullptr;
    delete engine;
    EXPECT_TRUE(UnregisterClassW(className.c_str(), nullptr));
    PlatformSetBackend(nullptr);
    keyboard.reset();
    useOwnDisplay.reset();
    ownDisplay.reset();
  }

  // A display of the test's own, with a keyboard to type on, used from then on; it ends after
  // the window and the back end (TearDown).
  void UseOwnDisplay() {
    ownDisplay = std::make_unique<VirtualDisplay>("640x480x24");
    ASSERT_FALSE(ownDisplay->Name().empty());
    useOwnDisplay = std::make_unique<ScopedEnv>("DISPLAY", ownDisplay->Name().c_str());
    keyboard = std::make_unique<DisplayKeyboard>(ownDisplay->Name());
    ASSERT_TRUE(keyboard->Ready());
  }

  std::unique_ptr<VirtualDisplay> ownDisplay;
  std::unique_ptr<ScopedEnv> useOwnDisplay;
  std::unique_ptr<DisplayKeyboard> keyboard;
  RealDisplayEnv env;
  std::u16string className;
  TestWorld world;
  CSharedInfos* s = nullptr;
  RecordingEngine* engine = nullptr;
  WindowStartInfo info{};
};

TEST_F(GameWindowXvfb, ClickReachesTheGameInVirtualCoordinatesAndAltEnterToggles) {
  u16 width = 640, height = 480;
  ASSERT_EQ(world.CreateGameWindow(&width, &height, 0, 0, className.c_str(), u"Test", &info, nullptr), 0);
  s->m_fFactorX = s->m_fFactorY = 2.0f;  // a 640 x 480 window over a 320 x 240 screen
  world.ShowGameWindow();

  ASSERT_TRUE(PlatformInjectEvent(Click(info.hWnd, true, 100, 60)));
  ASSERT_TRUE(PlatformInjectEvent(Click(info.hWnd, false, 101, 61)));
  EXPECT_TRUE(PumpUntil([&] { return world.pointer.size() >= 2; }));
  ASSERT_GE(world.pointer.size(), 2u);
  EXPECT_EQ(world.pointer.front(), (PointerCall{'D', 50, 30}));
  EXPECT_EQ(world.pointer.back(), (PointerCall{'U', 50, 30}));
  EXPECT_EQ(s->m_fMouseDownX, 50.0f);

  const HWND windowed = info.hWnd;
  ASSERT_TRUE(PlatformInjectEvent(AltEnter(windowed, true)));
  EXPECT_TRUE(PumpUntil([&] { return s->m_bFullscreen == 1; }));
  EXPECT_NE(info.hWnd, windowed);
  EXPECT_FALSE(IsWindow(windowed));
  ASSERT_TRUE(IsWindow(info.hWnd));
  ASSERT_TRUE(PlatformInjectEvent(AltEnter(info.hWnd, false)));
  EXPECT_TRUE(PumpUntil([&] { return world.m_windowState.bAltEnterArmed == 0; }));
  ASSERT_TRUE(PlatformInjectEvent(AltEnter(info.hWnd, true)));
  EXPECT_TRUE(PumpUntil([&] { return s->m_bFullscreen == 0; }));
  EXPECT_TRUE(IsWindow(info.hWnd));
  EXPECT_EQ(engine->calls, (std::vector<EngineCall>{{'R', 1}, {'C', 1}, {'R', 1}, {'C', 0}}));
}

// Alt+Enter held on a real keyboard while the switch makes the window anew: the display's
// repeats of Enter reach the new window as repeats, so the held keys switch once; let go and
// pressed again, they switch again. A display of the test's own: its keyboard is typed on, and
// its keys repeat when the test repeats them.
TEST_F(GameWindowXvfb, AltEnterHeldThroughTheDisplaysAutoRepeatSwitchesOnce) {
  UseOwnDisplay();
  u16 width = 320, height = 240;
  ASSERT_EQ(world.CreateGameWindow(&width, &height, 0, 0, className.c_str(), u"Test", &info, nullptr), 0);
  world.ShowGameWindow();
  ASSERT_TRUE(PumpUntil([&] { return g_focus == info.hWnd; }));

  g_enterPresses = 0;
  keyboard->Press("Alt_L");
  keyboard->Press("Return");
  for (int repeats = 0; repeats < kRepeats; ++repeats) {
    // Each repeat goes to the window that has the keyboard once the last one was heard.
    ASSERT_TRUE(PumpUntil([&] { return g_enterPresses > repeats && g_focus == info.hWnd; }));
    ASSERT_TRUE(keyboard->Repeat("Return"));
  }
  EXPECT_TRUE(PumpUntil([&] { return g_enterPresses > kRepeats; }));
  keyboard->Release("Return");
  keyboard->Release("Alt_L");
  EXPECT_TRUE(PumpUntil([&] { return world.m_windowState.bAltEnterArmed == 0; }));
  EXPECT_EQ(engine->calls, (std::vector<EngineCall>{{'R', 1}, {'C', 1}}));
  EXPECT_EQ(s->m_bFullscreen, 1);

  ASSERT_TRUE(PumpUntil([&] { return g_focus == info.hWnd; }));
  keyboard->Press("Alt_L");
  keyboard->Press("Return");
  keyboard->Release("Return");
  keyboard->Release("Alt_L");
  EXPECT_TRUE(PumpUntil([&] { return s->m_bFullscreen == 0; }));
  EXPECT_EQ(engine->calls, (std::vector<EngineCall>{{'R', 1}, {'C', 1}, {'R', 1}, {'C', 0}}));
}

}  // namespace
