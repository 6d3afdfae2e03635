// Drag limits of an item: wrapping a looped strip, snapping to a grid and the drag-area tests.
// One object of one item, laid out at (50, 50) with no view transform.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SharedInfosEx.h"

namespace {

class DragObject : public CObjectsBase {
 public:
  explicit DragObject(CSharedInfos* s) : CObjectsBase(s, 0, 0) { m_nType = 513; }
};

class ObjectsDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shared->m_p3DMath = &math;
    object = std::make_unique<DragObject>(shared.get());
    object->m_pElements = object->AllocElements(1);
    ASSERT_NE(object->m_pElements, nullptr);
    object->m_nElementCount = 1;
    item = object->GetElement(0);
    item->m_nDragArea = -1;
    item->m_vBase[0] = item->m_vBase[1] = 50.0f;
    item->m_fRadius = 20.0f;
    object->m_pRects = static_cast<HitRect*>(UTILS_CALLOC(1, sizeof(HitRect)));
    ASSERT_NE(object->m_pRects, nullptr);
    object->m_nRectCount = 1;
    object->m_pRects[0] = {0, 0.0f, 0.0f, 100.0f, 100.0f, nullptr};
  }
  void TearDown() override { object->Release(); }

  std::unique_ptr<CSharedInfos> shared = std::make_unique<CSharedInfos>();
  C3DMath math;
  std::unique_ptr<DragObject> object;
  ElementInfo* item = nullptr;
};

TEST_F(ObjectsDragTest, WrapAndSnapTheDragOffset) {
  enum Op { WRAP, SNAP };
  struct Case {
    Op op;
    f32 width, height;
    u32 fadeSpec;
    f32 gridStep;
    f32 x, y;          // offset before
    f32 wantX, wantY;  // offset after
  } cases[] = {
      // A strip 300 wide: steps of 100, half step 50.
      {WRAP, 300, 300, 0x20, 0, 160, 160, -40, 160},
      {WRAP, 300, 300, 0x20, 0, 50, 0, 50, 0},
      {WRAP, 300, 300, 0x20, 0, -50, 0, -50, 0},
      {WRAP, 300, 300, 0x20, 0, -160, 0, 40, 0},
      {WRAP, 300, 300, 0x20, 0, 1e9f, 0, std::fmod(1e9f, 100.0f), 0},  // far away, in one call
      {WRAP, 300, 300, 0x40, 0, 160, 160, 160, -40},
      {WRAP, 300, 300, 0x60, 0, 260, -260, -40, 40},
      {WRAP, 0, 0, 0x60, 0, 7, 7, 7, 7},  // a strip without size stays put
      // Grid step 0.25 of 200 x 100: cells of 50 x 25; an exact half goes up.
      {SNAP, 200, 100, 0, 0.25f, 74, 12.4f, 50, 0},
      {SNAP, 200, 100, 0, 0.25f, 75, 12.5f, 100, 25},
      {SNAP, 200, 100, 0, 0.25f, -75, -12.5f, -50, 0},
      {SNAP, 200, 100, 0, 0.25f, -76, -37.5f, -100, -25},
      {SNAP, 200, 100, 0, 0.0f, 74, 3, 74, 3},  // no grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.op == WRAP ? "wrap " : "snap ") << c.x << ", " << c.y);
    item->m_fWidth = c.width;
    item->m_fHeight = c.height;
    item->m_nFadeSpec = c.fadeSpec;
    item->m_fGridStep = c.gridStep;
    item->m_vDragOffset[0] = c.x;
    item->m_vDragOffset[1] = c.y;
    item->m_vDragOffset[2] = 5.0f;
    if (c.op == WRAP) object->WrapElementScroll(item);
    else object->SnapElementToGrid(item);
    EXPECT_FLOAT_EQ(item->m_vDragOffset[0], c.wantX);
    EXPECT_FLOAT_EQ(item->m_vDragOffset[1], c.wantY);
    EXPECT_EQ(item->m_vDragOffset[2], 5.0f);
  }
}

