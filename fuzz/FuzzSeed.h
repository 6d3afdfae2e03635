// The starting input of a target's corpus folder, written by the target itself.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OrvaneUtils/Types.h"

namespace fuzz {

// With SEEKWELL_FUZZ_SEED set, a target writes its starting state there as a seed input.
inline void WriteSeed(const std::vector<u8>& bytes) {
  const char* path = std::getenv("SEEKWELL_FUZZ_SEED");
  if (!path) return;
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

}  // namespace fuzz
