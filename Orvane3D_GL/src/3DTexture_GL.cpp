/*
 * Keeps one 2D texture object in GL: it creates it from pixels, replaces part of it, sets it up on
 * a texture unit and fills it from the screen. CreateTexture turns m_nOptions into filters and an
 * upload format, while ApplyStage reads the same options at each use for blending, wrapping, the
 * texture environment and projective coordinates. UpdateTexture and CopyFromScreen need the object
 * that CreateTexture made and fail while m_nGLTexture is zero.
 */
#include "Orvane3D_GL/3DTexture_GL.h"

#include <algorithm>

#include "GL.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

constexpr u32 kOptionNearestMin = 0x1;
constexpr u32 kOptionNoMipmapFilter = 0x2;
constexpr u32 kOptionMipmapFilter = 0x4;
constexpr u32 kOptionNearestMag = 0x8;
constexpr u32 kOptionAlphaBlend = 0x40;
constexpr u32 kOptionAdditive = 0x80;
constexpr u32 kOptionReplace = 0x100;
constexpr u32 kOptionInterpolate = 0x200;
constexpr u32 kOptionProjective = 0x400;
constexpr u32 kOptionRepeatS = 0x1000;
constexpr u32 kOptionRepeatT = 0x2000;
// A bit of m_nCreationFlags, not of m_nOptions, where the same value means kOptionNearestMag.
constexpr u32 kFlagSingleLevel = 0x8;

// The internal formats 1 to 4 used below are GL's old component counts, which leave the exact
// storage to the driver.
struct PixelFormat {
  GLenum format;
  GLint internalFormat;
};

// The upload formats of a pixel depth; false for a depth outside the table.
bool FormatOf(u8 bitsPerPixel, u32 options, PixelFormat* out) {
  switch (bitsPerPixel) {
    // The alpha option decides whether 8-bit pixels become alpha or luminance, so it has to be set
    // before CreateTexture; setting it later does not change the stored format.
    case 8:
      *out = options & kOptionAlphaBlend ? PixelFormat{GL_ALPHA, GL_ALPHA8} : PixelFormat{GL_LUMINANCE, 1};
      return true;
    case 16: *out = {GL_LUMINANCE_ALPHA, 2}; return true;
    case 24: *out = {GL_RGB, 3}; return true;
    case 32: *out = {GL_RGBA, 4}; return true;
    default: return false;
  }
}

// The eye planes of the projective texture (s, t, r, q), in the first light's view.
constexpr GLfloat kProjectivePlanes[4][4] = {
    {-0.97831f, -0.46783715f, -0.72879684f, 1603.1221f},
    {-0.92340457f, -0.04189157f, 0.92340457f, 1603.1221f},
    {-0.24951814f, -0.935693f, 0.24951814f, 3205.3083f},
    {-0.24951315f, -0.9356743f, 0.24951315f, 3206.2441f},
};
// Both tables run parallel to the rows of kProjectivePlanes; ApplyProjective walks all three with
// one index.
constexpr GLenum kCoordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
constexpr GLenum kGenerations[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};

void ModulateEnvironment() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
}

}  // namespace

C3DTexture_GL::~C3DTexture_GL() { DeleteTextureObject(); }

GLDeviceBlock* C3DTexture_GL::Device() const { return DeviceGL(m_pSharedInfos); }

void C3DTexture_GL::DeleteTextureObject() {
  if (m_nGLTexture) {
    const GLuint name = m_nGLTexture;
    glDeleteTextures(1, &name);
  }
  m_nGLTexture = 0;
}

i32 C3DTexture_GL::Release() {
  if (C3DTexture::Release() < 0) return ERR_FAILED;
  DeleteTextureObject();
  return ERR_OK;
}

// The argument is ignored: the texture goes to whichever unit is active.
void C3DTexture_GL::Bind(u32) { glBindTexture(GL_TEXTURE_2D, m_nGLTexture); }

