// The seam between the Windows-shaped layer (Win32.h) and what lies below it.
//
// The layer itself keeps the window table, classes, properties, the message queue, timers,
// capture and key state; a back end supplies the clock, native windows, raw input events,
// boxes, gamma and the single-instance channel. Two back ends exist: SDL2 (the default,
// created on first use) and a scripted fake for tests (PlatformFake below), so the entry
// point, the engine world and the window handling run without a display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "OrvanePlatform/Win32.h"

// A raw event from a back end, before the layer turns it into window messages.
// Coordinates are client pixels (negative or past the size while the mouse is captured).
struct PlatformEvent {
  enum class Kind : uint8_t {
    Key,          // vk, scanCode, extended, repeat, down; modifiers as held with the event
    Text,         // text: typed characters (UTF-16), belonging to the key-down before it
    MouseMove,    // x, y
    MouseButton,  // button (1 left, 2 middle, 3 right), down, x, y
    Wheel,        // wheel: notches, positive away from the user; x, y
    Focus,        // down: true when the window gained the keyboard focus
    Resize,       // width, height: new client size; down: the user dragged the frame
    Minimize,
    Restore,
    Maximize,
    Move,         // x, y: new client origin on the screen
    Close,        // the user or the session asked the window to close (hwnd null: every window)
    RemoteRequest // text: "raise" or "show", from another process, for the window of class className
  };
  Kind kind = Kind::Key;
  HWND hwnd = nullptr;
  int vk = 0;
  int scanCode = 0;
  bool extended = false;
  bool repeat = false;
  bool down = false;
  bool shift = false, control = false, alt = false;
  int x = 0, y = 0;
  int button = 0;
  int wheel = 0;
  int width = 0, height = 0;
  std::u16string text;
  std::u16string className;
};

// What CreateWindowExW asks of a back end.
struct PlatformWindowDesc {
  std::string titleUtf8;
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool resizable = false;  // WS_THICKFRAME
  bool popup = false;      // WS_POPUP: no frame
};

// One back end. Slots with a body have a neutral default, so a back end fills only what it has.
class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;

  // ---- Clock: nanoseconds of a clock that never goes backwards.
  virtual int64_t NowNs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Sound that follows this clock instead of an audio device: a back end whose clock is not
  // the wall clock (the test fake) takes the sound layer's mixing step and calls it with the
  // clock's new time each time the clock advances, so that sounds end at the same clock time on
  // any machine. False: the sound layer opens a real output. The owner detaches before it goes.
  virtual bool AttachSoundClock(void* /*owner*/, std::function<void(int64_t nowNs)> /*mix*/) { return false; }
  virtual void DetachSoundClock(void* /*owner*/) {}

  // ---- Events.
  // Appends the events that arrived since the last call.
  virtual void Pump(std::vector<PlatformEvent>& out) = 0;
  // Blocks until an event may be pending or timeoutMs passed (negative: no limit).
  // False when no event can ever arrive (a fake with nothing scripted), so waits end.
  virtual bool WaitEvents(int64_t timeoutMs) = 0;

  // ---- System.
  // Size of the primary display in pixels; false when unknown.
  virtual bool ScreenSize(int& width, int& height) {
    width = height = 0;
    return false;
  }
  // Whether Shift is held when the process starts, before any key message exists.
  virtual bool ShiftHeldAtStart() { return false; }
  // Shows a modal box (UTF-16 text) and returns once it is closed: IDOK.
  virtual int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) = 0;

  // ---- Native windows, keyed by the layer's handle.
  virtual bool CreateNativeWindow(HWND hwnd, const PlatformWindowDesc& desc) = 0;
  virtual void DestroyNativeWindow(HWND hwnd) = 0;
  virtual void SetNativeTitle(HWND, const std::string& /*titleUtf8*/) {}
  // cmd: SW_HIDE, SW_SHOW, SW_MINIMIZE or SW_RESTORE.
  virtual void ShowNativeWindow(HWND, int /*cmd*/) {}
  virtual void RaiseNativeWindow(HWND) {}
  virtual void SetNativePosition(HWND, int /*x*/, int /*y*/) {}
  virtual void SetNativeSize(HWND, int /*width*/, int /*height*/) {}
  // Covers the display (true) or returns to the window's own size (false).
  virtual bool SetNativeFullscreen(HWND, bool /*on*/) { return false; }
  // Pointer to the back end's own window object (SDL_Window* for SDL), or null.
  virtual void* NativeHandle(HWND) { return nullptr; }
  // The display mode asked for while windows cover the display (ChangeDisplaySettingsW), or
  // none (width 0) when the desktop's mode comes back. False when the display refuses it.
  virtual bool RequestDisplayMode(int /*width*/, int /*height*/, int /*bitsPerPixel*/) { return true; }

  // ---- Synthetic input, for tests of whole programs: the event enters the back end's own
  // event stream (for SDL a pushed SDL event), so it takes the path real input takes.
  // Supported: mouse buttons and moves, keys (Return, Escape, Space, letters, digits) with
  // their modifiers, typed text, and a window's close. False when the back end cannot inject it.
  virtual bool InjectEvent(const PlatformEvent&) { return false; }

  // ---- Mouse.
  virtual void CaptureMouse(bool /*on*/) {}
  virtual void SetCursorVisible(bool /*visible*/) {}
  virtual void ConfineCursor(HWND /*hwnd, null: free*/) {}

  // ---- Gamma of the display under the window: 3 x 256 words (red, green, blue).
  virtual bool GetGammaRamp(HWND, uint16_t* /*ramp768*/) { return false; }
  virtual bool SetGammaRamp(HWND, const uint16_t* /*ramp768*/) { return false; }

  // ---- Single instance: a per-user channel named after a window class.
  // Announces that this process has a window of the class.
  virtual bool BindInstance(const std::u16string& /*className*/) { return false; }
  virtual void UnbindInstance(const std::u16string& /*className*/) {}
  // Whether another process announced a window of the class.
  virtual bool ProbeInstance(const std::u16string& /*className*/) { return false; }
  // Sends "raise" or "show" to that process; false when it cannot be reached.
  virtual bool SendInstance(const std::u16string& /*className*/, const std::string& /*request*/) { return false; }

  // Called once the program is done (RunWinMain): gives back the display and the library.
  virtual void Shutdown() {}
};

