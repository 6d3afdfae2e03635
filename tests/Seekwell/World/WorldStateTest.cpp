// The game world's frame without a window or engine: world states and Skip, the update, draw
// and release orders over recording members, the title, the element registry, the debug keys
// and the start of the bulk load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Managers/PopupManager.h"
#include "Managers/FadeManager.h"
#include "Managers/PositionManager.h"
#include "Managers/RotationManager.h"
#include "Managers/ScalingManager.h"
#include "Managers/ToolboxManager.h"
#include "Objects/Borders.h"
#include "Objects/Cursors.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Objects/TouchScreen.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Script/ScriptManager.h"
#include "World/Loading.h"
#include "World/ProgressBar.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "World/Transitions.h"
#include "Orvane3D_ToolBox/Screenshot.h"

namespace {
using Log = std::vector<std::string>;

// A member (Base: its class) that logs its frame, layout and release calls.
template <class Base>
class RecordingElementOf : public Base {
 public:
  RecordingElementOf(CSharedInfos* shared, const char* name, Log* log) : Base(shared), m_name(name), m_log(log) {}
  ~RecordingElementOf() override { m_log->push_back(m_name + ".delete"); }
  i32 Release() override {
    m_log->push_back(m_name + ".Release");
    return 0;
  }
  i32 Resize() override {
    m_log->push_back(m_name + ".Resize");
    return m_resizeAnswer;
  }
  void Update() override { m_log->push_back(m_name + ".Update"); }
  void Draw() override { m_log->push_back(m_name + ".Draw"); }

  std::string m_name;
  Log* m_log;
  i32 m_resizeAnswer = 0;
};
using RecordingElement = RecordingElementOf<CWorldElement>;

// A game object whose layout records itself and may lay out another object first.
class ResizingObject : public CObjectsBase {
 public:
  ResizingObject(CSharedInfos* shared, u32 index, Log* log) : CObjectsBase(shared, index, 0), m_log(log) {}
  i32 Resize() override {
    m_log->push_back("object" + std::to_string(m_nIndex) + ".Resize");
    if (m_pLaysOutFirst) m_pLaysOutFirst->m_bResized = 1;
    m_bResized = 1;
    return 0;
  }
  Log* m_log;
  CObjectsBase* m_pLaysOutFirst = nullptr;
};

class RecordingScripts : public CScriptManager {
 public:
  RecordingScripts(CSharedInfos* shared, Log* log) : CScriptManager(shared), m_log(log) {}
  i32 Update() override {
    m_log->push_back("scripts.Update");
    return 0;
  }
  i32 Release() override {
    m_log->push_back("scripts.Release");
    return CScriptManager::Release();
  }
  Log* m_log;
};

class RecordingObjects : public CObjectsManager {
 public:
  RecordingObjects(CSharedInfos* shared, Log* log) : CObjectsManager(shared), m_log(log) {}
  void Update() override { m_log->push_back("objects.Update"); }
  void Draw() override { m_log->push_back("objects.Draw"); }
  i32 Release() override {
    m_log->push_back("objects.Release");
    return CObjectsManager::Release();
  }
  Log* m_log;
};

class WorldFrame : public ::testing::Test {
 protected:
  void TearDown() override { m_world.Release(); }

  CWorldElement* Element(const char* name) { return new RecordingElement(m_world.m_pSharedInfos, name, &m_log); }
  template <class T>
  T* ElementOf(const char* name) {
    return new RecordingElementOf<T>(m_world.m_pSharedInfos, name, &m_log);
  }
  // Every member that can record: scripts, objects and the overlays.
  void InstallAll() {
    m_world.m_pScriptManager = new RecordingScripts(m_world.m_pSharedInfos, &m_log);
    m_world.m_pObjectsManager = new RecordingObjects(m_world.m_pSharedInfos, &m_log);
    m_world.m_pBorders = ElementOf<CBorders>("borders");
    m_world.m_pPopupManager = Element("popups");
    m_world.m_pToolboxManager = new RecordingElementOf<CToolboxManager>(m_world.m_pSharedInfos, "toolbox", &m_log);
    m_world.m_pTutoManager = Element("tuto");
    m_world.m_pTouchScreen = ElementOf<CTouchScreen>("touch");
    m_world.m_pCursors = ElementOf<CCursors>("cursors");
  }
  CSharedInfosEx* Ex() { return m_world.SharedEx(); }
  void PressKey(WPARAM key) {
    const WindowMessage message{nullptr, WM_KEYDOWN, key, 0, {0, 0, 0}};
    m_world.OnMessage(&message);
  }

