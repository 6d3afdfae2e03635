// Font objects and their sheets: TrueType rasterising, glyph files, glyph descriptions, the
// export and its reload, and refused inputs that leave a loaded font as it was.
#include <cmath>
#include <filesystem>
#include <string>

#include "FontFixture.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_NULL/3DTextureNULL.h"
#include "Orvane3D_ToolBox/GlyphFile.h"
#include "Orvane3D_ToolBox/GlyphSheet.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "SeekData/Bytes.h"
#include "SeekData/ImageWriter.h"
#include "tools/TestFolder.h"

namespace {

// Compares exactly, without a tolerance, so a rectangle holding a NaN is not even equal to itself.
bool SameRect(const GlyphRect& a, const GlyphRect& b) {
  return a.uLeft == b.uLeft && a.vTop == b.vTop && a.uRight == b.uRight && a.vBottom == b.vBottom;
}

// Builds a well-formed glyph file whose record i is i + 1 pixels wide on a 1024 sheet. The version
// byte is overwritten after encoding, so another version can be made with the rest of the file
// valid.
Bytes GlyphFileBytes(const GlyphSheetInfo& sheet, u16 version = GLYPH_FILE_VERSION) {
  GlyphRect rects[GLYPH_RECORD_COUNT] = {};
  for (u32 i = 0; i < GLYPH_RECORD_COUNT; ++i) rects[i] = GlyphRect{0.0f, 0.0f, (i + 1) / 1024.0f, 0.5f};
  Bytes bytes(GLYPH_FILE_SIZE);
  EncodeGlyphFile(rects, sheet, bytes.data());
  bytes[0] = static_cast<u8>(version);
  return bytes;
}

// The pattern is the same at each call, so two calls give the same bytes.
Bytes SmallPng() {
  Bytes png;
  EncodePNG(DrawPattern(16, 16, 4), PngOptions{}, &png);
  return png;
}

}  // namespace

// The object is sized for the batch: 100 characters x 6 vertices = 600, with index i naming vertex
// i. A kind of 0 fails, leaves the glyph table null and records the error in the shared state.
TEST_F(FontTest, InitMakesTheQuadObjectOrFailsWithoutAKind) {
  font = new CLumenFont(s);
  EXPECT_EQ(font->m_nType, FONT_TYPE_NONE);
  ASSERT_EQ(font->Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN | 0x4, 100), 0);
  // Only the low 16 bits are compared; the extra kind bit 0x4 does not disturb them.
  EXPECT_EQ(font->m_p3DObject->m_nCreationFlags & 0xFFFF, FONT_OBJECT_SCREEN_FLAGS & 0xFFFF);
  EXPECT_EQ(font->m_p3DObject->m_nRenderFlags, FONT_RENDER_FLAGS);
  EXPECT_EQ(font->m_p3DObject->m_nVertexCount, 600u);
  EXPECT_EQ(font->m_nCullMode, 0u);
  EXPECT_EQ(font->m_p3DObject->GetIndex(599), 599u);

  CLumenFont none(s);
  EXPECT_EQ(none.Init(0, 0, 1024), ERR_TEXTURE_CREATE);
  // The last error is stored unsigned, so the negative-capable result code is cast before
  // comparing.
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_TEXTURE_CREATE));
  EXPECT_EQ(none.m_pGlyphs, nullptr);
}

