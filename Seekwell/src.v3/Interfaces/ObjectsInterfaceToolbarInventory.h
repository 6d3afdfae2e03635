// CObjectsInterfaceToolbarInventory: the inventory toolbar (type 268), which holds the items the
// player has picked up. Its items are elements of the inventory object itself; scripts put them
// into one of six slots in a row inside the bounding-box element, with a count, and take them
// out again. The player drags an item onto the scene; a drop rule that consumes it lowers the
// count and frees the slot at zero.
#pragma once

#include "Interfaces/ObjectsInterfaceToolbar.h"

// The number of slots of the inventory.
constexpr u32 INVENTORY_SLOT_COUNT = 6;

struct InventorySlot {
  u32 m_nItem;   // element index of the item in the inventory object, -1 free
  u32 m_nCount;  // how many of the item the player holds
  f32 m_fX, m_fY, m_fZ;  // centre of the slot in the object's space
};

class CObjectsInterfaceToolbarInventory : public CObjectsInterfaceToolbar {
 public:
  CObjectsInterfaceToolbarInventory(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterfaceToolbar(sharedInfos, objectIndex, constructId) {
    m_nType = 268;
  }
};
