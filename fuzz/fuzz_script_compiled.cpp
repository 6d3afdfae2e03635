// Fuzz target: any bytes behind the compiled-file header: the reader's checks, then the
// interpreter on whatever it accepted.
#include <vector>

#include "FuzzScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs that lost the magic still reach the reader.
  if (size >= 4 && UtilsReadU32(data) != SCRIPT_COMPILED_MAGIC) {
    std::vector<uint8_t> withMagic(size + 4);
    for (u32 i = 0; i < 4; ++i) withMagic[i] = static_cast<uint8_t>(SCRIPT_COMPILED_MAGIC >> (8 * i));
    std::memcpy(withMagic.data() + 4, data, size);
    return fuzz::Run(withMagic.data(), withMagic.size());
  }
  return fuzz::Run(data, size);
}
