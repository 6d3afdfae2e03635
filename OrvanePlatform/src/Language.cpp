// The system language from the POSIX locale, as the Windows language id that the game's
// language table is written against.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "OrvanePlatform/Win32.h"

namespace {

constexpr LANGID kEnglishUS = 0x0409;

// Test override; 0 reads the locale.
LANGID g_langIdOverride = 0;

struct LocaleRow {
  const char* language;  // ISO 639 code
  const char* region;    // ISO 3166 code, or null for any region
  LANGID id;
};

// Rows with a region come before the row of the same language without one.
constexpr LocaleRow kLocales[] = {
    {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C}, {"fr", "LU", 0x140C},
    {"fr", nullptr, 0x040C}, {"es", "MX", 0x080A}, {"es", nullptr, 0x0C0A}, {"de", "CH", 0x0807},
    {"de", "AT", 0x0C07}, {"de", "LU", 0x1007}, {"de", "LI", 0x1407}, {"de", nullptr, 0x0407},
    {"it", "CH", 0x0810}, {"it", nullptr, 0x0410}, {"ja", nullptr, 0x0411}, {"zh", "TW", 0x0404},
    {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004}, {"zh", nullptr, 0x0804}, {"ko", nullptr, 0x0412},
    {"ru", nullptr, 0x0419}, {"nl", nullptr, 0x0413}, {"pt", "BR", 0x0416}, {"pt", nullptr, 0x0816},
    {"sv", "FI", 0x081D}, {"sv", nullptr, 0x041D}, {"th", nullptr, 0x041E}, {"vi", nullptr, 0x042A},
    {"id", nullptr, 0x0421}, {"tr", nullptr, 0x041F}, {"en", nullptr, kEnglishUS},
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

LANGID PlatformLangIdFromLocale(const char* locale) {
  if (!locale) return kEnglishUS;
  // "ll" or "ll_RR", followed by an optional ".codeset" and "@modifier".
  char language[3] = {};
  char region[3] = {};
  if (!IsLetter(locale[0]) || !IsLetter(locale[1]) || IsLetter(locale[2])) return kEnglishUS;
  language[0] = Lower(locale[0]);
  language[1] = Lower(locale[1]);
  if ((locale[2] == '_' || locale[2] == '-') && IsLetter(locale[3]) && IsLetter(locale[4]) && !IsLetter(locale[5])) {
    region[0] = Upper(locale[3]);
    region[1] = Upper(locale[4]);
  }
  for (const LocaleRow& row : kLocales) {
    if (std::strcmp(row.language, language) != 0) continue;
    if (row.region && std::strcmp(row.region, region) != 0) continue;
    return row.id;
  }
  return kEnglishUS;
}

LANGID GetSystemDefaultLangID() {
  if (g_langIdOverride != 0) return g_langIdOverride;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && value[0]) return PlatformLangIdFromLocale(value);
  }
  return kEnglishUS;
}

void PlatformSetSystemLangIdOverride(LANGID id) { g_langIdOverride = id; }
