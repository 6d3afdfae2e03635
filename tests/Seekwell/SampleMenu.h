// The sample game's title screen walked as a player walks it, for the tests that play the real
// sample: the pointer and the keyboard reach the game through the platform back end in use (the
// fake one or the display's), so that the runs through a real renderer walk it as well.
#pragma once

#include <string>
#include <utility>

#include "Interfaces/MenuItemList.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/Types.h"

class CObjectsInterfaceMenu;
class CObjectsBase;
class CSeekwellWorld;

// The name the walk types for a new player.
constexpr char16_t kSamplePlayerName[] = u"Alice";

// The main menu while it is the level shown, else null.
CObjectsInterfaceMenu* ShownMenu(CSeekwellWorld* world);

// The window point (client pixels) over a virtual screen point, over an element of an object
// (drawn this frame) and over the text of a menu item (where its row takes a click).
std::pair<int, int> VirtualWindowPoint(CSeekwellWorld* world, f32 x, f32 y);
std::pair<int, int> ElementWindowPoint(CSeekwellWorld* world, CObjectsBase* object, i32 element);
std::pair<int, int> MenuItemWindowPoint(CSeekwellWorld* world, const MenuItem& item);

// A move to a window point, a press or a release of the left button there (a drag: pressed,
// moved, released), a press and release there, a key pressed and released, and typed text
// (one character reaches the game a frame), through the back end in use.
void InjectMove(HWND window, std::pair<int, int> point);
void InjectButton(HWND window, std::pair<int, int> point, bool down);
void InjectClick(HWND window, std::pair<int, int> point);
void InjectKey(HWND window, int vk);
void InjectText(HWND window, const std::u16string& text);

// The way from the title screen into the game, one menu frame at a time: Play (or Continue),
// then a new player's name typed and Enter, or the row of the player whose game goes on. Each
// step waits for the screen it acts on to have shown for a frame.
struct MenuWalk {
  u32 state = 0xFFFFFFFFu;  // the menu's screen at the last frame
  int steady = 0;           // frames it has shown
  bool acted = false;       // this screen was acted on
  bool leaving = false;     // the click that starts the game was given
};
void WalkIntoTheGame(CSeekwellWorld* world, HWND window, MenuWalk* walk);
// Once the game is started, at the next frame whatever it shows: the hand leaves the menu, the
// pointer goes back to the window's corner, where a game that starts without the menu has it
// (so that the game's first frames see no pointer over a scene's item).
void LeaveTheMenu(HWND window, MenuWalk* walk);
