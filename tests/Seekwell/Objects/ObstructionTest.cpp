// The obstruction overlay: its quad over the design size, its picture required, and laid once
// per pass over the obstruction area of an item by the object's element pass.
#include <gtest/gtest.h>

#include <memory>

#include "Objects/Obstruction.h"
#include "Seekwell/OverlayFixture.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

class ObstructionTest : public OverlayFixture {
 protected:
  void TearDown() override {
    world.m_pObstruction = nullptr;
    owned.reset();
    OverlayFixture::TearDown();
  }
  CObstruction* Load() {
    UseParameters("");
    owned = std::make_unique<CObstruction>(s);
    world.m_pObstruction = owned.get();
    EXPECT_EQ(owned->Load(), 0);
    return owned.get();
  }
  std::unique_ptr<CObstruction> owned;
};

TEST_F(ObstructionTest, TheQuadCoversThePowersOfTwoAboveTheDesignUntilPlaced) {
  CObstruction* overlay = Load();
  ASSERT_NE(overlay->m_pObject, nullptr);
  EXPECT_EQ(Position(overlay->m_pObject, 0).x, 0.0f);
  EXPECT_EQ(Position(overlay->m_pObject, 3).x, 1024.0f);
  EXPECT_EQ(Position(overlay->m_pObject, 3).y, 1024.0f);
  // Placed reversed, it is mirrored: no check is made.
  const f32 rect[4] = {300.0f, 40.0f, 100.0f, 90.0f};
  EXPECT_EQ(overlay->DrawAt(rect), 0);
  EXPECT_EQ(Position(overlay->m_pObject, 0).x, 300.0f);
  EXPECT_EQ(Position(overlay->m_pObject, 1).x, 100.0f);
  EXPECT_EQ(Position(overlay->m_pObject, 2).y, 90.0f);
  EXPECT_EQ(overlay->DrawAt(nullptr), ERR_FAILED);
}

TEST_F(ObstructionTest, AMissingPictureFailsTheLoad) {
  UsePacker({});
  UseParameters("");
  CObstruction overlay(s);
  EXPECT_EQ(overlay.Load(), ERR_FAILED);
  EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), "Missing file: obstruction.png");
}

TEST_F(ObstructionTest, TheSameAreaIsLaidOncePerPass) {
  CObstruction* overlay = Load();
  HitRect rects[2] = {{0, 10.0f, 20.0f, 110.0f, 70.0f, nullptr}, {0, 5.0f, 5.0f, 6.0f, 6.0f, nullptr}};
  scene.m_pRects = rects;
  scene.m_nRectCount = 2;
  scene.ResetHighlightedElement();  // nothing drawn yet
  const auto laid = [&](u32 row) {
    size_t count = 0;
    for (const DrawRecordNULL& d : Draws([&] { scene.DrawElementObstruction(row); }))
      count += d.pObject == overlay->m_pObject && (d.nRenderFlags & 0x18000) == 0x18000;
    return count;
  };
  EXPECT_EQ(laid(0), 1u);
  EXPECT_EQ(Position(overlay->m_pObject, 3).x, 110.0f);
  EXPECT_EQ(Position(overlay->m_pObject, 3).y, 70.0f);
  EXPECT_EQ(laid(0), 0u);
  EXPECT_EQ(laid(1), 1u);
  EXPECT_EQ(laid(7), 0u);  // a row the table lacks
  scene.ResetHighlightedElement();
  EXPECT_EQ(laid(1), 1u);
  scene.m_pRects = nullptr;
  scene.m_nRectCount = 0;
}

}  // namespace
