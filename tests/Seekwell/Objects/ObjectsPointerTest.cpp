// The objects manager's frame passes and pointer routing: which objects a press, a release and
// the hover re-check reach under each state of the game, the pressed object's lifecycle, the
// release nobody takes, pan and pinch, and walks that objects start from inside a walk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Objects/Abuse.h"
#include "Objects/DragInertia.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"

namespace {

using Log = std::vector<std::string>;

constexpr u32 kLevel = 513;      // exploration scene
constexpr u32 kInterface = 257;  // main menu

// A game object that writes "name:call" for each pointer call and frame pass it gets and
// answers the pointer calls with `answer` (ERR_FAILED: not taken).
class PointerObject : public CObjectsBase {
 public:
  PointerObject(CSharedInfos* shared, u32 index, u32 type, std::string name, Log* log)
      : CObjectsBase(shared, index, 0), m_name(std::move(name)), m_log(log) {
    m_nType = type;
    m_bNotInterface = (type & OBJECT_TYPE_INTERFACE) ? 0 : 1;
    m_bShown = m_bScriptActive = 1;
    m_bHidden = 0;
  }
  void Update() override { Note("update"); }
  void Draw() override { Note("draw"); }
  i32 OnPointerDown(f32, f32, u8) override { return Note("down"); }
  i32 OnPointerMove(f32, f32, u8) override { return Note("move"); }
  i32 OnPointerUp(f32, f32, u8) override { return Note("up"); }
  i32 OnClick(f32, f32, u8) override {
    if (onClick) onClick();
    return Note("click");
  }
  i32 UpdateCursor(f32, f32, PickRecord*) override { return Note("hover"); }
  i32 PickElement(f32, f32, PickRecord*, f32, i32, f32*, f32*) override { return Note("pick"); }

  i32 Note(const char* call) {
    m_log->push_back(m_name + ":" + call);
    return answer;
  }

  std::string m_name;
  Log* m_log;
  i32 answer = ERR_FAILED;
  std::function<void()> onClick;
};

// The manager with the popup, toolbox and tutorial state set by the test, and the cost of a
// missed release written to the log.
class TestObjectsManager : public CObjectsManager {
 public:
  TestObjectsManager(CSharedInfos* shared, Log* log) : CObjectsManager(shared), m_log(log) {}
  bool IsPopupShown() override { return popup; }
  bool IsToolboxOpen() override { return toolbox; }
  bool IsTutoTarget(const CObjectsBase* object) override { return object && object == tutoTarget; }
  void PlayNullClickSound() override { m_log->push_back("null click"); }
  void CountMisclick() override { m_log->push_back("misclick"); }

  Log* m_log;
  bool popup = false, toolbox = false;
  const CObjectsBase* tutoTarget = nullptr;
};

// A world element that logs its frame passes (the click-abuse penalty's place).
class PassElement : public CAbuse {
 public:
  PassElement(CSharedInfos* shared, Log* log) : CAbuse(shared), m_log(log) {}
  void Update() override { m_log->push_back("penalty:update"); }
  void Draw() override { m_log->push_back("penalty:draw"); }
  Log* m_log;
};

class ObjectsPointer : public ::testing::Test {
 protected:
  static constexpr u32 kCapacity = 8;

  void SetUp() override {
    m_manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(kCapacity, sizeof(CObjectsBase*)));
    ASSERT_NE(m_manager.m_ppObjects, nullptr);
    m_world.m_pSharedInfos->m_dFrameFactor = 1.0;
  }
  void TearDown() override {
    m_manager.Release();
    m_world.m_pAbuse = nullptr;
    m_world.Release();
  }

  // A new object at the end of the drawing order (and of the object array).
  PointerObject* Add(const char* name, u32 type) {
    EXPECT_LT(m_manager.m_nObjectCount, kCapacity);
    auto* object = new PointerObject(m_world.m_pSharedInfos, m_manager.m_nObjectCount, type, name, &m_log);
    m_manager.m_ppObjects[m_manager.m_nObjectCount++] = object;
    m_manager.m_listFocus.AddTail(object, false);
    return object;
  }
  // The log since the last call, joined with spaces.
  std::string Take() {
    std::string text;
    for (const std::string& line : m_log) text += (text.empty() ? "" : " ") + line;
    m_log.clear();
    return text;
  }

  CSeekwellWorld m_world;
  Log m_log;
  TestObjectsManager m_manager{m_world.m_pSharedInfos, &m_log};
};

}  // namespace

