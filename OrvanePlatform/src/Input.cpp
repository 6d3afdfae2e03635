// Raw back-end events become window messages here, with the wParam/lParam packing the
// window handling decodes; also the key state, mouse capture and cursor display count.
#include <algorithm>

#include "PlatformState.h"

using namespace platform;

namespace {

// Stamps the message with the time and s.cursor as they are now, so callers move the cursor first.
// The input flag marks entries that TextMessage may attach text to.
void Queue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::u16string text = {}) {
  State& s = GetState();
  QueuedMessage entry;
  entry.msg = MSG{hwnd, message, wParam, lParam, MessageTime(), s.cursor};
  entry.input = true;
  entry.text = std::move(text);
  s.queue.push_back(std::move(entry));
}

// Reads the buttons held at this moment; ButtonMessage updates them first, so a press includes its
// own button and a release does not.
WPARAM MouseKeys(const PlatformEvent& e) {
  return GetState().buttons | (e.shift ? MK_SHIFT : 0) | (e.control ? MK_CONTROL : 0);
}

// Event positions are relative to the window while s.cursor is in screen coordinates, hence the
// window's position is added. An unknown window leaves the cursor where it was.
void TrackCursor(HWND hwnd, int x, int y) {
  if (auto* w = FindLocal(hwnd)) GetState().cursor = POINT{w->x + x, w->y + y};
}

// Key messages: wParam the virtual key; lParam bits 0-15 repeat count (1), 16-23 scan code,
// 24 extended key, 29 Alt held, 30 previous state (down before), 31 transition (released).
void KeyMessage(const PlatformEvent& e) {
  // Alt together with Ctrl stays an ordinary key, as AltGr arrives that way. Alt+F4 (scan code
  // 0x3E) gives WM_SYSKEYDOWN with 0x203E0001, and its release with Alt still held WM_SYSKEYUP
  // with 0xE03E0001.
  const bool system = e.vk == VK_F10 || e.vk == VK_MENU || (e.alt && !e.control);
  const UINT message = e.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  uint32_t bits = 1u | (static_cast<uint32_t>(e.scanCode & 0xFF) << 16);
  if (e.extended) bits |= 1u << 24;
  if (e.alt) bits |= 1u << 29;
  if (!e.down || e.repeat) bits |= 1u << 30;
  if (!e.down) bits |= 1u << 31;
  Queue(e.hwnd, message, static_cast<WPARAM>(e.vk & 0xFF), static_cast<LPARAM>(bits));
}

// Typed text belongs to the key-down queued just before it; TranslateMessage of that
// key-down then produces the characters. Text without a key-down is queued as WM_CHAR.
void TextMessage(const PlatformEvent& e) {
  State& s = GetState();
  // Searched from the newest entry back. Entries that are not input or belong to other windows are
  // passed over; the first input entry of this window decides, so a mouse move queued after the
  // key-down sends the text out as WM_CHAR.
  for (auto it = s.queue.rbegin(); it != s.queue.rend(); ++it) {
    if (!it->input || it->msg.hwnd != e.hwnd) continue;
    if (it->msg.message == WM_KEYDOWN || it->msg.message == WM_SYSKEYDOWN) {
      it->text += e.text;
      return;
    }
    break;
  }
  // One message per UTF-16 unit: a character outside the basic plane takes two.
  for (char16_t unit : e.text) Queue(e.hwnd, WM_CHAR, unit, 1);
}

