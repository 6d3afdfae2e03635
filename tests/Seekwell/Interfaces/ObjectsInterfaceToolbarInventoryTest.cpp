// The inventory toolbar: six slots in a row inside its bounding box, items added and removed
// with their fades, counts used up by drops, its keys and queries, its saved state (refused
// when damaged) and the script functions that fill and empty it.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Managers/CommandList.h"
#include "Managers/DragDropManager.h"
#include "Managers/SurroundManager.h"
#include "Managers/FadeManager.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ObjectsFixture.h"
#include "World/SeekwellWorld.h"
#include "Seekwell/ChunkFile.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
// Elements: 0 the box, 1 previous, 2 next, 3.. the items to hold.
constexpr u32 kBox = 0, kFirstItem = 3, kItems = 7;

// What the inventory draws over its elements: the items drawn at half opacity (with their drag
// offset at that moment) and the texts.
struct FaintCopy {
  u32 item;
  f32 offsetX, offsetY;
  bool operator==(const FaintCopy&) const = default;
};
struct DrawnText {
  std::u16string text;
  f32 x, y, size, lineHeight;
  u32 colour, flags;
  bool operator==(const DrawnText&) const = default;
};

class RecordingInventory : public CObjectsInterfaceToolbarInventory {
 public:
  using CObjectsInterfaceToolbarInventory::CObjectsInterfaceToolbarInventory;
  // The element under a point is the point's x (a negative x is on none).
  i32 PickElement(f32 x, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (x < 0.0f) return ERR_FAILED;
    *pick = {m_nIndex, static_cast<u32>(x), 0, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  i32 HitTestPick(f32 x, f32, PickRecord* pick) override {
    return x >= 0.0f && static_cast<u32>(x) == pick->m_nElement ? 0 : ERR_FAILED;
  }
  i32 UpdateAndDrawElement(u32 item, f32 alpha) override {
    if (alpha == 0.5f) faint.push_back({item, GetElement(item)->m_vDragOffset[0], GetElement(item)->m_vDragOffset[1]});
    return CObjectsInterfaceToolbarInventory::UpdateAndDrawElement(item, alpha);
  }
  std::vector<FaintCopy> faint;
};

class RecordingFont : public CLumenFont {
 public:
  explicit RecordingFont(CSharedInfos* s) : CLumenFont(s) {}
  vec3* DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32, u32 flags, u32 colour, f32 size, f32 lineHeight,
                 const f32*, const void*, u32) override {
    drawn.push_back({std::u16string(text), x, y, size, lineHeight, colour, flags});
    *out = vec3{x, y, 0.0f};
    return out;
  }
  std::vector<DrawnText> drawn;
};

class CountingSounds : public CSurroundManager {
 public:
  using CSurroundManager::CSurroundManager;
  i32 PlayDefaultClickSound() override {
    ++clicks;
    return 0;
  }
  u32 clicks = 0;
};

class InventoryTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UseDesignViews();
    ObjectDescription desc;
    desc.name = "inventory";
    desc.chapters = {1};
    desc.positions = {{0.0f, 0.0f, 0.0f, ""}};
    desc.items = {QuadItem("box", 400.0f, 700.0f, 600.0f, 100.0f, 0), QuadItem("prev", 50.0f, 700.0f, 40.0f, 40.0f, 1),
                  QuadItem("next", 750.0f, 700.0f, 40.0f, 40.0f, 2)};
    for (u32 i = 0; i < kItems; ++i) {
      desc.items.push_back(QuadItem("thing" + std::to_string(i), 0.0f, 0.0f, 50.0f, 50.0f, kFirstItem + i));
    }
    const std::string script =
        "function take() { _onAddInventoryItems(\"thing0\", 2); return 1; }\n"
        "function give() { _onRemoveInventoryItems(\"thing0\"); return 1; }\n";
    std::vector<PackerEntry> files = ObjectFiles(0, desc, nullptr, {script});
    for (PackerEntry& file : ObjectFiles(1, SimpleObject(1, "shelf"))) files.push_back(std::move(file));
    UsePacker(files);
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 2;
    world.m_pObjectsManager = &manager;
    ASSERT_EQ(fades.Load(), 0);
    world.m_pFadeManager = &fades;
    inventory = Make();
    manager.m_ppObjects[0] = inventory;
  }
  void TearDown() override {
    fades.Release();
    world.m_pFadeManager = nullptr;
    manager.m_ppObjects[0] = manager.m_ppObjects[1] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }
  // A loaded, laid-out inventory whose three toolbar elements are set.
  CObjectsInterfaceToolbarInventory* Make() {
    objects.push_back(std::make_unique<RecordingInventory>(s, 0, 0));
    auto* made = static_cast<CObjectsInterfaceToolbarInventory*>(objects.back().get());
    EXPECT_EQ(made->m_nType, 268u);
    EXPECT_EQ(made->Load(), 0);
    EXPECT_EQ(made->m_nSlotCount, INVENTORY_SLOT_COUNT);
    EXPECT_EQ(ReadElementFile(made, 0), 0);
    EXPECT_EQ(made->LoadReleaseModel(0), 0);
    EXPECT_EQ(made->CheckParameters(), ERR_FAILED);
    made->m_nBoundingBox = kBox;
    made->m_nPrevButton = 1;
    made->m_nNextButton = 2;
    EXPECT_EQ(made->CheckParameters(), 0);
    return made;
  }
  u32 Item(u32 i) const { return kFirstItem + i; }
  u32 ParentWord(u32 item) { return inventory->m_pMesh->m_pIndex->GetEntry(item)->nLink; }
  std::vector<u32> SlotItems() const {
    std::vector<u32> items;
    for (u32 i = 0; i < inventory->m_nSlotCount; ++i) items.push_back(inventory->m_pSlots[i].m_nItem);
    return items;
  }
  i32 CallScript(i32 (CObjectsBase::*method)(ScriptHostCall*), const char* list, u32 count = 1) {
    ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString(list)};
    words[1] = count;
    ScriptHostCall call{};
    call.args = words;
    call.argCount = 2;
    return (inventory->*method)(&call);
  }
  static std::vector<u8> Save(CObjectsBase* object) {
    return SavedObjectFile(object);
  }
  static i32 Load(CObjectsBase* object, const std::vector<u8>& file) {
    return LoadObjectFile(object, file);
  }

  CObjectsManager manager{world.m_pSharedInfos};
  CFadeManager fades{world.m_pSharedInfos};
  CObjectsInterfaceToolbarInventory* inventory = nullptr;
};

