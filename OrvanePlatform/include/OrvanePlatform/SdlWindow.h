// For the OpenGL back end only: the SDL window behind a window handle, to make a GL
// context on. Nothing else should reach below the Windows-shaped layer.
#pragma once

#include "OrvanePlatform/Win32.h"

struct SDL_Window;

// The SDL window of a live window of this process, or null (unknown handle, or a back
// end without SDL windows, such as the test fake).
SDL_Window* PlatformGetSdlWindow(HWND hWnd);
