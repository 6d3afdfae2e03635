/*
 * Recognizes the options file and the prefetch file by name and reports in one line of text what
 * each holds. Both checks leave the decoding to the shared readers, ReadOptionsFile and
 * ParsePrefetch, and only put their results into words. They return false when the reader refuses
 * the file, and found then gives the reason.
 */
#include "SeekData/OptionsCheck.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "World/OptionsFile.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test has to come first, as the subtraction would wrap around for a string shorter
  // than the suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// Expects a name without its folder, since the first form is compared whole; case matters in both.
bool IsOptionsFile(std::string_view fileName) {
  return fileName == "options.sav" || EndsWith(fileName, ".v3.options.sav");
}

bool IsPrefetchFile(std::string_view fileName) { return fileName == "prefetch.params"; }

// Volumes are stored as fractions and shown as rounded percentages: 0.756 prints as 76%.
bool CheckOptionsFile(const std::string& path, std::string* found) {
  const std::u16string widePath = UtilsUtf8ToUtf16(path);
  StoredOptions options;
  const i32 read = ReadOptionsFile(widePath.c_str(), &options);
  if (read < 0) {
    std::error_code error;
    // The reader's failure doesn't tell its cause, so the size decides the wording. The overload
    // with an error code doesn't throw, and a missing file ends up in the "unreadable" text.
    const auto size = std::filesystem::file_size(path, error);
    *found = !error && size <= OPTIONS_FILE_MAX
                 ? "no [OPTIONS] section: every option takes its default"
                 : UtilsFormatA("unreadable or larger than %u bytes: every option takes its default", OPTIONS_FILE_MAX);
    return false;
  }
  *found = UtilsFormatA("fullscreen %u, country %u, profile %u, musics %d%%, sounds %d%%, brightness %u",
                        options.bFullscreen, options.nCountryIndex, options.nProfileIndex,
                        static_cast<i32>(std::lround(options.fMusicsVolume * 100.0f)),
                        static_cast<i32>(std::lround(options.fSoundsVolume * 100.0f)), options.nBrightness);
  return true;
}

bool CheckPrefetchFile(const std::string& path, std::string* found) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *found = "cannot be opened";
    return false;
  }
  u8 bytes[PREFETCH_SIZE] = {};
  // With an element size of 1, fread returns the number of bytes, so a short file shows its true
  // length. A longer file is read only up to PREFETCH_SIZE.
  const u32 size = static_cast<u32>(std::fread(bytes, 1, PREFETCH_SIZE, file));
  std::fclose(file);
  PrefetchFlags flags;
  if (!ParsePrefetch(bytes, size, &flags)) {
    *found = size == 0 ? std::string("empty: ignored")
             : size < PREFETCH_SIZE
                 ? UtilsFormatA("%u bytes, the game reads %u: ignored", size, PREFETCH_SIZE)
                 : UtilsFormatA("version %u, the game reads version %u: ignored", bytes[0], PREFETCH_VERSION);
    return false;
  }
  *found = UtilsFormatA("version %u: debug mode %u, web links %u, charset font %u", PREFETCH_VERSION, flags.bDebugMode,
                        flags.bShowWebLinks, flags.bForceCharset);
  return true;
}