TEST_F(FontTest, TrueTypeSheetHoldsEveryGlyphAtItsAdvancePlusTheSpace) {
  font = new CLumenFont(s);
  ASSERT_EQ(font->Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024), 0);
  // Size 30 and 3 extra pixels per glyph; the checks below on the reference size and the rectangle
  // widths come back to these two numbers.
  ASSERT_EQ(font->LoadFontTTFFromFile(UtilsUtf8ToUtf16(kDejaVuSans).c_str(), 30, 3), 0);
  auto* sheet = static_cast<C3DTextureNULL*>(font->GetPageTexture(0));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->m_nWidth, 1024);
  EXPECT_EQ(sheet->m_nBitsPerPixel, 8);
  const u32 height = sheet->m_nHeight;
  EXPECT_GE(height, 16u);
  // A power of two has a single bit set. 0 would pass this test as well, but the minimum of 16
  // above rules it out.
  EXPECT_EQ(height & (height - 1), 0u);
  EXPECT_EQ(font->m_pSheetInfo->nRefSize, 30);
  EXPECT_EQ(font->m_pSheetInfo->fHeight, static_cast<f32>(height));

  // Codes below 32 have no glyph; every rectangle is a whole number of pixels wide, the advance
  // plus 3; 'M' is wider than 'i'.
  for (u16 c = 0; c < 32; ++c) EXPECT_TRUE(SameRect(font->m_pGlyphs[c], GlyphRect{})) << c;
  for (u16 c = 32; c < 256; ++c) {
    // Multiplying by 1024, a power of two, adds no rounding error, so a whole number of pixels can
    // be tested by comparing with its floor.
    const f32 pixels = (font->m_pGlyphs[c].uRight - font->m_pGlyphs[c].uLeft) * 1024.0f;
    EXPECT_EQ(pixels, std::floor(pixels)) << c;
    EXPECT_GE(pixels, 3.0f) << c;
  }
  const GlyphRect& m = font->m_pGlyphs[u'M'];
  EXPECT_GT(m.uRight - m.uLeft, font->m_pGlyphs[u'i'].uRight - font->m_pGlyphs[u'i'].uLeft);
  // The glyph's pixels are inside its rectangle: some coverage there (rows are bottom-up).
  u32 covered = 0;
  for (u32 y = static_cast<u32>(m.vTop * height); y < static_cast<u32>(m.vBottom * height); ++y) {
    for (u32 x = static_cast<u32>(m.uLeft * 1024); x < static_cast<u32>(m.uRight * 1024); ++x) {
      // The rectangle counts rows from the top and the pixels are stored from the bottom, so row 0
      // of the sheet is row height - 1 in memory. The comparison adds 1 for a pixel more than half
      // covered.
      covered += sheet->Pixels()[(height - 1 - y) * 1024 + x] > 128;
    }
  }
  EXPECT_GT(covered, 50u);
}

// Takes a snapshot of a loaded font, runs it through damaged faces and files, and then checks that
// the texture, a glyph and the sheet's description are still the old ones.
TEST_F(FontTest, RefusedFacesAndFilesLeaveTheLoadedFontUsable) {
  font = new CLumenFont(s);
  ASSERT_EQ(font->Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024), 0);
  ASSERT_EQ(font->LoadFontTTFFromFile(UtilsUtf8ToUtf16(kDejaVuSans).c_str(), 20, 2), 0);
  C3DTexture* sheet = font->GetPageTexture(0);
  // The rectangle and the sheet info are copied by value; references would follow the font and
  // compare equal whatever a refused load had changed.
  const GlyphRect a = font->m_pGlyphs[u'A'];
  const GlyphSheetInfo info = *font->m_pSheetInfo;

  const u8 garbage[64] = {1, 2, 3};
  EXPECT_EQ(font->MakeFontTTFFromAddress(u"x", garbage, sizeof(garbage), 30, 3), ERR_FAILED);
  EXPECT_EQ(font->LoadFontTTFFromFile(u"/no/such/face.ttf", 30, 3), ERR_FAILED);
  // The contents are valid but the size passed is not that of a glyph file, so the size alone
  // causes the refusal.
  EXPECT_EQ(font->MakeGlyphsFromAddress(GlyphFileBytes(info).data(), 4096), ERR_FAILED);
  // Damaged glyph files of the right size: another version, reference size 0, a NaN rectangle.
  Bytes version3 = GlyphFileBytes(info, 3);
  Bytes noSize = GlyphFileBytes(GlyphSheetInfo{0, 1024.0f, 256.0f});
  Bytes nan = GlyphFileBytes(info);
  // Skips the 2-byte version and 33 records of 16 bytes. The first value there is 0, so setting
  // its upper two bytes gives 0x7FC00000, a NaN.
  nan[2 + 16 * 33 + 2] = 0xC0;
  nan[2 + 16 * 33 + 3] = 0x7F;
  for (const Bytes* bad : {&version3, &noSize, &nan}) {
    EXPECT_EQ(font->MakeGlyphsFromAddress(bad->data(), GLYPH_FILE_SIZE), ERR_FAILED);
    // Here the picture is valid and only the glyph file is bad, so the font must refuse before it
    // swaps its texture. Both temporary pictures live until the call ends.
    EXPECT_EQ(font->MakeFontGlyphFromAddress(SmallPng().data(), static_cast<u32>(SmallPng().size()), bad->data(),
                                             GLYPH_FILE_SIZE),
              ERR_FAILED);
  }
  EXPECT_EQ(font->GetPageTexture(0), sheet);
  EXPECT_TRUE(SameRect(font->m_pGlyphs[u'A'], a));
  EXPECT_EQ(font->m_pSheetInfo->nRefSize, info.nRefSize);
  // Null names are not reported as a failure: unlike the refusals above, this call returns 0.
  EXPECT_EQ(font->LoadFontGlyphFromPacker(nullptr, nullptr), 0);
}

