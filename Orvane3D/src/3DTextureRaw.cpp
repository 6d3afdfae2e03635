// C3DTextureRaw: the buffer operations, the choice of decoder, the raw format, the size checks
// and the down-scale. The TGA, PNG and JPEG codecs live in the files of the same stem.
#include "Orvane3D/3DTextureRaw.h"

#include <algorithm>
#include <cstring>

#include "Orvane3D/ImageSource.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

bool HasTextureExtension(const wchar* name, const wchar* extension) {
  return UtilsStrEqualNoCaseW(UtilsGetFileExtensionW(name), extension) == 0;
}

// Length of an open file from its start; lengths past 4 GiB are cut to the u32 range, which
// the readers then treat as a short file.
u32 FileLength(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (length < 0) return 0;
  return static_cast<unsigned long>(length) > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<u32>(length);
}

// The average of each channel over the fx x fy source pixels of target pixel (x, y), truncated.
void BoxAverage(const u8* source, u32 sourceWidth, u32 bytes, u32 x, u32 y, u32 fx, u32 fy, u8* out) {
  u64 sums[4] = {};
  for (u32 j = 0; j < fy; ++j) {
    const u8* p = source + (static_cast<size_t>(y * fy + j) * sourceWidth + x * fx) * bytes;
    for (u32 i = 0; i < fx; ++i, p += bytes) {
      for (u32 c = 0; c < bytes; ++c) sums[c] += p[c];
    }
  }
  const u64 area = static_cast<u64>(fx) * fy;
  for (u32 c = 0; c < bytes; ++c) out[c] = static_cast<u8>(sums[c] / area);
}

}  // namespace

bool IsPowerOfTwo(u32 value) { return ((value | 0x80000000u) & (value - 1)) == 0; }

i32 C3DTextureRaw::Init() { return ERR_OK; }

i32 C3DTextureRaw::Release() {
  UTILS_FREE(m_pPixels);
  m_pPixels = nullptr;
  return ERR_OK;
}

i32 C3DTextureRaw::Create(u16 width, u16 height, u8 bitsPerPixel, const u8* source) {
  m_nWidth = width;
  m_nHeight = height;
  m_nBitsPerPixel = bitsPerPixel;
  const u32 bytes = static_cast<u32>(width) * height * (bitsPerPixel / 8u);
  if (bytes > 0 && !source) return ERR_FAILED;
  m_pPixels = static_cast<u8*>(UTILS_ALLOC(bytes));
  if (!m_pPixels) return ERR_FAILED;
  if (bytes > 0) std::memcpy(m_pPixels, source, bytes);
  return ERR_OK;
}

i32 C3DTextureRaw::Attach(u16 width, u16 height, u8 bitsPerPixel, u8* pixels) {
  m_nWidth = width;
  m_nHeight = height;
  m_nBitsPerPixel = bitsPerPixel;
  m_pPixels = pixels;
  return ERR_OK;
}

void C3DTextureRaw::Adopt(u16 width, u16 height, u8 bitsPerPixel, u8* pixels) {
  UTILS_FREE(m_pPixels);
  Attach(width, height, bitsPerPixel, pixels);
}

bool C3DTextureRaw::BufferFits(u32 width, u32 height) const {
  u64 limit = IMAGE_BUFFER_MAX;
  const CSharedInfos* s = m_pSharedInfos;
  if (s && s->m_nMaxTextureWidth != 0 && s->m_nMaxTextureHeight != 0) {
    const u32 shift = s->m_nTextureShift < 8 ? s->m_nTextureShift : 8;
    const u64 largest = (static_cast<u64>(std::min(s->m_nMaxTextureWidth, IMAGE_SIDE_MAX)) *
                         std::min(s->m_nMaxTextureHeight, IMAGE_SIDE_MAX) * 4) << (2 * shift);
    limit = std::min(limit, largest);
  }
  return static_cast<u64>(width) * height * 4 <= limit;
}

