/*
 * Checks the conversion of bottom-up pictures into Direct3D 9 texels, and how a texture is
 * created, updated, bound to a stage and filled from the screen. The conversion tests call static
 * functions on plain buffers and need no device. The others run on the recording device of the
 * fixture: each makes a texture, gives it an image, and then locks level 0 or queries device
 * states to see what arrived. Images are given in red, green, blue order with the bottom row first
 * and read back as blue, green, red with the top row first, so the expected bytes differ from the
 * input in both respects.
 */
#include "Orvane3D_DX90/3DTexture_DX90.h"

#include <cstring>
#include <vector>

#include "DX90Fixture.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

// Four pixels, rows bottom-up: red, green at the bottom; blue, white at the top.
constexpr u8 kFourPixels24[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

class DX90Texture : public DX90Test {
 protected:
  // These textures are never registered with the engine, so the fixture owns them. They must go
  // before DX90Test::TearDown, which releases the engine they were created against. Release may
  // run here a second time, since a test can already have called it.
  void TearDown() override {
    for (C3DTextureDX90* texture : m_textures) {
      texture->Release();
      delete texture;
    }
    DX90Test::TearDown();
  }

  // Sets the options directly, before any image exists, and keeps the pointer for TearDown;
  // callers must not delete it.
  C3DTextureDX90* Texture(u32 options = 0) {
    auto* texture = new C3DTextureDX90(s);
    texture->m_nOptions = options;
    m_textures.push_back(texture);
    return texture;
  }

  // The texels of level 0, top row first, without the rows' padding.
  static std::vector<u8> Texels(C3DTextureDX90* texture) {
    // Stays empty when there is no device texture or when the description or the lock fails, so a
    // caller that loops over the result has to check its size first.
    std::vector<u8> texels;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (!texture->m_pTexture || texture->m_pTexture->GetLevelDesc(0, &desc) < 0 ||
        texture->m_pTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) < 0) {
      return texels;
    }
    // A8L8 takes two bytes a texel; the other formats used here take four.
    const u32 row = desc.Width * (desc.Format == D3DFMT_A8L8 ? 2 : 4);
    for (u32 y = 0; y < desc.Height; ++y) {
      // Rows are stepped by the locked pitch, which may be larger than the texel bytes of a row.
      const u8* bits = static_cast<const u8*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
      texels.insert(texels.end(), bits, bits + row);
    }
    texture->m_pTexture->UnlockRect(0);
    return texels;
  }

  DWORD Sampler(DWORD stage, D3DSAMPLERSTATETYPE type) const {
    // A value no expectation uses: if the query writes nothing, the comparison fails instead of
    // reading an uninitialised variable.
    DWORD value = 0xDEADBEEF;
    Device()->GetSamplerState(stage, type, &value);
    return value;
  }

  std::vector<C3DTextureDX90*> m_textures;
};

TEST(DX90TextureConversion, RowsAreFlippedAndTexelsReorderedWithinThePitch) {
  struct Case {
    u8 bits;
    std::vector<u8> pixels;  // 2 x 2, bottom-up
    std::vector<u8> texels;  // top-down, back to back
  };
  // At 8 bits a grey becomes a luminance and alpha pair, so 30 gives {30, 255}. At 16 bits the
  // pairs are kept and only the rows swap. At 24 bits the top-left blue {0, 0, 255} becomes {255,
  // 0, 0, 255}, with the fourth byte filled; at 32 bits the source's own fourth byte is carried
  // over.
  const Case cases[] = {
      {8, {10, 20, 30, 40}, {30, 255, 40, 255, 10, 255, 20, 255}},
      {16, {10, 1, 20, 2, 30, 3, 40, 4}, {30, 3, 40, 4, 10, 1, 20, 2}},
      {24,
       {kFourPixels24, kFourPixels24 + 12},
       {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255}},
      {32,
       {255, 0, 0, 1, 0, 255, 0, 2, 0, 0, 255, 3, 9, 8, 7, 4},
       {255, 0, 0, 3, 7, 8, 9, 4, 0, 0, 255, 1, 0, 255, 0, 2}},
  };
  for (const Case& c : cases) {
    // Rows three bytes wider than the texels: the padding stays as it was.
    const u32 row = static_cast<u32>(c.texels.size() / 2);
    // For the 8-bit case the texels fill 4 bytes a row and the pitch is 7: row 0 lies at bytes 0
    // to 3, row 1 at 7 to 10, and bytes 4 to 6 and 11 to 13 must keep 0xEE.
    const i32 pitch = static_cast<i32>(row + 3);
    std::vector<u8> surface(2 * static_cast<size_t>(pitch), 0xEE);
    ASSERT_TRUE(C3DTextureDX90::ConvertPixels(2, 2, c.bits, c.pixels.data(), surface.data(), pitch));
    std::vector<u8> texels(surface.begin(), surface.begin() + row);
    texels.insert(texels.end(), surface.begin() + pitch, surface.begin() + pitch + row);
    EXPECT_EQ(texels, c.texels) << int(c.bits);
    for (u32 pad = row; pad < static_cast<u32>(pitch); ++pad) {
      EXPECT_EQ(surface[pad], 0xEE);
      EXPECT_EQ(surface[pitch + pad], 0xEE);
    }
  }
  // No pixels: zeros, with the alpha the format gives.
  u8 grey[4] = {1, 1, 1, 1};
  ASSERT_TRUE(C3DTextureDX90::ConvertPixels(2, 1, 8, nullptr, grey, 4));
  EXPECT_EQ(std::vector<u8>(grey, grey + 4), (std::vector<u8>{0, 255, 0, 255}));
}

