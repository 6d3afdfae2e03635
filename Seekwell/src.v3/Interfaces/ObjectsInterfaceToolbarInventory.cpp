/*
 * Keeps the items the player holds in a fixed row of slots laid across the bounding box element.
 * Load makes the slots and CheckParameters lays them out, both before items are added. An added
 * item takes the first free slot, is attached to the box and fades in; it leaves when its uses run
 * out or when it is removed. Drawing adds a faint copy of a dragged item and the counts. A loaded
 * state is checked as a whole before the slots change, then fitted to the present box.
 */
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Kest/ScriptStatus.h"
#include "Managers/DragDropManager.h"
#include "Managers/FadeManager.h"
#include "Managers/SurroundManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

// Marks a free slot and also serves as the search key for one. Functions that take an item from
// outside must therefore refuse this value, or FindSlot would hand them a free slot.
constexpr u32 kNoInventoryItem = 0xFFFFFFFFu;
constexpr InventorySlot kFreeSlot = {kNoInventoryItem, 0, 0.0f, 0.0f, 0.0f};

}  // namespace

CObjectsInterfaceToolbarInventory::CObjectsInterfaceToolbarInventory(CSharedInfos* sharedInfos, u32 objectIndex,
                                                                     u32 constructId)
    : CObjectsInterfaceToolbar(sharedInfos, objectIndex, constructId) {
  m_nType = 268;
}

CObjectsInterfaceToolbarInventory::~CObjectsInterfaceToolbarInventory() { FreeSlots(); }

// The pointer is cleared so that the destructor after Release does not delete twice. m_nSlotCount
// keeps its value, which is why loops over the slots test m_pSlots as well.
void CObjectsInterfaceToolbarInventory::FreeSlots() {
  delete[] m_pSlots;
  m_pSlots = nullptr;
}

i32 CObjectsInterfaceToolbarInventory::Load() {
  if (CObjectsInterface::Load() < 0) return ERR_FAILED;
  // Drops the array of an earlier Load, which would otherwise leak.
  FreeSlots();
  m_pSlots = new (std::nothrow) InventorySlot[INVENTORY_SLOT_COUNT];
  if (!m_pSlots) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  m_nSlotCount = INVENTORY_SLOT_COUNT;
  // The positions are 0 until CheckParameters lays the slots out.
  for (u32 i = 0; i < m_nSlotCount; ++i) m_pSlots[i] = kFreeSlot;
  return 0;
}

i32 CObjectsInterfaceToolbarInventory::Release() {
  FreeSlots();
  return CObjectsInterface::Release();
}

i32 CObjectsInterfaceToolbarInventory::ReloadElementInfos() {
  const i32 result = CObjectsBase::ReloadElementInfos();
  // The slots keep their place in the box: an item added next goes where it belongs.
  for (u32 i = 0; m_pSlots && i < m_nSlotCount; ++i) {
    m_pSlots[i].m_nItem = kNoInventoryItem;
    m_pSlots[i].m_nCount = 0;
  }
  return result;
}

i32 CObjectsInterfaceToolbarInventory::CheckParameters() {
  if (CObjectsInterfaceToolbar::CheckParameters() < 0) return ERR_FAILED;
  // The base check has just shown that the bounding box is set, which the layout needs.
  LayoutSlots();
  return 0;
}

// One row of equal cells across the bounding box: its hit rectangle when it has one, else its
// design rectangle moved by its world position.
void CObjectsInterfaceToolbarInventory::LayoutSlots() {
  if (!m_pSlots || m_nSlotCount == 0 || m_nBoundingBox >= m_nElementCount) return;
  f32 rect[4];
  GetElementRect(m_nBoundingBox, GetElement(m_nBoundingBox)->m_nHitRect, rect);
  m_fCellWidth = (rect[2] - rect[0]) / static_cast<f32>(m_nSlotCount);
  m_fCellHeight = rect[3] - rect[1];
  for (u32 i = 0; i < m_nSlotCount; ++i) {
    // Slots hold cell centres, not corners. With six slots and a box from 100 to 700 a cell is 100
    // wide and the centres are 150, 250 and so on up to 650.
    m_pSlots[i].m_fX = rect[0] + static_cast<f32>(i) * m_fCellWidth + m_fCellWidth * 0.5f;
    m_pSlots[i].m_fY = rect[1] + m_fCellHeight * 0.5f;
    m_pSlots[i].m_fZ = 0.0f;
  }
}

// A key the base does not know is accepted as done, provided its value names an element; an
// unknown name still fails.
i32 CObjectsInterfaceToolbarInventory::LoadEventsFromParam(const char* key, const char* value) {
  const i32 result = CObjectsInterfaceToolbar::LoadEventsFromParam(key, value);
  return result == SCRIPT_DONE_NOVALUE ? SCRIPT_DONE : result;
}

