// CObjectsInterfaceToolbarItemsList: the saved state. After the toolbar's three words: the check
// mark, the tick (object, element, position), the displayed object and the list table, one
// slot per object, each a presence byte and, when present, the record.
#include <cmath>
#include <new>

#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Managers/ManagerState.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

// The fewest bytes each saved array element takes: what a count read from the chunk is
// checked against before anything is allocated for it.
constexpr u64 kEntryBytes = 24, kSubItemBytes = 8, kOrderBytes = 4, kPageBytes = 24, kPositionBytes = 12;

bool ChunkHolds(const CUtilsStreamChunk* chunk, u32 count, u64 unit) { return count * unit <= chunk->GetDataLength(); }

bool WriteEntry(CUtilsStreamChunk* chunk, const ToolbarItemEntry& entry) {
  const u32 subCount = static_cast<u32>(entry.m_subItems.size());
  if (!ChunkPut(chunk, entry.m_nState) || !ChunkPut(chunk, entry.m_fAlpha) || !ChunkPut(chunk, entry.m_nItem) ||
      !ChunkPut(chunk, entry.m_nFlags) || !ChunkPut(chunk, subCount) || !ChunkPut(chunk, entry.m_nRemaining)) {
    return false;
  }
  for (const ToolbarSubItem& sub : entry.m_subItems) {
    if (!ChunkPut(chunk, sub.m_nElement) || !ChunkPut(chunk, sub.m_nFlags)) return false;
  }
  return true;
}

// Found entries: ticked off, or fading out to make room.
bool IsFound(u32 state) { return state == ENTRY_FOUND || state == ENTRY_VANISHING; }

