#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

// The grid limits: rows and columns on a normal screen and on a small one.
constexpr u32 kRowLimit = 3, kColumnLimit = 4;
constexpr u32 kSmallRowLimit = 2, kSmallColumnLimit = 3;

// The words of the option list, with their flags.
struct OptionWord {
  const char* word;
  u32 flag;
};
constexpr OptionWord kOptionWords[] = {{"random", LIST_RANDOM},
                                       {"enable_multi_page", LIST_MULTI_PAGE},
                                       {"enable_silhouette", LIST_SILHOUETTE},
                                       {"negative_one_by_one", LIST_NEGATIVE_ONE_BY_ONE},
                                       {"negative_one_by_all", LIST_NEGATIVE_ONE_BY_ALL}};

u32 ParseOptions(const char* options) {
  u32 flags = 0;
  const char* at = options ? options : "";
  while (*at) {
    const char* end = std::strchr(at, ',');
    const size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
    for (const OptionWord& option : kOptionWords) {
      if (std::strlen(option.word) == length && std::strncmp(option.word, at, length) == 0) flags |= option.flag;
    }
    at += length;
    if (*at == ',') ++at;
  }
  return flags;
}

// A float truncated into 0..limit: not a number and negatives give 0.
u32 TruncateCount(f32 value, u32 limit) {
  if (!(value > 0.0f)) return 0;
  return value >= static_cast<f32>(limit) ? limit : static_cast<u32>(value);
}

}  // namespace

u32 ToolbarItemsListRecord::PlacedCount() const {
  u32 placed = 0;
  for (const ToolbarItemsPage& page : m_pages) placed += static_cast<u32>(page.m_positions.size());
  return placed;
}

CObjectsInterfaceToolbarItemsList::CObjectsInterfaceToolbarItemsList(CSharedInfos* sharedInfos, u32 objectIndex,
                                                                     u32 constructId)
    : CObjectsInterfaceToolbar(sharedInfos, objectIndex, constructId) {
  m_nType = ITEMS_LIST_TYPE;
}

CObjectsBase* CObjectsInterfaceToolbarItemsList::ObjectOf(u32 object) const {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  return objects && object < objects->m_nObjectCount ? objects->m_ppObjects[object] : nullptr;
}

u32 CObjectsInterfaceToolbarItemsList::CurrentLevel() const {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  return objects && objects->m_pCurrentLevel ? objects->m_pCurrentLevel->m_nIndex : ITEMS_LIST_NONE;
}

ToolbarItemsListRecord* CObjectsInterfaceToolbarItemsList::GetRecord(u32 object) {
  return object < m_records.size() ? m_records[object].get() : nullptr;
}

void CObjectsInterfaceToolbarItemsList::ClearTick() {
  m_nTickObject = m_nTickElement = m_nTickPosition = ITEMS_LIST_NONE;
}

// ---- Keys and queries ----

i32 CObjectsInterfaceToolbarItemsList::LoadEventsFromParam(const char* key, const char* value) {
  const i32 result = CObjectsInterfaceToolbar::LoadEventsFromParam(key, value);
  if (result != SCRIPT_DONE_NOVALUE) return result;
  if (UtilsStrEqualA(key, "toolbar_check_mark") != 0) return ERR_FAILED;
  m_nCheckMark = static_cast<u32>(FindItemByName(value));
  return SCRIPT_DONE;
}

bool CObjectsInterfaceToolbarItemsList::IsListEmpty() {
  const ToolbarItemsListRecord* record = GetRecord(CurrentLevel());
  return !record || record->m_nRemaining == 0;
}

i32 CObjectsInterfaceToolbarItemsList::getObjectParameters(ScriptHostCall* call) {
  const char* query = ScriptArgText(call, 0);
  if (UtilsStrEqualA(query, "is_empty") == 0) return IsListEmpty() ? SCRIPT_DONE : SCRIPT_DONE_NOVALUE;
  if (UtilsStrEqualA(query, "is_prev_next") != 0 || m_records.empty()) return ERR_FAILED;
  const ToolbarItemsListRecord* record = GetRecord(CurrentLevel());
  return record && record->m_pages.size() > 1 ? SCRIPT_DONE : SCRIPT_DONE_NOVALUE;
}

// ---- Building a list ----

