// Another client of an X display, acting on a process's windows as a window manager or a tool
// may (apart from the project's headers: Xlib's names would clash with them).
#pragma once

#include <string>

// Destroys the top-level window that names the process as its owner (_NET_WM_PID); false when
// the display cannot be opened or no such window is found.
bool DestroyWindowOfProcess(const std::string& displayName, int pid);
