// The hint button: its keys, the items it may show and the seeded choice among them, the test
// function, the effect's timeline and its place over the hinted item, the sparkles of a hint
// without an effect, the help popup when nothing is left, a level change during the effect, and
// the saved state (refused when it does not fit the objects).
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceHint.h"
#include "Kest/ScriptStatus.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/ObjectiveManager.h"
#include "Managers/Particules.h"
#include "Managers/PopupManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"

namespace {

constexpr u32 kNoHint = 0xFFFFFFFFu;
// Elements of the hint object.
constexpr u32 kHint = 0, kHelp = 1, kEffect = 2, kOther = 3;
// Items of the level: a and b are hintable, c is hintable but consumed, d is not hintable.
constexpr u32 kA = 0, kB = 1, kC = 2, kD = 3;

u32 Bits(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// The element under a point is the point's x (a negative x is on no element); press and
// release must both be on it.
class PickingHint : public CObjectsInterfaceHint {
 public:
  using CObjectsInterfaceHint::CObjectsInterfaceHint;
  i32 PickElement(f32 x, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (x < 0.0f) return ERR_FAILED;
    *pick = {m_nIndex, static_cast<u32>(x), 0, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  i32 HitTestPick(f32 x, f32, PickRecord* pick) override {
    return x >= 0.0f && static_cast<u32>(x) == pick->m_nElement ? 0 : ERR_FAILED;
  }
};

class RecordingParticles : public CParticules {
 public:
  using CParticules::CParticules;
  i32 AddParticuleBurst(const vec3* centre, f32* matrix, f32 seconds, u32 color) override {
    bursts.push_back({*centre, matrix, seconds, color});
    return 0;
  }
  struct Burst {
    vec3 centre;
    const f32* matrix;
    f32 seconds;
    u32 color;
  };
  std::vector<Burst> bursts;
};

// The extra texts "found" (0) and "help" (1); the names asked for are kept.
class HintTexts : public CExtraTextManager {
 public:
  using CExtraTextManager::CExtraTextManager;
  i32 FindText(const char* name) override {
    asked.push_back(name);
    for (i32 i = 0; i < static_cast<i32>(names.size()); ++i) {
      if (names[i] == name) return i;
    }
    return -1;
  }
  std::vector<std::string> names = {"found", "help"};
  std::vector<std::string> asked;
};

class HintObjectives : public CObjectiveManager {
 public:
  using CObjectiveManager::CObjectiveManager;
  u32 GetCurrentObjective() override {
    ++asked;
    return 0;
  }
  u32 asked = 0;
};

// Object 0 is the current level (items a to d), object 1 the hint button (hint, help, effect,
// other) with the script functions "Answer" (the global "answer") and "Suspends".
class HintTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
    ObjectDescription level = Items({{"a", -10, -10, 10, 10, 100, 100},
                                     {"b", -20, -10, 20, 10, 300, 200},
                                     {"c", -10, -10, 10, 10, 500, 300},
                                     {"d", -10, -10, 10, 10, 700, 400}});
    level.items[kB].subRects = {{7u, Bits(5.0f), Bits(6.0f), Bits(0.0f)}};  // one point: (5, 6, 0)
    ObjectDescription hint;
    hint.name = "hint";
    hint.chapters = {1};
    hint.positions = {{0.0f, 0.0f, 0.0f, ""}};
    hint.items = {QuadItem("hint", 900, 700, 60, 60, 0), QuadItem("help", 980, 700, 40, 40, 1),
                  QuadItem("effect", 0, 0, 80, 80, 2), QuadItem("other", 50, 700, 40, 40, 3)};
    std::vector<PackerEntry> files = ObjectFiles(0, level);
    for (PackerEntry& file : ObjectFiles(1, hint, nullptr, {kHintScript})) files.push_back(std::move(file));
    UsePacker(files);

    m_level = MakeObject(0);
    ASSERT_EQ(ReadElementFile(m_level, 0), 0);
    ASSERT_EQ(m_level->LoadReleaseModel(0), 0);
    for (u32 i : {kA, kB, kC}) m_level->GetElement(i)->m_nState |= ITEM_MARKED | ITEM_CLICKABLE;
    m_level->GetElement(kC)->m_nState |= ITEM_CONSUMED;
    m_level->GetElement(kD)->m_nState |= ITEM_CLICKABLE;
    m_hint = MakeHint();

    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 2;
    manager.m_ppObjects[0] = m_level;
    manager.m_ppObjects[1] = m_hint;
    manager.m_pCurrentLevel = m_level;
    manager.m_nHintObject = 1;
    world.m_pObjectsManager = &manager;
    world.m_pParticules = &particles;
    world.m_pExtraTextManager = &texts;
    world.m_pObjectiveManager = &objectives;
    world.m_pPopupManager = &popups;
  }
  void TearDown() override {
    world.m_pObjectsManager = nullptr;
    world.m_pParticules = nullptr;
    world.m_pExtraTextManager = nullptr;
    world.m_pObjectiveManager = nullptr;
    world.m_pPopupManager = nullptr;
    manager.m_ppObjects[0] = manager.m_ppObjects[1] = nullptr;  // the fixture's own
    manager.m_pCurrentLevel = nullptr;
    manager.Release();
    LevelHarness::TearDown();
  }

  static constexpr const char* kHintScript =
      "export var answer = 1;\n"
      "function OnStart() { return 1; }\n"
      "function Answer() { return answer; }\n";

  // A started hint object (index 1) with its hint button and effect set.
  template <class Hint = PickingHint>
  Hint* MakeHint() {
    objects.push_back(std::make_unique<Hint>(s, 1, 0));
    auto* made = static_cast<Hint*>(objects.back().get());
    EXPECT_EQ(made->m_nType, 263u);
    EXPECT_EQ(made->Load(), 0);
    EXPECT_EQ(ReadElementFile(made, 1), 0);
    EXPECT_EQ(made->LoadAndStart(0), 0);
    EXPECT_EQ(made->LoadEventsFromParam("hint_click", "hint"), SCRIPT_DONE);
    EXPECT_EQ(made->LoadEventsFromParam("hint_effect", "effect"), SCRIPT_DONE);
    return made;
  }

  // A click on element `element` of the hint object (pressed there too).
  i32 Click(u32 element) {
    s->m_fMouseDownX = static_cast<f32>(element);
    return m_hint->OnClick(static_cast<f32>(element), 0.0f, 0);
  }
  void Updates(u32 count) {
    for (u32 i = 0; i < count; ++i) m_hint->Update();
  }
  // Updates until the effect leaves its state: how many it took.
  u32 UpdatesInState() {
    const u32 state = m_hint->m_nEffectState;
    u32 count = 0;
    while (m_hint->m_nEffectState == state && count < 1000) m_hint->Update(), ++count;
    return count;
  }
  // Updates until the effect is in that state (at most 1000).
  void UpdateUntil(u32 state) {
    for (u32 i = 0; i < 1000 && m_hint->m_nEffectState != state; ++i) m_hint->Update();
    ASSERT_EQ(m_hint->m_nEffectState, state);
  }
  ElementInfo* Effect() { return m_hint->GetElement(kEffect); }
  void ConsumeAll() {
    for (u32 i = 0; i < m_level->m_nElementCount; ++i) m_level->GetElement(i)->m_nState |= ITEM_CONSUMED;
  }
  void SetAnswer(u32 answer) { ASSERT_EQ(m_hint->m_pScript->SetGlobalLong("answer", answer), 0); }

  CObjectsManager manager{world.m_pSharedInfos};
  RecordingParticles particles{world.m_pSharedInfos};
  HintTexts texts{world.m_pSharedInfos};
  HintObjectives objectives{world.m_pSharedInfos};
  CPopupManager popups{world.m_pSharedInfos};
  CObjectsBase* m_level = nullptr;
  PickingHint* m_hint = nullptr;
};

// Buttons and effect are the object's elements, the test function any name; an element the
// object lacks or another key changes nothing. The hint button is required.
TEST_F(HintTest, KeysNameTheButtonsTheEffectAndTheTest) {
  PickingHint* fresh = MakeHint();
  fresh->m_nHintButton = -1;
  EXPECT_EQ(fresh->CheckParameters(), ERR_FAILED);
  const struct {
    const char* key;
    const char* value;
    i32 result;
    i32 hint, help, effect;
    const char* test;
  } cases[] = {
      {"hint_click", "other", SCRIPT_DONE, 3, -1, 2, ""},
      {"help_click", "help", SCRIPT_DONE, 3, 1, 2, ""},
      {"hint_effect", "hint", SCRIPT_DONE, 3, 1, 0, ""},
      {"hint_click_test", "Answer", SCRIPT_DONE, 3, 1, 0, "Answer"},
      {"hint_click_test", "Other", SCRIPT_DONE, 3, 1, 0, "Other"},
      {"hint_click", "lid", ERR_FAILED, 3, 1, 0, "Other"},
      {"help_click", "", ERR_FAILED, 3, 1, 0, "Other"},
      {"hint_clicks", "hint", ERR_FAILED, 3, 1, 0, "Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    EXPECT_EQ(CallHostFunction(fresh, &CObjectsBase::setObjectParameters, {c.key, c.value}), c.result);
    EXPECT_EQ(fresh->m_nHintButton, c.hint);
    EXPECT_EQ(fresh->m_nHelpButton, c.help);
    EXPECT_EQ(fresh->m_nHintEffect, c.effect);
    EXPECT_EQ(fresh->m_strTestFunction, c.test);
    EXPECT_EQ(fresh->CheckParameters(), 0);
  }
  // The default times: one second in, three shown, one out.
  EXPECT_FLOAT_EQ(fresh->m_fFadeInRate, 1.0f / 30.0f);
  EXPECT_FLOAT_EQ(fresh->m_fShownRate, 1.0f / 90.0f);
  EXPECT_FLOAT_EQ(fresh->m_fFadeOutRate, 1.0f / 30.0f);
}

// The three times come from section "HINT"; a time of 0 or below lasts one frame unit instead of
// never ending (a negative rate) or ending at once with an infinite one.
TEST_F(HintTest, TheTimesComeFromTheSettings) {
  const struct {
    const char* text;
    f32 in, shown, out;
  } cases[] = {
      {"", 1.0f / 30.0f, 1.0f / 90.0f, 1.0f / 30.0f},
      {"[HINT]\nHINT_FADE_IN_TIME_SEC = 2\nHINT_RENDERING_TIME_SEC = 0.5\nHINT_FADE_OUT_TIME_SEC = 4\n", 1.0f / 60.0f,
       1.0f / 15.0f, 1.0f / 120.0f},
      {"[HINT]\nHINT_FADE_IN_TIME_SEC = 0\nHINT_RENDERING_TIME_SEC = -3\nHINT_FADE_OUT_TIME_SEC = 0.01\n", 1.0f, 1.0f,
       1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    CUtilsParametersStatic app(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), 0);
    s->m_pParametersApp = &app;
    PickingHint* hint = MakeHint();
    s->m_pParametersApp = nullptr;
    EXPECT_FLOAT_EQ(hint->m_fFadeInRate, c.in);
    EXPECT_FLOAT_EQ(hint->m_fShownRate, c.shown);
    EXPECT_FLOAT_EQ(hint->m_fFadeOutRate, c.out);
  }
  // The shortest times: in, shown and out take two updates each (a state ends once past 1).
  m_hint->m_fFadeInRate = m_hint->m_fShownRate = m_hint->m_fFadeOutRate = 1.0f;
  ASSERT_EQ(Click(kHint), 0);
  Updates(6);
  EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_IDLE);
}

// The items the hint may show: hintable and clickable, draggable or rotatable, not consumed.
TEST_F(HintTest, CandidatesAreHintableItemsThePlayerCanStillUse) {
  const struct {
    u32 state;
    bool candidate;
  } cases[] = {
      {ITEM_MARKED | ITEM_CLICKABLE, true},
      {ITEM_MARKED | ITEM_DRAGGABLE, true},
      {ITEM_MARKED | ITEM_ROTATABLE, true},
      {ITEM_MARKED | ITEM_CLICKABLE | ITEM_CONSUMED, false},
      {ITEM_CLICKABLE | ITEM_DRAGGABLE | ITEM_ROTATABLE, false},
      {ITEM_MARKED | ITEM_DRAG_AND_DROP | ITEM_DROP_TARGET, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    m_level->GetElement(kD)->m_nState = c.state;
    u32 out[4];
    const u32 count = CObjectsInterfaceHint::ListCandidates(m_level, out);
    EXPECT_EQ(count, c.candidate ? 3u : 2u);
    EXPECT_EQ(out[0], kA);
    EXPECT_EQ(out[1], kB);
    if (c.candidate) {
      EXPECT_EQ(out[2], kD);
    }
  }
}

// A click needs an element under the pointer, pressed on the same element; elements other than
// the buttons are the game object's.
TEST_F(HintTest, OnlyAClickPressedAndReleasedOnAButtonActs) {
  const struct {
    const char* what;
    f32 press, release;
    i32 result;
  } cases[] = {
      {"no element under the pointer", 0.0f, -1.0f, ERR_FAILED},
      {"pressed on another element", 1.0f, 0.0f, 0},
      {"another element", 3.0f, 3.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s->m_fMouseDownX = c.press;
    EXPECT_EQ(m_hint->OnClick(c.release, 0.0f, 0), c.result);
    EXPECT_EQ(m_hint->m_nHintedObject, kNoHint);
    EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_IDLE);
  }
}

// The hinted item is drawn from the world's random source among the two candidates: seeded with
// 1234 (first numbers 822569775, 2137449171, 2671936806, 3512589365) it picks a, a, b, b. Each
// hint plays the default click sound and returns the zoom.
TEST_F(HintTest, TheChoiceIsTheSeededDrawAmongTheCandidates) {
  Seed(1234);
  std::vector<u32> chosen;
  for (int i = 0; i < 4; ++i) {
    manager.m_bZoomReturn = 0;
    ASSERT_EQ(Click(kHint), 0);
    EXPECT_EQ(m_hint->m_nHintedObject, 0u);
    EXPECT_EQ(manager.m_bZoomReturn, 1);
    chosen.push_back(m_hint->m_nHintedElement);
  }
  EXPECT_EQ(chosen, (std::vector<u32>{kA, kA, kB, kB}));
  EXPECT_EQ(surround.calls, (std::vector<std::string>(4, "default:0:")));
  // The hint button's own sound, when it has one.
  surround.calls.clear();
  m_hint->GetElement(kHint)->m_nClickSound = 2;
  ASSERT_EQ(Click(kHint), 0);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"item:1:2"}));
}

