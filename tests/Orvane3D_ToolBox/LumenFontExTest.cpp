// The charset font: pages, the batch limit, refused files, mixed-page batches and decoding.
#include <string>
#include <utility>

#include "CharsetFixture.h"
#include "FontFixture.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

// The encoded bytes are freed on return, while the tests go on reading the font's pages, so a
// loaded font must not point into the buffer.
i32 LoadCharset(CLumenFontEx* font, const CharsetData& charset) {
  const std::vector<u8> bytes = EncodeCharsetFile(charset);
  return font->MakeFontCharsetFromAddress(bytes.data(), static_cast<u32>(bytes.size()));
}

}  // namespace

class CharsetTest : public FontTest {
 protected:
  // Uses EXPECT, because ASSERT needs a function that returns void: a failed load is reported, but
  // the test still runs on with the font.
  CLumenFontEx* Charset(u32 pages, u32 maxChars = 1024) {
    auto* f = new CLumenFontEx(s);
    EXPECT_EQ(f->Init(FONT_TYPE_CHARSET, FONT_KIND_SCREEN, maxChars), 0);
    EXPECT_EQ(LoadCharset(f, TestCharset(pages, pages)), 0);
    font = f;
    return f;
  }
};

TEST_F(CharsetTest, BatchLimitKeepsIndexesWithinSixteenBits) {
  CLumenFontEx* f = Charset(11);
  // Six vertices a character and 16-bit indexes: 11 pages x 1024 x 6 = 67584 is too many, so the
  // limit drops to 65536 / 66 = 992, and 11 x 992 x 6 = 65472 fits.
  EXPECT_EQ(f->m_nMaxCharsPerRender, 992u);
  EXPECT_EQ(f->m_p3DObject->m_nEntryCount, 11u);
  EXPECT_EQ(f->m_p3DObject->m_nVertexCount, 11u * 992 * 6);
  EXPECT_EQ(f->m_p3DObject->GetIndex(992 * 6 + 5), 5u);  // each entry's indexes restart at 0

  CLumenFontEx refused(s);
  ASSERT_EQ(refused.Init(FONT_TYPE_CHARSET, FONT_KIND_SCREEN, 1024), 0);
  // The same division would leave 86 pages only 127 characters per batch; the file is refused and
  // the page count stays 0.
  EXPECT_EQ(LoadCharset(&refused, TestCharset(86, 86)), ERR_FAILED);
  EXPECT_EQ(refused.m_nPageCount, 0u);
  refused.Release();
}

TEST_F(CharsetTest, RefusedFilesLeaveThePagesAsTheyWere) {
  CLumenFontEx* f = Charset(2);
  std::vector<std::vector<u8>> bad;
  const std::vector<u8> good = EncodeCharsetFile(TestCharset(3, 3));
  // A cut of 0 gives an empty vector, whose data() may be null; the last cut lacks a single byte.
  for (u32 cut : {0u, 5u, 12u, 30u, static_cast<u32>(good.size()) - 1}) bad.emplace_back(good.begin(), good.begin() + cut);
  std::vector<u8> version = good;
  version[0] = 6;
  bad.push_back(version);
  bad.push_back(EncodeCharsetFile(TestCharset(2, 3)));  // more textures than pages
  bad.push_back(EncodeCharsetFile(TestCharset(2, 2, 257)));  // a page of more than 256 characters
  CharsetData zero = TestCharset(2, 2);
  // Only the second page is damaged, so a valid first page must not replace the old one before the
  // refusal.
  zero.sheets[1].nRefSize = 0;
  bad.push_back(EncodeCharsetFile(zero));
  std::vector<u8> huge = good;
  huge[20] = 0xFF;  // the first page's character count
  huge[21] = 0xFF;
  bad.push_back(huge);
  for (const std::vector<u8>& bytes : bad) {
    EXPECT_EQ(f->MakeFontCharsetFromAddress(bytes.data(), static_cast<u32>(bytes.size())), ERR_FAILED) << bytes.size();
    // The valid base file has 3 pages, so a partly accepted copy of it would show here as a count
    // other than 2.
    EXPECT_EQ(f->m_nPageCount, 2u);
    EXPECT_EQ(f->m_p3DObject->m_nEntryCount, 2u);
    EXPECT_EQ(f->m_pPages[1].nCharacterCount, 4u);
  }
  EXPECT_EQ(f->LoadFontCharsetFromFile(u"/no/such/charset.bin"), ERR_FAILED);
}