i32 CObjectsInterfaceToolbarItemsList::SetListOptions(u32 caller, const char* options) {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  CCommandManager* commands = WorldCommandManager(m_pSharedInfos);
  if (!objects || caller >= objects->m_nObjectCount) return ERR_FAILED;
  try {
    if (m_records.empty()) m_records.resize(objects->m_nObjectCount);
    if (caller >= m_records.size()) return ERR_FAILED;
    std::unique_ptr<ToolbarItemsListRecord>& slot = m_records[caller];
    if (!slot) {
      auto record = std::make_unique<ToolbarItemsListRecord>();
      record->m_nObject = caller;
      // Every click on a listed item completes this command; it is never used up.
      if (!commands || commands->AddCommand(m_nIndex, 0, 1, COMMAND_PERMANENT, 0, 0, &record->m_hCommand) < 0) {
        return ERR_FAILED;
      }
      slot = std::move(record);
    } else {
      const CommandHandle command = slot->m_hCommand;
      *slot = ToolbarItemsListRecord();
      slot->m_nObject = caller;
      slot->m_hCommand = command;
    }
    slot->m_nOptions = ParseOptions(options);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  ClearTick();
  m_nDisplayedObject = ITEMS_LIST_NONE;
  return 0;
}

i32 CObjectsInterfaceToolbarItemsList::ReloadElementInfos() {
  const i32 result = CObjectsInterfaceToolbar::ReloadElementInfos();
  // The scenes start afresh (a new game, a new chapter): no list of the game before stays on
  // screen, ticked, or answers that nothing is left to find. Their commands go with them; a
  // scene's next list registers its own.
  if (!m_records.empty()) {
    if (CCommandManager* commands = WorldCommandManager(m_pSharedInfos))
      commands->ClearCommands(m_nIndex, 0, 1, COMMAND_PERMANENT);
  }
  m_records.clear();
  ClearTick();
  m_nDisplayedObject = ITEMS_LIST_NONE;
  return result;
}

i32 CObjectsInterfaceToolbarItemsList::AddListItem(u32 caller, u32 item) { return AddEntry(caller, item, false); }

i32 CObjectsInterfaceToolbarItemsList::AddListItemEx(u32 caller, u32 item) { return AddEntry(caller, item, true); }

i32 CObjectsInterfaceToolbarItemsList::AddEntry(u32 caller, u32 item, bool extra) {
  ToolbarItemsListRecord* record = GetRecord(caller);
  CObjectsBase* owner = ObjectOf(caller);
  if (!record || !owner || !owner->m_pElements || item >= owner->m_nElementCount) return ERR_FAILED;
  ElementInfo* e = owner->GetElement(item);
  // A group member is found through its group's entry: it is only marked and watched.
  if (!e->m_bGrouped) {
    std::vector<ToolbarItemEntry>& entries = extra ? record->m_extras : record->m_entries;
    for (const ToolbarItemEntry& entry : entries) {
      if (entry.m_nItem == item) return 0;
    }
    try {
      ToolbarItemEntry entry;
      entry.m_nItem = item;
      entry.m_nFlags = e->m_nState;
      for (u32 i = 0; i < e->m_nGroupCount; ++i) {
        if (e->m_pGroup[i] < owner->m_nElementCount) entry.m_subItems.push_back({e->m_pGroup[i], e->m_nState});
      }
      entry.m_nRemaining = 1 + static_cast<u32>(entry.m_subItems.size());
      entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      return ReportOutOfMemory(m_pSharedInfos);
    }
  }
  e->m_nState |= ITEM_IN_TOOLBAR;
  return owner->AddItemClickedWaiter(item, &record->m_hCommand);
}

i32 CObjectsInterfaceToolbarItemsList::StartList(u32 caller, u32 callRecord) {
  ToolbarItemsListRecord* record = GetRecord(caller);
  CObjectsBase* owner = ObjectOf(caller);
  if (!record || !owner) return ERR_FAILED;
  const u32 n = static_cast<u32>(record->m_entries.size());
  try {
    record->m_order.resize(n);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  for (u32 i = 0; i < n; ++i) record->m_order[i] = i;
  if (record->m_nOptions & LIST_RANDOM) {
    // Each position swaps with one drawn among all of them.
    for (u32 i = 0; i < n; ++i) {
      const u32 j = UtilsRandomBelow(m_pSharedInfos, n);
      if (j != i) std::swap(record->m_order[i], record->m_order[j]);
    }
  }
  record->m_nRemaining = n;
  record->m_nListState = LIST_STARTED;
  record->m_nCallRecord = callRecord;
  record->m_nCurrentPage = 0;
  const i32 laid = LayoutPages(record);
  if (laid < 0) return laid == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;

  for (ToolbarItemEntry& entry : record->m_entries) entry.m_nState = ENTRY_PENDING;
  const u32 placed = std::min(record->PlacedCount(), n);
  for (u32 p = 0; p < placed; ++p) record->m_entries[record->m_order[p]].m_nState = ENTRY_SHOWN;
  // Items waiting for a place can be neither clicked nor hinted until they get one.
  if (placed < n && !record->Pages()) {
    for (const ToolbarItemEntry& entry : record->m_entries) {
      if (entry.m_nState == ENTRY_PENDING) ConsumeEntryItems(owner, entry);
    }
  }
  m_nDisplayedObject = caller;
  RunScriptEvent(SCRIPT_EVENT_FOCUS);
  return 0;
}

void CObjectsInterfaceToolbarItemsList::ConsumeEntryItems(CObjectsBase* owner, const ToolbarItemEntry& entry) {
  auto consume = [owner](u32 item) {
    if (item >= owner->m_nElementCount) return;
    owner->StopElementFade(item);
    ElementInfo* e = owner->GetElement(item);
    e->m_nState = (e->m_nState & ~static_cast<u32>(ITEM_MARKED | ITEM_IN_TOOLBAR)) | ITEM_CONSUMED;
  };
  consume(entry.m_nItem);
  for (const ToolbarSubItem& sub : entry.m_subItems) consume(sub.m_nElement);
}

void CObjectsInterfaceToolbarItemsList::ShowEntryItems(CObjectsBase* owner, const ToolbarItemEntry& entry) {
  // The hintable flag comes back only when the item had it when it was listed.
  const u32 hintable = entry.m_nFlags & ITEM_MARKED;
  auto show = [owner, hintable](u32 item) {
    if (item >= owner->m_nElementCount) return;
    ElementInfo* e = owner->GetElement(item);
    e->m_nState = (e->m_nState & ~static_cast<u32>(ITEM_CONSUMED)) | ITEM_IN_TOOLBAR | hintable;
  };
  show(entry.m_nItem);
  for (const ToolbarSubItem& sub : entry.m_subItems) show(sub.m_nElement);
}

// ---- Layout ----

i32 CObjectsInterfaceToolbarItemsList::LayoutPages(ToolbarItemsListRecord* record) {
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const u32 n = record ? static_cast<u32>(record->m_entries.size()) : 0;
  if (n == 0 || !ex || m_nBoundingBox >= m_nElementCount || !m_pElements) return ERR_FAILED;

  // The box: its hit rectangle, else its design rectangle at its world position; less its
  // pivot; on the screen.
  ElementInfo* box = GetElement(m_nBoundingBox);
  f32 rect[4];
  GetElementRect(m_nBoundingBox, box->m_nHitRect, rect);
  rect[0] = (rect[0] - box->m_vPivot[0]) * ex->m_xfFit[2];
  rect[2] = (rect[2] - box->m_vPivot[0]) * ex->m_xfFit[2];
  rect[1] = (rect[1] - box->m_vPivot[1]) * ex->m_xfFit[3];
  rect[3] = (rect[3] - box->m_vPivot[1]) * ex->m_xfFit[3];
  const u32 kindFlags = box->m_nKind < ELEMENT_KIND_COUNT ? ElementKindFlags[box->m_nKind] : 0;
  if ((box->m_nKind == 7 || box->m_nKind == 21) && (kindFlags & 0x2100) == 0x2100) {
    rect[1] -= ex->m_xfFit[1] * ex->m_xfFit[3];
    rect[3] -= ex->m_xfFit[1] * ex->m_xfFit[3];
  }
  const f32 width = rect[2] - rect[0], height = rect[3] - rect[1];

  // The grid: as many rows of text as the box holds, within the limits, and a square-ish grid
  // for a short list. A box lower than one line still gets one cell, so every item can be
  // placed.
  const bool small = ex->m_bSmallScreen != 0;
  const u32 rowLimit = small ? kSmallRowLimit : kRowLimit, columnLimit = small ? kSmallColumnLimit : kColumnLimit;
  const f32 lineHeight = ex->m_fonts.toolbarSize.fHeight * ex->m_fTextScale * 0.9f;
  u32 rows = std::max(1u, TruncateCount(height / lineHeight, rowLimit));
  u32 columns = std::max(1u, std::min(columnLimit, rows + TruncateCount(static_cast<f32>(rows) * ex->m_fTextScale,
                                                                         columnLimit)));
  if (n < rows * columns) {
    rows = std::max(1u, static_cast<u32>(std::sqrt(static_cast<f64>(n))));
    columns = (n + rows - 1) / rows;
  }
  const u32 cells = rows * columns;
  const u32 pageCount = record->Pages() ? (n + cells - 1) / cells : 1;

  try {
    std::vector<ToolbarItemsPage> pages(pageCount);
    u32 first = 0;
    for (ToolbarItemsPage& page : pages) {
      const u32 count = std::min(cells, n - first);
      page.m_nFirst = first;
      page.m_nRows = rows;
      page.m_nColumns = columns;
      page.m_fCellWidth = width / static_cast<f32>(columns);
      page.m_fCellHeight = height / static_cast<f32>(rows);
      page.m_positions.resize(count);
      for (u32 i = 0; i < count; ++i) {
        const f32 c = static_cast<f32>(i % columns), r = static_cast<f32>(i / columns);
        page.m_positions[i] = {rect[0] + (c + 0.5f) * page.m_fCellWidth, rect[1] + (r + 0.5f) * page.m_fCellHeight,
                               0.0f};
      }
      first += count;
    }
    record->m_pages = std::move(pages);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  return 0;
}

// A new layout may hold more or fewer positions than the entries had. The page on screen stays
// one of the pages; without paging, a position that now holds a waiting entry brings it in, an
// entry shown before that lost its position waits again, unclickable, and a found one fading out
// there is simply found.
i32 CObjectsInterfaceToolbarItemsList::RelayoutList(ToolbarItemsListRecord* record) {
  // The box stands where the screen puts it only while the model is in: its mesh holds the
  // links the placement follows, and the items of an object reloaded since are not placed at
  // all. Until the model comes in (its layout lays every list out again) a list keeps the
  // places it had, which a saved list brings with it.
  if (!m_pMesh || m_pMesh->m_nEntryCount == 0) return 0;
  const i32 laid = LayoutPages(record);
  if (laid < 0) return laid;
  const u32 pages = static_cast<u32>(record->m_pages.size());
  if (record->m_nCurrentPage >= pages) record->m_nCurrentPage = pages ? pages - 1 : 0;
  CObjectsBase* owner = ObjectOf(record->m_nObject);
  if (record->Pages() || record->m_nListState == LIST_NEW || !owner) return 0;
  const u32 n = static_cast<u32>(record->m_entries.size());
  const u32 placed = std::min(record->PlacedCount(), n);
  for (u32 p = 0; p < n && p < record->m_order.size(); ++p) {
    ToolbarItemEntry& entry = record->m_entries[record->m_order[p]];
    if (p < placed && entry.m_nState == ENTRY_PENDING) {
      ShowEntryItems(owner, entry);
      entry.m_nState = ENTRY_SHOWN;
      entry.m_fAlpha = 1.0f;
    } else if (p >= placed && entry.m_nState == ENTRY_VANISHING) {
      // Found already: its fade out would never be drawn.
      entry.m_nState = ENTRY_FOUND;
      entry.m_fAlpha = 0.0f;
    } else if (p >= placed && (entry.m_nState == ENTRY_APPEARING || entry.m_nState == ENTRY_SHOWN)) {
      ConsumeEntryItems(owner, entry);
      entry.m_nState = ENTRY_PENDING;
      entry.m_fAlpha = 1.0f;
    }
  }
  if (m_nTickObject == record->m_nObject && m_nTickPosition >= placed) ClearTick();
  return 0;
}

i32 CObjectsInterfaceToolbarItemsList::Resize() {
  if (CObjectsInterface::Resize() < 0) return ERR_FAILED;
  // A list without entries has nothing to lay out; it stays as it is.
  for (const auto& record : m_records) {
    if (record && !record->m_entries.empty() && RelayoutList(record.get()) < 0) return ERR_FAILED;
  }
  return 0;
}
