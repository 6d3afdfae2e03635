// Fuzz target: any bytes behind the compiled-file header: the reader's checks, then the
// interpreter on whatever it accepted.
#include <vector>

#include "FuzzScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs that lost the magic still reach the reader.
  if (size >= 4 && std::memcmp(data, "\x08\x4F\x2B\x6D", 4) != 0) {
    std::vector<uint8_t> withMagic(size + 4);
    std::memcpy(withMagic.data(), "\x08\x4F\x2B\x6D", 4);
    std::memcpy(withMagic.data() + 4, data, size);
    return fuzz::Run(withMagic.data(), withMagic.size());
  }
  return fuzz::Run(data, size);
}
