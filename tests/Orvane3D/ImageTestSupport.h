// Helpers of the image tests: decoding one encoded image from each of the three sources the
// engine reads (a memory block, a file, a packer entry followed by another entry) and comparing
// a decoded image, whose rows run bottom-up, with the picture drawn top-down.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/ImageWriter.h"
#include "SeekData/PackerWriter.h"
#include "tools/TestFolder.h"

namespace imagetest {

enum class Source { Memory, File, Packer };
constexpr Source kSources[] = {Source::Memory, Source::File, Source::Packer};

inline const char* SourceName(Source source) {
  return source == Source::Memory ? "memory" : source == Source::File ? "file" : "packer";
}

// Bytes of another entry that follow the image in the packer: a decoder that reads past its
// entry meets them.
inline Bytes NextEntry() { return Bytes(5000, 0xFF); }

// Decodes data, named name, into raw from the source; for the packer the entry is followed by
// another one.
inline i32 DecodeFrom(Source source, C3DTextureRaw& raw, const Bytes& data, const std::string& name,
                      const TestFolder& folder) {
  const std::u16string wide = UtilsUtf8ToUtf16(name);
  switch (source) {
    case Source::Memory:
      return raw.MakeFromAddress(data.data(), static_cast<u32>(data.size()), wide.c_str());
    case Source::File:
      return raw.LoadFromFile(UtilsUtf8ToUtf16(folder.Write(name, data)).c_str());
    case Source::Packer: {
      Bytes pak;
      EXPECT_TRUE(BuildPacker({{name, data}, {name + "~next", NextEntry()}}, &pak));
      const std::string path = folder.Write("images.pak", pak);
      ResPacker packer{};
      EXPECT_EQ(OpenResPacker(&packer, UtilsUtf8ToUtf16(path).c_str(), 0), 0);
      EXPECT_EQ(OpenResPackerEntry(wide.c_str(), &packer), 0);
      const i32 result = raw.LoadFromPacker(&packer);
      CloseResPacker(&packer);
      return result;
    }
  }
  return ERR_FAILED;
}

// Channel bytes of pixel (x, y), y counted from the top of the picture.
inline const u8* PixelAt(const C3DTextureRaw& raw, u32 x, u32 y) {
  const u32 bytes = raw.m_nBitsPerPixel / 8u;
  return raw.m_pPixels + ((static_cast<size_t>(raw.m_nHeight) - 1 - y) * raw.m_nWidth + x) * bytes;
}

// The largest channel difference between the decoded image and the picture; -1 when their
// sizes or depths differ. Rows closer than margin to the middle row are skipped: a JPEG blends
// the colours of two bands there.
inline int MaxDifference(const C3DTextureRaw& raw, const DrawnImage& picture, u32 margin = 0) {
  if (!raw.m_pPixels || raw.m_nWidth != picture.width || raw.m_nHeight != picture.height ||
      raw.m_nBitsPerPixel != picture.channels * 8) {
    return -1;
  }
  int worst = 0;
  for (u32 y = 0; y < picture.height; ++y) {
    if (y + margin > picture.height / 2 && y < picture.height / 2 + margin) continue;
    for (u32 x = 0; x < picture.width; ++x) {
      for (u32 c = 0; c < picture.channels; ++c) {
        worst = std::max(worst, std::abs(PixelAt(raw, x, y)[c] - picture.At(x, y)[c]));
      }
    }
  }
  return worst;
}

inline Bytes Png(const DrawnImage& picture, PngOptions options = {}) {
  Bytes out;
  EXPECT_TRUE(EncodePNG(picture, options, &out));
  return out;
}

inline Bytes Jpeg(const DrawnImage& picture, JpegOptions options = {}) {
  Bytes out;
  EXPECT_TRUE(EncodeJPEG(picture, options, &out));
  return out;
}

inline Bytes Cut(Bytes data, size_t size) {
  data.resize(size);
  return data;
}

// Two colours, one above the other, each a whole number of 16-pixel blocks tall, so a JPEG
// keeps them apart and the row order shows.
inline DrawnImage TwoBands(u32 width, u32 height, u32 channels) {
  static const u8 top[3] = {200, 30, 40}, bottom[3] = {20, 60, 220};
  DrawnImage picture = DrawSolid(width, height, channels, top);
  for (u32 y = height / 2; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) std::copy(bottom, bottom + channels, picture.At(x, y));
  }
  return picture;
}

