#include "Orvane3D_GL/3DStencilShadow_GL.h"

#include <cstring>

#include "GlFixture.h"
#include "Orvane3D/3DStencilShadow.h"

namespace {

class GlShadow : public GlTest {
 protected:
  // A white wall at distance 20 that writes depth, and a shadow with `count` casters whose
  // records can hold triangles (their lists are filled by hand).
  C3DStencilShadow* Scene(u32 shadowColor, u32 count = 1) {
    EXPECT_EQ(engine->BeginScene(), 0);
    wall = WorldQuad(20.0f, 0xFFFFFFFF, RENDER_DEPTH_TEST | RENDER_DEPTH_WRITE);
    wall->Render();
    C3DStencilShadow* shadow = engine->CreateStencilShadow(count, shadowColor);
    for (u32 c = 0; c < count; ++c) shadow->SetCaster(c, wall, wall->m_pMatrix, kFar, kNear);
    return shadow;
  }
  // Caster c's sides become the rectangle (x0, y0)-(x1, y1) at distance 10 (y up), as two
  // triangles clockwise on the screen, or counter-clockwise when reversed.
  static void SetSides(C3DStencilShadow* shadow, u32 c, f32 x0, f32 y0, f32 x1, f32 y1, bool reversed = false) {
    const f32 z = 10.0f;
    f32 clockwise[18] = {x0, y1, z, x1, y1, z, x0, y0, z, x0, y0, z, x1, y1, z, x1, y0, z};
    if (reversed) {
      for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) std::swap(clockwise[t * 9 + 3 + k], clockwise[t * 9 + 6 + k]);
      }
    }
    ShadowCasterRecord& r = shadow->m_pCasters[c];
    std::memcpy(r.pSideList, clockwise, sizeof(clockwise));
    r.nSideCount = 6;
    r.nCapCount = 0;
  }
  // The window's left half is x < 0 at distance 10 (the view is about +-4.1 wide there).
  static constexpr f32 kFar[3] = {1e6f, 1e6f, 1e6f};
  static constexpr f32 kNear[3] = {-1e6f, -1e6f, -1e6f};
  C3DObject* wall = nullptr;
};

TEST_F(GlShadow, ShadowedPixelsKeepTheShadowAlphaOfTheirColour) {
  struct Case {
    u32 color;
    Rgb inside;
  };
  const Case cases[] = {{0x80000000, 0x808080}, {0xFF123456, 0xFFFFFF}, {0x00FFFFFF, 0x000000}};
  for (const Case& c : cases) {
    C3DStencilShadow* shadow = Scene(c.color);
    SetSides(shadow, 0, -10.0f, -10.0f, 0.0f, 10.0f);
    shadow->Draw(0);
    const Rgb inside = Pixel(10, 32);
    for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>((inside >> shift) & 0xFF), static_cast<int>((c.inside >> shift) & 0xFF), 1) << std::hex << c.color;
    EXPECT_EQ(Pixel(54, 32), 0xFFFFFFu);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    engine->ReleaseStencilShadow(shadow);
  }
}

TEST_F(GlShadow, OppositeWindingsCancelAndOverlappingCastersDarkenTwice) {
  C3DStencilShadow* shadow = Scene(0x80000000, 2);
  SetSides(shadow, 0, -10.0f, -10.0f, 0.0f, 10.0f, true);  // counts down only: no shadow
  shadow->Draw(0);
  EXPECT_EQ(Pixel(10, 32), 0xFFFFFFu);
  SetSides(shadow, 0, -10.0f, -10.0f, 1.0f, 10.0f);
  SetSides(shadow, 1, -1.0f, -10.0f, 10.0f, 10.0f);
  shadow->Draw(0);
  shadow->Draw(1);
  EXPECT_NEAR(static_cast<int>(Pixel(10, 32) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(Pixel(32, 32) & 0xFF), 64, 1);  // under both
  EXPECT_NEAR(static_cast<int>(Pixel(54, 32) & 0xFF), 128, 1);
}

TEST_F(GlShadow, ACasterWithoutSidesChangesNothing) {
  C3DStencilShadow* shadow = Scene(0x00000000);
  ShadowCasterRecord& r = shadow->m_pCasters[0];
  r.nSideCount = 0;
  r.nCapCount = 3;  // caps alone are no volume
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  shadow->Draw(0);
  shadow->Draw(5);  // no such caster
  GLint face = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &face);
  EXPECT_EQ(face, GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFu);
}

}  // namespace
