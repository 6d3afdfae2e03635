// The touch feedback: the ring and its settings, the fade of its points, the index rule, each
// point drawn with its own alpha, and the points the objects manager places.
#include <gtest/gtest.h>

#include "Objects/Cursors.h"
#include "Objects/TouchScreen.h"
#include "Orvane3D/3DTexture.h"
#include "Seekwell/CursorTable.h"
#include "Seekwell/OverlayFixture.h"

namespace {

class TouchScreenTest : public OverlayFixture {
 protected:
  void TearDown() override {
    world.m_pTouchScreen = nullptr;
    world.m_pCursors = nullptr;
    touch.reset();
    OverlayFixture::TearDown();
  }
  // The world's touch feedback, loaded by the world with the parameters given.
  CTouchScreen* Load(const std::string& text = "") {
    UseParameters(text);
    world.m_pTouchScreen = nullptr;
    touch = std::make_unique<CTouchScreen>(s);
    world.m_pTouchScreen = touch.get();
    EXPECT_EQ(world.LoadTouchScreen(), 0);
    return touch.get();
  }

  std::unique_ptr<CTouchScreen> touch;
};

// A square round the point, the image a quarter turn round, tinted by the settings (opaque
// yellow by default, the low byte of each key).
TEST_F(TouchScreenTest, TheRingAndItsSettings) {
  const struct {
    const char* text;
    f32 half;
    u32 tint;
  } cases[] = {{"", 16.0f, 0xFFFFFF00},
               {"[TOUCH_SCREEN]\nTOUCH_WIDTH = 48\nTOUCH_COLOR_A = 128\nTOUCH_COLOR_R = 511\nTOUCH_COLOR_G = 2\n"
                "TOUCH_COLOR_B = 3\n",
                24.0f, 0x80FF0203}};
  for (const auto& c : cases) {
    C3DObject* ring = Load(c.text)->m_pRing;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->m_nColor, c.tint) << c.text;
    EXPECT_EQ(ring->m_nRenderFlags, 0x20C09u);
    EXPECT_NE(ring->GetEntryTexture(0, 0), nullptr);
    const f32 h = c.half;
    const f32 corners[4][4] = {{-h, -h, 1, 0}, {h, -h, 1, 1}, {-h, h, 0, 0}, {h, h, 0, 1}};
    for (u32 v = 0; v < 4; ++v) {
      vec2 uv{};
      ring->GetVertexUV(&uv, v);
      const vec3 p = Position(ring, v);
      EXPECT_EQ(p.x, corners[v][0]) << c.text << " vertex " << v;
      EXPECT_EQ(p.y, corners[v][1]) << c.text << " vertex " << v;
      EXPECT_EQ(uv.x, corners[v][2]) << c.text << " vertex " << v;
      EXPECT_EQ(uv.y, corners[v][3]) << c.text << " vertex " << v;
    }
  }
}

