// The furniture a player meets in the sample game beside its rooms' puzzles, played headless from
// the window's own pointer events: the hint button, which rests under a veil after each hint and
// refuses a click meanwhile, and gives way to the help button once nothing is left to find in the
// study and in the cellar; the switch of the hall's lamps (a set of interface buttons), the hall's plate counting
// the puzzles solved, and the clock room's stopwatch on that plate, which counts the seconds of
// the puzzle (its monitor record a timer kind) and stops when it is solved.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Interfaces/ObjectsInterfaceHint.h"
#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/PopupManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "Seekwell/SamplePlay.h"
#include "World/SeekwellWorld.h"

namespace {

// The hint button rests five seconds after a hint; a step waits for it a little longer.
constexpr int kRestFrames = 5 * 60 + 60;
// Frames from a click to the reading of its effect: the event reaches the next frame.
constexpr int kSettle = 3;
// The stopwatch's count the clock room is skipped at, and the frames it is watched after.
constexpr i32 kSecondsBeforeSkip = 2;
constexpr int kFrozenFrames = 40;

class SamplePlaces : public SampleGame {};

CObjectsInterfaceHint* Hint(CSeekwellWorld* world) {
  CObjectsManager* objects = world->m_pObjectsManager;
  return dynamic_cast<CObjectsInterfaceHint*>(objects->GetObject(objects->m_nHintObject));
}

bool Hidden(CObjectsBase* object, const char* item) {
  const ElementInfo* e = object ? LevelItem(object, item) : nullptr;
  return !e || (e->m_nState & ITEM_HIDDEN);
}

// The count the stopwatch writes on the score plate, -1 without one.
i32 StopwatchCount(CSeekwellWorld* world) {
  CObjectsBase* monitor = NamedObject(world, "score");
  const ElementInfo* plate = monitor ? LevelItem(monitor, "plate") : nullptr;
  return plate ? plate->m_nNumberValue : -1;
}

// The plate's text and kind for the level shown.
std::string PlateText(CSeekwellWorld* world) {
  return ScoreText(world, world->m_pObjectsManager->m_pCurrentLevel->m_nIndex);
}
u32 PlateKind(CSeekwellWorld* world) {
  const MonitorRecord* record = ScoreRecord(world, world->m_pObjectsManager->m_pCurrentLevel->m_nIndex);
  return record ? record->m_nMonitorType : MONITOR_TYPE_NONE;
}

// {===================================================================================
// The study's hint and help buttons

struct HintPlay {
  bool restsAfterAHint = false;      // the veil over the button once a hint shows
  bool refusedWhileResting = false;  // a click under the veil left the hint's time running on
  bool hintsAgain = false;           // a click after the rest gave a hint
  bool helpInPlace = false;          // nothing left: the help button, not the hint button
  bool helpOpensTheAdvice = false;   // the help button opened the owner's advice
  f32 timeBefore = 0.0f;             // the glow's shown time at the second click
  int clickedAt = 0;                 // the step's frame of that click
};
HintPlay g_hint;

bool AskForAHint(CSeekwellWorld* world, int at) {
  CObjectsInterfaceHint* hint = Hint(world);
  if (at == 0) ClickAt(InterfacePoint(world, hint->m_nIndex, "button"));
  if (hint->m_nEffectState == HINT_EFFECT_IDLE) return false;
  g_hint.restsAfterAHint = !Hidden(hint, "rest");
  return true;
}

// Once the glow shows fully, the button is clicked again: a hint given then would start the
// shown time over; refused, the time runs on.
bool AskAgainWhileItRests(CSeekwellWorld* world, int) {
  CObjectsInterfaceHint* hint = Hint(world);
  if (!g_steps.acted) {
    if (hint->m_nEffectState != HINT_EFFECT_SHOWN || hint->m_fEffectTime < 0.2f) return false;
    g_hint.timeBefore = hint->m_fEffectTime;
    ClickAt(InterfacePoint(world, hint->m_nIndex, "button"));
    g_steps.acted = true;
    g_hint.clickedAt = g_steps.at;
    return false;
  }
  if (g_steps.at - g_hint.clickedAt < kSettle) return false;
  g_hint.refusedWhileResting = hint->m_nEffectState == HINT_EFFECT_SHOWN && hint->m_fEffectTime > g_hint.timeBefore;
  return true;
}

bool AskOnceRested(CSeekwellWorld* world, int) {
  CObjectsInterfaceHint* hint = Hint(world);
  if (!g_steps.acted) {
    if (!Hidden(hint, "rest") || hint->m_nEffectState != HINT_EFFECT_IDLE) return false;
    ClickAt(InterfacePoint(world, hint->m_nIndex, "button"));
    g_steps.acted = true;
    return false;
  }
  if (hint->m_nEffectState == HINT_EFFECT_IDLE) return false;
  g_hint.hintsAgain = !Hidden(hint, "rest");
  return true;
}

// A click on the next name the list shows, until every name is found.
bool FindTheRest(CSeekwellWorld* world, int) {
  size_t entries = 0;
  if (ListEntriesFound(world, &entries) == static_cast<int>(entries)) return true;
  const ElementInfo* item = NextFind(world, Study(world));
  if (item && item != g_steps.clicked) {
    ClickAt(WindowPoint(world, item));
    g_steps.clicked = item;
  }
  return false;
}

bool AskForHelp(CSeekwellWorld* world, int) {
  CObjectsInterfaceHint* hint = Hint(world);
  if (!g_steps.acted) {
    if (!Takes(LevelItem(hint, "help"), ITEM_CLICKABLE) || world->IsTextPopupOpen()) return false;
    g_hint.helpInPlace = Hidden(hint, "button");
    ClickAt(InterfacePoint(world, hint->m_nIndex, "help"));
    g_steps.acted = true;
    return false;
  }
  if (!world->IsTextPopupOpen()) return false;
  const CPopupManager* popups = WorldPopupManager(world->m_pSharedInfos);
  CExtraTextManager* texts = WorldExtraTextManager(world->m_pSharedInfos);
  g_hint.helpOpensTheAdvice =
      popups->m_nTextIndex == static_cast<i32>(texts->m_nExtraTextBase) + texts->FindText("hint_help");
  return true;
}

constexpr PlayStep kStudySteps[] = {
    {"Play and a new name lead into the study", kStepFrames, WalkIntoTheStudy},
    {"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
    {"the tutorial's first note shows on the drawer", kStepFrames, TheNoteOnTheDrawer},
    {"the drawer opens on the key", kStepFrames, OpenTheDrawer},
    {"the note on the inventory goes", kStepFrames, ClickTheNoteOnTheInventory},
    {"the message naming the key closes", kStepFrames, CloseTheMessage},
    {"the hint button gives a hint", kStepFrames, AskForAHint},
    {"the hint button, clicked while it rests, refuses", kStepFrames, AskAgainWhileItRests},
    {"the hint button, rested, gives a hint again", kRestFrames, AskOnceRested},
    {"the key dragged onto the door opens it", kStepFrames, DragTheKeyOntoTheDoor},
    {"every name on the list found", 4 * kStepFrames, FindTheRest},
    {"the owner's last words close", kStepFrames, CloseTheLastWordsIfAllFound},
    {"the help button opens the owner's advice", kStepFrames, AskForHelp},
    {"the window closed", kStepFrames, [](CSeekwellWorld*, int) { return CloseTheWindow(); }},
};

void PlayTheStudy(CSeekwellWorld* world, int) { PlaySteps(kStudySteps, world); }

// The cellar: its three finds clicked, one a step; then nothing is left for the hint to show and
// the help button takes its place.
struct PlacesCellarPlay {
  bool helpInPlace = false;
  size_t hintable = 0;  // what the hint could still point at
};
PlacesCellarPlay g_placesCellar;

bool IntoTheCellar(CSeekwellWorld* world, int at) {
  CObjectsManager* objects = world->m_pObjectsManager;
  if (at == 0) objects->RequestLevelChange(objects->FindObjectByName("cellar"), -1, 0);
  return Shows(world, "cellar");
}

template <size_t N>
bool FindInTheCellar(CSeekwellWorld* world, int) {
  static constexpr const char* kFinds[] = {"candle", "key", "watch"};
  CObjectsBase* cellar = world->m_pObjectsManager->m_pCurrentLevel;
  return ClickOnceClickable(world, cellar, kFinds[N]) && Hidden(cellar, kFinds[N]);
}

bool TheCellarOffersHelp(CSeekwellWorld* world, int) {
  CObjectsInterfaceHint* hint = Hint(world);
  if (!Hidden(hint, "button") || Hidden(hint, "help")) return false;
  CObjectsBase* cellar = world->m_pObjectsManager->m_pCurrentLevel;
  std::vector<u32> candidates(cellar->m_nElementCount);
  g_placesCellar.hintable = CObjectsInterfaceHint::ListCandidates(cellar, candidates.data());
  g_placesCellar.helpInPlace = true;
  return true;
}

constexpr PlayStep kCellarSteps[] = {
    {"Play and a new name lead into the study", kStepFrames, WalkIntoTheStudy},
    {"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
    {"the cellar opens", kStepFrames, IntoTheCellar},
    {"the candle found", kStepFrames, FindInTheCellar<0>},
    {"the key found", kStepFrames, FindInTheCellar<1>},
    {"the watch found", kStepFrames, FindInTheCellar<2>},
    {"the help button takes the hint button's place", kStepFrames, TheCellarOffersHelp},
    {"the window closed", kStepFrames, [](CSeekwellWorld*, int) { return CloseTheWindow(); }},
};

void PlayTheCellar(CSeekwellWorld* world, int) { PlaySteps(kCellarSteps, world); }

// }===================================================================================

// {===================================================================================
// The hall's lamps and plate, and the clock room's stopwatch

struct HallPlay {
  std::string plateOnArrival;               // the hall's plate, entered from the study
  bool lampsOut = false, lampsLit = false;  // the veil over the hall after each button
  u32 stopwatchKind = MONITOR_TYPE_NONE;    // the clock room's record
  std::string stopwatchText;                // its own text: a timer kind writes none
  i32 countAtSkip = -1, countLater = -1;    // the plate's count once solved, and a moment later
  i32 countBackInTheHall = 0;
  std::string plateBack;  // the hall's plate, back from the solved clock room
};
HallPlay g_hall;

void ClickLevelItem(CSeekwellWorld* world, const char* item) {
  ClickAt(ItemPoint(world, world->m_pObjectsManager->m_pCurrentLevel, item));
}

bool IntoTheHall(CSeekwellWorld* world, int at) {
  CObjectsManager* objects = world->m_pObjectsManager;
  if (at == 0) objects->RequestLevelChange(objects->FindObjectByName("hall"), -1, 0);
  if (!Shows(world, "hall") || at < kSettle) return false;
  g_hall.plateOnArrival = PlateText(world);
  return true;
}

bool ClickTheSwitch(CSeekwellWorld* world, int at, const char* button, bool* shown) {
  CObjectsBase* hall = NamedObject(world, "hall");
  if (at == 0) ClickAt(ItemPoint(world, NamedObject(world, "lights"), button));
  if (at < kSettle) return false;
  *shown = !Hidden(hall, "shade");
  return true;
}

bool IntoTheClockRoom(CSeekwellWorld* world, int at) {
  if (at == 0) ClickLevelItem(world, "clockroom");
  return Shows(world, "clockroom");
}

// The stopwatch runs once the narrator's line is gone; at its second count the Skip plate is
// clicked.
bool SkipOnTheStopwatch(CSeekwellWorld* world, int) {
  if (g_steps.acted) return ScriptLong(world->m_pObjectsManager->m_pCurrentLevel, "finished") == 1;
  if (StopwatchCount(world) < kSecondsBeforeSkip) return false;
  g_hall.stopwatchKind = PlateKind(world);
  g_hall.stopwatchText = PlateText(world);
  ClickLevelItem(world, "skip");
  g_steps.acted = true;
  return false;
}

// Solved, the clock room shows its face and the time it took for a second before the hall.
bool TheStopwatchStops(CSeekwellWorld* world, int at) {
  if (at == 0) g_hall.countAtSkip = StopwatchCount(world);
  if (at < kFrozenFrames) return false;
  g_hall.countLater = StopwatchCount(world);
  return true;
}

bool BackInTheHall(CSeekwellWorld* world, int at) {
  if (!Shows(world, "hall") || at < kSettle) return false;
  g_hall.countBackInTheHall = StopwatchCount(world);
  g_hall.plateBack = PlateText(world);
  return true;
}

constexpr PlayStep kHallSteps[] = {
    {"Play and a new name lead into the study", kStepFrames, WalkIntoTheStudy},
    {"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
    {"the hall opens", kStepFrames, IntoTheHall},
    {"the switch's ebony button puts the lamps out", kStepFrames,
     [](CSeekwellWorld* world, int at) { return ClickTheSwitch(world, at, "off", &g_hall.lampsOut); }},
    {"the switch's ivory button lights them", kStepFrames,
     [](CSeekwellWorld* world, int at) { return ClickTheSwitch(world, at, "on", &g_hall.lampsLit); }},
    {"the clock room's door opens it", kStepFrames, IntoTheClockRoom},
    {"the Skip plate, clicked as the stopwatch runs, solves the dial", kStepFrames, SkipOnTheStopwatch},
    {"the stopwatch stops", kStepFrames, TheStopwatchStops},
    {"the clock room leads back to the hall", kStepFrames, BackInTheHall},
    {"the window closed", kStepFrames, [](CSeekwellWorld*, int) { return CloseTheWindow(); }},
};

void PlayTheHallSteps(CSeekwellWorld* world, int) { PlaySteps(kHallSteps, world); }

// }===================================================================================

// {===================================================================================
// A screen wider than the design: the dialogs, the bars and the notes stay on it

struct WideScreenPlay {
  std::vector<std::string> off;  // "what (left, top, right, bottom)" for each box off its place
  bool sawTheNameDialog = false, sawTheNote = false;
};
WideScreenPlay g_wide;

// An item's box on the virtual screen, as it was drawn this frame.
std::array<f32, 4> PlacesScreenBox(CObjectsBase* object, const char* name) {
  const ElementInfo* e = LevelItem(object, name);
  if (!e) return {0.0f, 0.0f, -1.0f, -1.0f};
  const f32* m = e->m_mFinal;
  const f32* d = e->m_rcDesign;
  return {d[0] * m[0] + m[12], d[1] * m[5] + m[13], d[2] * m[0] + m[12], d[3] * m[5] + m[13]};
}

// Notes the box (or point, a box of no size) when it does not lie inside the frame.
void ExpectInside(const char* what, const std::array<f32, 4>& box, const std::array<f32, 4>& frame) {
  if (box[0] >= frame[0] && box[1] >= frame[1] && box[2] <= frame[2] && box[3] <= frame[3] && box[0] <= box[2]) return;
  g_wide.off.push_back(UtilsFormatA("%s (%g, %g, %g, %g) in (%g, %g, %g, %g)", what, box[0], box[1], box[2], box[3],
                                    frame[0], frame[1], frame[2], frame[3]));
}

std::array<f32, 4> Screen(CSeekwellWorld* world) {
  const CSharedInfos* s = world->m_pSharedInfos;
  return {0.0f, 0.0f, static_cast<f32>(s->m_nVirtualWidth), static_cast<f32>(s->m_nVirtualHeight)};
}

// The title screen walked into the study; on the way, the dialog the name is typed in.
bool WalkPastTheNameDialog(CSeekwellWorld* world, int at) {
  const CObjectsInterfaceMenu* menu = ShownMenu(world);
  if (menu && menu->m_nMenuState == MENU_STATE_NEW_PROFILE && !g_wide.sawTheNameDialog) {
    g_wide.sawTheNameDialog = true;
    CObjectsBase* dialog = NamedObject(world, "menudialog");
    for (const char* item : {"panel", "close"}) ExpectInside(item, PlacesScreenBox(dialog, item), Screen(world));
  }
  return WalkIntoTheStudy(world, at);
}

// The tutorial's first note: its text on the note's paper; the list, the inventory and the
// study's title on the screen.
bool TheNoteAndTheBars(CSeekwellWorld* world, int at) {
  if (!TheNoteOnTheDrawer(world, at)) return false;
  const CTutoManager* tuto = WorldTutoManager(world->m_pSharedInfos);
  const ExtraDimTextLine* line = tuto && tuto->m_pStepText ? tuto->m_pStepText->GetLine(0) : nullptr;
  if (!line) return false;
  g_wide.sawTheNote = true;
  const f32* p = line->m_vPosition;
  CObjectsBase* bubble = world->m_pObjectsManager->GetObject(world->m_pObjectsManager->m_nTutoObject);
  ExpectInside("the note's text", {p[0], p[1], p[0], p[1]}, PlacesScreenBox(bubble, "back"));
  CObjectsBase* list = NamedObject(world, "itemslist");
  CObjectsBase* inventory = NamedObject(world, "inventory");
  CObjectsBase* study = world->m_pObjectsManager->m_pCurrentLevel;
  for (const auto& [object, item] : {std::pair{list, "bar"}, {list, "next"}, {inventory, "bar"}, {inventory, "next"},
                                     {study, "caption"}})
    ExpectInside(item, PlacesScreenBox(object, item), Screen(world));
  return true;
}

constexpr PlayStep kWideSteps[] = {
    {"Play and a new name lead into the study", kStepFrames, WalkPastTheNameDialog},
    {"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
    {"the tutorial's first note shows on the drawer", kStepFrames, TheNoteAndTheBars},
    {"the window closed", kStepFrames, [](CSeekwellWorld*, int) { return CloseTheWindow(); }},
};

void PlayOnAWideScreen(CSeekwellWorld* world, int) { PlaySteps(kWideSteps, world); }

// }===================================================================================

TEST_F(SamplePlaces, TheHintButtonRestsAfterAHintAndGivesWayToTheHelpButton) {
  g_hint = HintPlay{};
  RunStepsHeadless(PlayTheStudy);
  ASSERT_EQ(g_steps.failure, "");
  ASSERT_EQ(g_steps.step, std::size(kStudySteps));
  EXPECT_TRUE(g_hint.restsAfterAHint);
  EXPECT_TRUE(g_hint.refusedWhileResting);
  EXPECT_TRUE(g_hint.hintsAgain);
  EXPECT_TRUE(g_hint.helpInPlace);
  EXPECT_TRUE(g_hint.helpOpensTheAdvice);
}

TEST_F(SamplePlaces, InTheCellarTheHelpButtonFollowsTheLastFind) {
  g_placesCellar = PlacesCellarPlay{};
  RunStepsHeadless(PlayTheCellar);
  ASSERT_EQ(g_steps.failure, "");
  ASSERT_EQ(g_steps.step, std::size(kCellarSteps));
  EXPECT_TRUE(g_placesCellar.helpInPlace);
  EXPECT_EQ(g_placesCellar.hintable, 0u);
}

TEST_F(SamplePlaces, TheHallsLampsAndPlateAndTheClockRoomsStopwatch) {
  g_hall = HallPlay{};
  RunStepsHeadless(PlayTheHallSteps);
  ASSERT_EQ(g_steps.failure, "");
  ASSERT_EQ(g_steps.step, std::size(kHallSteps));
  // Nine puzzles the end waits for, none solved yet.
  EXPECT_EQ(g_hall.plateOnArrival, "0/9");
  EXPECT_TRUE(g_hall.lampsOut);
  EXPECT_FALSE(g_hall.lampsLit);
  // The clock room's record counts time: it writes no figure, the plate's own count is shown.
  EXPECT_EQ(g_hall.stopwatchKind, MONITOR_TYPE_TIMER_COUNT);
  EXPECT_EQ(g_hall.stopwatchText, "");
  EXPECT_GE(g_hall.countAtSkip, kSecondsBeforeSkip);
  EXPECT_EQ(g_hall.countLater, g_hall.countAtSkip);
  EXPECT_EQ(g_hall.countBackInTheHall, -1);
  EXPECT_EQ(g_hall.plateBack, "1/9");
}

// Screens smaller and wider than the design (the game's window on them is wider still) show
// fewer of the design's rows: the name dialog, the list's and the inventory's bars and the
// study's title stay on them, and the tutorial's note keeps its text on its paper. Each screen is a new player's first start.
class SamplePlacesOnAWideScreen : public SamplePlaces, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SamplePlacesOnAWideScreen, TheDialogTheBarsAndTheNoteStayInPlace) {
  g_wide = WideScreenPlay{};
  RunStepsHeadless(PlayOnAWideScreen, GetParam().first, GetParam().second);
  ASSERT_EQ(g_steps.failure, "");
  EXPECT_TRUE(g_wide.sawTheNameDialog);
  EXPECT_TRUE(g_wide.sawTheNote);
  EXPECT_EQ(g_wide.off, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Screens, SamplePlacesOnAWideScreen,
                         testing::Values(std::pair{1024, 600}, std::pair{960, 540}));

}  // namespace