  CSeekwellWorld m_world;
  Log m_log;
};
}  // namespace

TEST_F(WorldFrame, ConstructionDefaults) {
  const CSharedInfosEx* ex = Ex();
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->m_nCountryIndex, 17u);
  EXPECT_EQ(ex->m_fMusicsVolume, 1.0f);
  EXPECT_EQ(ex->m_fSoundsVolume, 1.0f);
  EXPECT_EQ(ex->m_nBrightness, 65535);
  EXPECT_EQ(ex->m_vUiScale[0], 1.0f);
  EXPECT_EQ(ex->m_vUiScale[2], 1.0f);
  EXPECT_EQ(ex->m_nHighlightElement, -1);
  EXPECT_EQ(ex->m_nHighlightElement2, -1);
  EXPECT_EQ(ex->m_bBusy, 0);
  EXPECT_EQ(m_world.m_nWorldState, 0u);
  EXPECT_EQ(m_world.m_nPendingLanguage, 17u);
}

TEST_F(WorldFrame, UpdateAndDrawFollowTheFixedOrders) {
  InstallAll();
  m_world.m_nWorldState = WORLD_STATE_GAME;
  ASSERT_EQ(m_world.Update(), 0);
  EXPECT_EQ(m_log, (Log{"scripts.Update", "objects.Update", "borders.Update", "popups.Update", "toolbox.Update",
                        "tuto.Update", "touch.Update", "cursors.Update"}));
  m_log.clear();
  m_world.Draw();
  EXPECT_EQ(m_log, (Log{"objects.Draw", "borders.Draw", "popups.Draw", "toolbox.Draw", "tuto.Draw", "touch.Draw",
                        "cursors.Draw"}));
}

TEST_F(WorldFrame, AbsentMembersAreSkipped) {
  m_world.m_pBorders = ElementOf<CBorders>("borders");
  m_world.m_pCursors = ElementOf<CCursors>("cursors");
  m_world.m_nWorldState = WORLD_STATE_GAME;
  ASSERT_EQ(m_world.Update(), 0);
  m_world.Draw();
  EXPECT_EQ(m_log, (Log{"borders.Update", "cursors.Update", "borders.Draw", "cursors.Draw"}));
}

// A frame run from inside a load moves no state but the progress bar, draws the bar in place of
// the game, and touch feedback and cursors rest.
TEST_F(WorldFrame, BusyFramesSkipTheStateStepAndTheQuietMembers) {
  InstallAll();
  m_world.m_pProgressBar = ElementOf<CProgressBar>("bar");
  m_world.m_nWorldState = WORLD_STATE_GAME;
  Ex()->m_bBusy = 1;
  ASSERT_EQ(m_world.Update(), 0);
  m_world.Draw();
  EXPECT_EQ(m_log, (Log{"scripts.Update", "bar.Update", "borders.Update", "popups.Update", "toolbox.Update",
                        "tuto.Update", "bar.Draw", "borders.Draw", "popups.Draw", "toolbox.Draw", "tuto.Draw"}));
}

// The loading states (language change, bulk load, level change and entry) show the progress bar
// over the loading screen; the game shows its objects.
TEST_F(WorldFrame, LoadingStatesDrawTheProgressBar) {
  InstallAll();
  m_world.m_pProgressBar = ElementOf<CProgressBar>("bar");
  for (u32 state = WORLD_STATE_IDLE; state <= WORLD_STATE_GAME; ++state) {
    m_log.clear();
    m_world.m_nWorldState = state;
    m_world.Draw();
    const bool loading = state >= WORLD_STATE_LANGUAGE && state <= WORLD_STATE_ENTER_LEVEL;
    const std::string first = loading ? "bar.Draw" : state == WORLD_STATE_GAME ? "objects.Draw" : "borders.Draw";
    ASSERT_FALSE(m_log.empty());
    EXPECT_EQ(m_log.front(), first) << "state " << state;
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "bar.Draw"), loading ? 1 : 0) << "state " << state;
  }
}

TEST_F(WorldFrame, TheExitFlagEndsTheRunBeforeAnythingUpdates) {
  InstallAll();
  Ex()->m_bExitRequested = 1;
  EXPECT_EQ(m_world.Update(), ERR_FAILED);
  EXPECT_TRUE(m_log.empty());
}

