// The items-list toolbar: lists built by "_onToolbarList" and laid out in the box, clicks on
// listed items through the list's command, the tick, the fades of names going out and coming
// in, paging, the resumption of the waiting script, and the saved state (refused when it does
// not hold together).
#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Kest/ScriptStatus.h"
#include "Managers/CommandList.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/FadeManager.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"

namespace {

constexpr u32 kNoListEntry = 0xFFFFFFFFu;
constexpr u32 kLevelItems = 16;
// Elements of the list object.
constexpr u32 kListBox = 0, kPrev = 1, kNext = 2, kCheck = 3;

class ItemsListFont : public CLumenFont {
 public:
  explicit ItemsListFont(CSharedInfos* s) : CLumenFont(s) {}
  vec3* DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32, u32, u32 colour, f32 size, f32 lineHeight,
                 const f32*, const void*, u32) override {
    drawn.push_back({std::u16string(text), x, y, colour, size, lineHeight});
    *out = vec3{x, y, 0.0f};
    return out;
  }
  // A text is as wide as its glyphs.
  vec3* MeasureText(vec3* out, const wchar* text, f32 size, f32 lineHeight) override {
    *out = vec3{size * static_cast<f32>(std::u16string(text).size()), lineHeight, 0.0f};
    return out;
  }
  struct Text {
    std::u16string text;
    f32 x, y;
    u32 colour;
    f32 size, lineHeight;
  };
  std::vector<Text> drawn;
};

// The element under a point is the point's x.
class PickingList : public CObjectsInterfaceToolbarItemsList {
 public:
  using CObjectsInterfaceToolbarItemsList::CObjectsInterfaceToolbarItemsList;
  i32 PickElement(f32 x, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    *pick = {m_nIndex, static_cast<u32>(x), 0, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  i32 HitTestPick(f32, f32, PickRecord*) override { return 0; }
};

// "item0,item1,..." for items first..first+count-1.
std::string Names(u32 first, u32 count) {
  std::string list;
  for (u32 i = first; i < first + count; ++i) list += (list.empty() ? "item" : ",item") + std::to_string(i);
  return list;
}

// Object 0 is the current level with items item0..item15, object 1 the items list (box 400 x 60
// at the bottom: a 3 x 4 grid of 100 x 20 cells).
class ItemsListTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    ASSERT_EQ(commands.Load(), 0);
    s->m_dFrameFactor = 1.0;
    ex->m_fonts.toolbarSize = {10.0f, 20.0f};
    ex->m_fTextScale = 1.0f;
    ex->m_fonts.nToolbarColor = 0xFF102030u;
    ex->m_fonts.nToolbarDroppableColor = 0xFF405060u;
    std::vector<PackerEntry> files = ObjectFiles(1, ListObject());
    // Object 2: the same list whose check mark plays an animation.
    std::vector<ModifierSlots> slots(4);
    slots[kCheck][MODIFIER_POSITION] = MakeSampleModifier(MODIFIER_POSITION);
    for (PackerEntry& file : ObjectFiles(2, ListObject(), &slots)) files.push_back(std::move(file));
    packed.insert(packed.end(), files.begin(), files.end());
    std::vector<LevelItem> items;
    for (u32 i = 0; i < kLevelItems; ++i) items.push_back({"item" + std::to_string(i), 0, 0, 50, 50});
    level = MakeLevel<CObjectsLevel>(0, items, kScript);
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 2;
    manager.m_ppObjects[0] = level;
    manager.m_pCurrentLevel = level;
    world.m_pObjectsManager = &manager;
    ASSERT_EQ(fades.Load(), 0);
    world.m_pFadeManager = &fades;
    world.m_pFont = &font;
    list = NewList();
    manager.m_ppObjects[1] = list;
  }
  void TearDown() override {
    world.m_pFont = nullptr;
    fades.Release();
    world.m_pFadeManager = nullptr;
    manager.m_ppObjects[0] = manager.m_ppObjects[1] = nullptr;  // the fixture's own
    manager.m_pCurrentLevel = nullptr;
    manager.Release();
    world.m_pObjectsManager = nullptr;
    LevelHarness::TearDown();
  }

  static constexpr const char* kScript =
      "export var step = 0;\n"
      "function OnStart() { return 1; }\n"
      "function three() { _onToolbarList(\"item0,item1,item2\", \"\", \"\"); step = step + 1; return 1; }\n";

  static ObjectDescription ListObject() {
    ObjectDescription desc;
    desc.name = "list";
    desc.chapters = {1};
    desc.positions = {{0.0f, 0.0f, 0.0f, ""}};
    desc.items = {QuadItem("box", 400.0f, 700.0f, 400.0f, 60.0f, 0), QuadItem("prev", 150.0f, 700.0f, 40.0f, 40.0f, 1),
                  QuadItem("next", 650.0f, 700.0f, 40.0f, 40.0f, 2), QuadItem("check", 0.0f, 0.0f, 16.0f, 16.0f, 3)};
    return desc;
  }

