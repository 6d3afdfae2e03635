/*
 * Tests OpenGL textures on a live context, either by drawing with them and comparing pixels read
 * back or by asking OpenGL for the state they set. Textures come from the fixture's Texture() or
 * from the engine directly, and the table-driven tests release theirs at the end of each row.
 * Texture environment and coordinate generation belong to the active texture unit, not to the
 * texture, so the order of ApplyStage and the state reads matters. The drawing tests call
 * BeginScene before their first Render.
 */
#include "Orvane3D_GL/3DTexture_GL.h"

#include <cstdlib>

#include "GlFixture.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

using GlTexture = GlTest;

GLint GlInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Leaves the texture bound on whichever unit is active, so a call between ApplyStage and a draw
// changes what that unit shows.
GLint Parameter(C3DTexture* texture, GLenum name) {
  glBindTexture(GL_TEXTURE_2D, static_cast<C3DTexture_GL*>(texture)->m_nGLTexture);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// A level that was never defined reports width 0 here instead of raising an error, which lets a
// test find out whether a mipmap chain exists.
GLint LevelParameter(C3DTexture* texture, GLint level, GLenum name) {
  glBindTexture(GL_TEXTURE_2D, static_cast<C3DTexture_GL*>(texture)->m_nGLTexture);
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  return value;
}

// Answers for the active texture unit only: after ApplyStage(flags, 1) it reads unit 1.
GLint Environment(GLenum name) {
  GLint value = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
  return value;
}

// Each channel within 2 of the expected colour (blending rounds).
void ExpectNear(Rgb seen, Rgb expected) {
  // Both channels become int before the subtraction, because Rgb is unsigned and a darker pixel
  // would wrap to a huge difference.
  for (int shift : {16, 8, 0}) {
    EXPECT_LE(std::abs(static_cast<int>((seen >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)), 2)
        << std::hex << seen << " expected " << expected;
  }
}

// Four texels, rows bottom-up: red, green at the bottom; blue, white at the top.
constexpr u8 kFourTexels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

TEST_F(GlTexture, QuadsShowTheImageWithItsFirstRowAtTheBottom) {
  C3DTexture* texture = Texture(2, 2, 24, kFourTexels);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(engine->BeginScene(), 0);
  // ScreenQuad puts v = 0 at the top of the screen, yet the first image row is expected at the
  // bottom. Pixel(16, 16), counted from the top, must therefore show blue, the first texel of the
  // second row.
  C3DObject* quad = ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0);
  quad->SetTexture(texture, 0);
  quad->Render();
  EXPECT_EQ(Pixel(16, 16), 0x0000FFu);
  EXPECT_EQ(Pixel(48, 16), 0xFFFFFFu);
  EXPECT_EQ(Pixel(16, 48), 0xFF0000u);
  EXPECT_EQ(Pixel(48, 48), 0x00FF00u);

  // A video frame replaces the lower-left texels.
  const u8 black[3] = {0, 0, 0};
  EXPECT_EQ(texture->UpdateTexture(1, 1, 24, black), 0);
  quad->Render();
  EXPECT_EQ(Pixel(16, 48), 0x000000u);
  // The right-hand texel of the same row keeps its green, so the 1 x 1 update touched one texel
  // and not a whole row.
  EXPECT_EQ(Pixel(48, 48), 0x00FF00u);
  // Areas larger than the image, other depths and missing pixels are refused.
  EXPECT_EQ(texture->UpdateTexture(4, 1, 24, kFourTexels), ERR_FAILED);
  // Each refused call differs from the accepted one in what is being tested: width 4 on a 2 wide
  // image, 12 bits, or null pixels. The 4 x 1 call would need 4 * 3 = 12 bytes, just what
  // kFourTexels holds.
  EXPECT_EQ(texture->UpdateTexture(1, 1, 12, black), ERR_FAILED);
  EXPECT_EQ(texture->UpdateTexture(1, 1, 24, nullptr), ERR_FAILED);
}

TEST_F(GlTexture, OptionsChooseFiltersAndCreationFlagsTheMipmaps) {
  struct Case {
    u32 flags, options;
    GLint minFilter, magFilter;
    bool mipmaps;
  };
  // Option 0x4 alone gives trilinear filtering; adding 0x400 or 0x2 brings back plain GL_LINEAR,
  // and adding 0x1 makes it GL_NEAREST. In the last row the two 0x8 are unrelated: as a creation
  // flag it leaves the mipmaps out, as an option it makes magnification nearest.
  const Case cases[] = {{0, 0, GL_LINEAR, GL_LINEAR, true},
                        {0, 0x4, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
                        {0, 0x404, GL_LINEAR, GL_LINEAR, true},
                        {0, 0x6, GL_LINEAR, GL_LINEAR, true},
                        {0, 0x5, GL_NEAREST, GL_LINEAR, true},
                        {0x8, 0x8, GL_LINEAR, GL_NEAREST, false}};
  u8 pixels[4 * 4 * 3] = {};
  for (const Case& c : cases) {
    C3DTexture* texture = Texture(4, 4, 24, pixels, c.flags, c.options);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_MIN_FILTER), c.minFilter) << c.options;
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_MAG_FILTER), c.magFilter) << c.options;
    // The chain of a 4 x 4 image is 4, 2, 1, so level 2 is one texel wide when mipmaps were built
    // and 0 wide when they were not.
    EXPECT_EQ(LevelParameter(texture, 2, GL_TEXTURE_WIDTH) == 1, c.mipmaps) << c.options;
    engine->ReleaseTexture(texture, 1);
  }
}