// Six cells of equal width across the box, left to right, centred on its height.
TEST_F(InventoryTest, SlotsFormOneRowAcrossTheBox) {
  EXPECT_FLOAT_EQ(inventory->m_fCellWidth, 100.0f);
  EXPECT_FLOAT_EQ(inventory->m_fCellHeight, 100.0f);
  for (u32 i = 0; i < INVENTORY_SLOT_COUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(inventory->m_pSlots[i].m_nItem, kNone);
    EXPECT_EQ(inventory->m_pSlots[i].m_nCount, 0u);
    EXPECT_FLOAT_EQ(inventory->m_pSlots[i].m_fX, 100.0f + 100.0f * static_cast<f32>(i) + 50.0f);
    EXPECT_FLOAT_EQ(inventory->m_pSlots[i].m_fY, 700.0f);
  }
}

// Reading the element file again empties every slot; the slots keep their place in the box.
TEST_F(InventoryTest, ReloadEmptiesTheSlots) {
  ASSERT_EQ(inventory->AddInventoryItems(Item(0), 2), 0);
  ASSERT_EQ(inventory->AddInventoryItems(Item(1), 1), 0);
  ASSERT_EQ(inventory->ReloadElementInfos(), 0);
  EXPECT_EQ(SlotItems(), std::vector<u32>(INVENTORY_SLOT_COUNT, kNone));
  EXPECT_EQ(inventory->m_pSlots[0].m_nCount, 0u);
  EXPECT_FLOAT_EQ(inventory->m_pSlots[1].m_fX, 250.0f);
  ASSERT_EQ(inventory->AddInventoryItems(Item(2), 1), 0);
  EXPECT_FLOAT_EQ(inventory->GetElement(Item(2))->m_pPositions[0].x, 150.0f);
}

