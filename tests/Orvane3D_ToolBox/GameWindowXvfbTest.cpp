// The game window on a real display (Xvfb in the test run) with input injected into SDL's own
// event stream, so that a click and Alt+Enter take the whole path real input takes.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ManagedWorldFixture.h"

namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

LRESULT WorldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* target = static_cast<CWorld*>(GetPropW(hwnd, u"pWorld"));
  if (target) {
    const WindowMessage record{hwnd, message, wParam, lParam, {0, 0, 0}};
    if (target->OnMessage(&record) < 0) return -1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches until done() holds; the injected events are already queued in SDL, so a few
// rounds are enough; the bound only keeps a broken run from hanging.
template <typename Done>
bool PumpUntil(Done done) {
  MSG msg;
  for (int round = 0; round < 400 && !done(); ++round) {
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

TEST(GameWindowXvfb, ClickReachesTheGameInVirtualCoordinatesAndAltEnterToggles) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  ScopedEnv gamma("SEEKWELL_NO_GAMMA", "1");
  ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS", "disabled:");
  PlatformSetBackend(nullptr);
  const std::string pid = std::to_string(getpid());
  const std::u16string className = u"SeekwellWorldWindow" + std::u16string(pid.begin(), pid.end());
  WNDCLASSW wc{};
  wc.lpfnWndProc = &WorldProc;
  wc.lpszClassName = className.c_str();
  ASSERT_NE(RegisterClassW(&wc), 0);

  TestWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  auto* engine = new RecordingEngine(s);
  world.m_p3DEngine = engine;
  s->m_nVirtualWidth = 320;
  s->m_nVirtualHeight = 240;
  s->m_nColorDepth = 32;
  s->m_nOrientation = 1;
  UtilsStrCopyW(world.m_szAppKey, className.c_str());
  UtilsStrCopyW(world.m_szRawSignature, u"Test");

  WindowStartInfo info{};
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

  world.DestroyGameWindow();
  world.m_p3DEngine = nullptr;
  delete engine;
  EXPECT_TRUE(UnregisterClassW(className.c_str(), nullptr));
  PlatformSetBackend(nullptr);
}

}  // namespace
