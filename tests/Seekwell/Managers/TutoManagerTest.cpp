// The tutorial manager on a headless game world: a level (object 0) and an interface (object 1)
// that push steps, the bubble object (object 2), a monospace font, a string table whose extra
// texts start at 2 and an extra-text double that names them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceTuto.h"
#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Managers/CommandList.h"
#include "Managers/DragDropManager.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/TutoManager.h"
#include "Objects/Cursors.h"
#include "Objects/ExtraDimTextString.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/CursorTable.h"
#include "Seekwell/ManagerWorld.h"

namespace {

class TutoTexts : public CExtraTextManager {
 public:
  explicit TutoTexts(CSharedInfos* s) : CExtraTextManager(s) { m_nExtraTextBase = 2; }
  i32 FindText(const char* name) override {
    auto it = names.find(name ? name : "");
    return it == names.end() ? -1 : it->second;
  }
  std::map<std::string, i32> names;
};

// An object whose script functions the tutorial calls are recorded: "function(argument)".
// Its pointer finds item `under` (-1 none), pressed and released on the same item.
class PushingObject : public EnterableTestObject {
 public:
  using EnterableTestObject::EnterableTestObject;
  i32 PickElement(f32, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (under < 0) return ERR_FAILED;
    pick->m_nObject = m_nIndex;
    pick->m_nElement = static_cast<u32>(under);
    return 0;
  }
  i32 HitTestPick(f32, f32, PickRecord*) override { return under < 0 ? ERR_FAILED : 0; }
  i32 under = -1;
  i32 CallScriptFunction(const char* name, u32, u8, ScriptWord* args, u32) override {
    calls.push_back(std::string(name) + "(" + reinterpret_cast<const char*>(args[0]) + ")");
    return 0;
  }
  std::vector<std::string> calls;
};

class TutoWorld : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(3);
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    ASSERT_EQ(m_engine->Load(nullptr), 0);
    m_font = new CLumenFont(s);
    ASSERT_TRUE(InitMonospaceFont(m_font));
    m_world.m_pFont = m_font;
    m_world.m_pStringsManager = &m_strings;
    m_strings.m_pStrings = new CStringsRaw(s);
    m_world.m_pExtraTextManager = &m_texts;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    ex->m_fTextScale = 1.0f;
    ex->m_fonts.tutoSize = {10.0f, 10.0f};
    for (f32* m : {ex->m_mUiScale, ex->m_mScreenView, ex->m_mSceneView}) m_math.Identity(m);

