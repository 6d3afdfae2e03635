// The popups interface: its parameters, check, button test and switch, and its saved fields.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Interfaces/ObjectsInterfacePopups.h"
#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/ManagerWorld.h"

namespace {

// Picks the element the test chooses at the release and hits it at the press only when asked.
class PickedPopups : public CObjectsInterfacePopups {
 public:
  // Both overrides below ignore the coordinates and answer from the two fields, so a test can pass
  // fixed positions and still choose what is under the pointer.
  PickedPopups(CSharedInfos* s, u32 index) : CObjectsInterfacePopups(s, index, 0) {}
  // A negative value stands for a point on no element and leaves the record untouched; otherwise
  // the record names this object and the chosen element.
  i32 PickElement(f32, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (picked < 0) return ERR_FAILED;
    pick->m_nObject = m_nIndex;
    pick->m_nElement = static_cast<u32>(picked);
    return 0;
  }
  i32 HitTestPick(f32, f32, PickRecord*) override { return pressedThere ? 0 : ERR_FAILED; }
  i32 picked = -1;
  bool pressedThere = true;
};

// A world of one object, a popups interface at index 0 with eight named elements, set up anew for
// each test with no parameter given yet.
class PopupsInterface : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(1);
    m_popups = new PickedPopups(s, 0);
    // The order of the names gives the element indexes the tests expect: "bg" is 0, "next" is 2,
    // "close" is 5, "deco" is 7. Inserting or moving a name shifts the numbers in every test
    // below.
    PlaceObject(m_popups, 8, "popups", {"bg", "prev", "next", "up", "down", "close", "ref", "deco"});
  }
  void TearDown() override { DetachWorld(); }
  i32 Set(const char* key, const char* value) { return m_popups->LoadEventsFromParam(key, value); }
  // Gives every key a name that exists. A failed ASSERT here only leaves this helper, and the
  // calling test goes on.
  void SetAll() {
    const char* keys[][2] = {{"popup_background", "bg"},        {"popup_click_prev", "prev"},
                             {"popup_click_next", "next"},      {"popup_band_up", "up"},
                             {"popup_band_down", "down"},       {"popup_message_close_button", "close"},
                             {"popup_message_item_ref", "ref"}, {"popup_message_items", "deco"}};
    for (auto& kv : keys) ASSERT_EQ(Set(kv[0], kv[1]), SCRIPT_DONE);
  }
  PickedPopups* m_popups = nullptr;
};

TEST_F(PopupsInterface, ParametersNameElementsAndTheCheckWantsThemAll) {
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
    // A pointer to member lets one loop check a different field in each row.
    u32 PickedPopups::*field;
    u32 expected;
  };
  const Case cases[] = {
      {"popup_background", "bg", SCRIPT_DONE, &PickedPopups::m_nBackground, 0},
      {"popup_click_prev", "prev", SCRIPT_DONE, &PickedPopups::m_nPrevButton, 1},
      {"popup_click_next", "next", SCRIPT_DONE, &PickedPopups::m_nNextButton, 2},
      {"popup_band_up", "up", SCRIPT_DONE, &PickedPopups::m_nBandUp, 3},
      {"popup_band_down", "down", SCRIPT_DONE, &PickedPopups::m_nBandDown, 4},
      {"popup_message_close_button", "close", SCRIPT_DONE, &PickedPopups::m_nCloseButton, 5},
      {"popup_message_item_ref", "ref", SCRIPT_DONE, &PickedPopups::m_nItemRef, 6},
      {"popup_message_item_ref", "missing", SCRIPT_DONE, &PickedPopups::m_nItemRef, 0xFFFFFFFFu},
  };
  // The rows run in order on one object, so the last one leaves the item reference at 0xFFFFFFFF
  // for the first check after the loop. An unknown element name is still an accepted call; only
  // the field shows it.
  for (const Case& c : cases) {
    EXPECT_EQ(Set(c.key, c.value), c.answer) << c.key;
    EXPECT_EQ(m_popups->*c.field, c.expected) << c.key << " " << c.value;
  }
  EXPECT_EQ(Set("popup_unknown", "bg"), ERR_FAILED);
  EXPECT_EQ(Set("POPUP_BACKGROUND", "bg"), ERR_FAILED) << "keys are exact";
  EXPECT_EQ(m_popups->CheckParameters(), ERR_FAILED) << "the item reference names nothing";
  SetAll();
  EXPECT_EQ(m_popups->CheckParameters(), 0);
  // All other parameters are still valid from SetAll, so the refusal that follows comes from the
  // empty list alone.
  ASSERT_EQ(Set("popup_message_items", "missing"), SCRIPT_DONE);
  EXPECT_EQ(m_popups->CheckParameters(), ERR_FAILED) << "no items";
}

