// The game world's pointer routing without a window or engine: which layer owns the pointer,
// where presses, moves, releases, two-point events and wheel steps go, the cursor chosen for
// what lies under the pointer each frame; and a wheel notch of the platform reaching the world
// through its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Objects/Cursors.h"
#include "Objects/ObjectsBase.h"
#include "Managers/ToolboxManager.h"
#include "Objects/ObjectsManager.h"
#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Seekwell/CursorTable.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "WinMain.h"

namespace {
using Log = std::vector<std::string>;

std::string At(f32 x, f32 y) { return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)); }

// The states the routing asks the managers about, set by each test.
class RoutingWorld : public CSeekwellWorld {
 public:
  bool IsTransitionIdle() const override { return !transition; }
  bool IsTextPopupOpen() const override { return textPopup; }
  bool IsMessagePopupOpen() const override { return messagePopup; }
  bool IsToolboxOpen() const override { return toolbox; }
  bool IsAbuseActive() const override { return abuse; }
  void OnPenaltyRelease() override { log->push_back("penalty"); }

  bool transition = false, textPopup = false, messagePopup = false, toolbox = false, abuse = false;
  Log* log = nullptr;
};

class RoutedObjects : public CObjectsManager {
 public:
  RoutedObjects(CSharedInfos* shared, Log* log) : CObjectsManager(shared), m_log(log) {}
  i32 OnPointerDown(f32 x, f32 y, u8) override { return Record("objects.down", x, y); }
  i32 OnPointerMove(f32 x, f32 y, u8) override { return Record("objects.move", x, y); }
  i32 OnPointerUp(f32 x, f32 y, u8) override { return Record("objects.up", x, y); }
  i32 OnTwoPointMove(f32 x1, f32 y1, f32 x2, f32 y2) override {
    m_log->push_back("objects.pinch " + At(x1, y1) + " " + At(x2, y2));
    return 0;
  }
  i32 OnTwoPointUp(f32 x, f32 y, u8) override { return Record("objects.pinchEnd", x, y); }
  void OnZoom(f32 step) override { m_log->push_back("objects.zoom " + std::to_string(step)); }
  i32 Record(const char* what, f32 x, f32 y) {
    m_log->push_back(std::string(what) + " " + At(x, y));
    return 0;
  }
  Log* m_log;
};

// An overlay manager (Base: its class) that logs the pointer events it gets.
template <class Base>
class RoutedElementOf : public Base {
 public:
  RoutedElementOf(CSharedInfos* shared, const char* name, Log* log) : Base(shared), m_name(name), m_log(log) {}
  i32 OnPointerDown(f32 x, f32 y, u8) override { return Record("down", x, y); }
  i32 OnPointerMove(f32 x, f32 y, u8) override { return Record("move", x, y); }
  i32 OnPointerUp(f32 x, f32 y, u8) override {
    Record("up", x, y);
    return upAnswer;
  }
  i32 Record(const char* what, f32 x, f32 y) {
    m_log->push_back(m_name + "." + what + " " + At(x, y));
    return 0;
  }
  std::string m_name;
  Log* m_log;
  i32 upAnswer = 0;
};
using RoutedElement = RoutedElementOf<CWorldElement>;
using RoutedToolbox = RoutedElementOf<CToolboxManager>;

// A game object that reports each cursor question and the pick record it was given.
class CursorObject : public CObjectsBase {
 public:
  CursorObject(CSharedInfos* shared, u32 index, const char* name, Log* log)
      : CObjectsBase(shared, index, 0), m_name(name), m_log(log) {}
  i32 UpdateCursor(f32 x, f32 y, PickRecord* pick) override {
    if (ask) WorldCursors(m_pSharedInfos)->SetCursor(ask);
    const bool fresh =
        !checkPick || (pick->m_nObject == 0xFFFFFFFF && pick->m_nElement == 0xFFFFFFFF && pick->m_nDrawPosition == -1);
    m_log->push_back(m_name + ".cursor " + At(x, y) + (fresh ? "" : " (stale pick)"));
    return answer;
  }
  // Opened as a level without a script.
  i32 RunScriptEvent(u32) override { return 0; }
  i32 LoadReleaseScripts(u32, u8) override { return 0; }
  std::string m_name;
  Log* m_log;
  i32 answer = 0;
  bool checkPick = false;  // the world asks with a record in which nothing is picked yet
  const wchar* ask = nullptr;  // the cursor it asks for
};

class PointerRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    m_world.log = &m_log;
    m_world.m_pSharedInfos->m_dFrameFactor = 1.0;
    m_world.m_nWorldState = WORLD_STATE_GAME;
    m_objects = new RoutedObjects(m_world.m_pSharedInfos, &m_log);
    m_world.m_pObjectsManager = m_objects;
    m_popups = new RoutedElement(m_world.m_pSharedInfos, "popups", &m_log);
    m_toolbox = new RoutedToolbox(m_world.m_pSharedInfos, "toolbox", &m_log);
    m_world.m_pPopupManager = m_popups;
    m_world.m_pToolboxManager = m_toolbox;
    // Object 0 is the scene under the pointer; object 1 the popups interface, 2 the toolbox's.
    m_objects->m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(CObjectsBase*)));
    m_objects->m_nObjectCount = 3;
    const char* names[] = {"scene", "popupsObject", "toolboxObject"};
    for (u32 i = 0; i < 3; ++i) m_cursor[i] = new CursorObject(m_world.m_pSharedInfos, i, names[i], &m_log);
    m_objects->m_ppObjects[0] = m_cursor[0];
    m_objects->m_ppObjects[1] = m_cursor[1];
    m_objects->m_ppObjects[2] = m_cursor[2];
    m_cursor[1]->checkPick = m_cursor[2]->checkPick = true;
    m_objects->m_nPopupsObject = 1;
    m_objects->m_nToolboxObject = 2;
    CursorObject* scene = m_cursor[0];
    scene->m_bShown = scene->m_bScriptActive = 1;
    scene->m_bHidden = 0;
    m_objects->m_listFocus.AddTail(scene, false);
  }
  void TearDown() override { m_world.Release(); }

  // A cursor question that reaches the scene logs "scene.cursor x,y".
  static std::string Hover(f32 x, f32 y) { return "scene.cursor " + At(x, y); }
  // The world's pointer position, where the cursor is drawn.
  void PointerAt(f32 x, f32 y) {
    m_world.m_pSharedInfos->m_fMouseX = x;
    m_world.m_pSharedInfos->m_fMouseY = y;
  }

  RoutingWorld m_world;
  Log m_log;
  RoutedObjects* m_objects = nullptr;
  RoutedElement* m_popups = nullptr;
  RoutedToolbox* m_toolbox = nullptr;
  CursorObject* m_cursor[3] = {};
};