// ---- Forged files: headers that claim more than their bytes carry ----------------------------

inline void PutBe16(Bytes& out, u32 v) {
  out.push_back(static_cast<u8>(v >> 8));
  out.push_back(static_cast<u8>(v));
}

inline void PutJpegSegment(Bytes& out, u8 marker, const Bytes& body) {
  out.insert(out.end(), {0xFF, marker});
  PutBe16(out, static_cast<u32>(body.size() + 2));
  out.insert(out.end(), body.begin(), body.end());
}

// A JPEG made by hand: flat quantisation, Huffman tables of one code each (every block
// decodes to zero), a frame header of the given kind (0xC0 baseline, 0xC2 progressive) and
// size, then scans that carry no data. A baseline file has one scan over every component; a
// progressive one repeats the DC scan of its first component.
inline Bytes ForgedJpeg(u8 frame, u16 width, u16 height, u8 components, u32 scans) {
  Bytes out = {0xFF, 0xD8};
  Bytes table = {0x00};
  table.resize(65, 0x01);
  PutJpegSegment(out, 0xDB, table);
  Bytes sof = {8};
  PutBe16(sof, height);
  PutBe16(sof, width);
  sof.push_back(components);
  for (u8 c = 1; c <= components; ++c) sof.insert(sof.end(), {c, 0x11, 0});
  PutJpegSegment(out, frame, sof);
  for (u8 tableClass : {0x00, 0x10}) {
    Bytes huffman = {tableClass, 1};
    huffman.resize(17, 0);
    huffman.push_back(0);  // the one symbol: a zero difference, or the end of the block
    PutJpegSegment(out, 0xC4, huffman);
  }
  for (u32 i = 0; i < scans; ++i) {
    Bytes sos;
    if (frame == 0xC2) {
      sos = {1, 1, 0x00, 0, 0, 0};
    } else {
      sos = {components};
      for (u8 c = 1; c <= components; ++c) sos.insert(sos.end(), {c, 0x00});
      sos.insert(sos.end(), {0, 63, 0});
    }
    PutJpegSegment(out, 0xDA, sos);
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

inline u32 Crc32(const u8* data, size_t size) {
  u32 crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG of a small picture whose header chunk claims width x height (its checksum made right).
inline Bytes PngClaiming(u32 width, u32 height) {
  Bytes png = Png(DrawPattern(4, 4, 4));
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<u8>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<u8>(height >> (24 - 8 * i));
  }
  const u32 crc = Crc32(png.data() + 12, 17);  // the chunk type and its 13 bytes
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<u8>(crc >> (24 - 8 * i));
  return png;
}

// The PNG with a chunk of the type and data put after its header chunk; length is the length
// field written (the data's own length when 0), the checksum that of the data.
inline Bytes PngWithChunk(Bytes png, const char* type, const Bytes& data, u32 length = 0) {
  Bytes chunk;
  const u32 n = length ? length : static_cast<u32>(data.size());
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<u8>(n >> (24 - 8 * i)));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const u32 crc = Crc32(chunk.data() + 4, chunk.size() - 4);
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<u8>(crc >> (24 - 8 * i)));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  return png;
}

// The largest single block allocated (by anyone, libraries included) while call runs; -1 when
// the build cannot watch allocations (sanitizer builds can).
inline long long LargestAllocationDuring(const std::function<void()>& call) {
#if defined(__SANITIZE_ADDRESS__)
  static std::atomic<bool> watching{false};
  static std::atomic<size_t> largest{0};
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, size_t size) {
        if (watching && size > largest) largest = size;
      },
      [](const volatile void*) {});
  if (!installed) return -1;
  largest = 0;
  watching = true;
  call();
  watching = false;
  return static_cast<long long>(largest.load());
#else
  call();
  return -1;
#endif
}

// A TGA of a small picture whose header claims width x height (plain, 32 bits).
inline Bytes TgaClaiming(u16 width, u16 height) {
  Bytes tga = EncodeTGA(DrawPattern(4, 4, 4), false);
  tga[12] = static_cast<u8>(width);
  tga[13] = static_cast<u8>(width >> 8);
  tga[14] = static_cast<u8>(height);
  tga[15] = static_cast<u8>(height >> 8);
  return tga;
}

}  // namespace imagetest