TEST_F(ObjectsDragTest, RandomOffsetsStayWithinTheMargins) {
  UtilsRandomSeed(shared.get(), 99);
  item->m_fWidth = 200.0f;
  item->m_fHeight = 50.0f;
  for (u32 draw = 0; draw < 200; ++draw) {
    item->m_vDragOffset[0] = item->m_vDragOffset[1] = -1.0f;
    object->RandomizeElementOffset(item, 1, 0, 0.0f);
    ASSERT_GE(item->m_vDragOffset[0], 0.0f);
    ASSERT_LT(item->m_vDragOffset[0], 200.0f);
    ASSERT_EQ(item->m_vDragOffset[1], -1.0f) << "only the axes asked for";
    object->RandomizeElementOffset(item, 0, 1, 0.25f);
    ASSERT_GE(item->m_vDragOffset[1], 12.5f);
    ASSERT_LT(item->m_vDragOffset[1], 37.5f);
    object->RandomizeElementOffset(item, 1, 1, 0.5f);
    ASSERT_EQ(item->m_vDragOffset[0], 100.0f);
    ASSERT_EQ(item->m_vDragOffset[1], 25.0f);
  }
  // The largest draw, 0xFFFFFFFF, rounds up to 2^32 in f32: it still lands below the far end.
  shared->m_nRandomIndex = 0;
  shared->m_anRandomState[0] = 0x12DD9BB3;  // tempered: 0xFFFFFFFF
  object->RandomizeElementOffset(item, 1, 0, 0.0f);
  EXPECT_LT(item->m_vDragOffset[0], 200.0f);
  EXPECT_GT(item->m_vDragOffset[0], 199.99f);
}

TEST_F(ObjectsDragTest, DragAreaTests) {
  enum Op { POINT, DRAG };
  struct Case {
    const char* what;
    Op op;
    i32 area;
    f32 x, y;  // the point, or the drag step (dx, dy)
    bool outside;
  } cases[] = {
      {"no area", POINT, -1, 500, 500, false},
      {"area beyond the table", POINT, 1, 500, 500, false},
      {"inside", POINT, 0, 50, 50, false},
      {"on the right edge", POINT, 0, 100, 50, false},
      {"on the top edge", POINT, 0, 50, 0, false},
      {"past the right edge", POINT, 0, 100.5f, 50, true},
      {"above", POINT, 0, 50, -0.5f, true},
      // The item's centre (50, 50) less the step, against the area shrunk by its radius 10.
      {"drag: no area", DRAG, -1, -500, 0, false},
      {"drag: at rest", DRAG, 0, 0, 0, false},
      {"drag: touching the shrunk edge", DRAG, 0, -40, 40, false},
      {"drag: past it on x", DRAG, 0, -40.5f, 0, true},
      {"drag: past it on y", DRAG, 0, 0, 40.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    item->m_nDragArea = c.area;
    const bool outside = c.op == POINT ? object->IsPointOutsideDragArea(item, c.x, c.y)
                                       : object->IsDragOutsideArea(item, c.x, c.y);
    EXPECT_EQ(outside, c.outside);
  }
}

TEST_F(ObjectsDragTest, AlternateViewOnASmallScreenMovesTheAreaByTheObjectPosition) {
  auto* ex = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
  ASSERT_NE(ex, nullptr);
  for (f32* m : {ex->m_mSceneView, ex->m_mScreenView, ex->m_mUiScale}) {
    for (u32 i = 0; i < 4; ++i) m[i * 5] = 1.0f;
  }
  shared->m_pSharedInfosEx = ex;
  object->m_pConstructPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(1, sizeof(ConstructPosition)));
  ASSERT_NE(object->m_pConstructPositions, nullptr);
  object->m_nConstructPositionCount = 1;
  object->m_pConstructPositions[0] = {20.0f, 0.0f, 0.0f, nullptr};
  item->m_nDragArea = 0;

  // Without the small screen the area stays (0..100).
  EXPECT_FALSE(object->IsPointOutsideDragArea(item, 90.0f, 50.0f));
  object->m_bAlternateView = 1;
  ex->m_bSmallScreen = 1;
  // Now it is -20..80 on x.
  EXPECT_TRUE(object->IsPointOutsideDragArea(item, 90.0f, 50.0f));
  EXPECT_FALSE(object->IsPointOutsideDragArea(item, -20.0f, 50.0f));
  // The item (50, 50, the object's base left out on a small screen) may move 20 left.
  EXPECT_FALSE(object->IsDragOutsideArea(item, 60.0f, 0.0f));
  EXPECT_TRUE(object->IsDragOutsideArea(item, 60.5f, 0.0f));

  shared->m_pSharedInfosEx = nullptr;
  UTILS_FREE(ex);
}

}  // namespace
