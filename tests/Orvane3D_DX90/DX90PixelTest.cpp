// Pictures drawn by the Direct3D 9 renderer through the device layer's OpenGL back end (Xvfb and
// Mesa's software renderer on CI), read back from the last presented frame; and one scene drawn
// by the OpenGL renderer and by this one, compared and kept as pictures:
// build-test/artifacts/dx9_compare_gl.png and dx9_compare_dx9.png.
//
// The window and the world data are the OpenGL tests' (GlFixture.h); the OpenGL engine the
// fixture loads is given back before the Direct3D 9 engine opens the same window. Without an X
// display, or where the device layer cannot draw into a window, the tests skip.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Orvane3D/3DStencilShadow.h"
#include "Orvane3D/3DTexture.h"
#include "DX90WindowFixture.h"

namespace {

// A lit-kind 20 x 20 quad centred on the view axis at distance z (it covers the window from z = 2
// to 24).
C3DObject* LitQuad(C3DEngine* engine, f32 z, u32 argb, u32 renderFlags) {
  return Quad(engine, -10.0f, 10.0f, 10.0f, -10.0f, argb, renderFlags, z, OBJECT_LIT);
}

// The scene both renderers draw: a depth-writing wall with a shadow over its lower right (the
// shadow colour keeps 0x60 / 0xFF of the light on both renderers), a textured screen quad and a
// half-transparent one over it.
void DrawComparedScene(C3DEngine* engine) {
  C3DObject* wall = LitQuad(engine, 20.0f, 0xFFC0C0C0, RENDER_DEPTH_TEST | RENDER_DEPTH_WRITE);
  wall->Render();
  // The shadow volume is drawn with the 3D transforms the wall left in force.
  if (engine->IsStencilShadowSupported() >= 0) {
    if (C3DStencilShadow* shadow = engine->CreateStencilShadow(1, 0x60606060)) {
      const f32 far[3] = {1e6f, 1e6f, 1e6f}, near[3] = {-1e6f, -1e6f, -1e6f};
      shadow->SetCaster(0, wall, wall->m_pMatrix, far, near);
      const f32 sides[18] = {0, 0, 10, 4, 0, 10, 0, -4, 10, 0, -4, 10, 4, 0, 10, 4, -4, 10};
      ShadowCasterRecord& r = shadow->m_pCasters[0];
      std::copy(sides, sides + 18, r.pSideList);
      r.nSideCount = 6;
      shadow->Draw(0);
    }
  }
  const u8 checker[4 * 3] = {255, 200, 0, 0, 120, 255, 0, 120, 255, 255, 200, 0};
  C3DTexture* texture = MakeTexture(engine, 2, 2, 24, checker);
  C3DObject* tile = Quad(engine, 4, 4, 28, 28, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0);
  tile->SetTexture(texture, 0);
  tile->Render();
  Quad(engine, 16, 16, 40, 40, 0x80FF2020, RENDER_ALPHA_BLEND)->Render();
}

using DX90Pixel = DX90WindowTest;

TEST_F(DX90Pixel, ATexturedHalfTransparentScreenQuadBlendsOverTheFrame) {
  s->m_nColorClear = 0xFF0000FF;
  const u8 texels[2 * 2 * 4] = {255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128};
  C3DTexture* texture = MakeTexture(dx, 2, 2, 32, texels, 0x49);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(dx->BeginScene(), 0);
  C3DObject* quad = Quad(dx, 0, 0, 32, 64, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0 | RENDER_ALPHA_BLEND);
  quad->SetTexture(texture, 0);
  quad->Render();
  ASSERT_EQ(dx->EndScene(), 0);
  const DrawnImage frame = Presented();
  EXPECT_TRUE(Near(At(frame, 16, 32), 0x80007F, 2)) << std::hex << At(frame, 16, 32);
  EXPECT_EQ(At(frame, 48, 32), 0x0000FFu);
}

TEST_F(DX90Pixel, ALitMeshTakesTheLightOnItsFaces) {
  LightInfo& light = s->m_aLights[0];
  light = {};
  light.bEnabled = light.bEnabledConfigured = 1;
  light.nType = 0;
  light.fPosZ = -10.0f;  // shining along +z, onto the wall's face
  light.fDiffuse = 1.0f;
  s->m_nColorAmbient = 0;
  ASSERT_EQ(dx->BeginScene(), 0);
  C3DObject* wall = LitQuad(dx, 20.0f, 0xFF808080, RENDER_LIGHTS | RENDER_LIGHTING | RENDER_MATERIALS);
  wall->Render();
  ASSERT_EQ(dx->EndScene(), 0);
  EXPECT_TRUE(Near(At(Presented(), 32, 32), 0x808080, 3)) << std::hex << At(Presented(), 32, 32);

  // No light, no ambient: black. The object takes the lights in force when its states are
  // recorded.
  light.bEnabled = 0;
  wall->ApplyStates();
  ASSERT_EQ(dx->BeginScene(), 0);
  wall->Render();
  ASSERT_EQ(dx->EndScene(), 0);
  EXPECT_TRUE(Near(At(Presented(), 32, 32), 0x000000, 3)) << std::hex << At(Presented(), 32, 32);
}

TEST_F(DX90Pixel, LinearFogMixesTheFogColourByDistance) {
  FogInfo& fog = s->m_fog;
  fog.bEnabled = fog.bEnabledConfigured = 1;
  fog.nColor = 0xFFFF0000;
  fog.fStart = 0.0f;
  fog.fEnd = 40.0f;
  fog.nTableFogMode = D3DFOG_LINEAR;
  ASSERT_EQ(dx->BeginScene(), 0);
  LitQuad(dx, 20.0f, 0xFF0000FF, RENDER_FOG)->Render();
  ASSERT_EQ(dx->EndScene(), 0);
  // Half way to the fog's end: half fog, half object.
  EXPECT_TRUE(Near(At(Presented(), 32, 32), 0x800080, 16)) << std::hex << At(Presented(), 32, 32);
}

TEST_F(DX90Pixel, TheObjectColourModulatesTheStageWithDirectColour) {
  const u8 white[2 * 2 * 3] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  C3DTexture* texture = MakeTexture(dx, 2, 2, 24, white);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(dx->BeginScene(), 0);
  // Textured: the object colour times the texture; untextured: the vertex colour times it.
  C3DObject* left = Quad(dx, 0, 0, 32, 64, 0xFFFFFFFF, RENDER_DIRECT_COLOR | RENDER_TEXTURE_STAGE0);
  left->SetTexture(texture, 0);
  left->SetColor(0xFF00FF00);
  left->Render();
  C3DObject* right = Quad(dx, 32, 0, 64, 64, 0xFFFF0000, RENDER_DIRECT_COLOR);
  right->SetColor(0xFF808080);
  right->Render();
  ASSERT_EQ(dx->EndScene(), 0);
  const DrawnImage frame = Presented();
  EXPECT_TRUE(Near(At(frame, 16, 32), 0x00FF00, 2)) << std::hex << At(frame, 16, 32);
  EXPECT_TRUE(Near(At(frame, 48, 32), 0x800000, 2)) << std::hex << At(frame, 48, 32);
}

TEST_F(DX90Pixel, TheScissorRectangleCutsTheDraw) {
  ASSERT_EQ(dx->BeginScene(), 0);
  dx->m_pView->SetScissor(0, 0, 16, 16);
  Quad(dx, 0, 0, 64, 64, 0xFFFFFFFF, 0)->Render();
  dx->m_pView->DisableScissor();
  ASSERT_EQ(dx->EndScene(), 0);
  const DrawnImage frame = Presented();
  EXPECT_EQ(At(frame, 8, 8), 0xFFFFFFu);    // inside, at the top left
  EXPECT_EQ(At(frame, 8, 40), 0x000000u);   // below
  EXPECT_EQ(At(frame, 40, 8), 0x000000u);   // to the right
}

// The same scene drawn by the OpenGL renderer and by this one gives the same picture: at most
// 1 % of the pixels may differ, by more than 8 in a channel (edges rasterised a pixel apart).
class DX90Compare : public DX90Pixel {
 protected:
  void DrawGlBefore() override {
    s->m_nColorClear = 0xFF404850;
    ASSERT_EQ(GlTest::engine->BeginScene(), 0);
    DrawComparedScene(GlTest::engine);
    glPicture = Frame();
    KeepPicture(glPicture, "dx9_compare_gl.png");
    EXPECT_EQ(GlTest::engine->EndScene(), 0);
  }

  DrawnImage glPicture;
};

TEST_F(DX90Compare, BothRenderersDrawTheSamePicture) {
  ASSERT_EQ(dx->BeginScene(), 0);
  DrawComparedScene(dx);
  ASSERT_EQ(dx->EndScene(), 0);
  const DrawnImage picture = Presented();
  KeepPicture(picture, "dx9_compare_dx9.png");
  ASSERT_EQ(picture.width, glPicture.width);
  ASSERT_EQ(picture.height, glPicture.height);
  u32 differing = 0;
  for (u32 y = 0; y < picture.height; ++y) {
    for (u32 x = 0; x < picture.width; ++x) {
      if (!Near(At(picture, x, y), At(glPicture, x, y), 8)) ++differing;
    }
  }
  EXPECT_LE(differing, picture.width * picture.height / 100);
  EXPECT_EQ(At(picture, 8, 8), 0x0078FFu);  // the tile's top-left texel
  EXPECT_EQ(At(picture, 60, 2), 0xC0C0C0u);  // the wall
  EXPECT_NEAR(static_cast<int>(At(picture, 50, 50) & 0xFF), 0x48, 1);  // the shadowed wall
}

}  // namespace