    m_level = new PushingObject(s, 0);
    PlaceObject(m_level, 3, "level", {"key", "book", "vase"});
    m_panel = new PushingObject(s, 1, 259);
    PlaceObject(m_panel, 2, "panel", {"slot", "bar"});
    m_bubble = new CObjectsInterfaceTuto(s, 2, 0);
    PlaceObject(m_bubble, TUTO_PIECE_COUNT, "bubble");
    for (u32 i = 0; i < TUTO_PIECE_COUNT; ++i) m_bubble->m_anPieces[i] = static_cast<i32>(i);
    ASSERT_EQ(m_bubble->AddConstructPosition(nullptr), 0u);
    ASSERT_EQ(m_bubble->AddConstructPosition("top"), 1u);
    // The step text over the paper, the skip link below it.
    m_bubble->m_pRects = static_cast<HitRect*>(UTILS_CALLOC(2, sizeof(HitRect)));
    m_bubble->m_pRects[0] = {0, 100.0f, 100.0f, 500.0f, 200.0f, nullptr};
    m_bubble->m_pRects[1] = {0, 300.0f, 210.0f, 500.0f, 240.0f, nullptr};
    m_bubble->m_nRectCount = 2;
    m_bubble->GetElement(TUTO_PIECE_CENTER)->m_nTextBox = 0;
    m_bubble->GetElement(TUTO_PIECE_CENTER)->m_nFileWord = 1;
    m_objects.m_nTutoObject = 2;
    ASSERT_GE(m_objects.BuildNameIndex(), 0);
    for (CObjectsBase* object : {static_cast<CObjectsBase*>(m_level), static_cast<CObjectsBase*>(m_panel)}) {
      object->m_bShown = object->m_bScriptActive = 1;
      object->m_bHidden = 0;
      m_objects.m_listFocus.AddTail(object, false);
    }
    AddString(u"item text 0");
    AddString(u"item text 1");
    AddText("drawer", u"Open the drawer");
    AddText("bar", u"The bar");
    m_world.m_pTutoManager = &m_tuto;
    ASSERT_EQ(m_tuto.Load(), 0);
  }

  void TearDown() override {
    m_tuto.Release();
    m_world.m_pTutoManager = nullptr;
    m_world.m_pExtraTextManager = nullptr;
    m_world.m_pStringsManager = nullptr;
    m_world.m_pFont = nullptr;
    m_font->Release();
    delete m_font;
    m_objects.m_listFocus.RemoveAll();
    DetachWorld();
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = nullptr;
  }

  u32 AddString(const char16_t* text) { return static_cast<u32>(m_strings.m_pStrings->Append(text, -1)); }
  void AddText(const char* name, const char16_t* text) {
    m_texts.names[name] = static_cast<i32>(AddString(text) - m_texts.m_nExtraTextBase);
  }
  // A step of object `pusher` on the item list `item` (text "drawer", no delay).
  i32 Push(CObjectsBase* pusher, const char* item, const char* itemOptions, const char* stepOptions = "",
           const char* callback = "", u8 wait = 0, const char* text = "drawer", f32 seconds = 0.0f) {
    return m_tuto.PushTuto(pusher->m_nIndex, "", text, stepOptions, seconds, item, itemOptions, callback, wait);
  }
  // Frames as the world runs them: the bubble's time for each active object, then the
  // manager's update.
  void Frames(u32 count) {
    for (u32 i = 0; i < count; ++i) {
      for (CObjectsBase* object : {static_cast<CObjectsBase*>(m_level), static_cast<CObjectsBase*>(m_panel)})
        m_tuto.UpdateBubble(object->m_nIndex);
      m_tuto.Update();
    }
  }
  // Closes the shown step and lets the bubble fade out and the next step come.
  void EndShownStep() {
    m_tuto.CloseCurrent();
    Frames(20);
  }
  static u32 Steps(CObjectsBase* object) { return object->m_listTutoSteps.GetCount(); }
  const char* ShownText() const { return m_tuto.GetShownStep().m_szTextName; }
  // The centre of a text's line, in the bubble's space (the screen here).
  static void LineCentre(const CExtraDimTextBase* text, u32 line, f32* x, f32* y) {
    const f32* r = text->GetLine(line)->m_rcRect;
    *x = (r[0] + r[2]) * 0.5f;
    *y = (r[1] + r[3]) * 0.5f;
  }

  C3DMath m_math;
  C3DEngineNULL* m_engine = nullptr;
  CLumenFont* m_font = nullptr;
  CStringsManager m_strings{m_world.m_pSharedInfos};
  TutoTexts m_texts{m_world.m_pSharedInfos};
  CTutoManager m_tuto{m_world.m_pSharedInfos};
  PushingObject* m_level = nullptr;
  PushingObject* m_panel = nullptr;
  CObjectsInterfaceTuto* m_bubble = nullptr;
};

// ---- Readiness and closing ---------------------------------------------------------------------

TEST_F(TutoWorld, AStepShowsOnlyWhenItsItemIsUsableForWhatEndsIt) {
  struct Row {
    const char* options;
    u32 state;
    bool ready;
  } rows[] = {
      {"", 0, true},
      {"arrow_item", 0, true},
      {"force_consume_item", 0, true},
      {"exit_click_item", ITEM_CLICKABLE, true},
      {"exit_click_item", ITEM_ROTATABLE, true},
      {"exit_click_item", 0, false},
      {"exit_click_item", ITEM_CLICKABLE | ITEM_CONSUMED, false},
      {"exit_drag_item", ITEM_DRAGGABLE, true},
      {"exit_drag_item", ITEM_DROP_TARGET, false},
      {"exit_drop_item", ITEM_DROP_TARGET, true},
      {"exit_drop_item", ITEM_CLICKABLE, false},
      {"exit_drop_item", ITEM_DROP_TARGET | ITEM_CONSUMED, false},
  };
  for (const Row& row : rows) {
    ElementInfo* key = m_level->GetElement(0);
    key->m_nState = row.state;
    ASSERT_EQ(Push(m_level, "key", row.options), 0) << row.options;
    EXPECT_EQ(m_tuto.m_nState, row.ready ? TUTO_DELAY : TUTO_NONE) << row.options << " " << row.state;
    EXPECT_EQ((key->m_nState & ITEM_TUTO_WAITING) != 0, !row.ready) << row.options << " " << row.state;
    m_tuto.PopTuto(0, "*");
    m_tuto.CloseStep(0);
  }
  // A step on show whose item stops being usable goes from the screen and waits again; a
  // refresh with the step still ready leaves the bubble as it is.
  m_level->GetElement(0)->m_nState = ITEM_CLICKABLE;
  ASSERT_EQ(Push(m_level, "key", "exit_click_item"), 0);
  Frames(20);
  ASSERT_EQ(m_tuto.m_nState, TUTO_SHOWN);
  EXPECT_EQ(m_tuto.Refresh(), 0);
  EXPECT_EQ(m_tuto.m_nState, TUTO_SHOWN);
  m_level->GetElement(0)->m_nState |= ITEM_CONSUMED;
  EXPECT_EQ(m_tuto.Refresh(), ERR_FAILED);
  EXPECT_EQ(m_tuto.m_nState, TUTO_NONE);
  EXPECT_EQ(Steps(m_level), 1u);
  EXPECT_NE(m_level->GetElement(0)->m_nState & ITEM_TUTO_WAITING, 0u);
}