TEST(DX90TextureConversion, AnotherDepthOrAShortPitchWritesNothing) {
  u8 surface[16];
  std::memset(surface, 0xEE, sizeof(surface));
  EXPECT_FALSE(C3DTextureDX90::ConvertPixels(2, 2, 15, kFourPixels24, surface, 8));
  // Two texels of four bytes need a pitch of 8, so 7 is one byte short.
  EXPECT_FALSE(C3DTextureDX90::ConvertPixels(2, 2, 24, kFourPixels24, surface, 7));
  EXPECT_FALSE(C3DTextureDX90::ConvertPixels(2, 2, 24, kFourPixels24, nullptr, 8));
  for (u8 byte : surface) EXPECT_EQ(byte, 0xEE);
  EXPECT_EQ(C3DTextureDX90::FormatOf(8), static_cast<u32>(D3DFMT_A8L8));
  EXPECT_EQ(C3DTextureDX90::FormatOf(16), static_cast<u32>(D3DFMT_A8L8));
  EXPECT_EQ(C3DTextureDX90::FormatOf(24), static_cast<u32>(D3DFMT_X8R8G8B8));
  EXPECT_EQ(C3DTextureDX90::FormatOf(32), static_cast<u32>(D3DFMT_A8R8G8B8));
  // Zero is the answer for a depth that has no format.
  EXPECT_EQ(C3DTextureDX90::FormatOf(15), 0u);
}

TEST_F(DX90Texture, CreateTextureHoldsTheImageUpright) {
  C3DTextureDX90* texture = Texture();
  // Only the last part of the path is kept as the texture's name.
  ASSERT_EQ(texture->CreateTexture(2, 2, 24, kFourPixels24, u"pictures/four.tga"), 0);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->m_pTexture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(texture->m_pTexture->GetLevelCount(), 1u);
  EXPECT_EQ(Texels(texture), (std::vector<u8>{255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255}));
  EXPECT_EQ(std::u16string(texture->m_szName), u"four.tga");
  EXPECT_TRUE(texture->HasImage());

  // A second image replaces the first; Release lets the device texture go.
  ASSERT_EQ(texture->CreateTexture(1, 1, 8, kFourPixels24, nullptr), 0);
  // The 1 x 1 picture at 8 bits reads just the first byte of the array, 255, which becomes
  // luminance 255 with alpha 255.
  EXPECT_EQ(Texels(texture), (std::vector<u8>{255, 255}));
  EXPECT_EQ(texture->Release(), 0);
  EXPECT_EQ(texture->m_pTexture, nullptr);
  EXPECT_FALSE(texture->HasImage());
}

TEST_F(DX90Texture, AnUnsupportedDepthChangesNothing) {
  C3DTextureDX90* texture = Texture();
  EXPECT_EQ(texture->CreateTexture(2, 2, 15, kFourPixels24, nullptr), ERR_FAILED);
  EXPECT_FALSE(texture->HasImage());
  EXPECT_EQ(texture->m_pTexture, nullptr);

  ASSERT_EQ(texture->CreateTexture(2, 2, 24, kFourPixels24, nullptr), 0);
  // The same pointer afterwards shows that the depth is refused before the held texture is given
  // up; the stored size and depth must survive as well.
  IDirect3DTexture9* held = texture->m_pTexture;
  EXPECT_EQ(texture->CreateTexture(4, 4, 12, kFourPixels24, nullptr), ERR_FAILED);
  EXPECT_EQ(texture->m_pTexture, held);
  EXPECT_EQ(texture->m_nWidth, 2);
  EXPECT_EQ(texture->m_nBitsPerPixel, 24);
}