// Loads a face directly, exports the same face at the same size and spacing, reloads the two
// written files as a glyph font and compares both fonts rectangle by rectangle and pixel by pixel.
TEST_F(FontTest, ExportedSheetReloadsIntoTheSameFont) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  // The export writes its files next to the face and names them after it, so the face is copied
  // into the test folder first.
  std::filesystem::copy_file(kDejaVuSans, folder.Path("face.ttf"));
  const std::u16string face = folder.WidePath("face.ttf");

  font = new CLumenFont(s);
  ASSERT_EQ(font->Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024), 0);
  ASSERT_EQ(font->LoadFontTTFFromFile(face.c_str(), 30, 3), 0);
  const u32 height = font->GetPageTexture(0)->m_nHeight;

  CLumenFont exporter(s);
  // The batch size of 16 differs from the first font's 1024; it has no effect on the exported
  // sheet.
  ASSERT_EQ(exporter.Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 16), 0);
  ASSERT_EQ(exporter.ExportGlyphs(face.c_str(), 30, 3), 0);
  EXPECT_EQ(exporter.m_pSheetInfo->fHeight, static_cast<f32>(height));
  EXPECT_TRUE(SameRect(exporter.m_pGlyphs[u'A'], GlyphRect{}));  // the export sets no glyph
  exporter.Release();
  // The name holds the sheet's size, the reference size and the spacing: a height of 256 would
  // give face.ttf.1024x256.30.3 before the extension. The height comes from the loaded font
  // because it depends on the packing.
  const std::string stem = folder.Path("face.ttf") + ".1024x" + std::to_string(height) + ".30.3";
  EXPECT_EQ(std::filesystem::file_size(stem + ".glyph"), GLYPH_FILE_SIZE);

  CLumenFont reloaded(s);
  ASSERT_EQ(reloaded.Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, 1024), 0);
  ASSERT_EQ(reloaded.LoadFontGlyphFromFile(UtilsUtf8ToUtf16(stem + ".png").c_str(),
                                           UtilsUtf8ToUtf16(stem + ".glyph").c_str()),
            0);
  // Exact equality holds because the file must return the same floats that rasterising gave.
  for (u16 c = 32; c < 256; ++c) EXPECT_TRUE(SameRect(reloaded.m_pGlyphs[c], font->m_pGlyphs[c])) << c;
  EXPECT_EQ(reloaded.m_pSheetInfo->nRefSize, 30);
  EXPECT_EQ(reloaded.m_pSheetInfo->fWidth, 1024.0f);
  EXPECT_EQ(reloaded.m_pSheetInfo->fHeight, static_cast<f32>(height));
  // White pixels whose alpha is the coverage of the TrueType sheet (both bottom-up).
  auto* image = static_cast<C3DTextureNULL*>(reloaded.GetPageTexture(0));
  auto* coverage = static_cast<C3DTextureNULL*>(font->GetPageTexture(0));
  ASSERT_EQ(image->m_nBitsPerPixel, 32);
  ASSERT_EQ(image->m_nHeight, height);
  u32 differing = 0;
  for (u32 i = 0; i < 1024 * height; ++i) {
    // Pixel i has its alpha at byte i * 4 + 3 and its coverage at byte i of the 8-bit sheet.
    // Mismatches are counted, so a broken export gives one failure instead of one per pixel.
    differing += image->Pixels()[i * 4 + 3] != coverage->Pixels()[i] || image->Pixels()[i * 4] != 0xFF;
  }
  EXPECT_EQ(differing, 0u);
  reloaded.Release();

  // A path whose folder does not exist: nothing is written.
  CLumenFont missing(s);
  EXPECT_EQ(missing.ExportGlyphs(folder.WidePath("none/face.ttf").c_str(), 30, 3), ERR_FAILED);
}