// At frame factor 1: 30 updates fade in, 90 stay, 30 fade out (a state ends once its time passes
// 1 or 0). A click while shown starts the shown period again; a click while fading out fades
// back in from where it was.
TEST_F(HintTest, TheEffectFadesInStaysAndFadesOutAndAClickRestartsIt) {
  ASSERT_EQ(Click(kHint), 0);
  EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_FADING_IN);
  EXPECT_EQ(Effect()->m_fAlpha, 0.0f);
  EXPECT_EQ(Effect()->m_nState & ITEM_HIDDEN, 0u);
  Updates(15);
  EXPECT_FLOAT_EQ(Effect()->m_fAlpha, 14.0f / 30.0f);  // the alpha is the time before the step
  EXPECT_EQ(UpdatesInState() + 15, 30u);
  EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_SHOWN);
  EXPECT_EQ(UpdatesInState(), 90u);
  EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_FADING_OUT);
  EXPECT_EQ(UpdatesInState(), 30u);
  EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_IDLE);
  ASSERT_EQ(Click(kHint), 0);

  const struct {
    const char* what;
    u32 state;
    u32 before;  // updates into the state before the click
    u32 stateAfterClick;
    u32 left;  // updates until the state after the click ends
  } cases[] = {
      {"shown: the whole period again", HINT_EFFECT_SHOWN, 60, HINT_EFFECT_SHOWN, 90},
      {"fading out: back in from the alpha it has", HINT_EFFECT_FADING_OUT, 10, HINT_EFFECT_FADING_IN, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateUntil(c.state);
    Updates(c.before);
    const f32 time = m_hint->m_fEffectTime;
    ASSERT_EQ(Click(kHint), 0);
    EXPECT_EQ(m_hint->m_nEffectState, c.stateAfterClick);
    EXPECT_EQ(m_hint->m_fEffectTime, c.state == HINT_EFFECT_SHOWN ? 0.0f : time);
    EXPECT_EQ(UpdatesInState(), c.left);
  }
  // A click while fading in changes nothing.
  UpdateUntil(HINT_EFFECT_IDLE);
  ASSERT_EQ(Click(kHint), 0);
  Updates(5);
  const f32 time = m_hint->m_fEffectTime;
  ASSERT_EQ(Click(kHint), 0);
  EXPECT_EQ(m_hint->m_fEffectTime, time);
  // The end: hidden, transparent, idle, and no longer drawn.
  UpdateUntil(HINT_EFFECT_IDLE);
  EXPECT_EQ(Effect()->m_fAlpha, 0.0f);
  EXPECT_NE(Effect()->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(m_hint->UpdateElementMatrix(kEffect, 1.0f, true), ERR_FAILED);
}

// While it runs, the effect is drawn where the hinted item is: its own matrix, then the item's.
TEST_F(HintTest, TheEffectIsDrawnOverTheHintedItem) {
  EXPECT_EQ(m_hint->UpdateElementMatrix(kEffect, 1.0f, false), ERR_FAILED);  // idle
  ASSERT_EQ(Click(kHint), 0);
  m_hint->Update();
  m_level->Draw();
  ASSERT_EQ(m_hint->UpdateElementMatrix(kEffect, 1.0f, false), 0);
  const f32* item = m_level->GetElement(m_hint->m_nHintedElement)->m_mFinal;
  const f32* effect = Effect()->m_mFinal;
  EXPECT_FLOAT_EQ(effect[12], item[12]);
  EXPECT_FLOAT_EQ(effect[13], item[13]);
  // Other elements are drawn as ever.
  EXPECT_EQ(m_hint->UpdateElementMatrix(kOther, 1.0f, false), 0);
}

// Without an effect element the sparkles circle the item for three seconds, around its first
// point or, for an item without points, the middle of its rectangle, both in the item's space.
TEST_F(HintTest, WithoutAnEffectSparklesCircleTheItem) {
  m_hint->m_nHintEffect = -1;
  m_level->GetElement(kB)->m_rcDesign[0] = 0.0f;  // b: (0, -10)-(20, 10), one point
  m_level->GetElement(kA)->m_rcDesign[2] = 30.0f;  // a: (-10, -10)-(30, 10), no point
  const struct {
    u32 seed;
    u32 item;
    vec3 centre;
  } cases[] = {
      {3, kB, {5.0f, 6.0f, 0.0f}},
      {7, kA, {10.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    particles.bursts.clear();
    Seed(c.seed);
    ASSERT_EQ(Click(kHint), 0);
    ASSERT_EQ(m_hint->m_nHintedElement, c.item);
    ASSERT_EQ(particles.bursts.size(), 1u);
    const RecordingParticles::Burst& burst = particles.bursts[0];
    EXPECT_EQ(burst.centre.x, c.centre.x);
    EXPECT_EQ(burst.centre.y, c.centre.y);
    EXPECT_EQ(burst.centre.z, c.centre.z);
    EXPECT_EQ(burst.matrix, m_level->GetElement(c.item)->m_mFinal);
    EXPECT_EQ(burst.seconds, 3.0f);
    EXPECT_EQ(burst.color, 0xFFFFFFFFu);
    EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_IDLE);
  }
}

// A test function answering 0 refuses the hint with the null click sound, unless the game runs
// in debug mode; one that fails fails the click.
TEST_F(HintTest, TheTestFunctionMayRefuseTheHint) {
  const struct {
    const char* what;
    const char* function;
    u32 answer;
    u8 debug;
    i32 result;
    bool hinted;
    std::vector<std::string> sounds;
  } cases[] = {
      {"answer 1", "Answer", 1, 0, 0, true, {"default:0:"}},
      {"answer 0", "Answer", 0, 0, 0, false, {"null:0:"}},
      {"answer 0 in debug mode", "Answer", 0, 1, 0, true, {"default:0:"}},
      {"no such function", "Missing", 1, 0, ERR_FAILED, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    surround.calls.clear();
    m_hint->EndEffect();
    m_hint->m_nHintedObject = m_hint->m_nHintedElement = kNoHint;
    ASSERT_EQ(m_hint->LoadEventsFromParam("hint_click_test", c.function), SCRIPT_DONE);
    SetAnswer(c.answer);
    ex->m_bDebugMode = c.debug;
    EXPECT_EQ(Click(kHint), c.result);
    EXPECT_EQ(m_hint->m_nHintedObject != kNoHint, c.hinted);
    EXPECT_EQ(m_hint->m_nEffectState, c.hinted ? HINT_EFFECT_FADING_IN : HINT_EFFECT_IDLE);
    EXPECT_EQ(surround.calls, c.sounds);
  }
  ex->m_bDebugMode = 0;
}

// With nothing left the popup button (the help button when set, else the hint button) shows the
// named popup or, without one, the current objective; the other button does nothing. With items
// left, the help button does nothing.
// A hint ends the tutorial step shown on the hint object; a step on another object, or one
// closing already, is left alone.
TEST_F(HintTest, AHintEndsTheTutorialStepOnTheHintButton) {
  CTutoManager tuto(s);
  world.m_pTutoManager = &tuto;
  const struct {
    u32 target;
    u8 closed;
    u32 state;  // the bubble's after the click
  } cases[] = {{1, 0, TUTO_FADING_OUT}, {0, 0, TUTO_SHOWN}, {1, 1, TUTO_SHOWN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    tuto.m_Step.m_nTargetObject = c.target;
    tuto.m_Step.m_bClosed = c.closed;
    tuto.m_nState = TUTO_SHOWN;
    tuto.m_fValue = 1.0f;
    EXPECT_EQ(Click(kHint), 0);
    EXPECT_EQ(tuto.m_nState, c.state);
  }
  tuto.m_Step.m_nTargetObject = OBJECT_NONE;
  world.m_pTutoManager = nullptr;
}

TEST_F(HintTest, NothingLeftOpensTheHelpPopup) {
  const struct {
    const char* what;
    bool itemsLeft, helpButton, named;
    u32 clicked;
    const char* popupAsked;  // the name the popup manager looked up, "" none
    u32 objectiveAsked;
    bool hinted;
  } cases[] = {
      {"hint button alone, named popup", false, false, true, kHint, "help", 0, false},
      {"hint button alone, the objective", false, false, false, kHint, "", 1, false},
      {"help button set: the hint button does nothing", false, true, true, kHint, "", 0, false},
      {"help button set: it shows the popup", false, true, true, kHelp, "help", 0, false},
      {"help button set: it shows the objective", false, true, false, kHelp, "", 1, false},
      {"items left: the help button does nothing", true, true, true, kHelp, "", 0, false},
      {"items left: the hint button hints", true, true, true, kHint, "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PickingHint* hint = MakeHint();
    manager.m_ppObjects[1] = hint;
    m_hint = hint;
    for (u32 i : {kA, kB}) {
      ElementInfo* item = m_level->GetElement(i);
      item->m_nState = c.itemsLeft ? item->m_nState & ~ITEM_CONSUMED : item->m_nState | ITEM_CONSUMED;
    }
    if (c.helpButton) {
      ASSERT_EQ(hint->LoadEventsFromParam("help_click", "help"), SCRIPT_DONE);
    }
    if (c.named) {
      ASSERT_EQ(hint->SetHintPopup("help"), 0);
    }
    texts.asked.clear();
    objectives.asked = 0;
    surround.calls.clear();
    EXPECT_EQ(Click(c.clicked), 0);
    const bool acted = c.hinted || std::string(c.popupAsked) != "" || c.objectiveAsked != 0;
    EXPECT_EQ(texts.asked, std::string(c.popupAsked).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{c.popupAsked});
    EXPECT_EQ(objectives.asked, c.objectiveAsked);
    EXPECT_EQ(hint->m_nHintedObject != kNoHint, c.hinted);
    EXPECT_EQ(surround.calls, acted ? std::vector<std::string>{"default:0:"} : std::vector<std::string>{});
  }
  manager.m_ppObjects[1] = nullptr;
}

// The popup is an extra text; an unknown name is refused and the old one kept. The script
// function of every object reaches the construction's hint object.
TEST_F(HintTest, SetHintPopupNamesAnExtraText) {
  EXPECT_EQ(CallHostFunction(m_level, &CObjectsBase::setHintPopup, {"help"}), SCRIPT_DONE);
  EXPECT_STREQ(m_hint->GetExtraTextName(), "help");
  EXPECT_EQ(CallHostFunction(m_level, &CObjectsBase::setHintPopup, {"nowhere"}), ERR_FAILED);
  EXPECT_STREQ(m_hint->GetExtraTextName(), "help");
  manager.m_nHintObject = 0;  // not a hint button
  EXPECT_EQ(CallHostFunction(m_level, &CObjectsBase::setHintPopup, {"found"}), ERR_FAILED);
  manager.m_nHintObject = kNoHint;
  EXPECT_EQ(CallHostFunction(m_level, &CObjectsBase::setHintPopup, {"found"}), ERR_FAILED);
  EXPECT_STREQ(m_hint->GetExtraTextName(), "help");
}

// The effect belongs to the level of the click: once another level is current, or that level's
// model is gone, it ends at the next update.
TEST_F(HintTest, ALevelChangeEndsTheEffect) {
  const struct {
    const char* what;
    bool otherLevel;
    bool modelGone;
  } cases[] = {
      {"another level", true, false},
      {"no level", false, false},
      {"the model released", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    manager.m_pCurrentLevel = m_level;
    m_level->m_bModelLoaded = 1;
    m_hint->EndEffect();
    ASSERT_EQ(Click(kHint), 0);
    Updates(40);
    ASSERT_EQ(m_hint->m_nEffectState, HINT_EFFECT_SHOWN);
    manager.m_pCurrentLevel = c.otherLevel ? m_hint : c.modelGone ? m_level : nullptr;
    if (c.modelGone) m_level->m_bModelLoaded = 0;
    m_hint->Update();
    EXPECT_EQ(m_hint->m_nEffectState, HINT_EFFECT_IDLE);
    EXPECT_EQ(Effect()->m_fAlpha, 0.0f);
    EXPECT_NE(Effect()->m_nState & ITEM_HIDDEN, 0u);
    EXPECT_EQ(m_hint->UpdateElementMatrix(kEffect, 1.0f, false), ERR_FAILED);
  }
  m_level->m_bModelLoaded = 1;
}

// ---- Saved state -------------------------------------------------------------------------------------

// The fields after the base state: state, time, help, hint, effect, the test function and the
// popup name (inverted string records), hinted object and element.
std::vector<u8> HintFields(u32 state, f32 time, i32 help, i32 hint, i32 effect, const std::string& test,
                           const std::string& popup, u32 object, u32 element) {
  std::vector<u8> bytes;
  auto word = [&bytes](u32 value) {
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
  };
  auto text = [&](const std::string& s) {
    if (s.empty()) return word(0);
    word(static_cast<u32>(s.size() + 1));
    bytes.push_back(1);
    for (char ch : s) bytes.push_back(static_cast<u8>(~static_cast<u8>(ch)));
    bytes.push_back(0);
  };
  word(state), word(Bits(time)), word(static_cast<u32>(help)), word(static_cast<u32>(hint));
  word(static_cast<u32>(effect)), text(test), text(popup), word(object), word(element);
  return bytes;
}

// A hint object that saves the given bytes as its own fields.
class ForgedHint : public PickingHint {
 public:
  using PickingHint::PickingHint;
  i32 SaveStateEx(CUtilsStreamChunkTree*, CUtilsStreamChunk* chunk) override {
    return chunk->Write(fields.data(), 1, static_cast<u32>(fields.size())) ? 0 : ERR_FAILED;
  }
  std::vector<u8> fields;
};

TEST_F(HintTest, TheStateComesBackAndADamagedOneIsRefused) {
  ASSERT_EQ(m_hint->LoadEventsFromParam("help_click", "help"), SCRIPT_DONE);
  ASSERT_EQ(m_hint->LoadEventsFromParam("hint_click_test", "Answer"), SCRIPT_DONE);
  ASSERT_EQ(m_hint->SetHintPopup("help"), 0);
  ASSERT_EQ(Click(kHint), 0);
  Updates(40);
  const std::vector<u8> file = SavedObjectFile(m_hint);
  // The class's fields close the chunk's data, as laid out.
  const std::vector<u8> fields = HintFields(HINT_EFFECT_SHOWN, m_hint->m_fEffectTime, kHelp, kHint, kEffect, "Answer",
                                            "help", 0, m_hint->m_nHintedElement);
  u32 dataLength = 0;
  std::memcpy(&dataLength, file.data() + 16, 4);
  const size_t at = UTILS_CHUNK_HEADER_SIZE + dataLength - fields.size();
  ASSERT_EQ(std::vector<u8>(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + fields.size())),
            fields);

  PickingHint* restored = MakeHint();
  restored->m_nHintButton = restored->m_nHintEffect = -1;
  ASSERT_EQ(LoadObjectFile(restored, file), 0);
  EXPECT_EQ(restored->m_nEffectState, HINT_EFFECT_SHOWN);
  EXPECT_EQ(restored->m_fEffectTime, m_hint->m_fEffectTime);
  EXPECT_EQ(restored->m_nHelpButton, static_cast<i32>(kHelp));
  EXPECT_EQ(restored->m_nHintButton, static_cast<i32>(kHint));
  EXPECT_EQ(restored->m_nHintEffect, static_cast<i32>(kEffect));
  EXPECT_EQ(restored->m_strTestFunction, "Answer");
  EXPECT_EQ(restored->m_strHintPopup, "help");
  EXPECT_EQ(restored->m_nHintedObject, 0u);
  EXPECT_EQ(restored->m_nHintedElement, m_hint->m_nHintedElement);
  EXPECT_EQ(SavedObjectFile(restored), file);

  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<u8> fields;
  } damaged[] = {
      {"state past fading out", HintFields(4, 0.5f, -1, 0, 2, "", "", 0, 0)},
      {"time not a number", HintFields(1, nan, -1, 0, 2, "", "", 0, 0)},
      {"time past 1", HintFields(2, 1.5f, -1, 0, 2, "", "", 0, 0)},
      {"help button past the elements", HintFields(0, 0.0f, 4, 0, 2, "", "", kNoHint, kNoHint)},
      {"hint button below -1", HintFields(0, 0.0f, -1, -2, 2, "", "", kNoHint, kNoHint)},
      {"effect past the elements", HintFields(0, 0.0f, -1, 0, 99, "", "", kNoHint, kNoHint)},
      {"hinted object past the objects", HintFields(0, 0.0f, -1, 0, 2, "", "", 2, 0)},
      {"hinted element past the level's", HintFields(0, 0.0f, -1, 0, 2, "", "", 0, 4)},
      {"an element without an object", HintFields(0, 0.0f, -1, 0, 2, "", "", kNoHint, 0)},
      {"cut short", std::vector<u8>(fields.begin(), fields.end() - 2)},
  };
  ForgedHint* forged = MakeHint<ForgedHint>();
  forged->fields = fields;
  PickingHint* fresh = MakeHint();
  ASSERT_EQ(LoadObjectFile(fresh, SavedObjectFile(forged)), 0);  // the forger writes a sound state
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    forged->fields = d.fields;
    fresh = MakeHint();
    EXPECT_EQ(LoadObjectFile(fresh, SavedObjectFile(forged)), ERR_FAILED);
    EXPECT_EQ(fresh->m_nEffectState, HINT_EFFECT_IDLE);
    EXPECT_EQ(fresh->m_nHelpButton, -1);
    EXPECT_EQ(fresh->m_nHintedObject, kNoHint);
    EXPECT_TRUE(fresh->m_strTestFunction.empty());
  }
}

}  // namespace
