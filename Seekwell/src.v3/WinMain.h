// The program's entry point, window procedure and world-event hook.
#pragma once

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/Types.h"

#include <span>

class CSeekwellWorld;
class CWorld;

// Registers one back end in the module registry of the world.
using ModuleRegistrar = i32 (*)(CWorld* world);

// What the program starts from: the two built-in parameter blocks (scrambled with the packer
// key, or plain) and the back ends linked into the program.
struct StartupData {
  const u8* pWorldParameters;
  u32 nWorldParametersSize;
  const u8* pAppParameters;
  u32 nAppParametersSize;
  std::span<const ModuleRegistrar> registrars;
};

struct ModuleDescriptor;

// The renderer of this run, by the environment variable SEEKWELL_RENDERER: "DX9" (also the
// default, for any other value), "GL" or "NULL" (the headless renderer).
const ModuleDescriptor* SelectedRenderer();

// The program's own start-up data: the built-in blocks and every back end.
StartupData BuiltinStartupData();

// Owns the process from start to exit: 0 after a normal run, -1 on every start-up failure, when
// the game ends on a failed frame (a level or picture that cannot be loaded: the load error box
// is shown) and when another instance was brought to the front.
// With the environment variable SEEKWELL_START_LOG set (to anything but "" or "0") the start's
// log lines are written, to stderr and the log beside the data folder, and the first frame drawn
// in the running scene adds "# FIRST SCENE FRAME": a start can be timed from outside.
int wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine, int showCommand);
// wWinMain over the given start-up data.
int RunGame(const StartupData& startup, HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine,
            int showCommand);
LRESULT MainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Event 21 rebuilds the window title; every other event is ignored. Always 0.
u32 OnWorldEvent(u32 event, HWND window);
// The number of halvings from the design size to the screen size, both rounded up to powers
// of two: 0 selects ".HD", 1 ".MD", more ".SD".
u8 GetAssetQualityIndex(u16 screenWidth, u16 screenHeight, u16 defaultWidth, u16 defaultHeight);
// The game world, or null when it cannot be allocated.
CSeekwellWorld* CreateGameWorld();