  // A loaded list object with its four elements named.
  CObjectsInterfaceToolbarItemsList* NewList(u32 index = 1) {
    objects.push_back(std::make_unique<PickingList>(s, index, 0));
    auto* made = static_cast<CObjectsInterfaceToolbarItemsList*>(objects.back().get());
    EXPECT_EQ(made->m_nType, 267u);
    EXPECT_EQ(made->Load(), 0);
    EXPECT_EQ(ReadElementFile(made, index), 0);
    EXPECT_EQ(made->LoadReleaseModel(index), 0);
    levelObjects.push_back(made);  // completions of the list's command reach it
    for (const auto& [key, value] : {std::pair{"toolbar_boundingbox", "box"}, {"toolbar_click_prev", "prev"},
                                     {"toolbar_click_next", "next"}}) {
      EXPECT_EQ(made->LoadEventsFromParam(key, value), SCRIPT_DONE);
    }
    EXPECT_EQ(made->CheckParameters(), ERR_FAILED);  // no check mark yet
    EXPECT_EQ(made->LoadEventsFromParam("toolbar_check_mark", "check"), SCRIPT_DONE);
    EXPECT_EQ(made->CheckParameters(), 0);
    return made;
  }

  i32 MakeList(const std::string& items, const char* options, const std::string& extras = "") {
    return CallHostFunction(level, &CObjectsBase::_onToolbarList, {items.c_str(), extras.c_str(), options}, 7);
  }
  ToolbarItemsListRecord* Record() { return list->GetRecord(0); }
  // A click on a level item, as the pointer code reports it to the item's waiters.
  void Click(u32 item) {
    CCommandList* waiters = level->m_ppItemClickedWaiters ? level->m_ppItemClickedWaiters[item] : nullptr;
    if (waiters) waiters->CompleteAll(1, level->m_nIndex, item);
  }
  i32 Query(const char* query) { return CallHostFunction(list, &CObjectsBase::getObjectParameters, {query}); }
  // One frame of the toolbar.
  void Frame() {
    scripts.Update();
    fades.Update();
    list->Update();
    engine->BeginScene();
    font.drawn.clear();
    list->Draw();
  }
  u32 State(u32 entry) { return Record()->m_entries[entry].m_nState; }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const auto& t : font.drawn) texts.push_back(t.text);
    return texts;
  }
  u32 Flags(u32 item) { return level->GetElement(item)->m_nState; }

  CObjectsManager manager{world.m_pSharedInfos};
  CFadeManager fades{world.m_pSharedInfos};
  ItemsListFont font{world.m_pSharedInfos};
  CObjectsBase* level = nullptr;
  CObjectsInterfaceToolbarItemsList* list = nullptr;
};

// The layouts and answers of the usual lists; an empty list is never drawn and its buttons do
// nothing harmful.
TEST_F(ItemsListTest, ListsAndTheirLayouts) {
  struct Case {
    const char* name;
    u32 items;
    const char* options;
    bool hidden;  // every item hidden first
    i32 answer;
    u32 rows, columns;
    std::vector<u32> pageCounts;
    u32 consumed;  // items waiting for a place
    i32 isEmpty, isPrevNext;
  };
  const Case cases[] = {
      {"five in 3 x 4", 5, "", false, SCRIPT_SUSPEND, 2, 3, {5}, 0, SCRIPT_DONE_NOVALUE, SCRIPT_DONE_NOVALUE},
      {"fourteen, one page", 14, "", false, SCRIPT_SUSPEND, 3, 4, {12}, 2, SCRIPT_DONE_NOVALUE, SCRIPT_DONE_NOVALUE},
      {"fourteen, pages", 14, "enable_multi_page", false, SCRIPT_SUSPEND, 3, 4, {12, 2}, 0, SCRIPT_DONE_NOVALUE,
       SCRIPT_DONE},
      {"all hidden", 4, "", true, SCRIPT_DONE, 0, 0, {}, 0, SCRIPT_DONE, SCRIPT_DONE_NOVALUE},
      {"nothing listed", 0, "random", false, SCRIPT_DONE, 0, 0, {}, 0, SCRIPT_DONE, SCRIPT_DONE_NOVALUE},
  };
  EXPECT_EQ(Query("is_prev_next"), ERR_FAILED);  // no list yet
  EXPECT_EQ(Query("is_empty"), SCRIPT_DONE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 i = 0; i < kLevelItems; ++i) {
      level->GetElement(i)->m_nState = c.hidden ? ITEM_HIDDEN : ITEM_CLICKABLE;
    }
    EXPECT_EQ(MakeList(Names(0, c.items), c.options), c.answer);
    ToolbarItemsListRecord* record = Record();
    ASSERT_NE(record, nullptr);
    std::vector<u32> counts;
    for (const ToolbarItemsPage& page : record->m_pages) {
      counts.push_back(static_cast<u32>(page.m_positions.size()));
      EXPECT_EQ(page.m_nRows, c.rows);
      EXPECT_EQ(page.m_nColumns, c.columns);
    }
    EXPECT_EQ(counts, c.pageCounts);
    u32 consumed = 0;
    for (u32 i = 0; i < c.items; ++i) consumed += (Flags(i) & ITEM_CONSUMED) ? 1 : 0;
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(Query("is_empty"), c.isEmpty);
    EXPECT_EQ(Query("is_prev_next"), c.isPrevNext);
    // Paging wraps round; a list without pages stays as it is.
    for (u32 click = 0; click < 3; ++click) {
      Frame();
      EXPECT_EQ(list->OnClick(static_cast<f32>(kNext), 0.0f, 0), 0);
      EXPECT_EQ(record->m_nCurrentPage, c.pageCounts.size() > 1 ? (click + 1) % c.pageCounts.size() : 0u);
    }
    EXPECT_EQ(list->OnClick(static_cast<f32>(kPrev), 0.0f, 0), 0);
    if (c.pageCounts.empty()) {
      for (u32 f = 0; f < 30; ++f) Frame();
      EXPECT_TRUE(font.drawn.empty());
    }
  }
}