void C3DTextureRaw::SetLastError(i32 code) {
  m_nCause = code;
  if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(code);
}

i32 C3DTextureRaw::Refuse(i32 cause) {
  m_nCause = cause;
  return ERR_FAILED;
}

// A refusal kept from an earlier picture would be taken for this one's.
void C3DTextureRaw::ForgetRefusal() {
  if (m_pSharedInfos && ImageRefusalReason(static_cast<i32>(m_pSharedInfos->m_nLastError)))
    m_pSharedInfos->m_nLastError = 0;
}

const wchar* ImageRefusalReason(i32 code) {
  switch (code) {
    case ERR_IMAGE_TRUNCATED: return u"truncated";
    case ERR_IMAGE_TOO_LARGE: return u"picture too large";
    case ERR_IMAGE_DAMAGED: return u"not a picture the game reads";
    case ERR_IMAGE_FORMAT: return u"no picture format the game reads";
    case ERR_NOT_POWER_OF_TWO:
    case ERR_NOT_POWER_OF_TWO_MEMORY: return u"sides not powers of two";
    default: return nullptr;
  }
}

void SetPictureLoadFailure(CSharedInfos* s, const wchar* name, bool found) {
  const wchar* reason = found ? ImageRefusalReason(static_cast<i32>(s->m_nLastError)) : nullptr;
  if (reason)
    UtilsSprintf(s->m_szLastError, u"Damaged file: %s (%s)", name, reason);
  else
    UtilsSprintf(s->m_szLastError, u"Missing file: %s", name);
}

// ---- Sources ------------------------------------------------------------------------------

i32 C3DTextureRaw::Decode(const wchar* name, FILE* file, const u8* data, u32 size) {
  if (!file && !data) size = 0;
  ImageSource source = file ? ImageSource(file, size) : ImageSource(data, size);
  m_nCause = 0;
  i32 result = ERR_FAILED;
  if (HasTextureExtension(name, u".tga")) {
    result = ReadTGA(source);
  } else if (HasTextureExtension(name, u".png")) {
    result = ReadPNG(source);
  } else if (HasTextureExtension(name, u".jpg")) {
    result = ReadJPEG(file, data, size);
  } else if (HasTextureExtension(name, u".raw")) {
    result = ReadRAW(source);
  } else {
    result = Refuse(ERR_IMAGE_FORMAT);
  }
  // A refusal that gave no cause of its own: the bytes ended early, or the picture is damaged.
  if (result < 0 && m_nCause == 0) Refuse(source.FellShort() ? ERR_IMAGE_TRUNCATED : ERR_IMAGE_DAMAGED);
  if (result < 0 && ImageRefusalReason(m_nCause)) SetLastError(m_nCause);
  return result;
}

// Only a decoded image is checked and shrunk: a failed decode keeps its own code, and an
// image left by an earlier call is never touched by a later failure.
i32 C3DTextureRaw::CheckAndScale(i32 decoded, Origin origin) {
  if (decoded < 0) return decoded;
  if (m_pSharedInfos && m_pSharedInfos->m_bPow2Textures && (!IsPowerOfTwo(m_nWidth) || !IsPowerOfTwo(m_nHeight))) {
    const i32 code = origin == Origin::Memory ? ERR_NOT_POWER_OF_TWO_MEMORY : ERR_NOT_POWER_OF_TWO;
    SetLastError(code);
    return code;
  }
  if (DownScale(nullptr) < 0) return ERR_FAILED;
  return decoded;
}

i32 C3DTextureRaw::MakeFromAddress(const u8* data, u32 size, const wchar* name) {
  ForgetRefusal();
  return CheckAndScale(Decode(name, nullptr, data, size), Origin::Memory);
}

