// Font data drawn from a TrueType face with the game's own rasteriser: glyph files with their
// sheet images, and charset files with one sheet image per page. The sheets are white with the
// glyph coverage as alpha, first row at the top, as the game's export writes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "OrvaneUtils/Types.h"
#include "SeekData/Bytes.h"

// A glyph file (4110 bytes) and its sheet PNG for codes 32 to 287 of the face at the sizes.
// false (error says why) when the face is refused.
bool BuildGlyphFont(const Bytes& face, u8 characterSize, u8 spaceSize, Bytes* glyphFile, Bytes* sheetPng,
                    std::string* error);

struct CharsetPageLayout {
  u32 scriptBits = 0;
  std::vector<wchar> characters;  // at most 256; character i is glyph page x 256 + i
};

// "BITS:FIRST-LAST[,FIRST-LAST...]" with hexadecimal numbers, e.g. "ff:0-ff" or
// "2:400-45f,490-4ff". false for any other text or more than 256 characters.
bool ParseCharsetPage(std::string_view text, CharsetPageLayout* out);
// A charset file whose pages are the layouts (every page has a sheet) and one sheet PNG per page.
bool BuildCharsetFont(const Bytes& face, u8 characterSize, u8 spaceSize, const std::vector<CharsetPageLayout>& pages,
                      Bytes* charsetFile, std::vector<Bytes>* pagePngs, std::string* error);