TEST_F(TutoWorld, ClosingTheShownStepDependsOnHowFarTheBubbleIs) {
  struct Row {
    u32 state;
    f32 value;
    u32 after;
    f32 afterValue;
    u8 ended;
  } rows[] = {
      {TUTO_DELAY, 12.0f, TUTO_NONE, 0.0f, 1},
      {TUTO_FADING_IN, 0.4f, TUTO_FADING_OUT, 0.4f, 0},
      {TUTO_SHOWN, 0.0f, TUTO_FADING_OUT, 1.0f, 0},
      {TUTO_FADING_OUT, 0.5f, TUTO_FADING_OUT, 0.5f, 0},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(Push(m_level, "", ""), 0);
    m_tuto.m_nState = row.state;
    m_tuto.m_fValue = row.value;
    m_tuto.m_bStepEnded = 0;
    m_tuto.CloseCurrent();
    EXPECT_EQ(m_tuto.m_nState, row.after) << row.state;
    EXPECT_EQ(m_tuto.m_fValue, row.afterValue) << row.state;
    EXPECT_EQ(m_tuto.m_bStepEnded, row.ended) << row.state;
    EXPECT_TRUE(m_tuto.GetShownStep().m_bClosed);
    EXPECT_TRUE(static_cast<TutoStep*>(m_level->m_listTutoSteps.GetFirst())->m_bClosed);
    m_tuto.PopTuto(0, "*");
    m_tuto.CloseStep(0);
  }
}

// Delay, fade in, shown, fade out at the screenshot's pace (0.075 per frame unit), then the next
// step of the list.
TEST_F(TutoWorld, TheBubbleWaitsFadesInAndOutThenTheNextStepComes) {
  ASSERT_EQ(Push(m_level, "key", "arrow_item", "", "", 0, "drawer", 0.5f), 0);
  ASSERT_EQ(Push(m_level, "", "", "", "", 0, "bar"), 0);
  EXPECT_EQ(m_tuto.m_fValue, 15.0f);
  Frames(15);
  EXPECT_EQ(m_tuto.m_nState, TUTO_DELAY);
  EXPECT_EQ(m_bubble->m_fAlpha, 0.0f);
  Frames(1);
  EXPECT_EQ(m_tuto.m_nState, TUTO_FADING_IN);
  Frames(13);
  EXPECT_EQ(m_tuto.m_nState, TUTO_FADING_IN);
  EXPECT_GT(m_bubble->m_fAlpha, 0.9f);
  Frames(1);
  EXPECT_EQ(m_tuto.m_nState, TUTO_SHOWN);
  EXPECT_EQ(m_bubble->m_fAlpha, 1.0f);
  // A step whose target object is not updated does not move on.
  m_tuto.CloseCurrent();
  for (u32 i = 0; i < 30; ++i) m_tuto.UpdateBubble(1);
  EXPECT_EQ(m_tuto.m_nState, TUTO_FADING_OUT);
  Frames(14);
  EXPECT_STREQ(ShownText(), "bar");
  EXPECT_EQ(m_tuto.m_nState, TUTO_DELAY);
  EXPECT_EQ(Steps(m_level), 1u);
}

TEST_F(TutoWorld, InterfacesShowTheirStepsBeforeLevelsAndCoveredLevelsWait) {
  ASSERT_EQ(Push(m_level, "", "", "", "", 0, "drawer"), 0);
  ASSERT_EQ(Push(m_panel, "", "", "", "", 0, "bar"), 0);
  EXPECT_STREQ(ShownText(), "bar");
  EndShownStep();
  EXPECT_STREQ(ShownText(), "drawer");
  EXPECT_EQ(m_tuto.GetShownStep().m_nPusher, 0u);
  // Under an alternate view the level's step does not show.
  m_tuto.CloseStep(0);
  m_level->m_bCovered = 1;
  EXPECT_EQ(m_tuto.Refresh(), ERR_FAILED);
  EXPECT_EQ(m_tuto.m_nState, TUTO_NONE);
}