// Every object declines, so each walk shows every object it offers the event to, topmost first.
// The scene: a hud interface, the scene level, a close-up level (current when the close-up
// case opens it over the scene), the menu interface, and the tutorial bubble on top.
TEST_F(ObjectsPointer, RoutingMatrix) {
  enum Flag : u32 {
    POPUP = 1, TOOLBOX = 2, CLOSEUP = 4, MENU_HIDDEN = 8, SCENE_INACTIVE = 16, SCENE_NOT_SHOWN = 32, TUTO_SCENE = 64,
    MENU_TAKES = 128,
  };
  struct Case {
    u32 flags;
    const char* press;    // then "pan" when nobody took it
    const char* release;  // the click walk, then the cost of a release nobody took
    const char* hover;
  };
  const Case cases[] = {
      {0, "menu:down scene:down hud:down pan", "menu:click scene:click hud:click null click misclick",
       "menu:hover scene:hover hud:hover"},
      {POPUP, "menu:down hud:down pan", "menu:click hud:click null click misclick", "menu:hover hud:hover"},
      {TOOLBOX, "menu:down hud:down pan", "menu:click hud:click null click misclick", "menu:hover hud:hover"},
      {POPUP | TOOLBOX, "menu:down hud:down pan", "menu:click hud:click", "menu:hover hud:hover"},
      // The close-up hides the scene from every event and the hud from releases and hover.
      {CLOSEUP, "menu:down closeup:down hud:down pan", "menu:click closeup:click null click misclick",
       "menu:hover closeup:hover"},
      {MENU_HIDDEN, "scene:down hud:down pan", "scene:click hud:click null click misclick", "scene:hover hud:hover"},
      {SCENE_INACTIVE, "menu:down hud:down pan", "menu:click hud:click null click misclick", "menu:hover hud:hover"},
      {SCENE_NOT_SHOWN, "menu:down hud:down pan", "menu:click hud:click null click misclick", "menu:hover hud:hover"},
      // The bubble gets the scene's events first; the bubble is never walked itself.
      {TUTO_SCENE, "menu:down bubble:pick scene:down hud:down pan",
       "menu:click bubble:click scene:click hud:click null click misclick",
       "menu:hover bubble:hover scene:hover hud:hover"},
      {MENU_TAKES, "menu:down", "menu:click", "menu:hover"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    m_manager.Release();
    m_manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(kCapacity, sizeof(CObjectsBase*)));
    Add("hud", kInterface);
    PointerObject* scene = Add("scene", kLevel);
    PointerObject* closeup = nullptr;
    if (c.flags & CLOSEUP) {
      closeup = Add("closeup", kLevel);
      closeup->m_bAlternateView = 1;
    }
    PointerObject* menu = Add("menu", kInterface);
    PointerObject* bubble = Add("bubble", kInterface);
    m_manager.m_nTutoObject = bubble->m_nIndex;
    m_manager.m_pCurrentLevel = closeup ? closeup : scene;
    m_manager.popup = (c.flags & POPUP) != 0;
    m_manager.toolbox = (c.flags & TOOLBOX) != 0;
    m_manager.tutoTarget = (c.flags & TUTO_SCENE) ? scene : nullptr;
    if (c.flags & MENU_HIDDEN) menu->m_bHidden = 1;
    if (c.flags & SCENE_INACTIVE) scene->m_bScriptActive = 0;
    if (c.flags & SCENE_NOT_SHOWN) scene->m_bShown = 0;
    if (c.flags & MENU_TAKES) menu->answer = 0;

    m_manager.m_vPanAnchor[0] = -1.0f;
    EXPECT_EQ(m_manager.OnPointerDown(10.0f, 20.0f, 0), 0);
    if (m_manager.m_vPanAnchor[0] == 10.0f && m_manager.m_vPanAnchor[1] == 20.0f) m_log.push_back("pan");
    EXPECT_EQ(Take(), c.press);
    EXPECT_EQ(m_manager.m_pPressedObject, (c.flags & MENU_TAKES) ? menu : nullptr);
    m_manager.m_pPressedObject = nullptr;  // the release below walks as a click

    EXPECT_EQ(m_manager.OnPointerUp(10.0f, 20.0f, 0), 0);
    EXPECT_EQ(Take(), c.release);
    EXPECT_EQ(m_manager.UpdateHover(10.0f, 20.0f), (c.flags & MENU_TAKES) ? 0 : ERR_FAILED);
    EXPECT_EQ(Take(), c.hover);
  }
}

