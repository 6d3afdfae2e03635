// Placement, layout and drawing of a game object's items over the headless renderer, whose
// draw log gives the order, matrices and colours of what was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Managers/CommandList.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifierValue.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kInterfaceType = 258;  // an interface object other than the main menu

class ObjectDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    s = m_world.m_pSharedInfos;
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    ASSERT_EQ(m_engine->Load(nullptr), 0);
    m_ex = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
    SetSharedInfosExDefaults(m_ex);
    s->m_pSharedInfosEx = m_ex;
    s->m_nVirtualWidth = 1280;
    s->m_nVirtualHeight = 768;
    m_ex->m_fDefaultAppWidth = 1024.0f;
    m_ex->m_fDefaultAppHeight = 768.0f;
    m_math.Identity(m_ex->m_mSceneView);
    m_math.Identity(m_ex->m_mScreenView);
    m_math.Identity(m_ex->m_mUiScale);
    m_object = std::make_unique<CObjectsBase>(s, 0, 0);
    m_object->m_nType = 513;
    ASSERT_EQ(m_object->Load(), 0);
  }
  void TearDown() override {
    m_object->Release();
    m_object.reset();
    s->m_pSharedInfosEx = nullptr;
    UTILS_FREE(m_ex);
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = nullptr;
  }

  // n items, each a 2 x 2 quad around its origin in its own mesh entry, white, 100 x 50 design
  // units, drawn in their index order, with one named position at (0, 0, 0).
  void MakeItems(u32 n) {
    C3DObject* mesh = m_object->m_pMesh;
    ASSERT_EQ(mesh->InitConstruct(n, 4 * n, 6 * n), 0);
    mesh->LockIndices();
    const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (u32 i = 0; i < n; ++i) {
      for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0.0f, ~0u, 0, 0);
      const u32 quad[6] = {0, 1, 2, 0, 2, 3};
      for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
      mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    }
    mesh->Update(1);
    m_object->m_pElements = m_object->AllocElements(n);
    m_object->m_nElementCount = n;
    for (u32 i = 0; i < n; ++i) {
      m_object->InitElement(i);
      ElementInfo* e = Item(i);
      e->m_nEntry = i;
      e->m_nDrawIndex = i;
      e->m_nColor = 0xFFFFFFFF;
      e->m_nParent = e->m_nId = e->m_nTextBox = e->m_nCollisionRef = e->m_nHitRect = -1;
      e->m_nHighlightRef = e->m_nObstructionRef = e->m_nDragArea = -1;
      e->m_bEnabled = 1;
      e->m_fWidth = 100.0f;
      e->m_fHeight = 50.0f;
      e->m_pPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(2, sizeof(ConstructPosition)));
      e->m_nPositionCount = 2;
    }
  }
  ElementInfo* Item(u32 i) { return m_object->GetElement(i); }
  void SetMeshParent(u32 child, u32 parent) { m_object->m_pMesh->m_pIndex->GetEntry(child)->nLink = parent; }

  // One frame of the object; the entries drawn, in order.
  std::vector<u32> DrawFrame() {
    m_engine->BeginScene();
    m_object->Draw();
    std::vector<u32> order;
    for (const DrawRecordNULL& r : Log()) order.push_back(r.nEntry);
    return order;
  }
  std::vector<DrawRecordNULL>& Log() { return m_engine->Device()->drawLog; }
  const DrawRecordNULL* Drawn(u32 entry) {
    for (const DrawRecordNULL& r : Log()) {
      if (r.nEntry == entry) return &r;
    }
    return nullptr;
  }

  CWorld m_world;
  C3DMath m_math;
  CSharedInfos* s = nullptr;
  C3DEngineNULL* m_engine = nullptr;
  CSharedInfosEx* m_ex = nullptr;
  std::unique_ptr<CObjectsBase> m_object;
};

