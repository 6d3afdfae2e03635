// The binary glyph file (".glyph", version 2, 4110 bytes, little-endian) and the charset file
// (version 7): the one reader and writer of each, shared by the fonts, seekdata and the tests.
//
// Glyph file: u16 version 2; 256 rectangles (four f32: uLeft, vTop, uRight, vBottom) for codes
// 32 to 287 in order (256 to 287 are read and dropped); u8 reference size; 3 reserved bytes;
// f32 sheet width; f32 sheet height.
//
// Charset file: u32 version 7, u32 page count P, u32 texture count; P page records (u32 script
// bits, u32 second word, u32 character count n, n u16 characters); P x 256 rectangles in
// glyph-code order; P sheet records of 9 bytes (u8 reference size, f32 width, f32 height).
//
// The readers check everything before they answer: counts against the bytes left, reference
// sizes not 0, sheet sizes positive, every value finite.
#pragma once

#include <vector>

#include "Orvane3D_ToolBox/LumenFont.h"

class CUtilsStream;

struct GlyphFileData {
  GlyphRect aRects[GLYPH_RECORD_COUNT];  // codes 32 to 287
  GlyphSheetInfo sheet;
};

// The file's bytes for 256 rectangles (codes 32 to 287) and the sheet record.
void EncodeGlyphFile(const GlyphRect rects[GLYPH_RECORD_COUNT], const GlyphSheetInfo& sheet, u8 out[GLYPH_FILE_SIZE]);
// Reads the rest of a glyph file after its version. 0, or ERR_FAILED (short or bad data).
i32 ReadGlyphRecords(CUtilsStream* stream, GlyphFileData* out);
// Reads a whole glyph file (version first). 0, or ERR_FAILED.
i32 ReadGlyphFile(CUtilsStream* stream, GlyphFileData* out);
// Reads the u16 version that starts a glyph file; true when it is GLYPH_FILE_VERSION.
bool ReadGlyphFileVersion(CUtilsStream* stream);

constexpr u32 CHARSET_FILE_VERSION = 7;
// At most this many pages: with more, the batch limit leaves fewer than 128 characters.
constexpr u32 CHARSET_MAX_PAGES = 85;
constexpr u32 CHARSET_SHEET_RECORD_SIZE = 9;

struct CharsetPageData {
  u32 nScriptBits = 0;
  u32 nSecondWord = 0;
  std::vector<wchar> characters;  // character i stands for glyph code page x 256 + i
};

struct CharsetData {
  u32 nTextureCount = 0;
  std::vector<CharsetPageData> pages;
  std::vector<GlyphRect> rects;        // pages x 256
  std::vector<GlyphSheetInfo> sheets;  // one per page
};

// The file's bytes.
std::vector<u8> EncodeCharsetFile(const CharsetData& charset);
// Reads a whole charset file. 0, or ERR_FAILED: version not 7, no page or more than
// CHARSET_MAX_PAGES, a texture count above the page count, a page listing more than 256
// characters, a short file or a bad sheet record.
i32 ReadCharsetFile(CUtilsStream* stream, CharsetData* out);