TEST_F(CharsetTest, MixedPagesDrawInOneBatchAndMissingPagesAreInvisible) {
  CLumenFontEx* f = Charset(2);
  engine->BeginScene();
  // Glyph 0x41 is (0x41 % 8 + 1) x 8 = 16 wide; 0x142 is 24 wide; page 5 does not exist.
  const wchar text[] = {0x41, 0x142, 0x0541, 0x41, 0};
  vec3 end;
  f->DrawText(&end, text, 0, 0, 0, 0, 0xFFFFFFFF, 32, 40, nullptr, nullptr, 0);
  EXPECT_EQ(end.x, 0.5f + 16 + 24 + 16);
  // Two quads of 0x41 on page 0 and one of 0x142 on page 1. The missing page adds neither a quad
  // nor width.
  EXPECT_EQ(EntryVertexCount(f, 0), 12u);
  EXPECT_EQ(EntryVertexCount(f, 1), 6u);
  // Page 1's range begins after the 1024 x 6 vertices of page 0. Its quad stands at 0.5 + 16,
  // because the pen runs on across pages.
  EXPECT_EQ(Position(f, 1024 * 6).x, 16.5f);  // page 1's quad starts its entry
  EXPECT_EQ(Position(f, 6).x, 16.5f + 24);
  vec3 size;
  f->MeasureText(&size, text, 32, 40);
  EXPECT_EQ(size.x, 56.0f);
  std::u16string cut(text);
  // 16 + 24 + 0 = 40 fits in 50, the next 16 does not, so the terminator goes to index 3. The
  // string object does not notice it and keeps its size of 4.
  EXPECT_EQ(f->TruncateText(32, cut.data(), 50), 1);
  EXPECT_EQ(cut.size(), 4u);
  EXPECT_EQ(cut.c_str()[3], 0);

  wchar wrapped[16];
  const wchar source[] = {0x41, 0x20, 0x0541, 0x142, 0x20, 0};
  // The character of the missing page is left out of the result and the trailing break character
  // is dropped, which leaves 3 of the 5 characters.
  EXPECT_EQ(f->WrapCharsetText(32, 40, source, wrapped, 16, 100, 0x20, nullptr, nullptr), 3u);
  EXPECT_EQ(std::u16string(wrapped), (std::u16string{0x41, 0x20, 0x142}));
}

// A kept batch of several pages is drawn again with every page's quads where they were.
TEST_F(CharsetTest, AMixedBatchDrawnAgainFindsEveryPagesQuads) {
  CLumenFontEx* f = Charset(2);
  engine->BeginScene();
  // Reads where an entry's current draw starts and how many vertices it has; the fields not wanted
  // are passed as null.
  auto entry = [&](u32 e) {
    u32 first = 0, count = 0;
    f->m_p3DObject->GetEntryFields(e, &first, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return std::pair{first, count};
  };
  const wchar mixed[] = {0x41, 0x142, 0x41, 0};
  const wchar second[] = {0x142, 0};
  vec3 end;
  f->DrawText(&end, mixed, 0, 0, 0, 0, 0xFFFFFFFF, 32, 40, nullptr, nullptr, 0);
  f->DrawText(&end, second, 0, 50, 0, 0, 0xFFFFFFFF, 32, 40, nullptr, nullptr, 0);
  // The first batch takes 12 vertices in both ranges, the two quads of its fullest page, although
  // page 1 used only 6. The second text has nothing on page 0, hence the count 0.
  EXPECT_EQ(entry(0), std::pair(12u, 0u));  // after the first batch in both pages' ranges
  EXPECT_EQ(entry(1), std::pair(1024u * 6 + 12, 6u));
  // Same text and arguments as the first draw, so its kept quads are found and both entries go
  // back to the start of their ranges.
  f->DrawText(&end, mixed, 0, 0, 0, 0, 0xFFFFFFFF, 32, 40, nullptr, nullptr, 0);
  EXPECT_EQ(end.x, 0.5f + 16 + 24 + 16);
  EXPECT_EQ(entry(0), std::pair(0u, 12u));
  EXPECT_EQ(entry(1), std::pair(1024u * 6, 6u));
  EXPECT_EQ(Position(f, 1024 * 6).x, 16.5f);
  EXPECT_EQ(Position(f, 6).x, 16.5f + 24);
}

TEST_F(CharsetTest, DecodesCodesOfListedCharacters) {
  CLumenFontEx* f = Charset(2);
  // The high byte is the page and the low byte an index into its character list: 0x0103 is page 1,
  // index 3, and gives 0x0444. Page 9 does not exist, so 0x0900 stays as it is.
  wchar text[] = {0x0103, 0x0104, 0x0003, 0x0900, u'\n', 0};
  f->DecodeCharset(text);
  EXPECT_EQ(text[0], 0x0400 + 3 + 0x41);
  EXPECT_EQ(text[1], 0x0104);  // index 4 is not below the page's 4 characters
  EXPECT_EQ(text[2], 0x44);
  EXPECT_EQ(text[3], 0x0900);
  EXPECT_EQ(text[4], u'\n');
}

TEST_F(CharsetTest, PageTexturesAndASecondUser) {
  CLumenFontEx* f = Charset(2);
  C3DTexture* textures[3] = {engine->CreateTexture(1, 0), engine->CreateTexture(1, 0), engine->CreateTexture(1, 0)};
  // The count must match the 2 pages; a refused call sets not even the first texture.
  EXPECT_EQ(f->SetPageTextures(textures, 3), ERR_FAILED);
  EXPECT_EQ(f->GetPageTexture(0), nullptr);
  EXPECT_EQ(f->SetPageTextures(textures, 2), 0);
  EXPECT_EQ(f->GetPageTexture(1), textures[1]);

  CLumenFontEx copy(s);
  ASSERT_EQ(copy.Load(f, 6000), 0);
  // 6000 x 2 pages x 6 passes the 16-bit range, so the limit becomes 65536 / 12 = 5461.
  EXPECT_EQ(copy.m_nMaxCharsPerRender, 5461u);
  EXPECT_EQ(copy.GetPageTexture(1), textures[1]);
  // Textures are shared but the character table is the copy's own, with equal contents, so
  // releasing the copy leaves the first font's table alone.
  EXPECT_EQ(copy.m_pPages[1].pCharacters[0], f->m_pPages[1].pCharacters[0]);
  EXPECT_NE(copy.m_pPages[1].pCharacters, f->m_pPages[1].pCharacters);
  copy.Release();
  CLumenFont plain(s);
  EXPECT_EQ(copy.Load(&plain, 64), ERR_FAILED);
}