TEST_F(WorldFrame, ReleaseGoesThroughTheMembersInOrder) {
  InstallAll();
  m_world.m_pLoading = ElementOf<CLoading>("loading");
  m_world.m_pProgressBar = ElementOf<CProgressBar>("bar");
  m_world.m_pObstruction = Element("obstruction");
  m_world.Release();
  EXPECT_EQ(m_log, (Log{"tuto.Release",       "tuto.delete",        "objects.Release", "popups.Release",
                        "popups.delete",      "toolbox.Release",    "toolbox.delete",  "scripts.Release",
                        "loading.Release",    "loading.delete",     "borders.Release", "borders.delete",
                        "touch.Release",      "touch.delete",       "cursors.Release", "cursors.delete",
                        "bar.Release",        "bar.delete",         "obstruction.Release", "obstruction.delete"}));
  EXPECT_EQ(m_world.m_pObjectsManager, nullptr);
  EXPECT_EQ(m_world.m_pCursors, nullptr);
}

// Skip by the debug keys (Return, F4) and by a typed Return or line feed, per state.
TEST_F(WorldFrame, SkipLeavesOnlyTheStatesThatWait) {
  struct Case {
    u32 state, after;
  };
  const Case cases[] = {{0, 0}, {1, 5}, {2, 8}, {3, 8}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}};
  for (const Case& c : cases) {
    for (int way = 0; way < 4; ++way) {
      m_world.m_nWorldState = c.state;
      Ex()->m_bDebugMode = 1;
      if (way == 0) PressKey(13);
      if (way == 1) PressKey(115);
      if (way == 2) m_world.OnChar(13);
      if (way == 3) m_world.OnChar(10);
      EXPECT_EQ(m_world.m_nWorldState, c.after) << "state " << c.state << " way " << way;
      // Without debug mode nothing skips.
      m_world.m_nWorldState = c.state;
      Ex()->m_bDebugMode = 0;
      PressKey(13);
      m_world.OnChar(13);
      EXPECT_EQ(m_world.m_nWorldState, c.state);
    }
  }
}

// State 6 without a current profile goes to state 7 without opening the level; state 7 ends
// the run when the level cannot be entered, keeping its state and the busy flag.
TEST_F(WorldFrame, LevelChangeStates) {
  m_world.m_pObjectsManager = new RecordingObjects(m_world.m_pSharedInfos, &m_log);
  m_world.m_nWorldState = WORLD_STATE_LEVEL_CHANGE;
  ASSERT_EQ(m_world.Update(), 0);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_ENTER_LEVEL);
  EXPECT_EQ(Ex()->m_bBusy, 0);
  EXPECT_EQ(m_world.Update(), ERR_FAILED);  // the objects manager has no level to enter
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_ENTER_LEVEL);
  EXPECT_EQ(Ex()->m_bBusy, 1);
}

// A state change starts the transition it names; entering a level waits while the captured
// frame still covers the screen, and goes on once the transition has ended.
TEST_F(WorldFrame, AStateChangeStartsItsTransitionAndEnteringALevelWaitsForIt) {
  auto* shot = new CScreenshot(m_world.m_pSharedInfos);
  m_world.m_pScreenshot = shot;
  m_world.m_pTransitions = new CTransitions(m_world.m_pSharedInfos, shot);
  m_world.m_pObjectsManager = new RecordingObjects(m_world.m_pSharedInfos, &m_log);
  m_world.SetWorldState(WORLD_STATE_ENTER_LEVEL, TRANSITION_FADE, 0);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_ENTER_LEVEL);
  EXPECT_EQ(m_world.m_pTransitions->m_nTransition, 2u);
  shot->m_fFade = 1.0f;  // what a capture leaves
  m_world.m_pSharedInfos->m_dFrameFactor = 1.0;
  m_world.m_pTransitions->m_afDuration[1] = 3.0f;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(m_world.Update(), 0);
    EXPECT_EQ(Ex()->m_bBusy, 0) << frame;  // the level is not entered yet
  }
  // The transition ends on its fourth update, and the wait with it.
  EXPECT_EQ(m_world.Update(), 0);
  EXPECT_EQ(m_world.m_pTransitions->m_nTransition, 0u);
  EXPECT_EQ(m_world.Update(), ERR_FAILED);  // entering: the objects manager has no level
  EXPECT_EQ(Ex()->m_bBusy, 1);
  // Types 0 and outside 1 to 4 start nothing.
  m_world.SetWorldState(WORLD_STATE_GAME, TRANSITION_NONE, 0);
  m_world.SetWorldState(WORLD_STATE_GAME, 7, 0);
  EXPECT_EQ(m_world.m_pTransitions->m_nTransition, 0u);
}