// The step shown is ended in its own pusher's list: a later object's step that is not ready,
// and a step the shown one has lost to popTuto, stay as they are.
TEST_F(TutoWorld, EndingAStepTouchesOnlyTheShownStepsRecord) {
  m_panel->GetElement(1)->m_nState = 0;
  ASSERT_EQ(Push(m_panel, "bar", "exit_click_item", "", "PanelGone"), 0);
  ASSERT_EQ(Push(m_level, "", "", "", "LevelGone"), 0);
  EXPECT_EQ(m_tuto.GetShownStep().m_nPusher, 0u);
  EndShownStep();
  EXPECT_EQ(Steps(m_panel), 1u);
  EXPECT_FALSE(static_cast<TutoStep*>(m_panel->m_listTutoSteps.GetFirst())->m_bClosed);
  EXPECT_EQ(Steps(m_level), 0u);
  EXPECT_EQ(m_level->calls, (std::vector<std::string>{"LevelGone(drawer)"}));
  EXPECT_TRUE(m_panel->calls.empty());

  // popTuto takes the shown record; ending the step then removes nothing else.
  ASSERT_EQ(Push(m_level, "", "", "", "", 0, "bar"), 0);
  ASSERT_EQ(Push(m_level, "", "", "", "", 0, "drawer"), 0);
  EXPECT_STREQ(ShownText(), "bar");
  EXPECT_EQ(m_tuto.PopTuto(0, "bar"), 0);
  EXPECT_TRUE(m_tuto.IsStepInForce());
  EndShownStep();
  EXPECT_STREQ(ShownText(), "drawer");
  EXPECT_EQ(Steps(m_level), 1u);
}

// ---- The step's hold on the player's input ----------------------------------------------------

// A press on a draggable item: refused (taken, nothing dragged) while a step forces another item
// to be used, unless the drag or a drop is what ends the step; a drag of the step's item ends it.
TEST_F(TutoWorld, PressesOnDraggableItemsFollowTheStepsOptions) {
  struct Row {
    i32 target;
    const char* options;
    i32 pressed;
    bool drags;
    bool closes;
  } rows[] = {
      {0, "force_consume_item,exit_click_item", 1, false, false},
      {1, "force_consume_item,exit_click_item", 1, false, false},
      {1, "force_consume_item,exit_drag_item", 1, true, true},
      {0, "force_consume_item,exit_drop_item", 1, true, false},
      {1, "arrow_item", 1, true, true},
      {0, "arrow_item", 1, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.options << " on item " << row.target);
    for (u32 i = 0; i < 3; ++i) m_level->GetElement(i)->m_nState = ITEM_DRAGGABLE;
    m_level->GetElement(0)->m_nState |= ITEM_CLICKABLE | ITEM_DROP_TARGET;
    ASSERT_EQ(Push(m_level, row.target == 0 ? "key" : "book", row.options), 0);
    ASSERT_TRUE(m_tuto.IsStepInForce());
    m_level->under = row.pressed;
    EXPECT_EQ(m_level->OnPointerDown(0.0f, 0.0f, 0), 0);
    EXPECT_EQ(m_level->m_nPressedElement, row.drags ? row.pressed : -1);
    EXPECT_EQ(m_tuto.GetShownStep().m_bClosed != 0, row.closes);
    m_level->OnPointerUp(0.0f, 0.0f, 0);
    m_tuto.PopTuto(0, "*");
    m_tuto.CloseStep(0);
  }
}

// A click on an item: refused (the null click, nothing else) while a step forces another item to
// be used; a click on the step's item ends the step once handled.
TEST_F(TutoWorld, ClicksOnItemsFollowTheStepsOptions) {
  struct Row {
    const char* options;
    i32 clicked;
    bool taken;  // the item's click ran (it fades out: consumed)
    bool closes;
  } rows[] = {
      {"force_consume_item,exit_click_item", 2, false, false},
      {"force_consume_item,exit_click_item", 0, true, true},
      {"force_consume_item,exit_drag_item", 0, false, false},
      {"arrow_item", 2, true, false},
      {"arrow_item", 0, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.options << " clicking item " << row.clicked);
    for (u32 i = 0; i < 3; ++i) {
      m_level->GetElement(i)->m_nState = ITEM_CLICKABLE | ITEM_DRAGGABLE;
      m_level->GetElement(i)->m_nFadeSpec = ITEM_FADE_HIDE;
    }
    ASSERT_EQ(Push(m_level, "key", row.options), 0);
    m_level->under = row.clicked;
    EXPECT_EQ(m_level->OnClick(0.0f, 0.0f, 0), 0);
    EXPECT_EQ((m_level->GetElement(static_cast<u32>(row.clicked))->m_nState & ITEM_CONSUMED) != 0, row.taken);
    EXPECT_EQ(m_tuto.GetShownStep().m_bClosed != 0, row.closes);
    m_tuto.PopTuto(0, "*");
    m_tuto.CloseStep(0);
  }
}

