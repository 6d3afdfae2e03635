/*
 * Runs the Win32 window calls against a fake platform back end. The tests act through Win32 calls
 * or through events pushed into PlatformFake, then compare the messages recorded in s_received and
 * the state the fake holds for the native window. Pushed events need Drain before their effect can
 * be checked, and s_received is cleared before an action so that the messages of creation are not
 * counted. s_hook lets a test step in when a message arrives.
 */
#include "FakeWindowFixture.h"

namespace {

using WindowsTest = FakeWindowTest;

// The messages of creation are delivered before Create returns the handle, so a window procedure
// that looks up pWorld must cope with finding nothing.
TEST_F(WindowsTest, CreationMessagesArriveBeforeTheCallerCanSetProperties) {
  int world = 0;
  HWND hwnd = Create();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  for (const Received& r : s_received) EXPECT_FALSE(r.hadWorld);
  EXPECT_EQ(s_received[1].wParam, SIZE_RESTORED);
  // MAKELPARAM puts its first value in the low 16 bits: the width 640 is the low half and the
  // height 480 the high half, as x and y are for WM_MOVE.
  EXPECT_EQ(s_received[1].lParam, MAKELPARAM(640, 480));
  EXPECT_EQ(s_received[2].lParam, MAKELPARAM(10, 20));

  EXPECT_EQ(GetPropW(hwnd, u"pWorld"), nullptr);
  EXPECT_TRUE(SetPropW(hwnd, u"pWorld", &world));
  EXPECT_EQ(GetPropW(hwnd, u"pWorld"), &world);
  EXPECT_EQ(RemovePropW(hwnd, u"pWorld"), &world);
  EXPECT_EQ(GetPropW(hwnd, u"pWorld"), nullptr);
  EXPECT_EQ(RemovePropW(hwnd, u"pWorld"), nullptr);

  const auto native = PlatformFake::Window(hwnd);
  EXPECT_TRUE(native.exists);
  EXPECT_FALSE(native.visible);  // shown by ShowWindow, unless created WS_VISIBLE
  EXPECT_EQ(native.titleUtf8, "Title");
  // A style with WS_VISIBLE in it needs no ShowWindow call.
  EXPECT_TRUE(PlatformFake::Window(Create(0x96080000)).visible);
}

// Covers three failures: the native window cannot be made, the class is unknown, and the window
// procedure itself refuses. The first must send no message at all.
TEST_F(WindowsTest, CreationFailures) {
  PlatformFake::SetCreateWindowFails(true);
  EXPECT_EQ(Create(), nullptr);
  EXPECT_TRUE(s_received.empty());
  PlatformFake::SetCreateWindowFails(false);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);

  // An answer of -1 to WM_CREATE makes creation fail. The window exists by then, so it is
  // destroyed again and WM_DESTROY follows. The list needs no clearing first, since the two
  // failures above recorded nothing.
  s_hook = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    result = -1;
    return message == WM_CREATE;
  };
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

// The fixture has registered kClass already, so a second registration is refused. A class can be
// unregistered only when no window uses it, hence the refusal before DestroyWindow, the success
// after it and the refusal once the class is gone.
TEST_F(WindowsTest, ClassesRegisterOnceAndStayWhileUsed) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FakeWindowTest::Proc;
  wc.lpszClassName = kClass;
  EXPECT_EQ(RegisterClassW(&wc), 0);  // exists already
  wc.lpszClassName = u"";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(RegisterClassW(nullptr), 0);
  HWND hwnd = Create();
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_NE(LoadIconW(nullptr, MAKEINTRESOURCEW(0x73)), nullptr);
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
}

