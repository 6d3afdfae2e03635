/*
 * Keeps a texture's pixels in a memory buffer with tightly packed rows, which updates and screen
 * copies then overwrite. CreateTexture has to run first, since both fail without a buffer.
 */
#include "Orvane3D_NULL/3DTextureNULL.h"

#include <cstring>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

bool KnownDepth(u8 bitsPerPixel) {
  return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

}  // namespace

C3DTextureNULL::~C3DTextureNULL() { UTILS_FREE(m_pPixels); }

i32 C3DTextureNULL::Release() {
  UTILS_FREE(m_pPixels);
  // The destructor frees this pointer too, so it must not keep the released block.
  m_pPixels = nullptr;
  return C3DTexture::Release();
}

i32 C3DTextureNULL::CreateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, const wchar* name) {
  if (!KnownDepth(bitsPerPixel)) return ERR_INVALID_DATA;
  const u32 bytes = static_cast<u32>(width) * height * (bitsPerPixel / 8u);
  u8* copy = nullptr;
  if (bytes > 0) {
    copy = static_cast<u8*>(UTILS_CALLOC(bytes, 1));
    if (!copy) return ERR_OUT_OF_MEMORY;
    if (pixels) std::memcpy(copy, pixels, bytes);
  }
  // The old buffer goes only now, so a refused depth or failed allocation leaves the earlier
  // pixels and sizes in place.
  UTILS_FREE(m_pPixels);
  m_pPixels = copy;
  m_nWidth = width;
  m_nHeight = height;
  m_nBitsPerPixel = bitsPerPixel;
  return C3DTexture::CreateTexture(width, height, bitsPerPixel, pixels, name);
}

i32 C3DTextureNULL::UpdateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels) {
  if (!m_pPixels || !pixels || bitsPerPixel != m_nBitsPerPixel || width > m_nWidth || height > m_nHeight) {
    return ERR_FAILED;
  }
  const u32 bytesPerPixel = bitsPerPixel / 8u;
  // The update fills the top-left corner. Source rows step by the update's width, destination rows
  // by the texture's: for a 2-wide update of an 8-wide 32-bit texture, row 1 goes from byte 8 to
  // byte 32.
  for (u32 row = 0; row < height; ++row) {
    std::memcpy(m_pPixels + row * m_nWidth * bytesPerPixel, pixels + row * width * bytesPerPixel,
                static_cast<size_t>(width) * bytesPerPixel);
  }
  return ERR_OK;
}

// Fills the whole texture with the clear colour, read as 0xAARRGGBB: 0x80FF4020 becomes bytes FF
// 40 20 80 at 32 bits and FF 80 at 16.
i32 C3DTextureNULL::CopyFromScreen(u8, u8, u8, i32) {
  if (!m_pPixels) return ERR_FAILED;
  const u32 c = m_pSharedInfos->m_nColorClear;
  const u8 a = static_cast<u8>(c >> 24), r = static_cast<u8>(c >> 16), g = static_cast<u8>(c >> 8),
           b = static_cast<u8>(c);
  const u8 pixel8[1] = {r};
  const u8 pixel16[2] = {r, a};
  const u8 pixel24[3] = {r, g, b};
  const u8 pixel32[4] = {r, g, b, a};
  const u8* pixel = m_nBitsPerPixel == 8 ? pixel8 : m_nBitsPerPixel == 16 ? pixel16 : m_nBitsPerPixel == 24 ? pixel24 : pixel32;
  const u32 bytesPerPixel = m_nBitsPerPixel / 8u;
  const u32 count = static_cast<u32>(m_nWidth) * m_nHeight;
  for (u32 i = 0; i < count; ++i) std::memcpy(m_pPixels + i * bytesPerPixel, pixel, bytesPerPixel);
  return ERR_OK;
}
