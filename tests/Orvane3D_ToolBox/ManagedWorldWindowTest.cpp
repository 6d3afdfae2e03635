#include <cmath>

#include "ManagedWorldFixture.h"
#include "Orvane3D/GammaRamp.h"

namespace {

// ---- Window logic without the platform ------------------------------------------------------

TEST(GameWindowLogic, FitsRequestsToTheScreen) {
  struct Case {
    int sw, sh;
    u8 fullscreen;
    u16 width, height;
    u16 fittedWidth, fittedHeight;
  };
  const Case cases[] = {
      // The 32-bit 0.9 makes the limits 1727 x 971; the width follows the screen's aspect.
      {1920, 1080, 0, 2048, 1536, 1726, 971},
      {1920, 1080, 0, 1600, 900, 1600, 900},
      {1920, 1080, 0, 1727, 971, 1727, 971},
      {1920, 1080, 0, 1728, 900, 1726, 971},
      {1920, 1080, 1, 2560, 1440, 1920, 1080},
      {1920, 1080, 1, 1920, 1200, 1920, 1080},
      {1920, 1080, 1, 1280, 720, 1280, 720},
  };
  for (const Case& c : cases) {
    GameWindowState state;
    u16 width = c.width, height = c.height;
    FitGameWindowSize(state, c.sw, c.sh, c.fullscreen, &width, &height);
    EXPECT_EQ(width, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.fittedHeight) << c.width << "x" << c.height;
  }
}

TEST(GameWindowLogic, TheCappedSizeAskedAgainBringsBackTheRequest) {
  GameWindowState state;
  u16 width = 2048, height = 1536;
  FitGameWindowSize(state, 1920, 1080, 0, &width, &height);
  ASSERT_EQ(width, 1726);
  // On a larger screen the request that was capped fits as it is.
  FitGameWindowSize(state, 3840, 2160, 0, &width, &height);
  EXPECT_EQ(width, 2048);
  EXPECT_EQ(height, 1536);
  // Only once: the capped flag was cleared.
  width = 1726, height = 971;
  FitGameWindowSize(state, 3840, 2160, 0, &width, &height);
  EXPECT_EQ(width, 1726);
}

TEST(GameWindowLogic, MapsPointerPositionsToVirtualCoordinates) {
  struct Case {
    int x, y;
    f32 factorX, factorY;
    u32 orientation;
    f32 vx, vy;
  };
  const Case cases[] = {
      {200, 150, 2.0f, 2.0f, 1, 100, 75},
      {201, 151, 2.0f, 2.0f, 1, 100, 75},  // floored
      {300, 300, 1.5f, 1.25f, 1, 200, 240},
      {100, 50, 1.0f, 1.0f, 2, 924, 718},
      {100, 50, 1.0f, 1.0f, 3, 50, 924},
      {100, 50, 1.0f, 1.0f, 4, 718, 100},
      {100, 50, 1.0f, 1.0f, 9, 100, 50},
      {-10, -4, 2.0f, 2.0f, 1, -5, -2},  // left of and above the window, under capture
  };
  for (const Case& c : cases) {
    f32 vx = 0, vy = 0;
    MapPointerToVirtual(c.x, c.y, c.factorX, c.factorY, c.orientation, 1024, 768, &vx, &vy);
    EXPECT_EQ(vx, c.vx) << c.x << "," << c.y << " orientation " << c.orientation;
    EXPECT_EQ(vy, c.vy) << c.x << "," << c.y << " orientation " << c.orientation;
  }
}

TEST(GameWindowLogic, KeepsTheVirtualAspectWhileSizing) {
  struct Case {
    WPARAM edge;
    RECT in, out;
  };
  const Case cases[] = {
      {WMSZ_RIGHT, {100, 50, 900, 500}, {100, 50, 900, 650}},
      {WMSZ_LEFT, {100, 50, 900, 500}, {100, 50, 900, 650}},
      {WMSZ_BOTTOM, {0, 0, 500, 600}, {0, 0, 800, 600}},
      {WMSZ_TOP, {0, 0, 500, 600}, {0, 0, 800, 600}},
      {WMSZ_TOPLEFT, {0, 0, 800, 1000}, {0, 400, 800, 1000}},
      {WMSZ_TOPRIGHT, {0, 0, 800, 1000}, {0, 400, 800, 1000}},
      {WMSZ_BOTTOMRIGHT, {0, 0, 800, 10}, {0, 0, 800, 600}},
      {WMSZ_BOTTOMLEFT, {0, 0, 800, 10}, {0, 0, 800, 600}},
      {9, {0, 0, 800, 10}, {0, 0, 800, 10}},
  };
  for (const Case& c : cases) {
    RECT rect = c.in;
    KeepWindowAspect(&rect, c.edge, 1024, 768);
    EXPECT_EQ(rect.left, c.out.left) << "edge " << c.edge;
    EXPECT_EQ(rect.top, c.out.top) << "edge " << c.edge;
    EXPECT_EQ(rect.right, c.out.right) << "edge " << c.edge;
    EXPECT_EQ(rect.bottom, c.out.bottom) << "edge " << c.edge;
  }
}

// ---- Messages -------------------------------------------------------------------------------

TEST_F(ManagedWorldWindowTest, PointerMessagesReachTheGameInVirtualCoordinates) {
  Open(0);
  s->m_fFactorX = s->m_fFactorY = 2.0f;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
  EXPECT_EQ(s->m_fMouseX, 100.0f);  // the engine world recorded the virtual position
  EXPECT_EQ(s->m_fMouseY, 75.0f);
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));        // first column and row: inside
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(2048, 10));    // the far border: outside
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 1536));    // outside
  Send(WM_LBUTTONUP, 0, MAKELPARAM(2048, 1536));  // a release on the border still arrives
  Send(WM_LBUTTONUP, 0, MAKELPARAM(0xFFF6, 20));  // released left of the window (x = -10)
  const std::vector<PointerCall> expected = {
      {'D', 100, 75}, {'M', 0, 0}, {'U', 1024, 768}, {'U', -5, 10}};
  EXPECT_EQ(world.pointer, expected);
}