// An added item is held by the box, unlocked and fades in; a removed one is consumed, locked
// and fades out; the freed slot is the next one filled; a seventh item finds no slot.
TEST_F(InventoryTest, AddAndRemoveKeepSlotOrder) {
  inventory->GetElement(Item(0))->m_nState = ITEM_LOCKED | ITEM_DRAGGABLE;
  ASSERT_EQ(inventory->AddInventoryItems(Item(0), 1), 0);
  ElementInfo* first = inventory->GetElement(Item(0));
  EXPECT_EQ(first->m_nState, static_cast<u32>(ITEM_DRAGGABLE));
  EXPECT_EQ(ParentWord(Item(0)), kBox);
  EXPECT_FLOAT_EQ(first->m_pPositions[0].x, 150.0f);
  EXPECT_NE(first->m_nFadeHandle, 0u);
  ASSERT_EQ(inventory->AddInventoryItems(Item(1), 1), 0);
  // The same item again takes a second slot.
  ASSERT_EQ(inventory->AddInventoryItems(Item(0), 2), 0);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), Item(1), Item(0), kNone, kNone, kNone}));
  EXPECT_EQ(inventory->m_pSlots[2].m_nCount, 2u);

  ASSERT_EQ(inventory->RemoveInventoryItem(Item(0)), 0);
  EXPECT_EQ(first->m_nState & (ITEM_CONSUMED | ITEM_LOCKED), static_cast<u32>(ITEM_CONSUMED | ITEM_LOCKED));
  EXPECT_NE(first->m_nFadeHandle, 0u);
  EXPECT_EQ(inventory->RemoveInventoryItem(Item(5)), ERR_FAILED);
  ASSERT_EQ(inventory->AddInventoryItems(Item(2), 1), 0);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(2), Item(1), Item(0), kNone, kNone, kNone}));

  for (u32 i = 3; i < 6; ++i) ASSERT_EQ(inventory->AddInventoryItems(Item(i), 1), 0);
  const std::vector<u32> full = SlotItems();
  EXPECT_EQ(inventory->AddInventoryItems(Item(6), 1), ERR_FAILED);
  EXPECT_EQ(SlotItems(), full);
  EXPECT_EQ(inventory->AddInventoryItems(kItems + kFirstItem, 1), ERR_FAILED);
}

