// The flashlight: its spot and shutter, the timeline of opening, resting and closing at a
// steady frame factor, the presses that move it or make it blink, and the pointer events the
// objects manager hands it while the current level shows it.
#include <gtest/gtest.h>

#include "Seekwell/OverlayFixture.h"

namespace {

class FlashlightTest : public OverlayFixture {
 protected:
  CFlashlight* Load(const std::string& text = "") {
    UseParameters(text);
    world.m_pFlashlight = new CFlashlight(s);
    owned.reset(world.m_pFlashlight);
    EXPECT_EQ(world.m_pFlashlight->Load(), 0);
    return world.m_pFlashlight;
  }
  // The shutter's alpha after one frame.
  u8 ShutterAfterFrame(CFlashlight* light) {
    light->Update();
    return static_cast<u8>(light->m_pShutter->m_nColor >> 24);
  }
  static int UpdatesUntilLeaving(CFlashlight* light, u32 state, int limit = 10000) {
    int n = 0;
    while (light->m_nState == state && n < limit) light->Update(), ++n;
    return n;
  }

  std::unique_ptr<CFlashlight> owned;
};

TEST_F(FlashlightTest, SpotAndShutter) {
  CFlashlight* light = Load("[FLASHLIGHT]\nFLASHLIGHT_SIZE_WIDTH = 65736\nFLASHLIGHT_SIZE_HEIGHT = 100\n");
  EXPECT_EQ(light->m_fMoveRadius, 50.0f) << "200 x 100 (the low 16 bits of the width)";
  C3DObject* spot = light->m_pLight;
  ASSERT_EQ(spot->m_nVertexCount, 14u);
  ASSERT_EQ(spot->m_nEntryCount, 2u);
  const f32 Hw = 1280.0f, Hh = 960.0f;  // 2.5 half design screens
  const f32 expected[14][2] = {{-100, -50}, {-Hw, -Hh}, {100, -50}, {Hw, -Hh}, {100, 50}, {Hw, Hh},  {-100, 50},
                               {-Hw, Hh},   {-100, -50}, {-Hw, -Hh}, {-100, -50}, {100, -50}, {-100, 50}, {100, 50}};
  for (u32 v = 0; v < 14; ++v) {
    vec3 p{};
    u32 colour = 0;
    spot->GetVertex(v, &p, &colour, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.x, expected[v][0]) << v;
    EXPECT_EQ(p.y, expected[v][1]) << v;
    EXPECT_EQ(colour, v < 10 ? 0xFF000000u : 0xFFFFFFFFu) << v;
  }
  EXPECT_EQ(spot->GetEntryTexture(0, 0), nullptr) << "the frame is plain black";
  EXPECT_NE(spot->GetEntryTexture(1, 0), nullptr);
  for (u32 v = 0; v < 4; ++v) {
    const vec3 p = Position(light->m_pShutter, v);
    EXPECT_FLOAT_EQ(p.x, (v & 1 ? 1 : -1) * 110.0f) << v;
    EXPECT_FLOAT_EQ(p.y, (v & 2 ? 1 : -1) * 55.0f) << v;
  }
  // The spot stands at the light's place in screen-fit units; the shutter over it.
  math.Scale(ex->m_mScreenView, 0.5f);
  light->OnPointerDown(300.0f, 200.0f, 0);
  light->Update();
  const auto draws = Draws([&] { light->Draw(); });
  ASSERT_EQ(draws.size(), 3u);  // frame, spot, shutter
  EXPECT_EQ(draws[0].nPrimitiveCount, 8u);
  EXPECT_EQ(draws[1].nPrimitiveCount, 2u);
  EXPECT_EQ(draws[2].pObject, light->m_pShutter);
  for (const DrawRecordNULL& draw : draws) {
    EXPECT_EQ(draw.matWorld[0], 0.5f);
    EXPECT_EQ(draw.matWorld[12], 300.0f);
    EXPECT_EQ(draw.matWorld[13], 200.0f);
  }
}

TEST_F(FlashlightTest, AMissingSpotFailsTheLoad) {
  UsePacker({});
  UseParameters("");
  CFlashlight light(s);
  EXPECT_EQ(light.Load(), ERR_FAILED);
}

// With the defaults at frame factor 1: dark after a reset, open ten frames after a press, open
// through three seconds of rest, closed a hundred units later.
TEST_F(FlashlightTest, Timeline) {
  CFlashlight* light = Load();
  light->Reset();
  EXPECT_EQ(ShutterAfterFrame(light), 255);
  EXPECT_EQ(light->m_vPosition[0], 512.0f);
  EXPECT_EQ(light->m_vPosition[1], 384.0f);
  light->OnPointerDown(100.0f, 100.0f, 0);
  EXPECT_EQ(UpdatesUntilLeaving(light, FLASHLIGHT_OPENING), 10);
  EXPECT_EQ(ShutterAfterFrame(light), 0);
  EXPECT_EQ(UpdatesUntilLeaving(light, FLASHLIGHT_OPEN), 90 - 11);
  EXPECT_EQ(light->m_nState, FLASHLIGHT_CLOSING);
  EXPECT_EQ(UpdatesUntilLeaving(light, FLASHLIGHT_CLOSING), 101);
  EXPECT_EQ(ShutterAfterFrame(light), 255);
  // A move keeps the rest clock up but does not open a closed spot.
  light->OnPointerMove(10.0f, 10.0f, 0);
  EXPECT_EQ(ShutterAfterFrame(light), 255);
  // Held, the button stops the rest clock.
  light->OnPointerDown(10.0f, 10.0f, 0);
  s->m_bMouseLeftDown = 1;
  EXPECT_EQ(UpdatesUntilLeaving(light, FLASHLIGHT_OPENING), 10);
  EXPECT_EQ(UpdatesUntilLeaving(light, FLASHLIGHT_OPEN, 3000), 3000);
  s->m_bMouseLeftDown = 0;
  // A press while closing reopens it from where it was.
  UpdatesUntilLeaving(light, FLASHLIGHT_OPEN);
  for (int i = 0; i < 30; ++i) light->Update();
  const f32 reached = light->m_fOpenness;
  light->OnPointerDown(12.0f, 12.0f, 0);
  EXPECT_EQ(light->m_nState, FLASHLIGHT_OPENING);
  EXPECT_EQ(light->m_fOpenness, reached);
}

TEST_F(FlashlightTest, PressesMoveOrBlink) {
  struct Case {
    f32 x, y;
    u8 flag;
    bool blinks;
  } cases[] = {
      {130.0f, 100.0f, 0, false},   // 30 away: within the move radius (128 / 4)
      {133.0f, 100.0f, 0, true},    // 33 away
      {900.0f, 700.0f, 0xFF, false},  // carried: never blinks
  };
  CFlashlight* light = Load();
  for (const Case& c : cases) {
    light->Reset();
    light->OnPointerDown(100.0f, 100.0f, 0);
    UpdatesUntilLeaving(light, FLASHLIGHT_OPENING);
    ASSERT_EQ(light->m_nState, FLASHLIGHT_OPEN);
    EXPECT_EQ(light->OnPointerDown(c.x, c.y, c.flag), ERR_FAILED) << "the press goes on";
    EXPECT_EQ(light->m_nState, c.blinks ? FLASHLIGHT_OPENING : FLASHLIGHT_OPEN) << c.x;
    EXPECT_EQ(light->m_fOpenness, c.blinks ? 0.0f : 1.0f) << c.x;
    EXPECT_EQ(light->m_vPosition[0], c.x);
    EXPECT_EQ(light->m_vPosition[1], c.y);
  }
}

// The objects manager shows the pointer to the flashlight first while the current level has it
// on (moves only while the button is held); the events go on to the objects.
TEST_F(FlashlightTest, TheObjectsManagerHandsItThePointer) {
  CFlashlight* light = Load();
  light->Reset();
  manager.m_listFocus.AddTail(&scene, false);
  manager.OnPointerDown(50.0f, 60.0f, 0);
  EXPECT_EQ(light->m_nState, FLASHLIGHT_CLOSED) << "the flag is off";
  scene.m_nLevelFlags = LevelFlagFlashlight;
  manager.OnPointerDown(50.0f, 60.0f, 0);
  EXPECT_EQ(light->m_nState, FLASHLIGHT_OPENING);
  manager.OnPointerMove(70.0f, 80.0f, 0);
  EXPECT_EQ(light->m_vPosition[0], 50.0f) << "not held";
  s->m_bMouseLeftDown = 1;
  manager.OnPointerMove(70.0f, 80.0f, 0);
  EXPECT_EQ(light->m_vPosition[0], 70.0f);
  s->m_bMouseLeftDown = 0;
  manager.OnPointerUp(70.0f, 80.0f, 0);
  // Opening a level puts it out.
  manager.OpenLevel(0, 0, nullptr);
  EXPECT_EQ(light->m_nState, FLASHLIGHT_CLOSED);
  EXPECT_EQ(light->m_vPosition[0], 512.0f);
}

}  // namespace
