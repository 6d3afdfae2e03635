// Charset files for tests: pages whose glyph g is (g % 8 + 1) x 8 units wide at size 32 on a
// 1024-wide sheet of reference size 32; page p lists characters 0x0400 x p + i.
#pragma once

#include "Orvane3D_ToolBox/GlyphFile.h"

inline CharsetData TestCharset(u32 pages, u32 textures, u32 characters = 4) {
  CharsetData charset;
  charset.nTextureCount = textures;
  charset.pages.resize(pages);
  for (u32 p = 0; p < pages; ++p) {
    charset.pages[p].nScriptBits = p == 0 ? 0xFF : 0x02;
    for (u32 i = 0; i < characters; ++i) charset.pages[p].characters.push_back(static_cast<wchar>(0x0400 * p + i + 0x41));
  }
  charset.rects.resize(pages * 256);
  for (u32 g = 32; g < pages * 256; ++g) charset.rects[g] = GlyphRect{0.0f, 0.0f, ((g % 8) + 1) * 8 / 1024.0f, 0.25f};
  charset.sheets.assign(pages, GlyphSheetInfo{32, 1024.0f, 256.0f});
  return charset;
}