// The bulk load runs from state 5 with the busy flag set and a progress frame for its first
// step; a missing main script stops it at the script manager and ends the run, keeping what was
// made.
TEST_F(WorldFrame, BulkLoadStepsUntilItsFirstFailure) {
  PlatformFake::Install();  // a clock that stands still: no step after the first is due
  m_world.m_pBorders = ElementOf<CBorders>("borders");
  m_world.m_nWorldState = WORLD_STATE_LOAD;
  EXPECT_EQ(m_world.Update(), ERR_FAILED);
  PlatformFake::Uninstall();
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_LOAD);
  EXPECT_EQ(Ex()->m_bBusy, 1);
  // Objects manager, timers, moves, rotations, scalings: one frame, updating the borders.
  EXPECT_EQ(m_log, Log(1, "borders.Update"));
  ASSERT_NE(m_world.m_pObjectsManager, nullptr);
  EXPECT_EQ(m_world.m_nManagers, 1u);
  EXPECT_NE(m_world.m_pScriptManager, nullptr);
  EXPECT_EQ(Ex()->m_pGameServices, &m_world);
}

// A load's steps draw the loading screen at a bounded pace: the first step of a range at once,
// the step that fills the bar and the load's last step always, any other only once 1/30 s has
// passed since the last frame; the bar's position follows every step all the same.
TEST_F(WorldFrame, LoadStepsDrawAtABoundedPace) {
  struct Case {
    i64 stepMs;              // the clock's advance before each step
    std::vector<u32> drawn;  // the steps (from 1) that drew a frame
  };
  const Case cases[] = {
      {0, {1, 10, 20}},         // a quick load: the first, the full bar, the last
      {5, {1, 8, 10, 17, 20}},  // between those, a frame once 35 ms have passed
      {40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},  // slow steps
  };
  PlatformFake::Install();
  auto* bar = ElementOf<CProgressBar>("bar");
  m_world.m_pProgressBar = bar;
  Ex()->m_bBusy = 1;  // a frame of a load only updates the bar
  for (const Case& c : cases) {
    m_world.SetLoadingRange(1, 10);
    std::vector<u32> drawn;
    for (u32 step = 1; step <= 20; ++step) {
      PlatformFake::AdvanceMs(c.stepMs);
      m_log.clear();
      m_world.StepLoading(step == 20);
      if (m_log == Log{"bar.Update"}) drawn.push_back(step);
      EXPECT_EQ(bar->m_nPosition, std::min(step, 10u)) << c.stepMs << " ms, step " << step;
    }
    EXPECT_EQ(drawn, c.drawn) << c.stepMs << " ms a step";
  }
  PlatformFake::Uninstall();
}

TEST_F(WorldFrame, DebugKeysChangeTheGameSpeed) {
  Ex()->m_bDebugMode = 1;
  PressKey(109);
  EXPECT_FLOAT_EQ(m_world.m_fSpeedFactor, 0.8f);
  PressKey(107);
  EXPECT_FLOAT_EQ(m_world.m_fSpeedFactor, 1.0f);
  PressKey(111);
  EXPECT_EQ(m_world.m_fSpeedFactor, 0.0f);
  PressKey(109);  // never below a stop
  EXPECT_EQ(m_world.m_fSpeedFactor, 0.0f);
  PressKey(106);
  EXPECT_EQ(m_world.m_fSpeedFactor, 1.0f);
  PressKey(113);
  PressKey(114);
  EXPECT_EQ(Ex()->m_bDebugLevelName, 1);
  EXPECT_EQ(Ex()->m_bDebugExtraText, 1);
  Ex()->m_bDebugMode = 0;
  PressKey(109);
  EXPECT_EQ(m_world.m_fSpeedFactor, 1.0f);
}