// The first five cells of the 3 x 4 grid, row by row, centred in the box (400 x 60 at 400, 700).
TEST_F(ItemsListTest, CellsFillTheBoxRowByRow) {
  ASSERT_EQ(MakeList(Names(0, 14), ""), SCRIPT_SUSPEND);
  const ToolbarItemsPage& page = Record()->m_pages[0];
  EXPECT_FLOAT_EQ(page.m_fCellWidth, 100.0f);
  EXPECT_FLOAT_EQ(page.m_fCellHeight, 20.0f);
  const f32 expected[5][2] = {{250, 680}, {350, 680}, {450, 680}, {550, 680}, {250, 700}};
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(page.m_positions[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(page.m_positions[i].y, expected[i][1]) << i;
  }
  // Text sizes that give no number of lines are brought into the limits.
  ex->m_fonts.toolbarSize.fHeight = 0.0f;
  ASSERT_EQ(list->LayoutPages(Record()), 0);
  EXPECT_EQ(Record()->m_pages[0].m_nRows * Record()->m_pages[0].m_nColumns, 12u);
  ex->m_fTextScale = std::numeric_limits<f32>::quiet_NaN();
  ASSERT_EQ(list->LayoutPages(Record()), 0);
  EXPECT_EQ(Record()->m_pages[0].m_nRows, 1u);
  ex->m_fonts.toolbarSize.fHeight = 20.0f;
  ex->m_fTextScale = 1.0f;
  // A box lower than one line still holds one row.
  list->GetElement(kListBox)->m_rcDesign[1] = -2.0f;
  list->GetElement(kListBox)->m_rcDesign[3] = 2.0f;
  ASSERT_EQ(list->LayoutPages(Record()), 0);
  EXPECT_EQ(Record()->m_pages[0].m_nRows, 1u);
  EXPECT_EQ(Record()->m_pages[0].m_nColumns, 2u);
}

// Each name in its cell: the toolbar colour, the drop-target colour or the item's own, with the
// fade's alpha byte; a name wider than its cell shrinks to fit; a found one carries the check
// mark's picture in the check mark's colour.
TEST_F(ItemsListTest, NamesAreDrawnInTheirCells) {
  level->GetElement(1)->m_nState |= ITEM_DROP_TARGET;
  level->GetElement(2)->m_bTextColor = 1;
  level->GetElement(2)->m_nTextColor = 0xFF00FF00u;
  list->GetElement(kCheck)->m_nColor = 0x80FF0000u;
  ASSERT_EQ(MakeList(Names(0, 5), ""), SCRIPT_SUSPEND);  // 2 x 3 cells of 133.3 x 30
  Frame();
  const ToolbarItemsPage& page = Record()->m_pages[0];
  ASSERT_EQ(font.drawn.size(), 5u);
  const u32 colours[5] = {0xFF102030u, 0xFF405060u, 0xFF00FF00u, 0xFF102030u, 0xFF102030u};
  for (u32 p = 0; p < 5; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(font.drawn[p].text, u"item" + std::u16string(1, static_cast<char16_t>(u'0' + p)));
    EXPECT_FLOAT_EQ(font.drawn[p].x, page.m_positions[p].x);
    EXPECT_FLOAT_EQ(font.drawn[p].y, page.m_positions[p].y);
    EXPECT_EQ(font.drawn[p].colour, colours[p]);
    EXPECT_FLOAT_EQ(font.drawn[p].size, 10.0f);
  }
  ex->m_fonts.toolbarSize.fWidth = 40.0f;  // "item0" 200 wide in a cell of 133.3
  Frame();
  EXPECT_FLOAT_EQ(font.drawn[0].size, 40.0f * page.m_fCellWidth / 200.0f);
  EXPECT_FLOAT_EQ(font.drawn[0].lineHeight, 20.0f * page.m_fCellWidth / 200.0f);

  Click(3);
  Frame();
  Frame();
  u32 sprites = 0;
  for (const DrawRecordNULL& r : engine->Device()->drawLog) {
    if (r.pObject != list->m_pCheckSprite) continue;
    ++sprites;
    EXPECT_EQ(r.nColor, 0x80FF0000u);
    EXPECT_FLOAT_EQ(r.matWorld[12], page.m_positions[3].x);
    EXPECT_FLOAT_EQ(r.matWorld[13], page.m_positions[3].y);
  }
  EXPECT_EQ(sprites, 1u);
  list->m_nCheckMark = kNoListEntry;  // without a check mark, a found name is struck out
  Frame();
  EXPECT_EQ(font.drawn[3].text, u"---");
  list->m_nCheckMark = kCheck;
  // While a name fades in, its alpha byte follows.
  ASSERT_EQ(MakeList(Names(0, 14), ""), SCRIPT_SUSPEND);
  Click(Record()->m_entries[Record()->m_order[0]].m_nItem);
  for (u32 f = 0; f < 25; ++f) Frame();  // gone, and the next one coming in
  ASSERT_EQ(State(Record()->m_order[0]), ENTRY_APPEARING);
  const f32 alpha = Record()->m_entries[Record()->m_order[0]].m_fAlpha;
  EXPECT_EQ(font.drawn[0].colour >> 24, static_cast<u32>(alpha * 255.0f));
}

// An item with a text is listed by that text, the string its caption shows: the extra text's,
// past the item texts of the table. A text beyond the table shows as missing.
TEST_F(ItemsListTest, AnItemWithATextIsListedByItsCaptionsString) {
  auto* strings = new CStringsManager(s);
  ASSERT_EQ(strings->Load(), 0);
  for (const char16_t* t : {u"item text 0", u"item text 1", u"A brass key", u"An old map"})
    ASSERT_GE(strings->m_pStrings->Append(t, -1), 0);
  CExtraTextManager texts(s);
  texts.m_nExtraTextBase = 2;
  world.m_pStringsManager = strings;
  world.m_pExtraTextManager = &texts;
  level->GetElement(0)->m_nTextId = 1;
  level->GetElement(1)->m_nTextId = 2;
  ASSERT_EQ(MakeList(Names(0, 3), ""), SCRIPT_SUSPEND);
  Frame();
  std::vector<std::u16string> drawn;
  for (const auto& text : font.drawn) drawn.push_back(text.text);
  EXPECT_EQ(drawn, (std::vector<std::u16string>{u"An old map", u"MISSING STRING !!!", u"item2"}));
  world.m_pExtraTextManager = nullptr;
  world.m_pStringsManager = nullptr;
  strings->Release();
  delete strings;
}

// The found name under the tick shows the check mark itself, playing its animation, until the
// animation ends.
TEST_F(ItemsListTest, TheTickPlaysTheCheckMarkOverTheFoundName) {
  CObjectsInterfaceToolbarItemsList* animated = NewList(2);
  ASSERT_EQ(animated->SetListOptions(0, ""), 0);
  for (u32 i = 0; i < 5; ++i) ASSERT_EQ(animated->AddListItem(0, i), 0);
  ASSERT_EQ(animated->StartList(0, 7), 0);
  ToolbarItemsListRecord* record = animated->GetRecord(0);
  const ToolbarItemsPage& page = record->m_pages[0];
  Click(record->m_entries[record->m_order[4]].m_nItem);
  ASSERT_EQ(animated->m_nTickPosition, 4u);
  u32 frames = 0, marks = 0;
  while (animated->m_nTickPosition != kNoListEntry && frames < 200) {
    engine->BeginScene();
    animated->Update();
    animated->Draw();
    ++frames;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) {
      if (r.pObject != animated->m_pMesh || r.nEntry != kCheck) continue;
      ++marks;
      EXPECT_FLOAT_EQ(r.matWorld[12], page.m_positions[4].x);
      EXPECT_FLOAT_EQ(r.matWorld[13], page.m_positions[4].y);
    }
  }
  EXPECT_GT(frames, 1u);
  EXPECT_EQ(marks, frames - 1);
  EXPECT_EQ(animated->m_nTickPosition, kNoListEntry);
}

