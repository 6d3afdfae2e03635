// Glyph sheets rasterised from TrueType faces with FreeType: the one rasteriser behind the
// TrueType fonts, ExportGlyphs and the charset pages that seekdata writes.
//
// Packing: cells of (advance in whole pixels + 10) pixels in rows of 1024 pixels, 10 pixels of
// margin on the left, top and between rows; the line height is the largest top extent plus the
// largest bottom extent plus 10; the sheet height is the smallest power of two (at least 16)
// that holds every row plus 10. A glyph's rectangle spans its advance plus the space size.
#pragma once

#include "Orvane3D_ToolBox/LumenFont.h"

// The largest character size a sheet is built for, and the tallest sheet (the texture limit).
constexpr u32 GLYPH_SHEET_MAX_HEIGHT = 4096;

struct GlyphSheet {
  u8* pCoverage = nullptr;  // 1024 x nHeight coverage bytes, first row at the top
  u32 nHeight = 0;
  u32 nCount = 0;           // characters rasterised
  GlyphRect aRects[256] = {};  // rectangle of character i; zero for a control character (below
                               // 32) and when FreeType had no glyph
};

// Rasterises count (at most 256) characters of a face: from data (size bytes) when data is not
// null, else from the file at path (UTF-8). characterSize is the pixel height the face's
// bounding box is fitted to. 0; ERR_FAILED when FreeType refuses the face, the face is not
// scalable and horizontal, a cell is wider than a row or the sheet would be taller than
// GLYPH_SHEET_MAX_HEIGHT; ERR_OUT_OF_MEMORY. On failure nothing is held.
i32 BuildGlyphSheet(const u8* data, u32 size, const char* path, const u32* characters, u32 count, u8 characterSize,
                    u8 spaceSize, GlyphSheet* out);
// Frees the coverage.
void FreeGlyphSheet(GlyphSheet* sheet);