// The cursor shows what the item under the pointer is for only where the step lets the player
// use it: a step that forces its item keeps the plain cursor over the others. The panel's slot,
// when dragged, may be dropped on the key.
TEST_F(TutoWorld, TheCursorShowsOnlyWhatTheStepLetsBeUsed) {
  CCursors cursors(s);
  m_world.m_pCursors = &cursors;
  FillCursorTable(&cursors, {u"arrow", u"clickable", u"draggable", u"droppable"});
  CDragDropManager drops(s);
  ASSERT_EQ(drops.Load(), 0);
  m_world.m_pDragDropManager = &drops;
  const DropTargetItem key{0, 0};
  ASSERT_EQ(drops.SetItemDroppable(1, "slot", &key, 1, "none", "", ""), 0);
  struct Row {
    const char* options;
    u32 state;     // of the item under the pointer
    i32 under;     // 0: the step's item "key"
    bool dragged;  // the slot is being dragged
    i32 cursor;    // asked for, -1 none
  } rows[] = {
      {"force_consume_item,exit_click_item", ITEM_CLICKABLE, 0, false, 1},
      {"force_consume_item,exit_click_item", ITEM_CLICKABLE, 2, false, -1},
      {"arrow_item", ITEM_CLICKABLE, 2, false, 1},
      {"force_consume_item,exit_drag_item", ITEM_DRAGGABLE, 0, false, 2},
      {"force_consume_item,exit_drag_item", ITEM_DRAGGABLE, 2, false, -1},
      {"force_consume_item,exit_drop_item", ITEM_DRAGGABLE, 2, false, 2},
      {"force_consume_item,exit_drop_item", ITEM_DROP_TARGET, 0, true, 3},
      {"force_consume_item,exit_drop_item", ITEM_DROP_TARGET, 0, false, -1},
      {"force_consume_item,exit_click_item", ITEM_DROP_TARGET | ITEM_CLICKABLE, 0, true, -1},
      {"force_consume_item,exit_click_item", ITEM_DROP_TARGET | ITEM_CLICKABLE, 0, false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.options << " over item " << row.under << (row.dragged ? ", dragging" : ""));
    for (u32 i = 0; i < 3; ++i) m_level->GetElement(i)->m_nState = row.state;
    m_objects.m_pPressedObject = row.dragged ? m_panel : nullptr;
    m_panel->m_nPressedElement = row.dragged ? 0 : -1;
    ASSERT_EQ(Push(m_level, "key", row.options), 0);
    m_level->under = row.under;
    cursors.m_nRequested = -1;
    PickRecord pick{0, 0, -1, 0.0f, 0.0f, 0.0f};
    m_level->UpdateCursor(0.0f, 0.0f, &pick);
    EXPECT_EQ(cursors.m_nRequested, row.cursor);
    m_tuto.PopTuto(0, "*");
    m_tuto.CloseStep(0);
  }
  m_objects.m_pPressedObject = nullptr;
  m_panel->m_nPressedElement = -1;
  m_world.m_pDragDropManager = nullptr;
  drops.Release();
  m_world.m_pCursors = nullptr;
  cursors.Release();
}

// A drop accepted onto the step's item ends the step.
TEST_F(TutoWorld, ADropOntoTheStepsItemEndsTheStep) {
  CDragDropManager drops(s);
  ASSERT_EQ(drops.Load(), 0);
  m_world.m_pDragDropManager = &drops;
  const DropTargetItem target{0, 0};
  ASSERT_EQ(drops.SetItemDroppable(1, "slot", &target, 1, "none", "", ""), 0);
  ASSERT_EQ(Push(m_level, "key", "force_consume_item,exit_drop_item"), 0);
  ASSERT_TRUE(m_tuto.IsStepInForce());
  DropMatch match{};
  match.m_target.m_nObject = 0;
  match.m_target.m_nElement = 0;
  match.m_nRule = drops.FindRule(1, 0) - 1;
  drops.ApplyDrop(1, 0, &match);
  EXPECT_TRUE(m_tuto.GetShownStep().m_bClosed);
  m_world.m_pDragDropManager = nullptr;
  drops.Release();
}

// ---- Pushing and popping -----------------------------------------------------------------------

