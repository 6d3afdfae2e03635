// Fuzz target: any bytes as the player's options file (read from disk as the game reads it,
// with its clamps checked; a refused file gives every default) and as the prefetch flags.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "World/OptionsFile.h"
#include "OrvaneUtils/UtilsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > OPTIONS_FILE_MAX + 16) return 0;
  PrefetchFlags flags;
  ParsePrefetch(data, static_cast<u32>(size), &flags);

  static const std::string path = "/tmp/fuzz_options." + std::to_string(getpid()) + ".sav";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  StoredOptions options;
  const i32 read = ReadOptionsFile(UtilsUtf8ToUtf16(path).c_str(), &options);
  std::remove(path.c_str());
  if (read < 0 && (options.bFullscreen != 1 || options.fMusicsVolume != 1.0f || options.nBrightness != 127))
    std::abort();
  if (options.nCountryIndex > 17 || options.nProfileIndex > 255 || options.nBrightness > 255 ||
      !(options.fMusicsVolume >= 0.0f && options.fMusicsVolume <= 1.0f) ||
      !(options.fSoundsVolume >= 0.0f && options.fSoundsVolume <= 1.0f))
    std::abort();
  return 0;
}