TEST_F(DX90Texture, UpdateTextureTakesOnlyFramesOfTheTexturesOwnSizeAndDepth) {
  C3DTextureDX90* texture = Texture();
  const u8 black[12] = {};
  EXPECT_EQ(texture->UpdateTexture(2, 2, 24, black), ERR_FAILED);  // no texture yet
  ASSERT_EQ(texture->CreateTexture(2, 2, 24, black, nullptr), 0);
  const std::vector<u8> before = Texels(texture);

  // Large enough for each refused size and depth: the biggest, 4 x 2 at 24 bits, needs 24 bytes.
  const u8 big[64] = {};
  struct Case {
    u16 width, height;
    u8 bits;
    const u8* pixels;
  };
  // The cases differ from the 2 x 2, 24-bit texture in width, height, both, or depth; the last
  // matches it but has no pixels, which CreateTexture accepts and UpdateTexture refuses.
  const Case refused[] = {{4, 2, 24, big}, {2, 4, 24, big}, {1, 1, 24, big}, {2, 2, 32, big}, {2, 2, 15, big},
                          {2, 2, 24, nullptr}};
  for (const Case& c : refused) {
    EXPECT_EQ(texture->UpdateTexture(c.width, c.height, c.bits, c.pixels), ERR_FAILED)
        << c.width << "x" << c.height << "x" << int(c.bits);
  }
  EXPECT_EQ(Texels(texture), before);

  // A matching frame still gets in after the refusals, and is turned upright just as CreateTexture
  // does it.
  ASSERT_EQ(texture->UpdateTexture(2, 2, 24, kFourPixels24), 0);
  EXPECT_EQ(Texels(texture), (std::vector<u8>{255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255}));
}

TEST_F(DX90Texture, OptionsChooseTheStageSamplerAndBlendStates) {
  struct Case {
    u32 options;
    u32 renderFlags;
    DWORD addressU, addressV, minFilter, magFilter;
    DWORD colorOp, colorArg2, alphaOp, alphaArg2;
    DWORD blend, destBlend;
  };
  constexpr DWORD kComplementDiffuse = D3DTA_DIFFUSE | D3DTA_COMPLEMENT;
  // Some options override others. 0x20 alone gives anisotropic magnification, but 0x28 gives point
  // and 0x420 linear. 0x200 selects current + texture * (1 - diffuse) with the alpha stage off,
  // unless 0x100 is also set or RENDER_DIRECT_COLOR is given, which modulates by the texture
  // factor instead.
  const Case cases[] = {
      {0, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_INVSRCALPHA},
      {0x1000, 0, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_INVSRCALPHA},
      {0x2001, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_INVSRCALPHA},
      {0x28, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTOP_MODULATE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_INVSRCALPHA},
      {0x20, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTOP_MODULATE,
       D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_INVSRCALPHA},
      {0x420, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_INVSRCALPHA},
      // Blending needs render flag 0x8 and option 0x40; 0x80 adds.
      {0xC0, RENDER_ALPHA_BLEND, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 1, D3DBLEND_ONE},
      {0x80, RENDER_ALPHA_BLEND, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_ONE},
      {0x200, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_MULTIPLYADD,
       kComplementDiffuse, D3DTOP_DISABLE, D3DTA_CURRENT, 0, D3DBLEND_INVSRCALPHA},
      {0x300, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, D3DTA_DIFFUSE, 0, D3DBLEND_INVSRCALPHA},
      {0x200, RENDER_DIRECT_COLOR, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR,
       D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR, 0, D3DBLEND_INVSRCALPHA},
  };
  // The cases share one device, so ApplyStage must also write the states an option leaves at their
  // usual value: 0x2001 sets a point minification filter, and the next case, 0x28, expects linear
  // again.
  for (const Case& c : cases) {
    C3DTextureDX90* texture = Texture(c.options);
    ASSERT_EQ(texture->CreateTexture(2, 2, 24, kFourPixels24, nullptr), 0);
    texture->ApplyStage(c.renderFlags, 1);
    SCOPED_TRACE(testing::Message() << std::hex << "options 0x" << c.options << " flags 0x" << c.renderFlags);
    EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSU), c.addressU);
    EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSV), c.addressV);
    EXPECT_EQ(Sampler(1, D3DSAMP_MINFILTER), c.minFilter);
    EXPECT_EQ(Sampler(1, D3DSAMP_MAGFILTER), c.magFilter);
    // The mip filter follows the magnification filter, not the minification one: with 0x2001 it is
    // linear while minification is point.
    EXPECT_EQ(Sampler(1, D3DSAMP_MIPFILTER), c.magFilter);
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), c.colorOp);
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG0), D3DTA_CURRENT);
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), c.colorArg2);
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAOP), c.alphaOp);
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG2), c.alphaArg2);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), c.blend);
    // The alpha test is switched together with blending.
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), c.blend);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    // The destination factor depends on option 0x80 even while blending is off, as the case
    // without 0x40 shows.
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.destBlend);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(Device()->GetTexture(1, &bound), D3D_OK);
    EXPECT_EQ(bound, texture->m_pTexture);
    // GetTexture adds a reference for the caller, which has to be given back or the device texture
    // would outlive its owner's Release.
    if (bound) bound->Release();
  }
  // The world's switch turns blending off for every texture.
  s->m_bAlphaBlend.bOn = 0;
  // Option 0x40 with RENDER_ALPHA_BLEND would blend if the world's switch were on.
  C3DTextureDX90* texture = Texture(0x40);
  ASSERT_EQ(texture->CreateTexture(1, 1, 32, kFourPixels24, nullptr), 0);
  texture->ApplyStage(RENDER_ALPHA_BLEND, 0);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
}