// Each consuming drop takes one; the item stays (ERR_FAILED to the drop manager) until the last,
// which frees the slot and locks the item. A count of 0 or a negative one counts as one.
TEST_F(InventoryTest, DropsUseTheCountUp) {
  const struct {
    u32 count;
    u32 stored;
  } cases[] = {{3, 3}, {1, 1}, {0, 1}, {0xFFFFFFFFu, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ASSERT_EQ(inventory->AddInventoryItems(Item(0), c.count), 0);
    EXPECT_EQ(inventory->m_pSlots[0].m_nCount, c.stored);
    for (u32 left = c.stored; left > 1; --left) {
      EXPECT_EQ(inventory->OnItemUsed(Item(0)), ERR_FAILED);
      EXPECT_EQ(inventory->m_pSlots[0].m_nItem, Item(0));
      EXPECT_EQ(inventory->m_pSlots[0].m_nCount, left - 1);
    }
    EXPECT_EQ(inventory->OnItemUsed(Item(0)), 0);
    EXPECT_EQ(inventory->m_pSlots[0].m_nItem, kNone);
    EXPECT_EQ(inventory->m_pSlots[0].m_nCount, 0u);
    EXPECT_NE(inventory->GetElement(Item(0))->m_nState & ITEM_LOCKED, 0u);
    EXPECT_EQ(inventory->OnItemUsed(Item(0)), ERR_FAILED);
  }
}

// The drag and drop manager hands every accepted drop of an inventory item to the inventory:
// the item goes back while some remain and is used up with the last.
TEST_F(InventoryTest, DropsThroughTheDropManager) {
  CDragDropManager drops(s);
  ASSERT_EQ(drops.Load(), 0);
  world.m_pDragDropManager = &drops;
  ASSERT_EQ(inventory->AddInventoryItems(Item(0), 3), 0);
  const DropTargetItem target = {0, Item(6)};
  ASSERT_EQ(drops.SetItemDroppable(0, "thing0", &target, 1, "none", nullptr, nullptr), 0);
  const u32 rule = drops.FindRule(0, Item(0));
  ASSERT_NE(rule, 0u);
  for (const i32 expected : {ERR_FAILED, ERR_FAILED, 0}) {
    DropMatch match{};
    match.m_target = {0, Item(6), 0, 0.0f, 0.0f, 0.0f};
    match.m_nRule = rule - 1;
    EXPECT_EQ(drops.ApplyDrop(0, Item(0), &match), expected);
  }
  EXPECT_EQ(inventory->m_pSlots[0].m_nItem, kNone);
  EXPECT_NE(inventory->GetElement(Item(0))->m_nState & ITEM_LOCKED, 0u);
  drops.Release();
  world.m_pDragDropManager = nullptr;
}

// The toolbar keys; other keys naming an element are accepted; the queries answer the same
// whatever the contents.
TEST_F(InventoryTest, KeysAndQueries) {
  const struct {
    const char* key;
    const char* value;
    i32 result;
  } keys[] = {{"toolbar_click_prev", "next", SCRIPT_DONE},
              {"anything", "box", SCRIPT_DONE},
              {"anything", "lid", ERR_FAILED},
              {"toolbar_boundingbox", "lid", ERR_FAILED}};
  for (const auto& c : keys) {
    SCOPED_TRACE(c.key);
    ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString(c.key), ScriptWordFromString(c.value)};
    ScriptHostCall call{};
    call.args = words;
    call.argCount = 2;
    EXPECT_EQ(inventory->setObjectParameters(&call), c.result);
  }
  EXPECT_EQ(inventory->m_nPrevButton, 2u);
  EXPECT_EQ(inventory->m_nBoundingBox, kBox);
  for (bool full : {false, true}) {
    if (full) ASSERT_EQ(inventory->AddInventoryItems(Item(0), 2), 0);
    const struct {
      const char* query;
      i32 result;
    } queries[] = {{"is_empty", SCRIPT_DONE}, {"is_prev_next", SCRIPT_DONE_NOVALUE}, {"is_full", ERR_FAILED}};
    for (const auto& q : queries) {
      ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString(q.query)};
      ScriptHostCall call{};
      call.args = words;
      call.argCount = 1;
      EXPECT_EQ(inventory->getObjectParameters(&call), q.result) << q.query;
    }
  }
}

// The slots come back with the state; a damaged state is refused and keeps the slots.
TEST_F(InventoryTest, SavedSlots) {
  ASSERT_EQ(inventory->AddInventoryItems(Item(4), 3), 0);
  ASSERT_EQ(inventory->AddInventoryItems(Item(2), 1), 0);
  const std::vector<u8> file = Save(inventory);
  CObjectsInterfaceToolbarInventory* restored = Make();
  ASSERT_EQ(Load(restored, file), 0);
  for (u32 i = 0; i < INVENTORY_SLOT_COUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(&restored->m_pSlots[i], &inventory->m_pSlots[i], sizeof(InventorySlot)), 0);
  }
  EXPECT_FLOAT_EQ(restored->m_fCellWidth, 100.0f);

  // The slot table ends 8 bytes before the chunk's data: count, then 6 x 20 bytes.
  u32 dataLength = 0;
  std::memcpy(&dataLength, file.data() + 16, 4);
  const size_t count = UTILS_CHUNK_HEADER_SIZE + dataLength - 8 - 6 * 20 - 4;
  const size_t slot0 = count + 4, slot2 = count + 4 + 2 * 20;
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const struct {
    const char* name;
    size_t at;
    u32 word;
  } damaged[] = {
      {"slot count 7", count, 7},
      {"slot count huge", count, 0x40000000u},
      {"item beyond the object", slot0, kFirstItem + kItems},
      {"the box as an item", slot0, kBox},
      {"held item without a count", slot0 + 4, 0},
      {"free slot with a count", slot2 + 4, 2},
      {"position not a number", slot0 + 8, std::bit_cast<u32>(nan)},
      {"cell width not a number", count + 4 + 6 * 20, std::bit_cast<u32>(nan)},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    std::vector<u8> broken = file;
    std::memcpy(broken.data() + d.at, &d.word, 4);
    restored->m_pSlots[0].m_nItem = Item(6);
    EXPECT_EQ(Load(restored, broken), ERR_FAILED);
    EXPECT_EQ(restored->m_pSlots[0].m_nItem, Item(6));
  }
  std::vector<u8> shortFile = file;
  u32 shorter = dataLength - 4;
  std::memcpy(shortFile.data() + 16, &shorter, 4);
  shortFile.resize(shortFile.size() - 4);
  EXPECT_EQ(Load(restored, shortFile), ERR_FAILED);
}

