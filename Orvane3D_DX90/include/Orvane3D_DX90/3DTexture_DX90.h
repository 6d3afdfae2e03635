// C3DTextureDX90: one device texture (one level, managed pool) made from the engine's pixel
// buffers. The buffers come bottom-up (C3DTexture); texel memory is top-down, so every upload
// flips the rows while it converts the texels:
//
//   bits  format        texel bytes
//   8     A8L8          grey, 255
//   16    A8L8          grey, alpha
//   24    X8R8G8B8      blue, green, red, 255
//   32    A8R8G8B8      blue, green, red, alpha
//
// Options read (m_nOptions) when an object draws with the texture (ApplyStage): 0x1 point
// minification; 0x8 / 0x10 / 0x20 point / linear / anisotropic magnification and mip filters
// (the first found; 0x400 forbids anisotropic); 0x40 alpha-blendable; 0x80 additive blending;
// 0x200 multiply-add stage (current + texture x (1 - vertex colour)) unless 0x100; 0x1000 /
// 0x2000 wrap in U / V (else clamp).
//
// The device comes from the engine's block in the world data; every call needs it loaded.
#pragma once

#include "Orvane3D/3DTexture.h"

struct IDirect3DDevice9;
struct IDirect3DTexture9;

class C3DTextureDX90 : public C3DTexture {
 public:
  using C3DTexture::C3DTexture;
  // Releases the device texture.
  ~C3DTextureDX90() override;

  // 0: the texture is made by CreateTexture.
  i32 Create() override;
  // The base (image forgotten; its failure gives ERR_FAILED), then the device texture released.
  // 0.
  i32 Release() override;
  // The states of stage `stage` for an object drawing with render flags `renderFlags`: blending
  // and alpha test on when the flags have 0x8, the options 0x40 and the world's m_bAlphaBlend
  // is in force, else off; blend factors (source alpha, one for 0x80 else inverse source alpha);
  // the stage's colour and alpha operations (render flag 0x20000: modulated by the texture
  // factor; else option 0x200 without 0x100: multiply-add; else modulated by the vertex
  // colour); the sampler's address modes and filters; the texture set on the stage.
  void ApplyStage(u32 renderFlags, u32 stage) override;
  // Sets the device texture (possibly none) on the stage.
  void Bind(u32 stage) override;
  // Copies the whole frame last drawn (or, between frames, last presented) into the whole
  // texture, scaled to its size; the four arguments are not read. 0; ERR_FAILED without a
  // device texture or when the frame or the copy is not available.
  i32 CopyFromScreen(u8 subImage, u8 screenSize, u8 luminance, i32 level) override;
  // A texture of width x height at 8, 16, 24 or 32 bits from `pixels` (null: all bytes 0). The
  // depth is checked first: another one gives ERR_FAILED and changes nothing. Then the size
  // fields are set, the old device texture released and the new one made and filled.
  // ERR_FAILED when the device cannot make, lock or unlock it (a texture made but not filled
  // stays). Then the base records the name; 0.
  i32 CreateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, const wchar* name) override;
  // Rewrites every texel from `pixels` (a video frame). ERR_FAILED without a device texture, for
  // null pixels, or when width, height or depth differ from the texture's: the caller's buffer
  // must cover exactly the texture. ERR_FAILED when the lock or the unlock fails; else 0.
  i32 UpdateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels) override;

  // The device format of a depth (A8L8, X8R8G8B8 or A8R8G8B8), or 0 for a depth outside the
  // table.
  static u32 FormatOf(u8 bitsPerPixel);
  // Converts a bottom-up engine buffer (`pixels`, may be null: zeros) of width x height at the
  // given depth into top-down texel rows starting at `bits`, `pitch` bytes apart (at least width
  // x texel size). False, and nothing written, for a depth outside the table or a pitch too
  // small for a row.
  static bool ConvertPixels(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, u8* bits, i32 pitch);

  IDirect3DTexture9* m_pTexture = nullptr;  // owned; null before CreateTexture and after Release

 private:
  IDirect3DDevice9* Device() const;
  void ReleaseDeviceTexture();
  // Locks level 0, converts the pixels into it and unlocks it; ERR_FAILED when the lock, the
  // conversion or the unlock fails.
  i32 Fill(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels);
};
