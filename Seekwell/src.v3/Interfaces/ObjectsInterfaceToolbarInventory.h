// CObjectsInterfaceToolbarInventory: the inventory toolbar (type 268), which holds the items the
// player has picked up. Its items are elements of the inventory object itself; scripts put them
// into one of six slots in a row inside the bounding-box element, with a count, and take them
// out again. The player drags an item onto the scene; a drop rule that consumes it lowers the
// count and frees the slot at zero.
#pragma once

#include "Interfaces/ObjectsInterfaceToolbar.h"

// The type id of the inventory toolbar.
constexpr u32 INVENTORY_TYPE = 268;

// The number of slots of the inventory.
constexpr u32 INVENTORY_SLOT_COUNT = 6;

struct InventorySlot {
  u32 m_nItem;   // element index of the item in the inventory object, -1 free
  u32 m_nCount;  // how many of the item the player holds
  f32 m_fX, m_fY, m_fZ;  // centre of the slot in the object's space
};

class CObjectsInterfaceToolbarInventory : public CObjectsInterfaceToolbar {
 public:
  CObjectsInterfaceToolbarInventory(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsInterfaceToolbarInventory() override;

  // The interface load, then six free slots. ERR_OUT_OF_MEMORY (also the world's last error).
  i32 Load() override;
  // Frees the slots, then the interface release.
  i32 Release() override;
  // The base reload, then every slot is free.
  i32 ReloadElementInfos() override;
  // The toolbar check, then the slots are laid out in one row inside the bounding box.
  i32 CheckParameters() override;
  // The toolbar keys; any other key naming an element is accepted and ignored (SCRIPT_DONE).
  // A name no element bears: ERR_FAILED.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // "is_empty": true; "is_prev_next": no value; anything else ERR_FAILED.
  i32 getObjectParameters(ScriptHostCall* call) override;
  // The previous and next buttons only play the click sound; other clicks go to the base.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // A drop rule used the item up: one less in its slot; at 0 the slot is freed, the item locked
  // and 0 answered. ERR_FAILED while some remain or when no slot holds the item.
  i32 OnItemUsed(u32 item) override;
  // The toolbar state, then the slot count, the slots and the cell size. 0 or ERR_FAILED.
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // Reads what SaveStateEx wrote. A short read, a slot count other than the inventory's, an
  // item that is not one of the object's elements, a free slot with a count, a held item with
  // none, or a position that is not a number answers ERR_FAILED and keeps the slots. The slots
  // are then laid out in the current box and the held items placed in them.
  i32 LoadState(CUtilsStreamChunk* chunk) override;

  // The base element state, then LoadElementStateEx. ERR_FAILED for any failure.
  i32 LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) override;
  // The parent word of the element's render-mesh entry (-1 when the state ends before it). A
  // parent that is the element itself or not one of the object's elements answers ERR_FAILED.
  i32 LoadElementStateEx(CUtilsStreamChunk* chunk, ElementInfo* element) override;
  // The base element state, then that parent word. 0 or ERR_FAILED.
  i32 SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element) override;

  // The object's elements; then a faint copy (alpha 0.5) of the pressed item, or of the item
  // the drag and drop manager moves when it is one of ours, in its own place; then "%d x "
  // beside every slot holding two or more.
  void Draw() override;

  // The first free slot takes the item with that count (a count below 1 counts as 1): the item
  // becomes a child of the bounding box, moves to the slot, is unlocked and fades in.
  // ERR_FAILED when no slot is free or the item is not one of the object's elements.
  virtual i32 AddInventoryItems(u32 item, u32 count);
  // The slot holding the item is freed; the item is consumed, locked and fades out. ERR_FAILED
  // when no slot holds it.
  virtual i32 RemoveInventoryItem(u32 item);

  // The slot index holding the item, -1 none.
  i32 FindSlot(u32 item) const;

  InventorySlot* m_pSlots = nullptr;  // owned, m_nSlotCount entries
  u32 m_nSlotCount = 0;
  f32 m_fCellWidth = 0.0f;
  f32 m_fCellHeight = 0.0f;

 private:
  // The parent word of the item's render-mesh entry; null without a model.
  u32* ParentWord(u32 item);
  void FreeSlots();
  void LayoutSlots();
  // The slot's item becomes a child of the bounding box, at the slot's centre.
  void PlaceInSlot(const InventorySlot& slot);
  void DrawFaintCopy();
  void DrawCounts();
  // Stops the item's running fade and starts one with those fade flags over the default time.
  void StartItemFade(u32 item, u32 flags);
};