// A key by its position: USB HID usage id (the numbering of SDL scancodes), the character
// the current layout gives it (0 when none), and whether NumLock is on. Letters follow the
// layout, as Windows letter keys do; digits and punctuation follow the position (US layout).
// vk 0: a key the layer does not deliver.
struct PlatformKeyCode {
  int vk = 0;
  int scanCode = 0;  // Windows set-1 scan code
  bool extended = false;
};
PlatformKeyCode PlatformKeyFromUsage(int usage, int layoutChar, bool numLock);

// Injects a synthetic input event into the back end in use (see PlatformBackend::InjectEvent).
bool PlatformInjectEvent(const PlatformEvent& event);

// Installs a back end (owned by the layer from then on) after dropping every window, timer,
// message and class of the previous one; null goes back to the default SDL back end.
void PlatformSetBackend(PlatformBackend* backend);
// The back end in use (the SDL one is created on first use).
PlatformBackend& PlatformGetBackend();

// Controls of the scripted fake back end. Install() puts a fresh fake in place (so every
// test starts from an empty layer); Uninstall() returns to the SDL back end.
// Everything else acts on the installed fake and does nothing when none is installed.
namespace PlatformFake {

struct MessageBoxRecord {
  HWND owner;
  std::u16string caption;
  std::u16string text;
  UINT type;
};

struct GammaCall {
  bool set;                         // SetDeviceGammaRamp (true) or GetDeviceGammaRamp
  std::array<uint16_t, 768> ramp;   // the ramp written, or the one handed back
};

struct NativeWindowState {
  bool exists = false;
  bool visible = false;
  bool minimized = false;
  bool fullscreen = false;
  bool raised = false;  // raised at least once
  std::string titleUtf8;
  int x = 0, y = 0, width = 0, height = 0;
};

void Install();
void Uninstall();

// Clock: starts at 1 s. Sleep and waits for a timer advance it instead of blocking.
int64_t NowNs();
void AdvanceMs(int64_t ms);

void SetScreenSize(int width, int height);  // default 1920 x 1080
void SetShiftHeldAtStart(bool held);        // default not held
void SetCreateWindowFails(bool fails);      // native window creation refused while set

// Boxes return IDOK at once; each is recorded.
const std::vector<MessageBoxRecord>& MessageBoxes();

// Gamma calls are recorded; GetDeviceGammaRamp hands back the desktop ramp (identity, or
// the last ramp set).
void SetGammaSucceeds(bool succeeds);  // default true
const std::vector<GammaCall>& GammaCalls();

// Raw input, delivered at the next peek (in order).
void PushEvent(const PlatformEvent& event);
void Key(HWND hwnd, int vk, bool down, bool repeat = false, bool alt = false);
void Text(HWND hwnd, const std::u16string& text);
void MouseMove(HWND hwnd, int x, int y);
void MouseButton(HWND hwnd, int button, bool down, int x, int y);
// notches: positive away from the user; x, y in client pixels.
void MouseWheel(HWND hwnd, int notches, int x, int y);
void Close(HWND hwnd);

// Another process owning a window of the class (FindWindowW finds it); the requests sent to
// it are recorded as (class, request).
void AddOtherProcessWindow(const std::u16string& className);
const std::vector<std::pair<std::u16string, std::string>>& RequestsToOtherProcess();
// A request that another process sent to this one, delivered at the next peek.
void RequestFromOtherProcess(const std::u16string& className, const std::string& request);

// What the back end was asked to do with a window (exists false after destruction).
NativeWindowState Window(HWND hwnd);
bool MouseCaptured();
bool CursorVisible();
HWND CursorConfinedTo();

// Display modes asked for by ChangeDisplaySettingsW, in order ({0, 0, 0} when the desktop
// mode was asked back); SetDisplayModeFails makes the display refuse modes.
struct DisplayModeRequest {
  int width, height, bitsPerPixel;
  bool operator==(const DisplayModeRequest&) const = default;
};
const std::vector<DisplayModeRequest>& DisplayModeRequests();
void SetDisplayModeFails(bool fails);

}  // namespace PlatformFake