TEST_F(WorldFrame, AltMenuIsSuppressedAndCharactersWaitForTheLoad) {
  const WindowMessage menu{nullptr, WM_SYSCOMMAND, 0xF100, 0, {0, 0, 0}};
  EXPECT_EQ(m_world.OnMessage(&menu), ERR_FAILED);
  const WindowMessage click{nullptr, WM_SYSCOMMAND, 0xF100, 0x00050000, {0, 0, 0}};
  EXPECT_EQ(m_world.OnMessage(&click), 0);
  Ex()->m_bBusy = 1;
  m_world.OnChar('a');
  EXPECT_EQ(m_world.m_pSharedInfos->m_wLastChar, 0);
  Ex()->m_bBusy = 0;
  m_world.OnChar('a');
  EXPECT_EQ(m_world.m_pSharedInfos->m_wLastChar, 'a');
}

TEST_F(WorldFrame, RegistryIgnoresNullAndKeepsOrder) {
  CWorldElement* a = Element("a");
  CWorldElement* b = Element("b");
  EXPECT_EQ(m_world.RegisterElement(nullptr), 0);
  EXPECT_EQ(m_world.m_nManagers, 0u);
  EXPECT_EQ(m_world.RegisterElement(a), 0);
  EXPECT_EQ(m_world.RegisterElement(b), 0);
  ASSERT_EQ(m_world.m_nManagers, 2u);
  EXPECT_EQ(m_world.m_apManagers[0], a);
  EXPECT_EQ(m_world.m_apManagers[1], b);
  delete a;
  delete b;
}

TEST_F(WorldFrame, ResizePassWalksTheRegistryThenTheObjectsAndStopsAtAFailure) {
  auto* a = static_cast<RecordingElement*>(Element("a"));
  auto* b = static_cast<RecordingElement*>(Element("b"));
  m_world.m_pObjectsManager = new RecordingObjects(m_world.m_pSharedInfos, &m_log);
  CObjectsManager* objects = m_world.m_pObjectsManager;
  objects->m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(CObjectsBase*)));
  objects->m_nObjectCount = 3;
  ResizingObject* first = nullptr;
  for (u32 i = 0; i < 3; ++i) {
    auto* object = new ResizingObject(m_world.m_pSharedInfos, i, &m_log);
    object->m_bResized = 1;  // a mark left from an earlier pass is cleared first
    objects->m_ppObjects[i] = object;
    if (i == 0) first = object;
  }
  // Object 0 lays out object 2 on its own: object 2 is not resized a second time.
  first->m_pLaysOutFirst = objects->m_ppObjects[2];
  m_world.RegisterElement(a);
  m_world.RegisterElement(b);

  EXPECT_EQ(m_world.OnResolutionChanged(), 0);
  EXPECT_EQ(m_log, (Log{"a.Resize", "b.Resize", "object0.Resize", "object1.Resize"}));

  m_log.clear();
  a->m_resizeAnswer = ERR_FAILED;
  EXPECT_EQ(m_world.OnResolutionChanged(), ERR_FAILED);
  EXPECT_EQ(m_log, Log{"a.Resize"});
  delete a;
  delete b;
}

TEST_F(WorldFrame, TitleIsTheGameStringOrItsMissingMark) {
  wchar title[260];
  m_world.BuildTitle(SEEKWELL_APP_KEY, u"Default", title);
  EXPECT_EQ(std::u16string(title), u"Default");

  m_world.m_pStringsManager = new CStringsManager(m_world.m_pSharedInfos);
  ASSERT_EQ(m_world.m_pStringsManager->Load(), 0);
  CStringsRaw* table = m_world.m_pStringsManager->m_pStrings;
  struct Case {
    std::vector<std::u16string> strings;
    u32 commons;
    const char16_t* title;
  };
  const Case cases[] = {
      {{u"Menu", u"The Game", u"OK"}, 1, u"The Game"},
      {{u"Menu", u"OK"}, 1, u"MISSING GAME STRING !!!"},
      {{u"Menu", u"The Game"}, 0, u"The Game"},
      {{}, 0, u"MISSING GAME STRING !!!"},
  };
  for (const Case& c : cases) {
    table->Clear();
    for (const std::u16string& s : c.strings) table->Append(s.c_str(), -1);
    m_world.m_pStringsManager->m_nCommonsCount = c.commons;
    m_world.BuildTitle(SEEKWELL_APP_KEY, u"Default", title);
    EXPECT_EQ(std::u16string(title), c.title);
  }
}