// The object that took the press gets the moves and the release, and nothing else does, while
// the drag inertia samples the drag; the press is forgotten after the release whatever the
// object answers. A release it declines costs what a release nobody takes costs, without a
// click walk.
TEST_F(ObjectsPointer, PressedObjectLifecycle) {
  struct Case {
    i32 releaseAnswer;
    const char* release;
  };
  const Case cases[] = {{0, "scene:up"}, {ERR_FAILED, "scene:up null click misclick"}};
  ASSERT_EQ(m_manager.Load(), 0);
  const CDragInertia* inertia = m_manager.m_pDragInertia;
  ASSERT_NE(inertia, nullptr);
  PointerObject* scene = Add("scene", kLevel);
  Add("menu", kInterface);
  m_manager.m_pCurrentLevel = scene;
  for (const Case& c : cases) {
    scene->answer = 0;
    m_manager.OnPointerDown(5.0f, 5.0f, 0);
    EXPECT_EQ(Take(), "menu:down scene:down");
    EXPECT_EQ(m_manager.m_pPressedObject, scene);
    EXPECT_EQ(inertia->m_nSampleCount, 0);
    m_world.m_pSharedInfos->m_bMouseLeftDown = 1;
    m_manager.OnPointerMove(50.0f, 5.0f, 0);
    m_manager.OnPointerMove(60.0f, 5.0f, 0);
    EXPECT_EQ(Take(), "scene:move scene:move");
    EXPECT_EQ(m_manager.m_vPanStep[0], 0.0f);  // a drag of an object pans nothing
    EXPECT_EQ(inertia->m_nSampleCount, 2);
    EXPECT_EQ(inertia->m_samples[0].dx, 45.0f);
    EXPECT_EQ(inertia->m_samples[1].dx, 10.0f);
    scene->answer = c.releaseAnswer;
    m_manager.OnPointerUp(60.0f, 5.0f, 0);
    EXPECT_EQ(Take(), c.release);
    EXPECT_EQ(m_manager.m_pPressedObject, nullptr);
    m_world.m_pSharedInfos->m_bMouseLeftDown = 0;
  }
  // A new press forgets the last one even when nobody takes it; such a press starts no drag.
  scene->answer = 0;
  m_manager.OnPointerDown(5.0f, 5.0f, 0);
  scene->answer = ERR_FAILED;
  m_manager.OnPointerDown(7.0f, 7.0f, 0);
  EXPECT_EQ(m_manager.m_pPressedObject, nullptr);
  EXPECT_EQ(inertia->m_vLast[0], 5.0f);
  m_manager.Release();
  EXPECT_EQ(m_manager.m_pDragInertia, nullptr);
}

// A press on empty scene anchors the pan; moves with the left button held ask for the distance
// dragged, every move of a frame counted, and the camera pass spends it once.
TEST_F(ObjectsPointer, PanSumsTheMovesOfAFrame) {
  CSharedInfos* s = m_world.m_pSharedInfos;
  m_manager.OnPointerDown(100.0f, 100.0f, 0);
  EXPECT_EQ(m_manager.m_vPanAnchor[0], 100.0f);
  EXPECT_EQ(m_manager.m_vPanAnchor[1], 100.0f);
  m_manager.OnPointerMove(110.0f, 95.0f, 0);  // button not held: no pan
  EXPECT_EQ(m_manager.m_vPanStep[0], 0.0f);
  s->m_bMouseLeftDown = 1;
  m_manager.OnPointerMove(110.0f, 95.0f, 0);
  m_manager.OnPointerMove(130.0f, 90.0f, 0);
  EXPECT_EQ(m_manager.m_vPanStep[0], 30.0f);
  EXPECT_EQ(m_manager.m_vPanStep[1], -10.0f);
  EXPECT_EQ(m_manager.m_vPanStep[2], 0.0f);
  EXPECT_EQ(m_manager.m_vPanAnchor[0], 130.0f);
  EXPECT_EQ(m_manager.m_vPanAnchor[1], 90.0f);
  m_manager.UpdateCamera(0);
  EXPECT_EQ(m_manager.m_vPanStep[0], 0.0f);
  EXPECT_EQ(m_manager.m_vPanStep[1], 0.0f);
}

