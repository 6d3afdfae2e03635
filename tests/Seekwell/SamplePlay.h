// The sample game run in-process as the program runs it, for the tests that play the whole
// sample: the run's record and its per-frame callbacks, the headless renderer that calls them,
// the points of the window over items, the pointer and keys given through the back end in use,
// the lookups of rooms, lists and the inventory, the game saved as a save file would hold it,
// the play of steps that each wait for the state they act on, and the fixture that starts the
// game on the sample data set of the build in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Managers/TutoManager.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/RegisterModules.h"
#include "SeekData/Bytes.h"
#include "SeekData/ImageWriter.h"
#include "Seekwell/SampleMenu.h"
#include "WinMain.h"
#include "tools/TestFolder.h"

class CObjectsBase;
class CObjectsInterfaceToolbarInventory;
class CObjectsInterfaceToolbarItemsList;
class CSeekwellWorld;
struct MonitorRecord;
class CWorld;
struct ElementInfo;

// Frames a run may take to reach its first scene before the test gives up on it.
constexpr int kFrameLimit = 2000;
// Frames drawn in the scene before the window is closed: the headless run stays long enough
// for the candle's flame to show a few of its frames (three frame units each, at 60 frames a
// second of the fake clock).
constexpr int kSceneFrames = 3;
// A step's bound: far more frames than any of its effects takes (60 frames a second).
constexpr int kStepFrames = 600;
// The flame's quad in the study's render mesh: item 4, its first corner.
constexpr u32 kFlameCorner = 4 * 4;
// A drag moves the pointer in so many steps, one a frame.
constexpr int kDragSteps = 6;
// A script global the object's script does not have.
constexpr u32 kUnread = 0xFFFFFFFFu;
// The first player's save file, under the test's folder.
constexpr char kSaveFile[] = "user/Seekwell Seekwell/Seekwell.v3.profile_full_0.sav";

// What a run saw, frame by frame; the renderers are made by plain factories, so it lives here.
struct SampleRun {
  HWND window = nullptr;
  int frames = 0;
  int sceneFrames = 0;
  int menuFrames = 0;  // frames on the title screen, where no play is counted
  int splashFrames = 0;
  u32 lastState = 0;
  size_t sceneDraws = 0;          // draws of the last scene frame (headless)
  size_t texturedSceneDraws = 0;  // of which with a texture
  std::set<f32> flameFrames;      // left edges of the flame's texture frames seen (headless)
  int sceneFramesWanted = kSceneFrames;
  int frameLimit = kFrameLimit;  // frames of every kind before the run gives up
  DrawnImage picture;            // the last scene frame (real renderer)
  bool readPictures = true;      // each scene frame is read back into picture (it costs time)
  // The headless run takes down the vertices of each text as it is drawn (g_textsDrawn), for
  // the tests that compare draws; the others leave that time out.
  bool readTexts = true;
  // A game resumed from a save is compared with the game never resumed from its first frame on:
  // the fades that bring it in (the loading screen's, the scene's) end at once, so that its
  // timers wait for no fade and the pointer reaches it.
  bool endStartingFades = false;
  // A run that only looks at the rooms ends every transition at once: their frames would only
  // cost drawing time; and the touch rings, which are no part of a room's picture.
  bool endFades = false;
  // Called after each scene frame (headless) with the world and the scene frame's number.
  std::function<void(CSeekwellWorld*, int)> play;
  // Called after each frame on the title screen with the world and the menu frame's number;
  // without it the run goes into the game as a player does.
  std::function<void(CSeekwellWorld*, int)> menu;
  MenuWalk walk;
};
extern SampleRun g_run;

// Ends the transition under way at once, as though its time had passed.
void EndTransition(CSeekwellWorld* world);
// Ends the touch rings at once: they follow the player's hand (the title screen's clicks), not
// the game, and fade on the real clock through a real renderer.
void EndTouchRings(CSeekwellWorld* world);
CSeekwellWorld* WorldOf(HWND window);
// After each presented frame: counts it, notes the world state, walks the title screen, calls
// readScene after each scene frame, and closes the window a few frames after the game reached
// its scene (or when it never does).
void AfterFrame(HWND window, const std::function<void()>& readScene);

