#include "DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace platform {

namespace {

// Xlib ends the process itself if this returns, so it never does.
int OnDisplayLost(Display*) {
  static const char kText[] = "The connection to the display was lost.\n";
  if (write(STDERR_FILENO, kText, sizeof(kText) - 1) < 0) {
    // Nothing else can report it.
  }
  _exit(255);
}

}  // namespace

void ExitWhenDisplayIsLost() { XSetIOErrorHandler(OnDisplayLost); }

}  // namespace platform