TEST_F(PopupsInterface, TheItemsListKeepsTheNamesThatExist) {
  // The unknown name is dropped without leaving a gap, and the space after the comma does no harm:
  // three names give the two items 0 and 7.
  ASSERT_EQ(Set("popup_message_items", "bg, missing,deco"), SCRIPT_DONE);
  ASSERT_EQ(m_popups->m_nItemCount, 2u);
  EXPECT_EQ(m_popups->m_pItems[0], 0u);
  EXPECT_EQ(m_popups->m_pItems[1], 7u);
  ASSERT_EQ(Set("popup_message_items", "up"), SCRIPT_DONE);
  ASSERT_EQ(m_popups->m_nItemCount, 1u) << "the list is replaced";
  EXPECT_EQ(m_popups->m_pItems[0], 3u);
}

TEST_F(PopupsInterface, HitTestButtonsNeedsPressAndReleaseOnTheSameButton) {
  SetAll();
  struct Case {
    i32 picked;
    bool pressedThere;
    u32 answer;
  };
  // Element 0 is the background, a hit that is no button. The last row releases on "next" after a
  // press elsewhere.
  const Case cases[] = {
      {2, true, POPUP_BUTTON_NEXT},  {1, true, POPUP_BUTTON_PREVIOUS}, {5, true, POPUP_BUTTON_CLOSE},
      {0, true, POPUP_BUTTON_NONE},  {-1, true, POPUP_BUTTON_NONE},    {2, false, POPUP_BUTTON_NONE},
  };
  for (const Case& c : cases) {
    m_popups->picked = c.picked;
    m_popups->pressedThere = c.pressedThere;
    EXPECT_EQ(m_popups->HitTestButtons(1.0f, 2.0f, 0, 1), c.answer) << c.picked << " " << c.pressedThere;
  }
}

TEST_F(PopupsInterface, EnableButtonsSwitchesTheirFlags) {
  SetAll();
  // Each button starts with flags that enabling must clear, so the exact comparisons with
  // ITEM_CLICKABLE prove that none of them survives.
  for (u32 i : {1u, 2u, 5u}) m_popups->GetElement(i)->m_nState = ITEM_DRAGGABLE | ITEM_DRAG_AND_DROP | ITEM_ROTATABLE | ITEM_CONSUMED;
  // The arguments are previous, next, close: elements 1 and 5 become clickable and element 2
  // consumed.
  ASSERT_EQ(m_popups->EnableButtons(true, false, true), 0);
  EXPECT_EQ(m_popups->GetElement(1)->m_nState, static_cast<u32>(ITEM_CLICKABLE));
  EXPECT_EQ(m_popups->GetElement(5)->m_nState, static_cast<u32>(ITEM_CLICKABLE));
  EXPECT_NE(m_popups->GetElement(2)->m_nState & ITEM_CONSUMED, 0u);
  // The opposite switch shows that a consumed button comes back as purely clickable.
  ASSERT_EQ(m_popups->EnableButtons(false, true, false), 0);
  EXPECT_NE(m_popups->GetElement(1)->m_nState & ITEM_CONSUMED, 0u);
  EXPECT_EQ(m_popups->GetElement(2)->m_nState, static_cast<u32>(ITEM_CLICKABLE));
}

