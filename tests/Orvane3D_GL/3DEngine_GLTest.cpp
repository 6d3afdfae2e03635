/*
 * Calls the OpenGL engine's methods and then asks OpenGL itself what came of them, through its
 * state queries and through pixels read back from the frame. Version parsing needs no window, and
 * the refusal of bad windows runs on a fake platform. The remaining tests take a loaded engine,
 * its window and the shared world data from the GlTest fixture. One of them gives the fixture's
 * engine and window back and puts new ones in the same members, so the fixture's later steps work
 * on the replacements.
 */
#include "Orvane3D_GL/3DEngine_GL.h"

#include <iterator>
#include <typeinfo>

#include <SDL.h>

#include "GlFixture.h"
#include "X11Visuals.h"
#include "Orvane3D_GL/3DObjectKinds_GL.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

using GlEngine = GlTest;

// A query OpenGL rejects writes nothing, so it reads as 0 here.
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

TEST(GlEngineVersion, ReadsMajorAndMinorAtTheStart) {
  struct Case {
    const char* version;
    u8 is14;
  };
  // The minor number is read as a whole number: "1.10 x" is minor 10 and passes, while "1.3.1"
  // stops short of 4. A major above 1 passes whatever follows it, and a text that does not start
  // with a number counts as too old, as do null and the empty text.
  const Case cases[] = {{"1.4.0", 1}, {"2.1", 1},     {"1.3.1", 0},   {"", 0},
                        {nullptr, 0}, {"1.10 x", 1}, {"4.5 (Compatibility Profile) Mesa 22.3.6", 1},
                        {"Mesa", 0}};
  for (const Case& c : cases) EXPECT_EQ(C3DEngine_GL::IsVersion14(c.version), c.is14) << (c.version ? c.version : "null");
}

TEST(GlEngineLoad, RefusesAMissingWindowAndOneWithoutOpenGL) {
  PlatformFake::Install();
  CWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  auto* engine = new C3DEngine_GL(s);
  // The constructor alone publishes the device in the shared data, before any Load; by the end of
  // the test, after Release and delete, the pointer has to be null again.
  EXPECT_EQ(s->m_p3DDevice, &engine->m_device);
  EXPECT_EQ(engine->Load(nullptr), ERR_FAILED);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_NO_WINDOW));

  WNDCLASSW wc{};
  wc.lpfnWndProc = GlTestWindowProc;
  wc.lpszClassName = u"FakeGlClass";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(engine->Load(window), ERR_FAILED);  // the test platform's windows have no pixel format
  // A failed Load leaves no context behind, and Release still has to succeed on such an engine.
  EXPECT_EQ(engine->m_device.hGLRC, nullptr);
  EXPECT_EQ(engine->Release(), 0);
  delete engine;
  EXPECT_EQ(s->m_p3DDevice, nullptr);
  PlatformFake::Uninstall();
}

TEST_F(GlEngine, LoadRecordsTheCapabilitiesOfTheContext) {
  EXPECT_NE(engine->m_device.hGLRC, nullptr);
  EXPECT_EQ(engine->m_device.m_bGLVersion14, 1);
  EXPECT_EQ(engine->m_device.m_bGLMultitexture, 1);
  // The support queries answer with a result code, not a boolean: 0 means supported, ERR_FAILED
  // means not.
  EXPECT_EQ(engine->IsShaderSupported(), 0);
  EXPECT_EQ(engine->IsStencilShadowSupported(), 0);
  EXPECT_GE(Integer(GL_STENCIL_BITS), 8);
  EXPECT_GE(s->m_nMaxTextureWidth, 1024u);
  // n & (n - 1) is 0 just for powers of two: 1024 & 1023 is 0, but 1536 & 1535 is 1024. The line
  // above rules out 0, which would pass too.
  EXPECT_EQ(s->m_nMaxTextureWidth & (s->m_nMaxTextureWidth - 1), 0u);
  EXPECT_EQ(engine->IsDefaultShaderSupported(), ERR_FAILED);
}