TEST_F(TutoWorld, PushesAreCheckedAndTheWaitingOneGoesFirst) {
  EXPECT_EQ(m_tuto.PushTuto(0, "nowhere", "drawer", "", 0.0f, "", "", "", 0), ERR_FAILED);
  EXPECT_EQ(m_tuto.PushTuto(0, "", "unknown", "", 0.0f, "", "", "", 0), ERR_FAILED);
  EXPECT_EQ(m_tuto.PushTuto(0, "", "drawer", "", 0.0f, "nothing", "", "", 0), ERR_FAILED);
  EXPECT_EQ(m_tuto.PushTuto(0, "", "drawer", "", 0.0f, "", "arrow_item", "", 0), ERR_FAILED);
  EXPECT_EQ(m_tuto.PushTuto(0, "", "drawer", "", NAN, "", "", "", 0), ERR_FAILED);
  EXPECT_EQ(Steps(m_level), 0u);

  m_panel->GetElement(1)->m_nState = ITEM_DROP_TARGET;
  ASSERT_EQ(m_tuto.PushTuto(0, "top", "drawer", "skippable,exit_click_out,other", 1.0f, "@panel@bar",
                            "arrow_item,exit_drop_item,other", "", 0),
            0);
  const TutoStep& step = m_tuto.GetShownStep();
  EXPECT_EQ(step.m_nPosition, 1u);
  EXPECT_EQ(step.m_nTargetObject, 1u);
  EXPECT_EQ(step.m_nTargetItem, 1);
  EXPECT_EQ(step.m_nStepFlags, TUTO_SKIPPABLE | TUTO_EXIT_CLICK_OUT);
  EXPECT_EQ(step.m_nItemFlags, TUTO_ARROW_ITEM | TUTO_EXIT_DROP_ITEM);
  EXPECT_EQ(step.m_fDelay, 30.0f);
  EXPECT_EQ(step.m_nTextId, 2u);
  EXPECT_EQ(m_bubble->m_nCurrentConstructPosition, 1u);

  // A waiting push goes to the head and shows at once; its script goes on when a step ends.
  CommandHandle handle{};
  ASSERT_EQ(m_commands.AddCommand(0, 3, 0, 7, 7, 0, &handle), 0);
  ASSERT_EQ(Push(m_level, "", "", "", "", 1, "bar"), 0);
  ASSERT_EQ(m_tuto.AddCommand(&handle), 0);
  EXPECT_STREQ(ShownText(), "bar");
  EXPECT_STREQ(static_cast<TutoStep*>(m_level->m_listTutoSteps.GetFirst())->m_szTextName, "bar");
  EXPECT_TRUE(m_recorder.completions.empty());
  EndShownStep();
  EXPECT_EQ(m_recorder.completions.size(), 1u);
  EXPECT_STREQ(ShownText(), "drawer");
}

TEST_F(TutoWorld, PopTutoRemovesByNameOrAllAndRunsTheCallbacks) {
  struct Row {
    const char* name;
    u32 left;
  } rows[] = {{"*", 0}, {"", 0}, {nullptr, 0}, {"*anything", 0}, {"bar", 2}, {"Bar", 3}};
  for (const Row& row : rows) {
    m_level->calls.clear();
    ASSERT_EQ(Push(m_level, "key", "arrow_item", "", "Gone", 0, "drawer"), 0);
    // Without a callback the text name is kept all the same.
    ASSERT_EQ(Push(m_level, "book", "exit_click_item", "", "", 0, "bar"), 0);
    ASSERT_EQ(Push(m_level, "", "", "", "Gone", 0, "drawer"), 0);
    const u32 state = m_tuto.m_nState;
    EXPECT_EQ(m_tuto.PopTuto(0, row.name), 0);
    EXPECT_EQ(Steps(m_level), row.left) << (row.name ? row.name : "null");
    EXPECT_EQ(m_tuto.m_nState, state);
    EXPECT_EQ(m_level->calls.size(), row.left == 0 ? 2u : 0u);
    // The removed records' own items are no longer waited for.
    if (row.left == 0) EXPECT_EQ(m_level->GetElement(1)->m_nState & ITEM_TUTO_WAITING, 0u);
    m_tuto.PopTuto(0, "*");
    m_tuto.CloseStep(0);
  }
}

// The script functions: a push, a waiting push (suspended, or done at once while the tutorial is
// off, since no step would ever end), a pop.
TEST_F(TutoWorld, TheScriptFunctionsPushWaitAndPop) {
  const f32 seconds = 0.0f;
  u32 bits;
  std::memcpy(&bits, &seconds, sizeof(bits));
  ScriptWord args[7] = {ScriptWordFromString(""),  ScriptWordFromString("drawer"), ScriptWordFromString(""),
                        static_cast<ScriptWord>(bits), ScriptWordFromString(""), ScriptWordFromString(""),
                        ScriptWordFromString("")};
  ScriptHostCall call{};
  call.callRecord = 3;
  call.args = args;
  call.argCount = 7;
  EXPECT_EQ(m_level->pushTuto(&call), SCRIPT_DONE);
  EXPECT_EQ(m_level->_pushTuto(&call), SCRIPT_SUSPEND);
  EXPECT_EQ(Steps(m_level), 2u);
  ASSERT_NE(m_tuto.m_pCommands, nullptr);
  EXPECT_EQ(m_tuto.m_pCommands->m_nHandles, 1u);
  m_tuto.m_bDisabled = 1;
  EXPECT_EQ(m_level->_pushTuto(&call), SCRIPT_DONE);
  EXPECT_EQ(Steps(m_level), 2u);
  EXPECT_EQ(m_tuto.m_pCommands->m_nHandles, 1u);
  ScriptWord all[1] = {ScriptWordFromString("*")};
  call.args = all;
  call.argCount = 1;
  EXPECT_EQ(m_level->popTuto(&call), SCRIPT_DONE);
  EXPECT_EQ(Steps(m_level), 0u);
  args[1] = ScriptWordFromString("unknown");
  call.args = args;
  call.argCount = 7;
  m_tuto.m_bDisabled = 0;
  EXPECT_EQ(m_level->pushTuto(&call), ERR_FAILED);
}

