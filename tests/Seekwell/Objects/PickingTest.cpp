// Picking and the pointer on a game object: which item a point finds, what a press, a move, a
// release and a click do to it, and which waiting scripts they complete. The object comes from
// generated files (one quad per item, centred on the item's position, uv 0..1 from its top-left
// corner) in a headless game world whose views are the identity, so screen and design units
// agree. The world has an objects manager (holding the object as object 0, for the camera zoom
// and the fades' lookups) and a fade manager.
#include <cmath>
#include <numbers>

#include "OrvaneUtils/UtilsMemory.h"

#include "Managers/CommandList.h"
#include "Objects/Cursors.h"
#include "Managers/DragDropManager.h"
#include "Managers/EffectManager.h"
#include "Managers/FadeManager.h"
#include "Eases/ItemEase.h"
#include "Seekwell/CursorTable.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "World/SeekwellWorld.h"

namespace {

// Completions that reach the world, in order.
struct Completion {
  u32 object, kind, subKind, arg1, arg2;
  bool operator==(const Completion&) const = default;
};

class RecordingServices : public ObjectsTestServices {
 public:
  i32 OnCommandCompleted(u32 objectIndex, const CommandHandle& handle, u32 subKind, u32 arg1, u32 arg2) override {
    completions.push_back({objectIndex, handle.kind, subKind, arg1, arg2});
    return 0;
  }
  std::vector<Completion> completions;
};

// An item quad of w x h centred on (x, y).
ObjectItemDesc Quad(f32 x, f32 y, f32 w, f32 h) {
  ObjectItemDesc item;
  item.width = w;
  item.height = h;
  item.positions = {{x, y, 0.0f, ""}};
  item.rotations = {{0.0f, ""}};
  item.scales = {{1.0f, ""}};
  return item;
}

class PickingTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UseDesignViews();
    ex->m_pGameServices = &recorder;
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 1;
    world.m_pObjectsManager = &manager;
    ASSERT_EQ(fades.Load(), 0);
    world.m_pFadeManager = &fades;
  }
  void TearDown() override {
    fades.Release();
    world.m_pFadeManager = nullptr;
    manager.m_ppObjects[0] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // Object 0 of the given items (named "item<i>", drawn in index order), loaded and laid out;
  // every item gets state.
  CObjectsBase* Build(std::vector<ObjectItemDesc> items, u32 state, u32 type = kTestLevelType,
                      std::vector<ObjectRectRow> rects = {}) {
    ObjectDescription desc;
    desc.name = "scene";
    desc.chapters = {1};
    desc.positions = {{0.0f, 0.0f, 0.0f, ""}};
    desc.rects = std::move(rects);
    for (u32 i = 0; i < items.size(); ++i) {
      items[i].name = "item" + std::to_string(i);
      items[i].drawIndex = i;
    }
    desc.items = std::move(items);
    UsePacker(ObjectFiles(0, desc));
    CObjectsBase* object = MakeObject(0, type);
    EXPECT_EQ(ReadElementFile(object, 0), 0);
    EXPECT_EQ(object->LoadReleaseModel(0), 0);
    EXPECT_EQ(object->AllocWaiterArrays(), 0);
    for (u32 i = 0; i < object->m_nElementCount; ++i) object->GetElement(i)->m_nState = state;
    Layout(object);
    manager.m_ppObjects[0] = object;
    return object;
  }
  // The items' matrices of this frame.
  void Layout(CObjectsBase* object) {
    engine->BeginScene();
    object->Draw();
  }

  // A waiting script's handle (kind 3, completed by object events) in a new or existing list.
  CommandHandle Wait(CCommandList** list, u32 kind = 3) {
    if (!*list) *list = new CCommandList(s);
    CommandHandle handle{};
    EXPECT_EQ(commands.AddCommand(0, kind, 1, 7, 7, 0, &handle), 0);
    EXPECT_EQ((*list)->Add(handle), 0);
    return handle;
  }

  // The pointer pressed at (x, y), or moved there from where it was.
  void Press(f32 x, f32 y) {
    s->m_fMouseDownX = s->m_fMousePrevX = s->m_fMouseX = x;
    s->m_fMouseDownY = s->m_fMousePrevY = s->m_fMouseY = y;
  }
  void MoveTo(f32 x, f32 y) {
    s->m_fMousePrevX = s->m_fMouseX;
    s->m_fMousePrevY = s->m_fMouseY;
    s->m_fMouseX = x;
    s->m_fMouseY = y;
  }

  RecordingServices recorder;
  CObjectsManager manager{world.m_pSharedInfos};
  CFadeManager fades{world.m_pSharedInfos};
};

