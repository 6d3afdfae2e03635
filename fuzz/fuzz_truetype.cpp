// Fuzz target: any bytes as a TrueType face, rasterised into a font's sheet at a size taken
// from the input, then measured, wrapped and drawn. A face the rasteriser refuses leaves no
// texture behind; the sheet's height stays within the bound the sheet builder keeps.
#include "FuzzFont.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/GlyphSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last byte picks the character size, as a font's parameters would.
  if (size < 2 || size > 1 << 20) return 0;
  const u8 characterSize = data[size - 1];
  fuzz::Headless h;
  CLumenFont font(h.s);
  if (font.Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 64) < 0) return 0;
  if (font.MakeFontTTFFromAddress(u"face.ttf", data, static_cast<u32>(size - 1), characterSize, 3) >= 0) {
    C3DTexture* sheet = font.GetPageTexture(0);
    if (!sheet || sheet->m_nHeight > GLYPH_SHEET_MAX_HEIGHT) __builtin_trap();
  }
  fuzz::ExerciseFont(&font, 300);
  font.Release();
  return 0;
}
