/*
 * Pins down the string helpers for narrow and wide text by tables of inputs and results: path
 * parts, comparison, duplication, conversion, in-place edits and number parsing. Much of what is
 * fixed here is edge behaviour that callers may lean on, such as null or empty input, a count of
 * 0, a full buffer or an overflowing number. Duplicates belong to the caller and are released with
 * UTILS_FREE, while the path helpers and the cuts return pointers that need no freeing.
 */
#include "OrvaneUtils/UtilsString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

TEST(UtilsString, FileExtension) {
  // The extension starts at the last dot and includes it, provided that no separator of either
  // kind follows that dot.
  const std::pair<const wchar*, const wchar*> cases[] = {
      {u"textures/wall.png", u".png"},
      {u"archive.tar.gz", u".gz"},
      {u"Data.v2/readme", u""},     // the only dot lies in a folder name
      {u"Data.v2\\readme", u""},
      {u"a.b/c\\d", u""},           // a dot before the last separator of either kind
      {u"noext", u""},
      {u"dir/.hidden", u".hidden"},
  };
  for (const auto& [path, ext] : cases) {
    // Narrows each character just for the failure message, which is enough as the paths are ASCII.
    SCOPED_TRACE(std::string(path, path + std::char_traits<wchar>::length(path)));
    EXPECT_EQ(std::u16string(UtilsGetFileExtensionW(path)), ext);
  }
  // A null path gives an empty string here, whereas the file name functions below return null for
  // it.
  EXPECT_EQ(std::u16string(UtilsGetFileExtensionW(nullptr)), u"");
}