TEST_F(ManagedWorldWindowTest, WheelStepsAndTheInputLock) {
  Open(0);
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16);
  Send(WM_MOUSEWHEEL, 0);
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16);
  EXPECT_EQ(world.wheel, (std::vector<f32>{0.05f, -0.05f, -0.05f}));

  world.m_bInputLocked = 1;
  const u32 keyDowns = s->m_nKeyPressedCount;
  for (UINT dropped : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYDOWN, WM_RBUTTONDOWN})
    Send(dropped, 'A', MAKELPARAM(10, 10));
  EXPECT_TRUE(world.pointer.empty());
  EXPECT_EQ(world.wheel.size(), 3u);
  EXPECT_EQ(s->m_nKeyPressedCount, keyDowns);
  EXPECT_EQ(s->m_bMouseRightDown, 0);
  // Key releases and characters still reach the engine world (a character with the next frame).
  Send(WM_CHAR, 'x');
  world.Update();
  EXPECT_EQ(s->m_wLastChar, 'x');
  const u32 keyUps = s->m_nKeyUpCount;
  Send(WM_KEYUP, 'A');
  EXPECT_EQ(s->m_nKeyUpCount, keyUps + 1);
}

// A paste arrives as one text between two frames; each frame reads one character, so they are
// handed on one per frame, none lost. Enter and Backspace type 13 and 8, with Ctrl 10 and 127.
TEST_F(ManagedWorldWindowTest, TypedCharactersReachTheWorldOnePerFrame) {
  const HWND hwnd = Open(0);
  PlatformFake::Text(hwnd, u"Alice");
  auto press = [&](int vk) {
    PlatformFake::Key(hwnd, vk, true);
    PlatformFake::Key(hwnd, vk, false);
  };
  PlatformFake::Key(hwnd, VK_CONTROL, true);
  press(VK_RETURN);
  press(VK_BACK);
  PlatformFake::Key(hwnd, VK_CONTROL, false);
  press(VK_BACK);
  press(VK_RETURN);
  Drain();
  std::vector<u16> frames;
  for (int frame = 0; frame < 10; ++frame) {
    world.Update();
    frames.push_back(s->m_wLastChar);
    s->m_wLastChar = 0;  // the frame's end clears it
  }
  EXPECT_EQ(frames, (std::vector<u16>{'A', 'l', 'i', 'c', 'e', 10, 127, 8, 13, 0}));
}

