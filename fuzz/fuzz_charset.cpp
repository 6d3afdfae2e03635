// Fuzz target: any bytes as a charset file. A refused file must leave the loaded charset as it
// was; an accepted one must draw, measure, wrap, truncate and decode any indexed text safely.
#include "FuzzFont.h"
#include "Orvane3D_ToolBox/LumenFontEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  fuzz::Headless h;
  CLumenFontEx font(h.s);
  if (font.Init(FONT_TYPE_CHARSET, FONT_KIND_SCREEN, 1024) < 0) return 0;
  const u32 before = font.m_nPageCount;
  if (font.MakeFontCharsetFromAddress(data, static_cast<u32>(size)) < 0 && font.m_nPageCount != before) __builtin_trap();
  // A second load over the first: refused or not, the font stays whole.
  font.MakeFontCharsetFromAddress(data, static_cast<u32>(size > 8 ? size - 8 : size));
  fuzz::ExerciseFont(&font, 0x10000);
  std::u16string text;
  for (u32 c = 0; c < 0x10000; c += 37) text += static_cast<wchar>(c ? c : 1);
  font.DecodeCharset(text.data());
  std::u16string wrapped(text.size() * 2 + 1, u'\0');
  font.WrapCharsetText(20.0f, 24.0f, text.c_str(), wrapped.data(), static_cast<u32>(wrapped.size()), 150, 0x20,
                       nullptr, nullptr);
  font.Release();
  return 0;
}
