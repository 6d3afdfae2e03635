// Fuzz target: any bytes as the engine's raw image (256 x 256 R G B, no header), from memory and
// from a packer entry: only inputs of exactly that size decode.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::DecodeImage(data, size, u"fuzz.raw", static_cast<u64>(IMAGE_RAW_SIDE) * IMAGE_RAW_SIDE);
}