TEST_F(ManagedWorldWindowTest, SizeMessagesSetTheFactorsButNotWhenMinimised) {
  Open(0);
  s->m_nVirtualWidth = 800;
  s->m_nVirtualHeight = 600;
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1600, 1200));
  EXPECT_EQ(s->m_fFactorX, 2.0f);
  Send(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(s->m_fFactorX, 2.0f);
  EXPECT_EQ(s->m_fFactorY, 2.0f);
}

TEST_F(ManagedWorldWindowTest, SizingKeepsTheAspectUnlessCtrlOrShiftIsHeld) {
  Open(0);
  RECT rect{0, 0, 800, 100};
  Send(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.bottom, 600);
  PlatformFake::Key(info.hWnd, VK_SHIFT, true);
  Drain();
  rect = RECT{0, 0, 800, 100};
  Send(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.bottom, 100);
}

TEST_F(ManagedWorldWindowTest, DestroyQuitsOnlyOutsideADisplayChange) {
  Open(0);
  s->m_bDisplayModeChanging = 1;
  Send(WM_DESTROY);
  EXPECT_TRUE(Drain().empty());
  s->m_bDisplayModeChanging = 0;
  Send(WM_DESTROY);
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_QUIT}));
}

TEST_F(ManagedWorldWindowTest, PauseAndResumeSetTheIconicFlag) {
  world.Pause();
  EXPECT_EQ(s->m_bIconic, 1);
  world.Resume();
  EXPECT_EQ(s->m_bIconic, 0);
}

TEST_F(ManagedWorldWindowTest, FocusSetsAndRestoresTheGammaRampWhenThereIsOne) {
  Open(0);
  Send(WM_SETFOCUS);  // no gamma ramp: nothing
  EXPECT_TRUE(PlatformFake::GammaCalls().empty());
  s->m_nPlatformIndex = 0;
  ASSERT_EQ(world.CreateGammaRamp(), 0);  // saves the desktop ramp
  const size_t saved = PlatformFake::GammaCalls().size();
  Send(WM_SETFOCUS);
  ASSERT_EQ(PlatformFake::GammaCalls().size(), saved + 1);
  EXPECT_TRUE(PlatformFake::GammaCalls().back().set);
  Send(WM_KILLFOCUS);
  ASSERT_EQ(PlatformFake::GammaCalls().size(), saved + 2);
  EXPECT_EQ(PlatformFake::GammaCalls().back().ramp[1], 257);  // the desktop's identity ramp
  world.m_p3DEngine = nullptr;  // the fixture's engine outlives the world's release
  world.Release();
  EXPECT_EQ(world.m_pGammaRamp, nullptr);
  world.m_p3DEngine = engine;
}

// ---- Fullscreen protocol --------------------------------------------------------------------

