// C3DTexture_GL: one OpenGL texture object made from the engine's pixel buffers (rows
// bottom-up, as OpenGL wants them), bound with its filter, wrap and texture-environment states
// when an object draws with it, refilled for video frames and copied from the frame buffer.
//
// Options read (m_nOptions): 0x1 nearest minification; 0x4 trilinear mipmaps unless 0x2 or
// 0x400; 0x8 nearest magnification; 0x40 alpha-blendable (an 8-bit image is an alpha map);
// 0x80 additive blending; 0x100 GL_REPLACE; 0x200 interpolation of the previous colour and the
// texture by the vertex colour; 0x400 projective texture from the first light; 0x1000 / 0x2000
// repeat in s / t (else clamp to edge). Creation flag 0x8: one level, no mipmaps.
//
// Every call needs the engine's context current.
#pragma once

#include "Orvane3D/3DTexture.h"

struct GLDeviceBlock;

class C3DTexture_GL : public C3DTexture {
 public:
  using C3DTexture::C3DTexture;
  // Deletes the texture object.
  ~C3DTexture_GL() override;

  // The base (image forgotten), then the texture object deleted. 0.
  i32 Release() override;
  // Blending and alpha test (on when m_bAlphaBlend is in force, the render flags have 0x8 and
  // the options 0x40), the blend factors (0x80 additive), the stage's unit, the texture bound
  // and enabled, wrap modes, texture generation off and the texture environment.
  void ApplyStage(u32 renderFlags, u32 stage) override;
  // Binds the texture to the active unit.
  void Bind(u32 stage) override;
  // Copies the window (the real size when screenSize is set, else the texture's size; the
  // sides exchanged for a quarter-turn orientation), from its bottom-left corner, into `level`.
  // subImage: into the existing image; else the image becomes the copy's power-of-two size
  // (black outside the window's part) in RGB or, with luminance, grey. Only pixels inside the
  // window are read: the last presented frame when nothing was drawn since, else the frame
  // being drawn. 0; ERR_FAILED without a texture object.
  i32 CopyFromScreen(u8 subImage, u8 screenSize, u8 luminance, i32 level) override;
  // A texture of 8 (grey, or alpha with option 0x40), 16 (grey, alpha), 24 (RGB) or 32 (RGBA)
  // bits; null pixels give a black image. The old object is deleted first. ERR_FAILED for
  // another depth (nothing changed) or when no texture object can be made; a single level
  // (creation flag 0x8) that runs out of memory gives ERR_OUT_OF_MEMORY (also in m_nLastError,
  // the texture keeps its name and size); failing mipmaps release the texture (ERR_FAILED).
  // Then the base records the name. 0.
  i32 CreateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, const wchar* name) override;
  // Replaces the lower-left width x height texels of level 0. ERR_FAILED without a texture
  // object, for null pixels, another depth than the table's or an area larger than the image.
  i32 UpdateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels) override;

  u32 m_nGLTexture = 0;

 private:
  GLDeviceBlock* Device() const;
  void DeleteTextureObject();
  void ApplyProjective();
};
