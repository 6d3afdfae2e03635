// Fuzz target: any bytes as a glyph file. The reader must refuse what it cannot take without
// changing the font; a font that took a file must measure, wrap and draw any text safely.
#include "FuzzFont.h"
#include "Orvane3D_ToolBox/GlyphFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  fuzz::Headless h;
  CLumenFont font(h.s);
  if (font.Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, 64) < 0) return 0;
  // Memory blocks must be one glyph file exactly; streams take what follows the version.
  font.MakeGlyphsFromAddress(data, static_cast<u32>(size));
  CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<uint8_t*>(data), static_cast<u32>(size), nullptr);
  GlyphFileData file;
  if (stream.Open() >= 0 && ReadGlyphFile(&stream, &file) >= 0) {
    stream.Rewind();
    u8 version[2];
    stream.Read(version, 1, 2);
    if (font.LoadGlyphsFromStream(&stream) < 0) __builtin_trap();
  }
  fuzz::ExerciseFont(&font, 256);
  font.Release();
  return 0;
}