// The first two-point move of a pinch only measures; each later one zooms by 0.005 per unit of
// change in distance, with the pointer at the midpoint. A pinch ends a press first; two-point
// release starts the next pinch afresh. Wheel notches of one frame add up.
TEST_F(ObjectsPointer, PinchAndWheelZoom) {
  CSharedInfos* s = m_world.m_pSharedInfos;
  PointerObject* scene = Add("scene", kLevel);
  m_manager.m_pCurrentLevel = scene;
  scene->answer = 0;
  m_manager.OnPointerDown(0.0f, 0.0f, 0);
  Take();
  m_manager.OnTwoPointMove(100.0f, 100.0f, 200.0f, 100.0f);  // distance 100
  EXPECT_EQ(Take(), "scene:up");
  EXPECT_EQ(m_manager.m_pPressedObject, nullptr);
  EXPECT_EQ(m_manager.m_fZoomSpeed, 0.0f);
  EXPECT_EQ(m_manager.m_fPinchDistance, 100.0f);
  EXPECT_EQ(s->m_fMouseX, 150.0f);
  EXPECT_EQ(s->m_fMouseY, 100.0f);
  m_manager.OnTwoPointMove(100.0f, 100.0f, 100.0f, 250.0f);  // distance 150
  EXPECT_FLOAT_EQ(m_manager.m_fZoomSpeed, 0.25f);
  m_manager.OnTwoPointMove(100.0f, 100.0f, 100.0f, 230.0f);  // distance 130, same frame
  EXPECT_FLOAT_EQ(m_manager.m_fZoomSpeed, 0.15f);
  EXPECT_EQ(Take(), "");
  m_manager.UpdateCamera(0);
  EXPECT_EQ(m_manager.m_fZoomSpeed, 0.0f);

  m_manager.OnTwoPointUp(0.0f, 0.0f, 0);
  EXPECT_EQ(m_manager.m_fPinchDistance, 0.0f);
  m_manager.OnTwoPointMove(0.0f, 0.0f, 0.0f, 300.0f);
  EXPECT_EQ(m_manager.m_fZoomSpeed, 0.0f);

  m_manager.OnZoom(0.05f);
  m_manager.OnZoom(0.05f);
  EXPECT_FLOAT_EQ(m_manager.m_fZoomSpeed, 0.1f);
}

// The frame passes visit the shown, script-active objects in drawing order; the click-abuse
// penalty runs after them only when one of them counts misclicks.
TEST_F(ObjectsPointer, FramePassesAndThePenalty) {
  PassElement penalty(m_world.m_pSharedInfos, &m_log);
  m_world.m_pAbuse = &penalty;
  PointerObject* scene = Add("scene", kLevel);
  Add("hidden", kLevel)->m_bShown = 0;
  Add("idle", kInterface)->m_bScriptActive = 0;
  Add("menu", kInterface);
  m_manager.Update();
  EXPECT_EQ(Take(), "scene:update menu:update penalty:update");
  m_manager.Draw();
  EXPECT_EQ(Take(), "scene:draw menu:draw penalty:draw");
  scene->m_bNotInterface = 0;  // "abuse" "off"
  m_manager.Update();
  m_manager.Draw();
  EXPECT_EQ(Take(), "scene:update menu:update scene:draw menu:draw");
  // A penalty under way runs to its end whatever the objects.
  penalty.m_nState = ABUSE_SHOWN;
  m_manager.Update();
  m_manager.Draw();
  EXPECT_EQ(Take(), "scene:update menu:update penalty:update scene:draw menu:draw penalty:draw");
}

// An object that walks the drawing order from inside a walk (here: the hover re-check run from a
// click, and a plain walk of the list that leaves its cursor at the end) does not cut the outer
// walk short.
TEST_F(ObjectsPointer, NestedWalksKeepTheirPlace) {
  PointerObject* scene = Add("scene", kLevel);
  PointerObject* menu = Add("menu", kInterface);
  m_manager.m_pCurrentLevel = scene;
  menu->onClick = [this] {
    m_manager.UpdateHover(0.0f, 0.0f);
    for (void* item = m_manager.m_listFocus.GetFirst(); item; item = m_manager.m_listFocus.GetNext()) {
    }
  };
  m_manager.OnPointerUp(0.0f, 0.0f, 0);
  EXPECT_EQ(Take(), "menu:hover scene:hover menu:click scene:click null click misclick");
}
