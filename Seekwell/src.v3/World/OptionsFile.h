// The two small files of settings: the player's "options.sav" in the per-user folder, and the
// "prefetch.params" flags next to the game data. The game world and seekdata share these
// readers and the writer, so a file seekdata accepts is one the game reads the same way.
//
// "options.sav": the bytes EF BB BF, a line of 72 '/', "[OPTIONS]", a line of 9 '-', then one
// "KEY = <integer>" line per option, every line ended by CR LF and followed by a blank line,
// and a closing line of 72 '/'. It is read back as parameter text of section "OPTIONS".
//
// "prefetch.params": six bytes: the version (2), the debug mode, unused, the web links shown,
// unused, the charset font forced.
#pragma once

#include <string>

#include "OrvaneUtils/Types.h"

class CUtilsParameters;
class CUtilsParametersBuffer;

constexpr i32 OPTIONS_VERSION = 20;
constexpr u16 OPTIONS_BRIGHTNESS = 127;  // the brightness every file is written with
// The word of the name a refused options file is moved aside to ("<file>.damaged-<n>").
constexpr wchar OPTIONS_ASIDE_WORD[] = u"damaged";
// An options file is a few hundred bytes: a larger one is not read at all (defaults apply).
constexpr u32 OPTIONS_FILE_MAX = 0x10000;

// The options as the game keeps them.
struct StoredOptions {
  u8 bFullscreen = 1;
  u32 nCountryIndex = 17;  // language row 0..16; 17 = none chosen
  u32 nProfileIndex = 0;   // 0..255
  f32 fMusicsVolume = 1.0f;
  f32 fSoundsVolume = 1.0f;
  u16 nBrightness = OPTIONS_BRIGHTNESS;
};

// The integers written to the file. A volume line is left out when its value is negative
// (the game has an audio engine but not that manager).
struct OptionsLines {
  i32 nFullscreen = 1;
  i32 nCountryIndex = 17;
  i32 nProfileIndex = 0;
  i32 nMusicsVolume = 100;
  i32 nSoundsVolume = 100;
};

// Reads the keys of section "OPTIONS" in their order, each with its range rule: country
// clamped to 0..17, profile reduced to its low 8 bits, volumes / 100 clamped to 0..1,
// brightness kept in 16 bits and at most 255. A missing key keeps its default: the country and
// profile of values on entry, fullscreen on, volumes 1.0, brightness 127.
void ReadOptions(CUtilsParameters* set, StoredOptions* values);
// Whether the text holds an "[OPTIONS]" section line.
bool HasOptionsSection(const CUtilsParametersBuffer& set);
// The file at path read as above. 0; ERR_FAILED when the file is missing or empty;
// ERR_INVALID_DATA when it is refused: it cannot be read, is larger than OPTIONS_FILE_MAX or
// holds no "[OPTIONS]" section. Values then hold every default.
i32 ReadOptionsFile(const wchar* path, StoredOptions* values);
// The bytes of an options file.
std::string FormatOptions(const OptionsLines& lines);

// The prefetch flags the game takes from a valid file.
struct PrefetchFlags {
  u8 bDebugMode = 0;
  u8 bShowWebLinks = 1;
  u8 bForceCharset = 1;
};
constexpr u8 PREFETCH_VERSION = 2;
constexpr u32 PREFETCH_SIZE = 6;
// The flags of a file of size bytes: true for a valid file (version 2, six bytes at least).
// flags is changed only then.
bool ParsePrefetch(const u8* data, u32 size, PrefetchFlags* flags);
// The six bytes of a prefetch file.
std::string FormatPrefetch(const PrefetchFlags& flags);
