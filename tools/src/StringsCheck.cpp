/*
 * Sorts string, credits and symbol files by name and checks that each one loads. Each check opens
 * the file, runs the matching reader over it and leaves one line of text in found: the reason when
 * it returns false, the counts when it returns true. The checks do not call the name tests, so the
 * caller has to pair a file with its check. A commons table with too few strings still passes; it
 * only gets a warning added to its line.
 */
#include "SeekData/StringsCheck.h"

#include <filesystem>
#include <vector>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// substr clamps to the length of s, so a name shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The commons strings the game's texts use (the menu's ids reach 122).
constexpr u32 kCommonsExpected = 123;

// What follows "_strings.<code>" in a table's name: "" for the language table, ".commons",
// or a credits file's name part.
std::string_view KindOf(std::string_view fileName) {
  // "_strings.en.commons.utf8.ucs2.raw" is cut to "en.commons.utf8.ucs2.raw", then to
  // ".commons.utf8.ucs2.raw", which gives ".commons". In a language table ".utf8." follows the
  // code at once, so the kind is empty.
  fileName.remove_prefix(std::string_view("_strings.").size());
  const size_t code = fileName.find('.');
  if (code == std::string_view::npos) return {};
  fileName.remove_prefix(code);
  const size_t utf8 = fileName.find(".utf8.");
  return utf8 == std::string_view::npos ? std::string_view() : fileName.substr(0, utf8);
}

}  // namespace

bool IsStringTableFile(std::string_view fileName) {
  return StartsWith(fileName, "_strings.") && EndsWith(fileName, ".ucs2.raw");
}

bool IsCreditsFile(std::string_view fileName) {
  if (!IsStringTableFile(fileName) || fileName.find(".utf8.") == std::string_view::npos) return false;
  const std::string_view kind = KindOf(fileName);
  return !kind.empty() && kind != ".commons";
}

bool IsSymbolsFile(std::string_view fileName) { return fileName == "_symbols.utf8.indexed.ucs2.raw"; }

bool CheckStringTableFile(const std::string& path, std::string* found) {
  CUtilsStreamFile stream(UTILS_STREAM_READ, UtilsUtf8ToUtf16(path).c_str());
  if (stream.Open() < 0) {
    *found = "cannot be opened";
    return false;
  }
  // The strings manager's own rules: offsets of 1 or 2 bytes, at least one string.
  StringTableFile table;
  if (ReadStringTable(&stream, STRINGS_WIDTHS_1_2, false, &table) < 0) {
    *found = "damaged or empty table (header, counts, offsets or string ends)";
    return false;
  }
  *found = UtilsFormatA("%u strings, %u units, %u-byte offsets", table.nCount, table.nTotal, table.nOffsetWidth);
  const std::string name = std::filesystem::path(path).filename().string();
  if (KindOf(name) == ".commons" && table.nCount < kCommonsExpected)
    *found += UtilsFormatA(", warning: fewer than %u commons strings (the game shows \"MISSING COMMONS STRING !!!\")",
                           kCommonsExpected);
  table.Free();
  return true;
}

bool CheckCreditsFile(const std::string& path, std::string* found) {
  CUtilsStreamFile stream(UTILS_STREAM_READ, UtilsUtf8ToUtf16(path).c_str());
  if (stream.Open() < 0) {
    *found = "cannot be opened";
    return false;
  }
  // One unit beyond the longest text, for the closing zero at which the count below stops.
  std::vector<wchar> text(CREDITS_TEXT_MAX + 1);
  bool tooBig = false;
  if (ReadCreditsText(&stream, text.data(), u'|', &tooBig) < 0) {
    *found = tooBig ? UtilsFormatA("more than %u units: the menu refuses the file", CREDITS_TEXT_MAX)
                    : "damaged credits (header, 2-byte characters and offsets, or text)";
    return false;
  }
  u32 units = 0, lines = 0;
  // Line breaks are counted first and the last line is added after: "a\nb" has 3 units and 2
  // lines, an empty text 0 and 0.
  for (; text[units]; ++units) lines += text[units] == u'\n';
  if (units) ++lines;
  *found = UtilsFormatA("%u units, %u lines", units, lines);
  return true;
}

bool CheckSymbolsFile(const std::string& path, std::string* found) {
  CUtilsStreamFile stream(UTILS_STREAM_READ, UtilsUtf8ToUtf16(path).c_str());
  if (stream.Open() < 0) {
    *found = "cannot be opened";
    return false;
  }
  u16* symbols = nullptr;
  u32 count = 0;
  if (ReadSymbolTable(&stream, &symbols, &count) < 0) {
    *found = UtilsFormatA("damaged symbol table (header, 2-byte offsets, %u to %u entries)", SYMBOLS_MIN_COUNT,
                          SYMBOLS_MAX_COUNT);
    return false;
  }
  u32 mapped = 0;
  // An entry equal to its own index stands for itself, so only the other entries count as mapped.
  for (u32 c = 0; c < count; ++c) mapped += symbols[c] != c;
  // The reader hands the array over to its caller, so it is released here, after the last use.
  UTILS_FREE(symbols);
  *found = UtilsFormatA("%u symbols, %u mapped to another code", count, mapped);
  return true;
}
