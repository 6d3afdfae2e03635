// Fuzz target: any bytes as a PNG image (memory and packer entry).
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const u64 pixels = static_cast<u64>(fuzz::Be32(data, size, 16)) * fuzz::Be32(data, size, 20);  // the header chunk
  return fuzz::DecodeImage(data, size, u"fuzz.png", pixels);
}
