/*
 * Reads settings from ini-like text and checks how sections, keys and values are found and
 * converted. A set takes its text from a memory block, a file or a packer entry, descrambles it if
 * it is marked as scrambled and a key is given, and then answers every getter by searching that
 * text. A getter falls back to the caller's default when the key is missing or its value does not
 * convert, and the string and path getters report this in their result as well. WalkLines goes
 * over the same text in order without searching.
 */
#include "OrvaneUtils/UtilsParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OrvaneUtils/ResultCodes.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/ParamsWriter.h"
#include "tools/TestFolder.h"

namespace {

// Key 0 leaves the text as it is. The set copies the block, so a temporary string may be passed
// here and die before the set is used.
std::unique_ptr<CUtilsParametersStatic> PlainSet(std::string_view text, u32 key = 0) {
  return std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                  static_cast<u32>(text.size()), key);
}

// The value of section/key as GetString sees it, or "<absent>".
std::u16string Lookup(CUtilsParameters& set, const wchar* section, const wchar* key) {
  // As large as the longest line the parser keeps, so no value is cut a second time here.
  wchar out[UTILS_PARAM_LINE_MAX];
  // The result code is what separates a missing key from a present but empty one; the text is
  // empty in both cases.
  if (set.GetString(section, key, u"", out, UTILS_PARAM_LINE_MAX) < 0) return u"<absent>";
  return out;
}

struct ParseCase {
  const char* name;
  // A std::string rather than a pointer, because one case contains zero bytes and passes its
  // length of 19 explicitly.
  std::string text;
  const wchar* section;
  const wchar* key;
  const wchar* expected;  // value, or "<absent>"
};

// Blanks are dropped from keys and section names but kept inside and after a value. A header
// counts only when [ is the first character of its line, so an indented one neither opens a
// section nor ends the current one. Only the first section of a given name is searched, and within
// it the first matching key wins.
TEST(UtilsParameters, ParserRules) {
  const ParseCase cases[] = {
      {"plain key", "[FOG]\nFOG_ENABLE=1\n", u"FOG", u"FOG_ENABLE", u"1"},
      {"blanks around and inside the key", "[FOG]\n \tFOG_EN ABLE\t = 1\n", u"FOG", u"FOG_ENABLE", u"1"},
      {"key is case-sensitive", "[FOG]\nfog_enable=1\n", u"FOG", u"FOG_ENABLE", u"<absent>"},
      {"section is case-sensitive", "[fog]\nFOG_ENABLE=1\n", u"FOG", u"FOG_ENABLE", u"<absent>"},
      {"semicolon comment", "[FOG]\n;FOG_ENABLE=1\n", u"FOG", u"FOG_ENABLE", u"<absent>"},
      {"slash comment after blanks", "[FOG]\n  /FOG_ENABLE=1\n", u"FOG", u"FOG_ENABLE", u"<absent>"},
      {"CRLF lines", "[FOG]\r\nFOG_ENABLE=1\r\n", u"FOG", u"FOG_ENABLE", u"1"},
      {"NUL ends a line", std::string("[FOG]\0FOG_ENABLE=1\0", 19), u"FOG", u"FOG_ENABLE", u"1"},
      {"key longer than asked", "[A]\nKEY2=1\n", u"A", u"KEY", u"<absent>"},
      {"key shorter than asked", "[A]\nKE=1\n", u"A", u"KEY", u"<absent>"},
      {"section name with blanks", "[ W OR LD ]\nK=1\n", u"WORLD", u"K", u"1"},
      {"section name is complete", "[WORLDS]\nK=1\n", u"WORLD", u"K", u"<absent>"},
      {"text after ] is ignored", "[A] ; note\nK=1\n", u"A", u"K", u"1"},
      {"other text before [", "x[A]\nK=1\n", u"A", u"K", u"<absent>"},
      {"key only in a later section", "[A]\nX=1\n[B]\nK=2\n", u"A", u"K", u"<absent>"},
      {"key of the later section", "[A]\nX=1\n[B]\nK=2\n", u"B", u"K", u"2"},
      {"indented header does not end a section", "[A]\n  [B]\nK=1\n", u"A", u"K", u"1"},
      {"only the first copy of a section", "[A]\nX=1\n[A]\nK=2\n", u"A", u"K", u"<absent>"},
      {"first of two equal keys", "[A]\nK=1\nK=2\n", u"A", u"K", u"1"},
      {"last line without a line break", "[A]\nK=7", u"A", u"K", u"7"},
      {"inner and trailing blanks stay", "[A]\nK= \t a b  \n", u"A", u"K", u"a b  "},
      {"empty value is found", "[A]\nK=\n", u"A", u"K", u""},
      {"key before any section", "K=1\n[A]\n", u"A", u"K", u"<absent>"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lookup(*PlainSet(c.text), c.section, c.key), std::u16string(c.expected));
  }
}