TEST_F(TouchScreenTest, AMissingRingImageFailsTheLoad) {
  UsePacker({});
  UseParameters("");
  CTouchScreen ring(s);
  EXPECT_EQ(ring.Load(16.0f, 0xFFFFFF00, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME"), ERR_FAILED);
}

// A point loses 0.075 of alpha per frame unit: gone after 14 updates (about 0.44 s); placing it
// again restarts it.
TEST_F(TouchScreenTest, APointFadesOutInAboutFourTenthsOfASecond) {
  CTouchScreen* t = Load();
  t->AddTouchPoint(10.0f, 20.0f, 0);
  EXPECT_EQ(t->m_aPoints[0].fAlpha, 1.0f);
  t->Update();
  EXPECT_FLOAT_EQ(t->m_aPoints[0].fAlpha, 0.925f);
  int updates = 1;
  while (t->m_aPoints[0].bActive && updates < 100) t->Update(), ++updates;
  EXPECT_EQ(updates, 14);
  EXPECT_EQ(t->m_aPoints[0].fAlpha, 0.0f);
  EXPECT_TRUE(Draws([&] { t->Draw(); }).empty());
  t->AddTouchPoint(10.0f, 20.0f, 0);
  EXPECT_EQ(t->m_aPoints[0].bActive, 1);
  EXPECT_EQ(t->m_aPoints[0].fAlpha, 1.0f);
}

TEST_F(TouchScreenTest, IndexZeroIsPointZeroAndAnyOtherPointOne) {
  const struct {
    u8 index;
    u32 point;
  } cases[] = {{0, 0}, {1, 1}, {7, 1}, {255, 1}};
  for (const auto& c : cases) {
    CTouchScreen* t = Load();
    t->AddTouchPoint(3.0f, 4.0f, c.index);
    EXPECT_EQ(t->m_aPoints[c.point].bActive, 1) << int(c.index);
    EXPECT_EQ(t->m_aPoints[1 - c.point].bActive, 0) << int(c.index);
    EXPECT_EQ(t->m_aPoints[c.point].x, 3.0f);
    EXPECT_EQ(t->m_aPoints[c.point].y, 4.0f);
  }
}

// The two points share the ring: each is drawn at its place with its own alpha.
TEST_F(TouchScreenTest, EachPointDrawsWithItsOwnAlpha) {
  CTouchScreen* t = Load();
  t->AddTouchPoint(100.0f, 50.0f, 0);
  for (int i = 0; i < 6; ++i) t->Update();
  t->AddTouchPoint(300.0f, 250.0f, 1);
  t->Update();
  const auto draws = Draws([&] { t->Draw(); });
  ASSERT_EQ(draws.size(), 2u);
  const f32 alphas[2] = {t->m_aPoints[0].fAlpha, t->m_aPoints[1].fAlpha};
  const f32 places[2][2] = {{100.0f, 50.0f}, {300.0f, 250.0f}};
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ(draws[i].nColor >> 24, static_cast<u32>(alphas[i] * 255.0f)) << i;
    EXPECT_EQ(draws[i].nColor & 0xFFFFFF, 0xFFFF00u) << i;
    EXPECT_EQ(draws[i].matWorld[12], places[i][0]) << i;
    EXPECT_EQ(draws[i].matWorld[13], places[i][1]) << i;
  }
  EXPECT_NE(draws[0].nColor >> 24, draws[1].nColor >> 24);
}

// A press on empty scene shows the point centred on the press whatever the cursor's hot-spot
// (the pointer is the hot-spot), moves with the button held carry it, a press an object takes
// shows none, and a two-point move shows both points where they are.
TEST_F(TouchScreenTest, TheObjectsManagerPlacesThePoints) {
  class TakingObject : public TestObject {
   public:
    using TestObject::TestObject;
    i32 OnPointerDown(f32, f32, u8) override { return 0; }
  };
  CTouchScreen* t = Load();
  CCursors cursors(s);
  FillCursorTable(&cursors, {u"arrow"});
  cursors.m_pCursors[0].nOffsetX = 6;
  cursors.m_pCursors[0].nOffsetY = 4;
  world.m_pCursors = &cursors;
  manager.m_listFocus.AddTail(&scene, false);

  manager.OnPointerDown(100.0f, 80.0f, 0);
  EXPECT_EQ(t->m_aPoints[0].bActive, 1);
  EXPECT_EQ(t->m_aPoints[0].x, 100.0f);
  EXPECT_EQ(t->m_aPoints[0].y, 80.0f);
  manager.OnPointerMove(120.0f, 90.0f, 0);
  EXPECT_EQ(t->m_aPoints[0].x, 100.0f) << "the button is not held";
  s->m_bMouseLeftDown = 1;
  manager.OnPointerMove(120.0f, 90.0f, 0);
  EXPECT_EQ(t->m_aPoints[0].x, 120.0f);
  EXPECT_EQ(t->m_aPoints[0].y, 90.0f);
  s->m_bMouseLeftDown = 0;
  manager.OnPointerUp(120.0f, 90.0f, 0);

  TakingObject taker(s, 1, 514);
  taker.m_bShown = taker.m_bScriptActive = 1;
  taker.m_bHidden = 0;
  manager.m_listFocus.AddTail(&taker, false);
  t->m_aPoints[0] = {};
  manager.OnPointerDown(100.0f, 80.0f, 0);
  EXPECT_EQ(t->m_aPoints[0].bActive, 0) << "taken by an object";
  manager.OnPointerUp(100.0f, 80.0f, 0);
  manager.m_listFocus.RemoveAll();

  manager.OnTwoPointMove(10.0f, 20.0f, 30.0f, 40.0f);
  EXPECT_EQ(t->m_aPoints[0].x, 10.0f);
  EXPECT_EQ(t->m_aPoints[0].y, 20.0f);
  EXPECT_EQ(t->m_aPoints[1].x, 30.0f);
  EXPECT_EQ(t->m_aPoints[1].y, 40.0f);
  world.m_pCursors = nullptr;
}

}  // namespace