// The list on screen is the current level's, except while the toolbar moves away with the old
// one.
TEST_F(ItemsListTest, DisplayedListFollowsTheCurrentLevel) {
  ASSERT_EQ(MakeList(Names(0, 3), ""), SCRIPT_SUSPEND);
  list->m_nDisplayedObject = kNoListEntry;
  Frame();
  EXPECT_EQ(list->m_nDisplayedObject, 0u);
  manager.m_pCurrentLevel = list;  // another object, without a list
  list->m_nMoveHandle = 3;
  Frame();
  EXPECT_EQ(list->m_nDisplayedObject, 0u);
  EXPECT_EQ(font.drawn.size(), 3u);
  list->m_nMoveHandle = 0;
  Frame();
  EXPECT_EQ(list->m_nDisplayedObject, 1u);
  EXPECT_TRUE(font.drawn.empty());
  EXPECT_EQ(Query("is_empty"), SCRIPT_DONE);
  manager.m_pCurrentLevel = level;
}

// The order of a random list: each position in turn swaps with one drawn below the entry count
// from the world's random source.
TEST_F(ItemsListTest, RandomOrderFollowsTheSeededSource) {
  Seed(99);
  ASSERT_EQ(MakeList(Names(0, 14), "random"), SCRIPT_SUSPEND);
  std::mt19937 source(99);
  std::vector<u32> expected(14);
  for (u32 i = 0; i < 14; ++i) expected[i] = i;
  for (u32 i = 0; i < 14; ++i) {
    const u32 j = static_cast<u32>(static_cast<u64>(source()) * 14 / 4294967296ull);
    std::swap(expected[i], expected[j]);
  }
  EXPECT_EQ(Record()->m_order, expected);
  EXPECT_NE(expected, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

// A group of two needs three clicks, each on another element; a member clicked again does not
// count; the text counts down.
TEST_F(ItemsListTest, GroupItemCountsEachMemberOnce) {
  ASSERT_EQ(CallHostFunction(level, &CObjectsBase::setItemGroup, {"item0", "item1,item2"}), SCRIPT_DONE);
  ASSERT_EQ(MakeList("item0,item1,item2,item3", ""), SCRIPT_SUSPEND);
  ASSERT_EQ(Record()->m_entries.size(), 2u);
  const u32 entry = Record()->m_entries[0].m_nItem == 0 ? 0 : 1;
  auto textOf = [&]() {
    Frame();
    for (const auto& t : font.drawn) {
      if (t.text.find(u"item0") != std::u16string::npos) return t.text;
    }
    return std::u16string();
  };
  EXPECT_EQ(textOf(), u"3 x item0");
  Click(1);
  EXPECT_EQ(textOf(), u"2 x item0");
  EXPECT_EQ(Flags(1) & ITEM_IN_TOOLBAR, 0u);
  Click(1);
  EXPECT_EQ(textOf(), u"2 x item0");
  EXPECT_EQ(Record()->m_entries[entry].m_nRemaining, 2u);
  Click(2);
  EXPECT_EQ(textOf(), u"item0");
  Click(0);
  EXPECT_EQ(State(entry), ENTRY_FOUND);
  EXPECT_EQ(Record()->m_nRemaining, 1u);
  Click(0);
  EXPECT_EQ(Record()->m_nRemaining, 1u);
  EXPECT_EQ(Record()->m_entries[entry].m_nRemaining, 0u);
  for (u32 item : {0u, 1u, 2u}) EXPECT_EQ(Flags(item) & ITEM_IN_TOOLBAR, 0u) << item;
}

// Extra items, drop targets and waiting items do not count; a click on another object's item
// is refused; the toolbar's other commands are not the list's.
TEST_F(ItemsListTest, ClicksThatDoNotConcernTheList) {
  ASSERT_EQ(MakeList(Names(0, 13), "", "item14"), SCRIPT_SUSPEND);
  level->GetElement(Record()->m_entries[Record()->m_order[0]].m_nItem)->m_nState |= ITEM_DROP_TARGET;
  Click(Record()->m_entries[Record()->m_order[0]].m_nItem);
  Click(14);
  Click(Record()->m_entries[Record()->m_order[12]].m_nItem);  // waiting for a place
  EXPECT_EQ(Record()->m_nRemaining, 13u);
  EXPECT_EQ(MakeList("@OBJ002@box", ""), ERR_FAILED);
  // The toolbar's own waits complete as every object's do, before any list exists too.
  CommandHandle wait{};
  ASSERT_EQ(commands.AddCommand(1, 3, 0, 5, 5, 0, &wait), 0);
  EXPECT_EQ(NewList()->OnCommandCompleted(&wait, 0, 0, 0), 0);
}

// Without pages: the found name is ticked, then fades out over 20 frame units, and the next
// waiting name fades in at its place over 20 more; at half the frame length it takes twice as
// many frames.
TEST_F(ItemsListTest, FoundNamesFadeOutAndWaitingOnesIn) {
  for (const f64 factor : {1.0, 0.5}) {
    SCOPED_TRACE(factor);
    s->m_dFrameFactor = factor;
    ASSERT_EQ(MakeList(Names(0, 14), ""), SCRIPT_SUSPEND);
    ToolbarItemsListRecord* record = Record();
    const u32 gone = record->m_order[3], next = record->m_order[12];
    EXPECT_NE(Flags(record->m_entries[next].m_nItem) & ITEM_CONSUMED, 0u);
    Click(record->m_entries[gone].m_nItem);
    EXPECT_EQ(list->m_nTickPosition, 3u);
    Frame();  // the check mark (no animation) ends at once, and the name starts fading
    EXPECT_EQ(State(gone), ENTRY_VANISHING);
    EXPECT_EQ(list->m_nTickPosition, kNoListEntry);
    // The same steps in f32, independently.
    const f32 step = static_cast<f32>(factor) * 0.05f;
    u32 outFrames = 0, inFrames = 0;
    for (f32 a = 1.0f - step; a >= 0.0f; a -= step) ++outFrames;
    for (f32 a = step; a <= 1.0f; a += step) ++inFrames;
    EXPECT_NEAR(outFrames + 1, 20.0 / factor, 1.0);
    for (u32 f = 1; f < outFrames; ++f) Frame();
    EXPECT_EQ(State(gone), ENTRY_VANISHING);
    Frame();
    EXPECT_EQ(State(gone), ENTRY_FOUND);
    EXPECT_EQ(record->m_order[3], next);
    EXPECT_EQ(State(next), ENTRY_APPEARING);
    EXPECT_EQ(Flags(record->m_entries[next].m_nItem) & (ITEM_CONSUMED | ITEM_IN_TOOLBAR), ITEM_IN_TOOLBAR);
    for (u32 f = 0; f < inFrames; ++f) Frame();
    EXPECT_EQ(State(next), ENTRY_APPEARING);
    Frame();
    EXPECT_EQ(State(next), ENTRY_SHOWN);
  }
}

// The script waiting in "_onToolbarList" goes on once, after the last find, when no fade runs.
TEST_F(ItemsListTest, ScriptGoesOnOnceWhenTheFadesAreOver) {
  EXPECT_EQ(level->CallScriptFunction("three", 0x0FFFFFDF, 0, nullptr, 0), SCRIPT_SUSPEND);
  ASSERT_NE(Record(), nullptr);
  Frame();
  for (u32 item : {0u, 1u}) Click(item);
  Frame();
  EXPECT_EQ(Global(level, "step"), 0u);
  ASSERT_NE(fades.AddFade(FADE_HIDE, 0.5f, level->m_nIndex, 5), 0u);
  Click(2);
  EXPECT_EQ(Record()->m_nListState, LIST_COMPLETE);
  u32 frames = 0;
  while (fades.m_nActive != 0 && frames < 100) {
    Frame();
    EXPECT_EQ(Global(level, "step"), 0u);
    ++frames;
  }
  EXPECT_GT(frames, 1u);
  Frame();  // the resumption is queued
  Frame();  // and runs
  EXPECT_EQ(Global(level, "step"), 1u);
  EXPECT_EQ(Record()->m_nListState, LIST_RESUMED);
  for (u32 f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(Global(level, "step"), 1u);
  EXPECT_EQ(scripts.GetPendingCount(), 0u);
}

// A reload of the items, with which a new game or chapter starts the scenes afresh, drops every
// list and its command: no name or tick of the game before is drawn, "is_empty" answers for a
// scene without a list, and the scene's next list counts its finds as the first one did.
TEST_F(ItemsListTest, AReloadDropsTheListsOfTheGameBefore) {
  auto liveCommands = [this] {
    u32 live = 0;
    for (u32 i = 0; i < commands.m_nRecords; ++i) live += commands.m_pRecords[i].serial != 0 ? 1 : 0;
    return live;
  };
  const u32 before = liveCommands();
  ASSERT_EQ(MakeList(Names(0, 3), ""), SCRIPT_SUSPEND);
  Click(0);
  Frame();
  ASSERT_EQ(Texts().size(), 3u);
  EXPECT_EQ(Query("is_empty"), SCRIPT_DONE_NOVALUE);
  ASSERT_EQ(list->ReloadElementInfos(), 0);
  ASSERT_EQ(list->LoadReleaseModel(1), 0);
  EXPECT_EQ(list->GetRecord(0), nullptr);
  EXPECT_EQ(list->m_nTickObject, kNoListEntry);
  EXPECT_EQ(liveCommands(), before);
  Frame();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Query("is_empty"), SCRIPT_DONE);
  ASSERT_EQ(MakeList(Names(0, 3), ""), SCRIPT_SUSPEND);
  EXPECT_EQ(liveCommands(), before + 1);
  Click(1);
  EXPECT_EQ(Record()->m_nRemaining, 2u);
}

// Saving while the check mark plays finishes the tick; the loaded list shows the same page and
// states. Loaded onto a lower box (one row), the names that lost their place wait again; back
// onto the full box they come in again. A paged list keeps a page that exists.
TEST_F(ItemsListTest, SavedListFollowsTheBoxItIsLoadedInto) {
  ASSERT_EQ(MakeList(Names(0, 14), ""), SCRIPT_SUSPEND);
  Frame();
  Click(Record()->m_entries[Record()->m_order[5]].m_nItem);
  ASSERT_EQ(list->m_nTickPosition, 5u);
  const std::vector<u8> saved = SavedObjectFile(list);
  EXPECT_EQ(list->m_nTickPosition, kNoListEntry);
  const u32 vanishing = Record()->m_order[5];
  EXPECT_EQ(State(vanishing), ENTRY_VANISHING);

  CObjectsInterfaceToolbarItemsList* restored = NewList();
  ASSERT_EQ(LoadObjectFile(restored, saved), 0);
  ToolbarItemsListRecord* record = restored->GetRecord(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_order, Record()->m_order);
  for (u32 i = 0; i < 14; ++i) EXPECT_EQ(record->m_entries[i].m_nState, State(i)) << i;
  EXPECT_EQ(restored->m_nDisplayedObject, 0u);

  // One row of two: the name fading out at position 5 is simply found.
  CObjectsInterfaceToolbarItemsList* low = NewList();
  low->GetElement(kListBox)->m_rcDesign[1] = -10.0f;
  low->GetElement(kListBox)->m_rcDesign[3] = 10.0f;
  ASSERT_EQ(LoadObjectFile(low, saved), 0);
  record = low->GetRecord(0);
  EXPECT_EQ(record->PlacedCount(), 2u);
  for (u32 p = 2; p < 14; ++p) {
    const ToolbarItemEntry& entry = record->m_entries[record->m_order[p]];
    if (record->m_order[p] == vanishing) {
      EXPECT_EQ(entry.m_nState, ENTRY_FOUND);
      continue;
    }
    EXPECT_EQ(entry.m_nState, ENTRY_PENDING) << p;
    EXPECT_NE(Flags(entry.m_nItem) & ITEM_CONSUMED, 0u) << p;
  }
  // Back onto the full box: twelve places again, the waiting names listed again.
  low->GetElement(kListBox)->m_rcDesign[1] = -30.0f;
  low->GetElement(kListBox)->m_rcDesign[3] = 30.0f;
  ASSERT_EQ(low->Resize(), 0);
  for (u32 p = 0; p < 12; ++p) {
    const ToolbarItemEntry& entry = record->m_entries[record->m_order[p]];
    if (record->m_order[p] == vanishing) continue;
    EXPECT_EQ(entry.m_nState, ENTRY_SHOWN) << p;
    EXPECT_EQ(Flags(entry.m_nItem) & (ITEM_CONSUMED | ITEM_IN_TOOLBAR), ITEM_IN_TOOLBAR) << p;
  }

  // Pages: on the last of seven small pages, loaded onto the full box, which has two.
  ASSERT_EQ(MakeList(Names(0, 14), "enable_multi_page"), SCRIPT_SUSPEND);
  list->GetElement(kListBox)->m_rcDesign[1] = -2.0f;
  list->GetElement(kListBox)->m_rcDesign[3] = 2.0f;
  ASSERT_EQ(list->Resize(), 0);
  ASSERT_EQ(Record()->m_pages.size(), 7u);
  Record()->m_nCurrentPage = 6;
  CObjectsInterfaceToolbarItemsList* full = NewList();
  ASSERT_EQ(LoadObjectFile(full, SavedObjectFile(list)), 0);
  EXPECT_EQ(full->GetRecord(0)->m_pages.size(), 2u);
  EXPECT_EQ(full->GetRecord(0)->m_nCurrentPage, 1u);
  for (u32 f = 0; f < 3; ++f) full->Draw();
}

// A game resumed in a room without the list loads the list into an object whose model is out,
// its items reloaded and not placed by the screen yet. The list keeps the places it was saved
// with (the box on the bottom edge) rather than taking the unplaced box's; as the model comes
// in, it is laid out where the box then stands.
TEST_F(ItemsListTest, AListLoadedBeforeItsModelKeepsItsPlacesUntilTheModelComesIn) {
  constexpr u32 kOnTheBottomEdge = 4;
  auto rows = [](CObjectsInterfaceToolbarItemsList* l) {
    std::vector<f32> ys;
    for (const vec3& at : l->GetRecord(0)->m_pages.at(0).m_positions) ys.push_back(at.y);
    return ys;
  };
  list->GetElement(kListBox)->m_nKind = kOnTheBottomEdge;
  ASSERT_EQ(list->Resize(), 0);
  ASSERT_NE(list->GetElement(kListBox)->m_vFitScreen[1], 0.0f);
  ASSERT_EQ(MakeList(Names(0, 3), ""), SCRIPT_SUSPEND);
  const std::vector<f32> placed = rows(list);

  CObjectsInterfaceToolbarItemsList* resumed = NewList();
  ASSERT_EQ(resumed->ReloadElementInfos(), 0);
  resumed->GetElement(kListBox)->m_nKind = kOnTheBottomEdge;
  ASSERT_EQ(LoadObjectFile(resumed, SavedObjectFile(list)), 0);
  EXPECT_EQ(rows(resumed), placed);
  ASSERT_EQ(resumed->LoadReleaseModel(1), 0);
  EXPECT_EQ(rows(resumed), placed);
}

// A saved state that does not hold together with the objects of now is refused and the lists
// stay as they were.
TEST_F(ItemsListTest, DamagedStatesAreRefused) {
  using Damage = std::function<void(CObjectsInterfaceToolbarItemsList*, ToolbarItemsListRecord*)>;
  const std::pair<const char*, Damage> damages[] = {
      {"check mark", [](auto* l, auto*) { l->m_nCheckMark = 40; }},
      {"displayed object", [](auto* l, auto*) { l->m_nDisplayedObject = 2; }},
      {"tick position",
       [](auto* l, auto*) {
         l->m_nDisplayedObject = kNoListEntry;
         l->m_nTickObject = 0, l->m_nTickElement = 0, l->m_nTickPosition = 99;
       }},
      {"table larger than the objects", [](auto* l, auto*) { l->m_records.resize(3); }},
      {"record of another slot", [](auto*, auto* r) { r->m_nObject = 1; }},
      {"options", [](auto*, auto* r) { r->m_nOptions |= 0x2; }},
      {"list state", [](auto*, auto* r) { r->m_nListState = 4; }},
      {"entry state", [](auto*, auto* r) { r->m_entries[1].m_nState = 5; }},
      {"alpha", [](auto*, auto* r) { r->m_entries[1].m_fAlpha = std::numeric_limits<f32>::quiet_NaN(); }},
      {"item", [](auto*, auto* r) { r->m_entries[1].m_nItem = kLevelItems; }},
      {"finds left", [](auto*, auto* r) { r->m_entries[1].m_nRemaining = 0; }},
      {"member", [](auto*, auto* r) { r->m_entries[1].m_subItems = {{kLevelItems, 0}}, r->m_entries[1].m_nRemaining = 2; }},
      {"order", [](auto*, auto* r) { r->m_order[1] = r->m_order[0]; }},
      {"remaining", [](auto*, auto* r) { r->m_nRemaining = 2; }},
      {"extra item", [](auto*, auto* r) { r->m_extras.push_back({}), r->m_extras.back().m_nItem = 99; }},
      {"page start", [](auto*, auto* r) { r->m_pages[0].m_nFirst = 1; }},
      {"page size", [](auto*, auto* r) { r->m_pages[0].m_positions.resize(20); }},
      {"cell", [](auto*, auto* r) { r->m_pages[0].m_fCellWidth = std::numeric_limits<f32>::infinity(); }},
      {"position", [](auto*, auto* r) { r->m_pages[0].m_positions[0].y = std::numeric_limits<f32>::quiet_NaN(); }},
      {"current page", [](auto*, auto* r) { r->m_nCurrentPage = 1; }},
      {"command", [](auto*, auto* r) { r->m_hCommand.kind = 3; }},
  };
  CObjectsInterfaceToolbarItemsList* probe = NewList();
  ASSERT_EQ(MakeList(Names(0, 5), ""), SCRIPT_SUSPEND);
  ASSERT_EQ(LoadObjectFile(NewList(), SavedObjectFile(list)), 0);  // undamaged, it loads
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    ASSERT_EQ(MakeList(Names(0, 5), ""), SCRIPT_SUSPEND);
    damage(list, Record());
    const std::vector<u8> saved = SavedObjectFile(list);
    EXPECT_EQ(LoadObjectFile(probe, saved), ERR_FAILED);
    EXPECT_TRUE(probe->m_records.empty());
    EXPECT_EQ(probe->m_nDisplayedObject, kNoListEntry);
    list->m_nTickObject = list->m_nTickElement = list->m_nTickPosition = kNoListEntry;
    list->m_records.resize(2);
    list->m_nCheckMark = kCheck;
  }
}

}  // namespace