TEST_F(ObjectDrawing, ItemsAreDrawnInDrawOrderWithTheDraggedOneLast) {
  struct Case {
    const char* name;
    std::vector<u32> drawIndex;  // item drawn at each position
    u32 hidden;                  // bit i: item i hidden
    i32 pressed;                 // item being dragged, -1 none
    bool looped;                 // the dragged item scrolls in a loop
    std::vector<u32> expected;
  };
  const Case cases[] = {
      {"in draw order", {2, 0, 3, 1}, 0, -1, false, {2, 0, 3, 1}},
      {"hidden items skipped", {0, 1, 2, 3}, 0b0101, -1, false, {1, 3}},
      {"dragged item last", {0, 1, 2, 3}, 0, 1, false, {0, 2, 3, 1}},
      {"looped scroller in place", {0, 1, 2, 3}, 0, 1, true, {0, 1, 2, 3}},
  };
  MakeItems(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 i = 0; i < 4; ++i) {
      Item(i)->m_nDrawIndex = c.drawIndex[i];
      Item(i)->m_bHidden = (c.hidden >> i) & 1;
      Item(i)->m_nState = ITEM_DRAGGABLE;
      Item(i)->m_nFadeSpec = c.looped ? u32{ITEM_FADE_LOOPED} : 0u;
    }
    m_object->m_nPressedElement = c.pressed;
    EXPECT_EQ(DrawFrame(), c.expected);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Item(i)->m_nDrawState, Item(i)->m_bHidden ? 0u : 3u);
  }
}

TEST_F(ObjectDrawing, ADraggedItemLeavesItsProxyInPlaceAndCanShowAnImage) {
  MakeItems(4);
  for (u32 i = 0; i < 4; ++i) Item(i)->m_nState = ITEM_DRAGGABLE;
  Item(1)->m_nDragProxy = 3;
  Item(3)->m_bHidden = 1;  // shown only as the proxy
  Item(1)->m_vDragOffset[0] = 40.0f;
  m_object->m_nPressedElement = 1;
  EXPECT_EQ(DrawFrame(), (std::vector<u32>{0, 3, 2, 1}));
  EXPECT_EQ(Drawn(3)->matWorld[12], 0.0f);   // the proxy stays with its own matrix
  EXPECT_EQ(Drawn(1)->matWorld[12], 40.0f);  // the dragged item follows the pointer

  // With a drag image, the image is drawn in the dragged item's place, colour and alpha.
  Item(1)->m_nDragProxy = -1;
  Item(1)->m_nDragImage = 2;
  Item(1)->m_nColor = 0x80112233;
  Item(2)->m_nDrawIndex = 3;  // the image's own position draws the hidden item 3
  EXPECT_EQ(DrawFrame(), (std::vector<u32>{0, 2}));
  EXPECT_EQ(Log()[1].matWorld[12], 40.0f);
  EXPECT_EQ(Log()[1].nColor, 0x80112233u);
}

TEST_F(ObjectDrawing, FadedOutItemsAreDrawnOnlyWhenForcedOrFadingIn) {
  MakeItems(1);
  const struct {
    u8 hidden;
    u32 state;
    f32 alpha;
    bool drawn, forcedDrawn;
  } cases[] = {
      {0, ITEM_HIDDEN, 0.0f, false, true},   // faded out
      {0, ITEM_HIDDEN, 0.25f, true, true},   // fading in
      {0, 0, 0.0f, true, true},              // transparent but not faded out
      {1, 0, 1.0f, false, false},            // hidden item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hidden << " " << c.state << " " << c.alpha);
    Item(0)->m_bHidden = c.hidden;
    Item(0)->m_nState = c.state;
    Item(0)->m_fAlpha = c.alpha;
    EXPECT_EQ(DrawFrame().size(), c.drawn ? 1u : 0u);
    m_engine->BeginScene();
    m_object->ResetDrawStates(false);
    EXPECT_EQ(m_object->UpdateAndDrawElement(0, 1.0f) == 0, c.forcedDrawn);
    EXPECT_EQ(Log().size(), c.forcedDrawn ? 1u : 0u);
  }
}

