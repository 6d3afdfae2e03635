// Fuzz target: any bytes as a PNG image (memory and packer entry). Mutated bytes almost never
// keep a chunk's checksum right, and libpng refuses a chunk whose checksum is wrong: the
// harness recomputes every chunk's checksum first, so the search reaches the decoding behind
// them. Damaged checksums are a case of their own (the image tests cover them).
#include <zlib.h>

#include <vector>

#include "FuzzImage.h"

namespace {

// Rewrites the checksum of every whole chunk after the 8-byte signature.
void FixChecksums(std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const u32 length = fuzz::Be32(png.data(), png.size(), at);
    if (length > png.size() - at - 12) break;
    const uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(length + 4));
    const size_t end = at + 8 + length;
    for (int i = 0; i < 4; ++i) png[end + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at = end + 4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const u64 pixels = static_cast<u64>(fuzz::Be32(data, size, 16)) * fuzz::Be32(data, size, 20);  // the header chunk
  if (size > (1u << 20) || pixels > fuzz::kMaxPixels) return 0;
  std::vector<uint8_t> png(data, data + size);
  FixChecksums(png);
  return fuzz::DecodeImage(png.data(), png.size(), u"fuzz.png", pixels);
}
