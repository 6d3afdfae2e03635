// What the three image fuzz targets do with any bytes: decode them as the named format from
// memory and from a packer entry that the next entry's bytes follow, under a texture shift and a
// small renderer limit so the down-scale runs too. A decoded image must be whole: a known depth,
// sides within the limit and every byte of its buffer readable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/SharedInfos.h"

namespace fuzz {

inline void CheckImage(const C3DTextureRaw& raw) {
  const u32 bits = raw.m_nBitsPerPixel;
  if (!raw.m_pPixels || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) __builtin_trap();
  if (raw.m_nWidth == 0 || raw.m_nHeight == 0 || raw.m_nWidth > IMAGE_SIDE_MAX || raw.m_nHeight > IMAGE_SIDE_MAX) {
    __builtin_trap();
  }
  const size_t size = static_cast<size_t>(raw.m_nWidth) * raw.m_nHeight * (bits / 8);
  volatile u8 sum = 0;
  for (size_t i = 0; i < size; ++i) sum = sum + raw.m_pPixels[i];
}

// Pictures of more than this many pixels are skipped: the decoders take them, but decoding
// megapixels of noise slows the search down without reaching new code.
constexpr u64 kMaxPixels = 1u << 20;

inline int DecodeImage(const uint8_t* data, size_t size, const wchar* name, u64 claimedPixels) {
  if (size > (1u << 20) || claimedPixels > kMaxPixels) return 0;
  auto s = std::make_unique<CSharedInfos>();
  s->m_nTextureShift = 1;
  // Pictures up to 256 x 256 at 32 bits fit (the shift halves them); wider ones are clamped.
  s->m_nMaxTextureWidth = s->m_nMaxTextureHeight = 128;
  {
    C3DTextureRaw raw(s.get());
    if (raw.MakeFromAddress(size ? data : nullptr, static_cast<u32>(size), name) >= 0) CheckImage(raw);
    raw.Release();
  }
  // The packer entry: its file goes on with another entry's bytes.
  static const u8 kNext[] = {0xFF, 0xD9, 0x89, 'P', 'N', 'G', 0x00, 0x00, 0x0A, 0xFF, 0xFF, 0xFF};
  auto file = std::make_unique<u8[]>(size + sizeof kNext);
  if (size) std::memcpy(file.get(), data, size);
  std::memcpy(file.get() + size, kNext, sizeof kNext);
  ResPacker packer{};
  packer.m_pFile = fmemopen(file.get(), size + sizeof kNext, "rb");
  if (!packer.m_pFile) return 0;
  packer.m_nEntrySize = static_cast<u32>(size);
  for (u32 i = 0; name[i] && i + 1 < RES_PACKER_NAME_MAX; ++i) packer.m_szEntryName[i] = name[i];
  {
    C3DTextureRaw raw(s.get());
    if (raw.LoadFromPacker(&packer) >= 0) CheckImage(raw);
    raw.Release();
  }
  std::fclose(packer.m_pFile);
  return 0;
}

// Reads a big-endian or little-endian 16/32-bit number when the input is long enough.
inline u32 Be16(const uint8_t* d, size_t size, size_t at) { return at + 2 <= size ? (d[at] << 8 | d[at + 1]) : 0; }
inline u32 Be32(const uint8_t* d, size_t size, size_t at) {
  return at + 4 <= size ? (static_cast<u32>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3]) : 0;
}
inline u32 Le16(const uint8_t* d, size_t size, size_t at) { return at + 2 <= size ? (d[at] | d[at + 1] << 8) : 0; }

}  // namespace fuzz
