// C3DTextureNULL: the headless renderer's texture: the image is a copy of the pixels kept on the
// CPU, in the engine's buffer layout (rows bottom-up, tightly packed), so tests can read back
// what was uploaded.
#pragma once

#include "Orvane3D/3DTexture.h"

class C3DTextureNULL : public C3DTexture {
 public:
  using C3DTexture::C3DTexture;
  // Frees the pixels.
  ~C3DTextureNULL() override;

  // Frees the pixels, then the base. 0.
  i32 Release() override;
  // Keeps a copy of width x height pixels of the depth (null pixels: a zeroed image), then the
  // base records the name. ERR_INVALID_DATA for a depth other than 8, 16, 24 or 32;
  // ERR_OUT_OF_MEMORY when the copy cannot be allocated (the texture keeps its old image).
  i32 CreateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, const wchar* name) override;
  // Replaces the lower-left width x height pixels of the image. ERR_FAILED without an image, for
  // another depth or an area larger than the image.
  i32 UpdateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels) override;
  // The headless frame buffer is only ever cleared: the image is filled with the world's clear
  // colour (0xAARRGGBB) in its own depth (grey images take the red channel). ERR_FAILED
  // without an image.
  i32 CopyFromScreen(u8 subImage, u8 screenSize, u8 luminance, i32 level) override;

  // The image kept: m_nWidth x m_nHeight pixels of m_nBitsPerPixel, or null.
  const u8* Pixels() const { return m_pPixels; }

 private:
  u8* m_pPixels = nullptr;
};
