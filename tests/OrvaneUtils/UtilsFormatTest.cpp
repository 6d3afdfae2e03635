/*
 * Formats text with printf-style directives and compares it with exact expected strings.
 * UtilsFormat and UtilsFormatA return a string of any length, while UtilsSprintf and UtilsSprintfA
 * fill a caller's buffer and return the characters written without the terminator. The argument's
 * own type decides how it prints, so a directive that does not fit yields a placeholder instead of
 * reading the wrong kind of value. The UTF-16 and UTF-8 conversions are checked in both
 * directions.
 */
#include "OrvaneUtils/UtilsFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Both strings are complete once the table is built, so a crash in the formatter shows up before
// the loop names any case.
struct WideCase {
  std::u16string actual;
  std::u16string expected;
};

// Some results follow from less obvious rules. A precision switches off zero padding, so %08.3d of
// 7 gives five blanks and 007. A zero gets no 0x prefix under %#x. A negative width taken from an
// argument means left alignment, so %*d with -3 and 1 gives "1" and two blanks. 2.675 has no exact
// double and is stored slightly below, hence 2.67.
TEST(UtilsFormat, WideFormatsFollowWindowsConventions) {
  // A null that still has its pointer type; a null narrow pointer and a bare nullptr are separate
  // argument types and are tried beside it.
  const wchar* nullWide = nullptr;
  const std::vector<WideCase> cases = {
      {UtilsFormat(u"%d x %d", 1024, 768), u"1024 x 768"},
      {UtilsFormat(u"%5d|%-5d|%05d", 42, 42, -42), u"   42|42   |-0042"},
      {UtilsFormat(u"%+d|% d|%+d", 5, 5, -5), u"+5| 5|-5"},
      {UtilsFormat(u"%.3d|%.0d|%08.3d", 7, 0, 7), u"007||     007"},
      {UtilsFormat(u"%x %X %#x %#X %o %#o %#x", 255, 255, 255, 255, 8, 8, 0), u"ff FF 0xff 0XFF 10 010 0"},
      // Integers print their own value; a negative one takes its own size's two's complement.
      {UtilsFormat(u"%x|%u|%x", -1, static_cast<i16>(-1), static_cast<i64>(-1)), u"ffffffff|65535|ffffffffffffffff"},
      {UtilsFormat(u"%d|%lld|%I64d|%ld", 4000000000u, static_cast<i64>(-9000000000), static_cast<u64>(1) << 40, 7),
       u"4000000000|-9000000000|1099511627776|7"},
      {UtilsFormat(u"%d|%d|%c", true, 'A', 'A'), u"1|65|A"},
      // In a wide format %s is wide and %S narrow; the argument's type decides anyway.
      {UtilsFormat(u"%s|%S|%hs|%ls|%s", u"wide", "narrow", "h", u"l", "n"), u"wide|narrow|h|l|n"},
      {UtilsFormat(u"[%-6s|%6s|%.2s|%06s]", u"ab", u"ab", u"abc", u"ab"), u"[ab    |    ab|ab|0000ab]"},
      {UtilsFormat(u"%c%C%c", u'\x263A', 'b', static_cast<char>('\xE9')), u"\x263A" u"b\xE9"},
      {UtilsFormat(u"%S", "caf\xE9"), u"caf\xE9"},
      // Floats print exactly as the C runtime rounds them.
      {UtilsFormat(u"%.02f|%.2f|%.2f", 1.005f, 2.675, 0.5), u"1.00|2.67|0.50"},
      {UtilsFormat(u"%8.3f|%-8.2f|%08.2f|%+.1f", 3.14159, 2.5, -2.5, 1.0), u"   3.142|2.50    |-0002.50|+1.0"},
      {UtilsFormat(u"%e|%E|%g|%g|%G", 12345.678, 0.5, 0.0001, 1e-5, 1e20), u"1.234568e+04|5.000000E-01|0.0001|1e-05|1E+20"},
      {UtilsFormat(u"%f|%5.1f|%f", 3, INFINITY, -NAN), u"3.000000|  inf|-nan"},
      {UtilsFormat(u"%*d|%-*d|%.*f|%*d", 4, 7, 3, 7, 2, 3.14159, -3, 1), u"   7|7  |3.14|1  "},
      {UtilsFormat(u"100%% %d%%", 5), u"100% 5%"},
      {UtilsFormat(u"%p|%p", reinterpret_cast<void*>(0x1234), nullptr), u"0000000000001234|0000000000000000"},
      // Mismatched and missing arguments: a placeholder, "(null)" or 0, never a crash.
      {UtilsFormat(u"%d|%s|%c|%f", u"str", 42, 1.5, "x"), u"(?)|(?)|(?)|(?)"},
      {UtilsFormat(u"%s|%S|%s", nullWide, static_cast<const char*>(nullptr), nullptr), u"(null)|(null)|(null)"},
      {UtilsFormat(u"%s %d %f"), u"(null) 0 0.000000"},
      // "%n" never writes through an argument; unknown and cut-short directives are copied.
      {UtilsFormat(u"a%nb%yc%", 1), u"a%nb%yc%"},
      {UtilsFormat(u"# CWorld::Load failed! %s\n", u"m_p3DEngine failed !!!"),
       u"# CWorld::Load failed! m_p3DEngine failed !!!\n"},
      {UtilsFormat(u"%s%s%s%s%s.pak", u"Data_full_Win32/", u"Seekwell", u"_", u"Win32", u".HD"),
       u"Data_full_Win32/Seekwell_Win32.HD.pak"},
      {UtilsFormat(u"%s", std::u16string(u"owned")), u"owned"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].actual, cases[i].expected);
  }
}