// The entry point destroys its window at shutdown even when the default handling of
// WM_CLOSE did so already: every call on a dead (or made-up) handle fails cleanly.
TEST_F(WindowsTest, DeadHandlesAreRefused) {
  // Gives the window one of each thing that could outlive it: a property, a timer, a posted
  // message, a key event and the mouse capture. Destroying it has to drop them all.
  HWND hwnd = Create();
  int world = 0;
  SetPropW(hwnd, u"pWorld", &world);
  SetTimer(hwnd, 0, 10, nullptr);
  PostMessageW(hwnd, WM_USER, 0, 0);
  PlatformFake::Key(hwnd, 'A', true);
  SetCapture(hwnd);
  s_received.clear();
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY}));
  EXPECT_TRUE(s_received[0].hadWorld);  // properties go after WM_DESTROY
  EXPECT_FALSE(PlatformFake::Window(hwnd).exists);
  EXPECT_EQ(GetCapture(), nullptr);

  // A handle that was valid, one that was never given out, and null must all be refused alike.
  for (HWND dead : {hwnd, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)), static_cast<HWND>(nullptr)}) {
    RECT rect;
    char16_t title[8];
    EXPECT_FALSE(IsWindow(dead));
    EXPECT_FALSE(DestroyWindow(dead));
    EXPECT_EQ(GetPropW(dead, u"pWorld"), nullptr);
    EXPECT_FALSE(SetPropW(dead, u"pWorld", &world));
    EXPECT_EQ(RemovePropW(dead, u"pWorld"), nullptr);
    EXPECT_EQ(SetTimer(dead, 0, 10, nullptr), 0u);
    EXPECT_EQ(SendMessageW(dead, WM_USER, 0, 0), 0);
    EXPECT_FALSE(SetWindowTextW(dead, u"x"));
    EXPECT_EQ(GetWindowTextW(dead, title, 8), 0);
    EXPECT_FALSE(GetWindowRect(dead, &rect));
    EXPECT_FALSE(GetClientRect(dead, &rect));
    EXPECT_FALSE(SetWindowPos(dead, HWND_TOP, 0, 0, 1, 1, 0));
    EXPECT_FALSE(ShowWindow(dead, SW_SHOW));
    EXPECT_FALSE(IsIconic(dead));
    EXPECT_FALSE(UpdateWindow(dead));
    EXPECT_EQ(SetCapture(dead), nullptr);
    EXPECT_EQ(DefWindowProcW(dead, WM_CLOSE, 0, 0), 0);
  }
  // Kept out of the loop because null has a meaning for these two: PostMessageW then posts to the
  // calling thread, and GetDC returns the screen's context.
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetDC(hwnd), nullptr);
  // Ten times the timer's period of 10 ms, so a timer that had survived would be due by now.
  PlatformFake::AdvanceMs(100);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // its queued messages and timer went too
}

TEST_F(WindowsTest, TitlesAreUtf16) {
  HWND hwnd = Create();
  ASSERT_TRUE(SetWindowTextW(hwnd, u"Caf\u00e9 \U0001F600"));
  EXPECT_EQ(PlatformFake::Window(hwnd).titleUtf8, "Caf\xc3\xa9 \xf0\x9f\x98\x80");
  // Room for four characters and the terminating zero. The title is seven UTF-16 units long, the
  // emoji taking two, so it is cut to the first four, and the returned count leaves out the zero.
  char16_t title[5];
  EXPECT_EQ(GetWindowTextW(hwnd, title, 5), 4);
  EXPECT_EQ(std::u16string(title), u"Caf\u00e9");
  EXPECT_EQ(GetWindowTextW(hwnd, title, 0), 0);
}