// A picture made without pixels is black at every depth: the new texture's zeros are kept
// rather than written again, except at 8 bits, whose alpha is opaque.
TEST_F(DX90Texture, APictureMadeWithoutPixelsIsBlack) {
  struct Case {
    u8 bits;
    std::vector<u8> texel;  // the colour bytes that count (an X8R8G8B8 texel's fourth is unused)
  };
  for (const Case& c : {Case{8, {0, 255}}, Case{16, {0, 0}}, Case{24, {0, 0, 0}}, Case{32, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(c.bits);
    C3DTextureDX90* texture = Texture();
    // A coloured picture comes first, so that the black one has to replace real content.
    ASSERT_EQ(texture->CreateTexture(2, 2, 24, kFourPixels24, nullptr), 0);
    ASSERT_EQ(texture->CreateTexture(3, 2, c.bits, nullptr, nullptr), 0);
    const std::vector<u8> texels = Texels(texture);
    const size_t stride = c.bits <= 16 ? 2 : 4;
    // Six texels make 12 bytes at 8 and 16 bits and 24 bytes at 24 and 32 bits.
    ASSERT_EQ(texels.size(), 6 * stride);
    for (size_t i = 0; i < texels.size(); i += stride)
      EXPECT_EQ(std::vector<u8>(texels.begin() + i, texels.begin() + i + c.texel.size()), c.texel);
  }
}

TEST_F(DX90Texture, CopyFromScreenTakesTheLastPresentedFrame) {
  C3DTextureDX90* texture = Texture();
  EXPECT_EQ(texture->CopyFromScreen(0, 1, 0, 0), ERR_FAILED);  // no texture yet
  ASSERT_EQ(texture->CreateTexture(4, 2, 32, nullptr, nullptr), 0);
  // As 0xAARRGGBB this is stored in memory as 0x99, 0x66, 0x33, 0xFF. Nothing is drawn over it, so
  // each texel of the copy has the same value whatever the window's size.
  s->m_nColorClear = 0xFF336699;
  ASSERT_EQ(engine->BeginScene(), 0);
  // The copy reads a presented frame, so the scene must be ended first.
  ASSERT_EQ(engine->EndScene(), 0);
  ASSERT_EQ(texture->CopyFromScreen(0, 0, 0, 0), 0);
  const std::vector<u8> texels = Texels(texture);
  // Without this check an empty result would pass the loop below unnoticed.
  ASSERT_EQ(texels.size(), 32u);
  for (size_t i = 0; i < texels.size(); i += 4) {
    EXPECT_EQ(std::vector<u8>(texels.begin() + i, texels.begin() + i + 4), (std::vector<u8>{0x99, 0x66, 0x33, 0xFF}));
  }
}

}  // namespace
