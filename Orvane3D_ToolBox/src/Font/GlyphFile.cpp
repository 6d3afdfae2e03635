/*
 * Writes and reads two binary formats: a fixed-size glyph file for one sheet, and a charset file
 * whose length depends on its page count. Numbers are stored low byte first, and floats as their
 * raw 32 bits. The readers fill a local structure, check it, and assign it to the output as the
 * last step, so a failed read leaves the caller's data as it was. Each encoder and its reader must
 * agree on field order and padding.
 */
#include "Orvane3D_ToolBox/GlyphFile.h"

#include <cmath>
#include <cstring>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// The lowest byte goes first: 0x12345678 is stored as 78 56 34 12.
void PutU32(std::vector<u8>* out, u32 v) {
  for (u32 i = 0; i < 4; ++i) out->push_back(static_cast<u8>(v >> (8 * i)));
}
void PutF32(std::vector<u8>* out, f32 f) {
  u32 v;
  // Copying the bytes keeps the exact bit pattern; a numeric conversion would lose the fraction.
  std::memcpy(&v, &f, 4);
  PutU32(out, v);
}
void PutRect(std::vector<u8>* out, const GlyphRect& r) {
  PutF32(out, r.uLeft);
  PutF32(out, r.vTop);
  PutF32(out, r.uRight);
  PutF32(out, r.vBottom);
}

f32 GetF32(const u8* p) {
  const u32 v = UtilsReadU32(p);
  f32 f;
  std::memcpy(&f, &v, 4);
  return f;
}

bool ReadU32(CUtilsStream* stream, u32* v) {
  u8 b[4];
  if (!stream->Read(b, 1, 4)) return false;
  *v = UtilsReadU32(b);
  return true;
}

// Refuses only NaN and infinity; finite coordinates outside 0 to 1 pass.
bool RectIsFinite(const GlyphRect& r) {
  return std::isfinite(r.uLeft) && std::isfinite(r.vTop) && std::isfinite(r.uRight) && std::isfinite(r.vBottom);
}

// Reference size not 0 (widths divide by it), sizes positive and finite.
bool SheetIsUsable(const GlyphSheetInfo& s) {
  return s.nRefSize != 0 && std::isfinite(s.fWidth) && std::isfinite(s.fHeight) && s.fWidth > 0.0f && s.fHeight > 0.0f;
}

// Needs 16 readable bytes, in the field order written by PutRect.
GlyphRect RectAt(const u8* p) { return GlyphRect{GetF32(p), GetF32(p + 4), GetF32(p + 8), GetF32(p + 12)}; }

}  // namespace

void EncodeGlyphFile(const GlyphRect rects[GLYPH_RECORD_COUNT], const GlyphSheetInfo& sheet, u8 out[GLYPH_FILE_SIZE]) {
  std::vector<u8> bytes;
  bytes.reserve(GLYPH_FILE_SIZE);
  bytes.push_back(static_cast<u8>(GLYPH_FILE_VERSION));
  // The version takes two bytes with the high one fixed at zero, which the reader compares as one
  // 16-bit value.
  bytes.push_back(0);
  for (u32 i = 0; i < GLYPH_RECORD_COUNT; ++i) PutRect(&bytes, rects[i]);
  bytes.push_back(sheet.nRefSize);
  // Three padding bytes put the floats at offsets 4 and 8 of the 12-byte sheet record, where
  // ReadGlyphRecords looks for them.
  bytes.insert(bytes.end(), 3, 0);
  PutF32(&bytes, sheet.fWidth);
  PutF32(&bytes, sheet.fHeight);
  std::memcpy(out, bytes.data(), GLYPH_FILE_SIZE);
}

i32 ReadGlyphRecords(CUtilsStream* stream, GlyphFileData* out) {
  // The two version bytes must already have been consumed, hence the size less 2.
  u8 bytes[GLYPH_FILE_SIZE - 2];
  if (!stream->Read(bytes, 1, sizeof(bytes))) return ERR_FAILED;
  GlyphFileData data;
  for (u32 i = 0; i < GLYPH_RECORD_COUNT; ++i) {
    data.aRects[i] = RectAt(bytes + i * 16);
    if (!RectIsFinite(data.aRects[i])) return ERR_FAILED;
  }
  const u8* sheet = bytes + GLYPH_RECORD_COUNT * 16;
  data.sheet = GlyphSheetInfo{sheet[0], GetF32(sheet + 4), GetF32(sheet + 8)};
  if (!SheetIsUsable(data.sheet)) return ERR_FAILED;
  *out = data;
  return ERR_OK;
}

