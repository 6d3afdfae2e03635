// The borders: the frame around the design screen, its colour and the scene view it follows.
#include <gtest/gtest.h>

#include "Objects/Borders.h"
#include "Seekwell/OverlayFixture.h"

namespace {

class BordersTest : public OverlayFixture {};

// A frame from the design screen out to half a screen on each side, in one opaque colour.
TEST_F(BordersTest, AFrameAroundTheDesignScreen) {
  const struct {
    const char* text;
    u32 color;
  } cases[] = {{"", 0xFFFFFFFF}, {"[BORDERS]\nBORDERS_COLOR_R = 16\nBORDERS_COLOR_G = 300\nBORDERS_COLOR_B = 10\n", 0xFF102C0A}};
  for (const auto& c : cases) {
    UseParameters(c.text);
    CBorders borders(s);
    ASSERT_EQ(borders.Load(), 0);
    C3DObject* frame = borders.m_pFrame;
    EXPECT_EQ(frame->m_nRenderFlags, 0x421u);
    ASSERT_EQ(frame->m_nVertexCount, 10u);
    const f32 corners[10][2] = {{0, 0},       {-512, -384},  {1024, 0},   {1536, -384}, {1024, 768},
                                {1536, 1152}, {0, 768},      {-512, 1152}, {0, 0},      {-512, -384}};
    for (u32 v = 0; v < 10; ++v) {
      const vec3 p = Position(frame, v);
      EXPECT_EQ(p.x, corners[v][0]) << v;
      EXPECT_EQ(p.y, corners[v][1]) << v;
      EXPECT_EQ(frame->GetVertexColor(v), c.color) << c.text << " vertex " << v;
    }
    const auto draws = Draws([&] { borders.Draw(); });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].nPrimitiveCount, 8u);
  }
}

// The frame zooms and pans with the scene.
TEST_F(BordersTest, TheFrameFollowsTheSceneView) {
  CBorders borders(s);
  ASSERT_EQ(borders.Load(), 0);
  math.Identity(ex->m_mSceneView);
  ex->m_mSceneView[0] = ex->m_mSceneView[5] = 1.5f;
  ex->m_mSceneView[12] = -100.0f;
  ex->m_mSceneView[13] = 40.0f;
  borders.Update();
  const auto draws = Draws([&] { borders.Draw(); });
  ASSERT_EQ(draws.size(), 1u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(draws[0].matWorld[i], ex->m_mSceneView[i]) << i;
}

}  // namespace