// A save loaded where the box is smaller or larger (another screen, another object file) lays
// the slots out in the box of now and puts the held items back into them, under the box.
TEST_F(InventoryTest, LoadFollowsTheCurrentBox) {
  ASSERT_EQ(inventory->AddInventoryItems(Item(0), 2), 0);
  ASSERT_EQ(inventory->AddInventoryItems(Item(1), 1), 0);
  ASSERT_EQ(inventory->RemoveInventoryItem(Item(0)), 0);
  const std::vector<u8> file = Save(inventory);
  for (f32 width : {300.0f, 900.0f}) {
    SCOPED_TRACE(width);
    CObjectsInterfaceToolbarInventory* restored = Make();
    ElementInfo* box = restored->GetElement(kBox);
    box->m_rcDesign[0] = -width * 0.5f;
    box->m_rcDesign[2] = width * 0.5f;
    ASSERT_EQ(Load(restored, file), 0);
    const f32 cell = width / 6.0f;
    EXPECT_FLOAT_EQ(restored->m_fCellWidth, cell);
    EXPECT_EQ(restored->m_pSlots[1].m_nItem, Item(1));
    for (u32 i = 0; i < INVENTORY_SLOT_COUNT; ++i) {
      EXPECT_FLOAT_EQ(restored->m_pSlots[i].m_fX, 400.0f - width * 0.5f + cell * (static_cast<f32>(i) + 0.5f)) << i;
    }
    EXPECT_FLOAT_EQ(restored->GetElement(Item(1))->m_pPositions[0].x, restored->m_pSlots[1].m_fX);
    EXPECT_EQ(restored->m_pMesh->m_pIndex->GetEntry(Item(1))->nLink, kBox);
    EXPECT_FLOAT_EQ(restored->GetElement(Item(0))->m_pPositions[0].x, 0.0f);
  }
}