TEST_F(ObjectDrawing, LayeredPassesDrawOnlyMatchingLayerMaskedItems) {
  MakeItems(3);
  Item(1)->m_nState = ITEM_LAYER_MASKED;
  Item(1)->m_nLayerMask = 0x6;
  Item(2)->m_nState = ITEM_LAYER_MASKED;
  Item(2)->m_nLayerMask = 0x1;
  const struct {
    bool layered;
    u32 mask;
    std::vector<u32> expected;
  } cases[] = {{false, 0x4, {0, 1, 2}}, {true, 0x4, {0, 1}}, {true, 0x6, {0, 1}}, {true, 0x3, {0}}};
  for (const auto& c : cases) {
    m_engine->BeginScene();
    m_object->ResetDrawStates(c.layered);
    m_object->DrawElements(c.mask);
    std::vector<u32> order;
    for (const DrawRecordNULL& r : Log()) order.push_back(r.nEntry);
    EXPECT_EQ(order, c.expected) << c.layered << " " << c.mask;
  }
}

TEST_F(ObjectDrawing, TheMatrixGathersEveryOffsetOfItemAndObject) {
  MakeItems(2);
  ElementInfo* e = Item(0);
  const f32 base[3] = {1, 2, 3};
  std::memcpy(e->m_vBase, base, sizeof(base));
  e->m_pPositions[0] = {10, 20, 30, nullptr};
  e->m_pPositions[1] = {100, 200, 300, nullptr};
  e->m_nCurrentPosition = 1;
  e->m_vFitScreen[0] = 1000;
  e->m_nMoveHandle = 1;
  e->m_vMoveOffset[1] = 2000;
  e->m_vDragOffset[2] = 3000;
  m_object->m_pConstructPositions[0] = {5, 6, 7, nullptr};
  m_object->AddConstructPosition("second");
  m_object->m_pConstructPositions[1].x = 50;
  m_object->m_nCurrentConstructPosition = 1;
  m_object->m_nMoveHandle = 1;
  m_object->m_vMoveOffset[2] = 70;
  // A current row that is not there adds nothing.
  Item(1)->m_nCurrentPosition = 7;
  Item(1)->m_nKind = ELEMENT_KIND_BACKGROUND;  // not placed by the object's rows
  DrawFrame();
  EXPECT_EQ(Drawn(0)->matWorld[12], 1 + 10 + 100 + 1000 + 5 + 50);
  EXPECT_EQ(Drawn(0)->matWorld[13], 2 + 20 + 200 + 2000 + 6);
  EXPECT_EQ(Drawn(0)->matWorld[14], 3 + 30 + 300 + 3000 + 7 + 70);
  EXPECT_EQ(Drawn(1)->matWorld[12], 0.0f);
  EXPECT_EQ(Drawn(1)->matWorld[14], 70.0f);  // the object's own move still applies

  vec3 p;
  m_object->GetObjectPosition(&p);
  EXPECT_EQ(p.x, 55.0f);
  EXPECT_EQ(p.z, 77.0f);
  // Setting a world position and reading it back gives the same point.
  const vec3 target{-4, 8, 16};
  m_object->SetElementWorldPosition(0, &target);
  m_object->GetElementWorldPosition(&p, 0);
  EXPECT_EQ(p.x, -4.0f);
  EXPECT_EQ(p.y, 8.0f);
  EXPECT_EQ(p.z, 16.0f);
  // Aligning puts the item at the reference's world position less its base plus its anchor.
  Item(1)->m_vAnchor[0] = 9;
  m_object->AlignElementToAnchor(0, 1);
  m_object->GetElementWorldPosition(&p, 0);
  EXPECT_EQ(p.x, 9.0f);
}

TEST_F(ObjectDrawing, ScaleAndAngleTurnAboutThePivot) {
  MakeItems(1);
  ElementInfo* e = Item(0);
  e->m_pScales = static_cast<NamedValue*>(UTILS_CALLOC(1, sizeof(NamedValue)));
  e->m_pScales[0].m_fValue = 2.0f;
  e->m_nScaleCount = 1;
  e->m_nScaleHandle = 1;
  e->m_fScaleOffset = 1.0f;  // a running scaling adds to the row
  e->m_fTurnAngle = static_cast<f32>(M_PI / 2);
  e->m_vPivot[0] = 10.0f;
  DrawFrame();
  const f32* m = Drawn(0)->matWorld;
  // x axis of the item: scaled by 3 and turned a quarter.
  EXPECT_NEAR(m[0], 0.0f, 1e-5);
  EXPECT_NEAR(m[1], 3.0f, 1e-5);
  // The pivot maps onto itself.
  vec3 pivot;
  m_math.Vec3TransformCoord(&pivot, -10.0f, 0.0f, 0.0f, m);
  EXPECT_NEAR(pivot.x, -10.0f, 1e-4);
  EXPECT_NEAR(pivot.y, 0.0f, 1e-4);
}

