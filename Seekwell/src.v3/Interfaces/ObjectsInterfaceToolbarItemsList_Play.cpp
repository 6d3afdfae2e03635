// CObjectsInterfaceToolbarItemsList: clicks on listed items, finds, the tick, paging, and the
// list following the current level.
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"

#include "Managers/FadeManager.h"
#include "Managers/SurroundManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

namespace {

// An entry stands for its own item and for each of its sub-items, so a click on any of them can
// count towards that entry.
bool Names(const ToolbarItemEntry& entry, u32 element) {
  if (entry.m_nItem == element) return true;
  for (const ToolbarSubItem& sub : entry.m_subItems) {
    if (sub.m_nElement == element) return true;
  }
  return false;
}

}  // namespace

// For a list click (kind 0) every path returns ERR_FAILED, counted or not, so the result does not
// tell whether a find was made. The click must be on the current level's object, and b must be
// that object's index.
i32 CObjectsInterfaceToolbarItemsList::OnCommandCompleted(const CommandHandle* handle, u32 a, u32 b, u32 element) {
  // The object's own waits (its script's) complete as every object's do, list or no list.
  if (!handle || handle->kind != 0) return CObjectsBase::OnCommandCompleted(handle, a, b, element);
  CObjectsBase* level = ObjectOf(CurrentLevel());
  if (m_records.empty() || !level || element >= level->m_nElementCount) return ERR_FAILED;

  ToolbarItemsListRecord* record = GetRecord(b);
  if (b != level->m_nIndex || !record || !level->m_pElements) return ERR_FAILED;
  const ElementInfo* clicked = level->GetElement(element);
  if (clicked->m_nState & ITEM_DROP_TARGET) return ERR_FAILED;
  // A name still waiting for a place in the list cannot be found yet, so a click on its item is
  // refused before any counting.
  for (const ToolbarItemEntry& entry : record->m_entries) {
    if (entry.m_nItem == element && entry.m_nState == ENTRY_PENDING) return ERR_FAILED;
  }
  // Elements named by the extras are refused too, whether as the entry's item or as one of its
  // sub-items.
  for (const ToolbarItemEntry& extra : record->m_extras) {
    if (Names(extra, element)) return ERR_FAILED;
  }
  // A click counts once: the entry must still be waiting for finds, and the element must still
  // be listed (each counted click takes its flag away), so a clicked element that stays
  // clickable does not count twice.
  auto counts = [&](const ToolbarItemEntry& entry) {
    return entry.m_nState != ENTRY_FOUND && (clicked->m_nState & ITEM_IN_TOOLBAR);
  };
  // Entries with a position on a page come first, on whichever page. Position i of a page is slot
  // m_nFirst + i of m_order, which in turn gives the entry index. The first entry naming the
  // element ends the search, even if the click does not count.
  const u32 n = static_cast<u32>(record->m_entries.size());
  for (const ToolbarItemsPage& page : record->m_pages) {
    for (u32 i = 0; i < page.m_positions.size(); ++i) {
      const u32 position = page.m_nFirst + i;
      if (position >= record->m_order.size() || record->m_order[position] >= n) continue;
      const u32 entry = record->m_order[position];
      if (!Names(record->m_entries[entry], element)) continue;
      if (counts(record->m_entries[entry])) OnListItemFound(element, record, entry, position, true);
      return ERR_FAILED;
    }
  }
  // Reached when no laid-out position names the element, for example when the list has no pages.
  // Here only an entry's own item is compared. The entry index passed as position goes unused,
  // because without animation no tick is recorded.
  for (u32 entry = 0; entry < n; ++entry) {
    if (record->m_entries[entry].m_nItem != element) continue;
    if (counts(record->m_entries[entry])) OnListItemFound(element, record, entry, entry, false);
    break;
  }
  return ERR_FAILED;
}

// Takes one find off the entry, and ticks the name off only when none is left. An entry with
// m_nRemaining 3 goes to 2, then 1, returning early each time; the third find marks it found and
// lowers the record's own count by one.
i32 CObjectsInterfaceToolbarItemsList::OnListItemFound(u32 element, ToolbarItemsListRecord* record, u32 entry,
                                                       u32 position, bool animate) {
  CObjectsBase* owner = ObjectOf(record ? record->m_nObject : ITEMS_LIST_NONE);
  if (!record || !owner || entry >= record->m_entries.size() || element >= owner->m_nElementCount) return ERR_FAILED;
  ToolbarItemEntry& found = record->m_entries[entry];
  owner->GetElement(element)->m_nState &= ~static_cast<u32>(ITEM_IN_TOOLBAR);
  if (found.m_nRemaining > 0) --found.m_nRemaining;
  if (found.m_nRemaining > 0) return 0;

  // There is a single set of tick fields for all lists, so the previous tick is cleared before a
  // new one is recorded.
  ClearTick();
  if (animate && m_nCheckMark < m_nElementCount) {
    StartElementAnimation(m_nCheckMark, 0, false, false, 0);
    m_nTickObject = record->m_nObject;
    m_nTickElement = element;
    m_nTickPosition = position;
  }
  // A found entry must have no finds left and no sub-items: ReadEntry rejects a saved state that
  // breaks this.
  found.m_nState = ENTRY_FOUND;
  found.m_nRemaining = 0;
  found.m_subItems.clear();
  // The record's count is of entries still to be found, not of single finds. At zero the list
  // becomes complete, which Update waits for before resuming the script.
  if (record->m_nRemaining > 0) --record->m_nRemaining;
  if (record->m_nRemaining == 0) record->m_nListState = LIST_COMPLETE;
  return 0;
}

