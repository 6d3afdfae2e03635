/*
 * Checks that the view hands the shared view data to the Direct3D 9 device: gamma ramp, viewport,
 * scissor rectangle and transforms. The gamma curve is tested first as a plain function, and the
 * ramp test then relies on it for expected values. The remaining tests call the view of the engine
 * that the fixture has loaded and query the device for what it received.
 */
#include "Orvane3D_DX90/3DView_DX90.h"

#include <cstring>

#include "DX90Fixture.h"

namespace {

using DX90View = DX90Test;

TEST(DX90Gamma, EntriesFollowTheBrightnessCurveWithinItsRange) {
  struct Case {
    u32 entry;
    i32 brightness;
    u16 value;
  };
  // At brightness 128 the curve is close to a straight line: entry 128 gives 33024, about half of
  // 65535. At 255 even entry 0 is full.
  const Case cases[] = {{255, 128, 65535}, {128, 128, 33024}, {64, 128, 16576}, {0, 128, 0},
                        {100, 255, 65535}, {0, 255, 65535},
                        // Sums outside 1..255 are kept to it: no infinite or negative exponent.
                        {100, 0, C3DViewDX90::GammaEntry(100, 1)}, {100, 300, 65535}, {100, -16, C3DViewDX90::GammaEntry(100, 1)}};
  for (const Case& c : cases) EXPECT_EQ(C3DViewDX90::GammaEntry(c.entry, c.brightness), c.value) << c.entry << " " << c.brightness;
  EXPECT_LT(C3DViewDX90::GammaEntry(128, 1), C3DViewDX90::GammaEntry(128, 128));
}

TEST_F(DX90View, TheGammaRampTakesEachChannelsCorrection) {
  // Each channel's brightness is this value plus its correction: red 128 + 127 = 255, green 128 +
  // 0 = 128, blue 128 - 200 = -72.
  s->m_nGammaInitial = 128;
  s->m_anGammaCorrect[0] = 127;
  s->m_anGammaCorrect[1] = 0;
  s->m_anGammaCorrect[2] = -200;  // a sum below 1 counts as 1
  ASSERT_EQ(engine->m_pView->SetGammaRamp(), 0);
  D3DGAMMARAMP ramp = {};
  Device()->GetGammaRamp(0, &ramp);
  EXPECT_EQ(ramp.red[0], 65535);
  EXPECT_EQ(ramp.red[128], 65535);
  EXPECT_EQ(ramp.green[128], 33024);
  EXPECT_EQ(ramp.green[255], 65535);
  EXPECT_EQ(ramp.blue[128], C3DViewDX90::GammaEntry(128, 1));
  EXPECT_EQ(ramp.blue[255], 65535);
}

TEST_F(DX90View, ViewportAndScissorAreBackBufferPixelsWithTheFullDepthRange) {
  ASSERT_EQ(engine->m_pView->SetViewport(0, 0, 48, 32), 0);
  D3DVIEWPORT9 viewport = {};
  Device()->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 48u);
  EXPECT_EQ(viewport.Height, 32u);
  // The view distances are in the projection already; the device's range stays 0..1.
  EXPECT_EQ(viewport.MinZ, 0.0f);
  EXPECT_EQ(viewport.MaxZ, 1.0f);

  // The arguments are a corner and a size, while the device holds edges: 10 + 100 = 110 and 20 +
  // 50 = 70. Both pass the 64-pixel window and are not cut to it.
  ASSERT_EQ(engine->m_pView->SetScissor(10, 20, 100, 50), 0);
  RECT rect = {};
  Device()->GetScissorRect(&rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 110);
  EXPECT_EQ(rect.bottom, 70);
  EXPECT_EQ(RenderState(D3DRS_SCISSORTESTENABLE), 1u);
  ASSERT_EQ(engine->m_pView->DisableScissor(), 0);
  EXPECT_EQ(RenderState(D3DRS_SCISSORTESTENABLE), 0u);
}

TEST_F(DX90View, TransformsGoToTheDeviceAndToTheShaderMatrices) {
  // The first pass applies the 3D transforms and the second the screen's, which must replace them
  // on the device and in the shader copies.
  for (int screen = 0; screen < 2; ++screen) {
    if (screen) {
      engine->m_pView->ApplyScreenTransform();
    } else {
      engine->m_pView->ApplyViewTransform();
    }
    const f32* projection = screen ? s->m_matProjectionScreen : s->m_matProjection;
    const f32* view = screen ? s->m_matViewScreen : s->m_matView;
    D3DMATRIX matrix = {};
    Device()->GetTransform(D3DTS_PROJECTION, &matrix);
    // A comparison of bytes, so the matrix has to arrive in the same layout, not transposed.
    EXPECT_EQ(std::memcmp(&matrix, projection, sizeof(matrix)), 0);
    Device()->GetTransform(D3DTS_VIEW, &matrix);
    EXPECT_EQ(std::memcmp(&matrix, view, sizeof(matrix)), 0);
    EXPECT_EQ(std::memcmp(engine->m_matShaderProjection, projection, 64), 0);
    EXPECT_EQ(std::memcmp(engine->m_matShaderView, view, 64), 0);
    EXPECT_EQ(engine->m_bShaderMatricesDirty, 1);
  }
}

}  // namespace