TEST(ScreenFit, ScalesOfTheFirstFit) {
  struct Case {
    u16 width, height;
    f32 diagonal;
    bool fits;
    f32 scaleX, textScale;
    u8 small;
  };
  const Case cases[] = {
      {1280, 720, 0.0f, false, 1.0f, 1.0f, 0},
      {800, 600, 0.0f, true, 0.78125f, 0.78125f, 0},
      {960, 640, 3.5f, true, 0.9375f, 0.92324f, 1},
      {960, 640, 0.0f, true, 0.9375f, 0.885417f, 0},
  };
  for (const Case& c : cases) {
    CSeekwellWorld world;
    CSharedInfosEx* ex = world.SharedEx();
    ex->m_fDefaultAppWidth = 1024.0f;
    ex->m_fDefaultAppHeight = 768.0f;
    ex->m_fDiagonalInchRef = 7.0f;
    ex->m_fSpecialTextRatio = 0.33f;
    EXPECT_EQ(world.FitVirtualResolution(c.width, c.height, c.diagonal), c.fits) << c.width;
    EXPECT_NEAR(ex->m_fScaleX, c.scaleX, 1e-4f) << c.width;
    EXPECT_NEAR(ex->m_fTextScale, c.textScale, 1e-4f) << c.width;
    EXPECT_EQ(ex->m_bSmallScreen, c.small) << c.width;
    EXPECT_EQ(ex->m_nScreenTextureShift, 0) << c.width;
    world.Release();
  }
}

// ---- The bulk load over a packer ------------------------------------------------------------

#include "Managers/CommandManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/ObjectWriter.h"
#include "SeekData/PackerWriter.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/Particules.h"
#include "Seekwell/OverlayPictures.h"
#include "tools/TestFolder.h"

namespace {
class BulkLoad : public WorldFrame {
 protected:
  // The headless engine makes the objects' meshes; the world's release deletes it with its
  // math object and closes the packer.
  void SetUp() override {
    m_world.SetupApplication(u"Test", u"Data_full_Win32\\", 0, 0);
    CSharedInfos* s = m_world.m_pSharedInfos;
    m_world.m_p3DMath = s->m_p3DMath = new C3DMath();
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    m_world.m_p3DEngine = new C3DEngineNULL(s);
    ASSERT_EQ(m_world.m_p3DEngine->Load(nullptr), 0);
    s->m_nRunState = 1;  // the progress frames are drawn, and so counted
    // The load's clock stands still: its paced frames are the first and the last step's.
    PlatformFake::Install();
  }
  void TearDown() override {
    WorldFrame::TearDown();
    PlatformFake::Uninstall();
  }
  u32 DrawnFrames() { return DeviceNULL(m_world.m_pSharedInfos)->nBeginScenes; }
  // A packer with a construction of one scene "room", its element file and the main script.
  void UsePacker(const std::string& mainScript, bool withConstruction = true, bool withOverlays = true) {
    ConstructDescription construction;
    construction.signature = "Test";
    construction.chapters = {{1, 0}};
    construction.objects = {{513, 0, 0}};
    ObjectDescription room;
    room.name = "room";
    room.chapters = {1};
    std::vector<PackerEntry> entries = {{"_raw.full.Win32/_main.script", BytesOf(mainScript)},
                                        {"_raw.full.Win32/_object_0.raw", WriteObjectFile(room)}};
    if (withConstruction) entries.push_back({"_raw.full.Win32/_construct.raw", WriteConstruction(construction)});
    if (withOverlays)
      for (PackerEntry& picture : OverlayPictures()) entries.push_back(std::move(picture));
    Bytes packer;
    ASSERT_TRUE(BuildPacker(std::move(entries), &packer));
    const std::string path = m_folder.Write("game.pak", packer);
    CSharedInfos* s = m_world.m_pSharedInfos;
    ASSERT_EQ(OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(path).c_str(), 0), 0);
    s->m_pfnOpenPacked = OpenResPackerEntry;
  }

  TestFolder m_folder;
};
}  // namespace