TEST_F(PopupsInterface, TheObjectTakesNoPointerAndDrawsNothingItself) {
  EXPECT_EQ(m_popups->OnPointerDown(1.0f, 1.0f, 0), ERR_FAILED);
  EXPECT_EQ(m_popups->OnPointerMove(1.0f, 1.0f, 0), ERR_FAILED);
  EXPECT_EQ(m_popups->OnPointerUp(1.0f, 1.0f, 0), ERR_FAILED);
  EXPECT_EQ(m_popups->OnClick(1.0f, 1.0f, 0), ERR_FAILED);
}

TEST_F(PopupsInterface, SavedFieldsComeBackAndBadOnesAreRefused) {
  SetAll();
  ASSERT_EQ(Set("popup_message_items", "deco,up"), SCRIPT_DONE);
  // The seven element fields hold 0 to 6, then comes the item count 2, then the items in the order
  // given: "deco" is 7 and "up" is 3.
  const std::vector<u32> expected = {0, 1, 2, 3, 4, 5, 6, 2, 7, 3};
  {
    CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
    stream.Open();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(20000, nullptr);
    ASSERT_EQ(m_popups->SaveStateEx(&tree, chunk), 0);
    ASSERT_TRUE(tree.Write());
    // The object's own words start right after the chunk header.
    const u32* words = reinterpret_cast<const u32*>(stream.GetBlock() + UTILS_CHUNK_HEADER_SIZE);
    EXPECT_EQ(std::vector<u32>(words, words + expected.size()), expected);
  }
  // The whole object state written and read back into a fresh object of the same items; a
  // written field out of range is refused and leaves the fresh object as it was.
  struct Case {
    const char* what;
    // Changes the live object before it is saved, so the stream itself is well formed and only one
    // value in it is wrong.
    std::function<void(PickedPopups*)> damage;
    bool loads;
  };
  // Eight elements make 7 the last valid index, so 8 is the first one out of range.
  const Case cases[] = {
      {"as saved", [](PickedPopups*) {}, true},
      {"an element past the object's", [](PickedPopups* p) { p->m_nItemRef = 8; }, false},
      {"an item past the object's", [](PickedPopups* p) { p->m_pItems[1] = 9; }, false},
  };
  for (const Case& c : cases) {
    const u32 keptRef = m_popups->m_nItemRef, keptItem = m_popups->m_pItems[1];
    c.damage(m_popups);
    CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
    stream.Open();
    {
      CUtilsStreamChunkTree writer(&stream, nullptr);
      ASSERT_EQ(m_popups->SaveState(&writer, writer.CreateChunk(20000, nullptr)), 0);
      ASSERT_TRUE(writer.Write());
    }
    // Undoes the damage, so that the next row starts from good values.
    m_popups->m_nItemRef = keptRef;
    m_popups->m_pItems[1] = keptItem;
    stream.Rewind();
    CUtilsStreamChunkTree reader(&stream, nullptr);
    CUtilsStreamChunk* chunk = reader.ReadFirst();
    ASSERT_NE(chunk, nullptr);
    auto* fresh = new PickedPopups(s, 0);
    m_objects.m_ppObjects[0] = fresh;
    PlaceObject(fresh, 8, nullptr, {"bg", "prev", "next", "up", "down", "close", "ref", "deco"});
    // Any result that is not negative counts as loaded.
    const i32 loaded = fresh->LoadState(chunk);
    EXPECT_EQ(loaded >= 0, c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(fresh->m_nItemRef, 6u);
      ASSERT_EQ(fresh->m_nItemCount, 2u);
      EXPECT_EQ(fresh->m_pItems[1], 3u);
    } else {
      // In the row with the bad item the saved reference is a valid 6, yet it must not be taken
      // over either: a refused load changes neither field.
      EXPECT_EQ(fresh->m_nItemRef, 0xFFFFFFFFu) << c.what;
      EXPECT_EQ(fresh->m_nItemCount, 0u) << c.what;
    }
    // The table gets the fixture's object back before the fresh one is deleted, so it never holds
    // a dangling pointer.
    m_objects.m_ppObjects[0] = m_popups;
    fresh->Release();
    delete fresh;
  }
}

}  // namespace
