// Wrapping, centring and truncation over the synthetic font (size 32: 'A' 8, 'B' 16, 'C' 24,
// ' ' 8, 'W' 400 units).
#include <string>

#include "FontFixture.h"

namespace {

constexpr f32 kSize = 32.0f;
// The strings manager's punctuation: no break after an opening mark, none before a closing one.
const wchar* kOpening = u"\u00AB";
const wchar* kClosing = u"!?\u00BB";

}  // namespace

TEST_F(FontTest, WrapsAtTheLastAllowedBreakPoint) {
  font = SyntheticFont();
  struct Case {
    const wchar* source;
    u16 width;
    u8 keep;
    const wchar* expected;
  };
  const Case cases[] = {
      {u"AA BB", 32, 0, u"AA\nBB"},          // the word after the space does not fit
      {u"AA BB", 100, 0, u"AA BB"},
      {u"A BB !", 40, 0, u"A\nBB !"},         // no break before '!': the earlier space breaks
      {u"A \u00AB BB", 40, 0, u"A\n\u00AB BB"},  // no break after the opening mark
      {u"AB ", 100, 0, u"AB"},               // a trailing break character is dropped
      {u"AB ", 100, 1, u"AB "},              // or kept
      {u"AB ", 24, 1, u"AB\n"},              // and may break the line itself
      {u"CCCC", 50, 0, u"CC\nCC"},           // no break point: cut in front of what does not fit
      {u"A\nBBBB", 40, 0, u"A\nBB\nBB"},     // a line feed starts a new line
      {u"WA", 100, 0, u"W\nA"},              // a glyph wider than the line stands alone
      {u"AWA", 100, 0, u"A\nW\nA"},
  };
  for (const Case& c : cases) {
    wchar out[64];
    const u32 length = font->WrapText(kSize, 40, c.source, out, 64, c.width, u' ', kOpening, kClosing, c.keep);
    EXPECT_EQ(std::u16string(out), std::u16string(c.expected)) << "width " << c.width;
    EXPECT_EQ(length, std::u16string(c.expected).size());
  }
  // The break character 0 (scripts without spaces) only cuts at the width.
  wchar out[64];
  font->WrapText(kSize, 40, u"AA AA", out, 64, 24, 0, nullptr, nullptr, 0);
  EXPECT_EQ(std::u16string(out), u"AA \nAA");
}

TEST_F(FontTest, WrapNeverWritesBeyondTheCapacity) {
  font = SyntheticFont();
  wchar out[8];
  for (u32 i = 0; i < 8; ++i) out[i] = u'#';
  const u32 length = font->WrapText(kSize, 40, u"AAAAAAAAAAAA", out, 6, 16, u' ', nullptr, nullptr, 0);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::u16string(out), u"AA\nAA");
  EXPECT_EQ(out[6], u'#');
  EXPECT_EQ(font->WrapText(kSize, 40, u"AB", out, 0, 16, u' ', nullptr, nullptr, 0), 0u);
  EXPECT_EQ(out[0], u'A');
}

TEST_F(FontTest, CentresPiecesWithFillCharacters) {
  font = SyntheticFont();
  struct Case {
    const wchar* text;
    u32 capacity;
    i32 pieces;
    const wchar* expected;
  };
  // Widths at size 32: "CCCC" 96, "CC" 48 -> (96 - 48) / 8 = 6, halved to 3 spaces.
  const Case cases[] = {
      {u"CCCC|CC|CCCC", 64, 3, u"CCCC|   CC|CCCC"},
      {u"CCCC|CC|", 64, 2, u"CCCC|   CC"},      // a trailing separator adds no piece
      {u"CC||CCCC", 64, 3, u"   CC|      |CCCC"},  // two separators in a row: an empty piece
      {u"", 8, 1, u""},
      {u"CCCC|CC|CCCC", 9, 3, u"CCCC|"},        // stops when the next piece does not fit
  };
  for (const Case& c : cases) {
    std::u16string buffer(c.text);
    buffer.resize(64, u'\0');
    EXPECT_EQ(font->CenterLines(buffer.data(), c.capacity, kSize, 40, u' ', u'|'), c.pieces);
    EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(c.expected));
  }
  // A fill character without a glyph pads nothing; an over-long text is refused unchanged.
  std::u16string noFill(u"CCCC|CC");
  noFill.resize(16, u'\0');
  EXPECT_EQ(font->CenterLines(noFill.data(), 16, kSize, 40, u'^', u'|'), 2);
  EXPECT_EQ(std::u16string(noFill.c_str()), u"CCCC|CC");
  std::u16string longText(4095, u'A');
  longText.resize(4200, u'\0');
  EXPECT_EQ(font->CenterLines(longText.data(), 4200, kSize, 40, u' ', u'|'), -1);
  EXPECT_EQ(std::u16string(longText.c_str()).size(), 4095u);
}

TEST_F(FontTest, TruncatesAtTheFirstCharacterThatDoesNotFit) {
  font = SyntheticFont();
  struct Case {
    const wchar* text;
    u16 width;
    u8 cut;
    const wchar* expected;
  };
  const Case cases[] = {
      {u"ABC", 48, 0, u"ABC"}, {u"ABC", 47, 1, u"AB"}, {u"ABC", 7, 1, u""}, {u"A\nB", 24, 0, u"A\nB"}};  // line feeds are not special
  for (const Case& c : cases) {
    std::u16string text(c.text);
    EXPECT_EQ(font->TruncateText(kSize, text.data(), c.width), c.cut);
    EXPECT_EQ(std::u16string(text.c_str()), std::u16string(c.expected));
  }
}
