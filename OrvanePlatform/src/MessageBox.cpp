// Modal message boxes.
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "PlatformState.h"

using namespace platform;

namespace {

volatile pid_t g_boxOwner = 0;

// SDL shows a box on X11 from a child process of its own, which would stay on the screen if
// this process ended during the box (a termination signal ends it then). A child made while
// a box is shown therefore ends with this process.
void TieChildToBoxOwner() {
  if (!g_modalBoxShown) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_boxOwner) _exit(255);  // the owner ended before the tie was made
}

}  // namespace

// A box waits for a click: once the process was asked to end, no box is shown any more.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  static const int tie = pthread_atfork(nullptr, nullptr, TieChildToBoxOwner);
  (void)tie;
  if (g_closeRequested || g_endRequested) return IDOK;
  g_boxOwner = getpid();
  g_modalBoxShown = 1;
  const int result =
      PlatformGetBackend().ShowMessageBox(FindLocal(owner) ? owner : nullptr, text ? text : u"", caption ? caption : u"", type);
  g_modalBoxShown = 0;
  return result;
}