TEST_F(FontTest, GlyphDescriptionNamesGridCells) {
  struct Case {
    const char* text;
    u16 code;
    GlyphRect rect;
  };
  // Cells are written column.row, counted from 1: 5.2 starts at 4/16 = 0.25 and 1/16 = 0.0625.
  // With NB_COL = 8 a cell is 8/256 = 1/32 wide, against 1/16 without the key. Column 0 lies left
  // of the sheet, which gives SPACE a negative left edge but a normal width.
  const Case cases[] = {
      {"[FONT]\n", u'A', {0.0f, 0.0f, 0.0625f, 0.0625f}},            // missing key: cell 1.1
      {"[FONT]\nMIN_q = 5.2\n", u'q', {0.25f, 0.0625f, 0.3125f, 0.125f}},
      {"[FONT]\nNB_COL = 8\nMAJ_B = 2.1\n", u'B', {1.0f / 32, 0.0f, 2.0f / 32, 0.0625f}},
      {"[FONT]\nPOURCENT = 3.4\n", u'%', {0.125f, 0.1875f, 0.1875f, 0.25f}},
      {"[FONT]\nPOURCENT = 3.4\n", 137, {0.125f, 0.1875f, 0.1875f, 0.25f}},
      {"[FONT]\n{ = 2.2\n} = 4.4\n", u'{', {0.0625f, 0.0625f, 0.125f, 0.125f}},
      {"[FONT]\n? = 16.16\n", u'?', {0.9375f, 0.9375f, 1.0f, 1.0f}},
      {"[FONT]\nSPACE = 0.1\n", u' ', {-0.0625f, 0.0f, 0.0f, 0.0625f}},
  };
  const Bytes png = SmallPng();
  for (const Case& c : cases) {
    // A new font for each case, so that no rectangle from an earlier description can satisfy the
    // check.
    CLumenFont f(s);
    ASSERT_EQ(f.Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, 16), 0);
    CUtilsParametersStatic description(reinterpret_cast<const u8*>(c.text), static_cast<u32>(strlen(c.text)), 0);
    ASSERT_EQ(f.MakeTextureFromAddress(&description, u"sheet.png", png.data(), static_cast<u32>(png.size())), 0);
    EXPECT_TRUE(SameRect(f.m_pGlyphs[c.code], c.rect)) << c.text << " code " << c.code;
    EXPECT_TRUE(SameRect(f.m_pGlyphs[u'^'], GlyphRect{}));  // no key
    EXPECT_GT(f.m_pSheetInfo->nRefSize, 0);                 // widths are defined
    f.Release();
  }
  // A grid of 0 or more than 256 cells is refused before anything is loaded.
  for (const char* text : {"[FONT]\nNB_COL = 0\n", "[FONT]\nNB_ROW = 257\n"}) {
    CLumenFont f(s);
    ASSERT_EQ(f.Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, 16), 0);
    CUtilsParametersStatic description(reinterpret_cast<const u8*>(text), static_cast<u32>(strlen(text)), 0);
    EXPECT_EQ(f.MakeTextureFromAddress(&description, u"sheet.png", png.data(), static_cast<u32>(png.size())),
              ERR_FAILED);
    // The picture passed in is valid, so a null texture shows that the grid was checked before it
    // was loaded.
    EXPECT_EQ(f.GetPageTexture(0), nullptr);
    f.Release();
  }
}

