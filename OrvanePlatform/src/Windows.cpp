// Window classes, windows, properties, geometry, showing and the single-instance lookup.
#include <algorithm>

#include "PlatformState.h"
#include "OrvanePlatform/Text.h"

using namespace platform;

namespace {

std::u16string Copy(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Matches the exact name, case included. The result points into the class vector, so it must not
// be kept across a registration or removal.
WindowClass* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  for (WindowClass& c : GetState().classes) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Remote records carry a class name too but belong to another process, and a window in the middle
// of its destruction no longer holds its class.
bool ClassInUse(const std::u16string& name) {
  for (const auto& [id, w] : GetState().windows) {
    if (!w.remote && !w.destroying && w.className == name) return true;
  }
  return false;
}

// A handle is simply the window's key in the windows map, so the two convert back and forth by
// cast.
HWND ToHandle(uintptr_t id) { return reinterpret_cast<HWND>(id); }

// Resource handles: one pseudo handle per kind, enough for a class record.
template <typename H>
H Pseudo(uintptr_t value) {
  return reinterpret_cast<H>(value);
}

}  // namespace

HICON LoadIconW(HINSTANCE, LPCWSTR) { return Pseudo<HICON>(0x30); }

// The name is compared as a pointer value, not as text, because IDC_ARROW is a resource number in
// pointer form.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  return name == IDC_ARROW ? Pseudo<HCURSOR>(0x40) : nullptr;
}

HGDIOBJ GetStockObject(int object) { return object == BLACK_BRUSH ? Pseudo<HGDIOBJ>(0x50) : nullptr; }

// Refuses a missing procedure, an empty name or a name already registered, all with 0. The first
// class gets 0xC001, since the count is taken after the append.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !wc->lpszClassName[0] || FindClass(wc->lpszClassName)) return 0;
  State& s = GetState();
  s.classes.push_back(WindowClass{wc->lpszClassName, wc->lpfnWndProc, wc->hCursor, wc->hInstance});
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  WindowClass* c = FindClass(className);
  if (!c || ClassInUse(c->name)) return FALSE;
  auto& classes = GetState().classes;
  // The vector is contiguous, so the distance of the found pointer from its start is the index to
  // erase.
  classes.erase(classes.begin() + (c - classes.data()));
  return TRUE;
}