// An entry naming elements of an object of `elements` items, in a state it can be in: a found
// entry has nothing left to find and no members, any other one has a find left for its item
// and at most one per member.
bool ReadEntry(CUtilsStreamChunk* chunk, u32 elements, ToolbarItemEntry* entry) {
  u32 subCount = 0;
  if (!ChunkGet(chunk, &entry->m_nState) || !ChunkGet(chunk, &entry->m_fAlpha) || !ChunkGet(chunk, &entry->m_nItem) ||
      !ChunkGet(chunk, &entry->m_nFlags) || !ChunkGet(chunk, &subCount) || !ChunkGet(chunk, &entry->m_nRemaining)) {
    return false;
  }
  if (entry->m_nState > ENTRY_FOUND || entry->m_nItem >= elements || !ChunkHolds(chunk, subCount, kSubItemBytes)) return false;
  if (!(entry->m_fAlpha >= 0.0f && entry->m_fAlpha <= 1.0f)) return false;
  const bool found = IsFound(entry->m_nState);
  if (found ? entry->m_nRemaining != 0 || subCount != 0
            : entry->m_nRemaining == 0 || entry->m_nRemaining - 1 > subCount) {
    return false;
  }
  entry->m_subItems.resize(subCount);
  for (ToolbarSubItem& sub : entry->m_subItems) {
    if (!ChunkGet(chunk, &sub.m_nElement) || !ChunkGet(chunk, &sub.m_nFlags) || sub.m_nElement >= elements) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool CObjectsInterfaceToolbarItemsList::WriteRecord(CUtilsStreamChunk* chunk, const ToolbarItemsListRecord& record) {
  const u32 count = static_cast<u32>(record.m_entries.size());
  if (!ChunkPut(chunk, record.m_nObject) || !ChunkPut(chunk, record.m_nCallRecord) ||
      !ChunkPut(chunk, record.m_nOptions) || !ChunkPut(chunk, record.m_nListState) || !ChunkPut(chunk, count)) {
    return false;
  }
  if (count != 0) {
    for (const ToolbarItemEntry& entry : record.m_entries) {
      if (!WriteEntry(chunk, entry)) return false;
    }
    // The order is saved whole: a list not started yet has the identity.
    for (u32 i = 0; i < count; ++i) {
      const u32 shown = i < record.m_order.size() ? record.m_order[i] : i;
      if (!ChunkPut(chunk, shown)) return false;
    }
  }
  const u32 extras = static_cast<u32>(record.m_extras.size());
  if (!ChunkPut(chunk, record.m_nRemaining) || !ChunkPut(chunk, extras)) return false;
  for (const ToolbarItemEntry& extra : record.m_extras) {
    if (!WriteEntry(chunk, extra)) return false;
  }
  const u32 pages = static_cast<u32>(record.m_pages.size());
  if (!ChunkPut(chunk, pages)) return false;
  for (const ToolbarItemsPage& page : record.m_pages) {
    const u32 positions = static_cast<u32>(page.m_positions.size());
    if (!ChunkPut(chunk, page.m_nFirst) || !ChunkPut(chunk, page.m_nRows) || !ChunkPut(chunk, page.m_nColumns) ||
        !ChunkPut(chunk, page.m_fCellWidth) || !ChunkPut(chunk, page.m_fCellHeight) || !ChunkPut(chunk, positions)) {
      return false;
    }
    for (const vec3& at : page.m_positions) {
      if (!ChunkPut(chunk, at.x) || !ChunkPut(chunk, at.y) || !ChunkPut(chunk, at.z)) return false;
    }
  }
  const CommandHandle& h = record.m_hCommand;
  return ChunkPut(chunk, record.m_nCurrentPage) && ChunkPut(chunk, h.kind) && ChunkPut(chunk, h.recordIndex) &&
         ChunkPut(chunk, h.serial) && ChunkPut(chunk, h.word1) && ChunkPut(chunk, h.word2);
}

i32 CObjectsInterfaceToolbarItemsList::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterfaceToolbar::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  // No tick of the list on screen is saved half done. (A tick of another list is saved as it is:
  // its position names an entry of that list, not of this one.)
  ToolbarItemsListRecord* displayed = GetRecord(m_nDisplayedObject);
  if (m_nTickObject != ITEMS_LIST_NONE && m_nTickObject == m_nDisplayedObject && displayed) {
    if (m_nTickPosition < displayed->m_order.size()) {
      RefillListEntry(displayed, displayed->m_order[m_nTickPosition]);
    } else {
      ClearTick();
    }
  }
  const u32 size = static_cast<u32>(m_records.size());
  if (!ChunkPut(chunk, m_nCheckMark) || !ChunkPut(chunk, m_nTickObject) || !ChunkPut(chunk, m_nTickElement) ||
      !ChunkPut(chunk, m_nTickPosition) || !ChunkPut(chunk, m_nDisplayedObject) || !ChunkPut(chunk, size)) {
    return ERR_FAILED;
  }
  for (const auto& record : m_records) {
    const u8 present = record ? 1 : 0;
    if (!ChunkPut(chunk, present)) return ERR_FAILED;
    if (record && !WriteRecord(chunk, *record)) return ERR_FAILED;
  }
  return 0;
}

// One record of slot `slot`, checked against that object's elements. 0 or ERR_FAILED.
i32 CObjectsInterfaceToolbarItemsList::ReadRecord(CUtilsStreamChunk* chunk, u32 slot, ToolbarItemsListRecord* record) {
  // Without an objects manager (the file checked alone) the items cannot be weighed against
  // their objects; any index but "none" stands.
  CObjectsBase* owner = ObjectOf(slot);
  const u32 elements = !WorldObjectsManager(m_pSharedInfos) ? ITEMS_LIST_NONE
                       : owner && owner->m_pElements      ? owner->m_nElementCount
                                                          : 0;
  u32 count = 0;
  if (!ChunkGet(chunk, &record->m_nObject) || !ChunkGet(chunk, &record->m_nCallRecord) ||
      !ChunkGet(chunk, &record->m_nOptions) || !ChunkGet(chunk, &record->m_nListState) || !ChunkGet(chunk, &count)) {
    return ERR_FAILED;
  }
  if (record->m_nObject != slot || (record->m_nOptions & ~LIST_KNOWN_OPTIONS) || record->m_nListState > LIST_RESUMED ||
      !ChunkHolds(chunk, count, kEntryBytes + kOrderBytes)) {
    return ERR_FAILED;
  }
  record->m_entries.resize(count);
  u32 waiting = 0;
  for (ToolbarItemEntry& entry : record->m_entries) {
    if (!ReadEntry(chunk, elements, &entry)) return ERR_FAILED;
    if (!IsFound(entry.m_nState)) ++waiting;
  }
  // The order is a permutation of the entries: every position names a different one.
  record->m_order.resize(count);
  std::vector<u8> named(count, 0);
  for (u32& shown : record->m_order) {
    if (!ChunkGet(chunk, &shown) || shown >= count || named[shown]) return ERR_FAILED;
    named[shown] = 1;
  }
  u32 extras = 0;
  if (!ChunkGet(chunk, &record->m_nRemaining) || !ChunkGet(chunk, &extras)) return ERR_FAILED;
  if (record->m_nRemaining != waiting || !ChunkHolds(chunk, extras, kEntryBytes)) return ERR_FAILED;
  record->m_extras.resize(extras);
  for (ToolbarItemEntry& extra : record->m_extras) {
    if (!ReadEntry(chunk, elements, &extra)) return ERR_FAILED;
  }
  u32 pages = 0;
  if (!ChunkGet(chunk, &pages) || !ChunkHolds(chunk, pages, kPageBytes)) return ERR_FAILED;
  record->m_pages.resize(pages);
  u32 first = 0;
  for (ToolbarItemsPage& page : record->m_pages) {
    u32 positions = 0;
    if (!ChunkGet(chunk, &page.m_nFirst) || !ChunkGet(chunk, &page.m_nRows) || !ChunkGet(chunk, &page.m_nColumns) ||
        !ChunkGet(chunk, &page.m_fCellWidth) || !ChunkGet(chunk, &page.m_fCellHeight) ||
        !ChunkGet(chunk, &positions)) {
      return ERR_FAILED;
    }
    // Pages follow each other over the list's positions, each within its grid.
    if (page.m_nFirst != first || positions > count - first || page.m_nRows == 0 || page.m_nColumns == 0 ||
        u64{page.m_nRows} * page.m_nColumns < positions || !std::isfinite(page.m_fCellWidth) ||
        !std::isfinite(page.m_fCellHeight) || !ChunkHolds(chunk, positions, kPositionBytes)) {
      return ERR_FAILED;
    }
    first += positions;
    page.m_positions.resize(positions);
    for (vec3& at : page.m_positions) {
      if (!ChunkGet(chunk, &at.x) || !ChunkGet(chunk, &at.y) || !ChunkGet(chunk, &at.z)) return ERR_FAILED;
      if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return ERR_FAILED;
    }
  }
  CommandHandle& h = record->m_hCommand;
  if (!ChunkGet(chunk, &record->m_nCurrentPage) || !ChunkGet(chunk, &h.kind) || !ChunkGet(chunk, &h.recordIndex) ||
      !ChunkGet(chunk, &h.serial) || !ChunkGet(chunk, &h.word1) || !ChunkGet(chunk, &h.word2)) {
    return ERR_FAILED;
  }
  if (h.kind != 0 || (pages ? record->m_nCurrentPage >= pages : record->m_nCurrentPage != 0)) return ERR_FAILED;
  return 0;
}

i32 CObjectsInterfaceToolbarItemsList::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsInterfaceToolbar::LoadState(chunk) < 0) return ERR_FAILED;
  // A table for more objects than the construction has now belongs to another game. Without an
  // objects manager (the file checked alone) the saved size stands, bounded by the bytes.
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  u32 words[6];
  for (u32& word : words) {
    if (!ChunkGet(chunk, &word)) return ERR_FAILED;
  }
  const u32 slots = objects ? objects->m_nObjectCount : words[5];
  auto isObjectOrNone = [slots](u32 index) { return index == ITEMS_LIST_NONE || index < slots; };
  const u32 checkMark = words[0], tickObject = words[1], tickElement = words[2], tickPosition = words[3];
  const u32 displayed = words[4], size = words[5];
  if (!IsElementIndexOrNone(checkMark) || !isObjectOrNone(tickObject) || !isObjectOrNone(displayed) || size > slots ||
      !ChunkHolds(chunk, size, 1)) {
    return ERR_FAILED;
  }
  std::vector<std::unique_ptr<ToolbarItemsListRecord>> records;
  try {
    if (size > 0) records.resize(slots);
    for (u32 i = 0; i < size; ++i) {
      u8 present = 0;
      if (!ChunkGet(chunk, &present) || present > 1) return ERR_FAILED;
      if (!present) continue;
      auto record = std::make_unique<ToolbarItemsListRecord>();
      if (ReadRecord(chunk, i, record.get()) < 0) return ERR_FAILED;
      records[i] = std::move(record);
    }
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  // A tick names a position of its object's list; it is all set or all unset.
  if (tickObject == ITEMS_LIST_NONE ? tickElement != ITEMS_LIST_NONE || tickPosition != ITEMS_LIST_NONE
                          : tickObject >= records.size() || !records[tickObject] ||
                                tickPosition >= records[tickObject]->m_order.size()) {
    return ERR_FAILED;
  }
  m_nCheckMark = checkMark;
  m_nTickObject = tickObject;
  m_nTickElement = tickElement;
  m_nTickPosition = tickPosition;
  m_nDisplayedObject = displayed;
  m_records = std::move(records);
  // The positions follow the screen of now, which may hold more or fewer of them.
  for (const auto& record : m_records) {
    if (record && !record->m_entries.empty() && m_nBoundingBox != ITEMS_LIST_NONE) {
      const i32 laid = RelayoutList(record.get());
      if (laid == ERR_OUT_OF_MEMORY) return laid;
    }
  }
  return 0;
}
