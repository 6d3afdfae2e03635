#include "Orvane3D_ToolBox/GlyphSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>

#include "OrvaneUtils/ResultCodes.h"

namespace {

constexpr u32 kMargin = 10;
constexpr u32 kRowFree = GLYPH_SHEET_WIDTH - kMargin;
// FitPixelSize never needs more steps than this from its first guess.
constexpr u32 kFitSteps = 512;

struct FaceHolder {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FaceHolder() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Glyph outlines larger than this (pixels, either side) are taken as damage rather than
// rendered: a sheet row is 1024 pixels wide.
constexpr FT_Pos kGlyphMaxPixels = 1024;

// Loads and renders one character's glyph, refusing outlines too large to render.
bool LoadBoundedGlyph(FT_Face face, u32 character) {
  const FT_UInt index = FT_Get_Char_Index(face, character);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  if (m.width < 0 || m.height < 0 || (m.width >> 6) > kGlyphMaxPixels || (m.height >> 6) > kGlyphMaxPixels) {
    return false;
  }
  return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

}  // namespace

u32 CLumenFont::FitPixelSize(FT_FaceRec_* face, u8 height) {
  const FT_Pos box = face->bbox.yMax - face->bbox.yMin;
  if (box <= 0 || height == 0) return 0;
  const FT_Pos target = static_cast<FT_Pos>(height) * 64;
  u32 guess = static_cast<u32>(static_cast<u64>(face->units_per_EM) * height / static_cast<u64>(box));
  if (guess < 1) guess = 1;
  auto scaled = [&](u32 pixels) {
    FT_Set_Pixel_Sizes(face, pixels, pixels);
    return FT_MulFix(box, face->size->metrics.y_scale);
  };
  FT_Pos s = scaled(guess);
  for (u32 step = 0; s < target && step < kFitSteps; ++step) s = scaled(++guess);
  if (s != target) {
    for (u32 step = 0; s > target && guess > 1 && step < kFitSteps; ++step) s = scaled(--guess);
  }
  // A face whose box is much smaller than its em would ask for huge glyphs: refused.
  return guess <= 4u * height ? guess : 0;
}

i32 BuildGlyphSheet(const u8* data, u32 size, const char* path, const u32* characters, u32 count, u8 characterSize,
                    u8 spaceSize, GlyphSheet* out) {
  *out = GlyphSheet{};
  if (count > 256) return ERR_FAILED;
  FaceHolder holder;
  if (FT_Init_FreeType(&holder.library)) return ERR_FAILED;
  const FT_Error opened = data ? FT_New_Memory_Face(holder.library, data, static_cast<FT_Long>(size), 0, &holder.face)
                               : FT_New_Face(holder.library, path ? path : "", 0, &holder.face);
  if (opened) {
    holder.face = nullptr;
    return ERR_FAILED;
  }
  FT_Face face = holder.face;
  if (!(face->face_flags & FT_FACE_FLAG_SCALABLE) || !(face->face_flags & FT_FACE_FLAG_HORIZONTAL)) return ERR_FAILED;
  if (CLumenFont::FitPixelSize(face, characterSize) == 0) return ERR_FAILED;

  // Measuring pass: cell widths, rows and the extents above and below the baseline. A glyph
  // FreeType cannot load takes no room and gets no rectangle.
  u32 cells[256] = {};
  bool loaded[256] = {};
  u32 rows = 1, free = kRowFree, top = 0, bottom = 0;
  for (u32 i = 0; i < count; ++i) {
    // Control characters are never drawn (line feeds and carriage returns are layout).
    if (characters[i] < 32) continue;
    if (!LoadBoundedGlyph(face, characters[i])) continue;
    const FT_GlyphSlot slot = face->glyph;
    const i64 advance = slot->metrics.horiAdvance >> 6;
    if (advance < 0 || advance + kMargin > kRowFree) return ERR_FAILED;
    cells[i] = static_cast<u32>(advance) + kMargin;
    loaded[i] = true;
    if (cells[i] > free) {
      ++rows;
      free = kRowFree;
    }
    free -= cells[i];
    if (slot->bitmap_top > static_cast<i32>(top)) top = static_cast<u32>(slot->bitmap_top);
    const i64 below = static_cast<i64>(slot->bitmap.rows) - slot->bitmap_top;
    if (below > static_cast<i64>(bottom)) bottom = static_cast<u32>(below);
  }
  const u32 glyphHeight = top + bottom;
  const u32 lineHeight = glyphHeight + kMargin;
  const u64 needed = static_cast<u64>(rows) * lineHeight + kMargin;
  u32 height = 16;
  while (height < needed && height <= GLYPH_SHEET_MAX_HEIGHT) height *= 2;
  if (height > GLYPH_SHEET_MAX_HEIGHT) return ERR_FAILED;
  u8* coverage = static_cast<u8*>(std::calloc(static_cast<size_t>(GLYPH_SHEET_WIDTH) * height, 1));
  if (!coverage) return ERR_OUT_OF_MEMORY;

  // Drawing pass: every write is clipped to the sheet.
  u32 x = kMargin, baseline = top + kMargin;
  for (u32 i = 0; i < count; ++i) {
    if (!loaded[i]) continue;
    if (!LoadBoundedGlyph(face, characters[i])) continue;
    if (cells[i] > GLYPH_SHEET_WIDTH - x) {
      baseline += lineHeight;
      x = kMargin;
    }
    const FT_GlyphSlot slot = face->glyph;
    GlyphRect& rect = out->aRects[i];
    rect.uLeft = static_cast<f32>(x) / static_cast<f32>(GLYPH_SHEET_WIDTH);
    rect.uRight = static_cast<f32>(x + cells[i] - kMargin + spaceSize) / static_cast<f32>(GLYPH_SHEET_WIDTH);
    rect.vTop = static_cast<f32>(baseline - top) / static_cast<f32>(height);
    rect.vBottom = rect.vTop + static_cast<f32>(glyphHeight) / static_cast<f32>(height);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pitch < 0) {
      x += cells[i];
      continue;
    }
    for (u32 r = 0; r < bitmap.rows; ++r) {
      const i64 sy = static_cast<i64>(baseline) - slot->bitmap_top + r;
      if (sy < 0 || sy >= static_cast<i64>(height)) continue;
      const u8* src = bitmap.buffer + static_cast<i64>(r) * bitmap.pitch;
      for (u32 c = 0; c < bitmap.width; ++c) {
        const i64 sx = static_cast<i64>(x) + slot->bitmap_left + c;
        if (sx < 0 || sx >= static_cast<i64>(GLYPH_SHEET_WIDTH)) continue;
        coverage[sy * GLYPH_SHEET_WIDTH + sx] = src[c];
      }
    }
    x += cells[i];
  }
  out->pCoverage = coverage;
  out->nHeight = height;
  out->nCount = count;
  return ERR_OK;
}

void FreeGlyphSheet(GlyphSheet* sheet) {
  std::free(sheet->pCoverage);
  sheet->pCoverage = nullptr;
}