// Records the window, creates the native one, then sends WM_CREATE, WM_SIZE and WM_MOVE before any
// showing. The handlers can call back into this API, so the local reference is not used once
// messages start.
HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU, HINSTANCE, void*) {
  const WindowClass* c = FindClass(className);
  if (!c || (parent && parent != DesktopHandle() && !FindLocal(parent))) return nullptr;
  State& s = GetState();
  const HWND hwnd = ToHandle(s.nextHandle++);
  Window& w = s.windows[reinterpret_cast<uintptr_t>(hwnd)];
  w.className = c->name;
  w.proc = c->proc;
  w.title = Copy(windowName);
  w.style = style;
  w.x = x, w.y = y;
  // Negative sizes become 0, so a width of -5 is stored, and passed to the back end, as 0.
  w.width = std::max(width, 0), w.height = std::max(height, 0);

  PlatformWindowDesc desc;
  desc.titleUtf8 = Utf16ToUtf8(w.title);
  desc.x = w.x, desc.y = w.y, desc.width = w.width, desc.height = w.height;
  desc.resizable = (style & WS_THICKFRAME) != 0;
  desc.popup = (style & WS_POPUP) != 0;
  PlatformBackend& backend = PlatformGetBackend();
  // The record is already in the map when the back end is called with the handle; a failure takes
  // it out again, before any message is sent from here.
  if (!backend.CreateNativeWindow(hwnd, desc)) {
    s.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    return nullptr;
  }
  // Paired with UnbindInstance in DestroyWindow, which runs when the last window of the class
  // goes.
  backend.BindInstance(w.className);

  // As on Windows, the window hears of its creation, size and place before the caller gets
  // its handle (so a property set after creation is not there yet for these messages).
  if (CallProc(hwnd, WM_CREATE, 0, 0) == -1) {
    // A handler answering -1 refuses the window. If it has already destroyed the window itself,
    // this call finds no record and does nothing.
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The size comes from the description, not the record, which a WM_CREATE handler may have erased
  // by now.
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(desc.width), static_cast<WORD>(desc.height)));
  SendMessageW(hwnd, WM_MOVE, 0, PackPoint(x, y));
  // Any of the three messages may have led to DestroyWindow, and a dead handle must not reach the
  // caller.
  if (!FindLocal(hwnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

BOOL DestroyWindow(HWND hWnd) {
  Window* w = FindLocal(hWnd);
  if (!w || w->destroying) return FALSE;
  // Set before WM_DESTROY, so a handler that calls DestroyWindow again gets FALSE and cannot erase
  // the record under this call.
  w->destroying = true;
  SendMessageW(hWnd, WM_DESTROY, 0, 0);

  State& s = GetState();
  // Cleared after the handler has run, so timers it started for this window go as well.
  std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hWnd; });
  // Keys pressed or released meanwhile stay queued: they go to the window that has the keyboard
  // when they are taken (KeyboardWindow).
  std::erase_if(s.queue, [&](const QueuedMessage& q) { return q.msg.hwnd == hWnd && !(q.input && IsKeyMessage(q.msg.message)); });
  if (s.capture == hWnd) ReleaseCapture();
  if (s.focus == hWnd) s.focus = nullptr;
  if (s.active == hWnd) s.active = nullptr;
  if (s.pendingChars.hwnd == hWnd) s.pendingChars = PendingChars();
  // Copied because the record is erased before the class name is needed for the last-window check.
  const std::u16string className = FindLocal(hWnd)->className;
  PlatformBackend& backend = PlatformGetBackend();
  backend.DestroyNativeWindow(hWnd);
  s.windows.erase(reinterpret_cast<uintptr_t>(hWnd));
  if (!ClassInUse(className)) backend.UnbindInstance(className);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) {
  if (hWnd == DesktopHandle()) return TRUE;
  const Window* w = FindAny(hWnd);
  if (!w) return FALSE;
  // A remote record stays in the map after its process ends, so the other process is probed on
  // every call.
  return w->remote ? (PlatformGetBackend().ProbeInstance(w->className) ? TRUE : FALSE) : TRUE;
}

HWND GetDesktopWindow() { return DesktopHandle(); }

BOOL SetWindowTextW(HWND hWnd, LPCWSTR text) {
  Window* w = FindLocal(hWnd);
  if (!w) return FALSE;
  w->title = Copy(text);
  PlatformGetBackend().SetNativeTitle(hWnd, Utf16ToUtf8(w->title));
  return TRUE;
}

int GetWindowTextW(HWND hWnd, LPWSTR text, int maxCount) {
  const Window* w = FindLocal(hWnd);
  if (!w || !text || maxCount <= 0) return 0;
  // One place is kept for the terminator: a 10-character title with maxCount 5 gives 4 characters,
  // a zero and the result 4.
  const int count = std::min<int>(static_cast<int>(w->title.size()), maxCount - 1);
  std::copy_n(w->title.data(), count, text);
  text[count] = 0;
  return count;
}

BOOL IsIconic(HWND hWnd) {
  const Window* w = FindLocal(hWnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hWnd == DesktopHandle()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  const Window* w = FindLocal(hWnd);
  if (!w) return FALSE;
  *rect = RECT{0, 0, w->ClientWidth(), w->ClientHeight()};
  return TRUE;
}

// Windows here have no frame of their own (the window manager draws it), so the window
// rectangle is the client area on the screen.
BOOL GetWindowRect(HWND hWnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hWnd == DesktopHandle()) return GetClientRect(hWnd, rect);
  const Window* w = FindLocal(hWnd);
  if (!w) return FALSE;
  // In fullscreen the stored x and y still hold the windowed place, so the corner is reported as
  // 0, 0.
  const int left = w->fullscreen ? 0 : w->x, top = w->fullscreen ? 0 : w->y;
  *rect = RECT{left, top, left + w->ClientWidth(), top + w->ClientHeight()};
  return TRUE;
}

// The rectangle is left as it is, because client size and window size are the same here.
BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL) { return rect ? TRUE : FALSE; }

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

