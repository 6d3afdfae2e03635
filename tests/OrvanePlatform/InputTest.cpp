/*
 * Feeds scripted keyboard, mouse and text events to the fake platform and checks the Win32
 * messages and state that come out. Events are pushed through PlatformFake and wait until a test
 * takes them, one at a time with PeekMessageW or all together with Drain; several tests depend on
 * that gap between pushing and taking. Messages and s_received show what reached the window
 * procedure. The keyboard test at the end needs no window, as it calls the key translation
 * directly.
 */
#include "FakeWindowFixture.h"

namespace {

using InputTest = FakeWindowTest;
using Kind = PlatformEvent::Kind;

// One event and the exact message it must become; lParam is kept as the 32 bits that Windows
// packs.
struct PackingCase {
  const char* name;
  PlatformEvent event;  // hwnd filled in by the test
  UINT message;
  WPARAM wParam;
  uint32_t lParam;
};

// The flags end up in the high bits of lParam: extended is bit 24, alt bit 29, the key's earlier
// state bit 30 and release bit 31, above the scan code in bits 16 to 23 and a repeat count of 1.
// So releasing Enter (0x1C) with Alt held gives 0xE01C0001, bits 31, 30 and 29 together.
PlatformEvent KeyEvent(int vk, int scan, bool down, bool repeat = false, bool alt = false, bool extended = false, bool control = false) {
  PlatformEvent e;
  e.kind = Kind::Key;
  e.vk = vk, e.scanCode = scan, e.down = down, e.repeat = repeat, e.alt = alt, e.extended = extended, e.control = control;
  return e;
}

// Buttons are numbered 1 left, 2 middle, 3 right. The position is packed with x in the low word
// and y in the high word, each limited to a signed 16-bit value: (-20, -3) gives 0xFFFDFFEC, and
// (40000, -40000) becomes (32767, -32768), which is 0x80007FFF.
PlatformEvent Mouse(Kind kind, int x, int y, int button = 0, bool down = false, bool shift = false, bool control = false) {
  PlatformEvent e;
  e.kind = kind;
  e.x = x, e.y = y, e.button = button, e.down = down, e.shift = shift, e.control = control;
  return e;
}

// One notch is 120 in the high word of wParam, so -2 notches are -240, or 0xFF10 there.
PlatformEvent Wheel(int notches) {
  PlatformEvent e = Mouse(Kind::Wheel, 5, 6);
  e.wheel = notches;
  return e;
}

// Run in order: the button flags depend on the buttons pressed before. The window's client
// origin is (10, 20), so the wheel's screen position is (15, 26).
const PackingCase kPacking[] = {
    {"key down", KeyEvent('A', 0x1E, true), WM_KEYDOWN, 'A', 0x001E0001},
    {"auto-repeat", KeyEvent('A', 0x1E, true, true), WM_KEYDOWN, 'A', 0x401E0001},
    {"key up", KeyEvent('A', 0x1E, false), WM_KEYUP, 'A', 0xC01E0001},
    {"extended key", KeyEvent(VK_RIGHT, 0x4D, true, false, false, true), WM_KEYDOWN, VK_RIGHT, 0x014D0001},
    {"Alt itself", KeyEvent(VK_MENU, 0x38, true, false, true), WM_SYSKEYDOWN, VK_MENU, 0x20380001},
    {"Alt+Enter", KeyEvent(VK_RETURN, 0x1C, true, false, true), WM_SYSKEYDOWN, VK_RETURN, 0x201C0001},
    {"Alt+Enter up", KeyEvent(VK_RETURN, 0x1C, false, false, true), WM_SYSKEYUP, VK_RETURN, 0xE01C0001},
    {"F10", KeyEvent(VK_F10, 0x44, true), WM_SYSKEYDOWN, VK_F10, 0x00440001},
    {"AltGr is Ctrl+Alt", KeyEvent('E', 0x12, true, false, true, false, true), WM_KEYDOWN, 'E', 0x20120001},
    {"move", Mouse(Kind::MouseMove, 100, 50), WM_MOUSEMOVE, 0, 0x00320064},
    {"move with Shift+Ctrl", Mouse(Kind::MouseMove, 7, 8, 0, false, true, true), WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL, 0x00080007},
    {"left down", Mouse(Kind::MouseButton, 3, 4, 1, true), WM_LBUTTONDOWN, MK_LBUTTON, 0x00040003},
    {"right down", Mouse(Kind::MouseButton, 3, 4, 3, true), WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0x00040003},
    {"left up", Mouse(Kind::MouseButton, 3, 4, 1, false), WM_LBUTTONUP, MK_RBUTTON, 0x00040003},
    {"middle down", Mouse(Kind::MouseButton, 3, 4, 2, true), WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, 0x00040003},
    {"middle up", Mouse(Kind::MouseButton, 3, 4, 2, false), WM_MBUTTONUP, MK_RBUTTON, 0x00040003},
    {"right up", Mouse(Kind::MouseButton, 3, 4, 3, false), WM_RBUTTONUP, 0, 0x00040003},
    {"outside, captured", Mouse(Kind::MouseMove, -20, -3), WM_MOUSEMOVE, 0, 0xFFFDFFEC},
    {"beyond 16 bits", Mouse(Kind::MouseMove, 40000, -40000), WM_MOUSEMOVE, 0, 0x80007FFF},
    {"wheel away", Wheel(1), WM_MOUSEWHEEL, 120u << 16, 0x001A000F},
    {"wheel back twice", Wheel(-2), WM_MOUSEWHEEL, 0xFF10u << 16, 0x001A000F},
};

TEST_F(InputTest, EventsBecomeMessagesWithWindowsPacking) {
  HWND hwnd = Create();
  for (const PackingCase& c : kPacking) {
    SCOPED_TRACE(c.name);
    PlatformEvent e = c.event;
    // The table is built before any window exists, so the handle can only be set here.
    e.hwnd = hwnd;
    PlatformFake::PushEvent(e);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, c.message);
    EXPECT_EQ(msg.wParam, c.wParam);
    // The cast leaves out the upper half of a wider LPARAM, which a negative y may fill with sign
    // bits.
    EXPECT_EQ(static_cast<uint32_t>(msg.lParam), c.lParam);
    // Each event gives exactly one message; one left over would be taken for the next case's.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  }
}

TEST_F(InputTest, CapturedMouseGivesNegativeCoordinatesAndNoCursorMessage) {
  HWND hwnd = Create();
  EXPECT_EQ(SetCapture(hwnd), nullptr);
  EXPECT_EQ(GetCapture(), hwnd);
  EXPECT_TRUE(PlatformFake::MouseCaptured());
  PlatformFake::MouseMove(hwnd, -20, -30);
  // Cleared after the push and before Drain, so that the list compared below holds only what
  // draining delivers, not the messages of the window's creation.
  s_received.clear();
  const std::vector<MSG> messages = Drain();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(messages[0].lParam), -20);
  EXPECT_EQ(GET_Y_LPARAM(messages[0].lParam), -30);
  EXPECT_EQ(Messages(true), (std::vector<UINT>{WM_MOUSEMOVE}));