// A slot holding two or more shows "%d x " at its lower-left corner, raised by the text height,
// in the inventory's font size and colour; the pressed item, or the one sliding back, leaves a
// faint copy in its slot while its drag offset is kept for its own drawing.
TEST_F(InventoryTest, DrawsCountsAndTheFaintCopy) {
  RecordingFont font(s);
  world.m_pFont = &font;
  ex->m_fTextScale = 2.0f;
  ex->m_fonts.inventorySize = {10.0f, 12.0f};
  ex->m_fonts.nInventoryColor = 0xFF112233u;
  CDragDropManager drops(s);
  world.m_pDragDropManager = &drops;
  auto* recording = static_cast<RecordingInventory*>(inventory);
  ASSERT_EQ(inventory->AddInventoryItems(Item(0), 3), 0);
  ASSERT_EQ(inventory->AddInventoryItems(Item(1), 1), 0);
  ASSERT_EQ(inventory->AddInventoryItems(Item(2), 12), 0);
  engine->BeginScene();
  inventory->Draw();
  const f32 y = 750.0f - 24.0f;
  EXPECT_EQ(font.drawn, (std::vector<DrawnText>{{u"3 x ", 100.0f, y, 20.0f, 24.0f, 0xFF112233u, 0},
                                                {u"12 x ", 300.0f, y, 20.0f, 24.0f, 0xFF112233u, 0}}));
  EXPECT_TRUE(recording->faint.empty());

  ElementInfo* dragged = inventory->GetElement(Item(1));
  dragged->m_vDragOffset[0] = 40.0f;
  dragged->m_vDragOffset[1] = -30.0f;
  inventory->m_nPressedElement = static_cast<i32>(Item(1));
  inventory->Draw();
  EXPECT_EQ(recording->faint, (std::vector<FaintCopy>{{Item(1), 0.0f, 0.0f}}));
  EXPECT_FLOAT_EQ(dragged->m_vDragOffset[0], 40.0f);
  EXPECT_FLOAT_EQ(dragged->m_vDragOffset[1], -30.0f);

  recording->faint.clear();
  inventory->m_nPressedElement = -1;
  drops.m_nBackObject = 0;
  drops.m_nBackItem = static_cast<i32>(Item(2));
  inventory->Draw();
  EXPECT_EQ(recording->faint, (std::vector<FaintCopy>{{Item(2), 0.0f, 0.0f}}));
  recording->faint.clear();
  drops.m_nBackObject = 1;
  inventory->Draw();
  EXPECT_TRUE(recording->faint.empty());

  drops.m_nBackObject = drops.m_nBackItem = -1;
  world.m_pDragDropManager = nullptr;
  world.m_pFont = nullptr;
}