// The part of a line that does not fit is skipped up to the line break, so it is not read as a
// line of its own and the next key is still found.
TEST(UtilsParameters, LongLinesAreCutButScannedToTheirEnd) {
  const std::string longValue(6000, 'v');
  auto set = PlainSet("[A]\nLONG=" + longValue + "\nNEXT=2\n");
  const std::u16string value = Lookup(*set, u"A", u"LONG");
  EXPECT_EQ(value.size(), UTILS_PARAM_LINE_MAX - 1 - 5);  // the line holds "LONG=" too
  EXPECT_EQ(set->GetInt(u"A", u"NEXT", 0), 2);
}

// A text that fails the integer check gives the default, whereas a number too large for the type
// is cut down and not refused.
TEST(UtilsParameters, IntegerGetters) {
  auto set = PlainSet(
      "[N]\nTRAIL=12 \nWORDY=12abc\nNEG=-5\nBIG=300\nHUGE=70000\nEMPTY=\nSIGNS=+-\n");
  EXPECT_EQ(set->GetInt(u"N", u"TRAIL", 9), 9);  // a trailing blank fails the integer check
  EXPECT_EQ(set->GetWord(u"N", u"TRAIL", 9), 9);
  EXPECT_EQ(set->GetByte(u"N", u"TRAIL", 9), 9);
  EXPECT_EQ(set->GetInt(u"N", u"WORDY", 9), 9);
  EXPECT_EQ(set->GetInt(u"N", u"NEG", 0), -5);
  // 300 is 256 + 44, and the 256 falls away.
  EXPECT_EQ(set->GetByte(u"N", u"BIG", 0), 44);    // low 8 bits
  // 70000 is 65536 + 4464.
  EXPECT_EQ(set->GetWord(u"N", u"HUGE", 0), 4464);  // low 16 bits
  EXPECT_EQ(set->GetInt(u"N", u"EMPTY", 9), 9);
  EXPECT_EQ(set->GetInt(u"N", u"MISSING", 9), 9);
  // Returns 0 and not the default 9, since only the check decides whether the default is used.
  EXPECT_EQ(set->GetInt(u"N", u"SIGNS", 9), 0);  // passes the check, converts to nothing
}

// These getters do not apply the strict check of the integer ones: "1 " and "12 " convert here,
// while GetInt rejects "12 " for its trailing blank. Only a missing or empty value gives the
// default, so the word "yes" reads as 0 even when the default is 1.
TEST(UtilsParameters, BoolAndFloatGetters) {
  auto set = PlainSet("[B]\nONE=1 \nZERO=0\nWORD=yes\nEMPTY=\nF=12 \nE=2e3\nD=-0.25\n");
  EXPECT_EQ(set->GetBool(u"B", u"ONE", 0), 1);  // the blank does not stop the conversion
  EXPECT_EQ(set->GetBool(u"B", u"ZERO", 1), 0);
  EXPECT_EQ(set->GetBool(u"B", u"WORD", 1), 0);  // a word is false
  EXPECT_EQ(set->GetBool(u"B", u"EMPTY", 1), 1);
  EXPECT_EQ(set->GetFloat(u"B", u"F", 0.f), 12.f);
  EXPECT_EQ(set->GetFloat(u"B", u"E", 0.f), 2000.f);
  EXPECT_EQ(set->GetDouble(u"B", u"D", 0.0), -0.25);
  EXPECT_EQ(set->GetFloat(u"B", u"EMPTY", 3.5f), 3.5f);
  EXPECT_EQ(set->GetDouble(u"B", u"MISSING", 7.0), 7.0);
}

