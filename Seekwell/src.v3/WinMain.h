// The program's entry point, window procedure and world-event hook.
#pragma once

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/Types.h"

class CSeekwellWorld;

// Owns the process from start to exit: 0 after a normal run, -1 on every start-up failure and
// when another instance was brought to the front.
int wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine, int showCommand);
LRESULT MainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Event 21 rebuilds the window title; every other event is ignored. Always 0.
u32 OnWorldEvent(u32 event, HWND window);
// The number of halvings from the design size to the screen size, both rounded up to powers
// of two: 0 selects ".HD", 1 ".MD", more ".SD".
u8 GetAssetQualityIndex(u16 screenWidth, u16 screenHeight, u16 defaultWidth, u16 defaultHeight);
// The game world, or null when it cannot be allocated.
CSeekwellWorld* CreateGameWorld();