TEST_F(ObjectDrawing, AChildIsPlacedOnItsParentsEvenWhenDrawnFirst) {
  MakeItems(3);
  SetMeshParent(0, 1);
  SetMeshParent(1, 2);
  Item(2)->m_vBase[0] = 100.0f;
  Item(1)->m_vBase[0] = 300.0f;  // 200 right of its parent's base
  Item(1)->m_pPositions[0].y = 40.0f;
  Item(0)->m_vBase[0] = 310.0f;  // 10 right of its parent's base
  Item(0)->m_pPositions[0].y = 5.0f;
  m_object->m_pConstructPositions[0].x = 1000.0f;  // reaches the children through the top
  EXPECT_EQ(DrawFrame(), (std::vector<u32>{0, 1, 2}));
  EXPECT_EQ(Drawn(2)->matWorld[12], 1100.0f);
  EXPECT_EQ(Drawn(1)->matWorld[12], 1300.0f);
  EXPECT_EQ(Drawn(0)->matWorld[12], 1310.0f);
  EXPECT_EQ(Drawn(0)->matWorld[13], 45.0f);
  // Parents in a loop place each other once and end the walk.
  SetMeshParent(2, 0);
  EXPECT_EQ(DrawFrame().size(), 3u);
}

TEST_F(ObjectDrawing, ColourAndAlphaTakeEveryFactorAndStayWithinAByte) {
  MakeItems(1);
  const struct {
    u32 color;
    f32 itemBrightness, alphaFactor, objectAlpha, effectAlpha;
    u32 expected;
  } cases[] = {
      {0xFF804020, 1.0f, 1.0f, 1.0f, 1.0f, 0xFF804020},
      {0x80FF8040, 2.0f, 0.5f, 1.0f, 1.0f, 0x40FFFF80},  // brighter than white stays white
      {0xFF102030, 0.5f, 1.0f, 0.5f, 1.0f, 0x7F081018},
      {0xFF000000, 1.0f, 3.0f, 2.0f, 1.0f, 0xFF000000},  // alpha above 1 stays opaque
      {0xFF804020, 1.0f, 1.0f, 1.0f, 0.5f, 0x7F804020},  // a screen effect's alpha
      {0xFF804020, 1.0f, 0.5f, 1.0f, 0.0f, 0x00804020},
  };
  for (const auto& c : cases) {
    Item(0)->m_nColor = c.color;
    Item(0)->m_fBrightness = c.itemBrightness;
    Item(0)->m_fAlphaFactor = c.alphaFactor;
    Item(0)->m_fEffectAlpha = c.effectAlpha;
    m_object->m_fAlpha = c.objectAlpha;
    DrawFrame();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].nColor, c.expected) << std::hex << c.color;
  }
}

TEST_F(ObjectDrawing, TextureFlagsFollowTheItem) {
  MakeItems(1);
  C3DTexture* texture = m_engine->CreateTexture(1, 0);
  ASSERT_NE(texture, nullptr);
  m_object->m_pMesh->SetEntryTexture(texture, 0, 0);
  Item(0)->m_bTextureFlag = 1;
  Item(0)->m_nEffectKind = 5;
  DrawFrame();
  EXPECT_EQ(texture->m_nOptions & 0x3080, 0x3080u);
  Item(0)->m_bTextureFlag = 0;
  Item(0)->m_nEffectKind = 2;
  DrawFrame();
  EXPECT_EQ(texture->m_nOptions & 0x3080, 0u);
}

