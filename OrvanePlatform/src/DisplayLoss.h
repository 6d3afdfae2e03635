// What happens when the X display fails under the program: its connection is lost, or it
// reports a protocol error (another client destroyed the game's window, for instance).
#pragma once

struct SDL_Window;

namespace platform {

// Called once SDL's X11 driver is up. Until a window's display is watched (below), a lost
// connection ends the process at once with -1 (exit status 255), after one line on stderr:
// Xlib's own reaction (exit) would run the exit handlers and static destructors, which would
// talk to the dead display and never return.
void ExitWhenDisplayIsLost();

// From the first window on, a lost connection or a protocol error of the window's display no
// longer ends the process inside Xlib (where nothing can be saved): it is reported on stderr
// and recorded, the process is asked to end (the windows are sent WM_CLOSE as for a
// termination signal), so the program saves and ends in order, and RunWinMain then ends it
// with the status the failure always had: 255 for a lost connection, 1 for a protocol error.
// A program still running kDisplayGraceSeconds after the failure is ended then, with that
// status.
void WatchDisplayOf(SDL_Window* window);
constexpr int kDisplayGraceSeconds = 10;

// Before SDL closes the display: nothing is watched any more.
void ForgetDisplay();

// 0 while the display works; else the exit status of its failure.
int DisplayFailureStatus();
constexpr int kDisplayLostStatus = 255;
// Whether the connection was lost: from then on nothing may wait on the display (Xlib would wait
// for ever), so no SDL call reaches a window any more.
bool DisplayLost();

// Runs an SDL call that reads the display's connection (polling or waiting for events). When
// the connection breaks inside it, the lost-connection handler jumps back here instead of
// returning into SDL, which would go on reading the broken connection and may crash in it.
// False when the display was lost before or during the call.
bool ReadDisplay(void (*call)(void*), void* context);

}  // namespace platform