i32 CObjectsInterfaceToolbarInventory::getObjectParameters(ScriptHostCall* call) {
  const char* query = ScriptArgText(call, 0);
  if (UtilsStrEqualA(query, "is_empty") == 0) return SCRIPT_DONE;
  if (UtilsStrEqualA(query, "is_prev_next") == 0) return SCRIPT_DONE_NOVALUE;
  return ERR_FAILED;
}

i32 CObjectsInterfaceToolbarInventory::OnClick(f32 x, f32 y, u8 flag) {
  PickRecord pick = {m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) < 0) return ERR_FAILED;
  // A press that began on something else is answered with 0, not a failure, and does nothing more.
  if (HitTestPick(m_pSharedInfos->m_fMouseDownX, m_pSharedInfos->m_fMouseDownY, &pick) < 0) return 0;
  if (pick.m_nElement == m_nPrevButton || pick.m_nElement == m_nNextButton) {
    // The inventory has no pages: its buttons only sound.
    if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayDefaultClickSound();
    return 0;
  }
  return CObjectsBase::OnClick(x, y, flag);
}

// The lowest matching slot, so new items fill the row from the left. Without slots it answers -1,
// which callers treat as full or not held.
i32 CObjectsInterfaceToolbarInventory::FindSlot(u32 item) const {
  for (u32 i = 0; m_pSlots && i < m_nSlotCount; ++i) {
    if (m_pSlots[i].m_nItem == item) return static_cast<i32>(i);
  }
  return -1;
}

// A running fade is stopped before its handle is overwritten, as it could not be reached
// afterwards. Without a fade manager the handle becomes 0.
void CObjectsInterfaceToolbarInventory::StartItemFade(u32 item, u32 flags) {
  StopElementFade(item);
  CFadeManager* fades = WorldFadeManager(m_pSharedInfos);
  GetElement(item)->m_nFadeHandle = fades ? fades->AddFade(flags, fades->m_fDefaultFadeSeconds, m_nIndex, item) : 0;
}

i32 CObjectsInterfaceToolbarInventory::AddInventoryItems(u32 item, u32 count) {
  // The box itself is refused because PlaceInSlot would make it its own parent.
  if (item >= m_nElementCount || item == m_nBoundingBox) return ERR_FAILED;
  const i32 free = FindSlot(kNoInventoryItem);
  if (free < 0) return ERR_FAILED;
  InventorySlot& slot = m_pSlots[free];
  // A count of 0 (or a negative script value) could never be used up: it counts as one.
  slot.m_nItem = item;
  // A script value of -1 arrives as 0xFFFFFFFF, above the largest signed value, and becomes 1.
  slot.m_nCount = count == 0 || count > 0x7FFFFFFFu ? 1 : count;
  // The item is put in its place before the fade starts to show it.
  PlaceInSlot(slot);
  ElementInfo* e = GetElement(item);
  e->m_nState &= ~static_cast<u32>(ITEM_LOCKED);
  StartItemFade(item, FADE_SHOW);
  return 0;
}

void CObjectsInterfaceToolbarInventory::PlaceInSlot(const InventorySlot& slot) {
  // A free slot holds a value above any element count and is skipped here, so LoadState can pass
  // every slot.
  if (slot.m_nItem >= m_nElementCount) return;
  if (u32* parent = ParentWord(slot.m_nItem)) *parent = m_nBoundingBox;
  ElementInfo* e = GetElement(slot.m_nItem);
  // Only the first position is moved; an element without positions just gets its new parent.
  if (e->m_pPositions && e->m_nPositionCount > 0) {
    e->m_pPositions[0].x = slot.m_fX;
    e->m_pPositions[0].y = slot.m_fY;
    e->m_pPositions[0].z = slot.m_fZ;
  }
}

i32 CObjectsInterfaceToolbarInventory::RemoveInventoryItem(u32 item) {
  const i32 at = FindSlot(item);
  if (at < 0 || item == kNoInventoryItem) return ERR_FAILED;
  // The slot is emptied but keeps its position, which the next item placed there takes over.
  m_pSlots[at] = {kNoInventoryItem, 0, m_pSlots[at].m_fX, m_pSlots[at].m_fY, m_pSlots[at].m_fZ};
  GetElement(item)->m_nState |= ITEM_CONSUMED | ITEM_LOCKED;
  StartItemFade(item, FADE_HIDE);
  return 0;
}