// In a narrow format %s stands for narrow and %S for wide text, the reverse of the wide formats.
TEST(UtilsFormat, NarrowFormatsSwapTheStringKinds) {
  EXPECT_EQ(UtilsFormatA("%s|%S|%c|%C", "narrow", u"wide", 'n', u'w'), "narrow|wide|n|w");
  // Wide text in narrow output keeps the low byte.
  EXPECT_EQ(UtilsFormatA("%S", u"caf\xE9"), "caf\xE9");
  EXPECT_EQ(UtilsFormatA("%.02f %s", 1.005f, "level"), "1.00 level");
}

struct TruncationCase {
  // Counts the terminator, unlike the written field: a capacity of 4 gives "abc" and a result of
  // 3.
  u32 capacity;
  const wchar* expected;
  i32 written;
};

TEST(UtilsFormat, BoundedOutputAlwaysTerminates) {
  const TruncationCase cases[] = {
      {1, u"", 0}, {4, u"abc", 3}, {8, u"abcdef-", 7}, {9, u"abcdef-4", 8}, {10, u"abcdef-42", 9}, {64, u"abcdef-42", 9},
  };
  for (const TruncationCase& c : cases) {
    SCOPED_TRACE(c.capacity);
    // Larger than the biggest capacity in the table (64), so the element just past the capacity
    // exists and can serve as a guard.
    wchar buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(UtilsSprintf(buffer, c.capacity, u"%s-%d", u"abcdef", 42), c.written);
    EXPECT_EQ(std::u16string(buffer), c.expected);
    EXPECT_EQ(buffer[c.capacity], u'#');  // nothing past the capacity
  }
  wchar untouched[2] = {u'#', u'#'};
  // A literal 0 is also a null pointer constant and could be taken for the format argument of the
  // array form; a u32 variable cannot.
  const u32 noRoom = 0;
  // With no room at all not even a terminator is written, so the buffer must not be read as a
  // string afterwards.
  EXPECT_EQ(UtilsSprintf(untouched, noRoom, u"%d", 1), 0);
  EXPECT_EQ(untouched[0], u'#');
}

TEST(UtilsFormat, CapacityIsDeducedForArrays) {
  wchar title[8];
  EXPECT_EQ(UtilsSprintf(title, u"Missing file: %s", u"Data_full_Win32/very/long/path.png"), 7);
  EXPECT_EQ(std::u16string(title), u"Missing");
  // Padding and precision beyond the capacity stop at the end of the buffer.
  wchar pad[5];
  // The padding alone fills the four usable places, so neither the digit nor the second number
  // appears.
  EXPECT_EQ(UtilsSprintf(pad, u"%100000d|%.100000f", 1, 1.0), 4);
  EXPECT_EQ(std::u16string(pad), u"    ");
  char narrow[6];
  EXPECT_EQ(UtilsSprintfA(narrow, "%s", "truncated"), 5);
  EXPECT_STREQ(narrow, "trunc");
}

TEST(UtilsFormat, LongFloatsAreNotCut) {
  const std::u16string text = UtilsFormat(u"%.300f", 1e300);
  // 1e300 has 301 digits before the point; the point and 300 decimals follow, which is more than a
  // small fixed scratch buffer would hold.
  EXPECT_EQ(text.size(), 301u + 1u + 300u);
  EXPECT_EQ(text.substr(0, 4), u"1000");
}

struct Utf8Case {
  std::u16string wide;
  std::string utf8;
};

// The cases need one, two, three and four bytes per character in UTF-8; the last is a surrogate
// pair, two UTF-16 units that become a single four-byte sequence.
TEST(UtilsFormat, Utf16AndUtf8RoundTrip) {
  const Utf8Case cases[] = {
      {u"", ""},
      {u"A/b.log", "A/b.log"},
      {u"\xE9", "\xC3\xA9"},
      {u"\x20AC", "\xE2\x82\xAC"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(UtilsUtf16ToUtf8(c.wide), c.utf8);
    EXPECT_EQ(UtilsUtf8ToUtf16(c.utf8), c.wide);
  }
}

}  // namespace
