// Fuzz target: any bytes as parameter text, plain and with the program's scrambling key. Every
// getter runs on the sections and keys the text itself holds and on absent ones, in both
// search modes.
#include "FuzzParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  for (u32 key : {0u, UTILS_PARAM_KEY}) {
    CUtilsParametersStatic set(size ? data : nullptr, static_cast<u32>(size), key);
    fuzz::QueryAll(set);
  }
  return 0;
}