// ERR_FAILED also means that uses remain. With a count of 3 the first two calls answer ERR_FAILED,
// leaving 2 and then 1; the third answers 0, frees the slot and locks the item. No fade is started
// here.
i32 CObjectsInterfaceToolbarInventory::OnItemUsed(u32 item) {
  const i32 at = FindSlot(item);
  if (at < 0 || item == kNoInventoryItem) return ERR_FAILED;
  InventorySlot& slot = m_pSlots[at];
  // The test keeps the unsigned count from wrapping below 0.
  if (slot.m_nCount > 0) --slot.m_nCount;
  if (slot.m_nCount > 0) return ERR_FAILED;
  slot.m_nItem = kNoInventoryItem;
  GetElement(item)->m_nState |= ITEM_LOCKED;
  return 0;
}

// After the toolbar's part come the slot count, 20 bytes for each slot (item, count, x, y, z) and
// the cell size: 4 + 6 * 20 + 8 = 132 bytes for six slots. LoadState reads in the same order.
i32 CObjectsInterfaceToolbarInventory::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterfaceToolbar::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  if (!chunk->Write(&m_nSlotCount, 4, 1)) return ERR_FAILED;
  for (u32 i = 0; m_pSlots && i < m_nSlotCount; ++i) {
    const InventorySlot& s = m_pSlots[i];
    const u32 words[2] = {s.m_nItem, s.m_nCount};
    const f32 at[3] = {s.m_fX, s.m_fY, s.m_fZ};
    if (!chunk->Write(words, 4, 2) || !chunk->Write(at, 4, 3)) return ERR_FAILED;
  }
  const f32 cell[2] = {m_fCellWidth, m_fCellHeight};
  return chunk->Write(cell, 4, 2) ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceToolbarInventory::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsInterfaceToolbar::LoadState(chunk) < 0) return ERR_FAILED;
  u32 count = 0;
  if (!chunk->Read(&count, 4, 1)) return ERR_FAILED;
  // The inventory always has its six slots: another count is a damaged save, and taking it as
  // given would size an allocation from the file.
  if (count != INVENTORY_SLOT_COUNT) return ERR_FAILED;
  // The slots are read into a local array, so a save refused halfway leaves the held items alone.
  // The toolbar's three indices have already been replaced by then.
  InventorySlot read[INVENTORY_SLOT_COUNT];
  for (InventorySlot& s : read) {
    u32 words[2];
    f32 at[3];
    if (!chunk->Read(words, 4, 2) || !chunk->Read(at, 4, 3)) return ERR_FAILED;
    const bool free = words[0] == kNoInventoryItem;
    // A held slot must be one AddInventoryItems could have made: an existing element other than
    // the box, with at least one use.
    if (!free && (words[0] >= m_nElementCount || words[0] == m_nBoundingBox || words[1] == 0)) return ERR_FAILED;
    // The paths that free a slot leave its count at 0, so a free slot with a count is refused.
    if (free && words[1] != 0) return ERR_FAILED;
    // Infinity or NaN would otherwise pass into item positions and text coordinates.
    if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) return ERR_FAILED;
    s = {words[0], words[1], at[0], at[1], at[2]};
  }
  f32 cell[2];
  if (!chunk->Read(cell, 4, 2) || !std::isfinite(cell[0]) || !std::isfinite(cell[1])) return ERR_FAILED;
  // An array made by Load is reused; one is allocated only if there is none yet.
  if (!m_pSlots) {
    m_pSlots = new (std::nothrow) InventorySlot[INVENTORY_SLOT_COUNT];
    if (!m_pSlots) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  m_nSlotCount = INVENTORY_SLOT_COUNT;
  for (u32 i = 0; i < m_nSlotCount; ++i) m_pSlots[i] = read[i];
  m_fCellWidth = cell[0];
  m_fCellHeight = cell[1];
  // The box may differ from the one the save was made with (another screen, another object
  // file), and the items' positions are not part of their saved state: the slots follow the
  // box of now and the held items go back into them.
  if (m_nBoundingBox != kNoInventoryItem) {
    // The layout replaces the saved positions and cell size and has to come first, because
    // PlaceInSlot copies the slot's coordinates into the item. With no box set, the saved values
    // stay.
    LayoutSlots();
    for (u32 i = 0; i < m_nSlotCount; ++i) PlaceInSlot(m_pSlots[i]);
  }
  return 0;
}

// Points into the mesh's index entry, so writing through it changes the element's parent directly.
// Null when the mesh, its index or the entry is absent; callers must test it.
u32* CObjectsInterfaceToolbarInventory::ParentWord(u32 item) {
  C3DObjectIndexEntry* entry = m_pMesh && m_pMesh->m_pIndex ? m_pMesh->m_pIndex->GetEntry(item) : nullptr;
  return entry ? &entry->nLink : nullptr;
}

