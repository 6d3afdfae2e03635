// The cursor a player sees in the sample game, played headless from the window's own pointer
// events: the pointer is put on a place once (as a hand that jumps there and rests) or left
// where a click put it, and the cursor drawn a few frames later is read. Over the title
// screen's dialogs, the tutorial's note, the study's chest at rest, while a coin is dragged onto
// it and once the drag ended, its open door, and the doors and props of the next two rooms.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Managers/TutoManager.h"
#include "Objects/Cursors.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsManager.h"
#include "OrvanePlatform/Backend.h"
#include "Seekwell/SampleMenu.h"
#include "Seekwell/SamplePlay.h"
#include "World/SeekwellWorld.h"

namespace {

// Frames from a move (or a click) to the reading: the events reach the next frame, whose draw
// shows the cursor chosen; the rest is margin.
constexpr int kCursorSettle = 3;
// Frames the title screen shows before the first click: its words are in place.
constexpr int kTitleShown = 30;

// The cursor read at each place, by place.
std::map<std::string, std::string> g_seen;

std::string CursorShown(CSeekwellWorld* world) {
  const CCursors* cursors = world->m_pCursors;
  if (!cursors || cursors->m_nCurrent >= cursors->m_nCount) return "none";
  const std::u16string name = cursors->m_pCursors[cursors->m_nCurrent].szName;
  return std::string(name.begin(), name.end());
}

// Reads the cursor kCursorSettle frames after the step began (the step's event given at its frame 0).
bool ReadAfterSettling(CSeekwellWorld* world, int at, const char* place) {
  if (at < kCursorSettle) return false;
  g_seen[place] = CursorShown(world);
  return true;
}

// The pointer put once on a named item of a named object, the cursor read there.
struct Place {
  const char* what;
  const char* object;
  const char* item;
};
constexpr Place kPlaces[] = {
    {"the study's chest at rest", "study", "chest"},
    {"the study's open door", "study", "door_open"},
    {"the pantry's door", "pantry", "door"},
    {"the pantry's crystal", "pantry", "crystal"},
    {"the pantry's vase, a prop", "pantry", "vase"},
    {"the nook's door", "nook", "door"},
    {"the nook's watch, a prop", "nook", "watch"},
};
template <size_t N>
bool PointAt(CSeekwellWorld* world, int at) {
  const Place& place = kPlaces[N];
  if (at == 0) InjectMove(g_run.window, ItemPoint(world, NamedObject(world, place.object), place.item));
  return ReadAfterSettling(world, at, place.what);
}

// ---- The title screen ----

// The menu's screen once it has shown for kCursorSettle frames since the step's click.
bool MenuSettledOn(CSeekwellWorld* world, int at, u32 state, int* since) {
  const CObjectsInterfaceMenu* menu = ShownMenu(world);
  if (!menu || menu->m_nMenuState != state) return false;
  if (*since < 0) *since = at;
  return at - *since >= kCursorSettle;
}

int g_settledAt = -1;

// The Options word clicked once the title screen has shown a while: the dialog opens over it,
// the pointer rests on its empty parchment.
bool OpenTheOptions(CSeekwellWorld* world, int at) {
  CObjectsInterfaceMenu* menu = ShownMenu(world);
  if (at < kTitleShown) return false;
  if (at == kTitleShown) {
    g_settledAt = -1;
    if (menu) InjectClick(g_run.window, ElementWindowPoint(world, menu, menu->m_nTextOptions));
    return false;
  }
  if (!MenuSettledOn(world, at, MENU_STATE_OPTIONS, &g_settledAt)) return false;
  g_seen["the dialog's parchment left under the Options word"] = CursorShown(world);
  return true;
}

// The dialog's close button clicked: the pointer rests on the house's roof behind it.
bool CloseTheOptions(CSeekwellWorld* world, int at) {
  if (at == 0) {
    g_settledAt = -1;
    InjectClick(g_run.window, ItemPoint(world, NamedObject(world, "menudialog"), "close"));
    return false;
  }
  if (!MenuSettledOn(world, at, MENU_STATE_MAIN, &g_settledAt)) return false;
  g_seen["the roof left under the dialog's close button"] = CursorShown(world);
  return true;
}

// ---- The study ----

// The window point over the middle of the tutorial note's skip link, whose rectangle lies in
// the bubble's space.
std::pair<int, int> OverTheSkipLink(CSeekwellWorld* world) {
  const CTutoManager* tuto = WorldTutoManager(world->m_pSharedInfos);
  const ExtraDimTextLine* line = tuto && tuto->m_pSkipText ? tuto->m_pSkipText->GetLine(0) : nullptr;
  CObjectsBase* bubble = world->m_pObjectsManager->GetObject(world->m_pObjectsManager->m_nTutoObject);
  if (!line || !bubble) return {-1, -1};
  const f32* view = bubble->GetObjectViewMatrix();
  const f32 x = (line->m_rcRect[0] + line->m_rcRect[2]) * 0.5f, y = (line->m_rcRect[1] + line->m_rcRect[3]) * 0.5f;
  return VirtualWindowPoint(world, x * view[0] + y * view[4] + view[12], x * view[1] + y * view[5] + view[13]);
}

bool PointAtTheSkipLink(CSeekwellWorld* world, int at) {
  if (at == 0) InjectMove(g_run.window, OverTheSkipLink(world));
  return ReadAfterSettling(world, at, "the tutorial note's skip link");
}

// A coin dragged from the inventory onto the chest: the cursor read over the chest while the
// button is held (the drag's last move shown, its release not given yet), and again once it is
// released there.
bool DragACoinOntoTheChestReading(CSeekwellWorld* world, int at) {
  constexpr int kRelease = kDragSteps + 1;  // the drag's frame that gives the release
  const int since = g_steps.acted ? at - g_steps.dragStart : -1;
  if (since == kRelease) g_seen["the chest under a dragged coin"] = CursorShown(world);
  if (since <= kRelease) {
    DragACoinOntoTheChest(world, at);
    return false;
  }
  return ReadAfterSettling(world, since - kRelease - 1, "the chest once the coin dropped in it");
}

constexpr PlayStep kSteps[] = {
    {"the Options word opens its dialog", kStepFrames, OpenTheOptions},
    {"the dialog's close button closes it", kStepFrames, CloseTheOptions},
    {"Play and a new name lead into the study", kStepFrames, WalkIntoTheStudy},
    {"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
    {"the tutorial's first note shows on the drawer", kStepFrames, TheNoteOnTheDrawer},
    {"the pointer on the note's skip link", kStepFrames, PointAtTheSkipLink},
    {"the drawer opens on the key", kStepFrames, OpenTheDrawer},
    {"the note on the inventory goes", kStepFrames, ClickTheNoteOnTheInventory},
    {"the message naming the key closes", kStepFrames, CloseTheMessage},
    {"the pointer on the chest", kStepFrames, PointAt<0>},
    {"the key dragged onto the door opens it", kStepFrames, DragTheKeyOntoTheDoor},
    {"the pointer on the open door", kStepFrames, PointAt<1>},
    {"the list's names found bring the coins", 4 * kStepFrames, FindUntilTheCoinsAreHeld},
    {"the owner's last words close", kStepFrames, CloseTheLastWordsIfAllFound},
    {"a coin dragged onto the chest", kStepFrames, DragACoinOntoTheChestReading},
    {"the open door leads to the pantry", kStepFrames,
     [](CSeekwellWorld* world, int) { return ThroughTheDoor(world, "door_open", "pantry"); }},
    {"the pointer on the pantry's door", kStepFrames, PointAt<2>},
    {"the pointer on the crystal", kStepFrames, PointAt<3>},
    {"the pointer on the vase", kStepFrames, PointAt<4>},
    {"the pantry's door leads to the nook", kStepFrames,
     [](CSeekwellWorld* world, int) { return ThroughTheDoor(world, "door", "nook"); }},
    {"the pointer on the nook's door", kStepFrames, PointAt<5>},
    {"the pointer on the watch", kStepFrames, PointAt<6>},
    {"the window closed", kStepFrames, [](CSeekwellWorld*, int) { return CloseTheWindow(); }},
};

void Play(CSeekwellWorld* world, int) { PlaySteps(kSteps, world); }

TEST_F(SampleGame, TheCursorShowsWhatLiesUnderTheRestingPointer) {
  g_seen.clear();
  RunStepsHeadless(Play);
  ASSERT_EQ(g_steps.failure, "");
  ASSERT_EQ(g_steps.step, std::size(kSteps));
  const std::map<std::string, std::string> expected = {
      // What a click left under a pointer that did not move since: no longer the word's hand.
      {"the dialog's parchment left under the Options word", "arrow"},
      {"the roof left under the dialog's close button", "arrow"},
      // A click on the note's skip link asks whether to skip the tutorial.
      {"the tutorial note's skip link", "clickable"},
      // The chest opens at a click; it takes a coin only while one is dragged.
      {"the study's chest at rest", "clickable"},
      {"the chest under a dragged coin", "droppable"},
      {"the chest once the coin dropped in it", "clickable"},
      {"the study's open door", "clickable"},
      {"the pantry's door", "clickable"},
      {"the pantry's crystal", "clickable"},
      {"the pantry's vase, a prop", "arrow"},
      {"the nook's door", "clickable"},
      {"the nook's watch, a prop", "arrow"},
  };
  EXPECT_EQ(g_seen, expected);
}

}  // namespace