TEST_F(FontTest, SecondUserSharesTheSheetWithItsOwnBatchSize) {
  font = SyntheticFont();
  // Gives the font a texture, so that the pointer comparisons below have a sheet to compare.
  ASSERT_EQ(font->m_p3DObject->CreateTexture(1, 0, 0, 0), 0);
  C3DTexture* sheet = font->GetPageTexture(0);
  CLumenFont copy(s);
  ASSERT_EQ(copy.Load(font, 64), 0);
  EXPECT_EQ(copy.GetPageTexture(0), sheet);
  EXPECT_EQ(copy.m_nMaxCharsPerRender, 64u);
  // The copy has a quad object of its own, sized by its own limit: 64 x 6 = 384 vertices.
  EXPECT_EQ(copy.m_p3DObject->m_nVertexCount, 384u);
  EXPECT_TRUE(SameRect(copy.m_pGlyphs[u'C'], font->m_pGlyphs[u'C']));
  copy.Release();
  // Releasing the second user must not take the sheet away from the first.
  EXPECT_EQ(font->GetPageTexture(0), sheet);
  CLumenFont unloaded(s);
  // The source has no loaded font to share, so the load is refused; the target was released just
  // before.
  EXPECT_EQ(copy.Load(&unloaded, 64), ERR_FAILED);
}

// Packs the codes 32 to 287 at several sizes and checks that each rectangle lies within the sheet
// and that no two rectangles with a width overlap.
TEST(GlyphSheetPacking, CellsStayInsideTheSheetWithoutOverlapping) {
  Bytes face;
  ASSERT_TRUE(ReadFileBytes(kDejaVuSans, &face));
  u32 codes[256];
  for (u32 i = 0; i < 256; ++i) codes[i] = 32 + i;
  // 255 is the largest size the 8-bit parameter can hold.
  for (u8 size : {8, 30, 72, 255}) {
    GlyphSheet sheet;
    const i32 built = BuildGlyphSheet(face.data(), static_cast<u32>(face.size()), nullptr, codes, 256, size, 0, &sheet);
    if (built < 0) {
      // With no coverage left behind there is nothing to free, so the loop may go on without
      // FreeGlyphSheet. The unary plus prints the size as a number, not as a character.
      EXPECT_EQ(sheet.pCoverage, nullptr) << +size;  // too large for a sheet: refused cleanly
      continue;
    }
    EXPECT_LE(sheet.nHeight, GLYPH_SHEET_MAX_HEIGHT);
    EXPECT_EQ(sheet.nHeight & (sheet.nHeight - 1), 0u);
    for (u32 i = 0; i < 256; ++i) {
      const GlyphRect& a = sheet.aRects[i];
      // The sheet keeps at least 10 pixels free at its left edge.
      EXPECT_GE(a.uLeft * 1024, 10.0f) << +size << " " << i;
      EXPECT_LE(a.uRight, 1.0f) << +size << " " << i;
      EXPECT_LE(a.vBottom, 1.0f) << +size << " " << i;
      // Starting at i + 1 tests each pair once, 32640 pairs per size.
      for (u32 k = i + 1; k < 256; ++k) {
        const GlyphRect& b = sheet.aRects[k];
        // Two rectangles are apart when one ends where the other begins, or earlier, on either
        // axis; shared edges are allowed. A rectangle of width 0 covers no pixel, so the next line
        // lets it lie anywhere.
        const bool apart = a.uRight <= b.uLeft || b.uRight <= a.uLeft || a.vBottom <= b.vTop || b.vBottom <= a.vTop;
        EXPECT_TRUE(apart || a.uRight == a.uLeft || b.uRight == b.uLeft) << +size << " " << i << " " << k;
      }
    }
    // Each round builds a new sheet, so its memory must be given back before the next one starts.
    FreeGlyphSheet(&sheet);
  }
}
