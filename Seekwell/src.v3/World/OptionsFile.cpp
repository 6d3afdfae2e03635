/*
 * Converts settings to file bytes and back. ReadOptionsFile first measures the file, then has the
 * parameter parser read it by path; when that yields no options it runs ReadOptions over an empty
 * set, so one function supplies both the range rules and the defaults. FormatOptions produces the
 * text form, with volumes as whole percentages. The prefetch pair works on a fixed byte layout in
 * memory and opens no file.
 */
#include "World/OptionsFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

constexpr wchar kOptionsSection[] = u"OPTIONS";

// For example 70 gives about 0.7, 150 is cut to 1.0 and -5 to 0.0.
f32 Volume(i32 percent) {
  const f32 volume = static_cast<f32>(percent) * 0.01f;
  return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

void AppendLine(std::string& out, const char* key, i32 value) {
  out += UtilsFormatA("%s = %d\r\n\r\n", key, value);
}

// A call without a key is taken as a section line; the name must match exactly, case included.
bool FindOptionsSection(void* context, const wchar* section, const wchar* key, const wchar*) {
  if (key || !section || std::u16string_view(section) != kOptionsSection) return true;
  *static_cast<bool*>(context) = true;
  return false;
}

}  // namespace

void ReadOptions(CUtilsParameters* set, StoredOptions* values) {
  set->GetInt(kOptionsSection, u"OPTIONS_VERSION", 0);
  values->bFullscreen = set->GetBool(kOptionsSection, u"ENABLE_FULLSCREEN", 1) ? 1 : 0;
  const i32 country = set->GetInt(kOptionsSection, u"COUNTRY_INDEX", static_cast<i32>(values->nCountryIndex));
  values->nCountryIndex = country < 0 ? 0 : (country > 17 ? 17 : static_cast<u32>(country));
  // Wraps where the country clamps: 256 becomes 0 and -1 becomes 255.
  values->nProfileIndex =
      static_cast<u32>(set->GetInt(kOptionsSection, u"PROFILE_INDEX", static_cast<i32>(values->nProfileIndex))) & 0xFF;
  values->fMusicsVolume = Volume(set->GetInt(kOptionsSection, u"MUSICS_VOLUME", 100));
  values->fSoundsVolume = Volume(set->GetInt(kOptionsSection, u"SOUNDS_VOLUME", 100));
  // Kept in 16 bits and compared unsigned: -1 is 65535, hence 255.
  const u16 brightness = static_cast<u16>(set->GetInt(kOptionsSection, u"BRIGHTNESS_VALUE", OPTIONS_BRIGHTNESS));
  values->nBrightness = brightness > 255 ? 255 : brightness;
}

bool HasOptionsSection(const CUtilsParametersBuffer& set) {
  bool found = false;
  set.WalkLines(FindOptionsSection, &found);
  return found;
}

i32 ReadOptionsFile(const wchar* path, StoredOptions* values) {
  // Cleared so that ENOENT below can only come from this open, not from an earlier call.
  errno = 0;
  FILE* file = path && path[0] ? _wfopen(path, u"rb") : nullptr;
  const bool missing = !path || !path[0] || (!file && errno == ENOENT);
  // Stays -1 when the open or the seek fails, which counts as refused unless the file is missing.
  long length = -1;
  if (file) {
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::fclose(file);
  }
  // A missing or empty file holds nothing to keep; any other that gives no options is refused.
  const i32 result = missing || length == 0 ? ERR_FAILED : ERR_INVALID_DATA;
  if (length > 0 && length <= static_cast<long>(OPTIONS_FILE_MAX)) {
    CUtilsParametersFile set(path, UTILS_PARAM_KEY);
    // Without this check a file of unrelated text would count as a success made up entirely of
    // defaults.
    if (HasOptionsSection(set)) {
      ReadOptions(&set, values);
      return 0;
    }
  }
  // Country and profile come out as the caller passed them, after the range rules; the other
  // fields are overwritten with fixed defaults.
  CUtilsParametersStatic empty(nullptr, 0, 0);
  ReadOptions(&empty, values);
  return result;
}

std::string FormatOptions(const OptionsLines& lines) {
  const std::string rule(72, '/');
  std::string out = "\xEF\xBB\xBF" + rule + "\r\n\r\n";
  out += "[OPTIONS]\r\n---------\r\n\r\n";
  AppendLine(out, "OPTIONS_VERSION", OPTIONS_VERSION);
  AppendLine(out, "ENABLE_FULLSCREEN", lines.nFullscreen);
  AppendLine(out, "COUNTRY_INDEX", lines.nCountryIndex);
  AppendLine(out, "PROFILE_INDEX", lines.nProfileIndex);
  // A volume left out here reads back as 100 percent, the default in ReadOptions.
  if (lines.nMusicsVolume >= 0) AppendLine(out, "MUSICS_VOLUME", lines.nMusicsVolume);
  if (lines.nSoundsVolume >= 0) AppendLine(out, "SOUNDS_VOLUME", lines.nSoundsVolume);
  AppendLine(out, "BRIGHTNESS_VALUE", OPTIONS_BRIGHTNESS);
  out += rule + "\r\n";
  return out;
}

bool ParsePrefetch(const u8* data, u32 size, PrefetchFlags* flags) {
  // The size is tested before the version byte is read; longer data passes and its extra bytes are
  // ignored.
  if (!data || size < PREFETCH_SIZE || data[0] != PREFETCH_VERSION) return false;
  flags->bDebugMode = data[1];
  flags->bShowWebLinks = data[3];
  flags->bForceCharset = data[5];
  return true;
}

std::string FormatPrefetch(const PrefetchFlags& flags) {
  // Bytes 2 and 4 keep this zero fill, and ParsePrefetch skips them.
  std::string out(PREFETCH_SIZE, '\0');
  out[0] = static_cast<char>(PREFETCH_VERSION);
  out[1] = static_cast<char>(flags.bDebugMode);
  out[3] = static_cast<char>(flags.bShowWebLinks);
  out[5] = static_cast<char>(flags.bForceCharset);
  return out;
}