// Z order is the window manager's; HWND_TOP and HWND_NOTOPMOST only move and size.
// A fullscreen window keeps covering its display: the new place and size apply once it
// leaves fullscreen.
BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = FindLocal(hWnd);
  if (!w) return FALSE;
  PlatformBackend& backend = PlatformGetBackend();
  // Values equal to the stored ones count as no change, so repeating a call with the same place
  // and size reaches neither the back end nor the window procedure.
  const bool move = !(flags & SWP_NOMOVE) && (w->x != x || w->y != y);
  const bool size = !(flags & SWP_NOSIZE) && (w->width != cx || w->height != cy);
  if (move) {
    w->x = x, w->y = y;
    backend.SetNativePosition(hWnd, x, y);
  }
  if (size) {
    w->width = std::max(cx, 0), w->height = std::max(cy, 0);
    backend.SetNativeSize(hWnd, w->width, w->height);
  }
  // Read before the first message, since the WM_MOVE handler may destroy the window and leave the
  // pointer dangling.
  const bool fullscreen = w->fullscreen;
  if (move && !fullscreen) SendMessageW(hWnd, WM_MOVE, 0, PackPoint(x, y));
  if (size && !fullscreen) SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
  return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR name) {
  const Window* w = FindLocal(hWnd);
  if (!w || !name) return nullptr;
  // A property stored with a null value gives the same answer as a missing one.
  for (const auto& [key, value] : w->props) {
    if (key == name) return value;
  }
  return nullptr;
}

BOOL SetPropW(HWND hWnd, LPCWSTR name, HANDLE data) {
  Window* w = FindLocal(hWnd);
  if (!w || !name) return FALSE;
  // Overwriting in place keeps names unique, which lets RemovePropW stop at the first match.
  for (auto& [key, value] : w->props) {
    if (key == name) {
      value = data;
      return TRUE;
    }
  }
  w->props.emplace_back(name, data);
  return TRUE;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR name) {
  Window* w = FindLocal(hWnd);
  if (!w || !name) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it) {
    if (it->first == name) {
      // The value is taken out before the erase invalidates the iterator. Whatever the handle
      // refers to is not released here; that stays with the caller.
      HANDLE data = it->second;
      w->props.erase(it);
      return data;
    }
  }
  return nullptr;
}

// Returns whether the window was visible before, as on Windows. On another process's
// window, showing is a request to that process.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  Window* w = FindAny(hWnd);
  if (!w) return FALSE;
  const bool showing = nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWDEFAULT || nCmdShow == SW_RESTORE;
  PlatformBackend& backend = PlatformGetBackend();
  // For a remote window the result tells whether the request was sent, not whether the window was
  // visible. Hiding or minimising one gives FALSE.
  if (w->remote) return showing && backend.SendInstance(w->className, "show") ? TRUE : FALSE;

  // Saved first, because the switch changes the flag and a WM_SIZE handler may destroy the window.
  const BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (nCmdShow) {
    case SW_HIDE:
      w->visible = false;
      backend.ShowNativeWindow(hWnd, SW_HIDE);
      break;
    case SW_MINIMIZE:
      w->visible = true;
      backend.ShowNativeWindow(hWnd, SW_MINIMIZE);
      // The flag is set before the message, so a handler asking IsIconic gets TRUE, and minimising
      // twice sends one WM_SIZE.
      if (!w->minimized) {
        w->minimized = true;
        SendMessageW(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    default:
      // Commands not handled here change nothing and just report the current visibility.
      if (!showing) return wasVisible;
      w->visible = true;
      backend.ShowNativeWindow(hWnd, SW_SHOW);
      // SW_SHOW makes a minimised window visible but leaves it minimised; the other showing
      // commands also restore it and announce its size again.
      if (w->minimized && nCmdShow != SW_SHOW) {
        w->minimized = false;
        backend.ShowNativeWindow(hWnd, SW_RESTORE);
        SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(w->ClientWidth()), static_cast<WORD>(w->ClientHeight())));
      }
      break;
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND hWnd) { return FindLocal(hWnd) ? TRUE : FALSE; }