// Kept as the tutorial's rule: a refresh that finds nothing switches the tutorial on again (the
// main script's variable keeps a skipped tutorial off).
TEST_F(TutoWorld, ARefreshThatFindsNoStepSwitchesTheTutorialOnAgain) {
  m_tuto.m_bDisabled = 1;
  EXPECT_EQ(Push(m_level, "", ""), 0);
  EXPECT_EQ(Steps(m_level), 0u);
  EXPECT_EQ(m_tuto.Refresh(), ERR_FAILED);
  EXPECT_EQ(m_tuto.m_bDisabled, 0);
  EXPECT_EQ(Push(m_level, "", ""), 0);
  EXPECT_EQ(Steps(m_level), 1u);
}

// ---- The bubble ----------------------------------------------------------------------------------

TEST_F(TutoWorld, TheSkipLinkAsksAndTheAnswersKeepOrSkipTheTutorial) {
  ASSERT_EQ(Push(m_level, "", "", "skippable", "Gone", 0, "drawer"), 0);
  ASSERT_EQ(Push(m_panel, "", "", "skippable", "Gone", 0, "bar"), 0);
  Frames(20);
  PickRecord pick{};
  f32 x, y;
  LineCentre(m_tuto.m_pSkipText, 0, &x, &y);
  EXPECT_EQ(m_tuto.OnBubbleClick(x, y, &pick), 0);
  EXPECT_EQ(m_tuto.m_bQuestion, 1);
  // "No": the same step again, at once and in full.
  LineCentre(m_tuto.m_pQuestionText, 2, &x, &y);
  EXPECT_EQ(m_tuto.OnBubbleClick(x, y, &pick), 0);
  EXPECT_EQ(m_tuto.m_bQuestion, 0);
  EXPECT_EQ(m_tuto.m_nState, TUTO_SHOWN);
  EXPECT_STREQ(ShownText(), "bar");
  // "Yes": every step goes, callbacks run, the tutorial is off.
  LineCentre(m_tuto.m_pSkipText, 0, &x, &y);
  ASSERT_EQ(m_tuto.OnBubbleClick(x, y, &pick), 0);
  LineCentre(m_tuto.m_pQuestionText, 1, &x, &y);
  EXPECT_EQ(m_tuto.OnBubbleClick(x, y, &pick), 0);
  m_tuto.Update();
  EXPECT_EQ(Steps(m_level) + Steps(m_panel), 0u);
  EXPECT_EQ(m_level->calls.size() + m_panel->calls.size(), 2u);
  EXPECT_EQ(m_tuto.m_nState, TUTO_NONE);
  EXPECT_EQ(m_tuto.m_bDisabled, 1);
  EXPECT_EQ(Push(m_level, "", ""), 0);
  EXPECT_EQ(Steps(m_level), 0u);
}

TEST_F(TutoWorld, AClickInsideClosesOnlyAStepThatAsksSo) {
  ASSERT_EQ(Push(m_level, "", "", "", "", 0, "drawer"), 0);
  Frames(20);
  PickRecord pick{};
  EXPECT_EQ(m_tuto.OnBubbleClick(5.0f, 5.0f, &pick), ERR_FAILED);
  m_tuto.PopTuto(0, "*");
  m_tuto.CloseStep(0);
  ASSERT_EQ(Push(m_level, "", "", "exit_click_in", "", 0, "drawer"), 0);
  Frames(20);
  EXPECT_EQ(m_tuto.OnBubbleClick(5.0f, 5.0f, &pick), 0);
  EXPECT_EQ(m_tuto.m_nState, TUTO_FADING_OUT);
}

// The arrow's direction from the bubble's centre to the target, y downwards, in [0, 2 pi).
TEST(TutoArrow, TheAngleTurnsFromRightThroughBelow) {
  constexpr f32 pi = std::numbers::pi_v<f32>;
  struct Row {
    f32 ix, iy, angle;
  } rows[] = {{150.0f, 100.0f, 0.0f}, {100.0f, 150.0f, pi * 0.5f}, {50.0f, 100.0f, pi}, {100.0f, 50.0f, pi * 1.5f}};
  for (const Row& row : rows) EXPECT_NEAR(TutoArrowAngle(100.0f, 100.0f, row.ix, row.iy), row.angle, 1e-6f);
}