TEST_F(ManagedWorldWindowTest, FullscreenProtocolOnActivationChanges) {
  struct Case {
    const char* name;
    u32 renderer;  // row of the renderer table
    WPARAM activation;
    bool releaseFails;
    i32 result;
    std::vector<EngineCall> engineCalls;
    PlatformFake::DisplayModeRequest mode;
    bool minimized;
  };
  const Case cases[] = {
      {"activation", 1, WA_ACTIVE, false, 0, {}, {1024, 768, 32}, false},
      {"click activation", 1, WA_CLICKACTIVE, false, 0, {}, {1024, 768, 32}, false},
      {"Direct3D deactivation", 1, WA_INACTIVE, false, 0, {{'R', 1}}, {0, 0, 0}, true},
      {"OpenGL deactivation", 4, WA_INACTIVE, false, 0, {}, {0, 0, 0}, true},
      {"refused release", 1, WA_INACTIVE, true, ERR_FAILED, {{'R', 1}}, {-1, -1, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    s->m_module3D.pDescriptor = &g_aRendererDescriptors[c.renderer];
    engine->releaseFails = c.releaseFails;
    HWND window = Open(1);
    if (c.activation == WA_INACTIVE) ShowWindow(window, SW_RESTORE);
    Drain();
    const size_t modes = PlatformFake::DisplayModeRequests().size();
    EXPECT_EQ(Send(WM_ACTIVATE, c.activation), c.result);
    EXPECT_EQ(engine->calls, c.engineCalls);
    const auto& requests = PlatformFake::DisplayModeRequests();
    if (c.mode.width < 0) {
      EXPECT_EQ(requests.size(), modes);
      EXPECT_TRUE(Drain().empty());
    } else {
      ASSERT_EQ(requests.size(), modes + 1);
      EXPECT_EQ(requests.back(), c.mode);
      EXPECT_EQ(Drain(), (std::vector<UINT>{WM_SETCURSOR}));
    }
    EXPECT_EQ(IsIconic(window) != 0, c.minimized);
    // The window covers its display from its creation: only a deactivation whose release went
    // through gives the display back.
    EXPECT_EQ(PlatformFake::Window(window).fullscreen, c.activation != WA_INACTIVE || c.releaseFails);
  }
}

// A fullscreen window covers its display from its creation (the mode of its size is asked for),
// and the world hears of the display's size at once; a windowed one keeps its size.
TEST_F(ManagedWorldWindowTest, AFullscreenWindowCoversItsDisplayFromItsCreation) {
  struct Case {
    u8 fullscreen;
    size_t modeRequests;
    u16 realWidth, realHeight;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1920, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.fullscreen});
    TearDown();
    SetUp();
    const HWND window = Open(c.fullscreen);
    EXPECT_EQ(PlatformFake::Window(window).fullscreen, c.fullscreen != 0);
    const auto& requests = PlatformFake::DisplayModeRequests();
    ASSERT_EQ(requests.size(), c.modeRequests);
    if (c.modeRequests) EXPECT_EQ(requests.back(), (PlatformFake::DisplayModeRequest{1024, 768, 32}));
    EXPECT_EQ(s->m_nRealWidth, c.realWidth);
    EXPECT_EQ(s->m_nRealHeight, c.realHeight);
  }
}

TEST_F(ManagedWorldWindowTest, ActivationIsIgnoredWindowedAndDuringADisplayChange) {
  HWND window = Open(0);
  Drain();
  EXPECT_EQ(Send(WM_ACTIVATE, WA_INACTIVE), 0);
  s->m_bFullscreen = 1;
  s->m_bDisplayModeChanging = 1;
  EXPECT_EQ(Send(WM_ACTIVATE, WA_INACTIVE), 0);
  EXPECT_TRUE(PlatformFake::DisplayModeRequests().empty());
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(Drain().empty());
}

TEST_F(ManagedWorldWindowTest, CancelModeMinimisesOnlyInFullscreen) {
  HWND window = Open(0);
  Send(WM_CANCELMODE);
  EXPECT_FALSE(IsIconic(window));
  s->m_bFullscreen = 1;
  Send(WM_CANCELMODE);
  EXPECT_TRUE(IsIconic(window));
}

// ---- Cursor protocol ------------------------------------------------------------------------

TEST_F(ManagedWorldWindowTest, CursorProtocolShowsHidesAndConfines) {
  struct Case {
    const char* name;
    u8 fullscreen, clipFullscreen, clipWindowed;
    WORD hitTest;
    bool confined;
    int count;  // display count afterwards, from 0
  };
  const Case cases[] = {
      {"fullscreen, clip", 1, 1, 0, HTCLIENT, true, 1},
      {"windowed, clip", 0, 0, 1, HTCLIENT, false, 1},
      {"no clip, client", 0, 0, 0, HTCLIENT, false, -1},
      {"no clip, frame", 0, 0, 0, HTNOWHERE, false, 1},
      {"fullscreen, no clip, client", 1, 0, 1, HTCLIENT, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    HWND window = Open(c.fullscreen);
    s->m_bClipCursorFullscreen = c.clipFullscreen;
    s->m_bClipCursorWindowed = c.clipWindowed;
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(c.hitTest, WM_MOUSEMOVE));
    EXPECT_EQ(PlatformFake::CursorConfinedTo() == window, c.confined);
    EXPECT_EQ(world.m_windowState.nCursorCount, c.count);
    EXPECT_EQ(PlatformFake::CursorVisible(), c.count >= 0);
  }
}