constexpr u32 kClickable = ITEM_CLICKABLE;

TEST_F(PickingTest, StackedItemsArePickedTopmostFirstAndTheNextPickContinuesBelow) {
  // Items 0 and 1 cover each other; item 2 lies elsewhere. Item 1 is drawn last.
  CObjectsBase* object = Build({Quad(200, 200, 100, 50), Quad(210, 200, 100, 50), Quad(600, 400, 40, 40)}, kClickable);
  PickRecord pick{0, 0, -1, 0, 0, 0};
  ASSERT_EQ(object->PickElement(205, 200, &pick, 0.0f, -1, nullptr, nullptr), 0);
  EXPECT_EQ(pick.m_nElement, 1u);
  EXPECT_EQ(pick.m_nDrawPosition, 1);  // position 0 is item 2, topmost
  EXPECT_FLOAT_EQ(pick.x, -5.0f);       // the hit point in the item's own space
  ASSERT_EQ(object->PickElement(205, 200, &pick, 0.0f, -1, nullptr, nullptr), 0);
  EXPECT_EQ(pick.m_nElement, 0u);
  EXPECT_EQ(object->PickElement(205, 200, &pick, 0.0f, -1, nullptr, nullptr), ERR_FAILED);

  // A record of another object starts again from the top.
  pick = PickRecord{5, 0, 2, 0, 0, 0};
  ASSERT_EQ(object->PickElement(205, 200, &pick, 0.0f, -1, nullptr, nullptr), 0);
  EXPECT_EQ(pick.m_nElement, 1u);
  // The excluded item is passed over.
  pick = PickRecord{0, 0, -1, 0, 0, 0};
  ASSERT_EQ(object->PickElement(205, 200, &pick, 0.0f, 1, nullptr, nullptr), 0);
  EXPECT_EQ(pick.m_nElement, 0u);
}