  EXPECT_TRUE(ReleaseCapture());
  EXPECT_FALSE(PlatformFake::MouseCaptured());
  PlatformFake::MouseMove(hwnd, 5, 5);
  s_received.clear();
  Drain();
  ASSERT_EQ(Messages(true), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
  EXPECT_EQ(s_received[0].wParam, reinterpret_cast<WPARAM>(hwnd));
  // The low word is the hit-test result, the high word the mouse message that caused the cursor
  // request.
  EXPECT_EQ(s_received[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// Each text must come out right after the key-down it belongs to and before the key-up that
// follows. The emoji leaves as its surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
// bits give 0xD800 + 0x3D and whose low ten bits give 0xDC00 + 0x200.
TEST_F(InputTest, TranslateMessageTypesTheTextOfItsKeyDown) {
  HWND hwnd = Create();
  PlatformFake::Key(hwnd, 'E', true);
  PlatformFake::Text(hwnd, u"\u00e9");
  PlatformFake::Key(hwnd, 'E', false);
  PlatformFake::Key(hwnd, 'X', true);
  PlatformFake::Text(hwnd, u"\U0001F600");  // two UTF-16 units
  PlatformFake::Key(hwnd, VK_BACK, true);    // no text: the control character
  PlatformFake::Key(hwnd, VK_BACK, false);
  PlatformFake::Text(hwnd, u"z");           // text without a key-down (input method)
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : Drain()) got.emplace_back(msg.message, msg.wParam);
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, 'E'}, {WM_CHAR, 0xE9},   {WM_KEYUP, 'E'},     {WM_KEYDOWN, 'X'}, {WM_CHAR, 0xD83D},
      {WM_CHAR, 0xDE00}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 0x08}, {WM_KEYUP, VK_BACK}, {WM_CHAR, 'z'}};
  EXPECT_EQ(got, expected);
}

// A key typed as its window is made anew (the display still names the window that ended) types
// its character once, in the window that replaced it.
TEST_F(InputTest, AKeyOfAWindowMadeAnewTypesInItsSuccessor) {
  HWND old = Create();
  PlatformFake::Key(old, 'X', true);
  PlatformFake::Text(old, u"x");
  PlatformFake::Key(old, 'X', false);
  ASSERT_TRUE(DestroyWindow(old));
  // Made before anything is drained, so the three events pushed for the old window are still
  // waiting when its successor appears.
  HWND now = Create();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : Drain()) {
    EXPECT_EQ(msg.hwnd, now);
    got.emplace_back(msg.message, msg.wParam);
  }
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'X'}, {WM_CHAR, 'x'}, {WM_KEYUP, 'X'}}));
}

