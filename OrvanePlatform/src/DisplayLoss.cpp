#include "DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csetjmp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "PlatformState.h"

namespace platform {

namespace {

Display* g_watched = nullptr;
volatile std::sig_atomic_t g_failureStatus = 0;
// Where a connection lost inside ReadDisplay goes back to, on the thread that reads.
thread_local sigjmp_buf t_readJump;
thread_local bool t_reading = false;

void WriteStderr(const char* text) {
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) {
    // Nothing else can report it.
  }
}

// The first failure asks the program to end in order; it gets a grace period to do so.
void RecordFailure(int status, const char* report) {
  if (g_failureStatus) return;
  g_failureStatus = status;
  WriteStderr(report);
  g_endRequested = 1;
  g_closeRequested = 1;
  std::thread([status] {
    std::this_thread::sleep_for(std::chrono::seconds(kDisplayGraceSeconds));
    _exit(status);
  }).detach();
}

constexpr char kLostText[] = "The connection to the display was lost.\n";

// Xlib ends the process itself if this returns, unless the display's exit handler (below)
// returns instead: only the watched display has one.
int OnDisplayLost(Display* display) {
  if (!g_watched || display != g_watched) {
    WriteStderr(kLostText);
    _exit(kDisplayLostStatus);
  }
  RecordFailure(kDisplayLostStatus, kLostText);
  if (t_reading) {
    t_reading = false;
    siglongjmp(t_readJump, 1);
  }
  return 0;
}

// Returning keeps Xlib from ending the process. The connection stays broken, and a call that
// waits for an event on it would wait for ever: the back end no longer calls SDL on its windows.
void OnDisplayLostExit(Display*, void*) {}

int OnProtocolError(Display* display, XErrorEvent* error) {
  char name[160] = "";
  XGetErrorText(display, error->error_code, name, sizeof(name));
  char report[256];
  std::snprintf(report, sizeof(report), "X error: %s (request %d.%d, resource 0x%lx)\n", name, error->request_code,
                error->minor_code, error->resourceid);
  RecordFailure(1, report);
  return 0;
}

}  // namespace

void ExitWhenDisplayIsLost() { XSetIOErrorHandler(OnDisplayLost); }

void WatchDisplayOf(SDL_Window* window) {
  if (g_watched || !window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
  g_watched = info.info.x11.display;
  XSetIOErrorExitHandler(g_watched, OnDisplayLostExit, nullptr);
  XSetErrorHandler(OnProtocolError);
}

void ForgetDisplay() { g_watched = nullptr; }

int DisplayFailureStatus() { return g_failureStatus; }

bool DisplayLost() { return g_failureStatus == kDisplayLostStatus; }

bool ReadDisplay(void (*call)(void*), void* context) {
  if (DisplayLost()) return false;
  if (sigsetjmp(t_readJump, 0) != 0) return false;
  t_reading = true;
  call(context);
  t_reading = false;
  return !DisplayLost();
}

}  // namespace platform