// One vertex as a draw read it (outside: the draw named a vertex beyond its object's).
struct DrawnVertex {
  vec3 position{};
  vec2 uv{};
  u32 diffuse = 0;
  bool outside = false;
};
// The vertices a draw reads, in drawing order: a triangle list's primitives (its indexes count
// from the base vertex its source entry had at the draw), other kinds their object's whole
// buffer.
std::vector<DrawnVertex> VerticesDrawn(const DrawRecordNULL& d, u32 baseVertex);
// The vertices the texts of the frame read, by record of the draw log, taken as each is drawn: a
// font's storage keeps the texts of several draws (each from the base vertex of its entry), and
// one drawn early in a frame may be written over later in it.
extern std::map<size_t, std::vector<DrawnVertex>> g_textsDrawn;

// The headless renderer under its own name, which the run selects as "NULL".
i32 RegisterHeadlessProbe(CWorld* world);
inline constexpr ModuleRegistrar kHeadless[] = {RegisterHeadlessProbe, RegisterModuleAudioDX81,
                                                RegisterModuleNetworkOS};

// {===================================================================================
// Points of the window, and the pointer and keys given there

// The window point over an item's centre this frame (its final matrix is in pointer units).
std::pair<int, int> WindowPoint(CSeekwellWorld* world, const ElementInfo* e);
// The window point over an element of an interface object (drawn this frame).
std::pair<int, int> InterfacePoint(CSeekwellWorld* world, u32 object, const char* name);
// A design point of the scene through the scene's view: the virtual screen point, and the same
// in window pixels.
std::pair<f32, f32> SceneVirtualPoint(CSeekwellWorld* world, f32 x, f32 y);
std::pair<int, int> SceneWindowPoint(CSeekwellWorld* world, f32 x, f32 y);
// The window point over a named item of an object.
std::pair<int, int> ItemPoint(CSeekwellWorld* world, CObjectsBase* object, const char* name);
// A press and release at a window point, through the fake back end.
void ClickAt(std::pair<int, int> point);
// Escape pressed and released, through the back end in use.
void PressEscape();
// The window's close, as its frame's close button asks it; false when it cannot be given.
bool CloseTheWindow();

// }===================================================================================

// {===================================================================================
// What the game holds

// An item of the study at the end of a frame.
struct ItemView {
  bool hidden = false;
  f32 alpha = 0.0f;
  u32 state = 0;
  u32 row = 0;          // current position row
  bool moving = false;  // an eased move runs
  f32 moveY = 0.0f;     // the move's offset down the screen
  f32 dragX = 0.0f, dragY = 0.0f;
};
// The items the puzzle changes, by name, at one moment of the play.
using Moment = std::map<std::string, ItemView>;
Moment Look(CObjectsBase* study);

// The tutorial at the end of a frame: the bubble's state and the text and target of its step.
struct TutoView {
  u32 state = TUTO_NONE;
  std::string text;
  i32 targetObject = -1;
  i32 targetItem = -1;
};
TutoView LookAtTheTutorial(CSeekwellWorld* world);
// The window point over an item of the tutorial's bubble, and beside its note's writing (a
// click on the writing itself only turns its lines).
std::pair<int, int> BubblePoint(CSeekwellWorld* world, const char* name);
std::pair<int, int> BesideTheNotesWriting(CSeekwellWorld* world);

// A named item of an object (StudyItem: of the study), null when it has none by that name.
ElementInfo* StudyItem(CObjectsBase* study, const char* name);
ElementInfo* LevelItem(CObjectsBase* level, const char* name);
CObjectsBase* NamedObject(CSeekwellWorld* world, const char* name);
CObjectsBase* Study(CSeekwellWorld* world);
// A global of an object's script, kUnread when it has none by that name.
u32 ScriptLong(CObjectsBase* object, const char* name);
// (current level, current chapter); the level -1 without one.
std::pair<i32, u32> WhereAmI(CSeekwellWorld* world);
// The named room is the level shown and has started.
bool Shows(CSeekwellWorld* world, const char* name);
// Whether an item shows at rest, fully faded in, no move under way, and takes a press: a drag
// (draggable) or a click (clickable).
bool Takes(const ElementInfo* e, u32 flag);

