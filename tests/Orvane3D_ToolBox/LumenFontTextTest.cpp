// Measuring, alignment, hit testing and drawing over the headless renderer: the quads the
// font writes, the batches, and the draws the renderer records.
#include <string>

#include "FontFixture.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"

namespace {

// The glyph widths at size 32 of the synthetic font: 'A' 8, 'B' 16, 'C' 24, ' ' 8.
constexpr f32 kTextSize = 32.0f;
constexpr f32 kLine = 40.0f;

}  // namespace

TEST_F(FontTest, MeasuresTheWidestLineAndEveryLine) {
  font = SyntheticFont();
  struct Case {
    const wchar* text;
    f32 size, line;
    vec3 expected;
  };
  const Case cases[] = {
      {u"", kTextSize, kLine, {0.0f, kLine, 0.0f}},
      {u"\n", kTextSize, kLine, {0.0f, 2 * kLine, 0.0f}},
      {u"AB", kTextSize, kLine, {24.0f, kLine, 0.0f}},
      {u"A\nBC\r", kTextSize, kLine, {40.0f, 2 * kLine, 0.0f}},
      {u"A^\x0100", kTextSize, kLine, {8.0f, kLine, 0.0f}},  // no glyph, no code of a second page
      {u"AB", -kTextSize, -kLine, {-24.0f, -kLine, 0.0f}},
      {u"C", 16.0f, kLine, {12.0f, kLine, 0.0f}},
  };
  for (const Case& c : cases) {
    vec3 size;
    font->MeasureText(&size, c.text, c.size, c.line);
    EXPECT_EQ(size.x, c.expected.x) << std::u16string(c.text).size();
    EXPECT_EQ(size.y, c.expected.y);
    EXPECT_EQ(size.z, 0.0f);
  }
}