TEST(UtilsParameters, HexValues) {
  // None of the texts spells 0xDEF, so that result proves the default was returned. A trailing
  // blank counts as an invalid digit, and a prefix with no digits after it is no number.
  const std::pair<const char*, u32> cases[] = {
      {"0xFF00ff00", 0xFF00FF00u}, {"FF00FF00", 0xFF00FF00u}, {"ff00ff00", 0xFF00FF00u},
      {"0x000000aB", 0xABu},       {"0xFF", 0xFFu},           {"7", 7u},
      {"FF00FF00AA", 0xFF00FF00u},  // eight digits are read, the rest ignored
      {"12G4", 0xDEFu},             // invalid digit before the end: the default
      {"0XFF", 0xDEFu},             // only a lower-case x prefix
      {"", 0xDEFu},                 {"0x", 0xDEFu},           {"FF ", 0xDEFu},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(PlainSet(std::string("[H]\nV=") + value + "\n")->GetHex(u"H", u"V", 0xDEF), expected);
  }
}

// The two getters treat an empty value differently: GetString accepts it as found, while GetPath
// handles it like a missing key and uses the default.
TEST(UtilsParameters, StringAndPathGetters) {
  auto set = PlainSet("[P]\nEMPTY=\nDIR=textures/\nLONG=abcdef\n");
  wchar out[64] = u"untouched";

  EXPECT_EQ(set->GetString(u"P", u"EMPTY", u"def", out, 64), ERR_OK);
  EXPECT_EQ(std::u16string(out), u"");
  // ERR_FAILED here does not mean that the output is unusable: it holds the prefix and the
  // default, and the code only tells that the value was not found.
  EXPECT_EQ(set->GetPath(u"P", u"EMPTY", u"def/", out, 64, u"Data/"), ERR_FAILED);
  EXPECT_EQ(std::u16string(out), u"Data/def/");

  EXPECT_EQ(set->GetPath(u"P", u"DIR", u"def/", out, 64, u"Data/"), ERR_OK);
  EXPECT_EQ(std::u16string(out), u"Data/textures/");
  // A null prefix adds nothing in front of the value.
  EXPECT_EQ(set->GetPath(u"P", u"DIR", nullptr, out, 64, nullptr), ERR_OK);
  EXPECT_EQ(std::u16string(out), u"textures/");

  // With neither a value nor a default that has text, GetPath writes nothing, not even the prefix,
  // so the caller's earlier content stays.
  wchar keep[8] = u"keep";
  EXPECT_EQ(set->GetPath(u"P", u"MISSING", nullptr, keep, 8, u"Data/"), ERR_FAILED);
  EXPECT_EQ(set->GetPath(u"P", u"MISSING", u"", keep, 8, u"Data/"), ERR_FAILED);
  EXPECT_EQ(std::u16string(keep), u"keep");

  EXPECT_EQ(set->GetString(u"P", u"MISSING", nullptr, out, 64), ERR_FAILED);  // null default: empty
  EXPECT_EQ(std::u16string(out), u"");
  // A capacity of 4 holds three characters and the terminator. The result is still ERR_OK, so a
  // cut value cannot be told from a complete one by the code.
  EXPECT_EQ(set->GetString(u"P", u"LONG", nullptr, out, 4), ERR_OK);  // bounded, terminated
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_EQ(set->GetString(u"P", u"LONG", nullptr, keep, 0), ERR_OK);  // room for nothing
  EXPECT_EQ(std::u16string(keep), u"keep");
}

// The refused calls leave the stored value as it was.
TEST(UtilsParameters, SettersAreRefused) {
  auto set = PlainSet("[A]\nK=1\n");
  EXPECT_EQ(set->SetInt(u"A", u"K", 2), ERR_FAILED);
  EXPECT_EQ(set->SetString(u"A", u"K", u"2"), ERR_FAILED);
  EXPECT_EQ(set->GetInt(u"A", u"K", 0), 1);
}

