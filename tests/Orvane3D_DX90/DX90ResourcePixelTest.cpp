// Pictures drawn by the Direct3D 9 renderer's textures, shaders and stencil shadows on the
// device layer's OpenGL back end (Xvfb and Mesa's software renderer on CI), read back from the
// last presented frame. Without an X display, or in a build whose device layer has no OpenGL
// back end, the tests skip.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DX90WindowFixture.h"
#include "DissolveShader.h"
#include "Orvane3D_DX90/3DShader_DX90.h"
#include "Orvane3D_DX90/3DStencilShadow_DX90.h"
#include "Orvane3D_DX90/3DTexture_DX90.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

// Each channel within `tolerance` of the expected colour.
void ExpectNear(Rgb seen, Rgb expected, int tolerance = 2) {
  for (int shift : {16, 8, 0}) {
    EXPECT_LE(std::abs(static_cast<int>((seen >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)), tolerance)
        << std::hex << "seen 0x" << seen << " expected 0x" << expected;
  }
}

// The OpenGL tests' 64 x 64 window, handed to a Direct3D 9 renderer.
class DX90Pixels : public DX90WindowTest {
 protected:
  // Pixel (x, y) of the last presented frame, y from the top.
  Rgb Pixel(int x, int y) const { return At(Presented(), static_cast<u32>(x), static_cast<u32>(y)); }

  // A texture registered with the engine, from bottom-up pixels.
  C3DTextureDX90* Texture(u16 width, u16 height, u8 bits, const u8* pixels, u32 options) {
    auto* texture = new C3DTextureDX90(s);
    if (dx->AddTexture(texture, 0x8, options) < 0) return nullptr;
    EXPECT_EQ(texture->CreateTexture(width, height, bits, pixels, nullptr), 0);
    return texture;
  }
};

TEST_F(DX90Pixels, TheDissolveSweepsTheControlTextureWithTheRatio) {
  const u8 white[3] = {255, 255, 255};
  const u8 halfGrey[3] = {128, 128, 128};
  const u8 control[2 * 3] = {64, 64, 64, 192, 192, 192};  // left 0.25, right 0.75
  C3DTextureDX90* picture = Texture(1, 1, 24, white, 0x40);
  C3DTextureDX90* noise = Texture(1, 1, 24, halfGrey, 0x9);
  C3DTextureDX90* controls = Texture(2, 1, 24, control, 0x9);
  auto* shader = new C3DShaderDX90(s, dx);
  ASSERT_EQ(dx->AddShader(shader, 0, 0), 0);
  ASSERT_EQ(shader->MakeShaderFromAddress(kDissolveShader, sizeof(kDissolveShader) - 1, u"transition.dx.frag"), 0);

  struct Case {
    f32 ratio;
    Rgb left, right;
  };
  const Case cases[] = {{0.0f, 0xFFFFFF, 0xFFFFFF}, {0.5f, 0x000000, 0xFFFFFF}, {1.0f, 0x000000, 0x000000}};
  for (const Case& c : cases) {
    ASSERT_EQ(dx->BeginScene(), 0);
    shader->Apply(nullptr, noise, controls);
    EXPECT_EQ(shader->SetFloat("u_trans_ratio", c.ratio), 0);
    EXPECT_EQ(shader->SetFloat("u_border_factor", 10.0f), 0);
    EXPECT_EQ(shader->SetFloat("u_noise_amp", 0.0f), 0);
    EXPECT_EQ(shader->SetFloat2("u_min_pos", 0.0f, 0.0f), 0);
    EXPECT_EQ(shader->SetFloat2("u_pos_scale", 1.0f, 1.0f), 0);
    C3DObject* quad = Quad(dx, 0, 0, kSize, kSize, 0xFFFFFFFF,
                                 RENDER_TEXTURE_STAGE0 | RENDER_ALPHA_BLEND | RENDER_SHADER_CONSTANTS);
    quad->SetTexture(picture, 0);
    quad->Render();
    shader->Unapply();
    ASSERT_EQ(dx->EndScene(), 0);
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio);
    KeepPicture(Presented(), "dx9_dissolve_" + std::to_string(static_cast<int>(c.ratio * 100)) + ".png");
    ExpectNear(Pixel(16, 32), c.left);
    ExpectNear(Pixel(48, 32), c.right);
    dx->ReleaseObject(quad);
  }
}

TEST_F(DX90Pixels, AStencilShadowMultipliesTheFrameByItsColourInsideTheVolume) {
  s->m_nColorClear = 0xFFFFFFFF;
  ASSERT_EQ(dx->BeginScene(), 0);
  // A white wall at distance 20 that writes depth; the volume covers the left half at 10.
  C3DObject* wall = Quad(dx, -10.0f, 10.0f, 10.0f, -10.0f, 0xFFFFFFFF, RENDER_DEPTH_TEST | RENDER_DEPTH_WRITE, 20.0f,
                               OBJECT_LIT);
  wall->Render();
  auto* shadow = new C3DStencilShadowDX90(s);
  ASSERT_EQ(dx->AddStencilShadow(shadow, 1, 0xFF808080), 0);
  const f32 far[3] = {1e6f, 1e6f, 1e6f}, near[3] = {-1e6f, -1e6f, -1e6f};
  shadow->SetCaster(0, wall, wall->m_pMatrix, far, near);
  ShadowCasterRecord& r = shadow->m_pCasters[0];
  // Two triangles clockwise on the screen: counted up by the front-face pass only.
  const f32 z = 10.0f;
  const f32 sides[18] = {-10, 10, z, 0, 10, z, -10, -10, z, -10, -10, z, 0, 10, z, 0, -10, z};
  std::memcpy(r.pSideList, sides, sizeof(sides));
  r.nSideCount = 6;
  r.nCapCount = 0;
  shadow->Draw(0);
  ASSERT_EQ(dx->EndScene(), 0);
  KeepPicture(Presented(), "dx9_stencil_shadow.png");
  ExpectNear(Pixel(10, 32), 0x808080);
  ExpectNear(Pixel(54, 32), 0xFFFFFF);
}

TEST_F(DX90Pixels, CopyFromScreenTakesTheLastPresentedFrameUpright) {
  // Red above, blue below.
  ASSERT_EQ(dx->BeginScene(), 0);
  Quad(dx, 0, 0, kSize, kSize / 2, 0xFFFF0000, 0)->Render();
  Quad(dx, 0, kSize / 2, kSize, kSize, 0xFF0000FF, 0)->Render();
  ASSERT_EQ(dx->EndScene(), 0);
  C3DTextureDX90* copy = Texture(16, 16, 32, nullptr, 0);
  ASSERT_EQ(copy->CopyFromScreen(0, 1, 0, 0), 0);

  // The copy drawn over the whole next frame shows the same picture.
  ASSERT_EQ(dx->BeginScene(), 0);
  C3DObject* quad = Quad(dx, 0, 0, kSize, kSize, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0);
  quad->SetTexture(copy, 0);
  quad->Render();
  ASSERT_EQ(dx->EndScene(), 0);
  KeepPicture(Presented(), "dx9_screen_copy.png");
  ExpectNear(Pixel(32, 8), 0xFF0000, 8);
  ExpectNear(Pixel(32, 56), 0x0000FF, 8);
}

}  // namespace
