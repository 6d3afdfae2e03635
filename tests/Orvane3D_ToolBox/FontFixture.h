// Fonts over the headless renderer: a loaded engine, DejaVu Sans from Debian's fonts package,
// and a small synthetic font whose glyph widths are whole numbers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Orvane3D/HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/LumenFontEx.h"

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public HeadlessEngineTest {
 protected:
  void TearDown() override {
    if (font) {
      font->Release();
      delete font;
      font = nullptr;
    }
    HeadlessEngineTest::TearDown();
  }

  // A screen font whose sheet is 1024 wide with reference size 32: glyph 'A' + i (i < 8) and the
  // space are (i + 1) x 8 units wide at size 32 (the space 8), 'W' 400 units.
  CLumenFont* SyntheticFont(u32 maxChars = 1024) {
    auto* f = new CLumenFont(s);
    EXPECT_EQ(f->Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, maxChars), 0);
    *f->m_pSheetInfo = GlyphSheetInfo{32, 1024.0f, 256.0f};
    for (u16 i = 0; i < 8; ++i) SetWidth(f, static_cast<u16>(u'A' + i), (i + 1) * 8);
    SetWidth(f, u' ', 8);
    SetWidth(f, u'W', 400);
    return f;
  }
  static void SetWidth(CLumenFont* f, u16 code, u32 units) {
    const GlyphRect rect{0.0f, 0.0f, static_cast<f32>(units) / 1024.0f, 0.125f};
    f->SetGlyph(code, &rect);
  }
  // Vertex v of the font's object counted from the quads of the batch drawn last (the batches
  // kept before it lie ahead of it in each page's range).
  vec3 Position(CLumenFont* f, u32 v) {
    u32 first = 0;
    f->m_p3DObject->GetEntryFields(0, &first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    vec3 p;
    f->m_p3DObject->GetVertexPosition(&p, first + v);
    return p;
  }
  u32 EntryVertexCount(CLumenFont* f, u32 entry) {
    u32 count = 0;
    f->m_p3DObject->GetEntryFields(entry, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return count;
  }

  CLumenFont* font = nullptr;
};