i32 CObjectsInterfaceToolbarInventory::SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk,
                                                            ElementInfo* element) {
  if (CObjectsBase::SaveElementToProfile(tree, chunk, element) < 0) return ERR_FAILED;
  const u32* parent = ParentWord(element->m_nEntry);
  // A word is written even when the element has no entry, so the record keeps the same length.
  const u32 word = parent ? *parent : kNoInventoryItem;
  return chunk->Write(&word, 4, 1) ? 0 : ERR_FAILED;
}

// The parent word is not read here; LoadElementStateEx takes it.
i32 CObjectsInterfaceToolbarInventory::LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) {
  return CObjectsBase::LoadElementFromProfile(chunk, element) < 0 ? ERR_FAILED : 0;
}

i32 CObjectsInterfaceToolbarInventory::LoadElementStateEx(CUtilsStreamChunk* chunk, ElementInfo* element) {
  u32 word = kNoInventoryItem;
  // A chunk that ends before this word is not an error: the element is then given no parent.
  if (!chunk->Read(&word, 4, 1)) word = kNoInventoryItem;
  // The word places the item relative to another element: it must name one, and not the item
  // itself.
  if (word != kNoInventoryItem && (word >= m_nElementCount || word == element->m_nEntry)) return ERR_FAILED;
  if (u32* parent = ParentWord(element->m_nEntry)) *parent = word;
  return 0;
}

void CObjectsInterfaceToolbarInventory::Draw() {
  CObjectsBase::Draw();
  DrawFaintCopy();
  DrawCounts();
}

// The dragged item follows the pointer; a faint copy stays in its slot.
void CObjectsInterfaceToolbarInventory::DrawFaintCopy() {
  // The pressed element comes first; without one, the drag and drop manager's back item is used if
  // it belongs to this object.
  i32 item = m_nPressedElement;
  if (item < 0) {
    const CDragDropManager* drops = WorldDragDropManager(m_pSharedInfos);
    if (drops && drops->m_nBackObject == static_cast<i32>(m_nIndex)) item = drops->m_nBackItem;
  }
  if (item < 0 || static_cast<u32>(item) >= m_nElementCount) return;
  ElementInfo* e = GetElement(static_cast<u32>(item));
  f32 offset[3];
  // The drag offset is cleared for this one drawing, so the copy appears in the slot, and put back
  // afterwards so that the drag goes on where it was.
  std::memcpy(offset, e->m_vDragOffset, sizeof(offset));
  std::memset(e->m_vDragOffset, 0, sizeof(e->m_vDragOffset));
  UpdateAndDrawElement(static_cast<u32>(item), 0.5f);
  std::memcpy(e->m_vDragOffset, offset, sizeof(offset));
}

// "%d x " at the lower-left corner of every slot holding two or more.
void CObjectsInterfaceToolbarInventory::DrawCounts() {
  // Gives null for a world of another class; the counts are then left out, as they are without a
  // font.
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!world || !world->m_pFont || !ex || !m_pSlots) return;
  vec3 object;
  GetObjectPosition(&object);
  const FontSize& size = ex->m_fonts.inventorySize;
  const f32 height = size.fHeight * ex->m_fTextScale;
  for (u32 i = 0; i < m_nSlotCount; ++i) {
    const InventorySlot& slot = m_pSlots[i];
    // A single item shows no number; a count of 3 is drawn as "3 x ".
    if (slot.m_nItem == kNoInventoryItem || slot.m_nCount < 2) continue;
    wchar text[32];
    UtilsSprintf(text, 32, u"%d x ", static_cast<i32>(slot.m_nCount));
    if (world->m_pFont->m_nType == FONT_TYPE_CHARSET && world->m_pStringsManager) {
      world->m_pStringsManager->DecodeSymbols(text);
    }
    // Half a cell is taken off because the slot holds its centre: 150 with a cell of 100 gives a
    // left edge of 100. The object's position is added before the scale to screen units.
    const f32 x = (slot.m_fX - m_fCellWidth * 0.5f + object.x) * ex->m_xfFit[2];
    // The text height is subtracted after scaling since it already carries the text scale; this
    // sets the text on the cell's lower edge.
    const f32 y = (slot.m_fY + m_fCellHeight * 0.5f + object.y) * ex->m_xfFit[3] - height;
    vec3 end;
    world->m_pFont->DrawText(&end, text, x, y, slot.m_fZ + object.z, 0, ex->m_fonts.nInventoryColor,
                             size.fWidth * ex->m_fTextScale, height, nullptr, nullptr, 0);
  }
}
