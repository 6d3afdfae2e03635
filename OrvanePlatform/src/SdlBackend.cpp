#include "SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "DisplayKeys.h"
#include "DisplayLoss.h"
#include "GlPixelFormat.h"
#include "HeldKeys.h"
#include "OrvanePlatform/SdlWindow.h"
#include "OrvanePlatform/Text.h"
#include "PlatformState.h"
#include "SingleInstance.h"
#include "WindowManager.h"

namespace platform {

namespace {

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0];
}

bool HasDisplay() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

// Without a reachable display SDL falls back to a video driver that shows nothing, on which a
// program would run unseen. Such a driver is taken only when it was asked for by name.
bool ShowsWindows(const char* driver) {
  for (const char* hidden : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(driver, hidden) == 0) return false;
  }
  return true;
}
bool DriverAskedFor() {
  const char* name = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return name && name[0];
}

// SDL looks for services of the session's message bus as its video starts (input methods, the
// screen saver). Without a session bus the D-Bus library would start one for the display, by
// forking a launcher (about 15 ms; where it is installed, a bus daemon that outlives the game),
// and a bus of the game's own holds none of those services. So while the video starts the bus
// address says "none"; the variable is taken away again after, so that programs the game starts
// find the environment as it was given.
class NoBusLaunch {
 public:
  NoBusLaunch() : m_set(!std::getenv(kVariable) && setenv(kVariable, "disabled:", 0) == 0) {}
  ~NoBusLaunch() {
    if (m_set) unsetenv(kVariable);
  }
  NoBusLaunch(const NoBusLaunch&) = delete;
  NoBusLaunch& operator=(const NoBusLaunch&) = delete;

 private:
  static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
  const bool m_set;
};

// An event as read, with the display's key event its window-system message held, if any.
struct Polled {
  SDL_Event event;
  DisplayKeyEvent displayKey;
};

// How long one wait lasts at most, so the signal flag and the instance channels are seen
// while SDL waits for its own events.
constexpr int kWaitSliceMs = 10;

class SdlBackend final : public PlatformBackend {
 public:
  // No SDL call here: a back end still installed at exit is destroyed with the layer's
  // static state, when the display may be gone. RunWinMain shuts it down while it is sure to
  // be there (Shutdown).
  ~SdlBackend() override = default;