// Ends the tick and, in a list without pages, starts fading the found name out if some entry is
// pending. The loop only checks that one exists; PickListEntry chooses it once DrawPosition has
// finished the fade. With none pending, the name stays in place as found.
i32 CObjectsInterfaceToolbarItemsList::RefillListEntry(ToolbarItemsListRecord* record, u32 entry) {
  ClearTick();
  if (!record || record->Pages() || entry >= record->m_entries.size()) return 0;
  for (const ToolbarItemEntry& waiting : record->m_entries) {
    if (waiting.m_nState != ENTRY_PENDING) continue;
    record->m_entries[entry].m_nState = ENTRY_VANISHING;
    record->m_entries[entry].m_fAlpha = 1.0f;
    break;
  }
  return 0;
}

// Gives the position to the first pending entry in display order. Swapping keeps m_order a
// permutation, as ReadRecord requires: with order 0,1,2,3, position 1 and only entry 3 pending, it
// becomes 0,3,2,1. If nothing is pending, the order is untouched and the call fails.
i32 CObjectsInterfaceToolbarItemsList::PickListEntry(ToolbarItemsListRecord* record, u32 position) {
  CObjectsBase* owner = ObjectOf(record ? record->m_nObject : ITEMS_LIST_NONE);
  if (!record || !owner || position >= record->m_order.size()) return ERR_FAILED;
  const u32 n = static_cast<u32>(record->m_entries.size());
  for (u32 k = 0; k < record->m_order.size(); ++k) {
    const u32 index = record->m_order[k];
    if (index >= n || record->m_entries[index].m_nState != ENTRY_PENDING) continue;
    std::swap(record->m_order[k], record->m_order[position]);
    ToolbarItemEntry& entry = record->m_entries[index];
    ShowEntryItems(owner, entry);
    entry.m_nState = ENTRY_APPEARING;
    entry.m_fAlpha = 0.0f;
    return 0;
  }
  return ERR_FAILED;
}

// Watches for the end of the check mark's animation on the displayed list, then hands the ticked
// entry to RefillListEntry. The tick position is turned into an entry index before the call, since
// RefillListEntry clears the tick first.
i32 CObjectsInterfaceToolbarItemsList::UpdateElementMatrix(u32 item, f32 alpha, bool force) {
  const i32 result = CObjectsBase::UpdateElementMatrix(item, alpha, force);
  if (item != m_nCheckMark || item >= m_nElementCount || m_nTickObject != m_nDisplayedObject) return result;
  ToolbarItemsListRecord* record = GetRecord(m_nDisplayedObject);
  if (record && GetElement(item)->m_bAnimationDone && m_nTickPosition < record->m_order.size()) {
    RefillListEntry(record, record->m_order[m_nTickPosition]);
  }
  return result;
}

i32 CObjectsInterfaceToolbarItemsList::DrawElement(u32 item) {
  // The check mark is skipped here because DrawPosition places it at the ticked name and draws it
  // through the base class directly.
  if (item == m_nCheckMark) return 0;
  return CObjectsBase::DrawElement(item) < 0 ? ERR_FAILED : 0;
}

i32 CObjectsInterfaceToolbarItemsList::OnClick(f32 x, f32 y, u8 flag) {
  PickRecord pick = {m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) < 0) return ERR_FAILED;
  // The mouse-down point is tested against the same pick, so a press that began elsewhere does
  // nothing.
  if (HitTestPick(m_pSharedInfos->m_fMouseDownX, m_pSharedInfos->m_fMouseDownY, &pick) < 0) return 0;
  ToolbarItemsListRecord* record = GetRecord(m_nDisplayedObject);
  const bool previous = pick.m_nElement == m_nPrevButton, next = pick.m_nElement == m_nNextButton;
  if (!record || (!previous && !next)) return CObjectsBase::OnClick(x, y, flag);
  // A list that could not be laid out has no page to turn to.
  const u32 pages = static_cast<u32>(record->m_pages.size());
  // Paging wraps both ways: with 3 pages, previous on page 0 goes to 2 and next on page 2 goes to
  // 0. The guard also keeps the modulo from dividing by zero.
  if (pages > 0) {
    if (previous) record->m_nCurrentPage = record->m_nCurrentPage == 0 ? pages - 1 : record->m_nCurrentPage - 1;
    if (next) record->m_nCurrentPage = (record->m_nCurrentPage + 1) % pages;
  }
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayDefaultClickSound();
  return 0;
}

void CObjectsInterfaceToolbarItemsList::Update() {
  CObjectsBase::Update();
  if (m_records.empty()) return;
  const u32 level = CurrentLevel();
  if (m_nDisplayedObject == ITEMS_LIST_NONE) m_nDisplayedObject = level;
  // While the toolbar itself moves (a scene change), the old list stays on screen.
  if (m_nDisplayedObject != level && !(m_nMoveHandle != 0 && GetRecord(m_nDisplayedObject))) {
    m_nDisplayedObject = level;
  }
  // Completion is checked on the current level's record, even while another list is still
  // displayed.
  ToolbarItemsListRecord* record = GetRecord(level);
  CObjectsBase* owner = ObjectOf(level);
  if (!record || !owner || record->m_nListState != LIST_COMPLETE) return;
  // The script goes on once every fade, the last found item's among them, has ended.
  CFadeManager* fades = WorldFadeManager(m_pSharedInfos);
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if ((fades && fades->m_nActive != 0) || !ex || !ex->m_pScriptManager || !owner->m_pScript) return;
  // A resumption that cannot be queued is tried again next frame.
  if (ex->m_pScriptManager->AddPendingResume(owner->m_pScript, record->m_nCallRecord) < 0) return;
  // Set only after the resumption is queued. The state no longer equals LIST_COMPLETE, so later
  // frames do not queue it again.
  record->m_nListState = LIST_RESUMED;
}
