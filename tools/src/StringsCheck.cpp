#include "SeekData/StringsCheck.h"

#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool IsStringTableFile(std::string_view fileName) {
  return StartsWith(fileName, "_strings.") && EndsWith(fileName, ".ucs2.raw");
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
  table.Free();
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
  for (u32 c = 0; c < count; ++c) mapped += symbols[c] != c;
  UTILS_FREE(symbols);
  *found = UtilsFormatA("%u symbols, %u mapped to another code", count, mapped);
  return true;
}