TEST_F(ObjectDrawing, TheViewMatrixFollowsObjectTypeAndItemKind) {
  MakeItems(1);
  m_ex->m_mUiScale[0] = 2.0f;
  m_ex->m_mSceneView[0] = 3.0f;
  m_ex->m_mScreenView[0] = 4.0f;
  const struct {
    u32 type;
    u8 alternate;
    u32 kind;
    f32 item, object;  // element (0, 0) of the item's and the object's view matrix
  } cases[] = {
      {513, 0, 0, 3, 3},   {513, 1, 0, 4, 4},  {513, 0, 3, 2, 3},  {513, 1, 17, 4, 4},
      {260, 0, 0, 2, 2},   {260, 0, 17, 3, 2}, {257, 0, 0, 3, 3},  {257, 1, 5, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << int(c.alternate) << " " << c.kind);
    m_object->m_nType = c.type;
    m_object->m_bAlternateView = c.alternate;
    Item(0)->m_nKind = c.kind;
    EXPECT_EQ(m_object->GetElementViewMatrix(0)[0], c.item);
    EXPECT_EQ(m_object->GetObjectViewMatrix()[0], c.object);
    DrawFrame();
    EXPECT_EQ(Drawn(0)->matWorld[0], c.item);
  }
  // A screen point goes back into the item's space through the inverse view.
  m_object->m_nType = 513;
  m_object->m_bAlternateView = 0;
  Item(0)->m_nKind = 0;
  Item(0)->m_pPositions[0].x = 5.0f;
  vec3 local;
  m_object->ScreenToElementLocal(&local, 36.0f, 7.0f, 0.0f, 0);
  EXPECT_FLOAT_EQ(local.x, 12.0f - 5.0f);
  EXPECT_FLOAT_EQ(local.y, 7.0f);
}

TEST_F(ObjectDrawing, AnchoredItemsAreLaidOutOnTheirScreenEdges) {
  // Visible screen 1280 x 768 (interface scale 1), design 1024 x 768, items 100 x 50.
  m_ex->m_rcVisible[0] = 100.0f, m_ex->m_rcVisible[1] = 50.0f;
  m_ex->m_rcVisible[2] = 1124.0f, m_ex->m_rcVisible[3] = 818.0f;
  const struct {
    u32 kind;
    f32 baseX;
    f32 screen[2], design[2];
  } cases[] = {
      {0, 0, {0, 0}, {0, 0}},             {2, 0, {0, 0}, {0, 0}},
      {3, 0, {0, 25}, {0, 25}},           {4, 0, {0, 743}, {0, 743}},
      {5, 0, {50, 0}, {50, 0}},           {6, 0, {1230, 0}, {974, 0}},
      {6, 0.5f, {1229, 0}, {973, 0}},     {9, 0, {1230, 25}, {974, 25}},
      {12, 0, {640, 25}, {512, 25}},      {14, 0, {50, 384}, {50, 384}},
      {7, 0, {640, 384}, {512, 384}},     {17, 0, {0, 75}, {0, 25}},
      {20, 0, {1074, 0}, {974, 0}},       {21, 0, {612, 434}, {512, 384}},
      {16, 0, {0, 744}, {0, 744}},
  };
  MakeItems(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Item(0)->m_nKind = c.kind;
    Item(0)->m_vBase[0] = c.baseX;
    ASSERT_EQ(m_object->Resize(), 0);
    EXPECT_EQ(Item(0)->m_vFitScreen[0], c.screen[0]);
    EXPECT_EQ(Item(0)->m_vFitScreen[1], c.screen[1]);
    EXPECT_EQ(Item(0)->m_vFitDesign[0], c.design[0]);
    EXPECT_EQ(Item(0)->m_vFitDesign[1], c.design[1]);
  }
}

TEST_F(ObjectDrawing, LayoutSpecialCases) {
  MakeItems(3);
  // An interface's full-screen background covers exactly the visible screen.
  m_object->m_nType = kInterfaceType;
  Item(0)->m_nKind = ELEMENT_KIND_BACKGROUND;
  // A bottom bar taller than the screen keeps its top on screen.
  Item(2)->m_nKind = ELEMENT_KIND_BOTTOM_BAR;
  Item(2)->m_fHeight = 1000.0f;
  // A linked item copies its parent's offsets, also when it comes first.
  Item(1)->m_nKind = 6;
  Item(1)->m_nParent = 2;
  ASSERT_EQ(m_object->Resize(), 0);
  EXPECT_EQ(Item(0)->m_vBase[0], 640.0f);
  EXPECT_EQ(Item(0)->m_vBase[1], 384.0f);
  for (u32 v = 0; v < 4; ++v) {
    vec3 p;
    m_object->m_pMesh->GetVertexPosition(&p, v);
    EXPECT_EQ(std::fabs(p.x), 640.0f);
    EXPECT_EQ(std::fabs(p.y), 384.0f);
  }
  // 768 - 500 = 268 puts the top at -232: the bar moves down by 232, then rounds up.
  EXPECT_EQ(Item(2)->m_vFitScreen[1], 501.0f);
  EXPECT_EQ(Item(2)->m_vFitDesign[1], 501.0f);
  EXPECT_EQ(Item(1)->m_vFitScreen[1], 501.0f);
  EXPECT_EQ(Item(1)->m_vFitDesign[1], 501.0f);
  EXPECT_EQ(Item(1)->m_vFitScreen[0], 0.0f);
}