i32 C3DTexture_GL::CreateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, const wchar* name) {
  PixelFormat format;
  // Tested before anything is deleted, so an unsupported depth leaves the present texture
  // untouched.
  if (!FormatOf(bitsPerPixel, m_nOptions, &format)) return ERR_FAILED;
  // A direct second call must not leave the first texture object behind.
  DeleteTextureObject();
  m_nBitsPerPixel = bitsPerPixel;
  m_nWidth = width;
  m_nHeight = height;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  m_nGLTexture = texture;
  if (!texture) return ERR_FAILED;
  glBindTexture(GL_TEXTURE_2D, texture);

  const u32 o = m_nOptions;
  GLint minFilter = GL_LINEAR;
  // Nearest wins over the mipmap bits, and the no-mipmap bit over the mipmap bit: options 0x5 give
  // GL_NEAREST, 0x6 GL_LINEAR, 0x4 GL_LINEAR_MIPMAP_LINEAR, and 0x404 GL_LINEAR because of the
  // projective bit.
  if (o & kOptionNearestMin) {
    minFilter = GL_NEAREST;
  } else if (!(o & kOptionNoMipmapFilter) && (o & kOptionMipmapFilter)) {
    minFilter = o & kOptionProjective ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o & kOptionNearestMag ? GL_NEAREST : GL_LINEAR);

  // No pixels make a black image (the mipmap builder needs a source).
  u8* black = nullptr;
  if (!pixels) {
    // The extra pixel keeps the request above zero when a side is 0. The cast to size_t comes
    // first because 65535 x 65535 would overflow an int.
    black = static_cast<u8*>(UTILS_CALLOC(static_cast<size_t>(width) * height + 1, bitsPerPixel / 8u));
    if (!black) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    pixels = black;
  }
  i32 result = ERR_OK;
  if (m_nCreationFlags & kFlagSingleLevel) {
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    // Empties GL's queue of earlier errors, so that the check after the upload does not blame this
    // texture for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, width, height, 0, format.format, GL_UNSIGNED_BYTE, pixels);
    if (glGetError() == GL_OUT_OF_MEMORY) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      result = ERR_OUT_OF_MEMORY;
    }
  } else if (gluBuild2DMipmaps(GL_TEXTURE_2D, format.internalFormat, width, height, format.format, GL_UNSIGNED_BYTE,
                               pixels) != 0) {
    Release();
    result = ERR_FAILED;
  }
  UTILS_FREE(black);
  if (result < 0) return result;
  return C3DTexture::CreateTexture(width, height, bitsPerPixel, pixels, name);
}

// Writes level 0 only, from its first corner. The depth may differ from the one at creation, as GL
// converts the pixels to the stored format.
i32 C3DTexture_GL::UpdateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels) {
  PixelFormat format;
  if (!FormatOf(bitsPerPixel, m_nOptions, &format)) return ERR_FAILED;
  // The caller's buffer is read for width x height pixels: refused when they do not fit.
  if (!m_nGLTexture || !pixels || width > m_nWidth || height > m_nHeight) return ERR_FAILED;
  SetCapability(Device(), GL_TEXTURE_2D, true);
  glBindTexture(GL_TEXTURE_2D, m_nGLTexture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format.format, GL_UNSIGNED_BYTE, pixels);
  return ERR_OK;
}

// ---- Stages ----------------------------------------------------------------------------------

void C3DTexture_GL::ApplyStage(u32 renderFlags, u32 stage) {
  const u32 o = m_nOptions;
  GLDeviceBlock* device = Device();
  // All three conditions are needed: options 0x80 alone choose the additive factor below, but
  // blending stays off without 0x40. Blending and alpha test belong to the context, not to a unit,
  // so with several stages the last call decides.
  const bool blend = m_pSharedInfos->m_bAlphaBlend.bOn && (renderFlags & RENDER_ALPHA_BLEND) && (o & kOptionAlphaBlend);
  SetCapability(device, GL_BLEND, blend);
  SetCapability(device, GL_ALPHA_TEST, blend);
  glBlendFunc(GL_SRC_ALPHA, o & kOptionAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  // Must come before the lines below: texture enable, binding, coordinate generation and
  // environment all act on the active unit. The unit stays active on return.
  ActiveUnit(device, stage);
  SetCapability(device, GL_TEXTURE_2D, true);
  glBindTexture(GL_TEXTURE_2D, m_nGLTexture);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, o & kOptionRepeatS ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, o & kOptionRepeatT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  // A projective texture used earlier on this unit leaves its generators on; ApplyProjective turns
  // them on again when needed.
  for (GLenum generation : kGenerations) SetCapability(device, generation, false);
  // The first matching option wins, so 0x300 replaces and does not interpolate.
  if (o & kOptionReplace) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  } else if (o & kOptionInterpolate) {
    // previous x vertex colour + texture x (1 - vertex colour), per component.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    // With a previous colour of 0.8, a texture of 0.4 and a vertex colour of 0.25 the result is
    // 0.8 x 0.25 + 0.4 x 0.75 = 0.5.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_COLOR);
  } else if (o & kOptionProjective) {
    ApplyProjective();
  } else {
    ModulateEnvironment();
  }
}