// Shadows are drawn into the frame buffer object: its stencil decides, not the window's, even
// when the window has none.
TEST_F(GlEngine, StencilShadowSupportFollowsTheFrameBufferDrawnInto) {
  const std::string visual = VisualWithoutStencil();
  if (visual.empty()) GTEST_SKIP() << "the display has no visual without stencil";
  // The context was made for this window, so the engine goes before the window does, and the
  // world's pointer is cleared so it does not name a deleted engine.
  engine->Release();
  delete engine;
  engine = nullptr;
  world.m_p3DEngine = nullptr;
  DestroyWindow(window);
  // X fixes a window's visual when the window is made, and the context's format when that is made.
  setenv("SDL_VIDEO_X11_WINDOW_VISUALID", visual.c_str(), 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  window = OpenWindow();
  unsetenv("SDL_VIDEO_X11_WINDOW_VISUALID");
  engine = new C3DEngine_GL(s);
  world.m_p3DEngine = engine;
  // The result is kept rather than asserted at once: an ASSERT leaves the test, and the SDL
  // attribute, which holds for the whole process, would then stay at 0 stencil bits for later
  // windows.
  const i32 loaded = window ? engine->Load(window) : ERR_FAILED;
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  ASSERT_EQ(loaded, 0);
  ASSERT_NE(engine->m_device.frame.nFrame, 0u);
  // GL_STENCIL_BITS describes the frame buffer bound at the moment, and 0 is the window's own. The
  // engine's frame is bound again below before its support is asked.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(Integer(GL_STENCIL_BITS), 0);
  glBindFramebuffer(GL_FRAMEBUFFER, engine->m_device.frame.nFrame);
  EXPECT_GE(Integer(GL_STENCIL_BITS), 8);
  EXPECT_EQ(engine->IsStencilShadowSupported(), ERR_OK);
}

// The blend rows give the factors of the Direct3D 9 renderer's table, as source and as
// destination, and each setter changes only its own factor.
TEST_F(GlEngine, BlendRowsGiveTheDirect3D9FactorsOnTheirOwnSide) {
  // The row number is the index here. Factors repeat, with rows 0 and 3 both GL_ONE and rows 1 and
  // 2 both GL_ZERO, so a row cannot be found back from its factor.
  const GLenum rows[] = {GL_ONE,           GL_ZERO,           GL_ZERO,
                         GL_ONE,           GL_SRC_COLOR,      GL_SRC_ALPHA,
                         GL_DST_COLOR,     GL_DST_ALPHA,      GL_ONE_MINUS_SRC_COLOR,
                         GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                         GL_SRC_ALPHA_SATURATE};
  for (u32 row = 0; row < std::size(rows); ++row) {
    // No row uses these two constant factors, so a side that still shows one was not touched by
    // the setter.
    glBlendFunc(GL_CONSTANT_COLOR, GL_CONSTANT_ALPHA);
    engine->SetSrcBlend(row);
    EXPECT_EQ(Integer(GL_BLEND_SRC), static_cast<GLint>(rows[row])) << row;
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_CONSTANT_ALPHA) << row;
    engine->SetDestBlend(row);
    EXPECT_EQ(Integer(GL_BLEND_SRC), static_cast<GLint>(rows[row])) << row;
    EXPECT_EQ(Integer(GL_BLEND_DST), static_cast<GLint>(rows[row])) << row;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << row;
  }
  // Beyond the table nothing changes.
  engine->SetSrcBlend(13);
  // The table has rows 0 to 12, so 13 is the first number outside and 0xFFFFFFFF the last. Both
  // sides must still hold row 12 from the loop's final pass.
  engine->SetDestBlend(0xFFFFFFFF);
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA_SATURATE);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_SRC_ALPHA_SATURATE);
}

// The highlight pass restores blending with source row 0 and destination row 1, and what is
// drawn next must cover the frame as if blending were off.
TEST_F(GlEngine, SourceRowZeroAndDestinationRowOneDrawOpaque) {
  // Blue below and a red of alpha 0.25 on top tell the factors apart: one times source plus zero
  // times destination is pure red. Scaling by source alpha would give a red of about 0x40, and
  // keeping the destination would give 0xFF00FF.
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  engine->SetSrcBlend(0);
  engine->SetDestBlend(1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  // With both matrices at identity the vertices are clip coordinates, so -1 to 1 covers the whole
  // viewport.
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
  glBegin(GL_QUADS);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glVertex2f(1.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  EXPECT_EQ(Pixel(kSize / 2, kSize / 2), 0xFF0000u);
}

TEST_F(GlEngine, CompareIndexesMapOntoOpenGLFunctions) {
  // OpenGL numbers its compare functions in sequence from GL_NEVER, so index 1 is GL_LESS, 4 is
  // GL_GREATER and 7 is GL_ALWAYS.
  for (u32 i = 0; i < 8; ++i) {
    engine->SetDepthFunc(i);
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), static_cast<GLint>(GL_NEVER + i)) << i;
  }
  // Index 8 is past the last function; GL_ALWAYS is what index 7 left in the loop.
  engine->SetDepthFunc(8);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_ALWAYS);
  engine->SetAlphaFunc(4, 128);
  EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
  GLfloat reference = 0.0f;
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  // The byte is divided by 255: 128 / 255 = 0.50196. Dividing by 256 would give 0.5, outside the
  // tolerance.
  EXPECT_NEAR(reference, 0.50196f, 1e-4f);
}