TEST_F(GlTexture, DepthsChooseTheFormatAndOthersAreRefused) {
  struct Case {
    u8 bits;
    u32 options;
    GLint internalFormat;
  };
  // The component counts 1 to 4 are OpenGL's oldest internal formats.
  const Case cases[] = {{8, 0, 1}, {8, 0x40, GL_ALPHA8}, {16, 0, 2}, {24, 0, 3}, {32, 0, 4}};
  // Sized for the deepest case, 2 * 2 texels of 4 bytes; the shallower formats use only the start
  // of it.
  u8 pixels[2 * 2 * 4] = {};
  for (const Case& c : cases) {
    C3DTexture* texture = Texture(2, 2, c.bits, pixels, 0x8, c.options);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat) << int(c.bits);
    EXPECT_EQ(texture->m_nBitsPerPixel, c.bits);
    engine->ReleaseTexture(texture, 1);
  }
  // Made without the Texture() helper, which releases the object and returns null on failure: the
  // checks below need the object after a refused image.
  C3DTexture* texture = engine->CreateTexture(0x8, 0);
  EXPECT_EQ(texture->CreateTexture(2, 2, 12, pixels, nullptr), ERR_FAILED);
  EXPECT_FALSE(texture->HasImage());
  EXPECT_EQ(static_cast<C3DTexture_GL*>(texture)->m_nGLTexture, 0u);
  // Made twice directly: the first texture object goes.
  ASSERT_EQ(texture->CreateTexture(2, 2, 24, pixels, nullptr), 0);
  const GLuint first = static_cast<C3DTexture_GL*>(texture)->m_nGLTexture;
  // Null pixels are accepted here, unlike in UpdateTexture: the image gets its storage without
  // content.
  ASSERT_EQ(texture->CreateTexture(2, 2, 24, nullptr, nullptr), 0);
  // OpenGL may hand the deleted name out again, so glIsTexture(first) can be true for the new
  // texture. The check fails only when the old name lives on beside a different new one.
  EXPECT_FALSE(glIsTexture(first) && first != static_cast<C3DTexture_GL*>(texture)->m_nGLTexture);
  EXPECT_EQ(engine->ReleaseTexture(texture, 1), 0);
}

