// What the desktop's window manager does for the game's windows.
#pragma once

struct SDL_Window;

namespace platform {

// Whether a window manager runs on the display of the window that carries out the desktop's
// window-state requests (fullscreen, maximised): one announces itself on the root window.
// True on a display other than X11, where the system itself carries them out. A manager that
// ended without taking its announcement back still counts: the requests are then only
// unanswered, as they were before.
bool WindowManagerRuns(SDL_Window* window);

}  // namespace platform
