// Fuzz target: any bytes as a glyph description (parameter text naming each character's cell
// on a sheet of NB_COL x NB_ROW cells), over a small sheet picture; a font that took it must
// measure, wrap and draw any text safely.
#include <vector>

#include "FuzzFont.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

// A 16 x 16 picture of 32-bit pixels in an uncompressed TGA.
std::vector<u8> SheetPicture() {
  constexpr u8 kSide = 16;
  std::vector<u8> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSide, 0, kSide, 0, 32, 8};
  tga.resize(tga.size() + kSide * kSide * 4, 0xFF);
  return tga;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::vector<u8> picture = SheetPicture();
  fuzz::Headless h;
  CLumenFont font(h.s);
  if (font.Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, 64) < 0) return 0;
  CUtilsParametersStatic description(data, static_cast<u32>(size), 0);
  font.MakeTextureFromAddress(&description, u"sheet.tga", picture.data(), static_cast<u32>(picture.size()));
  fuzz::ExerciseFont(&font, 256);
  font.Release();
  return 0;
}