// The window system moves the keyboard focus; WM_SETFOCUS follows when it has done so.
HWND SetFocus(HWND hWnd) {
  // The recorded focus is not changed by this call, so the result is the holder before the
  // request, or null.
  const HWND previous = GetState().focus;
  if (FindLocal(hWnd)) PlatformGetBackend().RaiseNativeWindow(hWnd);
  return previous;
}

BOOL SetForegroundWindow(HWND hWnd) {
  const Window* w = FindAny(hWnd);
  if (!w) return FALSE;
  if (w->remote) return PlatformGetBackend().SendInstance(w->className, "raise") ? TRUE : FALSE;
  PlatformGetBackend().RaiseNativeWindow(hWnd);
  return TRUE;
}

// Own windows first; then a window of the class announced by another process of the same
// user (its title is not known, so only a lookup without title finds it).
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  if (!className) return nullptr;
  State& s = GetState();
  for (const auto& [id, w] : s.windows) {
    if (w.remote || w.destroying || w.className != className) continue;
    if (!windowName || w.title == windowName) return ToHandle(id);
  }
  // The probe comes before the search for an existing remote record, since that record may outlive
  // the process it stands for.
  if (windowName || !PlatformGetBackend().ProbeInstance(className)) return nullptr;
  // Reusing the earlier record gives repeated lookups the same handle and keeps the map from
  // growing.
  for (const auto& [id, w] : s.windows) {
    if (w.remote && w.className == className) return ToHandle(id);
  }
  // Remote records draw from the same counter as own windows, so their handles do not collide.
  const HWND hwnd = ToHandle(s.nextHandle++);
  Window& remote = s.windows[reinterpret_cast<uintptr_t>(hwnd)];
  // The class name is what later probes and "show" or "raise" requests are addressed by; the
  // remaining fields keep their defaults.
  remote.className = className;
  remote.remote = true;
  return hwnd;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  int width = 0, height = 0;
  // A failed query gives 0, the same answer as an unsupported index.
  if (!PlatformGetBackend().ScreenSize(width, height)) return 0;
  return index == SM_CXSCREEN ? width : height;
}

LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD) {
  State& s = GetState();
  PlatformBackend& backend = PlatformGetBackend();
  int screenWidth = 0, screenHeight = 0;
  // A record means entering fullscreen and null means leaving it, so the screen size is needed for
  // entering alone.
  if (mode && !backend.ScreenSize(screenWidth, screenHeight)) return DISP_CHANGE_FAILED;
  // The mode is the display's business; the fields the record does not name are left as they are.
  const int width = mode && (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : 0;
  const int height = mode && (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : 0;
  const int depth = mode && (mode->dmFields & DM_BITSPERPEL) ? static_cast<int>(mode->dmBitsPerPel) : 0;
  if (!backend.RequestDisplayMode(width, height, depth)) return DISP_CHANGE_FAILED;
  std::vector<HWND> changed;
  LONG result = DISP_CHANGE_SUCCESSFUL;
  for (auto& [id, w] : s.windows) {
    // Touches popup windows whose state differs from the wanted one; a second call with a mode
    // therefore sends no further WM_SIZE to windows already fullscreen.
    if (w.remote || w.destroying || !(w.style & WS_POPUP) || w.fullscreen == (mode != nullptr)) continue;
    const HWND hwnd = ToHandle(id);
    if (!backend.SetNativeFullscreen(hwnd, mode != nullptr)) {
      // One refusal marks the whole call as failed, yet the remaining windows are still switched.
      result = DISP_CHANGE_FAILED;
      continue;
    }
    w.fullscreen = mode != nullptr;
    w.fullWidth = screenWidth, w.fullHeight = screenHeight;
    changed.push_back(hwnd);
  }
  // Messages wait until the map walk is over, because a handler may create or destroy windows and
  // upset the iteration. Each handle is looked up again for the same reason.
  for (HWND hwnd : changed) {
    const Window* w = FindLocal(hwnd);
    if (w) SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(w->ClientWidth()), static_cast<WORD>(w->ClientHeight())));
  }
  return result;
}

bool PlatformInjectEvent(const PlatformEvent& event) { return PlatformGetBackend().InjectEvent(event); }