void ButtonMessage(const PlatformEvent& e) {
  static constexpr struct {
    int button;
    WPARAM flag;
    UINT down, up;
  } kButtons[] = {
      {1, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
      {2, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP},
      {3, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
  };
  // A button other than these three matches no row and is dropped.
  for (const auto& b : kButtons) {
    if (b.button != e.button) continue;
    State& s = GetState();
    s.buttons = e.down ? (s.buttons | b.flag) : (s.buttons & ~b.flag);
    TrackCursor(e.hwnd, e.x, e.y);
    Queue(e.hwnd, e.down ? b.down : b.up, MouseKeys(e), PackPoint(e.x, e.y));
  }
}

void FocusMessages(const PlatformEvent& e) {
  // The state changes before each send, so a handler that asks sees the new value. The focus is
  // compared only after WM_ACTIVATE, whose handler may already have moved it.
  State& s = GetState();
  if (e.down) {
    if (s.active != e.hwnd) {
      s.active = e.hwnd;
      SendMessageW(e.hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    if (s.focus != e.hwnd) {
      s.focus = e.hwnd;
      SendMessageW(e.hwnd, WM_SETFOCUS, 0, 0);
    }
  } else {
    if (s.active == e.hwnd) {
      s.active = nullptr;
      SendMessageW(e.hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    if (s.focus == e.hwnd) {
      s.focus = nullptr;
      SendMessageW(e.hwnd, WM_KILLFOCUS, 0, 0);
    }
  }
}

void SendSize(HWND hwnd, WPARAM kind) {
  const auto* w = FindLocal(hwnd);
  if (!w) return;
  const LPARAM size = kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(static_cast<WORD>(w->ClientWidth()), static_cast<WORD>(w->ClientHeight()));
  SendMessageW(hwnd, WM_SIZE, kind, size);
}

// A size the user dragged: the window may correct it first (WM_SIZING, with the edge the
// size changed on), as a frame drag allows on Windows; the correction is then applied.
void ResizeMessages(const PlatformEvent& e) {
  auto* w = FindLocal(e.hwnd);
  if (!w) return;
  // Fullscreen has its own size fields; width and height keep their windowed values.
  if (w->fullscreen) {
    if (w->fullWidth == e.width && w->fullHeight == e.height) return;
    w->fullWidth = e.width, w->fullHeight = e.height;
    SendSize(e.hwnd, SIZE_RESTORED);
    return;
  }
  if (w->width == e.width && w->height == e.height) return;
  int width = e.width, height = e.height;
  if (e.down && (w->style & WS_THICKFRAME)) {
    RECT rect{w->x, w->y, w->x + width, w->y + height};
    const WPARAM edge = width != w->width ? WMSZ_RIGHT : WMSZ_BOTTOM;
    SendMessageW(e.hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&rect));
    // Looked up again because the WM_SIZING handler may have destroyed the window, leaving w
    // dangling.
    w = FindLocal(e.hwnd);
    if (!w) return;
    // A window at x 100 dragged from 800 to 900 wide offers the edges 100 and 1000; if the handler
    // moves the right one back to 900, the native window is set to 800 again. Neither side goes
    // below 1.
    if (rect.right - rect.left != width || rect.bottom - rect.top != height) {
      width = std::max<int>(1, rect.right - rect.left);
      height = std::max<int>(1, rect.bottom - rect.top);
      PlatformGetBackend().SetNativeSize(e.hwnd, width, height);
    }
  }
  // Stored before SendSize, which reads the client size from the window.
  w->width = width, w->height = height;
  SendSize(e.hwnd, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

void RemoteRequest(const PlatformEvent& e) {
  State& s = GetState();
  for (auto& [id, w] : s.windows) {
    if (w.remote || w.destroying || w.className != e.className) continue;
    const HWND hwnd = reinterpret_cast<HWND>(id);
    ShowWindow(hwnd, w.minimized ? SW_RESTORE : SW_SHOW);
    if (e.text == u"raise") PlatformGetBackend().RaiseNativeWindow(hwnd);
    // Stops at the first match: ShowWindow may run handlers that change s.windows, so the loop
    // must not go on.
    return;
  }
}

void HandleEvent(const PlatformEvent& e) {
  using Kind = PlatformEvent::Kind;
  if (e.kind == Kind::RemoteRequest) return RemoteRequest(e);
  if (e.kind == Kind::Close && !e.hwnd) {
    // The handles are gathered first, since a WM_CLOSE handler may destroy windows and so change
    // the map being walked.
    std::vector<HWND> all;
    for (auto& [id, w] : GetState().windows) {
      if (!w.remote) all.push_back(reinterpret_cast<HWND>(id));
    }
    for (HWND hwnd : all) SendMessageW(hwnd, WM_CLOSE, 0, 0);
    return;
  }
  if (e.kind == Kind::Key || e.kind == Kind::Text) {
    // A key of a window that is gone, and the text it typed, belong to the one that replaced it.
    PlatformEvent key = e;
    key.hwnd = KeyboardWindow(e.hwnd);
    if (!key.hwnd) return;
    return e.kind == Kind::Key ? KeyMessage(key) : TextMessage(key);
  }
  auto* w = FindLocal(e.hwnd);
  if (!w || w->destroying) return;
  switch (e.kind) {
    case Kind::MouseMove:
      TrackCursor(e.hwnd, e.x, e.y);
      return Queue(e.hwnd, WM_MOUSEMOVE, MouseKeys(e), PackPoint(e.x, e.y));
    case Kind::MouseButton:
      return ButtonMessage(e);
    // One notch back is -120, which as a WORD is 0xFF88; without that cast the sign would spread
    // into the upper bits of a 64-bit WPARAM. 274 notches make 32880 and are held at 32767.
    case Kind::Wheel: {
      // wParam: signed delta (120 per notch) above the button flags; lParam: screen position.
      const WPARAM delta = static_cast<WORD>(static_cast<SHORT>(std::clamp(e.wheel * WHEEL_DELTA, -32768, 32767)));
      return Queue(e.hwnd, WM_MOUSEWHEEL, (delta << 16) | MouseKeys(e), PackPoint(w->x + e.x, w->y + e.y));
    }
    case Kind::Focus:
      return FocusMessages(e);
    case Kind::Resize:
      return ResizeMessages(e);
    // Here and below, a report of a state the window already has sends nothing.
    case Kind::Minimize:
      if (w->minimized) return;
      w->minimized = true;
      return SendSize(e.hwnd, SIZE_MINIMIZED);
    case Kind::Restore:
      if (!w->minimized && !w->maximized) return;
      w->minimized = w->maximized = false;
      return SendSize(e.hwnd, SIZE_RESTORED);
    case Kind::Maximize:
      if (w->maximized) return;
      w->maximized = true, w->minimized = false;
      return SendSize(e.hwnd, SIZE_MAXIMIZED);
    case Kind::Move:
      if (w->x == e.x && w->y == e.y) return;
      w->x = e.x, w->y = e.y;
      SendMessageW(e.hwnd, WM_MOVE, 0, PackPoint(e.x, e.y));
      return;
    case Kind::Close:
      SendMessageW(e.hwnd, WM_CLOSE, 0, 0);
      return;
    case Kind::Key:
    case Kind::Text:
    case Kind::RemoteRequest:
      return;  // handled above
  }
}

}  // namespace

namespace platform {

void PumpEvents() {
  std::vector<PlatformEvent> events;
  PlatformGetBackend().Pump(events);
  // A close request waits here until there is a main window to receive it.
  if (g_closeRequested && MainWindow()) {
    g_closeRequested = 0;
    PlatformEvent close;
    close.kind = PlatformEvent::Kind::Close;
    events.push_back(close);
  }
  // The list is local, so a handler that pumps again works on its own events.
  for (const PlatformEvent& e : events) HandleEvent(e);
}

void EnsureKeyState() {
  State& s = GetState();
  if (s.keyStateReady) return;
  // Set before asking, so Shift is read from the back end just once and later key messages are not
  // overwritten.
  s.keyStateReady = true;
  if (PlatformGetBackend().ShiftHeldAtStart()) s.keyState[VK_SHIFT] = 0x80;
}

// Key state advances as messages leave the queue, not as events arrive, so GetKeyState agrees with
// the message being handled.
void OnInputRemoved(QueuedMessage& entry) {
  State& s = GetState();
  EnsureKeyState();
  const MSG& msg = entry.msg;
  // Typed text lasts only until the next input message is removed; it has to be translated before
  // that.
  s.pendingChars = PendingChars();
  auto setKey = [&](int vk, bool down) {
    uint8_t& key = s.keyState[vk & 0xFF];
    // Bit 0 toggles on a fresh press, not on a repeat: from 0x00 a press gives 0x81, its release
    // 0x01, the next press 0x80 and its release 0x00.
    if (down && !(key & 0x80)) key ^= 0x01;
    key = down ? (key | 0x80) : (key & ~0x80);
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      setKey(static_cast<int>(msg.wParam), true);
      s.pendingChars = PendingChars{msg.hwnd, msg.message, msg.lParam, std::move(entry.text)};
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return setKey(static_cast<int>(msg.wParam), false);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      setKey(VK_LBUTTON, msg.message == WM_LBUTTONDOWN);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      setKey(VK_RBUTTON, msg.message == WM_RBUTTONDOWN);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      setKey(VK_MBUTTON, msg.message == WM_MBUTTONDOWN);
      break;
    case WM_MOUSEMOVE:
      break;
    default:
      return;
  }
  // Before a mouse message the window chooses the cursor, unless the mouse is captured.
  if (!s.capture) SendMessageW(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd), MAKELPARAM(HTCLIENT, static_cast<WORD>(msg.message)));
}

}  // namespace platform

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 0xFF) return 0;
  EnsureKeyState();
  const uint8_t key = GetState().keyState[vk];
  // Bit 15 makes the result negative while the key is down: a stored 0x81 becomes 0x8001.
  return static_cast<SHORT>(((key & 0x80) ? 0x8000 : 0) | (key & 0x01));
}

HWND SetCapture(HWND hWnd) {
  State& s = GetState();
  // A null or unknown window returns null and leaves the present capture in place.
  if (!FindLocal(hWnd)) return nullptr;
  const HWND previous = s.capture;
  s.capture = hWnd;
  // The back end is told only when capture begins; passing it between windows just changes
  // s.capture.
  if (!previous) PlatformGetBackend().CaptureMouse(true);
  return previous;
}

BOOL ReleaseCapture() {
  State& s = GetState();
  if (s.capture) PlatformGetBackend().CaptureMouse(false);
  s.capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return GetState().capture; }

// Calls nest: from 0, two hides reach -2, and the cursor shows again only after two shows.
int ShowCursor(BOOL show) {
  State& s = GetState();
  s.cursorCount += show ? 1 : -1;
  PlatformGetBackend().SetCursorVisible(s.cursorCount >= 0);
  return s.cursorCount;
}

// Only whether rect is null counts: the cursor is confined to the main window, or set free.
BOOL ClipCursor(const RECT* rect) {
  PlatformGetBackend().ConfineCursor(rect ? MainWindow() : nullptr);
  return TRUE;
}