TEST_F(PointerRouting, LayerTable) {
  const struct {
    const char* name;
    bool transition, textPopup, messagePopup, objects, abuse;
    u32 state;
    u32 layer;
  } cases[] = {
      {"in game", false, false, false, true, false, WORLD_STATE_GAME, 1},
      {"a transition covers everything", true, true, false, true, false, WORLD_STATE_GAME, 0},
      {"text popup", false, true, false, true, true, WORLD_STATE_GAME, 3},
      {"text popup outside the game", false, true, false, false, false, WORLD_STATE_LOAD, 3},
      {"a message popup alone leaves the game", false, false, true, true, false, WORLD_STATE_GAME, 1},
      {"penalty", false, false, false, true, true, WORLD_STATE_GAME, 2},
      {"not in game", false, false, false, true, false, WORLD_STATE_ENTER_LEVEL, 0},
      {"no objects manager", false, false, false, false, false, WORLD_STATE_GAME, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_world.transition = c.transition;
    m_world.textPopup = c.textPopup;
    m_world.messagePopup = c.messagePopup;
    m_world.abuse = c.abuse;
    m_world.m_nWorldState = c.state;
    m_world.m_pObjectsManager = c.objects ? m_objects : nullptr;
    EXPECT_EQ(m_world.GetPointerLayer(0), c.layer);
  }
  m_world.m_pObjectsManager = m_objects;
}

TEST_F(PointerRouting, EventsFollowTheLayerOfTheirPress) {
  // A drag that began in the game stays there when a popup opens meanwhile.
  m_world.OnPointerDown(10, 20, 0);
  m_world.textPopup = true;
  m_world.OnPointerMove(11, 21, 0);
  m_world.OnTwoPointMove(1, 2, 3, 4);
  m_world.OnTwoPointUp(5, 6, 0);
  m_world.OnPointerUp(12, 22, 0);
  EXPECT_EQ(m_log, (Log{"objects.down 10,20", "objects.move 11,21", "objects.pinch 1,2 3,4", "objects.pinchEnd 5,6",
                        "objects.up 12,22"}));
  // The next press belongs to the popup; two-point events do not reach it or the game.
  m_log.clear();
  m_world.OnPointerDown(30, 40, 0);
  m_world.OnPointerMove(31, 41, 0);
  m_world.OnTwoPointMove(1, 2, 3, 4);
  m_world.OnPointerUp(32, 42, 0);
  EXPECT_EQ(m_log, (Log{"popups.down 30,40", "popups.move 31,41", "popups.up 32,42"}));
  EXPECT_EQ(m_world.m_nPointerLayer, 3u);
  // A press during a transition belongs to no layer.
  m_log.clear();
  m_world.textPopup = false;
  m_world.transition = true;
  m_world.OnPointerDown(50, 60, 0);
  m_world.OnPointerMove(51, 61, 0);
  m_world.OnPointerUp(52, 62, 0);
  EXPECT_EQ(m_world.m_nPointerLayer, 0u);
  EXPECT_TRUE(m_log.empty()) << m_log.front();
  // The world's own two-point operations take the points of the first two pointer slots.
  m_log.clear();
  m_world.transition = false;
  m_world.OnPointerDown(0, 0, 0);
  m_world.m_aPointerSlots[0] = {100, 200, 0};
  m_world.m_aPointerSlots[1] = {300, 400, 1};
  m_world.OnTwoPointMove();
  m_world.OnTwoPointUp();
  EXPECT_EQ(m_log, (Log{"objects.down 0,0", "objects.pinch 100,200 300,400", "objects.pinchEnd 100,200"}));
}

// A press whose click changed the level (a door that opens on the press, or a load fast enough
// to end before the button comes up): the rest of it reaches none of the new level's objects,
// whichever layer it began in; the next press counts again.
TEST_F(PointerRouting, APressEndsWithTheLevelItWasMadeIn) {
  for (const bool popup : {false, true}) {
    SCOPED_TRACE(popup);
    m_world.textPopup = popup;
    m_log.clear();
    m_world.OnPointerDown(10, 20, 0);
    ASSERT_EQ(m_world.m_nPointerLayer, popup ? 3u : 1u);
    m_objects->m_pPressedObject = m_cursor[0];
    ASSERT_EQ(m_objects->OpenLevel(0, 0, nullptr), 0);
    EXPECT_EQ(m_objects->m_pPressedObject, nullptr);
    m_world.textPopup = false;
    m_world.OnPointerMove(11, 21, 0);
    m_world.OnTwoPointMove(1, 2, 3, 4);
    m_world.OnPointerUp(12, 22, 0);
    EXPECT_EQ(m_log, (Log{popup ? "popups.down 10,20" : "objects.down 10,20"}));
    m_log.clear();
    m_world.OnPointerDown(30, 40, 0);
    m_world.OnPointerUp(31, 41, 0);
    EXPECT_EQ(m_log, (Log{"objects.down 30,40", "objects.up 31,41"}));
  }
}

TEST_F(PointerRouting, OtherPointersAndBusyFramesAreIgnored) {
  m_world.OnPointerDown(1, 1, 0);
  m_log.clear();
  for (bool busy : {false, true}) {
    m_world.SharedEx()->m_bBusy = busy ? 1 : 0;
    const u32 pointer = busy ? 0 : 1;
    m_world.textPopup = true;  // a press that counted would change the layer
    m_world.OnPointerDown(5, 5, pointer);
    for (int i = 0; i < 10; ++i) m_world.OnPointerMove(static_cast<f32>(6 + i), 6, pointer);
    m_world.OnPointerUp(7, 7, pointer);
    EXPECT_EQ(m_world.m_nPointerLayer, 1u) << busy;
  }
  m_world.OnTwoPointMove(1, 2, 3, 4);
  EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// The cursor is chosen every frame where the pointer is, moved or not; the events themselves
// choose none.
TEST_F(PointerRouting, EveryFrameAsksWhatLiesUnderThePointer) {
  m_world.OnPointerDown(0, 0, 0);
  for (int x = 1; x <= 20; ++x) m_world.OnPointerMove(static_cast<f32>(x), 0, 0);
  m_world.OnPointerUp(20, 0, 0);
  EXPECT_EQ(m_log.back(), "objects.up 20,0");
  m_log.clear();
  PointerAt(20, 0);
  m_world.UpdateHoverCursor();
  m_world.UpdateHoverCursor();
  PointerAt(7, 9);
  m_world.UpdateHoverCursor();
  EXPECT_EQ(m_log, (Log{Hover(20, 0), Hover(20, 0), Hover(7, 9)}));
}

// Each frame asks for the default cursor before the object under the pointer asks for its own;
// only the default while the penalty runs. A request stands until the next frame's.
TEST_F(PointerRouting, EachFrameAsksForTheDefaultCursorFirst) {
  auto* cursors = new CCursors(m_world.m_pSharedInfos);
  m_world.m_pCursors = cursors;
  FillCursorTable(cursors, {u"arrow", u"clickable"});
  const struct {
    const char* name;
    const wchar* objectAsks;
    bool abuse;
    i32 request;
  } cases[] = {
      {"over nothing clickable", nullptr, false, 0},
      {"over a clickable item", u"clickable", false, 1},
      {"during the penalty", u"clickable", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_world.abuse = c.abuse;
    m_cursor[0]->ask = c.objectAsks;
    cursors->m_nRequested = 1 - c.request;
    m_world.UpdateHoverCursor();
    EXPECT_EQ(cursors->m_nRequested, c.request);
  }
}

TEST_F(PointerRouting, AGameReleaseOverNoObjectIsOfferedToAnOpenMessagePopupOrToolboxFirst) {
  const struct {
    const char* name;
    bool messagePopup, toolbox, pressedObject;
    i32 firstAnswer;
    Log expected;
  } cases[] = {
      {"nothing open", false, false, false, 0, {"objects.up 5,5"}},
      {"message popup takes it", true, true, false, 0, {"popups.up 5,5"}},
      {"message popup refuses it", true, false, false, ERR_FAILED, {"popups.up 5,5", "objects.up 5,5"}},
      {"toolbox takes it", false, true, false, 0, {"toolbox.up 5,5"}},
      {"toolbox refuses it", false, true, false, ERR_FAILED, {"toolbox.up 5,5", "objects.up 5,5"}},
      {"the press hit an object", true, true, true, 0, {"objects.up 5,5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_world.OnPointerDown(0, 0, 0);
    m_log.clear();
    m_world.messagePopup = c.messagePopup;
    m_world.toolbox = c.toolbox;
    m_popups->upAnswer = m_toolbox->upAnswer = c.firstAnswer;
    m_objects->m_pPressedObject = c.pressedObject ? m_cursor[0] : nullptr;
    m_world.OnPointerUp(5, 5, 0);
    EXPECT_EQ(m_log, c.expected);
    m_world.messagePopup = m_world.toolbox = false;
  }
}

TEST_F(PointerRouting, TheCursorIsAskedOfTheOpenPopupOrToolboxFirst) {
  const struct {
    const char* name;
    bool textPopup, messagePopup, toolbox;
    i32 interfaceAnswer;
    Log expected;
  } cases[] = {
      {"nothing open", false, false, false, 0, {Hover(5, 5)}},
      {"text popup", true, false, true, ERR_FAILED, {"popupsObject.cursor 5,5"}},
      {"message popup answers", false, true, false, 0, {"popupsObject.cursor 5,5"}},
      {"message popup does not", false, true, false, ERR_FAILED, {"popupsObject.cursor 5,5", Hover(5, 5)}},
      {"toolbox answers", false, false, true, 0, {"toolboxObject.cursor 5,5"}},
      // The objects manager's hover walk then asks only interfaces: the scene is not asked.
      {"toolbox does not", false, false, true, ERR_FAILED, {"toolboxObject.cursor 5,5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_world.m_nPointerLayer = 0;
    m_log.clear();
    m_world.textPopup = c.textPopup;
    m_world.messagePopup = c.messagePopup;
    m_world.toolbox = c.toolbox;
    m_cursor[1]->answer = m_cursor[2]->answer = c.interfaceAnswer;
    PointerAt(5, 5);
    m_world.UpdateHoverCursor();
    EXPECT_EQ(m_log, c.expected);
  }
}

TEST_F(PointerRouting, APenaltyReleaseCostsOnceAndTheFramesAskNothingUnderIt) {
  m_world.abuse = true;
  PointerAt(1, 1);
  for (int click = 0; click < 2; ++click) {
    m_world.OnPointerDown(1, 1, 0);
    m_world.OnPointerUp(1, 1, 0);
    m_world.UpdateHoverCursor();
  }
  EXPECT_EQ(m_world.m_nPointerLayer, 2u);
  EXPECT_EQ(m_log, (Log{"penalty", "penalty"}));
}

TEST_F(PointerRouting, TheWheelAlwaysReachesTheObjectsManager) {
  m_world.transition = true;
  m_world.textPopup = true;
  m_world.m_nWorldState = WORLD_STATE_IDLE;
  m_world.OnWheel(0.05f);
  m_world.OnWheel(-0.05f);
  EXPECT_EQ(m_log, (Log{"objects.zoom " + std::to_string(0.05f), "objects.zoom " + std::to_string(-0.05f)}));
  m_world.m_pObjectsManager = nullptr;
  EXPECT_EQ(m_world.OnWheel(0.05f), 0);
  m_world.m_pObjectsManager = m_objects;
}

// A wheel notch of the platform becomes the window's wheel message, which the world's window
// procedure turns into one zoom step: +0.05 away from the user, -0.05 towards.
TEST_F(PointerRouting, AWheelNotchOfThePlatformZoomsByOneStep) {
  PlatformFake::Install();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainWndProc;
  wc.lpszClassName = u"PointerRoutingWindow";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 10, 20, 640, 480, GetDesktopWindow(), nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(SetPropW(window, u"pWorld", static_cast<CWorld*>(&m_world)));
  m_log.clear();
  PlatformFake::MouseWheel(window, 1, 5, 6);
  PlatformFake::MouseWheel(window, -2, 5, 6);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(m_log, (Log{"objects.zoom " + std::to_string(0.05f), "objects.zoom " + std::to_string(-0.05f)}));
  RemovePropW(window, u"pWorld");
  DestroyWindow(window);
  PlatformFake::Uninstall();
}

}  // namespace