i32 C3DTextureRaw::LoadFromPacker(ResPacker* packer) {
  ForgetRefusal();
  if (!packer || !packer->m_pFile) return ERR_FAILED;
  // The entry's own place, so a second read of the same entry starts at its data too.
  if (std::fseek(packer->m_pFile, static_cast<long>(packer->m_nEntryOffset), SEEK_SET) != 0) return ERR_FAILED;
  return CheckAndScale(Decode(packer->m_szEntryName, packer->m_pFile, nullptr, packer->m_nEntrySize), Origin::Packer);
}

i32 C3DTextureRaw::LoadFromFile(const wchar* path) {
  ForgetRefusal();
  FILE* file = path ? _wfopen(path, u"rb") : nullptr;
  if (!file) {
    SetLastError(ERR_FILE_NOT_FOUND);
    return ERR_FILE_NOT_FOUND;
  }
  const i32 decoded = Decode(path, file, nullptr, FileLength(file));
  std::fclose(file);
  return CheckAndScale(decoded, Origin::File);
}

i32 C3DTextureRaw::SaveToFile(const wchar* path, u8 topDown) {
  if (HasTextureExtension(path, u".png")) return WritePNG(path, topDown);
  if (HasTextureExtension(path, u".jpg")) return WriteJPEG(path, topDown);
  return ERR_FAILED;
}

// ---- The raw format -----------------------------------------------------------------------

i32 C3DTextureRaw::ReadRAW(ImageSource& source) {
  if (source.Remaining() < IMAGE_RAW_SIZE) return Refuse(ERR_IMAGE_TRUNCATED);
  if (source.Remaining() > IMAGE_RAW_SIZE) return ERR_FAILED;
  u8* pixels = static_cast<u8*>(UTILS_ALLOC(IMAGE_RAW_SIZE));
  if (!pixels) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (!source.Read(pixels, IMAGE_RAW_SIZE)) {
    UTILS_FREE(pixels);
    return ERR_FAILED;
  }
  Adopt(IMAGE_RAW_SIDE, IMAGE_RAW_SIDE, 24, pixels);
  return ERR_OK;
}

// ---- Down-scale ---------------------------------------------------------------------------

i32 C3DTextureRaw::DownScale(const wchar*) {
  if (!m_pSharedInfos || !m_pPixels) return ERR_OK;
  const u32 maxWidth = m_pSharedInfos->m_nMaxTextureWidth;
  const u32 maxHeight = m_pSharedInfos->m_nMaxTextureHeight;
  // A zero maximum (no renderer limits known) counts as no power of two: nothing is shrunk.
  if (!IsPowerOfTwo(maxWidth) || !IsPowerOfTwo(maxHeight) || !IsPowerOfTwo(m_nWidth) || !IsPowerOfTwo(m_nHeight)) {
    return ERR_OK;
  }
  u32 width = m_nWidth, height = m_nHeight;
  const u32 shift = m_pSharedInfos->m_nTextureShift;
  if (shift != 0) {
    width = shift < 32 ? width >> shift : 0;
    height = shift < 32 ? height >> shift : 0;
    if (width == 0 || height == 0) return ERR_OK;
    m_nAppliedShift = static_cast<u8>(shift);
  }
  if (width > maxWidth) width = maxWidth;
  if (height > maxHeight) height = maxHeight;
  const u32 fx = m_nWidth / width, fy = m_nHeight / height;
  if (fx == 1 && fy == 1) return ERR_OK;

  const u32 bytes = m_nBitsPerPixel / 8u;
  if (bytes == 0 || bytes > 4) return ERR_OK;
  u8* scaled = static_cast<u8*>(UTILS_ALLOC(width * height * bytes));
  if (!scaled) return ERR_FAILED;
  u8* out = scaled;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x, out += bytes) BoxAverage(m_pPixels, m_nWidth, bytes, x, y, fx, fy, out);
  }
  Adopt(static_cast<u16>(width), static_cast<u16>(height), m_nBitsPerPixel, scaled);
  return ERR_OK;
}