// A drop target is found too (a release is tested against it); an item faded out is not.
TEST_F(PickingTest, OnlyEnabledShownInteractiveItemsArePickedButThePressCheckIgnoresTheState) {
  struct Case {
    const char* what;
    u32 state;
    u8 enabled, hidden;
    bool picked, pressCheck;  // HitTestElement, HitTestPick
  } cases[] = {
      {"clickable", ITEM_CLICKABLE, 1, 0, true, true},
      {"draggable", ITEM_DRAGGABLE, 1, 0, true, true},
      {"rotatable", ITEM_ROTATABLE, 1, 0, true, true},
      {"drop target", ITEM_DROP_TARGET, 1, 0, true, true},
      {"not interactive", ITEM_LOCKED, 1, 0, false, true},
      {"faded out", ITEM_CLICKABLE | ITEM_HIDDEN, 1, 0, false, true},
      {"consumed", ITEM_CLICKABLE | ITEM_CONSUMED, 1, 0, false, true},
      {"disabled", ITEM_CLICKABLE, 0, 0, false, false},
      {"hidden", ITEM_CLICKABLE, 1, 1, false, false},
  };
  CObjectsBase* object = Build({Quad(200, 200, 100, 50)}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ElementInfo* e = object->GetElement(0);
    e->m_nState = c.state;
    e->m_bEnabled = c.enabled;
    e->m_bHidden = c.hidden;
    EXPECT_EQ(object->HitTestElement(200, 200, 0, nullptr, 0.0f, -1, nullptr, nullptr) == 0, c.picked);
    PickRecord pick{0, 0, 0, 0, 0, 0};
    EXPECT_EQ(object->HitTestPick(200, 200, &pick) == 0, c.pressCheck);
  }
  // Records that name nothing of this object are refused.
  PickRecord other{1, 0, 0, 0, 0, 0}, beyond{0, 9, 0, 0, 0, 0};
  EXPECT_EQ(object->HitTestPick(200, 200, &other), ERR_FAILED);
  EXPECT_EQ(object->HitTestPick(200, 200, &beyond), ERR_FAILED);
  EXPECT_EQ(object->HitTestElement(200, 200, 9, nullptr, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
}

TEST_F(PickingTest, AHitRectangleIsStrictOnItsEdgesAndFollowsTheScreenFit) {
  ObjectItemDesc item = Quad(0, 0, 10, 10);  // its mesh lies far from the rectangle
  item.hitRect = 0;
  CObjectsBase* object = Build({item}, kClickable, kTestLevelType, {{"r", 0, 100, 100, 200, 150}});
  struct Case {
    f32 x, y;
    bool inside;
  } cases[] = {
      {150, 125, true},   {100, 125, false}, {200, 125, false}, {150, 100, false}, {150, 150, false},
      {100.5f, 100.5f, true}, {199.5f, 149.5f, true}, {5, 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(object->HitTestElement(c.x, c.y, 0, nullptr, 0.0f, -1, nullptr, nullptr) == 0, c.inside)
        << c.x << ", " << c.y;
  }
  // The rectangle moves with the item's fit: screen offset less design offset.
  ElementInfo* e = object->GetElement(0);
  e->m_vFitScreen[0] = 30.0f;
  e->m_vFitDesign[0] = 10.0f;
  EXPECT_EQ(object->HitTestElement(219, 125, 0, nullptr, 0.0f, -1, nullptr, nullptr), 0);
  EXPECT_EQ(object->HitTestElement(119, 125, 0, nullptr, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
  // An alternate-view object on a small screen tests the point shifted by its base position.
  object->m_bAlternateView = 1;
  object->m_pConstructPositions[0].x = 50.0f;
  EXPECT_EQ(object->HitTestElement(71, 125, 0, nullptr, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
  ex->m_bSmallScreen = 1;
  EXPECT_EQ(object->HitTestElement(71, 125, 0, nullptr, 0.0f, -1, nullptr, nullptr), 0);
  // A rectangle row beyond the table is no rectangle to be in.
  const vec3 centre{150, 125, 1};
  EXPECT_EQ(object->PointInHitRect(0, 1, &centre), ERR_FAILED);
}

TEST_F(PickingTest, ARadiusPicksAroundTheItemsOriginEvenOutsideItsMesh) {
  ObjectItemDesc item = Quad(300, 300, 20, 20);
  item.radius = 40.0f;
  CObjectsBase* object = Build({item}, kClickable);
  // The local point of (x, y, 1) lies 1 in front of the quad: its length counts that too.
  struct Case {
    f32 x, radius;
    bool hit;
  } cases[] = {
      {300 + 25, 0.0f, false},  // outside the mesh, no radius asked for
      {300 + 25, 20.0f, true},  // |(25, 0, 1)| < (20 + 40) / 2
      {300 + 29.9f, 20.0f, true},
      {300 + 30, 20.0f, false},
      {300 + 5, 0.0f, true},    // on the mesh
  };
  for (const Case& c : cases) {
    EXPECT_EQ(object->HitTestElement(c.x, 300, 0, nullptr, c.radius, -1, nullptr, nullptr) == 0, c.hit)
        << c.x << " radius " << c.radius;
  }
}

TEST_F(PickingTest, TheRayHitGivesTheTextureCoordinatesOfThePointOnEitherTriangle) {
  // The quad is 100 x 50 around (500, 300): uv (0, 0) at its top-left corner, (1, 1) at its
  // bottom-right; its first triangle is the upper-right half, its second the lower-left one.
  CObjectsBase* object = Build({Quad(500, 300, 100, 50)}, kClickable);
  struct Case {
    f32 x, y, u, v;
  } cases[] = {
      {500 + 25, 300 - 12.5f, 0.75f, 0.25f},  // first triangle
      {500 - 25, 300 + 12.5f, 0.25f, 0.75f},  // second triangle
      {500 + 40, 300 - 20.0f, 0.9f, 0.1f},
      {500 - 45, 300 + 5.0f, 0.05f, 0.6f},
  };
  for (const Case& c : cases) {
    f32 u = -1, v = -1;
    ASSERT_EQ(object->HitTestElement(c.x, c.y, 0, nullptr, 0.0f, -1, &u, &v), 0);
    EXPECT_NEAR(u, c.u, 1e-5f) << c.x << ", " << c.y;
    EXPECT_NEAR(v, c.v, 1e-5f) << c.x << ", " << c.y;
  }
  EXPECT_EQ(object->HitTestElement(500 + 51, 300, 0, nullptr, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
  // An entry beyond the mesh, and an item scaled to nothing (its matrix has no inverse), are
  // never hit.
  const vec3 origin{0, 0, 1};
  EXPECT_EQ(object->RayHitsSubMesh(object->m_pCollisionMesh, 1, &origin, nullptr, nullptr), ERR_FAILED);
  object->GetElement(0)->m_pScales[0].m_fValue = 0.0f;
  Layout(object);
  EXPECT_EQ(object->HitTestElement(500, 300, 0, nullptr, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
  EXPECT_EQ(object->HitTestElement(0, 0, 0, nullptr, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
}

TEST_F(PickingTest, AClickNeedsPressAndReleaseOnTheSameItem) {
  // A: clickable at (200, 200); B: clickable at (400, 200).
  CObjectsBase* object = Build({Quad(200, 200, 50, 50), Quad(400, 200, 50, 50)}, kClickable);
  const CommandHandle waitA = Wait(&object->m_ppItemClickedWaiters[0]);
  const CommandHandle waitB = Wait(&object->m_ppItemClickedWaiters[1]);
  object->GetElement(0)->m_nFadeSpec = 0x2;
  object->GetElement(1)->m_nFadeSpec = 0x2;

  Press(200, 200);
  MoveTo(400, 200);
  EXPECT_EQ(object->OnClick(400, 200, 0), ERR_FAILED);
  EXPECT_EQ(object->GetElement(1)->m_nState, kClickable);
  EXPECT_TRUE(recorder.completions.empty());

  Press(400, 200);
  EXPECT_EQ(object->OnClick(402, 198, 0), 0);
  EXPECT_EQ(object->GetElement(1)->m_nState, kClickable | ITEM_CONSUMED);
  EXPECT_EQ(recorder.completions, (std::vector<Completion>{{0, 3, 1, 0, 1}}));
  EXPECT_EQ(object->m_ppItemClickedWaiters[1]->m_nHandles, 0u);
  EXPECT_EQ(object->m_ppItemClickedWaiters[0]->m_nHandles, 1u);
  (void)waitA, (void)waitB;
}

TEST_F(PickingTest, AClickCompletesTheObjectsClickWaitersOnlyWithoutAFade) {
  struct Case {
    u32 fadeSpec;
    bool consumed, objectWaitersDone;
  } cases[] = {
      {0, false, true},
      {0x2, true, false},
      {0x12, false, true},  // looped: neither consumed nor faded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fadeSpec);
    recorder.completions.clear();
    objects.clear();
    CObjectsBase* object = Build({Quad(200, 200, 50, 50)}, kClickable);
    object->GetElement(0)->m_nFadeSpec = c.fadeSpec;
    Wait(&object->m_pClickedWaiters);
    Wait(&object->m_ppItemClickedWaiters[0]);
    Press(200, 200);
    EXPECT_EQ(object->OnClick(200, 200, 0), 0);
    EXPECT_EQ((object->GetElement(0)->m_nState & ITEM_CONSUMED) != 0, c.consumed);
    EXPECT_EQ(object->m_pClickedWaiters->m_nHandles == 0, c.objectWaitersDone);
    EXPECT_EQ(object->m_ppItemClickedWaiters[0]->m_nHandles, 0u);
    object->Release();
  }
}

TEST_F(PickingTest, ClicksAndDropsStartTheItemsFadeWithTheFadeManager) {
  CObjectsBase* object = Build({Quad(200, 200, 50, 50), Quad(400, 200, 50, 50), Quad(600, 200, 50, 50)}, 0);
  object->GetElement(0)->m_nState = ITEM_CLICKABLE;
  object->GetElement(0)->m_nFadeSpec = FADE_HIDE;
  object->GetElement(1)->m_nState = ITEM_DRAGGABLE;
  object->GetElement(1)->m_nFadeSpec = FADE_HIDE;
  object->GetElement(2)->m_nState = ITEM_DRAGGABLE;
  object->GetElement(2)->m_nFadeSpec = FADE_HIDE | FADE_LOOPED;
  Press(200, 200);
  EXPECT_EQ(object->OnClick(200, 200, 0), 0);
  for (f32 x : {400.0f, 600.0f}) {
    Press(x, 200);
    ASSERT_EQ(object->OnPointerDown(x, 200, 0), 0);
    EXPECT_EQ(object->OnPointerUp(x, 200, 0), 0);
  }
  const bool consumed[3] = {true, true, false};  // a looped item is never consumed
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ElementInfo* e = object->GetElement(i);
    EXPECT_EQ((e->m_nState & ITEM_CONSUMED) != 0, consumed[i]);
    const CItemEase* fade = fades.GetFade(e->m_nFadeHandle);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->m_nKind, FADE_EASE_FADE);
    EXPECT_EQ(fade->m_nObjectIndex, 0u);
    EXPECT_EQ(fade->m_nElementIndex, i);
  }
}

TEST_F(PickingTest, AClickOnNothingIsTakenOnlyByAnObjectWithEffects) {
  CObjectsBase* object = Build({Quad(200, 200, 50, 50)}, kClickable);
  Press(700, 500);
  EXPECT_EQ(object->OnClick(700, 500, 0), ERR_FAILED);
  ASSERT_EQ(object->SetElementEffect(0, EFFECT_KIND_PULSE), 0);
  s->m_dFrameFactor = 1.0;
  object->m_pEffects->Update();
  ASSERT_EQ(WorldPulseCycle(s)->nPhase, 0u);  // the glow rests
  EXPECT_EQ(object->OnClick(700, 500, 0), 0);
  EXPECT_EQ(WorldPulseCycle(s)->nPhase, 1u);  // and rises again
}

TEST_F(PickingTest, WhileTheObjectMovesPressesAndClicksAreTakenButChangeNothing) {
  ObjectItemDesc turner = Quad(500, 200, 50, 50);
  CObjectsBase* object = Build({Quad(200, 200, 50, 50), Quad(350, 200, 50, 50), turner}, 0);
  object->GetElement(0)->m_nState = ITEM_DRAGGABLE;
  object->GetElement(1)->m_nState = ITEM_CLICKABLE;
  object->GetElement(1)->m_nFadeSpec = 0x2;
  object->GetElement(2)->m_nState = ITEM_ROTATABLE;
  Wait(&object->m_ppItemClickedWaiters[1]);
  object->m_nMoveHandle = 4;

  for (f32 x : {200.0f, 500.0f}) {
    Press(x, 200);
    EXPECT_EQ(object->OnPointerDown(x, 200, 0), 0);
    EXPECT_EQ(object->m_nPressedElement, -1);
    EXPECT_EQ(object->m_nTurnedElement, -1);
  }
  Press(350, 200);
  EXPECT_EQ(object->OnPointerDown(350, 200, 0), ERR_FAILED);  // a clickable item answers the release
  EXPECT_EQ(object->OnClick(350, 200, 0), 0);
  EXPECT_EQ(object->GetElement(1)->m_nState, ITEM_CLICKABLE);
  EXPECT_TRUE(recorder.completions.empty());

  object->m_nMoveHandle = 0;
  Press(200, 200);
  EXPECT_EQ(object->OnPointerDown(200, 200, 0), 0);
  EXPECT_EQ(object->m_nPressedElement, 0);
}

TEST_F(PickingTest, ADragFollowsThePointerInDesignUnitsAlongItsAllowedAxes) {
  struct Case {
    const char* what;
    u32 type;
    f32 uiScale, zoom, fitScale;
    u32 fadeSpec;
    f32 dx, dy;  // drag offset after the pointer moved by (+20, -10)
  } cases[] = {
      {"level", kTestLevelType, 1.0f, 1.0f, 1.0f, 0, 20.0f, -10.0f},
      {"level zoomed and fitted", kTestLevelType, 1.0f, 2.0f, 0.5f, 0, 20.0f, -10.0f},
      {"level fitted", kTestLevelType, 3.0f, 1.0f, 0.5f, 0, 40.0f, -20.0f},
      {"interface", 260, 2.0f, 4.0f, 0.25f, 0, 10.0f, -5.0f},
      // A looped axis wraps by a third of the item's size (50) beyond half a step.
      {"x only", kTestLevelType, 1.0f, 1.0f, 1.0f, ITEM_FADE_X_ONLY, 20.0f - 50.0f / 3.0f, 0.0f},
      {"y only", kTestLevelType, 1.0f, 1.0f, 1.0f, ITEM_FADE_Y_ONLY, 0.0f, -10.0f + 50.0f / 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects.clear();
    ex->m_vUiScale[0] = ex->m_vUiScale[1] = c.uiScale;
    manager.m_fZoom = c.zoom;
    ex->m_xfFit[2] = ex->m_xfFit[3] = c.fitScale;
    CObjectsBase* object = Build({Quad(200, 200, 50, 50)}, ITEM_DRAGGABLE, c.type);
    object->GetElement(0)->m_nFadeSpec = c.fadeSpec;
    Press(200, 200);
    ASSERT_EQ(object->OnPointerDown(200, 200, 0), 0);
    ASSERT_EQ(object->m_nPressedElement, 0);
    MoveTo(212, 192);
    EXPECT_EQ(object->OnPointerMove(212, 192, 0), 0);
    MoveTo(220, 190);
    EXPECT_EQ(object->OnPointerMove(220, 190, 0), 0);
    EXPECT_NEAR(object->GetElement(0)->m_vDragOffset[0], c.dx, 1e-4f);
    EXPECT_NEAR(object->GetElement(0)->m_vDragOffset[1], c.dy, 1e-4f);
    object->Release();
  }
}

TEST_F(PickingTest, TheDragAreaBoundsThePressAndTheDrag) {
  ObjectItemDesc item = Quad(200, 200, 50, 50);
  item.dragArea = 0;
  CObjectsBase* object = Build({item}, ITEM_DRAGGABLE, kTestLevelType, {{"area", 0, 180, 150, 260, 250}});
  Press(178, 200);  // on the item, outside its area
  EXPECT_EQ(object->OnPointerDown(178, 200, 0), ERR_FAILED);
  EXPECT_EQ(object->m_nPressedElement, -1);
  Press(200, 200);
  ASSERT_EQ(object->OnPointerDown(200, 200, 0), 0);
  MoveTo(250, 200);  // the item's centre reaches the area's right edge
  EXPECT_EQ(object->OnPointerMove(250, 200, 0), 0);
  MoveTo(270, 200);
  EXPECT_EQ(object->OnPointerMove(270, 200, 0), ERR_FAILED);
  EXPECT_EQ(object->GetElement(0)->m_vDragOffset[0], 50.0f);
}

TEST_F(PickingTest, ADropWithoutATargetSnapsAndCompletesTheDragWaitersAndTheItemsClickWaiters) {
  CObjectsBase* object = Build({Quad(200, 200, 50, 50)}, ITEM_DRAGGABLE);
  object->GetElement(0)->m_fGridStep = 0.5f;  // cells of 25
  Wait(&object->m_pDraggedWaiters);
  Wait(&object->m_ppItemClickedWaiters[0]);
  Wait(&object->m_pTurnedWaiters);
  Press(200, 200);
  ASSERT_EQ(object->OnPointerDown(200, 200, 0), 0);
  MoveTo(230, 200);
  ASSERT_EQ(object->OnPointerMove(230, 200, 0), 0);
  EXPECT_EQ(object->GetElement(0)->m_vDragOffset[0], 30.0f);
  EXPECT_EQ(object->OnPointerUp(230, 200, 0), 0);
  EXPECT_EQ(object->m_nPressedElement, -1);
  EXPECT_EQ(object->GetElement(0)->m_vDragOffset[0], 25.0f);  // let go at 30, on the nearest cell
  EXPECT_EQ(recorder.completions, (std::vector<Completion>{{0, 3, 1, 0, 0}, {0, 3, 1, 0, 0}}));
  EXPECT_EQ(object->m_pDraggedWaiters->m_nHandles, 0u);
  EXPECT_EQ(object->m_ppItemClickedWaiters[0]->m_nHandles, 0u);
  EXPECT_EQ(object->m_pTurnedWaiters->m_nHandles, 1u);

  // The release of a turned item completes the turn waiters.
  recorder.completions.clear();
  object->GetElement(0)->m_nState = ITEM_ROTATABLE;
  Layout(object);
  ASSERT_EQ(object->OnPointerDown(225, 200, 0), 0);
  EXPECT_EQ(object->m_nTurnedElement, 0);
  EXPECT_EQ(object->OnPointerUp(225, 200, 0), 0);
  EXPECT_EQ(object->m_nTurnedElement, -1);
  EXPECT_EQ(object->m_pTurnedWaiters->m_nHandles, 0u);
}

TEST_F(PickingTest, TurningKeepsTheAngleContinuousAcrossTheVerticalThroughTheCentre) {
  constexpr f32 pi = std::numbers::pi_v<f32>;
  // The pointer's path around the centre (300, 300), and the angle it sweeps (y downwards, so
  // positive angles turn clockwise on the screen).
  struct Case {
    const char* what;
    std::vector<std::array<f32, 2>> path;
    f32 angle;
  } cases[] = {
      {"over the top, left to right", {{-10, -100}, {10, -100}}, 2.0f * std::atan(0.1f)},
      {"over the top, right to left", {{10, -100}, {-10, -100}}, -2.0f * std::atan(0.1f)},
      {"under the bottom, right to left", {{10, 100}, {-10, 100}}, 2.0f * std::atan(0.1f)},
      {"under the bottom, left to right", {{-10, 100}, {10, 100}}, -2.0f * std::atan(0.1f)},
      {"from the vertical itself", {{0, -100}, {100, -100}}, pi / 4.0f},
      {"a whole turn", {{100, 0}, {0, 100}, {-100, 0}, {0, -100}, {100, 0}}, 2.0f * pi},
      {"through the centre", {{0, -50}, {0, 0}, {0, 50}}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects.clear();
    CObjectsBase* object = Build({Quad(300, 300, 400, 400)}, ITEM_ROTATABLE);
    Press(300 + c.path[0][0], 300 + c.path[0][1]);
    ASSERT_EQ(object->OnPointerDown(s->m_fMouseX, s->m_fMouseY, 0), 0);
    for (size_t i = 1; i < c.path.size(); ++i) {
      MoveTo(300 + c.path[i][0], 300 + c.path[i][1]);
      EXPECT_EQ(object->OnPointerMove(s->m_fMouseX, s->m_fMouseY, 0), 0);
    }
    EXPECT_NEAR(object->GetElement(0)->m_fTurnAngle, c.angle, 1e-5f);
    object->Release();
  }
}

TEST_F(PickingTest, TheCursorWalkLooksUnderADraggableItemOnlyWhileTheButtonIsHeld) {
  CObjectsBase* object = Build({Quad(200, 200, 50, 50), Quad(200, 200, 50, 50)}, ITEM_CLICKABLE);
  object->GetElement(1)->m_nState = ITEM_DRAGGABLE;
  PickRecord pick{0, 0, -1, 0, 0, 0};
  s->m_bMouseLeftDown = 0;
  EXPECT_EQ(object->UpdateCursor(200, 200, &pick), 0);
  EXPECT_EQ(pick.m_nElement, 1u);
  pick = PickRecord{0, 0, -1, 0, 0, 0};
  s->m_bMouseLeftDown = 1;
  EXPECT_EQ(object->UpdateCursor(200, 200, &pick), 0);
  EXPECT_EQ(pick.m_nElement, 0u);
  object->GetElement(0)->m_nState = ITEM_DRAGGABLE;
  pick = PickRecord{0, 0, -1, 0, 0, 0};
  EXPECT_EQ(object->UpdateCursor(200, 200, &pick), ERR_FAILED);
  pick = PickRecord{0, 0, -1, 0, 0, 0};
  EXPECT_EQ(object->UpdateCursor(600, 600, &pick), ERR_FAILED);
}

// The item under the pointer asks the world's cursors for its cursor; items that are not
// there for the player's hand leave the cursor alone. A drop target without a drag under way is
// no place to drop: it shows the cursor of what else it is.
TEST_F(PickingTest, TheItemUnderThePointerAsksForItsCursor) {
  auto* cursors = new CCursors(s);
  world.m_pCursors = cursors;
  FillCursorTable(cursors, {u"arrow", u"clickable", u"draggable", u"droppable"});
  CObjectsBase* object = Build({Quad(200, 200, 50, 50)}, kClickable);
  const struct {
    u32 state;
    bool held, noCursor;
    i32 request;
  } cases[] = {
      {ITEM_CLICKABLE, false, false, 1},
      {ITEM_CLICKABLE | ITEM_IN_TOOLBAR, false, false, -1},
      {ITEM_CLICKABLE, false, true, -1},
      {ITEM_DRAGGABLE, false, false, 2},
      {ITEM_DRAGGABLE | ITEM_LOCKED, false, false, -1},
      {ITEM_DRAGGABLE | ITEM_CLICKABLE, true, false, 2},  // held: nothing lies under it
      {ITEM_DROP_TARGET, false, false, -1},
      {ITEM_DROP_TARGET | ITEM_CLICKABLE, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    object->GetElement(0)->m_nState = c.state;
    object->GetElement(0)->m_bNoCursor = c.noCursor;
    s->m_bMouseLeftDown = c.held;
    cursors->m_nRequested = -1;
    PickRecord pick{0, 0, -1, 0, 0, 0};
    object->UpdateCursor(200, 200, &pick);
    EXPECT_EQ(cursors->m_nRequested, c.request);
  }
  s->m_bMouseLeftDown = 0;
  world.m_pCursors = nullptr;
  delete cursors;
}

TEST_F(PickingTest, TheDebugSkipFindsTheItemsScriptsWaitFor) {
  // 0: a script waits for its click; 1: a click function; 2: nothing waits; 3: consumed;
  // 4: a script waits, the item has no fade.
  CObjectsBase* object = Build({Quad(100, 100, 10, 10), Quad(200, 100, 10, 10), Quad(300, 100, 10, 10),
                                Quad(400, 100, 10, 10), Quad(500, 100, 10, 10)},
                               kClickable);
  for (u32 i = 0; i < 4; ++i) object->GetElement(i)->m_nFadeSpec = 0x2;
  Wait(&object->m_ppItemClickedWaiters[0]);
  Wait(&object->m_ppItemClickedWaiters[1], 2);
  object->GetElement(3)->m_nState |= ITEM_CONSUMED;
  Wait(&object->m_ppItemClickedWaiters[3]);
  Wait(&object->m_ppItemClickedWaiters[4]);
  Wait(&object->m_pClickedWaiters);
  EXPECT_EQ(object->OnSkip(), 0);
  // The skip's fade is forced: the item is hidden at once, no fade runs.
  EXPECT_EQ(object->GetElement(0)->m_nState, kClickable | ITEM_CONSUMED | ITEM_HIDDEN);
  EXPECT_EQ(object->GetElement(0)->m_nFadeHandle, 0u);
  EXPECT_EQ(object->GetElement(1)->m_nState, kClickable);
  EXPECT_EQ(object->GetElement(2)->m_nState, kClickable);
  EXPECT_EQ(object->GetElement(4)->m_nState, kClickable);
  EXPECT_EQ(recorder.completions, (std::vector<Completion>{{0, 3, 1, 0, 0}, {0, 3, 1, 0, 4}, {0, 3, 1, 0, 4}}));
}

TEST_F(PickingTest, AReleaseOverADropTargetIsDroppedAndOneBesideItSlidesBack) {
  // Item 0 may be dropped on item 1, which lies under item 2.
  CObjectsBase* object = Build({Quad(200, 200, 60, 40), Quad(500, 200, 100, 100), Quad(500, 200, 50, 50)}, kClickable);
  object->m_bScriptActive = object->m_bShown = 1;
  object->m_bHidden = 0;
  ASSERT_EQ(object->m_bModelLoaded, 1);
  CDragDropManager drops(s);
  ASSERT_EQ(drops.Load(), 0);
  world.m_pDragDropManager = &drops;
  const DropTargetItem door{0, 1};
  ASSERT_EQ(drops.SetItemDroppable(0, "item0", &door, 1, "consume_src", "", ""), 0);
  ElementInfo* key = object->GetElement(0);
  key->m_nFadeSpec = FADE_HIDE;
  auto dragTo = [&](f32 x, f32 y) {
    Press(200, 200);
    EXPECT_EQ(object->OnPointerDown(200, 200, 0), 0);
    MoveTo(x, y);
    EXPECT_EQ(object->OnPointerMove(x, y, 0), 0);
    EXPECT_EQ(object->OnPointerUp(x, y, 0), 0);
  };

  // Without a drag the pointer over the target finds the item drawn over it; while the key is
  // dragged there, it finds the target under that item, which asks for "droppable".
  auto* cursors = new CCursors(s);
  world.m_pCursors = cursors;
  FillCursorTable(cursors, {u"arrow", u"clickable", u"draggable", u"droppable"});
  PickRecord pick{0, 0, -1, 0, 0, 0};
  EXPECT_EQ(object->UpdateCursor(500, 200, &pick), 0);
  EXPECT_EQ(pick.m_nElement, 2u);
  EXPECT_EQ(cursors->m_nRequested, 1);
  Press(200, 200);
  ASSERT_EQ(object->OnPointerDown(200, 200, 0), 0);
  MoveTo(500, 200);
  pick = PickRecord{0, 0, -1, 0, 0, 0};
  EXPECT_EQ(object->UpdateCursor(500, 200, &pick), 0);
  EXPECT_EQ(pick.m_nElement, 1u);
  EXPECT_EQ(cursors->m_nRequested, 3);
  // A target used up refuses every drop: the cursor no longer offers it.
  DropTarget& usedUp = drops.m_pRules[drops.FindRule(0, 0) - 1].m_pTargets[0];
  usedUp.m_nUses = 0;
  pick = PickRecord{0, 0, -1, 0, 0, 0};
  EXPECT_EQ(object->UpdateCursor(500, 200, &pick), 0);
  EXPECT_EQ(pick.m_nElement, 2u);
  EXPECT_EQ(cursors->m_nRequested, 1);
  usedUp.m_nUses = 1;
  object->m_nPressedElement = -1;  // the press lets the key go where it was
  world.m_pCursors = nullptr;
  delete cursors;

  s->m_dFrameFactor = 1.0;
  dragTo(200, 400);
  EXPECT_TRUE(key->m_nState & ITEM_LOCKED);
  EXPECT_EQ(key->m_vDragOffset[1], 200.0f);
  for (int frame = 0; frame < 8; ++frame) drops.Update();
  EXPECT_EQ(key->m_vDragOffset[1], 0.0f);
  EXPECT_FALSE(key->m_nState & ITEM_LOCKED);
  EXPECT_EQ(drops.FindRule(0, 0), 1u);

  dragTo(500, 200);
  EXPECT_TRUE(key->m_nState & ITEM_CONSUMED);
  EXPECT_EQ(drops.FindRule(0, 0), 0u);
  EXPECT_FALSE(object->GetElement(1)->m_nState & ITEM_DROP_TARGET);
  world.m_pDragDropManager = nullptr;
  drops.Release();
}

}  // namespace
