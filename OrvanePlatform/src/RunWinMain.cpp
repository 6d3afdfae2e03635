// The process entry behind the Linux main(): prepares what a Windows program finds at
// start (working folder, wide command line, show command) and tidies up after it.
#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "DisplayLoss.h"
#include "OrvanePlatform/Text.h"
#include "PlatformState.h"

namespace {

volatile std::sig_atomic_t g_closeSignals = 0;

// The first request closes the windows at the next pump, so the program saves and ends in
// order; a script running then stops at its next step (PlatformEndRequested). A request while
// a modal box is shown ends the process at once with -1: the box runs its own loop and would
// never hear of it (the program shows boxes only for failures that end it with -1 anyway). A
// second request, meaning the first was not enough, ends the process at once through the
// signal's default action.
void OnCloseSignal(int signal) {
  if (platform::g_modalBoxShown) _exit(255);
  if (g_closeSignals) {
    std::signal(signal, SIG_DFL);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    std::raise(signal);
    _exit(255);
  }
  g_closeSignals = 1;
  platform::g_endRequested = 1;
  platform::g_closeRequested = 1;
}

// Relative data paths resolve beside the program, as from a desktop shortcut on Windows.
void EnterExecutableFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return;
  std::string folder(path, static_cast<size_t>(length));
  folder.erase(folder.find_last_of('/') + 1);
  if (!folder.empty() && chdir(folder.c_str()) != 0) std::perror("chdir");
}

}  // namespace

int RunWinMain(int argc, char** argv, WinMainFunction wWinMain) {
  if (!wWinMain) return -1;
  EnterExecutableFolder();
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += ' ';
    arguments += argv[i];
  }
  std::u16string commandLine = platform::Utf8ToUtf16(arguments.c_str());

  // The handlers only raise a flag: the next message pump sends WM_CLOSE to the windows.
  g_closeSignals = 0;
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
  const int result = wWinMain(instance, nullptr, commandLine.data(), SW_SHOWDEFAULT);

  // Nothing is given back to a display that failed: closing SDL, and the exit handlers of the
  // libraries, would wait for ever on a lost one, and on one that gave a protocol error SDL puts
  // Xlib's own handler back before its last requests (which name the gone window) and that
  // handler ends the process. The program has saved and ended: it ends with the failure's status.
  if (const int displayFailure = platform::DisplayFailureStatus()) {
    std::fflush(nullptr);
    _exit(displayFailure);
  }
  PlatformGetBackend().Shutdown();
  SDL_Quit();
  return result;
}

const volatile std::sig_atomic_t* PlatformEndRequested() { return &platform::g_endRequested; }