// The arrow stands 1.05 times its height from the target item, on the bubble's side. (The
// objects here have no meshes: the matrices the draw would build are set by hand.)
TEST_F(TutoWorld, TheArrowStandsBesideTheTargetTowardsTheBubble) {
  ElementInfo* arrow = m_bubble->GetElement(TUTO_PIECE_ARROW);
  ElementInfo* center = m_bubble->GetElement(TUTO_PIECE_CENTER);
  ElementInfo* key = m_level->GetElement(0);
  arrow->m_fHeight = 40.0f;
  m_math.Identity(center->m_mLocal);
  m_math.SetTranslation(center->m_mLocal, 100.0f, 100.0f, 0.0f);
  struct Row {
    f32 x, y, arrowX, arrowY;
  } rows[] = {{300.0f, 100.0f, 258.0f, 100.0f},
              {100.0f, 300.0f, 100.0f, 258.0f},
              {-100.0f, 100.0f, -58.0f, 100.0f},
              {100.0f, -100.0f, 100.0f, -58.0f}};
  for (const Row& row : rows) {
    ASSERT_EQ(Push(m_level, "key", "arrow_item"), 0);
    Frames(20);
    m_math.Identity(arrow->m_mLocal);
    m_math.Identity(key->m_mLocal);
    m_math.SetTranslation(key->m_mLocal, row.x, row.y, 0.0f);
    key->m_nDrawState = 3;
    m_tuto.DrawBubble(0);
    EXPECT_NEAR(arrow->m_mFinal[12], row.arrowX, 1e-3f) << row.x << "," << row.y;
    EXPECT_NEAR(arrow->m_mFinal[13], row.arrowY, 1e-3f) << row.x << "," << row.y;
    m_tuto.PopTuto(0, "*");
    m_tuto.CloseStep(0);
  }
}

// ---- Chunk 210000 --------------------------------------------------------------------------------

TEST_F(TutoWorld, TheChunkResumesTheBubbleWhereItWas) {
  ASSERT_EQ(Push(m_level, "book", "arrow_item", "skippable", "", 0, "drawer", 1.0f), 0);
  Frames(10);
  const std::vector<u8> saved = SavedState(m_tuto, TUTO_MANAGER_CHUNK);
  const TutoStep shown = m_tuto.GetShownStep();
  const f32 value = m_tuto.m_fValue;

  CTutoManager back(s);
  ChunkFile file(TUTO_MANAGER_CHUNK, saved);
  ASSERT_EQ(back.LoadState(file.chunk), 0);
  EXPECT_EQ(back.m_nState, TUTO_DELAY);
  EXPECT_EQ(back.m_fValue, value);
  EXPECT_EQ(back.GetShownStep().m_nTargetItem, shown.m_nTargetItem);
  EXPECT_EQ(back.GetShownStep().m_nStepFlags, shown.m_nStepFlags);
  EXPECT_STREQ(back.GetShownStep().m_szTextName, "drawer");
  EXPECT_EQ(SavedState(back, TUTO_MANAGER_CHUNK), saved);
  back.Release();
}

TEST_F(TutoWorld, ACorruptChunkIsRefusedAndLeavesNoStep) {
  ASSERT_EQ(Push(m_level, "book", "arrow_item", "", "", 0, "drawer"), 0);
  const std::vector<u8> saved = SavedState(m_tuto, TUTO_MANAGER_CHUNK);
  // The step's eight words stand before its text name ("drawer": 12 bytes), the null callback
  // (4), the closed byte and the empty command list (4).
  const size_t step = saved.size() - (32 + 12 + 4 + 1 + 4);
  auto word = [&](size_t at, u32 value) {
    std::vector<u8> bytes = saved;
    for (u32 i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
    return bytes;
  };
  std::vector<u8> disabled = saved;
  disabled[0] = 2;
  const std::vector<std::pair<const char*, std::vector<u8>>> rows = {
      {"disabled byte", disabled},
      {"state", word(1, 5)},
      {"pusher", word(step, 3)},
      {"target object", word(step + 4, 7)},
      {"target item", word(step + 8, 3)},
      {"position", word(step + 12, 2)},
      {"text id", word(step + 16, 99)},
      {"short", std::vector<u8>(saved.begin(), saved.end() - 3)},
  };
  for (const auto& [what, bytes] : rows) {
    CTutoManager back(s);
    ChunkFile file(TUTO_MANAGER_CHUNK, bytes);
    EXPECT_EQ(back.LoadState(file.chunk), ERR_FAILED) << what;
    EXPECT_EQ(back.m_nState, TUTO_NONE) << what;
    EXPECT_FALSE(back.IsStepInForce()) << what;
    back.Release();
  }
}

TEST_F(TutoWorld, ASaveDropsAnOpenQuestion) {
  ASSERT_EQ(Push(m_level, "", "", "skippable", "", 0, "drawer"), 0);
  Frames(20);
  PickRecord pick{};
  f32 x, y;
  LineCentre(m_tuto.m_pSkipText, 0, &x, &y);
  ASSERT_EQ(m_tuto.OnBubbleClick(x, y, &pick), 0);
  ASSERT_EQ(m_tuto.m_bQuestion, 1);
  SavedState(m_tuto, TUTO_MANAGER_CHUNK);
  EXPECT_EQ(m_tuto.m_bQuestion, 0);
  EXPECT_STREQ(ShownText(), "drawer");
  EXPECT_EQ(m_tuto.m_nState, TUTO_DELAY);
}

}  // namespace