// ShowWindow returns whether the window was visible before the call, not whether the call worked.
// A minimised window still counts as visible, so SW_RESTORE returns true.
TEST_F(WindowsTest, ShowMinimiseRestore) {
  HWND hwnd = Create();
  s_received.clear();
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));  // was hidden
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(PlatformFake::Window(hwnd).visible);
  EXPECT_TRUE(ShowWindow(hwnd, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_TRUE(ShowWindow(hwnd, SW_RESTORE));
  EXPECT_FALSE(IsIconic(hwnd));
  // Only the minimise and the restore report a size; the two SW_SHOW calls send no WM_SIZE.
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZE, WM_SIZE}));
  EXPECT_EQ(s_received[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(s_received[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(s_received[1].lParam, MAKELPARAM(640, 480));

  // The same changes, now coming from the window system rather than from the program, must also be
  // seen by IsIconic.
  PlatformEvent e;
  e.hwnd = hwnd;
  e.kind = PlatformEvent::Kind::Minimize;
  PlatformFake::PushEvent(e);
  Drain();
  EXPECT_TRUE(IsIconic(hwnd));
  e.kind = PlatformEvent::Kind::Restore;
  PlatformFake::PushEvent(e);
  Drain();
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(PlatformFake::Window(hwnd).visible);
}

TEST_F(WindowsTest, GeometryAndScreen) {
  HWND hwnd = Create();
  RECT rect;
  ASSERT_TRUE(GetWindowRect(hwnd, &rect));
  // Right and bottom are position plus size: 10 + 640 = 650 and 20 + 480 = 500. The client
  // rectangle below starts at 0, 0 instead.
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<LONG>{10, 20, 650, 500}));
  s_received.clear();
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 100, 50, 800, 600, SWP_NOREDRAW));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  ASSERT_TRUE(GetClientRect(hwnd, &rect));
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<LONG>{0, 0, 800, 600}));
  EXPECT_EQ(PlatformFake::Window(hwnd).x, 100);
  EXPECT_EQ(PlatformFake::Window(hwnd).width, 800);
  s_received.clear();
  // The two flags make the call ignore 0, 0, 1, 1, so nothing moves and no message is sent.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(s_received.empty());

  RECT adjusted{0, 0, 1024, 768};
  ASSERT_TRUE(AdjustWindowRect(&adjusted, 0x06CF0000, FALSE));  // no frame of our own
  EXPECT_EQ(adjusted.right, 1024);
  EXPECT_EQ(adjusted.bottom, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  PlatformFake::SetScreenSize(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(GetSystemMetrics(99), 0);
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

// Switching the display mode makes the popup fullscreen and leaves the framed window alone,
// although that one was created later.
TEST_F(WindowsTest, FullscreenCoversTheDisplayAndComesBack) {
  HWND popup = Create(0x96080000, 0, 0, 1024, 768);
  HWND framed = Create();
  DEVMODEW mode{};
  mode.dmSize = 212;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 32, mode.dmPelsWidth = 1024, mode.dmPelsHeight = 768;
  s_received.clear();
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(s_received[0].hwnd, popup);
  // The size reported is that of the fake display, 1920 by 1080, not the 1024 by 768 the mode
  // asked for.
  EXPECT_EQ(s_received[0].lParam, MAKELPARAM(1920, 1080));
  EXPECT_TRUE(PlatformFake::Window(popup).fullscreen);
  EXPECT_FALSE(PlatformFake::Window(framed).fullscreen);
  RECT rect;
  GetWindowRect(popup, &rect);
  EXPECT_EQ(rect.right, 1920);

  s_received.clear();
  SetWindowPos(popup, HWND_TOP, 0, 0, 1024, 700, 0);  // kept for later, no WM_SIZE
  EXPECT_TRUE(s_received.empty());
  // A null mode ends fullscreen. The popup comes back with the height of 700 set meanwhile, not
  // the 768 it was created with.
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(s_received[0].lParam, MAKELPARAM(1024, 700));
  EXPECT_FALSE(PlatformFake::Window(popup).fullscreen);
}

// A frame drag asks the window first (WM_SIZING with the edge and the proposed rectangle);
// the corrected rectangle is applied and reported by WM_SIZE.
TEST_F(WindowsTest, UserResizeGoesThroughSizing) {
  HWND hwnd = Create();
  s_hook = [](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (message == WM_SIZING && wParam == WMSZ_RIGHT) {
      RECT* rect = reinterpret_cast<RECT*>(lParam);
      // Holds the shape at 4:3. The event proposes 800 by 500, so the height becomes 800 * 3 / 4 =
      // 600. This happens only for WMSZ_RIGHT, so the 600 expected below also proves which edge
      // was passed.
      rect->bottom = rect->top + (rect->right - rect->left) * 3 / 4;
    }
    return false;
  };
  s_received.clear();
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::Resize;
  e.hwnd = hwnd;
  // Here down marks a resize by the user, which goes through WM_SIZING; the later event with down
  // false only reports the size.
  e.width = 800, e.height = 500, e.down = true;
  PlatformFake::PushEvent(e);
  Drain();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZING, WM_SIZE}));
  EXPECT_EQ(s_received[1].lParam, MAKELPARAM(800, 600));
  EXPECT_EQ(PlatformFake::Window(hwnd).height, 600);

  s_received.clear();
  e.width = 800, e.height = 600, e.down = false;  // the window system confirms: nothing new
  PlatformFake::PushEvent(e);
  Drain();
  EXPECT_TRUE(s_received.empty());
}

