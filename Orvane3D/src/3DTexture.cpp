/*
 * Turns a picture from memory, a packer or a file into a texture. Each loader decodes into a
 * temporary C3DTextureRaw and passes it to UploadImage, which releases the old image, calls
 * CreateTexture and keeps the first pixel and applied shift. CreateTexture here only records the
 * name and leaves pixels and sizes alone.
 */
#include "Orvane3D/3DTexture.h"

#include <new>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

C3DTexture::~C3DTexture() { UTILS_FREE(m_szName); }

i32 C3DTexture::Release() {
  // Clears the sizes, which makes HasImage false, but the name survives.
  ClearImage();
  return ERR_OK;
}

i32 C3DTexture::CopyFromScreen(u8, u8, u8, i32) { return ERR_FAILED; }

void C3DTexture::SetName(const wchar* name) {
  UTILS_FREE(m_szName);
  m_szName = name ? UtilsStrDupW(name, 0) : nullptr;
}

i32 C3DTexture::CreateTexture(u16, u16, u8, const u8*, const wchar* name) {
  // A null name leaves the current one in place.
  if (!name) return ERR_OK;
  // Names stay relative to the data folder, so the same resource shares one texture whichever
  // way it was reached.
  const i32 skip = m_pSharedInfos ? m_pSharedInfos->m_nNameSkip : -1;
  const wchar* kept = u"";
  if (skip == -1) {
    kept = UtilsGetFileNameW(name);
  } else if (skip >= 0 && UtilsStrLenW(name) >= static_cast<u32>(skip)) {
    // With skip 5, "data/a.png" is kept as "a.png"; a shorter path gives an empty name.
    kept = name + skip;
  }
  SetName(kept);
  return ERR_OK;
}

// The image is decoded before this texture lets go of anything, so a damaged file leaves the
// texture as it was.
i32 C3DTexture::UploadImage(C3DTextureRaw* image, i32 decoded, const wchar* name) {
  // The image is owned here from the call on and is deleted on both paths, so callers must not
  // touch it afterwards.
  if (decoded < 0) {
    image->Release();
    delete image;
    return ERR_FAILED;
  }
  const i32 result = Release() >= 0
                         ? CreateTexture(image->m_nWidth, image->m_nHeight, image->m_nBitsPerPixel, image->m_pPixels, name)
                         : ERR_FAILED;
  // Read from the decoded buffer, so it has to come before the image is released.
  m_nFirstPixel = GetPixel(image->m_nWidth, image->m_nHeight, image->m_nBitsPerPixel, image->m_pPixels, 0, 0);
  m_nAppliedShift = image->m_nAppliedShift;
  image->Release();
  delete image;
  return result;
}

i32 C3DTexture::MakeTextureFromAddress(const u8* data, u32 size, const wchar* name) {
  auto* image = new (std::nothrow) C3DTextureRaw(m_pSharedInfos);
  if (!image) return ERR_FAILED;
  return UploadImage(image, image->MakeFromAddress(data, size, name), name);
}

i32 C3DTexture::LoadTextureFromPacker(ResPacker* packer) {
  auto* image = new (std::nothrow) C3DTextureRaw(m_pSharedInfos);
  if (!image) return ERR_FAILED;
  const i32 decoded = image->LoadFromPacker(packer);
  // The packer is read only after a successful decode, because a null packer makes the decode
  // fail.
  return UploadImage(image, decoded, decoded >= 0 ? packer->m_szEntryName : nullptr);
}

i32 C3DTexture::LoadTextureFromFile(const wchar* path) {
  auto* image = new (std::nothrow) C3DTextureRaw(m_pSharedInfos);
  if (!image) return ERR_FAILED;
  return UploadImage(image, image->LoadFromFile(path), path);
}

bool C3DTexture::HasImage() { return m_nBitsPerPixel != 0 || m_nWidth != 0 || m_nHeight != 0; }

void C3DTexture::ClearImage() {
  m_nBitsPerPixel = 0;
  m_nWidth = 0;
  m_nHeight = 0;
}

i32 C3DTexture::UpdateTexture(u16, u16, u8, const u8*) { return ERR_FAILED; }

void C3DTexture::DecRef() {
  // Stops at zero and does not delete the texture; that is left to the owner of the count.
  if (m_nRefCount > 0) --m_nRefCount;
}

u32 C3DTexture::GetPixel(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, u16 x, u16 y) {
  if (!pixels || x >= width || y >= height) return 0;
  // The depth of the buffer itself: reading with any other depth would step outside it.
  const u32 bytes = bitsPerPixel / 8u;
  // In a 24-bit picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
  const u8* p = pixels + (static_cast<u32>(y) * width + x) * bytes;
  switch (bitsPerPixel) {
    case 8: return 0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0];
    // Two bytes are grey and alpha: the grey fills all three colour channels. Depths without alpha
    // get 0xFF in the top byte.
    case 16: return (static_cast<u32>(p[1]) << 24) | (p[0] << 16) | (p[0] << 8) | p[0];
    case 24: return 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
    case 32: return (static_cast<u32>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    default: return 0;
  }
}

i32 C3DTexture::LoadTextureFromPackerEx(void*) {
  UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, 1,
           u"# C3DTexture::LoadTextureFromPackerEx NOT IMPLEMENTED !!!\n");
  return ERR_FAILED;
}
