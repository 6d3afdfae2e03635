/*
 * Turns editable text into the binary tables that the game's readers load: string tables, credits
 * and symbol tables. For strings and credits the text is split into lines and unescaped,
 * optionally recoded through a symbols file, packed into a table in memory and only then written
 * out. A symbols file starts as an identity map, which the lines of a map text override. All the
 * parsing, building and limit checks come before the write, so input that is refused leaves the
 * output path alone. Failures return false with a message in error, in most cases led by the path
 * concerned.
 */
#include "SeekData/StringsWriter.h"

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// Lays down 10 bytes: a byte of 2, the total of text units in four bytes, the offset width in one
// and the string count in four. BuildTableFromText reads the total back at byte 1, so the two must
// change together.
void AppendTableHeader(Bytes& out, u32 total, u8 width, u32 count) {
  AppendU8(out, 2);
  AppendU32(out, total);
  AppendU8(out, width);
  AppendU32(out, count);
}

// Splits text into lines without their line breaks; a final line break ends the last line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // "a\r\n\nb" gives "a", "" and "b": an empty line in the middle is kept, because each line
  // becomes a string of its own. An empty text gives no lines.
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // After a last line without a line break, end is the text's size, so start passes it and the
    // loop stops.
    start = end + 1;
  }
  return lines;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexUnit(std::string_view s, u16* out) {
  // With at most four digits the value stays within 0xFFFF and the cast to u16 loses nothing: "41"
  // gives 4 * 16 + 1 = 65.
  if (s.empty() || s.size() > 4) return false;
  u32 v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<u32>(d);
  }
  *out = static_cast<u16>(v);
  return true;
}

bool ReadSymbols(const std::string& path, std::vector<u16>* out, std::string* error) {
  CUtilsStreamFile stream(UTILS_STREAM_READ, UtilsUtf8ToUtf16(path).c_str());
  u16* table = nullptr;
  u32 count = 0;
  if (stream.Open() < 0 || ReadSymbolTable(&stream, &table, &count) < 0) {
    *error = path + ": not a symbols file the game reads";
    return false;
  }
  // Copies the entries so that the reader's array can be released at once and the caller holds a
  // plain vector.
  out->assign(table, table + count);
  UTILS_FREE(table);
  return true;
}

}  // namespace

// Packs the header, then the strings with a zero unit after each, then one offset per string.
// Offsets count units, not bytes: "ab" and "c" start at 0 and 3, and the total is 5. Equal strings
// are stored once for each time they occur. All checks run before out is cleared, so a refusal
// leaves it as it was.
bool BuildStringTable(const std::vector<std::u16string>& strings, u8 width, Bytes* out, std::string* error) {
  if (width != 1 && width != 2 && width != 4) {
    *error = "offset width must be 1, 2 or 4";
    return false;
  }
  u64 total = 0;
  std::vector<u32> offsets;
  for (const std::u16string& s : strings) {
    // A zero unit ends a string in the table, so one inside the text would cut the string short.
    if (s.find(u'\0') != std::u16string::npos) {
      *error = UtilsFormatA("string %u holds a zero unit", static_cast<u32>(offsets.size()));
      return false;
    }
    offsets.push_back(static_cast<u32>(total));
    total += s.size() + 1;
    if (total > STRINGS_MAX_UNITS) {
      *error = "too much text for one table";
      return false;
    }
  }
  // The largest offset the width can hold: 255 for one byte, 65535 for two.
  const u64 widest = width == 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
  // Offsets only rise, since even an empty string adds its zero, so testing the last one covers
  // them all. Only the start of the last string must fit; its text may run past the limit.
  if (!offsets.empty() && offsets.back() > widest) {
    *error = UtilsFormatA("string offsets reach %u, beyond %u-byte offsets", offsets.back(), width);
    return false;
  }
  out->clear();
  AppendTableHeader(*out, static_cast<u32>(total), width, static_cast<u32>(strings.size()));
  for (const std::u16string& s : strings) {
    for (char16_t c : s) AppendU16(*out, c);
    AppendU16(*out, 0);
  }
  for (u32 offset : offsets) {
    if (width == 1) AppendU8(*out, static_cast<u8>(offset));
    if (width == 2) AppendU16(*out, static_cast<u16>(offset));
    if (width == 4) AppendU32(*out, offset);
  }
  return true;
}

// Stores the codes as the text of a table with a single string: the total is the number of
// entries, the count is 1 and the only offset is 0. No closing zero is added, and codes of zero
// are allowed.
bool BuildSymbolTable(const std::vector<u16>& symbols, Bytes* out, std::string* error) {
  if (symbols.size() < SYMBOLS_MIN_COUNT || symbols.size() > SYMBOLS_MAX_COUNT) {
    *error = UtilsFormatA("a symbol table holds %u to %u entries", SYMBOLS_MIN_COUNT, SYMBOLS_MAX_COUNT);
    return false;
  }
  out->clear();
  AppendTableHeader(*out, static_cast<u32>(symbols.size()), 2, 1);
  for (u16 code : symbols) AppendU16(*out, code);
  AppendU16(*out, 0);  // the offset of the one "string"
  return true;
}

