// CObjectsInterfaceMenu: the main menu (type 257), the screen the game starts on: its buttons,
// its dialogs (options, languages, profiles, credits) and the quit confirmation.
#pragma once

#include "Interfaces/ObjectsInterface.h"

// The main menu's state word: the quit-confirmation dialog.
constexpr u32 MENU_STATE_EXIT = 14;

class CObjectsInterfaceMenu : public CObjectsInterface {
 public:
  CObjectsInterfaceMenu(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 257;
  }
  u32 m_nMenuState = 0;  // the screen the menu shows (MENU_STATE_EXIT: the quit confirmation)
};