CObjectsInterfaceToolbarItemsList* ItemsList(CSeekwellWorld* world);
CObjectsInterfaceToolbarInventory* Inventory(CSeekwellWorld* world);
// The item of a level a player would click next: an element of a name shown on the list's page
// that is still to be found.
const ElementInfo* NextFind(CSeekwellWorld* world, CObjectsBase* level);
// The study's list entries found (or fading out, found), -1 without the study's list.
int ListEntriesFound(CSeekwellWorld* world, size_t* entries = nullptr);
u32 CoinsHeld(CSeekwellWorld* world);
// The score plate's record of a level (the monitor named "score"), null when it has none; its
// text (digits and '/'), empty without a record.
const MonitorRecord* ScoreRecord(CSeekwellWorld* world, u32 level);
std::string ScoreText(CSeekwellWorld* world, u32 level);

// The current profile's game saved now, as a save file would hold it (the game's own save file
// is left alone).
Bytes SaveNow(CSeekwellWorld* world);
// The ids of the top-level chunks whose bytes differ between two saves.
std::string DifferingChunks(const Bytes& a, const Bytes& b);

// }===================================================================================

// {===================================================================================
// The play of steps: each waits for the state it acts on, acts, and waits for its effect

// One step of the play: called every scene frame (the game idle, no fade over it) from the
// step's start on, with the frames since; it acts and tells whether its effect shows.
struct PlayStep {
  const char* what;  // what the player does and what it brings
  int limit;         // scene frames its effect may take
  bool (*play)(CSeekwellWorld* world, int at);
};

// The steps' play under way.
struct StepPlay {
  size_t step = 0;
  int at = 0;                            // scene frames since the step began
  std::string failure;                   // the step that did not happen
  bool acted = false;                    // the step's action was given (the ones that wait before acting)
  const ElementInfo* clicked = nullptr;  // the find clicked last
  int dragStart = 0;                     // the step's frame the drag began at
  std::pair<int, int> dragFrom, dragTo;
};
extern StepPlay g_steps;

// Plays the steps, one after the other; a step that does not happen within its bound ends the
// run (the window is closed) with the step named in g_steps.failure.
void PlaySteps(std::span<const PlayStep> steps, CSeekwellWorld* world);
// Runs the game headless from the title screen with play called on every frame, menu and scene
// (a play of steps), without reading pictures back, every transition ended at once; on a screen of
// the given size when one is given; the texts' vertices taken down (g_textsDrawn) when asked.
void RunStepsHeadless(void (*play)(CSeekwellWorld*, int), int screenWidth = 0, int screenHeight = 0,
                      bool readTexts = false);

// Clicks the item once it takes a click; true once clicked.
bool ClickOnceClickable(CSeekwellWorld* world, CObjectsBase* object, const char* item);
// The item of one object dragged onto the target item of another once it rests, one event a
// frame: pressed, moved in kDragSteps, released. True once released.
bool DragOnto(CSeekwellWorld* world, int at, CObjectsBase* object, const char* item, CObjectsBase* targetObject,
              const char* target);
// Clicks the door of the level shown once it takes the click; true once the next room shows.
bool ThroughTheDoor(CSeekwellWorld* world, const char* door, const char* next);
// The title screen walked into the game (Play and a new name); true once the study shows.
bool WalkIntoTheStudy(CSeekwellWorld* world, int);

// The study's steps: the welcome closed, the tutorial's notes followed, the drawer opened, the
// message closed, the key dragged onto the door, the list's names found, the owner's last words
// closed, a coin dragged from the inventory into the chest.
bool CloseTheWelcomeWithEscape(CSeekwellWorld* world, int at);
bool TheNoteOnTheDrawer(CSeekwellWorld* world, int);
bool OpenTheDrawer(CSeekwellWorld* world, int);
bool ClickTheNoteOnTheInventory(CSeekwellWorld* world, int);
bool CloseTheMessage(CSeekwellWorld* world, int);
bool DragTheKeyOntoTheDoor(CSeekwellWorld* world, int at);
bool FindUntilTheCoinsAreHeld(CSeekwellWorld* world, int);
bool CloseTheLastWordsIfAllFound(CSeekwellWorld* world, int);
bool DragACoinOntoTheChest(CSeekwellWorld* world, int at);

// }===================================================================================

// The game started as the program starts it, on the sample data set of the build linked into
// the test's own folder (where the log and the player's files land), in a window.
class SampleGame : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  static int Run(std::span<const ModuleRegistrar> registrars);

 protected:
  static constexpr char kOptionsFile[] = "user/Seekwell Seekwell/Seekwell.v3.options.sav";
  TestFolder m_folder;
  std::string m_previousDirectory;
  bool m_bSplash = false;  // the splash screens' files in the data folder
};