// The previous and next buttons only sound (the inventory has no pages); a release away from
// the press, or on no element, does nothing.
TEST_F(InventoryTest, ButtonsOnlySound) {
  CountingSounds sounds(s);
  world.m_pSurroundManager = &sounds;
  const struct {
    const char* name;
    f32 press, release;
    i32 result;
    u32 clicks;
  } cases[] = {
      {"previous", 1.0f, 1.0f, 0, 1},
      {"next", 2.0f, 2.0f, 0, 1},
      {"pressed elsewhere", 0.0f, 2.0f, 0, 0},
      {"on no element", 1.0f, -1.0f, ERR_FAILED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sounds.clicks = 0;
    s->m_fMouseDownX = c.press;
    EXPECT_EQ(inventory->OnClick(c.release, 0.0f, 0), c.result);
    EXPECT_EQ(sounds.clicks, c.clicks);
  }
  world.m_pSurroundManager = nullptr;
}

// The waiting forms suspend the script on the fade manager's list once the items are in or
// out; a refused call does not wait.
TEST_F(InventoryTest, WaitingFormsWaitForTheFades) {
  ASSERT_EQ(commands.Load(), 0);
  ASSERT_EQ(inventory->LoadReleaseScripts(0, 0), 0);
  inventory->m_bScriptActive = 1;
  ASSERT_NE(fades.m_pCommands, nullptr);
  EXPECT_EQ(inventory->CallScriptFunction("give", 0x0FFFFFDF, 0, nullptr, 0), ERR_FAILED);
  EXPECT_EQ(fades.m_pCommands->m_nHandles, 0u);
  EXPECT_EQ(inventory->CallScriptFunction("take", 0x0FFFFFDF, 0, nullptr, 0), SCRIPT_SUSPEND);
  EXPECT_EQ(SlotItems()[0], Item(0));
  EXPECT_EQ(inventory->m_pSlots[0].m_nCount, 2u);
  EXPECT_EQ(fades.m_pCommands->m_nHandles, 1u);
}

// The element chunks of the profile, as the profile writer makes them.
std::vector<u8> SaveElements(CObjectsBase* object) {
  return WrittenObjectChunk([object](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
    return object->SaveElementsToProfile(tree, chunk);
  });
}

i32 LoadElements(CObjectsBase* object, const std::vector<u8>& file) {
  return ReadObjectChunk(file, [object](CUtilsStreamChunk* chunk) { return object->LoadElementsFromProfile(chunk); });
}

// A held item's place under the box comes back with its element state; a parent that is the
// item itself or no element of the object is refused.
TEST_F(InventoryTest, SavedParentWords) {
  ASSERT_EQ(inventory->AddInventoryItems(Item(2), 1), 0);
  const std::vector<u8> file = SaveElements(inventory);
  CObjectsInterfaceToolbarInventory* restored = Make();
  ASSERT_EQ(LoadElements(restored, file), 0);
  for (u32 i = 0; i < inventory->m_nElementCount; ++i) {
    EXPECT_EQ(restored->m_pMesh->m_pIndex->GetEntry(i)->nLink, i == Item(2) ? kBox : kNone) << i;
  }

  // Find the held item's word: the only saved word equal to the box index that turns into a
  // refusal when it names the item itself.
  const u32 bad[] = {Item(2), kFirstItem + kItems, 0xFFFFFFFEu};
  bool found = false;
  for (size_t at = 0; at + 4 <= file.size() && !found; ++at) {
    u32 word = 0;
    std::memcpy(&word, file.data() + at, 4);
    if (word != kBox) continue;
    std::vector<u8> broken = file;
    std::memcpy(broken.data() + at, &bad[0], 4);
    CObjectsInterfaceToolbarInventory* probe = Make();
    if (LoadElements(probe, broken) != ERR_FAILED) continue;
    found = true;
    for (u32 b : bad) {
      SCOPED_TRACE(b);
      std::memcpy(broken.data() + at, &b, 4);
      EXPECT_EQ(LoadElements(Make(), broken), ERR_FAILED);
    }
  }
  EXPECT_TRUE(found);
}

// The script functions fill and empty the construction's inventory: shown items only, items of
// the inventory object only, the first refusal ends the call and keeps what was done.
TEST_F(InventoryTest, ScriptFunctions) {
  inventory->GetElement(Item(1))->m_bHidden = 1;
  EXPECT_EQ(CallScript(&CObjectsBase::onAddInventoryItems, "thing0, thing1, thing2", 2), SCRIPT_DONE);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), Item(2), kNone, kNone, kNone, kNone}));
  EXPECT_EQ(inventory->m_pSlots[1].m_nCount, 2u);
  // A count of 0 adds nothing.
  for (auto function : {&CObjectsBase::onAddInventoryItems, &CObjectsBase::_onAddInventoryItems})
    EXPECT_EQ(CallScript(function, "thing3", 0), ERR_FAILED);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), Item(2), kNone, kNone, kNone, kNone}));
  EXPECT_EQ(CallScript(&CObjectsBase::onAddInventoryItems, "thing3, thing4, thing5, thing6, thing0"), ERR_FAILED);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), Item(2), Item(3), Item(4), Item(5), Item(6)}));
  EXPECT_EQ(CallScript(&CObjectsBase::onRemoveInventoryItems, "thing2, thing3"), SCRIPT_DONE);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), kNone, kNone, Item(4), Item(5), Item(6)}));
  EXPECT_EQ(CallScript(&CObjectsBase::onRemoveInventoryItems, "thing4, thing2, thing5"), ERR_FAILED);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), kNone, kNone, kNone, Item(5), Item(6)}));
  CObjectsBase* shelf = MakeObject(1);
  ASSERT_EQ(ReadElementFile(shelf, 1), 0);
  manager.m_ppObjects[1] = shelf;
  EXPECT_EQ(CallScript(&CObjectsBase::onAddInventoryItems, "thing1, @OBJ002@item0"), ERR_FAILED);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), kNone, kNone, kNone, Item(5), Item(6)}));

  // Without a loaded inventory in the construction nothing is done.
  manager.m_ppObjects[0] = nullptr;
  EXPECT_EQ(CallScript(&CObjectsBase::onAddInventoryItems, "thing3"), ERR_FAILED);
  EXPECT_EQ(CallScript(&CObjectsBase::_onRemoveInventoryItems, "thing0"), ERR_FAILED);
  EXPECT_EQ(SlotItems(), (std::vector<u32>{Item(0), kNone, kNone, kNone, Item(5), Item(6)}));
}

}  // namespace