TEST(UtilsParameters, ScrambledByteExample) {
  // The text "\n[WORLD]\nWIDTH=1024\n" scrambled with the program's key.
  const u8 block[] = {0x18, 0x00, 0x00, 0x00, 0x2b, 0xc5, 0x0d, 0x73, 0x73, 0xd2, 0x1e, 0x61,
                      0x2b, 0xc9, 0x13, 0x78, 0x75, 0xd6, 0x67, 0x0d, 0x11, 0xac, 0x6e, 0x36};
  // The first four bytes hold the size of the whole block, lowest byte first, and are not
  // scrambled themselves: 0x18 is 24, made of 4 bytes of size and 20 of text.
  CUtilsParametersStatic set(block, sizeof block, UTILS_PARAM_KEY);
  EXPECT_TRUE(set.IsScrambled());
  EXPECT_EQ(set.GetInt(u"WORLD", u"WIDTH", 0), 1024);
  EXPECT_EQ(block[4], 0x2b);  // the set works on its own copy

  // A wrong key turns the text into other bytes without any error, so the section is not found and
  // the default comes back.
  CUtilsParametersStatic otherKey(block, sizeof block, 0x12345678);
  EXPECT_EQ(otherKey.GetInt(u"WORLD", u"WIDTH", 5), 5);
  // Without a key the block is taken as plain text, even though its first word equals its size.
  CUtilsParametersStatic noKey(block, sizeof block, 0);
  EXPECT_EQ(noKey.GetInt(u"WORLD", u"WIDTH", 5), 5);
}

// A header counts only at the start of a line, so the four size bytes must not be treated as part
// of the first line, or [WORLD] would be lost.
TEST(UtilsParameters, ScrambledTextWithoutLeadingLineBreakKeepsItsFirstSection) {
  std::string text = "[WORLD]\nWIDTH=1024\n";
  Bytes block = {0, 0, 0, 0};
  block.insert(block.end(), text.begin(), text.end());
  // The stored size includes its own four bytes: 4 + 19 = 23.
  PokeU32(block, 0, static_cast<u32>(block.size()));
  // The key is applied lowest byte first, with the position counted from the start of the block.
  // As the size word covers one full turn of the key, the text begins with the key's first byte
  // again.
  for (size_t i = 4; i < block.size(); ++i) block[i] ^= static_cast<u8>(UTILS_PARAM_KEY >> (8 * (i & 3)));
  CUtilsParametersStatic set(block.data(), static_cast<u32>(block.size()), UTILS_PARAM_KEY);
  EXPECT_EQ(set.GetInt(u"WORLD", u"WIDTH", 0), 1024);
}

// The matching first word is the only mark of a scrambled block. Plain text that happens to meet
// it is put through the key and becomes unreadable, so the default 9 is returned; with key 0 the
// same bytes give the stored 1.
TEST(UtilsParameters, PlainTextWhoseFirstWordEqualsItsSizeIsDescrambled) {
  Bytes block = {0, 0, 0, 0};
  const std::string text = "\n[A]\nK=1\n";
  block.insert(block.end(), text.begin(), text.end());
  PokeU32(block, 0, static_cast<u32>(block.size()));
  CUtilsParametersStatic set(block.data(), static_cast<u32>(block.size()), UTILS_PARAM_KEY);
  EXPECT_EQ(set.GetInt(u"A", u"K", 9), 9);
  CUtilsParametersStatic unkeyed(block.data(), static_cast<u32>(block.size()), 0);
  EXPECT_EQ(unkeyed.GetInt(u"A", u"K", 9), 1);
}

// In this mode a search may go on from where the last one ended, but the answers must be those of
// a search from the top. The order of the lookups matters: they move forward, go back to an
// earlier key, and ask for keys that exist only in another section.
TEST(UtilsParameters, SearchModeResumesAndFallsBack) {
  auto set = PlainSet("[A]\nK1=1\nK2=2\n[B]\nK3=3\n[C]\nK1=4\n");
  EXPECT_EQ(set->SetSearchMode(1), 1u);
  const std::tuple<const wchar*, const wchar*, i32> lookups[] = {
      {u"A", u"K1", 1}, {u"A", u"K2", 2}, {u"B", u"K3", 3}, {u"B", u"K1", -1},
      {u"A", u"K2", 2}, {u"C", u"K1", 4}, {u"A", u"K1", 1}, {u"A", u"K3", -1},
  };
  // The default -1 is not stored anywhere in the text, so it can only mean "not found".
  for (const auto& [section, key, expected] : lookups) EXPECT_EQ(set->GetInt(section, key, -1), expected);
}