  int64_t NowNs() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  }

  void SleepMs(uint32_t ms) override {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0) {
    }
  }

  void Pump(std::vector<PlatformEvent>& out) override {
    DropKeptWindow();
    for (PlatformEvent& e : m_pending) out.push_back(std::move(e));
    m_pending.clear();
    for (auto& [className, channel] : m_channels) {
      for (const std::string& request : channel->Poll()) {
        PlatformEvent e;
        e.kind = PlatformEvent::Kind::RemoteRequest;
        e.className = className;
        e.text = Utf8ToUtf16(request.c_str());
        out.push_back(e);
      }
    }
    // A lost connection has nothing more to give, and reading it again may crash inside Xlib.
    if (!m_video) return;
    MapPending();
    m_polled.clear();
    ReadDisplay(
        [](void* context) {
          auto* polled = static_cast<std::vector<Polled>*>(context);
          for (SDL_Event event; SDL_PollEvent(&event);) {
            Polled entry{event, {}};
            if (event.type == SDL_SYSWMEVENT) entry.displayKey = ReadDisplayKey(event.syswm.msg);
            polled->push_back(entry);
          }
        },
        &m_polled);
    for (const Polled& entry : m_polled) Translate(entry, out);
  }

  bool WaitEvents(int64_t timeoutMs) override {
    DropKeptWindow();
    MapPending();
    const int64_t end = timeoutMs < 0 ? -1 : NowNs() + timeoutMs * 1000000;
    for (;;) {
      if (!m_pending.empty() || g_closeRequested || ChannelReady()) return true;
      int64_t slice = kWaitSliceMs;
      if (end >= 0) {
        const int64_t leftMs = (end - NowNs() + 999999) / 1000000;
        if (leftMs <= 0) return true;
        slice = std::min<int64_t>(slice, leftMs);
      }
      if (m_video && !DisplayLost()) {
        struct Wait {
          int slice;
          bool ready;
        } wait{static_cast<int>(slice), false};
        const bool read = ReadDisplay(
            [](void* context) {
              auto* w = static_cast<Wait*>(context);
              w->ready = SDL_WaitEventTimeout(nullptr, w->slice) != 0;
            },
            &wait);
        if (!read || wait.ready) return true;
      } else {
        SleepMs(static_cast<uint32_t>(slice));
      }
    }
  }

  bool ScreenSize(int& width, int& height) override {
    SDL_DisplayMode mode;
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return width = height = 0, false;
    width = mode.w, height = mode.h;
    return true;
  }

  // SDL knows the modifiers once it has taken the pending input (before any window exists
  // it may not know them: then Shift reads as not held).
  bool ShiftHeldAtStart() override {
    if (!EnsureVideo()) return false;
    SDL_PumpEvents();
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
  }

  int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override {
    const std::string textUtf8 = Utf16ToUtf8(text), captionUtf8 = Utf16ToUtf8(caption);
    std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    // A run nobody watches (a benchmark, a script) asks with SEEKWELL_NO_BOXES=1 for its boxes to
    // go to stderr only: no box then waits for a click that never comes.
    if (!HasDisplay() || EnvSet("SEEKWELL_NO_BOXES")) return IDOK;
    MapPending();
    // A box behind a fullscreen window could never be closed.
    for (auto& [hwnd, window] : m_windows) {
      if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window, 0);
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONEXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;
    auto it = m_windows.find(owner);
    SDL_ShowSimpleMessageBox(flags, captionUtf8.c_str(), textUtf8.c_str(), it == m_windows.end() ? nullptr : it->second);
    return IDOK;
  }

  bool CreateNativeWindow(HWND hwnd, const PlatformWindowDesc& desc) override {
    if (!EnsureVideo()) return false;
    SDL_Window* window = TakeKeptWindow(hwnd, desc);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.popup) flags |= SDL_WINDOW_BORDERLESS;
    if (!window)
      window = SDL_CreateWindow(desc.titleUtf8.c_str(), desc.x, desc.y, std::max(desc.width, 1), std::max(desc.height, 1), flags);
    if (!window) {
      std::fprintf(stderr, "CreateWindowExW: %s\n", SDL_GetError());
      return false;
    }
    m_windows[hwnd] = window;
    m_byId[SDL_GetWindowID(window)] = hwnd;
    WatchDisplayOf(window);
    FollowDisplayKeys(window);
    // On a scaled display the drawable (what the window handling counts in) differs from
    // the size asked for: the window then hears of its real size at the next pump.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (width != desc.width || height != desc.height) m_pending.push_back(ResizeEvent(hwnd, width, height, false));
    return true;
  }

  // A window of a lost display is only forgotten: destroying it would wait on the display. One
  // on the screen is kept there until the next read of events (KeepWindow).
  void DestroyNativeWindow(HWND hwnd) override {
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) return;
    m_byId.erase(SDL_GetWindowID(it->second));
    if (!DisplayLost()) {
      RestoreGamma(hwnd);
      KeepWindow(it->second);
    }
    m_savedGamma.erase(hwnd);
    m_mapPending.erase(hwnd);
    m_coveredByPlace.erase(hwnd);
    m_windows.erase(it);
  }

  void SetNativeTitle(HWND hwnd, const std::string& title) override {
    if (SDL_Window* w = Find(hwnd)) SDL_SetWindowTitle(w, title.c_str());
  }

  // A hidden window asked to show goes on the screen at the next event read (MapPending).
  void ShowNativeWindow(HWND hwnd, int cmd) override {
    SDL_Window* w = Find(hwnd);
    if (!w) return;
    if (cmd == SW_SHOW) {
      if (SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN) m_mapPending.insert(hwnd);
      return;
    }
    if (cmd == SW_HIDE) {
      m_mapPending.erase(hwnd);
      SDL_HideWindow(w);
      return;
    }
    MapPending();
    if (cmd == SW_MINIMIZE) SDL_MinimizeWindow(w);
    if (cmd == SW_RESTORE) SDL_RestoreWindow(w);
  }

  void RaiseNativeWindow(HWND hwnd) override {
    MapPending();
    if (SDL_Window* w = Find(hwnd)) SDL_RaiseWindow(w);
  }

  void SetNativePosition(HWND hwnd, int x, int y) override {
    if (SDL_Window* w = Find(hwnd)) SDL_SetWindowPosition(w, x, y);
  }

  // Sizes given in drawable pixels become window units.
  void SetNativeSize(HWND hwnd, int width, int height) override {
    SDL_Window* w = Find(hwnd);
    if (!w) return;
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    SDL_GetWindowSize(w, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(w, &drawableWidth, &drawableHeight);
    if (drawableWidth > 0 && drawableHeight > 0) {
      width = static_cast<int>(static_cast<int64_t>(width) * windowWidth / drawableWidth);
      height = static_cast<int>(static_cast<int64_t>(height) * windowHeight / drawableHeight);
    }
    SDL_SetWindowSize(w, std::max(width, 1), std::max(height, 1));
  }

  // A fullscreen request is carried out by the window manager; without one nothing would move
  // the window, while SDL counts it as covering the display. So the window is first placed over
  // its display by itself: the window then has the size the game draws for in either case.
  // Without a window manager the request itself is left out: nobody would answer it, and SDL
  // waits up to 100 ms for an answer whenever a window on the screen asks (or is shown so).
  bool SetNativeFullscreen(HWND hwnd, bool on) override {
    SDL_Window* w = Find(hwnd);
    if (!w) return false;
    const bool covered = m_coveredByPlace.erase(hwnd) != 0;
    SDL_Rect bounds;
    if (on && !(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) &&
        SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &bounds) == 0)
      PlaceOver(w, bounds);
    if (on && !WindowManagerRuns(w)) {
      m_coveredByPlace.insert(hwnd);
      return true;
    }
    // A window covering the display by its place alone has no fullscreen state to leave: it
    // stays where it is, as a window leaving SDL's fullscreen does without a window manager.
    if (!on && covered) return true;
    return SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  }

  void* NativeHandle(HWND hwnd) override { return Find(hwnd); }

  void CaptureMouse(bool on) override {
    if (m_video) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
  }

  void SetCursorVisible(bool visible) override {
    if (m_video) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void ConfineCursor(HWND hwnd) override {
    for (auto& [handle, window] : m_windows) SDL_SetWindowGrab(window, handle == hwnd ? SDL_TRUE : SDL_FALSE);
  }

  // The closest mode the display offers becomes the windows' fullscreen mode. Windows cover
  // the display at the desktop's own mode (the picture is scaled), so nothing flickers and a
  // virtual X server keeps working; the desktop's mode needs no restoring.
  bool RequestDisplayMode(int width, int height, int bitsPerPixel) override {
    if (width <= 0 || height <= 0) return true;
    if (!EnsureVideo()) return false;
    SDL_DisplayMode want{};
    want.w = width, want.h = height;
    want.format = bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    // A size the display does not offer still covers it at the desktop's mode.
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(0, &want, &closest))
      for (auto& [handle, window] : m_windows) SDL_SetWindowDisplayMode(window, &closest);
    return true;
  }

  bool InjectEvent(const PlatformEvent& e) override {
    SDL_Window* w = Find(e.hwnd);
    if (!w) return false;
    SDL_Event event{};
    const Uint32 id = SDL_GetWindowID(w);
    switch (e.kind) {
      case PlatformEvent::Kind::MouseButton:
        event.type = e.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = id;
        event.button.button = static_cast<Uint8>(e.button);
        event.button.state = e.down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = e.x, event.button.y = e.y;
        break;
      case PlatformEvent::Kind::MouseMove:
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = e.x, event.motion.y = e.y;
        break;
      case PlatformEvent::Kind::Key: {
        const SDL_Scancode scancode = ScancodeOf(e.vk);
        if (scancode == SDL_SCANCODE_UNKNOWN) return false;
        event.type = e.down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = id;
        event.key.state = e.down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = e.repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        event.key.keysym.mod = static_cast<Uint16>((e.alt ? KMOD_LALT : 0) | (e.shift ? KMOD_LSHIFT : 0) |
                                                   (e.control ? KMOD_LCTRL : 0));
        break;
      }
      case PlatformEvent::Kind::Text:
        return PushText(id, Utf16ToUtf8(e.text));
      case PlatformEvent::Kind::Close:
        // As the window manager's close button asks it.
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
      default:
        return false;
    }
    return SDL_PushEvent(&event) == 1;
  }

  // Typed text as the keyboard gives it: text input events of whole characters, each within the
  // event's room.
  static bool PushText(Uint32 window, const std::string& utf8) {
    constexpr size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    for (size_t at = 0; at < utf8.size();) {
      size_t end = std::min(at + kRoom, utf8.size());
      // A character is not cut: its continuation bytes stay with it.
      while (end < utf8.size() && end > at + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      event.text.windowID = window;
      utf8.copy(event.text.text, end - at, at);
      if (SDL_PushEvent(&event) != 1) return false;
      at = end;
    }
    return true;
  }

  // SEEKWELL_NO_GAMMA=1 keeps tests and CI away from the display's gamma.
  bool GetGammaRamp(HWND hwnd, uint16_t* ramp) override {
    SDL_Window* w = Find(hwnd);
    if (!w || EnvSet("SEEKWELL_NO_GAMMA")) return false;
    return SDL_GetWindowGammaRamp(w, ramp, ramp + 256, ramp + 512) == 0;
  }

  bool SetGammaRamp(HWND hwnd, const uint16_t* ramp) override {
    SDL_Window* w = Find(hwnd);
    if (!w || EnvSet("SEEKWELL_NO_GAMMA")) return false;
    // The display's own ramp is kept, to be put back when the window goes.
    if (!m_savedGamma.count(hwnd)) {
      std::array<uint16_t, 768> saved;
      if (SDL_GetWindowGammaRamp(w, saved.data(), saved.data() + 256, saved.data() + 512) == 0) m_savedGamma[hwnd] = saved;
    }
    return SDL_SetWindowGammaRamp(w, ramp, ramp + 256, ramp + 512) == 0;
  }

  bool BindInstance(const std::u16string& className) override {
    auto& channel = m_channels[className];
    if (!channel) channel = std::make_unique<InstanceChannel>();
    return channel->Bind(className);
  }

  void UnbindInstance(const std::u16string& className) override { m_channels.erase(className); }

  bool ProbeInstance(const std::u16string& className) override { return InstanceChannel::Probe(className); }

  bool SendInstance(const std::u16string& className, const std::string& request) override {
    return InstanceChannel::Send(className, request);
  }

  void Shutdown() override {
    m_channels.clear();
    std::vector<HWND> handles;
    for (auto& [hwnd, window] : m_windows) handles.push_back(hwnd);
    for (HWND hwnd : handles) DestroyNativeWindow(hwnd);
    DropKeptWindow();
    m_pending.clear();
    m_mapPending.clear();
    m_keys = HeldKeys();
    m_keysChecked = m_followKeys = false;
    // Only video is ours: other parts of the program may still use SDL (audio). Once none
    // does, SDL is closed whole, which also lets go of its session-bus connection.
    if (m_video) {
      ForgetDisplay();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    m_video = false;
  }

 private:
  bool EnsureVideo() {
    if (m_video) return true;
    if (m_videoFailed) return false;
    // The layer turns signals and closed windows into WM_CLOSE itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Leaving fullscreen on focus loss is the window handling's decision.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const bool started = [] {
      NoBusLaunch noBusLaunch;
      return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    if (!started) {
      std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
      m_videoFailed = true;
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (!ShowsWindows(driver) && !DriverAskedFor())) {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "SDL video: no display can be opened (DISPLAY=\"%s\"): no window can be shown\n",
                   display ? display : "");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      m_videoFailed = true;
      return false;
    }
    m_video = true;
    if (std::strcmp(driver, "x11") == 0) ExitWhenDisplayIsLost();
    // Every window is OpenGL-capable, and X11 fixes its visual when it is made.
    RequestGlPixelFormat();
    return true;
  }

  // Windows asked to show go on the screen now. Until then their place, size and fullscreen
  // state are set on a hidden window, which SDL changes at once: on the screen it waits (up to
  // 100 ms each time) for the window manager to apply each change, and a manager shows a window
  // mapped with its final state without first showing it at another size. Showing waits on the
  // display for the map, so it runs as a read of the display: a connection lost meanwhile comes
  // back here, and the program still ends in order.
  void MapPending() {
    if (m_mapPending.empty()) return;
    std::vector<SDL_Window*> windows;
    for (HWND hwnd : m_mapPending) {
      if (SDL_Window* w = Find(hwnd)) windows.push_back(w);
    }
    m_mapPending.clear();
    if (windows.empty() || DisplayLost()) return;
    ReadDisplay(
        [](void* context) {
          for (SDL_Window* w : *static_cast<std::vector<SDL_Window*>*>(context)) SDL_ShowWindow(w);
        },
        &windows);
  }

  // A window on the screen that the program gives back stays there, with the keyboard focus it
  // has, until the next read of events: a window made in its place meanwhile (the game makes its
  // window anew to switch between windowed and fullscreen) takes it over. A new window would
  // first have to be mapped and given the focus by the window system, and a key pressed
  // meanwhile would reach no window of the program.
  void KeepWindow(SDL_Window* window) {
    DropKeptWindow();
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) {
      SDL_DestroyWindow(window);
      return;
    }
    m_kept = window;
  }

  void DropKeptWindow() {
    if (m_kept && !DisplayLost()) SDL_DestroyWindow(m_kept);
    m_kept = nullptr;
  }

  // The kept window, given the new window's state, or null. Its focus goes to the new window
  // at the next read of events, as the focus a new window gains would.
  SDL_Window* TakeKeptWindow(HWND hwnd, const PlatformWindowDesc& desc) {
    SDL_Window* window = m_kept;
    m_kept = nullptr;
    if (!window || DisplayLost()) return nullptr;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowTitle(window, desc.titleUtf8.c_str());
    SDL_SetWindowBordered(window, desc.popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window, desc.resizable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window, std::max(desc.width, 1), std::max(desc.height, 1));
    SDL_SetWindowPosition(window, desc.x, desc.y);
    if (SDL_GetKeyboardFocus() == window) {
      PlatformEvent focus;
      focus.kind = PlatformEvent::Kind::Focus;
      focus.hwnd = hwnd;
      focus.down = true;
      Modifiers(SDL_GetModState(), focus);
      m_pending.push_back(focus);
    }
    return window;
  }

  // Moves and sizes a window over the given bounds, leaving out what is already so.
  static void PlaceOver(SDL_Window* w, const SDL_Rect& bounds) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    if (x != bounds.x || y != bounds.y) SDL_SetWindowPosition(w, bounds.x, bounds.y);
    if (width != bounds.w || height != bounds.h) SDL_SetWindowSize(w, bounds.w, bounds.h);
  }

  static SDL_Scancode ScancodeOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
    if (vk >= '1' && vk <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
    switch (vk) {
      case '0':
        return SDL_SCANCODE_0;
      case VK_RETURN:
        return SDL_SCANCODE_RETURN;
      case VK_ESCAPE:
        return SDL_SCANCODE_ESCAPE;
      case VK_SPACE:
        return SDL_SCANCODE_SPACE;
      default:
        return SDL_SCANCODE_UNKNOWN;
    }
  }

  // Null for every window once the display is lost.
  SDL_Window* Find(HWND hwnd) {
    if (DisplayLost()) return nullptr;
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second;
  }

  HWND FromId(Uint32 id) {
    auto it = m_byId.find(id);
    if (it != m_byId.end()) return it->second;
    // Keyboard events without a window go to the focused one.
    SDL_Window* focus = SDL_GetKeyboardFocus();
    it = focus ? m_byId.find(SDL_GetWindowID(focus)) : m_byId.end();
    return it == m_byId.end() ? nullptr : it->second;
  }

  bool ChannelReady() {
    for (auto& [className, channel] : m_channels) {
      if (channel->Ready()) return true;
    }
    return false;
  }

  void RestoreGamma(HWND hwnd) {
    auto saved = m_savedGamma.find(hwnd);
    if (saved == m_savedGamma.end()) return;
    if (SDL_Window* w = Find(hwnd)) SDL_SetWindowGammaRamp(w, saved->second.data(), saved->second.data() + 256, saved->second.data() + 512);
    m_savedGamma.erase(saved);
  }

  static PlatformEvent ResizeEvent(HWND hwnd, int width, int height, bool byUser) {
    PlatformEvent e;
    e.kind = PlatformEvent::Kind::Resize;
    e.hwnd = hwnd;
    e.width = width, e.height = height;
    e.down = byUser;
    return e;
  }

  // Mouse positions in drawable pixels (the unit of sizes), signed.
  void MousePosition(HWND hwnd, int x, int y, PlatformEvent& e) {
    e.x = x, e.y = y;
    SDL_Window* w = Find(hwnd);
    if (!w) return;
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    SDL_GetWindowSize(w, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(w, &drawableWidth, &drawableHeight);
    if (windowWidth > 0 && windowHeight > 0) {
      e.x = static_cast<int>(static_cast<int64_t>(x) * drawableWidth / windowWidth);
      e.y = static_cast<int>(static_cast<int64_t>(y) * drawableHeight / windowHeight);
    }
  }

  static void Modifiers(Uint16 mod, PlatformEvent& e) {
    e.shift = (mod & KMOD_SHIFT) != 0;
    e.control = (mod & KMOD_CTRL) != 0;
    e.alt = (mod & KMOD_ALT) != 0;
  }

  // The display's key events are followed once its first window exists, where the display can
  // be asked to report auto-repeats as presses alone: a release between two repeats would
  // read as the key let go.
  void FollowDisplayKeys(SDL_Window* window) {
    if (m_keysChecked) return;
    m_keysChecked = true;
    m_followKeys = ReportRepeatsAsPresses(window);
    if (m_followKeys) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }

  // A window gained the focus: keys let go while none of the program's windows had it are
  // released (HeldKeys).
  void ReleaseKeysLetGo(const PlatformEvent& focus, std::vector<PlatformEvent>& out) {
    DisplayKeymap keymap{};
    if (!ReadDisplayKeymap(Find(focus.hwnd), keymap)) return;
    m_keys.FocusGained(focus, [&](unsigned code) { return KeymapHolds(keymap, code); }, out);
  }

  void Translate(const Polled& entry, std::vector<PlatformEvent>& out) {
    const SDL_Event& event = entry.event;
    PlatformEvent e;
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) m_keys.Unpair();
    switch (event.type) {
      case SDL_SYSWMEVENT:
        if (m_followKeys && entry.displayKey.valid) {
          const DisplayKeyEvent& key = entry.displayKey;
          e.shift = key.shift, e.control = key.control, e.alt = key.alt;
          m_keys.DisplayKey(key.code, key.press, e, out);
        }
        return;
      case SDL_QUIT:
        e.kind = PlatformEvent::Kind::Close;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Keysym& key = event.key.keysym;
        const PlatformKeyCode code = PlatformKeyFromUsage(key.scancode, key.sym, (key.mod & KMOD_NUM) != 0);
        if (!code.vk) return m_keys.Unpair();
        e.kind = PlatformEvent::Kind::Key;
        e.hwnd = FromId(event.key.windowID);
        e.vk = code.vk, e.scanCode = code.scanCode, e.extended = code.extended;
        e.down = event.type == SDL_KEYDOWN;
        e.repeat = event.key.repeat != 0;
        Modifiers(key.mod, e);
        if (m_followKeys) return m_keys.LibraryKey(key.scancode, e, out);
        break;
      }
      case SDL_TEXTINPUT:
        e.kind = PlatformEvent::Kind::Text;
        e.hwnd = FromId(event.text.windowID);
        e.text = Utf8ToUtf16(event.text.text);
        break;
      case SDL_MOUSEMOTION:
        e.kind = PlatformEvent::Kind::MouseMove;
        e.hwnd = FromId(event.motion.windowID);
        MousePosition(e.hwnd, event.motion.x, event.motion.y, e);
        Modifiers(SDL_GetModState(), e);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.button > SDL_BUTTON_RIGHT) return;
        e.kind = PlatformEvent::Kind::MouseButton;
        e.hwnd = FromId(event.button.windowID);
        e.button = event.button.button;
        e.down = event.type == SDL_MOUSEBUTTONDOWN;
        MousePosition(e.hwnd, event.button.x, event.button.y, e);
        Modifiers(SDL_GetModState(), e);
        break;
      case SDL_MOUSEWHEEL: {
        e.kind = PlatformEvent::Kind::Wheel;
        e.hwnd = FromId(event.wheel.windowID);
        e.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        MousePosition(e.hwnd, x, y, e);
        Modifiers(SDL_GetModState(), e);
        break;
      }
      case SDL_WINDOWEVENT:
        if (!WindowEvent(event.window, e)) return;
        if (m_followKeys && e.kind == PlatformEvent::Kind::Focus && e.down) {
          Modifiers(SDL_GetModState(), e);
          ReleaseKeysLetGo(e, out);
        }
        break;
      default:
        return;
    }
    out.push_back(std::move(e));
  }

  bool WindowEvent(const SDL_WindowEvent& event, PlatformEvent& e) {
    using Kind = PlatformEvent::Kind;
    e.hwnd = FromId(event.windowID);
    if (!e.hwnd) return false;
    switch (event.event) {
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(Find(e.hwnd), &width, &height);
        e = ResizeEvent(e.hwnd, width, height, event.event == SDL_WINDOWEVENT_RESIZED);
        return true;
      }
      case SDL_WINDOWEVENT_MINIMIZED:
        e.kind = Kind::Minimize;
        return true;
      case SDL_WINDOWEVENT_MAXIMIZED:
        e.kind = Kind::Maximize;
        return true;
      case SDL_WINDOWEVENT_RESTORED:
        e.kind = Kind::Restore;
        return true;
      case SDL_WINDOWEVENT_MOVED:
        e.kind = Kind::Move;
        e.x = event.data1, e.y = event.data2;
        return true;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST:
        e.kind = Kind::Focus;
        e.down = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        return true;
      case SDL_WINDOWEVENT_CLOSE:
        e.kind = Kind::Close;
        return true;
      default:
        return false;
    }
  }

  bool m_video = false;
  bool m_videoFailed = false;
  std::map<HWND, SDL_Window*> m_windows;
  SDL_Window* m_kept = nullptr;  // a window given back, still on the screen (KeepWindow)
  std::map<Uint32, HWND> m_byId;
  std::map<HWND, std::array<uint16_t, 768>> m_savedGamma;
  std::map<std::u16string, std::unique_ptr<InstanceChannel>> m_channels;
  std::vector<PlatformEvent> m_pending;
  std::set<HWND> m_mapPending;      // windows shown that are not on the screen yet (MapPending)
  std::set<HWND> m_coveredByPlace;  // fullscreen windows of a display without a window manager
  std::vector<Polled> m_polled;  // the display's events of the pump under way, kept between pumps
  HeldKeys m_keys;
  bool m_keysChecked = false;  // whether the display's key events can be followed was asked
  bool m_followKeys = false;
};

}  // namespace

std::unique_ptr<PlatformBackend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform

SDL_Window* PlatformGetSdlWindow(HWND hWnd) {
  if (!platform::FindLocal(hWnd)) return nullptr;
  return static_cast<SDL_Window*>(PlatformGetBackend().NativeHandle(hWnd));
}