TEST_F(ManagedWorldWindowTest, HiddenCursorStaysHiddenOverTheClientArea) {
  HWND window = Open(0);
  s->m_bClipCursorFullscreen = s->m_bClipCursorWindowed = 0;
  for (int i = 0; i < 3; ++i) Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, 0));
  EXPECT_EQ(world.m_windowState.nCursorCount, -1);
  Send(WM_SETCURSOR, 0, 0);  // posted after a display change: hit test 0
  EXPECT_EQ(world.m_windowState.nCursorCount, 1);
  EXPECT_TRUE(PlatformFake::CursorVisible());
}

// ---- Display-mode changes and Alt+Enter -----------------------------------------------------

TEST_F(ManagedWorldWindowTest, ChangeDisplayModeRecreatesTheWindowInTheNewMode) {
  HWND old = Open(0);
  ASSERT_EQ(world.ChangeDisplayMode(kClass, u"Test", 1, nullptr), 0);
  HWND now = info.hWnd;
  EXPECT_NE(now, old);
  EXPECT_FALSE(PlatformFake::Window(old).exists);
  EXPECT_TRUE(PlatformFake::Window(now).exists);
  EXPECT_TRUE(PlatformFake::Window(now).visible);
  EXPECT_EQ(GetPropW(now, u"pWorld"), static_cast<CWorld*>(&world));
  EXPECT_EQ(engine->calls, (std::vector<EngineCall>{{'R', 1}, {'C', 1}}));
  EXPECT_EQ(s->m_bFullscreen, 1);
  EXPECT_EQ(s->m_hWnd, now);
  EXPECT_EQ(s->m_bDisplayModeChanging, 0);
  // The old window's destruction did not end the program; the new one is told its cursor.
  const std::vector<UINT> queued = Drain();
  EXPECT_EQ(queued, (std::vector<UINT>{WM_SETCURSOR}));
}

TEST_F(ManagedWorldWindowTest, FailedDisplayChangesLeaveDestroyAbleToQuit) {
  struct Case {
    const char* name;
    bool releaseFails, changeFails, createFails;
    bool quitPosted;  // no window left
  };
  const Case cases[] = {
      {"engine release", true, false, false, false},
      {"engine change", false, true, false, false},
      {"window creation", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Open(0);
    engine->releaseFails = c.releaseFails;
    engine->changeFails = c.changeFails;
    PlatformFake::SetCreateWindowFails(c.createFails);
    EXPECT_EQ(world.ChangeDisplayMode(kClass, u"Test", 1, nullptr), ERR_FAILED);
    EXPECT_EQ(s->m_bDisplayModeChanging, 0);
    const std::vector<UINT> queued = Drain();
    EXPECT_EQ(!queued.empty() && queued.back() == WM_QUIT, c.quitPosted);
  }
}

TEST_F(ManagedWorldWindowTest, AltEnterTogglesOncePerPress) {
  Open(0);
  Drain();
  auto altEnter = [this](bool down, bool repeat) {
    PlatformFake::Key(info.hWnd, VK_RETURN, down, repeat, true);
    Drain();
  };
  altEnter(true, false);
  EXPECT_EQ(s->m_bFullscreen, 1);
  altEnter(true, true);  // held down: no second toggle
  EXPECT_EQ(s->m_bFullscreen, 1);
  altEnter(false, false);  // released: disarmed
  altEnter(true, false);
  EXPECT_EQ(s->m_bFullscreen, 0);
  EXPECT_EQ(engine->calls, (std::vector<EngineCall>{{'R', 1}, {'C', 1}, {'R', 1}, {'C', 0}}));
  EXPECT_TRUE(PlatformFake::Window(info.hWnd).exists);
}

// Both keys down and up before the game takes any of them: the release is queued for the window
// the toggle replaces, and must still disarm the toggle.
TEST_F(ManagedWorldWindowTest, AQuickAltEnterTogglesEveryTime) {
  Open(0);
  Drain();
  for (u8 expected : {1, 0, 1, 0}) {
    PlatformFake::Key(info.hWnd, VK_RETURN, true, false, true);
    PlatformFake::Key(info.hWnd, VK_RETURN, false, false, true);
    Drain();
    EXPECT_EQ(s->m_bFullscreen, expected);
  }
  EXPECT_EQ(world.m_windowState.bAltEnterArmed, 0);
}

// The window made anew by a display change hears of its size before it holds the world: the
// factors still follow its client size, and a click lands where it is made.
TEST_F(ManagedWorldWindowTest, LeavingFullscreenMapsClicksWithTheNewWindowsSize) {
  Open(1);
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1280, 1024));  // covering a 1280 x 1024 display
  EXPECT_EQ(s->m_fFactorX, 1.25f);
  Drain();
  ASSERT_EQ(world.ChangeDisplayMode(kClass, u"Test", 0, nullptr), 0);
  EXPECT_EQ(s->m_fFactorX, 1.0f);
  EXPECT_EQ(s->m_fFactorY, 1.0f);
  Drain();
  world.pointer.clear();
  PlatformFake::MouseButton(info.hWnd, 1, true, 700, 488);
  Drain();
  EXPECT_EQ(world.pointer, (std::vector<PointerCall>{{'D', 700, 488}}));
}

