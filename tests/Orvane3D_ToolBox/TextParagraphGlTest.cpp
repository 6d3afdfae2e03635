// A wrapped paragraph drawn through the OpenGL renderer from a DejaVu Sans sheet, kept as a
// picture for a person to look at: build-test/artifacts/text_paragraph.png (the tests run in
// build-test/tests). Without an X display the test skips.
#include <algorithm>
#include <filesystem>
#include <string>

#include "Orvane3D_GL/GlFixture.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/ImageWriter.h"

namespace {

constexpr int kWidth = 512, kHeight = 256;

class TextParagraphGl : public GlTest {
 protected:
  TextParagraphGl() : GlTest(kWidth, kHeight, 0xFF203040) {}
};

TEST_F(TextParagraphGl, DrawsAWrappedParagraph) {
  CLumenFont font(s);
  ASSERT_EQ(font.Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024), 0);
  ASSERT_EQ(font.LoadFontTTFFromFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30, 3), 0);
  const wchar* paragraph =
      u"The lighthouse keeper left three things on the table: a brass key, a folded map "
      u"and a note that said \u00ABlook under the stairs!\u00BB. Find them all before the tide comes in.";
  wchar wrapped[512];
  font.WrapText(20.0f, 24.0f, paragraph, wrapped, 512, 460, u' ', u"\u00AB", u"!?\u00BB", 0);
  ASSERT_EQ(engine->BeginScene(), 0);
  vec3 end;
  font.DrawText(&end, u"Seekwell", 256, 30, 0, TEXT_CENTER_X | TEXT_CENTER_Y | TEXT_SHADOW, 0xFFFFD060, 30.0f, 34.0f,
                nullptr, nullptr, 0);
  font.DrawText(&end, wrapped, 24, 64, 0, 0, 0xFFFFFFFF, 20.0f, 24.0f, nullptr, nullptr, 0);

  const DrawnImage picture = Frame();
  // Text lights up pixels of the first paragraph line; the margin keeps the clear colour.
  u32 lit = 0;
  for (int y = 64; y < 88; ++y) {
    for (int x = 24; x < 480; ++x) lit += picture.At(x, y)[0] > 200;
  }
  EXPECT_GT(lit, 200u);
  EXPECT_EQ(picture.At(4, 250)[0], 0x20);
  KeepPicture(picture, "text_paragraph.png");
  EXPECT_EQ(engine->EndScene(), 0);
  font.Release();
}

}  // namespace