TEST_F(GlEngine, ColorWriteMaskTakesAlphaFirst) {
  // The order is alpha, red, green, blue, so this call opens red and blue only.
  engine->SetColorWriteMask(0, 1, 0, 1);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(mask[0], GL_TRUE);   // red
  EXPECT_EQ(mask[1], GL_FALSE);  // green
  EXPECT_EQ(mask[2], GL_TRUE);   // blue
  EXPECT_EQ(mask[3], GL_FALSE);  // alpha
  // The mask limits glClear as well as drawing, so it is opened again before the test ends.
  engine->SetColorWriteMask(1, 1, 1, 1);
}

TEST_F(GlEngine, FramesClearToTheWorldColourAndClearBuffersClearsWhatIsAsked) {
  s->m_nColorClear = 0xFF336699;
  ASSERT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(Pixel(10, 10), 0x336699u);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);

  // These clear values differ from the frame's, so each buffer shows whether it was cleared again.
  // The arguments (1, 0, 1) ask for colour and stencil but not depth: depth must stay 1.0 and not
  // become 0.25.
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(0.25);
  glClearStencil(5);
  EXPECT_EQ(engine->ClearBuffers(1, 0, 1), 0);
  GLfloat depth = 0.0f;
  GLubyte stencil = 0;
  glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(stencil, 5);
  EXPECT_FLOAT_EQ(depth, 1.0f);  // the depth kept the frame's clear
  glClearStencil(0);
  glClearDepth(1.0);
  EXPECT_EQ(engine->EndScene(), 0);
}

TEST_F(GlEngine, DirectionalLightsArePlacedByTheirNormalisedPosition) {
  LightInfo& light = s->m_aLights[1];
  light = LightInfo{};
  light.bEnabled = 1;
  light.nType = 0;
  light.fPosX = -5000.0f;
  light.fPosZ = -2000.0f;
  light.fDiffuse = 0.5f;
  // OpenGL transforms a light position by the model-view matrix current at the call, so identity
  // is needed to read back the same numbers.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ASSERT_EQ(engine->LightInit(1), 0);
  GLfloat position[4] = {};
  glGetLightfv(GL_LIGHT1, GL_POSITION, position);
  // The length of (-5000, 0, -2000) is about 5385, which gives -0.928 and -0.371. The fourth
  // component 0 makes the light directional, and the normalised direction is also written back
  // into the light's record.
  EXPECT_NEAR(position[0], -0.928f, 1e-3f);
  EXPECT_NEAR(position[1], 0.0f, 1e-6f);
  EXPECT_NEAR(position[2], -0.371f, 1e-3f);
  EXPECT_EQ(position[3], 0.0f);
  EXPECT_NEAR(light.fDirX, -0.928f, 1e-3f);
  GLfloat diffuse[4] = {};
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

  light.bEnabled = 0;
  EXPECT_EQ(engine->LightInit(1), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EXPECT_EQ(engine->LightInit(2), ERR_FAILED);
}

TEST_F(GlEngine, ObjectsTakeTheClassOfTheirFirstKindBit) {
  struct Case {
    u32 creationFlags;
    const std::type_info& kind;
  };
  // The lowest kind bit wins: 0x12 holds 0x2 and 0x10 and becomes a normal object, 0x18 holds 0x8
  // and 0x10 and becomes a point sprite. The screen bit 0x10 decides only when none of the lower
  // ones is set.
  const Case cases[] = {{0x12, typeid(C3DObjectNormal_GL)},
                        {0x4, typeid(C3DObjectMultiTextures_GL)},
                        {0x18, typeid(C3DObjectPointSprite_GL)},
                        {0x10, typeid(C3DObjectScreen_GL)}};
  for (const Case& c : cases) {
    C3DObject* object = engine->CreateObject(c.creationFlags, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(typeid(*object), c.kind) << c.creationFlags;
    EXPECT_EQ(engine->ReleaseObject(object), 0);
  }
  // 0x20000 has none of the kind bits above, so no class fits and no object is made.
  EXPECT_EQ(engine->CreateObject(0x20000, 0), nullptr);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_TEXTURE_CREATE));
  EXPECT_EQ(engine->CreateObjectIndex(4, 3), nullptr);
}

}  // namespace
