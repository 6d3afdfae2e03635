// Fuzz target: any bytes as the saved chunk of an interface object with fields of its own. The
// first byte picks the class (toolbar base, inventory, monitor, toolbox window, items list, hint
// button, tutorial bubble, click effects), the rest is the object's chunk, loaded into an object
// of four items: its record, its class's fields, then the item records. Whatever loads must
// save, load into a fresh object and save again to the same bytes.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzObjects.h"
#include "FuzzSeed.h"
#include "Interfaces/ObjectsInterfaceEffects.h"
#include "Interfaces/ObjectsInterfaceHint.h"
#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Interfaces/ObjectsInterfaceToolbar.h"
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Interfaces/ObjectsInterfaceTuto.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kItems = 4;
constexpr u32 kClasses = 8;

CObjectsBase* Make(CSharedInfos* shared, u32 kind) {
  switch (kind) {
    case 0: return new CObjectsInterfaceToolbar(shared, 0, 0);
    case 1: return new CObjectsInterfaceToolbarInventory(shared, 0, 0);
    case 2: return new CObjectsInterfaceMonitor(shared, 0, 0);
    case 3: return new CObjectsInterfaceToolbox(shared, 0, 0);
    case 4: return new CObjectsInterfaceToolbarItemsList(shared, 0, 0);
    case 5: return new CObjectsInterfaceHint(shared, 0, 0);
    case 6: return new CObjectsInterfaceTuto(shared, 0, 0);
    default: return new CObjectsInterfaceEffects(shared, 0, 0);
  }
}


// A state of each class as the game leaves it in play: buttons and box set, an item held three
// times, a score record, a close button, a list of two names (one of them a group of two, the
// other found) on one page, a hint fading out over an item with its test function and popup,
// a click-effects template registered on item 2.
std::vector<u8> Seed(CSharedInfos* shared, u32 kind) {
  fuzz::ObjectWithItems room(Make(shared, kind), kItems);
  CObjectsBase* o = room.object;
  if (auto* toolbar = dynamic_cast<CObjectsInterfaceToolbar*>(o)) {
    toolbar->m_nPrevButton = 0, toolbar->m_nNextButton = 1, toolbar->m_nBoundingBox = 3;
  }
  if (auto* inventory = dynamic_cast<CObjectsInterfaceToolbarInventory*>(o)) {
    if (!inventory->m_pSlots) inventory->m_pSlots = new InventorySlot[INVENTORY_SLOT_COUNT];
    inventory->m_nSlotCount = INVENTORY_SLOT_COUNT;
    inventory->m_pSlots[0] = {2, 3, 1.0f, 2.0f, 0.0f};
    for (u32 i = 1; i < INVENTORY_SLOT_COUNT; ++i) inventory->m_pSlots[i] = {0xFFFFFFFFu, 0, 0.0f, 0.0f, 0.0f};
  }
  if (auto* monitor = dynamic_cast<CObjectsInterfaceMonitor*>(o)) {
    monitor->m_nMonitorItem = 2;
    monitor->m_records.resize(2);
    monitor->m_records[1] = std::make_unique<MonitorRecord>();
    monitor->m_records[1]->m_nMonitorType = MONITOR_TYPE_SCORE_COUNT;
    monitor->m_records[1]->m_fScore = 6.0f;
    monitor->m_records[1]->m_fScoreToWin = 10.0f;
    monitor->m_records[1]->m_strCallback = "OnScore";
  }
  if (auto* toolbox = dynamic_cast<CObjectsInterfaceToolbox*>(o)) toolbox->m_nCloseButton = 1;
  if (auto* bubble = dynamic_cast<CObjectsInterfaceTuto*>(o)) {
    for (u32 i = 0; i < TUTO_PIECE_COUNT; ++i) bubble->m_anPieces[i] = static_cast<i32>(i % kItems);
  }
  if (auto* list = dynamic_cast<CObjectsInterfaceToolbarItemsList*>(o)) {
    list->m_nCheckMark = 2;
    auto record = std::make_unique<ToolbarItemsListRecord>();
    record->m_nObject = 1;
    record->m_nOptions = LIST_RANDOM;
    record->m_nListState = LIST_STARTED;
    record->m_entries.resize(2);
    record->m_entries[0] = {ENTRY_SHOWN, 1.0f, 0, ITEM_IN_TOOLBAR, 2, {{1, ITEM_IN_TOOLBAR}}};
    record->m_entries[1] = {ENTRY_FOUND, 1.0f, 2, ITEM_IN_TOOLBAR, 0, {}};
    record->m_order = {1, 0};
    record->m_nRemaining = 1;
    ToolbarItemsPage page;
    page.m_nRows = 1, page.m_nColumns = 2, page.m_fCellWidth = 10.0f, page.m_fCellHeight = 5.0f;
    page.m_positions = {{5.0f, 2.5f, 0.0f}, {15.0f, 2.5f, 0.0f}};
    record->m_pages.push_back(page);
    record->m_hCommand = {0, 0, 1, 0, 0};
    list->m_records.resize(2);
    list->m_records[1] = std::move(record);
  }
  if (auto* hint = dynamic_cast<CObjectsInterfaceHint*>(o)) {
    hint->m_nHintButton = 0, hint->m_nHelpButton = 1, hint->m_nHintEffect = 2;
    hint->m_nEffectState = HINT_EFFECT_FADING_OUT;
    hint->m_fEffectTime = 0.25f;
    hint->m_strTestFunction = "CanHint";
    hint->m_strHintPopup = "help";
    hint->m_nHintedObject = 1, hint->m_nHintedElement = 3;
  }
  if (auto* effects = dynamic_cast<CObjectsInterfaceEffects*>(o)) effects->m_nTemplateElement = 2;
  return fuzz::ClassInput(kind, o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ObjectsHeadless* headless = [] {
    auto* h = new fuzz::ObjectsHeadless();
    fuzz::WriteSeed(Seed(h->s, fuzz::SeedClass(kClasses)));
    return h;
  }();
  fuzz::RoundTripClassInput(headless->s, data, size, kClasses, kItems, Make);
  return 0;
}
