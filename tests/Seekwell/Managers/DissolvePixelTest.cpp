// The transition dissolve of the sample's shader sources and pictures, drawn through the
// OpenGL renderer and through the Direct3D 9 renderer on the device layer (Xvfb and Mesa's
// software renderer on CI): a white item on black, at the start of its fade, half-way and at
// the end. The pictures are kept as build-test/artifacts/dissolve-<renderer>-<percent>.png
// (the tests run in build-test/tests). Without an X display the tests skip.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Managers/ShaderEffect.h"
#include "Orvane3D_DX90/DX90WindowFixture.h"
#include "Orvane3D_GL/GlFixture.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// The item: x 8 to 40, y 16 to 56 of the 64 x 64 window, off-centre so that a flipped axis in
// a source shows.
constexpr f32 kSpriteLeft = 8.0f, kSpriteTop = 16.0f, kSpriteRight = 40.0f, kSpriteBottom = 56.0f;
// A small noise leaves the rim's pixels clear of the threshold half-way.
constexpr char kParameters[] = "[SHADER]\nSHADER_TRANSITION_NOISE_AMP=0.4\n";

struct Seen {
  Rgb centre, corner, outside;
};

// Loads the transition effect from the sample's packer for the renderer of s, then draws the
// item at each fade ratio with draw(ratio, effect) and checks the picture frame(name) gives
// back (and keeps under that name).
template <class Draw, class Frame>
void CheckDissolve(CSharedInfos* s, const char* renderer, Draw draw, Frame frame) {
  ResPacker& packer = s->m_packer;
  const std::string pak = std::string(SEEKWELL_SAMPLE_DATA) + "/Seekwell_full_Win32.HD.pak";
  ASSERT_EQ(OpenResPacker(&packer, UtilsUtf8ToUtf16(pak).c_str(), 0), 0);
  s->m_pfnOpenPacked = OpenResPackerEntry;
  CUtilsParametersStatic params(reinterpret_cast<const u8*>(kParameters), sizeof(kParameters) - 1, 0);
  s->m_pParametersApp = &params;
  CShaderTransition effect(s, SHADER_EFFECT_TRANSITION);
  ASSERT_EQ(effect.Load(), 0);
  ASSERT_NE(effect.GetShader(), nullptr);

  struct Case {
    f32 ratio;
    bool centre, corner;
  };
  const Case cases[] = {{0.0f, true, true}, {0.5f, true, false}, {1.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << renderer << " at " << c.ratio);
    draw(c.ratio, &effect);
    const DrawnImage picture =
        frame(std::string("dissolve-") + renderer + "-" + std::to_string(static_cast<int>(c.ratio * 100)) + ".png");
    auto red = [&](u32 x, u32 y) { return static_cast<int>(picture.At(x, y)[0]); };
    EXPECT_EQ(red(24, 36) > 240, c.centre);
    EXPECT_EQ(red(24, 36) < 15, !c.centre);
    EXPECT_EQ(red(9, 17) > 240, c.corner);
    EXPECT_EQ(red(9, 17) < 15, !c.corner);
    EXPECT_LT(red(50, 8), 15);
  }
  effect.Release();
  s->m_pParametersApp = nullptr;
  CloseResPacker(&packer);
}

class DissolveGl : public GlTest {};

TEST_F(DissolveGl, TheItemDissolvesFromItsRimInwards) {
  const u8 white[3] = {255, 255, 255};
  C3DTexture* picture = Texture(1, 1, 24, white, 0x8, 0x40);
  ASSERT_NE(picture, nullptr);
  C3DObject* item = ScreenQuad(kSpriteLeft, kSpriteTop, kSpriteRight, kSpriteBottom, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0 | RENDER_ALPHA_BLEND);
  ASSERT_NE(item, nullptr);
  item->SetTexture(picture, 0);
  const f32 min[2] = {kSpriteLeft / kSize, kSpriteTop / kSize}, max[2] = {kSpriteRight / kSize, kSpriteBottom / kSize};
  CheckDissolve(
      s, "gl",
      [&](f32 ratio, CShaderTransition* effect) {
        ASSERT_EQ(engine->BeginScene(), 0);
        ASSERT_TRUE(effect->SetUniforms(ratio, min, max));
        item->Render();
        effect->Apply();
      },
      [&](const std::string& name) {
        DrawnImage picture = Frame();
        engine->EndScene();
        KeepPicture(picture, name);
        return picture;
      });
}

class DissolveDx : public DX90WindowTest {};

TEST_F(DissolveDx, TheItemDissolvesFromItsRimInwards) {
  const u8 white[3] = {255, 255, 255};
  C3DTexture* picture = MakeTexture(dx, 1, 1, 24, white, 0x40);
  ASSERT_NE(picture, nullptr);
  C3DObject* item = Quad(dx, kSpriteLeft, kSpriteTop, kSpriteRight, kSpriteBottom, 0xFFFFFFFF,
                         RENDER_TEXTURE_STAGE0 | RENDER_ALPHA_BLEND | RENDER_SHADER_CONSTANTS);
  ASSERT_NE(item, nullptr);
  item->SetTexture(picture, 0);
  const f32 min[2] = {kSpriteLeft / kSize, kSpriteTop / kSize}, max[2] = {kSpriteRight / kSize, kSpriteBottom / kSize};
  CheckDissolve(
      s, "dx9",
      [&](f32 ratio, CShaderTransition* effect) {
        ASSERT_EQ(dx->BeginScene(), 0);
        ASSERT_TRUE(effect->SetUniforms(ratio, min, max));
        item->Render();
        effect->Apply();
        ASSERT_EQ(dx->EndScene(), 0);
      },
      [&](const std::string& name) {
        DrawnImage picture = Presented();
        KeepPicture(picture, name);
        return picture;
      });
}

}  // namespace