// On a screen of another shape than the game's the windowed size is capped to the screen and the
// fullscreen size is the screen's; each switch sets the virtual size anew, and the fullscreen
// window hears of its size while it is made, before the virtual size is set. Through switches
// both ways the factors follow the shown window: a click lands under the pointer.
TEST_F(ManagedWorldWindowTest, SwitchesOnAScreenOfAnotherShapeMapClicksUnderThePointer) {
  PlatformFake::SetScreenSize(1024, 600);
  world.SetFitWindowToScreen(1);
  Open(1);
  s->m_nVirtualWidth = 1024;
  s->m_nVirtualHeight = 600;
  world.Update();
  Drain();
  for (u8 fullscreen : {0, 1, 0, 1}) {
    SCOPED_TRACE(fullscreen);
    ASSERT_EQ(world.ChangeDisplayMode(kClass, u"Test", fullscreen, nullptr), 0);
    Drain();
    EXPECT_EQ(s->m_nVirtualWidth, fullscreen ? 1024 : 919);
    EXPECT_EQ(s->m_fFactorX, 1.0f);
    EXPECT_EQ(s->m_fFactorY, 1.0f);
    world.pointer.clear();
    PlatformFake::MouseButton(info.hWnd, 1, true, 600, 300);
    PlatformFake::MouseButton(info.hWnd, 1, false, 600, 300);
    Drain();
    EXPECT_EQ(world.pointer, (std::vector<PointerCall>{{'D', 600, 300}, {'U', 600, 300}}));
  }
}

// A client size that changed without a size message reaching the world (the window system
// granted another size) is taken at the next frame.
TEST_F(ManagedWorldWindowTest, TheFactorsFollowTheClientSizeAtEachFrame) {
  Open(0);
  RemovePropW(info.hWnd, u"pWorld");
  SetWindowPos(info.hWnd, HWND_TOP, 0, 0, 1280, 960, SWP_NOMOVE);
  SetPropW(info.hWnd, u"pWorld", static_cast<CWorld*>(&world));
  EXPECT_EQ(s->m_fFactorX, 1.0f);
  world.Update();
  EXPECT_EQ(s->m_fFactorX, 1.25f);
  EXPECT_EQ(s->m_fFactorY, 1.25f);
  EXPECT_EQ(s->m_nRealWidth, 1280);
}

