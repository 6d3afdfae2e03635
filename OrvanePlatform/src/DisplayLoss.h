// What happens when the X display goes away under the program.
#pragma once

namespace platform {

// From now on a lost connection to the X display ends the process at once with -1 (exit
// status 255), after one line on stderr. Xlib's own reaction (exit) would run the exit
// handlers and static destructors, which would talk to the dead display and never return;
// nothing can be shown or saved without a display anyway. Called once SDL's X11 driver is up.
void ExitWhenDisplayIsLost();

}  // namespace platform