// On a screen smaller and wider than the design the scene's view crops the design's top and
// bottom: a scene's full-screen background shows the part of its picture the items stand on.
TEST_F(ObjectDrawing, ASceneBackgroundIsFittedToTheScreenAsItsItemsAre) {
  MakeItems(1);
  Item(0)->m_nKind = ELEMENT_KIND_BACKGROUND;
  const struct {
    u16 width, height;
  } screens[] = {{1024, 600}, {919, 539}};
  for (const auto& c : screens) {
    SCOPED_TRACE(c.width);
    s->m_nVirtualWidth = c.width;
    s->m_nVirtualHeight = c.height;
    // The interface's scale on a screen wider than the design is its width's, as the world sets it.
    const f32 u = c.width / 1024.0f;
    m_ex->m_vUiScale[0] = m_ex->m_vUiScale[1] = m_ex->m_vUiScale[2] = u;
    m_math.Identity(m_ex->m_mUiScale);
    m_math.Scale(m_ex->m_mUiScale, u, u, 1.0f);
    const f32* fit = m_ex->m_xfFit;
    FitDesignToScreen(c.width, c.height, 1024.0f, 768.0f, 0, 1, m_ex->m_xfFit, nullptr, nullptr);
    m_math.Identity(m_ex->m_mSceneView);
    m_math.Translate(m_ex->m_mSceneView, fit[0], fit[1], 0.0f);
    m_math.Scale(m_ex->m_mSceneView, fit[2], fit[3], 1.0f);
    ASSERT_EQ(m_object->Resize(), 0);
    Log().clear();
    DrawFrame();
    const DrawRecordNULL* drawn = Drawn(0);
    ASSERT_NE(drawn, nullptr);
    // Each corner of the quad is a corner of the design screen, shown where the scene shows it.
    for (u32 v = 0; v < 4; ++v) {
      vec3 p;
      m_object->m_pMesh->GetVertexPosition(&p, v);
      EXPECT_EQ(std::fabs(p.x), 512.0f);
      EXPECT_EQ(std::fabs(p.y), 384.0f);
      const f32* m = drawn->matWorld;
      const f32* scene = m_ex->m_mSceneView;
      const f32 dx = p.x + 512.0f, dy = p.y + 384.0f;
      EXPECT_NEAR(p.x * m[0] + p.y * m[4] + m[12], dx * scene[0] + dy * scene[4] + scene[12], 0.01f) << v;
      EXPECT_NEAR(p.x * m[1] + p.y * m[5] + m[13], dx * scene[1] + dy * scene[5] + scene[13], 0.01f) << v;
    }
  }
}

