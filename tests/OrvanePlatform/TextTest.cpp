/*
 * Checks the UTF-8 to UTF-16 conversion and its reverse against tables of input and expected
 * output. One loop walks each table and prints the case's name on a mismatch, so a failing row
 * does not hide the rows after it. A null pointer must give an empty string in both directions.
 */
#include "OrvanePlatform/Text.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string wide;
};

// One U+FFFD per maximal invalid subpart; reading resumes at the byte that broke it off.
TEST(Text, BadUtf8BytesBecomeOneReplacementPerMaximalSubpart) {
  // Some literals are split because a hex escape takes every hex digit that follows: "\x80a" would
  // be one escape. In the overlong case E0 must be followed by A0 to BF, so 80 breaks it off, then
  // 80 and AF stand alone: three replacements.
  const Utf8Case cases[] = {
      {"plain", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
      {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"stray continuation", "\x80" "a\xBF", u"\xFFFD" u"a\xFFFD"},
      {"never a lead", "\xC0\xAF\xC1\xBF\xF5\x80\xFF", u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"cut short at the end", "a\xE2\x82", u"a\xFFFD"},
      {"cut short before ASCII", "\xE2\x82" "a\xF0\x9F\x98" "b", u"\xFFFD" u"a\xFFFD" u"b"},
      {"cut short before a lead", "\xE2\xC3\xA9", u"\xFFFD\u00E9"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"largest values", "\xED\x9F\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uD7FF\uFFFF\U0010FFFF"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.wide) << c.name;
  EXPECT_EQ(platform::Utf8ToUtf16(static_cast<const char*>(nullptr)), u"");
}

TEST(Text, LoneSurrogatesBecomeReplacementCharacters) {
  // Here wide is the input. In the last row D800 has no partner and is replaced, while DBFF DC00
  // gives 0x10000 + (0x3FF << 10) = U+10FC00, or F4 8F B0 80.
  const Utf8Case cases[] = {
      {"pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"high then letter", "\xEF\xBF\xBD" "b", u"\xD800" u"b"},
      {"lone low", "a\xEF\xBF\xBD", u"a\xDC00"},
      {"high at the end", "\xEF\xBF\xBD", u"\xDBFF"},
      {"two highs then a low", "\xEF\xBF\xBD\xF4\x8F\xB0\x80", u"\xD800\xDBFF\xDC00"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(platform::Utf16ToUtf8(c.wide), c.utf8) << c.name;
  EXPECT_EQ(platform::Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
  EXPECT_EQ(platform::Utf16ToUtf8(u"z\xE9"), "z\xC3\xA9");
}

}  // namespace
