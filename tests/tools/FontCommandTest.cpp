// seekdata's font writers and the check rows of glyph files, glyph descriptions and charsets.
#include <gtest/gtest.h>

#include "Orvane3D_ToolBox/GlyphFile.h"
#include "SeekData/Bytes.h"
#include "SeekData/FontWriter.h"
#include "SeekdataRun.h"
#include "TestFolder.h"

namespace {

const std::string kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes both font kinds, then passes them to check along with hand-made descriptions and spoiled
// copies. The output is searched for fragments that stop before the sheet height, so the packed
// height may vary.
TEST(FontCommand, WritesGlyphAndCharsetFontsThatCheckReads) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const std::string glyph = folder.Path("f.glyph"), png = folder.Path("f.png"), charset = folder.Path("f.charset");
  EXPECT_EQ(Seekdata({"glyphs", kFace, "30", "3", glyph, png}).status, 0);
  // The ranges are hexadecimal and include both ends: 20-7e holds 95 characters and 410-44f holds
  // 64, which makes the 159 reported below.
  EXPECT_EQ(Seekdata({"charset", kFace, "24", "2", charset, folder.Path("pages"), "ff:20-7e", "2:410-44f"}).status, 0);
  folder.Write("d.glyphdesc", Bytes{'[', 'F', 'O', 'N', 'T', ']', '\n', 'M', 'A', 'J', '_', 'A', '=', '2', '.', '5', '\n'});
  folder.Write("bad.glyphdesc", Bytes{'[', 'F', 'O', 'N', 'T', ']', '\n', 'N', 'B', '_', 'R', 'O', 'W', '=', '0', '\n'});
  Bytes cut;
  ASSERT_TRUE(ReadFileBytes(charset, &cut));
  // Losing just the last byte must be enough for the reader to refuse the charset.
  cut.resize(cut.size() - 1);
  folder.Write("cut.charset", cut);

  const CommandRun run = Seekdata({"check", glyph, charset, folder.Path("d.glyphdesc"), folder.Path("pages/charset.1.png"),
                                   folder.Path("bad.glyphdesc"), folder.Path("cut.charset")});
  // One refused file makes the whole run return 1, yet the sound files still get their rows.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(glyph + ": glyph file: 224 glyphs, reference size 30, sheet 1024 x "), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(charset + ": charset: 2 pages, 2 page sheets, 159 characters, 159 glyphs"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("d.glyphdesc: glyph description: grid 16 x 16, 1 character keys"), std::string::npos);
  EXPECT_NE(run.out.find("charset.1.png: image: 1024 x "), std::string::npos);
  EXPECT_NE(run.out.find("bad.glyphdesc: glyph description: error: "), std::string::npos);
  EXPECT_NE(run.out.find("cut.charset: charset: error: "), std::string::npos);

  const CommandRun face = Seekdata({"check", kFace, png});
  EXPECT_EQ(face.status, 0);
  EXPECT_NE(face.out.find("DejaVuSans.ttf: truetype face: 224 glyphs, sheet 1024 x "), std::string::npos) << face.out;
  folder.Write("fake.ttf", Bytes{1, 2, 3});
  EXPECT_EQ(Seekdata({"check", folder.Path("fake.ttf")}).status, 1);

  // A size of 0, a range that runs backwards and a picture given as the face must each fail.
  EXPECT_EQ(Seekdata({"glyphs", kFace, "0", "3", glyph, png}).status, 1);
  EXPECT_EQ(Seekdata({"charset", kFace, "24", "2", charset, folder.Path("pages"), "ff:7e-20"}).status, 1);
  EXPECT_EQ(Seekdata({"glyphs", folder.Path("f.png"), "30", "3", glyph, png}).status, 1);
}

TEST(FontCommand, PageLayoutsNameRangesOfAtMost256Characters) {
  CharsetPageLayout page;
  // A lone character isn't accepted as a range. A single one has to be written with both ends, as
  // in 0-0.
  ASSERT_TRUE(ParseCharsetPage("2:400-40f,490", &page) == false);
  ASSERT_TRUE(ParseCharsetPage("2:400-40f,490-491", &page));
  EXPECT_EQ(page.scriptBits, 2u);
  // 400-40f gives 16 characters and 490-491 gives 2, so index 17 is the last one.
  EXPECT_EQ(page.characters.size(), 18u);
  EXPECT_EQ(page.characters[17], 0x491);
  // 0-100 is 257 characters in hexadecimal, one too many. The limit covers the page as a whole:
  // 0-ff fills it with 256, and 0-0 then goes over. 10000 no longer fits in 16 bits.
  for (const char* bad : {"", ":0-ff", "ff", "ff:0-100", "ff:x-1", "ff:0-ff,0-0", "ff:10000-10001"}) {
    EXPECT_FALSE(ParseCharsetPage(bad, &page)) << bad;
  }
}

}  // namespace