TEST_F(GlTexture, StagesSetBlendingWrapAndTheTextureEnvironment) {
  struct Case {
    u32 options, renderFlags;
    u8 alphaBlend;
    bool blending;
    GLint environment, destination, wrapS;
  };
  // Blending needs option 0x40, RENDER_ALPHA_BLEND and the world's alpha switch together; the
  // second and third rows each take one away. Option 0x80 turns the destination factor into
  // GL_ONE, and the row after it expects the usual factor again although it does not blend. 0x1300
  // differs from the last row by 0x100 and 0x1000, which bring GL_REPLACE and the repeat in S.
  const Case cases[] = {{0x40, RENDER_ALPHA_BLEND, 1, true, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA, GL_CLAMP_TO_EDGE},
                        {0x0, RENDER_ALPHA_BLEND, 1, false, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA, GL_CLAMP_TO_EDGE},
                        {0x40, RENDER_ALPHA_BLEND, 0, false, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA, GL_CLAMP_TO_EDGE},
                        {0xC0, RENDER_ALPHA_BLEND, 1, true, GL_MODULATE, GL_ONE, GL_CLAMP_TO_EDGE},
                        {0x1300, 0, 1, false, GL_REPLACE, GL_ONE_MINUS_SRC_ALPHA, GL_REPEAT},
                        {0x200, 0, 1, false, GL_COMBINE_ARB, GL_ONE_MINUS_SRC_ALPHA, GL_CLAMP_TO_EDGE}};
  u8 pixels[2 * 2 * 3] = {};
  for (const Case& c : cases) {
    s->m_bAlphaBlend.bOn = c.alphaBlend;
    C3DTexture* texture = Texture(2, 2, 24, pixels, 0x8, c.options);
    texture->ApplyStage(c.renderFlags, 1);
    // ApplyStage must leave unit 1 active, since the per-unit queries below would otherwise
    // describe unit 0.
    EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blending) << std::hex << c.options;
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.blending) << std::hex << c.options;
    EXPECT_EQ(GlInteger(GL_BLEND_DST), c.destination) << std::hex << c.options;
    EXPECT_EQ(Environment(GL_TEXTURE_ENV_MODE), c.environment) << std::hex << c.options;
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_WRAP_S), c.wrapS) << std::hex << c.options;
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    engine->ReleaseTexture(texture, 1);
  }
  // Reads what the last row (0x200) left on unit 1. The environment outlives the released texture,
  // so a row that sets GL_COMBINE_ARB this way has to stay last.
  EXPECT_EQ(Environment(GL_COMBINE_RGB_ARB), GL_INTERPOLATE_ARB);
  EXPECT_EQ(Environment(GL_SOURCE2_RGB_ARB), GL_PRIMARY_COLOR_ARB);
}

