/*
 * Checks font files by parsing or rasterising them in full and reports what they hold. The name
 * tests look at the extension alone, and the matching check then decides on the content. Each
 * check returns true with a summary in found, or false with the reason there. Glyph and charset
 * files go through a stream that is closed before the result is judged, while a TrueType face is
 * proved usable by building a whole sheet from it.
 */
#include "SeekData/FontCheck.h"

#include "Orvane3D_ToolBox/GlyphFile.h"
#include "Orvane3D_ToolBox/GlyphSheet.h"
#include "SeekData/Bytes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/Check.h"

namespace {

// A rectangle counts as a glyph when at least one of its four edges is not zero; each comparison
// adds 0 or 1. An all-zero record is a code without a glyph.
u32 CountGlyphs(const GlyphRect* rects, size_t count) {
  u32 glyphs = 0;
  for (size_t i = 0; i < count; ++i) {
    glyphs += rects[i].uLeft != 0.0f || rects[i].vTop != 0.0f || rects[i].uRight != 0.0f || rects[i].vBottom != 0.0f;
  }
  return glyphs;
}

}  // namespace

bool IsGlyphFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".glyph"); }
bool IsGlyphDescription(std::string_view fileName) { return HasExtensionNoCase(fileName, ".glyphdesc"); }
bool IsCharsetFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".charset"); }

bool CheckGlyphFile(const std::string& path, std::string* found) {
  CUtilsStreamFile stream(UTILS_STREAM_READ, UtilsUtf8ToUtf16(path).c_str());
  if (stream.Open() < 0) {
    *found = "cannot be opened";
    return false;
  }
  GlyphFileData data;
  const bool ok = ReadGlyphFile(&stream, &data) >= 0;
  stream.Close();
  if (!ok) {
    *found = "not a version 2 glyph file of 4110 bytes with a usable sheet record";
    return false;
  }
  // Codes 32 to 255 have glyphs; the records of 256 to 287 are dropped.
  *found = UtilsFormatA("%u glyphs, reference size %u, sheet %.0f x %.0f", CountGlyphs(data.aRects, 224),
                        data.sheet.nRefSize, data.sheet.fWidth, data.sheet.fHeight);
  return true;
}

bool CheckGlyphDescription(const std::string& path, std::string* found) {
  CUtilsParametersFile description(UtilsUtf8ToUtf16(path).c_str(), UTILS_PARAM_KEY);
  // A text size of zero covers both a file that did not open and an empty one, hence the double
  // message.
  if (description.GetTextSize() == 0) {
    *found = "cannot be opened or empty";
    return false;
  }
  // Zeros here give the refusal message defined numbers even where DescriptionGrid sets neither.
  u16 columns = 0, rows = 0;
  if (!CLumenFont::DescriptionGrid(&description, &columns, &rows)) {
    *found = UtilsFormatA("NB_COL %u and NB_ROW %u: each must be 1 to 256", columns, rows);
    return false;
  }
  // The visitor's callback has no captures, so the description and the counter travel through its
  // void pointer in this struct.
  struct Tally {
    CUtilsParameters* description;
    u32 keys = 0;
  } tally{&description};
  CLumenFont::VisitDescriptionKeys(
      [](void* context, u16, const wchar* key) {
        auto* t = static_cast<Tally*>(context);
        wchar value[260];
        // Being visited does not mean a key is present: it counts when GetString returns no error.
        // The value itself is dropped.
        if (t->description->GetString(u"FONT", key, u"", value, 260) >= 0) ++t->keys;
      },
      &tally);
  *found = UtilsFormatA("grid %u x %u, %u character keys", columns, rows, tally.keys);
  return true;
}

bool CheckCharsetFile(const std::string& path, std::string* found) {
  CUtilsStreamFile stream(UTILS_STREAM_READ, UtilsUtf8ToUtf16(path).c_str());
  if (stream.Open() < 0) {
    *found = "cannot be opened";
    return false;
  }
  CharsetData data;
  const bool ok = ReadCharsetFile(&stream, &data) >= 0;
  stream.Close();
  if (!ok) {
    *found = "not a version 7 charset file (page counts, character lists, rectangles and sheet records checked)";
    return false;
  }
  // Characters are counted from the page lists and glyphs from the rectangles, so the two can
  // differ: a listed character whose rectangle is all zero adds to the first number only.
  u32 characters = 0;
  for (const CharsetPageData& page : data.pages) characters += static_cast<u32>(page.characters.size());
  *found = UtilsFormatA("%u pages, %u page sheets, %u characters, %u glyphs", static_cast<u32>(data.pages.size()),
                        data.nTextureCount, characters, CountGlyphs(data.rects.data(), data.rects.size()));
  return true;
}

bool IsTrueTypeFile(std::string_view fileName) {
  return HasExtensionNoCase(fileName, ".ttf") || HasExtensionNoCase(fileName, ".otf");
}

bool CheckTrueTypeFile(const std::string& path, std::string* found) {
  Bytes face;
  if (!ReadFileBytes(path, &face) || face.empty()) {
    *found = "cannot be opened";
    return false;
  }
  // The game's default sizes: 30 pixels, 3 of space.
  u32 codes[GLYPH_RECORD_COUNT];
  // Record i stands for the first code plus i, the same run of codes that BuildGlyphFont
  // rasterises.
  for (u32 i = 0; i < GLYPH_RECORD_COUNT; ++i) codes[i] = GLYPH_FILE_FIRST_CODE + i;
  GlyphSheet sheet;
  if (BuildGlyphSheet(face.data(), static_cast<u32>(face.size()), nullptr, codes, GLYPH_RECORD_COUNT, 30, 3, &sheet) < 0) {
    *found = "not a scalable horizontal face the font rasteriser takes";
    return false;
  }
  *found = UtilsFormatA("%u glyphs, sheet 1024 x %u at 30 pixels", CountGlyphs(sheet.aRects, 224), sheet.nHeight);
  // The summary above reads the rectangles and height, so the sheet is released after it.
  FreeGlyphSheet(&sheet);
  return true;
}