TEST_F(FontTest, DrawsOneQuadPerGlyphFromTheRoundedPen) {
  font = SyntheticFont();
  engine->BeginScene();
  vec3 end;
  font->DrawText(&end, u"AB", 10.2f, 5.0f, 0.0f, 0, 0xFF102030, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(end.x, 10.5f + 24.0f);
  EXPECT_EQ(end.y, 5.0f + kLine);
  EXPECT_EQ(end.z, 0.0f);
  const vec3 expected[6] = {{10.5f, 5, 0}, {18.5f, 5, 0}, {10.5f, 45, 0}, {10.5f, 45, 0}, {18.5f, 5, 0}, {18.5f, 45, 0}};
  for (u32 v = 0; v < 6; ++v) {
    EXPECT_EQ(Position(font, v).x, expected[v].x) << v;
    EXPECT_EQ(Position(font, v).y, expected[v].y) << v;
  }
  EXPECT_EQ(Position(font, 6).x, 18.5f);
  vec2 uv;
  font->m_p3DObject->GetVertexUV(&uv, 5);
  EXPECT_EQ(uv.x, 8.0f / 1024.0f);
  EXPECT_EQ(uv.y, 0.125f);
  EXPECT_EQ(font->m_p3DObject->GetVertexColor(0), 0xFFFFFFFFu);  // the colour is the object's
  EXPECT_EQ(EntryVertexCount(font, 0), 12u);
  ASSERT_EQ(Device().drawLog.size(), 1u);
  EXPECT_EQ(Device().drawLog[0].nColor, 0xFF102030u);
  EXPECT_EQ(Device().drawLog[0].nPrimitiveCount, 4u);
  EXPECT_EQ(font->m_pPendingText, nullptr);
  EXPECT_EQ(font->m_pBatchText, nullptr);
}

TEST_F(FontTest, LongTextsDrawInBatchesAndLineBreaksTakeNoQuad) {
  font = SyntheticFont(1024);
  std::u16string text(1500, u'A');
  text[3] = u'\n';
  text[4] = u'\r';
  engine->BeginScene();
  vec3 end;
  font->DrawText(&end, text.c_str(), 0.0f, 0.0f, 0.0f, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  ASSERT_EQ(Device().drawLog.size(), 2u);
  EXPECT_EQ(Device().drawLog[0].nPrimitiveCount, 2u * 1022);
  EXPECT_EQ(Device().drawLog[1].nPrimitiveCount, 2u * 476);
  // The first batch ends where character 1024 starts, without a line advance.
  vec3 pen;
  CLumenFont* f = font;
  f->RenderText(&pen, text.c_str(), 0.5f, 0.5f, 0.0f, 0.0f, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(pen.x, 0.5f + 8.0f * 1019);
  EXPECT_EQ(pen.y, kLine);
  EXPECT_EQ(f->m_pPendingText, text.c_str() + 1024);
  EXPECT_EQ(end.x, 0.5f + 8.0f * (1019 + 476));
  EXPECT_EQ(end.y, 2 * kLine);
}

TEST_F(FontTest, AlignsOnThePointOrTheScreen) {
  font = SyntheticFont();
  const vec3 size{100.0f, 40.0f, 0.0f};
  struct Case {
    u32 flags;
    vec3 expected;
  };
  const Case cases[] = {
      {0, {10, 20, 3}},
      {TEXT_CENTER_X | TEXT_CENTER_Y, {-40, 0, 3}},
      {TEXT_CENTER_SCREEN_X | TEXT_CENTER_SCREEN_Y, {(800 - 100) * 0.5f + 10, (600 - 40) * 0.5f + 20, 3}},
      {TEXT_FROM_RIGHT, {800 - 100 + 10, 20, 3}},
      {TEXT_CENTER_SCREEN_X | TEXT_ROTATED, {(600 - 100) * 0.5f + 10, 20, 3}},
  };
  for (const Case& c : cases) {
    vec3 at;
    font->AlignText(&at, 10, 20, 3, c.flags, &size);
    EXPECT_EQ(at.x, c.expected.x) << c.flags;
    EXPECT_EQ(at.y, c.expected.y) << c.flags;
    EXPECT_EQ(at.z, 3.0f);
  }
}

TEST_F(FontTest, HitTestIsStrictAndHoverLightsTheColour) {
  font = SyntheticFont();
  const wchar* text = u"BB";  // 32 x 40 at (100, 100)
  struct Case {
    f32 x, y;
    u32 flags;
    u8 hit;
  };
  const Case cases[] = {
      {116, 120, TEXT_HOVER, 1}, {100, 120, TEXT_HOVER, 0},  {132, 120, TEXT_HOVER, 0},
      {116, 99, TEXT_HOVER, 0},  {116, 90, TEXT_TALL_HIT, 1}, {116, 60, TEXT_TALL_HIT, 0},
      {116, 120, 0, 0},  // flags 0 never hit through IsPointOverText
  };
  for (const Case& c : cases) {
    const f32 point[2] = {c.x, c.y};
    EXPECT_EQ(font->IsPointOverText(text, 100, 100, 0, c.flags, 0, kTextSize, kLine, point, nullptr, 0), c.hit)
        << c.x << "," << c.y << " flags " << c.flags;
  }
  engine->BeginScene();
  const f32 over[2] = {116, 120};
  vec3 end;
  font->DrawText(&end, text, 100, 100, 0, TEXT_HOVER, 0x80204000, kTextSize, kLine, over, nullptr, 0);
  EXPECT_EQ(end.z, 1.0f);
  EXPECT_EQ(Device().drawLog.back().nColor, 0x80FFFF00u);
  // Flags 0 with a point: the hit is reported, the colour is kept.
  font->DrawText(&end, text, 100, 100, 0, 0, 0x80204000, kTextSize, kLine, over, nullptr, 0);
  EXPECT_EQ(end.z, 1.0f);
  EXPECT_EQ(Device().drawLog.back().nColor, 0x80204000u);
  // A transparent vertex colour turns blending off for the batch.
  vec3 pen;
  font->RenderText(&pen, text, 0, 0, 0, 0, 0, 0x00FFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(font->m_p3DObject->m_nRenderFlags & 0x8, 0u);
  font->RenderText(&pen, text, 0, 0, 0, 0, 0, 0x01FFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(font->m_p3DObject->m_nRenderFlags & 0x8, 0x8u);
}

TEST_F(FontTest, ShadowRotationMatrixAndInflation) {
  font = SyntheticFont();
  engine->BeginScene();
  vec3 end;
  font->DrawText(&end, u"A", 0, 0, 0, TEXT_SHADOW, 0xC0FF8040, kTextSize, kLine, nullptr, nullptr, 0);
  ASSERT_EQ(Device().drawLog.size(), 2u);
  EXPECT_EQ(Device().drawLog[0].nColor, 0xC0000000u);
  EXPECT_EQ(Device().drawLog[0].matWorld[12], 2.0f);
  EXPECT_EQ(Device().drawLog[0].matWorld[13], 2.0f);
  EXPECT_EQ(Device().drawLog[1].nColor, 0xC0FF8040u);
  EXPECT_EQ(Device().drawLog[1].matWorld[12], 0.0f);

  f32 matrix[16];
  math.Identity(matrix);
  matrix[12] = 7.0f;
  font->DrawText(&end, u"A", 0, 0, 0, TEXT_MATRIX, 0xFFFFFFFF, kTextSize, kLine, nullptr, matrix, 0);
  EXPECT_EQ(Device().drawLog.back().matWorld[12], 7.0f);
  const f32 angle = 0.5f;
  font->DrawText(&end, u"A", 0, 0, 0, TEXT_ROTATE_Z | TEXT_MATRIX, 0xFFFFFFFF, kTextSize, kLine, nullptr, &angle, 0);
  EXPECT_NEAR(Device().drawLog.back().matWorld[0], 0.8775826f, 1e-6f);

  // Rotated: layout point (X, Y) lands at (Y, 600 - X); the pen starts at x = 10.5.
  font->DrawText(&end, u"A", 10, 20, 0, TEXT_ROTATED, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(Position(font, 0).x, 20.0f);
  EXPECT_EQ(Position(font, 0).y, 600.0f - 10.5f);
  EXPECT_EQ(Position(font, 5).x, 60.0f);
  EXPECT_EQ(Position(font, 5).y, 600.0f - 18.5f);

  // Inflation per code: 'A' grows by (1, 2) on each side.
  struct Grow {
    f32 dx, dy;
  };
  std::vector<Grow> table(256, Grow{0, 0});
  table['A'] = Grow{1.0f, 2.0f};
  font->DrawText(&end, u"A", 0, 0, 0, TEXT_INFLATE, 0xFFFFFFFF, kTextSize, kLine, nullptr, table.data(), sizeof(Grow));
  EXPECT_EQ(Position(font, 0).x, -0.5f);
  EXPECT_EQ(Position(font, 0).y, -2.0f);
  EXPECT_EQ(Position(font, 5).x, 9.5f);
  EXPECT_EQ(Position(font, 5).y, 42.0f);
  EXPECT_EQ(end.x, 8.5f);  // the pen advances by the glyph alone
}

TEST_F(FontTest, MirroredTextTurnsInPlace) {
  font = SyntheticFont();
  engine->BeginScene();
  vec3 end;
  font->DrawText(&end, u"B", 100, 100, 0, TEXT_MIRRORED, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(Position(font, 0).x, 116.5f);
  EXPECT_EQ(Position(font, 0).y, 140.0f);
  EXPECT_EQ(Position(font, 5).x, 100.5f);
  EXPECT_EQ(Position(font, 5).y, 100.0f);
}

// A batch drawn again exactly as before is drawn from the quads kept in the object's storage:
// nothing is written (a mark put on its first vertex stays). Whatever shapes the quads otherwise
// writes a batch anew, after the kept ones.
TEST_F(FontTest, AnUnchangedTextIsDrawnFromItsKeptQuads) {
  font = SyntheticFont();
  engine->BeginScene();
  constexpr f32 kMark = -99.0f;
  struct Draw {
    const wchar* text;
    f32 x, y, size, line;
    u32 flags, vertexColour;
  };
  const Draw text{u"AB", 10.0f, 5.0f, kTextSize, kLine, 0, 0xFFFFFFFF};
  auto draw = [&](const Draw& d) {
    vec3 end;
    if (d.vertexColour == 0xFFFFFFFF) {
      font->DrawText(&end, d.text, d.x, d.y, 0.0f, d.flags, 0xFF102030, d.size, d.line, nullptr, nullptr, 0);
    } else {
      font->RenderText(&end, d.text, d.x, d.x, d.y, 0.0f, d.flags, d.vertexColour, d.size, d.line, nullptr, nullptr, 0);
    }
    return end;
  };
  auto firstVertex = [&] {
    u32 first = 0;
    font->m_p3DObject->GetEntryFields(0, &first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return first;
  };
  auto mark = [&] {
    font->m_p3DObject->LockIndices();
    font->m_p3DObject->SetVertexPosition(firstVertex(), kMark, 0.0f, 0.0f);
    font->m_p3DObject->Update(0);
  };

  const vec3 end = draw(text);
  const u32 first = firstVertex();
  mark();
  draw({u"C", 0.0f, 0.0f, kTextSize, kLine, 0, 0xFFFFFFFF});  // kept after it
  EXPECT_EQ(firstVertex(), first + 12);
  const size_t draws = Device().drawLog.size();
  const vec3 again = draw(text);
  EXPECT_EQ(firstVertex(), first);
  EXPECT_EQ(Position(font, 0).x, kMark);
  EXPECT_EQ(EntryVertexCount(font, 0), 12u);
  EXPECT_EQ(again.x, end.x);
  EXPECT_EQ(again.y, end.y);
  ASSERT_EQ(Device().drawLog.size(), draws + 1);
  EXPECT_EQ(Device().drawLog.back().nPrimitiveCount, 4u);
  EXPECT_EQ(Device().drawLog.back().nColor, 0xFF102030u);

  const Draw changed[] = {
      {u"AC", 10.0f, 5.0f, kTextSize, kLine, 0, 0xFFFFFFFF},          {u"AB", 11.0f, 5.0f, kTextSize, kLine, 0, 0xFFFFFFFF},
      {u"AB", 10.0f, 6.0f, kTextSize, kLine, 0, 0xFFFFFFFF},          {u"AB", 10.0f, 5.0f, 16.0f, kLine, 0, 0xFFFFFFFF},
      {u"AB", 10.0f, 5.0f, kTextSize, 20.0f, 0, 0xFFFFFFFF},          {u"AB", 10.0f, 5.0f, kTextSize, kLine, TEXT_ROTATED, 0xFFFFFFFF},
      {u"AB", 10.5f, 5.0f, kTextSize, kLine, 0, 0x80FFFFFF},  // the vertex colour
  };
  for (const Draw& d : changed) {
    draw(d);
    EXPECT_NE(firstVertex(), first) << std::u16string(d.text).size() << " " << d.x << " " << d.y << " " << d.flags;
    EXPECT_NE(Position(font, 0).x, kMark);
    // Drawn again, the change is kept in turn.
    const u32 kept = firstVertex();
    mark();
    draw(d);
    EXPECT_EQ(firstVertex(), kept);
    EXPECT_EQ(Position(font, 0).x, kMark);
  }

  // A changed glyph forgets every kept batch: the text is written again from the start.
  const GlyphRect wider{0.0f, 0.0f, 16.0f / 1024.0f, 0.125f};
  font->SetGlyph(u'A', &wider);
  EXPECT_EQ(draw(text).x, 10.5f + 16.0f + 16.0f);
  EXPECT_EQ(firstVertex(), 0u);
  EXPECT_EQ(Position(font, 6).x, 10.5f + 16.0f);

  // An inflation table may change behind its pointer: such a batch is written at every draw.
  struct Grow {
    f32 dx, dy;
  };
  std::vector<Grow> table(256, Grow{1.0f, 0.0f});
  vec3 inflated;
  font->DrawText(&inflated, u"AB", 10, 5, 0, TEXT_INFLATE, 0xFFFFFFFF, kTextSize, kLine, nullptr, table.data(), sizeof(Grow));
  mark();
  table['A'] = Grow{2.0f, 0.0f};
  font->DrawText(&inflated, u"AB", 10, 5, 0, TEXT_INFLATE, 0xFFFFFFFF, kTextSize, kLine, nullptr, table.data(), sizeof(Grow));
  EXPECT_EQ(Position(font, 0).x, 10.5f - 2.0f);
}

// The storage holds one batch's worth of quads: a batch that does not fit after the kept ones
// forgets them and starts it again, and a forgotten batch is written anew when drawn again.
TEST_F(FontTest, AFullStorageStartsAgain) {
  font = SyntheticFont(4);
  engine->BeginScene();
  auto firstVertex = [&] {
    u32 first = 0;
    font->m_p3DObject->GetEntryFields(0, &first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return first;
  };
  vec3 end;
  font->DrawText(&end, u"AB", 0, 0, 0, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  font->DrawText(&end, u"CD", 0, 50, 0, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(firstVertex(), 12u);  // the 24 vertices are full
  font->DrawText(&end, u"E", 0, 100, 0, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(firstVertex(), 0u);
  font->DrawText(&end, u"AB", 0, 0, 0, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  EXPECT_EQ(firstVertex(), 6u);
  EXPECT_EQ(Position(font, 0).x, 0.5f);
  EXPECT_EQ(Position(font, 6).x, 0.5f + 8.0f);
  EXPECT_EQ(Position(font, 0).y, 0.0f);
}

// A line revealed a letter at a time beside a text drawn unchanged fills the storage with
// batches shown no more: once it is full, those are dropped and the text still shown keeps its
// quads, written anew on the frame that filled it; no frame after writes it again (a mark put
// on every vertex stays under it).
TEST_F(FontTest, AFullStorageKeepsTheTextsStillShown) {
  constexpr u32 kChars = 8;
  font = SyntheticFont(kChars);
  engine->BeginScene();
  vec3 end;
  auto caption = [&] { font->DrawText(&end, u"AB", 0, 0, 0, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0); };
  auto line = [&](const std::u16string& text) {
    font->DrawText(&end, text.c_str(), 0, 50, 0, 0, 0xFFFFFFFF, kTextSize, kLine, nullptr, nullptr, 0);
  };
  const std::u16string revealed = u"CCCCCC";
  for (size_t shown = 1; shown <= revealed.size(); ++shown) {
    // A frame that shows one more letter, then one that shows the same.
    caption();
    line(revealed.substr(0, shown));
    font->m_p3DObject->LockIndices();
    for (u32 v = 0; v < kChars * 6; ++v) font->m_p3DObject->SetVertexPosition(v, -99.0f, 0.0f, 0.0f);
    font->m_p3DObject->Update(0);
    caption();
    EXPECT_EQ(Position(font, 0).x, -99.0f) << shown << " letters shown";
    line(revealed.substr(0, shown));
    EXPECT_EQ(Position(font, 0).x, -99.0f) << shown << " letters shown";
  }
}