// Advances the stream by two bytes, so it must be called once, just before ReadGlyphRecords.
bool ReadGlyphFileVersion(CUtilsStream* stream) {
  u8 version[2];
  return stream->Read(version, 1, 2) && UtilsReadU16(version) == GLYPH_FILE_VERSION;
}

i32 ReadGlyphFile(CUtilsStream* stream, GlyphFileData* out) {
  return ReadGlyphFileVersion(stream) ? ReadGlyphRecords(stream, out) : ERR_FAILED;
}

std::vector<u8> EncodeCharsetFile(const CharsetData& charset) {
  std::vector<u8> out;
  const u32 pages = static_cast<u32>(charset.pages.size());
  PutU32(&out, CHARSET_FILE_VERSION);
  PutU32(&out, pages);
  PutU32(&out, charset.nTextureCount);
  for (const CharsetPageData& page : charset.pages) {
    PutU32(&out, page.nScriptBits);
    PutU32(&out, page.nSecondWord);
    PutU32(&out, static_cast<u32>(page.characters.size()));
    for (wchar c : page.characters) {
      out.push_back(static_cast<u8>(c));
      out.push_back(static_cast<u8>(c >> 8));
    }
  }
  // Writes exactly 256 rectangles per page, 512 for two pages. Missing ones are filled with a
  // default rectangle and surplus ones are left out, since the reader derives the count from the
  // pages alone.
  for (u32 i = 0; i < pages * 256; ++i) PutRect(&out, i < charset.rects.size() ? charset.rects[i] : GlyphRect{});
  for (u32 p = 0; p < pages; ++p) {
    const GlyphSheetInfo sheet = p < charset.sheets.size() ? charset.sheets[p] : GlyphSheetInfo{};
    // No padding follows the size byte here, unlike in the glyph file, so the floats sit at
    // offsets 1 and 5.
    out.push_back(sheet.nRefSize);
    PutF32(&out, sheet.fWidth);
    PutF32(&out, sheet.fHeight);
  }
  return out;
}

i32 ReadCharsetFile(CUtilsStream* stream, CharsetData* out) {
  u32 version = 0, pages = 0, textures = 0;
  if (!ReadU32(stream, &version) || version != CHARSET_FILE_VERSION) return ERR_FAILED;
  if (!ReadU32(stream, &pages) || !ReadU32(stream, &textures)) return ERR_FAILED;
  // The page count is bounded before it sizes the allocations below. Zero textures are accepted,
  // zero pages are not.
  if (pages == 0 || pages > CHARSET_MAX_PAGES || textures > pages) return ERR_FAILED;
  CharsetData data;
  data.nTextureCount = textures;
  data.pages.resize(pages);
  for (CharsetPageData& page : data.pages) {
    u32 count = 0;
    if (!ReadU32(stream, &page.nScriptBits) || !ReadU32(stream, &page.nSecondWord) || !ReadU32(stream, &count)) {
      return ERR_FAILED;
    }
    // The count is checked against the bytes left before memory is reserved for it.
    if (count > 256 || static_cast<u64>(count) * 2 > stream->GetBytesLeft()) return ERR_FAILED;
    std::vector<u8> chars(static_cast<size_t>(count) * 2);
    if (count && !stream->Read(chars.data(), 1, count * 2)) return ERR_FAILED;
    page.characters.resize(count);
    // The low byte comes first: 0x41 then 0x30 gives 0x3041.
    for (u32 i = 0; i < count; ++i) page.characters[i] = static_cast<wchar>(chars[i * 2] | (chars[i * 2 + 1] << 8));
  }
  // Each page has 4096 bytes of rectangles; the sheet records follow after those of the last page,
  // and both blocks are read in one call.
  const u32 rectBytes = pages * 256 * 16;
  std::vector<u8> bytes(rectBytes + pages * CHARSET_SHEET_RECORD_SIZE);
  if (!stream->Read(bytes.data(), 1, static_cast<u32>(bytes.size()))) return ERR_FAILED;
  data.rects.resize(pages * 256);
  for (u32 i = 0; i < pages * 256; ++i) {
    data.rects[i] = RectAt(&bytes[i * 16]);
    if (!RectIsFinite(data.rects[i])) return ERR_FAILED;
  }
  data.sheets.resize(pages);
  for (u32 p = 0; p < pages; ++p) {
    const u8* s = &bytes[rectBytes + p * CHARSET_SHEET_RECORD_SIZE];
    data.sheets[p] = GlyphSheetInfo{s[0], GetF32(s + 1), GetF32(s + 5)};
    if (!SheetIsUsable(data.sheets[p])) return ERR_FAILED;
  }
  *out = std::move(data);
  return ERR_OK;
}
