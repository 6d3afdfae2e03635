// Fuzz target: any bytes as a TGA image (memory and packer entry).
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const u64 pixels = static_cast<u64>(fuzz::Le16(data, size, 12)) * fuzz::Le16(data, size, 14);
  return fuzz::DecodeImage(data, size, u"fuzz.tga", pixels);
}
