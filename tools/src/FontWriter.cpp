/*
 * Rasterises a font face into coverage sheets and produces the game's font files along with a PNG
 * of each sheet. BuildGlyphFont makes one sheet for a fixed run of codes, while BuildCharsetFont
 * makes one per page from layouts such as those ParseCharsetPage reads. Both go through Sheet and
 * SheetPng, and release a built sheet only after its rectangles and coverage have been used.
 */
#include "SeekData/FontWriter.h"

#include <cstdlib>

#include "Orvane3D_ToolBox/GlyphFile.h"
#include "Orvane3D_ToolBox/GlyphSheet.h"
#include "SeekData/ImageWriter.h"

namespace {

// Coverage becomes the alpha of a white image, so a coverage of 128 gives the pixel 255, 255, 255,
// 128.
bool SheetPng(const GlyphSheet& sheet, Bytes* png) {
  DrawnImage image;
  image.width = GLYPH_SHEET_WIDTH;
  image.height = sheet.nHeight;
  image.channels = 4;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
    image.pixels[i * 4] = image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = 0xFF;
    image.pixels[i * 4 + 3] = sheet.pCoverage[i];
  }
  return EncodePNG(image, PngOptions{}, png);
}

// On success the caller owns the sheet and must pass it to FreeGlyphSheet; on failure error is set
// and the callers release nothing.
bool Sheet(const Bytes& face, const u32* characters, u32 count, u8 characterSize, u8 spaceSize, GlyphSheet* sheet,
           std::string* error) {
  if (face.empty() || BuildGlyphSheet(face.data(), static_cast<u32>(face.size()), nullptr, characters, count,
                                      characterSize, spaceSize, sheet) < 0) {
    *error = "the face is refused (not a scalable horizontal face, or the size does not fit a sheet)";
    return false;
  }
  return true;
}

}  // namespace

bool BuildGlyphFont(const Bytes& face, u8 characterSize, u8 spaceSize, Bytes* glyphFile, Bytes* sheetPng,
                    std::string* error) {
  u32 codes[GLYPH_RECORD_COUNT];
  for (u32 i = 0; i < GLYPH_RECORD_COUNT; ++i) codes[i] = GLYPH_FILE_FIRST_CODE + i;
  GlyphSheet sheet;
  if (!Sheet(face, codes, GLYPH_RECORD_COUNT, characterSize, spaceSize, &sheet, error)) return false;
  glyphFile->resize(GLYPH_FILE_SIZE);
  EncodeGlyphFile(sheet.aRects,
                  GlyphSheetInfo{characterSize, static_cast<f32>(GLYPH_SHEET_WIDTH), static_cast<f32>(sheet.nHeight)},
                  glyphFile->data());
  const bool encoded = SheetPng(sheet, sheetPng);
  // SheetPng reads the coverage, so the release follows it and comes before the result is looked
  // at, which covers both outcomes. If encoding failed, glyphFile is already filled and only the
  // return value tells.
  FreeGlyphSheet(&sheet);
  if (!encoded) *error = "the sheet cannot be encoded";
  return encoded;
}

// Reads script bits, a colon and comma-separated ranges, all in hexadecimal without a prefix.
// "1:41-43,61-61" gives script bits 1 and the characters 0x41, 0x42, 0x43 and 0x61. A single
// character still needs both ends of its range, and a page without characters is refused.
bool ParseCharsetPage(std::string_view text, CharsetPageLayout* out) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  auto hex = [](std::string_view s, u32* v) {
    // Eight hexadecimal digits fill exactly 32 bits, so the sum below cannot overflow.
    if (s.empty() || s.size() > 8) return false;
    *v = 0;
    for (char c : s) {
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      *v = *v * 16 + static_cast<u32>(d);
    }
    return true;
  };
  CharsetPageLayout page;
  if (!hex(text.substr(0, colon), &page.scriptBits)) return false;
  std::string_view ranges = text.substr(colon + 1);
  while (!ranges.empty()) {
    const size_t comma = ranges.find(',');
    const std::string_view range = ranges.substr(0, comma);
    const size_t dash = range.find('-');
    u32 first = 0, last = 0;
    // The order matters: last < first is refused before the unsigned subtraction could wrap, and
    // the 0xFFFF limit keeps the count small and each character within 16 bits. The range 0-FF
    // fills a page with 256 characters, and one more is refused.
    if (dash == std::string_view::npos || !hex(range.substr(0, dash), &first) || !hex(range.substr(dash + 1), &last) ||
        last < first || last > 0xFFFF || page.characters.size() + (last - first + 1) > 256) {
      return false;
    }
    for (u32 c = first; c <= last; ++c) page.characters.push_back(static_cast<wchar>(c));
    if (comma == std::string_view::npos) break;
    ranges = ranges.substr(comma + 1);
  }
  if (page.characters.empty()) return false;
  *out = std::move(page);
  return true;
}

bool BuildCharsetFont(const Bytes& face, u8 characterSize, u8 spaceSize, const std::vector<CharsetPageLayout>& pages,
                      Bytes* charsetFile, std::vector<Bytes>* pagePngs, std::string* error) {
  if (pages.empty() || pages.size() > CHARSET_MAX_PAGES) {
    *error = "a charset has 1 to 85 pages";
    return false;
  }
  CharsetData charset;
  charset.nTextureCount = static_cast<u32>(pages.size());
  // Every page owns 256 rectangle slots however few characters it has, so character 5 of page 2 is
  // at 2 * 256 + 5 = 517.
  charset.rects.resize(pages.size() * 256);
  pagePngs->clear();
  for (size_t p = 0; p < pages.size(); ++p) {
    // Layouts need not come from ParseCharsetPage, and a longer page would write into the slots of
    // the next one.
    if (pages[p].characters.size() > 256) {
      *error = "a page holds at most 256 characters";
      return false;
    }
    CharsetPageData page;
    page.nScriptBits = pages[p].scriptBits;
    page.characters = pages[p].characters;
    charset.pages.push_back(page);
    std::vector<u32> characters(pages[p].characters.begin(), pages[p].characters.end());
    GlyphSheet sheet;
    if (!Sheet(face, characters.data(), static_cast<u32>(characters.size()), characterSize, spaceSize, &sheet, error)) {
      return false;
    }
    for (size_t i = 0; i < characters.size(); ++i) charset.rects[p * 256 + i] = sheet.aRects[i];
    charset.sheets.push_back(
        GlyphSheetInfo{characterSize, static_cast<f32>(GLYPH_SHEET_WIDTH), static_cast<f32>(sheet.nHeight)});
    Bytes png;
    const bool encoded = SheetPng(sheet, &png);
    FreeGlyphSheet(&sheet);
    if (!encoded) {
      *error = "a page sheet cannot be encoded";
      return false;
    }
    pagePngs->push_back(std::move(png));
  }
  // The charset file is written only when every page has succeeded. After a failure pagePngs may
  // still hold the images of earlier pages.
  const std::vector<u8> bytes = EncodeCharsetFile(charset);
  charsetFile->assign(bytes.begin(), bytes.end());
  return true;
}