// Every step runs and the main script runs last; the first and the last step draw their
// progress frames; without a level request the game idles in state 0 with every made manager
// in place.
TEST_F(BulkLoad, RunsEveryStepAndTheMainScript) {
  UsePacker("function main() { return 1; }");
  m_world.m_nWorldState = WORLD_STATE_LOAD;
  ASSERT_EQ(m_world.Update(), 0) << UtilsUtf16ToUtf8(m_world.m_pSharedInfos->m_szLastError) << " after "
                                 << DrawnFrames() << " frames";
  EXPECT_EQ(DrawnFrames(), 2u);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_IDLE);
  EXPECT_EQ(Ex()->m_bBusy, 0);
  ASSERT_NE(m_world.m_pObjectsManager, nullptr);
  EXPECT_EQ(m_world.m_pObjectsManager->m_nObjectCount, 1u);
  // The objects manager, the tutorial, the particles, the flashlight, the borders, the penalty,
  // the cursors, the touch feedback, the popups, the toolbox, the extra texts.
  EXPECT_EQ(m_world.m_nManagers, 11u);
  EXPECT_NE(m_world.m_pBorders, nullptr);
  EXPECT_NE(m_world.m_pCursors, nullptr);
  EXPECT_NE(m_world.m_pTouchScreen, nullptr);
  ASSERT_NE(m_world.m_pParticules, nullptr);
  EXPECT_EQ(m_world.m_pParticules->m_nEnabledKinds, 0x3Eu);
  EXPECT_NE(m_world.m_pParticules->m_pAtlas, nullptr);
  EXPECT_EQ(m_world.m_pParticules->m_owner.pTextContext, &m_world);
  EXPECT_NE(dynamic_cast<CPopupManager*>(m_world.m_pPopupManager), nullptr);
  EXPECT_NE(m_world.m_pToolboxManager, nullptr);
  ASSERT_NE(m_world.m_pExtraTextManager, nullptr);
  EXPECT_EQ(m_world.m_pExtraTextManager->m_bExtraTextsLoaded, 1);  // no popup groups file: no names
  EXPECT_NE(m_world.m_pFlashlight, nullptr);
  EXPECT_NE(m_world.m_pAbuse, nullptr);
  EXPECT_NE(m_world.m_pChaptersManager, nullptr);
  ASSERT_NE(m_world.m_pFadeManager, nullptr);
  EXPECT_EQ(m_world.m_pFadeManager->m_fDefaultFadeSeconds, 0.5f);
  EXPECT_NE(m_world.m_pTimerManager, nullptr);
  ASSERT_NE(m_world.m_pPositionManager, nullptr);
  ASSERT_NE(m_world.m_pRotationManager, nullptr);
  ASSERT_NE(m_world.m_pScalingManager, nullptr);
  EXPECT_NE(m_world.m_pPositionManager->m_pCommands, nullptr);
  EXPECT_NE(m_world.m_pRotationManager->m_pCommands, nullptr);
  EXPECT_NE(m_world.m_pScalingManager->m_pCommands, nullptr);
  EXPECT_EQ(Ex()->m_pCommandManager, m_world.m_pCommandManager);
  EXPECT_EQ(Ex()->m_pScriptManager, m_world.m_pScriptManager);
  EXPECT_EQ(Ex()->m_nRawSignatureLength, 4u);
  EXPECT_STREQ(Ex()->m_szRawSignature, "Test");
  // The services answer from the construction.
  EXPECT_EQ(m_world.FindObjectByName("room"), 0);
  EXPECT_EQ(m_world.FindObjectByName("hall"), -1);
  EXPECT_EQ(m_world.GetChapterCount(), 1u);
  EXPECT_EQ(m_world.PostObjectMessage(5, "hello", 0, 0), ERR_FAILED);
}

// The main script's level request leaves the world in state 6 for the next frame.
TEST_F(BulkLoad, TheMainScriptRequestsTheFirstLevel) {
  UsePacker("function main() { _command(\"load\", \"room\", \"1\"); return 1; }");
  m_world.m_nWorldState = WORLD_STATE_LOAD;
  ASSERT_EQ(m_world.Update(), 0);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_LEVEL_CHANGE);
  EXPECT_EQ(m_world.GetRequestedLevel(), 0);
}

// Without a construction the load stops at its step: the run ends, what was made stays for
// Release.
TEST_F(BulkLoad, AMissingConstructionEndsTheRun) {
  UsePacker("function main() { return 1; }", false);
  m_world.m_nWorldState = WORLD_STATE_LOAD;
  EXPECT_EQ(m_world.Update(), ERR_FAILED);
  // Every step up to the chapters manager's ran, none after it.
  EXPECT_NE(m_world.m_pChaptersManager, nullptr);
  EXPECT_EQ(m_world.m_pGroups, nullptr);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_LOAD);
  EXPECT_NE(m_world.m_pScriptManager, nullptr);
  EXPECT_NE(m_world.m_pCommandManager, nullptr);
}