// The eye planes are given under the first light's look-at transform, which is built on a
// pushed model-view matrix and popped again: the object goes on drawing with its own matrix.
void C3DTexture_GL::ApplyProjective() {
  const LightInfo& light = m_pSharedInfos->m_aLights[0];
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // GL transforms an eye plane by the inverse of the model-view matrix current when glTexGenfv is
  // called, so the look-at must be loaded before the loop and popped only after it. The light has
  // to stand off the Y axis, since the view goes to the origin with Y as its up vector.
  gluLookAt(light.fPosX, light.fPosY, light.fPosZ, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  ModulateEnvironment();
  for (int c = 0; c < 4; ++c) {
    glTexGeni(kCoordinates[c], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(kCoordinates[c], GL_EYE_PLANE, kProjectivePlanes[c]);
    SetCapability(Device(), kGenerations[c], true);
  }
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(mode));
}

// ---- Screen copies ---------------------------------------------------------------------------

i32 C3DTexture_GL::CopyFromScreen(u8 subImage, u8 screenSize, u8 luminance, i32 level) {
  if (!m_nGLTexture || level < 0) return ERR_FAILED;
  const CSharedInfos* s = m_pSharedInfos;
  SetCapability(Device(), GL_TEXTURE_2D, true);
  Bind(static_cast<u32>(level));
  // Chooses only how a new image is stored. The black source is RGB either way, hence its 3 bytes
  // per pixel, and a sub-image copy keeps the format the texture has.
  const GLenum format = luminance ? GL_LUMINANCE : GL_RGB;
  u32 w = screenSize ? s->m_nRealWidth : m_nWidth;
  u32 h = screenSize ? s->m_nRealHeight : m_nHeight;
  // In orientations 3 and 4 the sides change places, so 800 x 480 is handled as 480 x 800; the
  // window's size below is turned the same way to keep the two comparable.
  if (s->m_nOrientation == 3 || s->m_nOrientation == 4) std::swap(w, h);
  const u32 textureWidth = NextPowerOfTwo(w), textureHeight = NextPowerOfTwo(h);
  // Only the window's own pixels are read: outside it the frame buffer holds nothing defined.
  u32 windowWidth = s->m_nRealWidth, windowHeight = s->m_nRealHeight;
  if (s->m_nOrientation == 3 || s->m_nOrientation == 4) std::swap(windowWidth, windowHeight);
  u32 copyWidth = std::min(w, windowWidth), copyHeight = std::min(h, windowHeight);
  if (subImage) {
    // GL rejects a copy that reaches past the level's edge. A 256 x 256 texture takes at most 64 x
    // 64 at level 2, and the lower bound of 1 covers levels where the shift gives 0.
    const u32 levelWidth = std::max(1u, static_cast<u32>(m_nWidth) >> level);
    const u32 levelHeight = std::max(1u, static_cast<u32>(m_nHeight) >> level);
    copyWidth = std::min(copyWidth, levelWidth);
    copyHeight = std::min(copyHeight, levelHeight);
  } else {
    // The copy's power-of-two image, black where the window does not reach.
    u8* black = static_cast<u8*>(UTILS_CALLOC(static_cast<size_t>(textureWidth) * textureHeight, 3));
    // Returns before the image is redefined, so the texture keeps its former content.
    if (!black) return ERR_OUT_OF_MEMORY;
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), static_cast<GLsizei>(textureWidth),
                 static_cast<GLsizei>(textureHeight), 0, GL_RGB, GL_UNSIGNED_BYTE, black);
    UTILS_FREE(black);
  }
  // The engine's frame buffer holds the frame being drawn, or between frames the last one
  // presented.
  glCopyTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, 0, 0, static_cast<GLsizei>(copyWidth),
                      static_cast<GLsizei>(copyHeight));
  return ERR_OK;
}
