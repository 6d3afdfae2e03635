// The layer's own state: the window table, classes, the message queue, timers, capture,
// focus and key state. One per process, as the window system it stands for; dropped
// whole when a back end is installed (PlatformSetBackend), so each test starts empty.
#pragma once

#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OrvanePlatform/Backend.h"

namespace platform {

struct WindowClass {
  std::u16string name;
  WNDPROC proc = nullptr;
  HCURSOR cursor = nullptr;
  HINSTANCE instance = nullptr;
};

struct Window {
  std::u16string className;
  bool remote = false;  // another process's window, found by FindWindowW: only requests reach it
  WNDPROC proc = nullptr;
  std::u16string title;
  DWORD style = 0;
  std::vector<std::pair<std::u16string, HANDLE>> props;
  bool destroying = false;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  int x = 0, y = 0, width = 0, height = 0;  // client origin and size when not fullscreen
  int fullWidth = 0, fullHeight = 0;        // client size while fullscreen
  int ClientWidth() const { return fullscreen ? fullWidth : width; }
  int ClientHeight() const { return fullscreen ? fullHeight : height; }
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  int64_t intervalNs = 0;
  int64_t dueNs = 0;
};

struct QueuedMessage {
  MSG msg{};
  bool input = false;    // came from the user (not posted): may carry typed text and a cursor update
  std::u16string text;   // for an input key-down: the characters it typed
};

// Characters of the last key-down taken from the queue, waiting for TranslateMessage.
struct PendingChars {
  HWND hwnd = nullptr;
  UINT message = 0;
  LPARAM lParam = 0;
  std::u16string text;
};

struct State {
  std::unique_ptr<PlatformBackend> backend;
  std::map<uintptr_t, Window> windows;
  uintptr_t nextHandle = 0x10000;
  std::vector<WindowClass> classes;
  std::deque<QueuedMessage> queue;
  std::vector<Timer> timers;
  bool quitPending = false;
  int quitCode = 0;
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  int cursorCount = 0;
  WPARAM buttons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON held, as input arrives
  POINT cursor{};      // last mouse position, screen coordinates
  bool keyStateReady = false;
  uint8_t keyState[256] = {};  // bit 7 held, bit 0 toggled: as key messages leave the queue
  PendingChars pendingChars;
};

State& GetState();

// Set from a signal handler (SIGINT, SIGTERM) or by a failed display; the next pump turns it
// into WM_CLOSE.
extern volatile std::sig_atomic_t g_closeRequested;
// Set while a modal box is shown: the box runs its own loop, which never sees the flag
// above, so a termination signal then ends the process at once (RunWinMain).
extern volatile std::sig_atomic_t g_modalBoxShown;
// Set by the same signals and by a failed display, and never cleared: the process was asked
// to end (PlatformEndRequested).
extern volatile std::sig_atomic_t g_endRequested;

// Pseudo handles that stand for objects that need no table.
HWND DesktopHandle();
HDC ScreenDC();

// The live window of this process (not remote), or null.
Window* FindLocal(HWND hwnd);
// A live window of this process or a remote one, or null.
Window* FindAny(HWND hwnd);
// The first live window of this process, for calls that act on "the" window (gamma).
HWND MainWindow();

// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP.
bool IsKeyMessage(UINT message);
// The window a key message for hwnd goes to: hwnd while it lives; once it is gone (a window made
// anew between a key's press and its release), the focus window, else the first live window;
// null when none is left. So a key released after its window was replaced is still heard.
HWND KeyboardWindow(HWND hwnd);

// Calls the window procedure; 0 for a handle that is not a live local window.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the back end's events and turns them into sent and queued messages.
void PumpEvents();

// Key state: prepared from the start-up modifiers on first use.
void EnsureKeyState();
// Updates the key state and typed text as an input message leaves the queue.
void OnInputRemoved(QueuedMessage& entry);

int64_t NowNs();
DWORD MessageTime();

// Packs signed client coordinates as Windows does (16 bits each, two's complement).
LPARAM PackPoint(int x, int y);

}  // namespace platform