TEST_F(WindowsTest, FocusGivesActivationThenFocusMessages) {
  HWND hwnd = Create();
  s_received.clear();
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::Focus;
  e.hwnd = hwnd;
  e.down = true;
  PlatformFake::PushEvent(e);
  PlatformFake::PushEvent(e);  // told twice: one activation
  e.down = false;
  PlatformFake::PushEvent(e);
  Drain();
  // WM_ACTIVATE comes before the focus message both when focus is gained and when it is lost.
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS, WM_ACTIVATE, WM_KILLFOCUS}));
  // The activation state is only the low word of wParam; the high word tells whether the window is
  // minimised.
  EXPECT_EQ(LOWORD(s_received[0].wParam), WA_ACTIVE);
  EXPECT_EQ(LOWORD(s_received[2].wParam), WA_INACTIVE);
}

TEST_F(WindowsTest, GammaCallsGoToTheDisplay) {
  Create();
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  WORD ramp[3][256];
  ASSERT_TRUE(GetDeviceGammaRamp(screen, ramp));
  EXPECT_EQ(ramp[0][255], 65535);
  ramp[1][10] = 1234;
  ASSERT_TRUE(SetDeviceGammaRamp(screen, ramp));
  ASSERT_EQ(PlatformFake::GammaCalls().size(), 2u);
  EXPECT_TRUE(PlatformFake::GammaCalls()[1].set);
  // The recorded ramp is flat, 256 entries per channel, so ramp[1][10] is found at 256 + 10. Call
  // 0 was the read, call 1 the write.
  EXPECT_EQ(PlatformFake::GammaCalls()[1].ramp[256 + 10], 1234);

  PlatformFake::SetGammaSucceeds(false);
  EXPECT_FALSE(SetDeviceGammaRamp(screen, ramp));
  EXPECT_FALSE(GetDeviceGammaRamp(screen, ramp));
  EXPECT_FALSE(SetDeviceGammaRamp(nullptr, ramp));
  EXPECT_FALSE(SetDeviceGammaRamp(screen, nullptr));
  EXPECT_EQ(PlatformFake::GammaCalls().size(), 3u);  // refused calls never reach the display
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(WindowsTest, MessageBoxesAreRecorded) {
  EXPECT_EQ(MessageBoxW(nullptr, u"The Data path is unreachable.", u"Warning (v3,052)", MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND), IDOK);
  // Null text and caption are accepted and the box is still recorded, its text as an empty string.
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDOK);
  ASSERT_EQ(PlatformFake::MessageBoxes().size(), 2u);
  const auto& box = PlatformFake::MessageBoxes()[0];
  EXPECT_EQ(box.caption, u"Warning (v3,052)");
  EXPECT_EQ(box.text, u"The Data path is unreachable.");
  EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
  EXPECT_EQ(PlatformFake::MessageBoxes()[1].text, u"");
}

}  // namespace