// Makes one string of each line, empty lines included, so a string's index is its line number less
// one. Inserting or deleting a line shifts the index of every string after it. After a failure out
// holds the lines parsed so far.
bool ParseStringsText(std::string_view text, std::vector<std::u16string>* out, std::string* error) {
  out->clear();
  u32 number = 0;
  for (std::string_view line : SplitLines(text)) {
    ++number;
    std::string unescaped;
    for (size_t i = 0; i < line.size(); ++i) {
      // Working on bytes is sound here, because no byte of a multi-byte UTF-8 character equals a
      // backslash.
      if (line[i] != '\\') {
        unescaped += line[i];
        continue;
      }
      // A backslash at the end of the line yields a zero here, which matches no escape and is
      // refused like an unknown one.
      const char next = i + 1 < line.size() ? line[i + 1] : '\0';
      if (next == 'n') {
        unescaped += '\n';
      } else if (next == 't') {
        unescaped += '\t';
      } else if (next == '\\') {
        unescaped += '\\';
      } else {
        *error = UtilsFormatA("line %u: unknown escape (use \\n, \\t or \\\\)", number);
        return false;
      }
      ++i;
    }
    std::u16string wide = UtilsUtf8ToUtf16(unescaped);
    // Text that does not come back unchanged from UTF-16 was not valid UTF-8, so the round trip
    // serves as the check.
    if (UtilsUtf16ToUtf8(wide) != unescaped) {
      *error = UtilsFormatA("line %u: not UTF-8 text", number);
      return false;
    }
    out->push_back(std::move(wide));
  }
  return true;
}

// Starts with each character mapped to itself, so an empty text gives the identity table and a map
// lists only the exceptions. The line "41 42" gives character 0x41 the code 0x42; if a character
// is listed twice, the later line wins.
bool ParseSymbolMap(std::string_view text, std::vector<u16>* out, std::string* error) {
  out->resize(SYMBOLS_MAX_COUNT);
  for (u32 c = 0; c < SYMBOLS_MAX_COUNT; ++c) (*out)[c] = static_cast<u16>(c);
  u32 number = 0;
  for (std::string_view line : SplitLines(text)) {
    ++number;
    // Skipped lines are still numbered, so the line in an error message matches the source text.
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    u16 c = 0, code = 0;
    // The split is at the first space and the rest must be pure hexadecimal, so a second space or
    // a trailing note is refused.
    if (space == std::string_view::npos || !ParseHexUnit(line.substr(0, space), &c) ||
        !ParseHexUnit(line.substr(space + 1), &code)) {
      *error = UtilsFormatA("line %u: expected \"CHAR CODE\" in hexadecimal", number);
      return false;
    }
    (*out)[c] = code;
  }
  return true;
}

// Replaces unit by unit, so the length never changes; units beyond the end of the symbol table are
// kept as they are.
std::u16string EncodeIndexedText(const std::u16string& text, const std::vector<u16>& symbols) {
  std::u16string codes = text;
  for (char16_t& c : codes) {
    if (c < symbols.size()) c = symbols[c];
  }
  return codes;
}

namespace {

// The table of a strings text, each string in the codes of the symbols file when one is given.
bool BuildTableFromText(const std::string& inPath, const char* symbolsPath, Bytes* table, u32* units,
                        std::string* error) {
  Bytes source;
  if (!ReadFileBytes(inPath, &source)) {
    *error = inPath + ": cannot be read";
    return false;
  }
  std::vector<std::u16string> strings;
  std::string reason;
  if (!ParseStringsText(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), &strings,
                        &reason)) {
    *error = inPath + ": " + reason;
    return false;
  }
  if (symbolsPath) {
    std::vector<u16> symbols;
    if (!ReadSymbols(symbolsPath, &symbols, error)) return false;
    // Recoding has to come before the table is built, so that a character mapped to code 0 is
    // caught by the zero test there.
    for (std::u16string& s : strings) s = EncodeIndexedText(s, symbols);
  }
  if (!BuildStringTable(strings, SEEKDATA_STRINGS_WIDTH, table, &reason)) {
    *error = inPath + ": " + reason;
    return false;
  }
  *units = PeekU32(*table, 1);
  return true;
}

}  // namespace

bool WriteStringsFile(const std::string& inPath, const std::string& outPath, const char* symbolsPath,
                      std::string* error) {
  Bytes table;
  u32 units = 0;
  if (!BuildTableFromText(inPath, symbolsPath, &table, &units, error)) return false;
  if (!WriteFileBytes(outPath, table)) {
    *error = outPath + ": cannot be written";
    return false;
  }
  return true;
}

bool WriteCreditsFile(const std::string& inPath, const std::string& outPath, const char* symbolsPath,
                      std::string* error) {
  Bytes table;
  u32 units = 0;
  if (!BuildTableFromText(inPath, symbolsPath, &table, &units, error)) return false;
  // The total includes the zero that ends each string, so every line of the credits source uses up
  // one unit more than its text.
  if (units > CREDITS_TEXT_MAX) {
    *error = inPath + UtilsFormatA(": %u units of text, the menu reads credits of at most %u", units,
                                   CREDITS_TEXT_MAX);
    return false;
  }
  if (!WriteFileBytes(outPath, table)) {
    *error = outPath + ": cannot be written";
    return false;
  }
  return true;
}

bool WriteSymbolsFile(const std::string& outPath, const char* mapPath, std::string* error) {
  std::string text;
  if (mapPath) {
    Bytes source;
    if (!ReadFileBytes(mapPath, &source)) {
      *error = std::string(mapPath) + ": cannot be read";
      return false;
    }
    text.assign(source.begin(), source.end());
  }
  std::vector<u16> symbols;
  std::string reason;
  Bytes file;
  // Without a map file the text is empty and the identity table is written; a message then names
  // the output path instead.
  if (!ParseSymbolMap(text, &symbols, &reason) || !BuildSymbolTable(symbols, &file, &reason)) {
    *error = (mapPath ? std::string(mapPath) : outPath) + ": " + reason;
    return false;
  }
  if (!WriteFileBytes(outPath, file)) {
    *error = outPath + ": cannot be written";
    return false;
  }
  return true;
}