TEST_F(ObjectDrawing, AnimationWaitersCompleteOnTheFirstFinishedFrame) {
  struct CountingServices : CGameServices {
    i32 OnCommandCompleted(u32, const CommandHandle&, u32, u32, u32) override {
      ++completions;
      return 0;
    }
    u32 completions = 0;
  } services;
  CCommandManager commands(s);
  m_ex->m_pGameServices = &services;
  m_ex->m_pCommandManager = &commands;

  MakeItems(1);
  m_object->m_pModifiers = static_cast<ItemModifiers*>(UTILS_CALLOC(1, sizeof(ItemModifiers)));
  m_object->m_nModifierCount = 1;
  auto* alpha = new C3DObjectModifierDirectAlpha(s);
  const ModifierKeyAlpha keys[2] = {{0, 10.0f, 0.0f}, {0, 20.0f, 1.0f}};
  ASSERT_EQ(alpha->Init(nullptr, 0, keys, 2, 0, 1.0f), 0);
  alpha->Start(MODIFIER_MODE_ONCE, true);
  m_object->m_pModifiers[0].m_apKinds[MODIFIER_DIRECT_ALPHA] = alpha;
  m_object->m_nElementCount = 1;
  ASSERT_EQ(m_object->AllocWaiterArrays(), 0);
  m_object->m_ppItemAnimationWaiters[0] = new CCommandList(s);
  CommandHandle handle{};
  ASSERT_EQ(commands.AddCommand(0, 3, 1, 0, 0, 0, &handle), 0);
  ASSERT_EQ(m_object->m_ppItemAnimationWaiters[0]->Add(handle), 0);

  s->m_dFrameFactor = 16.0;
  DrawFrame();
  EXPECT_FALSE(Item(0)->m_bAnimationDone);
  EXPECT_EQ(services.completions, 0u);
  DrawFrame();
  EXPECT_TRUE(Item(0)->m_bAnimationDone);
  EXPECT_EQ(services.completions, 1u);
  DrawFrame();
  EXPECT_EQ(services.completions, 1u);
  m_object->Release();
  commands.Release();
  m_ex->m_pGameServices = nullptr;
  m_ex->m_pCommandManager = nullptr;
}

// Two items share a highlight item (hidden itself): the first draws it in the highlight pass,
// the second finds it drawn already; both then draw in the depth-tested pass, and the pass ends
// by clearing the depth buffer, so the next frame draws the highlight again.
TEST_F(ObjectDrawing, AHighlightIsDrawnOncePerPass) {
  MakeItems(4);
  Item(0)->m_nHighlightRef = 2;
  Item(1)->m_nHighlightRef = 2;
  Item(2)->m_bHidden = 1;
  constexpr u32 kPass = 0x18000;
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    Log().clear();
    const u32 clears = m_engine->Device()->nClearBuffers;
    EXPECT_EQ(DrawFrame(), (std::vector<u32>{2, 0, 1, 3}));
    EXPECT_EQ(Log()[0].nRenderFlags & kPass, kPass);
    EXPECT_EQ(Log()[1].nRenderFlags & kPass, 0x8000u);
    EXPECT_EQ(Log()[2].nRenderFlags & kPass, 0x8000u);
    EXPECT_EQ(Log()[3].nRenderFlags & kPass, 0u);
    EXPECT_EQ(m_engine->Device()->nClearBuffers, clears + 1);
    EXPECT_EQ(m_ex->m_pHighlightObject, nullptr);
  }
  // The highlight item's matrix is built for the pass with the highlighted item's alpha.
  EXPECT_EQ(Item(2)->m_nDrawState, 2u);
}

TEST_F(ObjectDrawing, TheDebugOverlayDrawsItemsAgainInFlatColours) {
  MakeItems(3);
  Item(0)->m_nState = ITEM_CLICKABLE | ITEM_MARKED;
  Item(1)->m_nState = ITEM_CLICKABLE;
  m_ex->m_bDebugMode = 1;
  m_ex->m_bDebugLevelName = 1;
  const u32 flags = m_object->m_pMesh->m_nRenderFlags;
  DrawFrame();
  ASSERT_EQ(Log().size(), 5u);  // three items, then the two interactive ones again
  EXPECT_EQ(Log()[1].nColor, 0xFFFF00FFu);
  EXPECT_EQ(Log()[1].nRenderFlags & 0x4800, 0x4000u);
  EXPECT_EQ(Log()[3].nColor, 0xFF00FF00u);
  m_ex->m_bDebugExtraText = 1;
  DrawFrame();
  ASSERT_EQ(Log().size(), 6u);
  // Entry 2 of 3: f = 2/3, a = b = 1, c = f.
  // Entry 2 of 3: R = 255 x 1, G = 255 x 0.8, B = trunc(255 x (0.19 + 0.61 x 2/3)) = 152.
  EXPECT_EQ(Log()[5].nColor, 0x80FFCC98u);
  EXPECT_EQ(m_object->m_pMesh->m_nRenderFlags, flags);
  m_object->m_bCovered = 1;
  DrawFrame();
  EXPECT_EQ(Log().size(), 3u);
}

}  // namespace