TEST_F(InputTest, NoCharactersWithoutTranslateMessage) {
  HWND hwnd = Create();
  PlatformFake::Key(hwnd, 'E', true);
  PlatformFake::Text(hwnd, u"e");
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  // The text pushed above does not turn into a message by itself; it needs the TranslateMessage
  // call left out here.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(TranslateMessage(nullptr));
}

// GetKeyState returns a signed 16-bit value: the top bit, and so a negative result, means held,
// and the lowest bit flips with each press. It changes when a message is taken, not when the event
// is pushed.
TEST_F(InputTest, KeyStateFollowsMessagesAsTheyAreTaken) {
  PlatformFake::SetShiftHeldAtStart(true);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // before any window or message
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  HWND hwnd = Create();
  PlatformFake::Key(hwnd, VK_SHIFT, false);
  PlatformFake::Key(hwnd, VK_CAPITAL, true);
  PlatformFake::Key(hwnd, VK_CAPITAL, false);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // still queued
  Drain();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);  // released, toggled on
  PlatformFake::Key(hwnd, VK_CONTROL, true);
  Drain();
  // Held and, after its first press, toggled on: 0x8000 + 1.
  EXPECT_EQ(static_cast<uint16_t>(GetKeyState(VK_CONTROL)), 0x8001);
  // Codes outside 0 to 255 read as neither held nor toggled.
  EXPECT_EQ(GetKeyState(-1), 0);
  EXPECT_EQ(GetKeyState(0x100), 0);
}

// ShowCursor moves a counter that starts at 0, and the cursor is visible only while it is not
// negative. Two hides therefore need two shows.
TEST_F(InputTest, CursorDisplayCountAndClipping) {
  HWND hwnd = Create();
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(PlatformFake::CursorVisible());
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_FALSE(PlatformFake::CursorVisible());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(PlatformFake::CursorVisible());
  RECT rect{0, 0, 10, 10};
  EXPECT_TRUE(ClipCursor(&rect));
  EXPECT_EQ(PlatformFake::CursorConfinedTo(), hwnd);
  EXPECT_TRUE(ClipCursor(nullptr));
  EXPECT_EQ(PlatformFake::CursorConfinedTo(), nullptr);
}

// The scan code follows the key's position, while the virtual key of a letter follows the layout.
// Two keys may share a scan code, as both Enters do with 0x1C, and then the extended flag tells
// them apart.
TEST(KeyboardTest, PositionsBecomeVirtualKeys) {
  struct Case {
    int usage;  // USB HID usage id
    int layoutChar;
    bool numLock;
    int vk, scanCode;
    bool extended;
  };
  const Case cases[] = {
      {4, 'a', true, 'A', 0x1E, false},          // A
      {20, 'a', true, 'A', 0x10, false},         // AZERTY: the key at Q types 'a'
      {30, '&', true, '1', 0x02, false},         // digit row keeps its place
      {41, 0x1B, true, VK_ESCAPE, 0x01, false},
      {40, '\r', true, VK_RETURN, 0x1C, false},
      {88, '\r', true, VK_RETURN, 0x1C, true},   // keypad Enter
      {89, '1', true, VK_NUMPAD0 + 1, 0x4F, false},
      {89, 0, false, VK_END, 0x4F, false},       // keypad 1 without NumLock
      {84, '/', true, VK_DIVIDE, 0x35, true},
      {79, 0, true, VK_RIGHT, 0x4D, true},
      {225, 0, true, VK_SHIFT, 0x2A, false},
      {230, 0, true, VK_MENU, 0x38, true},
      {100, '<', true, VK_OEM_102, 0x56, false},
      {46, '=', true, VK_OEM_PLUS, 0x0D, false},
      {101, 0, true, VK_APPS, 0x5D, true},
      {0x68, 0, true, 0, 0, false},              // F13: not delivered
  };
  for (const Case& c : cases) {
    // The trace prints the usage in decimal, so a failure in the row written 0x68 is shown as 104.
    SCOPED_TRACE(c.usage);
    const PlatformKeyCode key = PlatformKeyFromUsage(c.usage, c.layoutChar, c.numLock);
    EXPECT_EQ(key.vk, c.vk);
    EXPECT_EQ(key.scanCode, c.scanCode);
    EXPECT_EQ(key.extended, c.extended);
  }
}

}  // namespace