TEST(UtilsString, FileName) {
  // The name is whatever follows the last separator of either kind: the whole string if there is
  // none, nothing if the path ends in one.
  const std::pair<const wchar*, const wchar*> cases[] = {
      {u"a/b\\c/name.ext", u"name.ext"},
      {u"a\\b/c\\name", u"name"},
      {u"bare.txt", u"bare.txt"},
      {u"folder/", u""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(std::u16string(UtilsGetFileNameW(path)), name);
  EXPECT_STREQ(UtilsGetFileNameA("x\\y/z.raw"), "z.raw");
  EXPECT_EQ(UtilsGetFileNameW(nullptr), nullptr);
  EXPECT_EQ(UtilsGetFileNameA(nullptr), nullptr);
}

TEST(UtilsString, Comparisons) {
  // Zero means equal, so the result must not be used as a truth value. The other result is -1
  // whichever string sorts first, which makes these functions unfit for ordering.
  EXPECT_EQ(UtilsStrEqualW(u"abc", u"abc"), 0);
  EXPECT_EQ(UtilsStrEqualW(u"abc", u"abd"), -1);
  EXPECT_EQ(UtilsStrEqualA("abc", "ab"), -1);
  EXPECT_EQ(UtilsStrEqualA("", ""), 0);
  EXPECT_EQ(UtilsStrEqualA(nullptr, "a"), -1);

  // Compares up to the end of the shorter string, so the arguments can be swapped and an empty
  // string matches anything.
  const std::tuple<const char*, const char*, i32> prefix[] = {
      {"abc", "ab", 0}, {"ab", "abc", 0}, {"", "abc", 0}, {"abc", "abd", -1}, {"abc", "abc", 0}, {"b", "a", -1},
  };
  for (const auto& [a, b, result] : prefix) EXPECT_EQ(UtilsStrPrefixEqualA(a, b), result) << a << " " << b;

  EXPECT_EQ(UtilsStrEqualNoCaseW(u"Hello_World", u"hELLO_wORLD"), ERR_OK);
  EXPECT_EQ(UtilsStrEqualNoCaseW(u"abc", u"abc "), ERR_FAILED);
  EXPECT_EQ(UtilsStrEqualNoCaseW(u"abc", u"ab"), ERR_FAILED);
  // Only ASCII letters fold: [ and { differ from their letters' neighbours.
  EXPECT_EQ(UtilsStrEqualNoCaseW(u"\xE9", u"\xC9"), ERR_FAILED);
  // The two codes, 0x5B and 0x7B, differ by 0x20 just as A and a do, so folding by that bit
  // without a check for letters would call them equal.
  EXPECT_EQ(UtilsStrEqualNoCaseW(u"[", u"{"), ERR_FAILED);
}

TEST(UtilsString, DuplicatesCapTheCountAtTheLength) {
  struct Case {
    u32 n;
    const char* expected;
  };
  // A count of 0 means the whole string, not an empty copy, and a count past the end is cut to the
  // length, so 1000 gives all six characters.
  for (const Case& c : {Case{0, "abcdef"}, Case{3, "abc"}, Case{6, "abcdef"}, Case{1000, "abcdef"}}) {
    SCOPED_TRACE(c.n);
    char* a = UtilsStrDupA("abcdef", c.n);
    wchar* w = UtilsStrDupW(u"abcdef", c.n);
    wchar* aw = UtilsStrDupAtoW("abcdef", c.n);
    char* wa = UtilsStrDupWtoA(u"abcdef", c.n);
    const std::u16string wide(c.expected, c.expected + std::strlen(c.expected));
    EXPECT_STREQ(a, c.expected);
    EXPECT_EQ(std::u16string(w), wide);
    EXPECT_EQ(std::u16string(aw), wide);
    EXPECT_STREQ(wa, c.expected);
    for (void* p : {static_cast<void*>(a), static_cast<void*>(w), static_cast<void*>(aw), static_cast<void*>(wa)}) {
      UTILS_FREE(p);
    }
  }
}

TEST(UtilsString, DuplicateFailsCleanlyWithoutMemory) {
  // Makes the allocation inside UtilsStrDupW fail, which must come back as a null result.
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(UtilsStrDupW(u"abc", 0), nullptr);
  EXPECT_EQ(UtilsStrDupA(nullptr, 0), nullptr);
}

TEST(UtilsString, ConversionsZeroExtendAndKeepTheLowByte) {
  wchar wide[8];
  // The byte 0xE9 must become 0x00E9; extending it as a signed char would give 0xFFE9.
  UtilsStrCopyAtoW("A\xE9\xFF", wide);
  EXPECT_EQ(std::u16string(wide), u"A\x00E9\x00FF");
  char narrow[8];
  // Only the low byte survives, so 0x263A turns into 0x3A.
  UtilsStrCopyWtoA(u"A\x00E9\x263A", narrow);
  EXPECT_STREQ(narrow, "A\xE9\x3A");
  // Bounded forms stop at the capacity and always terminate.
  UtilsStrCopyAtoW("abcdef", wide, 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  // The capacity includes the terminator: 3 leaves room for two characters.
  UtilsStrCopyWtoA(u"abcdef", narrow, 3);
  EXPECT_STREQ(narrow, "ab");
  wchar dst[4];
  // No capacity is passed, yet the copy keeps to the array's four elements: three characters and
  // the terminator.
  UtilsStrCopyW(dst, u"toolong");
  EXPECT_EQ(std::u16string(dst), u"too");
  UtilsStrCopyA(narrow, 8, nullptr);
  EXPECT_STREQ(narrow, "");
}

TEST(UtilsString, InPlaceEdits) {
  wchar path[] = u"a\\b\\c.png";
  EXPECT_EQ(UtilsStrReplaceCharW(path, u'\\', u'/'), 2u);
  EXPECT_EQ(std::u16string(path), u"a/b/c.png");
  EXPECT_EQ(UtilsStrCountCharW(path, u'/'), 2u);
  // The terminator replaces the last separator, at index 3 of a/b/c.png, and the returned pointer
  // is that spot. If the character does not occur, the result is null and the text stays whole.
  wchar* cut = UtilsStrCutAtLastW(path, u'/');
  EXPECT_EQ(cut, path + 3);
  EXPECT_EQ(std::u16string(path), u"a/b");
  EXPECT_EQ(UtilsStrCutAtLastW(path, u'#'), nullptr);
  EXPECT_EQ(std::u16string(path), u"a/b");

  char name[] = "x.y.z";
  EXPECT_EQ(UtilsStrCountCharA(name, '.'), 2u);
  EXPECT_EQ(UtilsStrCutAtLastA(name, '.'), name + 3);
  EXPECT_STREQ(name, "x.y");
  // The cut at index 3 ended the string, so one dot is left to replace.
  EXPECT_EQ(UtilsStrReplaceCharA(name, '.', '_'), 1u);
  EXPECT_STREQ(name, "x_y");

  wchar inverted[] = u"AB";
  UtilsStrInvertW(inverted);
  // The operator works on an int, so the cast back to 16 bits is needed for the comparison.
  // Inverting twice restores the text.
  EXPECT_EQ(inverted[0], static_cast<wchar>(~u'A'));
  UtilsStrInvertW(inverted);
  EXPECT_EQ(std::u16string(inverted), u"AB");
  char invertedA[] = "AB";
  UtilsStrInvertA(invertedA);
  EXPECT_EQ(static_cast<u8>(invertedA[1]), 0xBD);
}

TEST(UtilsString, Classification) {
  // Accepts a non-empty run of digits and signs in any order, so "1-2+" passes and a true result
  // does not promise a well-formed number.
  const std::pair<const wchar*, bool> integers[] = {
      {u"123", true}, {u"-5", true}, {u"1-2+", true}, {u"", false}, {u"12 ", false}, {u"1.5", false},
  };
  for (const auto& [s, expected] : integers) EXPECT_EQ(UtilsStrIsIntegerW(s), expected);
  // Letters, digits and underscores pass, and an empty name does not. No case here covers a
  // leading digit.
  const std::pair<const char*, bool> identifiers[] = {
      {"consume_src_on_and", true}, {"A1_", true}, {"", false}, {"fade-show", false}, {"a b", false},
  };
  for (const auto& [s, expected] : identifiers) EXPECT_EQ(UtilsStrIsIdentifierA(s), expected) << s;
  EXPECT_EQ(UtilsStrLenA("abc"), 3u);
  EXPECT_EQ(UtilsStrLenW(u"abcd"), 4u);
}

TEST(UtilsString, StrToLongBehavesAsA32BitLong) {
  // Leading blanks and one sign are skipped, then decimal digits are taken up to the first other
  // character: "0x10" stops at x and gives 0, and "- 5" gives 0 because no digit follows the sign
  // directly. Values out of range stick at the nearest 32-bit limit, whatever the width of long on
  // the platform.
  const std::pair<const wchar*, i32> cases[] = {
      {u"42", 42},          {u"  -17", -17},      {u"\t+8x", 8},          {u"12 34", 12},
      {u"", 0},             {u"abc", 0},          {u"- 5", 0},            {u"2147483647", 2147483647},
      {u"2147483648", INT32_MAX},                 {u"-2147483648", INT32_MIN},
      {u"-99999999999999999999", INT32_MIN},      {u"0x10", 0},
  };
  for (const auto& [s, expected] : cases) EXPECT_EQ(UtilsStrToLongW(s), expected);
  EXPECT_EQ(UtilsStrToLongW(nullptr), 0);
}

TEST(UtilsString, StrToDoubleParsesLikeAtof) {
  // The longest valid start of the text counts: "3,5" stops at the comma, and "1e" drops the
  // exponent that has no digits.
  const std::pair<const char*, f64> cases[] = {
      {"1.5", 1.5}, {"  -2.25e2xyz", -225.0}, {"+.5", 0.5}, {"3,5", 3.0}, {"abc", 0.0}, {"", 0.0}, {"1e", 1.0},
  };
  for (const auto& [s, expected] : cases) EXPECT_DOUBLE_EQ(UtilsStrToDoubleA(s), expected) << s;
  // Infinity is accepted as input, so a caller that needs a finite value has to check for it.
  EXPECT_TRUE(std::isinf(UtilsStrToDoubleA("inf")));
  EXPECT_EQ(UtilsStrToDoubleA(nullptr), 0.0);
}

}  // namespace