// A client area of another shape than the virtual screen: one factor for both axes, the
// picture centred between two bars, and clicks counted from the picture's corner.
TEST_F(ManagedWorldWindowTest, AClientAreaOfAnotherShapeKeepsThePicturesProportions) {
  struct Case {
    u16 width, height;
    f32 factor;
    u16 left, top;
    int clickX, clickY;  // the window point over the virtual screen's centre (512, 384)
  };
  const Case cases[] = {
      {1200, 600, 0.78125f, 200, 0, 600, 300},
      {1280, 1024, 1.25f, 0, 32, 640, 512},
      {1920, 1080, 1.40625f, 240, 0, 960, 540},
      {2048, 1536, 2.0f, 0, 0, 1024, 768},
  };
  Open(0);
  Drain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, c.height));
    EXPECT_EQ(s->m_fFactorX, c.factor);
    EXPECT_EQ(s->m_fFactorY, c.factor);
    EXPECT_EQ(s->m_nPictureLeft, c.left);
    EXPECT_EQ(s->m_nPictureTop, c.top);
    world.pointer.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.clickX, c.clickY));
    EXPECT_EQ(world.pointer, (std::vector<PointerCall>{{'D', 512, 384}}));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(c.clickX, c.clickY));
  }
}

TEST_F(ManagedWorldWindowTest, AFailedAltEnterEndsTheProgram) {
  Open(0);
  Drain();
  engine->changeFails = true;
  PlatformFake::Key(info.hWnd, VK_RETURN, true, false, true);
  const std::vector<UINT> queued = Drain();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.back(), WM_QUIT);
}

// A mode asked for while a frame is drawn changes nothing until the frame is over; then the
// last request of the frame runs once, and a failure ends the program.
TEST_F(ManagedWorldWindowTest, ADisplayModeAskedForInAFrameChangesAfterIt) {
  HWND old = Open(0);
  Drain();
  world.RequestDisplayMode(0);
  world.RequestDisplayMode(1);
  EXPECT_EQ(info.hWnd, old);
  EXPECT_TRUE(engine->calls.empty());
  world.AfterFrame();
  EXPECT_EQ(s->m_bFullscreen, 1);
  EXPECT_NE(info.hWnd, old);
  EXPECT_EQ(engine->calls, (std::vector<EngineCall>{{'R', 1}, {'C', 1}}));
  world.AfterFrame();
  EXPECT_EQ(engine->calls.size(), 2u);
  Drain();

  engine->changeFails = true;
  world.RequestDisplayMode(0);
  world.AfterFrame();
  const std::vector<UINT> queued = Drain();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.back(), WM_QUIT);
}

TEST_F(ManagedWorldWindowTest, OtherSystemKeysAreSwallowed) {
  Open(0);
  const u32 keyDowns = s->m_nKeyPressedCount;
  Send(WM_SYSKEYDOWN, 'X', 1);
  Send(WM_SYSKEYDOWN, VK_RETURN, 0);  // no repeat count: not a key press
  EXPECT_EQ(s->m_nKeyPressedCount, keyDowns);
  EXPECT_TRUE(engine->calls.empty());
}

TEST_F(ManagedWorldWindowTest, CreationFailureLeavesItsCode) {
  PlatformFake::SetCreateWindowFails(true);
  u16 width = 800, height = 600;
  EXPECT_EQ(world.CreateGameWindow(&width, &height, 0, 0, kClass, u"Test", &info, nullptr), ERR_DEVICE);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_DEVICE));
}

TEST_F(ManagedWorldWindowTest, WindowsAreFittedCentredAndTitled) {
  world.SetFitWindowToScreen(1);
  u16 width = 2048, height = 1536;
  ASSERT_EQ(world.CreateGameWindow(&width, &height, 0, 0, kClass, u"Part", &info, nullptr), 0);
  EXPECT_EQ(width, 1726);
  EXPECT_EQ(height, 971);
  world.CenterGameWindow();
  world.ShowGameWindow();
  const PlatformFake::NativeWindowState w = PlatformFake::Window(info.hWnd);
  EXPECT_EQ(w.x, (1920 - 1726) / 2);
  EXPECT_EQ(w.y, (1080 - 971) / 2);
  EXPECT_EQ(w.titleUtf8, "ManagedWorldTestClass - Part");
  EXPECT_TRUE(w.visible);
}

}  // namespace