// Without the overlays' pictures the load stops at the particle system's step.
TEST_F(BulkLoad, AMissingOverlayPictureEndsTheRun) {
  UsePacker("function main() { return 1; }", true, false);
  m_world.m_nWorldState = WORLD_STATE_LOAD;
  EXPECT_EQ(m_world.Update(), ERR_FAILED);
  EXPECT_EQ(UtilsUtf16ToUtf8(m_world.m_pSharedInfos->m_szLastError), "Missing file: star.png");
  EXPECT_EQ(m_world.m_pFlashlight, nullptr);
  EXPECT_EQ(m_world.m_pAbuse, nullptr);
}

// ---- Language change (world state 4) ----------------------------------------------------------

#include "Orvane3D_ToolBox/LumenFont.h"
#include "SeekData/StringsWriter.h"

namespace {
Bytes StringTable(const std::vector<std::u16string>& strings) {
  Bytes table;
  std::string error;
  EXPECT_TRUE(BuildStringTable(strings, SEEKDATA_STRINGS_WIDTH, &table, &error)) << error;
  return table;
}

class LanguageChange : public WorldFrame {
 protected:
  // English and French tables; German has none. A plain (glyph) font reads plain tables.
  void SetUp() override {
    m_world.SetupApplication(u"Test", u"Data_full_Win32\\", 0, 0);
    Bytes packer;
    ASSERT_TRUE(BuildPacker({{"strings/_strings.en.utf8.ucs2.raw", StringTable({u"Menu", u"Game"})},
                             {"strings/_strings.en.commons.utf8.ucs2.raw", StringTable({u"OK"})},
                             {"strings/_strings.fr.utf8.ucs2.raw", StringTable({u"Menu", u"Jeu"})},
                             {"strings/_strings.fr.commons.utf8.ucs2.raw", StringTable({u"OK"})}},
                            &packer));
    const std::string path = m_folder.Write("strings.pak", packer);
    CSharedInfos* s = m_world.m_pSharedInfos;
    ASSERT_EQ(OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(path).c_str(), 0), 0);
    s->m_pfnOpenPacked = OpenResPackerEntry;
    m_world.m_pFont = new CLumenFont(s);
    m_world.m_pFont->m_nType = FONT_TYPE_GLYPH;
    ASSERT_EQ(m_world.CreateStringsManager(), 0);
    CStringsManager* strings = m_world.m_pStringsManager;
    ASSERT_EQ(strings->DetectLanguages(FONT_TYPE_GLYPH, u"strings/", 0), 0);
    strings->m_nLanguage = 0;
    ASSERT_EQ(m_world.LoadLanguageStrings(WORLD_NO_LANGUAGE), 0);
    m_world.m_pObjectsManager = new RecordingObjects(s, &m_log);
    Ex()->m_pGameServices = &m_world;
  }

  TestFolder m_folder;
};
}  // namespace

TEST_F(LanguageChange, SwapsTheRowsOrKeepsTheCurrentOneAndReturnsToTheStartLevel) {
  struct Case {
    u32 requested;
    u32 current, pending;
    const char16_t* title;
    u8 requestedAvailable;
  };
  const Case cases[] = {{1, 1, 0, u"Jeu", 1}, {3, 0, 0, u"Game", 0}};
  for (const Case& c : cases) {
    CStringsManager* strings = m_world.m_pStringsManager;
    strings->m_nLanguage = 0;
    ASSERT_EQ(m_world.LoadLanguageStrings(WORLD_NO_LANGUAGE), 0);
    m_world.m_nPendingLanguage = c.requested;
    m_world.m_nWorldState = WORLD_STATE_LANGUAGE;
    ASSERT_EQ(m_world.Update(), 0) << c.requested;
    EXPECT_EQ(strings->m_nLanguage, c.current) << c.requested;
    EXPECT_EQ(m_world.m_nPendingLanguage, c.pending) << c.requested;
    EXPECT_EQ(strings->m_abLanguageAvailable[c.requested], c.requestedAvailable) << c.requested;
    EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_LEVEL_CHANGE) << c.requested;
    wchar title[260];
    m_world.BuildTitle(SEEKWELL_APP_KEY, u"", title);
    EXPECT_EQ(std::u16string(title), c.title) << c.requested;
  }
}