// A set without text is valid and answers with defaults, so callers need not check whether the
// source could be read.
TEST(UtilsParameters, EmptySetsGiveDefaults) {
  CUtilsParametersBuffer empty;
  EXPECT_EQ(empty.GetInt(u"A", u"K", 3), 3);
  // The size of 10 must be ignored when there is no block to read from.
  CUtilsParametersStatic null(nullptr, 10, UTILS_PARAM_KEY);
  EXPECT_EQ(null.GetHex(u"A", u"K", 4), 4u);
  CUtilsParametersFile missing(u"/nonexistent/seekwell/none.ini", UTILS_PARAM_KEY);
  EXPECT_EQ(missing.GetInt(u"A", u"K", 5), 5);
  EXPECT_EQ(PlainSet("")->GetInt(u"A", u"K", 6), 6);
  EXPECT_EQ(PlainSet("[A]\nK=1\n")->GetInt(nullptr, u"K", 7), 7);
}

TEST(UtilsParameters, FileAndPackerSources) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  // The same scrambled bytes go into a loose file and into a packer entry, so both sources have to
  // descramble alike.
  const Bytes scrambled = ScrambleParameterText("[PATH]\nAPP_NAME=Seekwell\n");
  folder.Write("app.ini", scrambled);
  CUtilsParametersFile file(folder.WidePath("app.ini").c_str(), UTILS_PARAM_KEY);
  EXPECT_EQ(Lookup(file, u"PATH", u"APP_NAME"), u"Seekwell");

  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"Seekwell.External.ini", scrambled}, {"other.txt", BytesOf("x")}}, &pak));
  folder.Write("ext.pak", pak);
  ResPacker packer{};
  ASSERT_EQ(OpenResPacker(&packer, folder.WidePath("ext.pak").c_str(), 0), ERR_OK);
  // The set reaches the packer through the lookup function and the context pointer it is given, so
  // the packer has to be open first; it is closed only after the last set has been used.
  CUtilsParametersPacker fromPacker(u"Seekwell.External.ini", OpenResPackerEntry, &packer, UTILS_PARAM_KEY);
  EXPECT_EQ(Lookup(fromPacker, u"PATH", u"APP_NAME"), u"Seekwell");
  // A name the packer does not hold gives an empty set and not an error.
  CUtilsParametersPacker missing(u"missing.ini", OpenResPackerEntry, &packer, UTILS_PARAM_KEY);
  EXPECT_EQ(Lookup(missing, u"PATH", u"APP_NAME"), u"<absent>");
  CloseResPacker(&packer);
}

// Null pointers are stored as "-", so that they stay distinct from empty strings.
struct WalkedLine {
  std::u16string section, key, value;
};

// Of the seven lines, the comment and the blank one are skipped, which leaves five calls. A
// section header is reported with a null key, and a key that stands before any header with a null
// section.
TEST(UtilsParameters, WalkLinesVisitsSectionsAndKeysInOrder) {
  auto set = PlainSet("K0=x\n[ A ]\n;C=1\nK1 = 1\n\n[B]\nK2=\n");
  std::vector<WalkedLine> lines;
  // The callback captures nothing and gets the vector through the context pointer. It copies the
  // texts, so the results do not depend on the walker's own buffers.
  set->WalkLines(
      [](void* context, const wchar* section, const wchar* key, const wchar* value) {
        static_cast<std::vector<WalkedLine>*>(context)->push_back(
            {section ? section : u"-", key ? key : u"-", value ? value : u"-"});
        return true;
      },
      &lines);
  // Stops the test on a wrong count, since the checks below index the vector directly.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].section + u"|" + lines[0].key + u"|" + lines[0].value, u"-|K0|x");
  EXPECT_EQ(lines[1].section + u"|" + lines[1].key, u"A|-");
  EXPECT_EQ(lines[2].section + u"|" + lines[2].key + u"|" + lines[2].value, u"A|K1|1");
  EXPECT_EQ(lines[3].section + u"|" + lines[3].key, u"B|-");
  // An empty value arrives as an empty string; a null would show up as "-" at the end.
  EXPECT_EQ(lines[4].section + u"|" + lines[4].key + u"|" + lines[4].value, u"B|K2|");
}

}  // namespace
