// A small scene through the whole renderer, kept as a picture: build-test/artifacts/gl_scene.png
// (the tests run in build-test/tests).
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "GlFixture.h"
#include "Orvane3D/3DStencilShadow.h"
#include "SeekData/ImageWriter.h"

namespace {

using GlScene = GlTest;

TEST_F(GlScene, DrawsAFrameAndKeepsItAsAPicture) {
  s->m_nColorClear = 0xFF404850;
  ASSERT_EQ(engine->BeginScene(), 0);
  // A lit, depth-writing wall, a textured screen quad and a half-transparent one over it.
  C3DObject* wall = WorldQuad(20.0f, 0xFFC0C0C0, RENDER_DEPTH_TEST | RENDER_DEPTH_WRITE);
  wall->Render();
  const u8 checker[4 * 3] = {255, 200, 0, 0, 120, 255, 0, 120, 255, 255, 200, 0};
  C3DTexture* texture = Texture(2, 2, 24, checker);
  C3DObject* tile = ScreenQuad(4, 4, 28, 28, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0);
  tile->SetTexture(texture, 0);
  tile->Render();
  ScreenQuad(16, 16, 40, 40, 0x80FF2020, RENDER_ALPHA_BLEND)->Render();
  // A shadow over the lower right of the wall.
  C3DStencilShadow* shadow = engine->CreateStencilShadow(1, 0x60000000);
  const f32 far[3] = {1e6f, 1e6f, 1e6f}, near[3] = {-1e6f, -1e6f, -1e6f};
  shadow->SetCaster(0, wall, wall->m_pMatrix, far, near);
  const f32 sides[18] = {0, 0, 10, 4, 0, 10, 0, -4, 10, 0, -4, 10, 4, 0, 10, 4, -4, 10};
  ShadowCasterRecord& r = shadow->m_pCasters[0];
  std::copy(sides, sides + 18, r.pSideList);
  r.nSideCount = 6;
  shadow->Draw(0);

  EXPECT_EQ(Pixel(8, 8), 0x0078FFu);    // the tile's top-left texel
  EXPECT_EQ(Pixel(60, 2), 0xC0C0C0u);   // the wall
  EXPECT_NEAR(static_cast<int>(Pixel(50, 50) & 0xFF), 0x48, 1);  // shadowed wall: 0xC0 x 0x60 / 0xFF

  KeepPicture(Frame(), "gl_scene.png");
  EXPECT_EQ(engine->EndScene(), 0);
}

}  // namespace
