// The interface objects of the construction, one class per type id of the object factory.
// Their behaviour is built class by class; until then each is the base object under its final
// name and type id, so that a construction naming any of them loads.
#pragma once

#include "Objects/ObjectsBase.h"

// The base of every interface object (type 266: the factory makes none of its own).
class CObjectsInterface : public CObjectsBase {
 public:
  CObjectsInterface(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsBase(sharedInfos, objectIndex, constructId) {
    m_nType = 266;
  }
  // Every object offers the same script functions.
  i32 RegisterScriptFunctions() override { return CObjectsBase::RegisterScriptFunctions() < 0 ? ERR_FAILED : 0; }
};

// The base of the two toolbars.
class CObjectsInterfaceToolbar : public CObjectsInterface {
 public:
  CObjectsInterfaceToolbar(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {}
};

// The main menu's state word: the quit-confirmation dialog.
constexpr u32 MENU_STATE_EXIT = 14;

// The main menu (type 257).
class CObjectsInterfaceMenu : public CObjectsInterface {
 public:
  CObjectsInterfaceMenu(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 257;
  }
  u32 m_nMenuState = 0;  // the screen the menu shows (MENU_STATE_EXIT: the quit confirmation)
};

// The labels shown over a level (type 258).
class CObjectsInterfaceLabels : public CObjectsInterface {
 public:
  CObjectsInterfaceLabels(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 258;
  }
};

// The toolbox window (type 260).
class CObjectsInterfaceToolbox : public CObjectsInterface {
 public:
  CObjectsInterfaceToolbox(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 260;
  }
};

// The score and timer monitor (type 261).
class CObjectsInterfaceMonitor : public CObjectsInterface {
 public:
  CObjectsInterfaceMonitor(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 261;
  }
};

// The click effects (type 262).
class CObjectsInterfaceEffects : public CObjectsInterface {
 public:
  CObjectsInterfaceEffects(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 262;
  }
};

// The hint button (type 263).
class CObjectsInterfaceHint : public CObjectsInterface {
 public:
  CObjectsInterfaceHint(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 263;
  }
};

// The tutorial bubble (type 264).
class CObjectsInterfaceTuto : public CObjectsInterface {
 public:
  CObjectsInterfaceTuto(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 264;
  }
};

// The buttons (type 265).
class CObjectsInterfaceButtons : public CObjectsInterface {
 public:
  CObjectsInterfaceButtons(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 265;
  }
};

// The items-list toolbar (type 267).
class CObjectsInterfaceToolbarItemsList : public CObjectsInterfaceToolbar {
 public:
  CObjectsInterfaceToolbarItemsList(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterfaceToolbar(sharedInfos, objectIndex, constructId) {
    m_nType = 267;
  }
};

// The inventory toolbar (type 268).
class CObjectsInterfaceToolbarInventory : public CObjectsInterfaceToolbar {
 public:
  CObjectsInterfaceToolbarInventory(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterfaceToolbar(sharedInfos, objectIndex, constructId) {
    m_nType = 268;
  }
};
