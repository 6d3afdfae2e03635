// The sample game's title screen walked as a player walks it.
#include "Seekwell/SampleMenu.h"

#include <cmath>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Objects/ObjectsManager.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/SharedInfos.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"

// Plays the title menu by feeding synthetic mouse, key and text events to the platform layer
// instead of calling the menu's own handlers. Menu positions are turned into window pixels first,
// so clicks land where the picture is drawn. WalkIntoTheGame is meant to be called repeatedly with
// the same MenuWalk, which remembers the state last seen and whether it was already answered. The
// two steps that pick a player set its leaving flag, which LeaveTheMenu later consumes.
CObjectsInterfaceMenu* ShownMenu(CSeekwellWorld* world) {
  CObjectsManager* objects = world ? world->m_pObjectsManager : nullptr;
  return objects ? dynamic_cast<CObjectsInterfaceMenu*>(objects->m_pCurrentLevel) : nullptr;
}

// Scales first, then adds the picture's offset, which is already in window pixels: with a left
// edge of 100 and a factor of 1.5, x = 200 gives 400. The world must not be null.
std::pair<int, int> VirtualWindowPoint(CSeekwellWorld* world, f32 x, f32 y) {
  const CSharedInfos* s = world->m_pSharedInfos;
  return {s->m_nPictureLeft + static_cast<int>(std::lround(x * s->m_fFactorX)),
          s->m_nPictureTop + static_cast<int>(std::lround(y * s->m_fFactorY))};
}

// Gives {-1, -1} for a null object or an index outside its elements; otherwise the point comes
// from the element's final matrix, entries 12 and 13.
std::pair<int, int> ElementWindowPoint(CSeekwellWorld* world, CObjectsBase* object, i32 element) {
  if (!object || element < 0 || static_cast<u32>(element) >= object->m_nElementCount) return {-1, -1};
  const ElementInfo* e = object->GetElement(static_cast<u32>(element));
  return VirtualWindowPoint(world, e->m_mFinal[12], e->m_mFinal[13]);
}

// A row's text starts at its top: the point a little below it, in the middle.
std::pair<int, int> MenuItemWindowPoint(CSeekwellWorld* world, const MenuItem& item) {
  // The font height must be scaled like the row: height 20 at scale 1.5 gives 30, so the point
  // lies 15 below fY.
  const f32 height = MenuFontOf(world->m_pSharedInfos).fHeight * item.fScale;
  return VirtualWindowPoint(world, item.fX, item.fY + 0.5f * height);
}

void InjectMove(HWND window, std::pair<int, int> point) {
  PlatformEvent e;
  e.hwnd = window;
  e.kind = PlatformEvent::Kind::MouseMove;
  e.x = point.first, e.y = point.second;
  PlatformInjectEvent(e);
}

void InjectButton(HWND window, std::pair<int, int> point, bool down) {
  PlatformEvent e;
  e.hwnd = window;
  e.x = point.first, e.y = point.second;
  e.kind = PlatformEvent::Kind::MouseButton;
  e.button = 1;
  e.down = down;
  PlatformInjectEvent(e);
}

void InjectClick(HWND window, std::pair<int, int> point) {
  // The move goes first so the pointer is already at the point when the button goes down.
  InjectMove(window, point);
  InjectButton(window, point, true);
  InjectButton(window, point, false);
}

void InjectKey(HWND window, int vk) {
  PlatformEvent e;
  e.hwnd = window;
  e.kind = PlatformEvent::Kind::Key;
  e.vk = vk;
  // Press, then release, so the key isn't left held.
  for (const bool down : {true, false}) {
    e.down = down;
    PlatformInjectEvent(e);
  }
}

void InjectText(HWND window, const std::u16string& text) {
  PlatformEvent e;
  e.hwnd = window;
  e.kind = PlatformEvent::Kind::Text;
  e.text = text;
  PlatformInjectEvent(e);
}

void WalkIntoTheGame(CSeekwellWorld* world, HWND window, MenuWalk* walk) {
  CObjectsInterfaceMenu* menu = ShownMenu(world);
  if (!menu) return;
  // A new menu state starts the count afresh and allows one new action.
  if (menu->m_nMenuState != walk->state) *walk = MenuWalk{menu->m_nMenuState, 0, false};
  // After a reset the first call only counts to 1, the second acts, and later ones return because
  // acted is set.
  if (++walk->steady < 2 || walk->acted) return;
  walk->acted = true;
  switch (menu->m_nMenuState) {
    case MENU_STATE_MAIN: {
      // Continue when the menu offers it, else Play.
      const i32 shown = menu->m_nTextContinue >= 0 && !menu->GetElement(static_cast<u32>(menu->m_nTextContinue))->m_bNoDraw
                            ? menu->m_nTextContinue
                            : menu->m_nTextPlay;
      InjectClick(window, ElementWindowPoint(world, menu, shown));
      break;
    }
    case MENU_STATE_NEW_PROFILE:
      // The trailing carriage return travels in the same text event as the name, as Enter would.
      InjectText(window, std::u16string(kSamplePlayerName) + u"\r");
      walk->leaving = true;
      break;
    case MENU_STATE_PROFILES: {
      // The player in use: the current one, or the first slot that has a game.
      CProfileManager* profiles = world->m_pProfileManager;
      u32 slot = profiles && profiles->m_nCurrent >= 0 ? static_cast<u32>(profiles->m_nCurrent) : 0;
      // Runs only when no profile is current; if slot 0 is unused and slot 1 used, slot becomes 1.
      // With no used record it stays 0.
      for (u32 n = 0; profiles && profiles->m_nCurrent < 0 && n < profiles->m_nCount; ++n) {
        const ProfileRecord* record = profiles->GetProfile(n);
        if (record && record->m_bUsed) {
          slot = n;
          break;
        }
      }
      // A slot with no row in the list gets no click.
      if (slot < menu->m_ProfileItems.m_nCount) InjectClick(window, MenuItemWindowPoint(world, menu->m_ProfileItems.m_pItems[slot]));
      walk->leaving = true;
      break;
    }
    default:
      break;
  }
}

void LeaveTheMenu(HWND window, MenuWalk* walk) {
  if (!walk->leaving) return;
  // Cleared before the move, so repeated calls send the pointer to the corner just once per
  // departure.
  walk->leaving = false;
  InjectMove(window, {0, 0});
}