TEST_F(GlTexture, ProjectiveTexturesLeaveTheModelViewMatrixAlone) {
  u8 pixels[2 * 2 * 3] = {};
  s->m_aLights[0].fPosX = 100.0f;
  s->m_aLights[0].fPosY = 50.0f;
  C3DTexture* texture = Texture(2, 2, 24, pixels, 0x8, 0x400);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A matrix other than identity makes both a reset and a stray multiplication visible. OpenGL
  // stores it by columns, so the translation (1, 2, 3) sits in elements 12 to 14.
  glTranslatef(1.0f, 2.0f, 3.0f);
  texture->ApplyStage(0, 0);
  GLfloat modelView[16] = {};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  EXPECT_EQ(modelView[12], 1.0f);
  EXPECT_EQ(modelView[14], 3.0f);
  // The matrix mode has to come back too, or the caller's next matrix call would change the wrong
  // matrix.
  EXPECT_EQ(GlInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  for (GLenum generation : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    EXPECT_TRUE(glIsEnabled(generation));
  EXPECT_EQ(Environment(GL_TEXTURE_ENV_MODE), GL_MODULATE);
  // Another texture on the unit switches the generation off again.
  C3DTexture* plain = Texture(2, 2, 24, pixels);
  plain->ApplyStage(0, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
}

TEST_F(GlTexture, AlphaBlendingMixesAndTheAlphaTestDiscards) {
  ASSERT_EQ(engine->BeginScene(), 0);
  C3DObject* background = ScreenQuad(0, 0, 64, 64, 0xFFFF0000, 0);
  background->Render();
  // Half-transparent blue over red, by the vertex colour.
  C3DObject* blended = ScreenQuad(0, 0, 32, 64, 0x800000FF, RENDER_ALPHA_BLEND);
  blended->Render();
  // Alpha 0x80 is 128 / 255, about 0.502: red keeps 255 * 0.498 = 127 (0x7F) and blue adds 255 *
  // 0.502 = 128 (0x80).
  ExpectNear(Pixel(16, 32), 0x7F0080);

  // A texture whose right texel column has alpha 100: discarded by a test of alpha > 128,
  // whatever blending would make of it.
  const u8 texels[2 * 2 * 4] = {0, 255, 0, 255, 0, 255, 0, 100, 0, 255, 0, 255, 0, 255, 0, 100};
  // 0x49 is the fixture's default 0x9 plus 0x40, the option that lets a stage blend and alpha
  // test.
  C3DTexture* texture = Texture(2, 2, 32, texels, 0x8, 0x49);
  engine->SetAlphaFunc(4, 128);
  C3DObject* tested = ScreenQuad(32, 0, 64, 64, 0xFFFFFFFF, RENDER_ALPHA_BLEND | RENDER_TEXTURE_STAGE0);
  tested->SetTexture(texture, 0);
  tested->Render();
  // The quad covers x = 32 to 64, so each texel is 16 pixels wide: x = 40 falls on alpha 255 and x
  // = 56 on alpha 100. Had the latter been blended, it would be about 0x9B6400 and not the
  // untouched red.
  EXPECT_EQ(Pixel(40, 32), 0x00FF00u);
  EXPECT_EQ(Pixel(56, 32), 0xFF0000u);
}

TEST_F(GlTexture, ScreenCopiesTakeTheWindowIntoAPowerOfTwoImage) {
  ASSERT_EQ(engine->BeginScene(), 0);
  ScreenQuad(0, 0, 32, 64, 0xFFFF0000, 0)->Render();
  ScreenQuad(32, 0, 64, 64, 0xFF0000FF, 0)->Render();
  C3DTexture* midFrame = Texture(1, 1, 24, kFourTexels);
  ASSERT_EQ(midFrame->CopyFromScreen(0, 1, 0, 0), 0);
  ASSERT_EQ(engine->EndScene(), 0);
  // After the frame was presented the copy reads the presented frame.
  C3DTexture* presented = Texture(1, 1, 24, kFourTexels);
  ASSERT_EQ(presented->CopyFromScreen(0, 1, 0, 0), 0);
  // The image was created 1 x 1; the copy gave it the size of the 64 x 64 window, which is a power
  // of two already.
  EXPECT_EQ(LevelParameter(presented, 0, GL_TEXTURE_WIDTH), 64);
  EXPECT_EQ(LevelParameter(presented, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  EXPECT_EQ(presented->m_nWidth, 1);  // the size fields stay

  // Both copies must show the same halves, red left and blue right, whether they were taken before
  // or after EndScene.
  for (C3DTexture* copy : {midFrame, presented}) {
    ASSERT_EQ(engine->BeginScene(), 0);
    C3DObject* quad = ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF, RENDER_TEXTURE_STAGE0);
    quad->SetTexture(copy, 0);
    quad->Render();
    EXPECT_EQ(Pixel(16, 32), 0xFF0000u) << (copy == presented ? "presented" : "mid-frame");
    EXPECT_EQ(Pixel(48, 32), 0x0000FFu) << (copy == presented ? "presented" : "mid-frame");
  }

  struct Case {
    u16 width, height;
    u32 orientation;
    GLint textureWidth, textureHeight;
  };
  // Each side is rounded up to a power of two: 800 and 600 both give 1024, 100 gives 128 and 60
  // gives 64. Orientation 3 swaps the sides. The window itself stays 64 x 64, so only the sizes
  // and the format are checked, not the pixels.
  const Case cases[] = {{800, 600, 1, 1024, 1024}, {100, 60, 1, 128, 64}, {100, 60, 3, 64, 128}};
  for (const Case& c : cases) {
    s->m_nRealWidth = c.width;
    s->m_nRealHeight = c.height;
    s->m_nOrientation = c.orientation;
    C3DTexture* copy = Texture(1, 1, 24, kFourTexels);
    ASSERT_EQ(copy->CopyFromScreen(0, 1, 1, 0), 0);
    EXPECT_EQ(LevelParameter(copy, 0, GL_TEXTURE_WIDTH), c.textureWidth);
    EXPECT_EQ(LevelParameter(copy, 0, GL_TEXTURE_HEIGHT), c.textureHeight);
    EXPECT_EQ(LevelParameter(copy, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE);
  }
}

}  // namespace
