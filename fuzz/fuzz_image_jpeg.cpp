// Fuzz target: any bytes as a JPEG image (memory and packer entry).
#include "FuzzImage.h"

// The largest picture any frame header (SOF0..SOF15) of the input announces.
static u64 ClaimedPixels(const uint8_t* data, size_t size) {
  u64 largest = 0;
  for (size_t i = 0; i + 9 <= size; ++i) {
    const u8 m = data[i + 1];
    if (data[i] != 0xFF || m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) continue;
    const u64 pixels = static_cast<u64>(fuzz::Be16(data, size, i + 5)) * fuzz::Be16(data, size, i + 7);
    if (pixels > largest) largest = pixels;
  }
  return largest;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::DecodeImage(data, size, u"fuzz.jpg", ClaimedPixels(data, size));
}
