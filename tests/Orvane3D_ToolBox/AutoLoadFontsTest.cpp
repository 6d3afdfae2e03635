// The font AutoLoad functions per resource mode, with their log lines and error texts, and the
// managed world's font creation and page reloading over them.
#include <filesystem>
#include <map>
#include <string>

#include "CharsetFixture.h"
#include "FontFixture.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/AutoLoad_Fonts.h"
#include "Orvane3D_ToolBox/FontCreation.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "OrvaneUtils/RegisterModules.h"
#include "SeekData/ImageWriter.h"
#include "SeekData/PackerWriter.h"
#include "MemoryBlocks.h"
#include "tools/TestFolder.h"

namespace {


// Page sheets outside the packer: the file under the data folder.
i32 LoadTextureFile(u8 mode, C3DTexture* texture, const wchar* name, CSharedInfos* s) {
  // Other modes report success without loading anything, so only file mode gives a page its image.
  // The name is appended to the data path as it is, which therefore has to end in a slash.
  if (mode != RESOURCE_FILE) return ERR_OK;
  return texture->LoadTextureFromFile((std::u16string(s->m_szDataPath) + name).c_str());
}

// The result of the read is not checked: without that font on the system the bytes stay empty and
// the loads that use them fail.
Bytes FaceBytes() {
  Bytes face;
  ReadFileBytes(kDejaVuSans, &face);
  return face;
}

Bytes WhitePng(u32 width, u32 height) {
  Bytes png;
  const u8 white[4] = {255, 255, 255, 255};
  EncodePNG(DrawSolid(width, height, 4, white), PngOptions{}, &png);
  return png;
}

// Records start at the space character, so 'A' (65) is record 33. It is the only one with an area,
// and its right edge of 0.5 together with the reference size 16 tells the tests that this file was
// really loaded.
Bytes GlyphFile() {
  GlyphRect rects[GLYPH_RECORD_COUNT] = {};
  rects['A' - 32] = GlyphRect{0.0f, 0.0f, 0.5f, 0.5f};
  Bytes bytes(GLYPH_FILE_SIZE);
  EncodeGlyphFile(rects, GlyphSheetInfo{16, 32.0f, 32.0f}, bytes.data());
  return bytes;
}

Bytes CharsetFile(u32 pages) {
  const std::vector<u8> bytes = EncodeCharsetFile(TestCharset(pages, pages));
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

// Gives each test a world that can find the same resource in three places: memory blocks in
// g_blocks (mode 1), the main packer (mode 2) and files under data/ in a temporary folder (mode
// 4). A test fills the places it needs, names the resources through Params, runs the loaders and
// then looks at the font, the last error and the log.
class AutoLoadFontsTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    ASSERT_TRUE(folder.IsValid());
    // The map is global, so blocks of an earlier test would otherwise still be found.
    g_blocks.clear();
    // Log and data both go to the temporary folder, so Log() sees only what the current test
    // caused.
    UtilsStrCopyW(s->m_szLogPath, folder.WidePath("game.log").c_str());
    UtilsStrCopyW(s->m_szDataPath, folder.WidePath("data/").c_str());
    s->m_pfnFindStatic = FindBlock;
    s->m_pfnOpenPacked = OpenResPackerEntry;
  }
  void TearDown() override {
    // The packer belongs to the world data, so it is closed before the base class does its own
    // clean-up.
    CloseResPacker(&s->m_packer);
    FontTest::TearDown();
  }
  // The main packer with the entries, opened into the world data.
  void MainPacker(std::vector<PackerEntry> entries) {
    // The packer is built in memory, written to main.pak and opened from there. A failing ASSERT
    // ends only this helper; the calling test runs on.
    Bytes pak;
    ASSERT_TRUE(BuildPacker(std::move(entries), &pak));
    ASSERT_EQ(OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(folder.Write("main.pak", pak)).c_str(), 0), 0);
  }
  // The fixture owns the result, and the next call destroys it: a pointer from an earlier call
  // must not be used after that.
  CUtilsParametersStatic* Params(const std::string& text) {
    params = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                      static_cast<u32>(text.size()), 0);
    return params.get();
  }
  // Gives an empty string when nothing was logged, as the result of the read is ignored.
  std::string Log() {
    Bytes bytes;
    ReadFileBytes(folder.Path("game.log"), &bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  // The font is also kept in the fixture's member. A test that deletes it must set the member to
  // null, or it would point at freed memory. Charset fonts need the derived class.
  CLumenFont* NewFont(u32 type) {
    font = type == FONT_TYPE_CHARSET ? new CLumenFontEx(s) : new CLumenFont(s);
    EXPECT_EQ(font->Init(type, FONT_KIND_SCREEN, 1024), 0);
    return font;
  }

  TestFolder folder;
  std::unique_ptr<CUtilsParametersStatic> params;
};

TEST_F(AutoLoadFontsTest, TrueTypeFromEverySource) {
  g_blocks[u"face.ttf"] = FaceBytes();
  MainPacker({{"fonts/face.ttf", FaceBytes()}});
  folder.Write("data/fonts/face.ttf", FaceBytes());
  CUtilsParameters* p = Params("[F]\nMEM = face.ttf\nPAK = fonts/face.ttf\nFILE = fonts/face.ttf\n");
  // Each key stands for one source, and it is passed again as the default value.
  for (auto [mode, key] : {std::pair<u8, const wchar*>{1, u"MEM"}, {2, u"PAK"}, {4, u"FILE"}}) {
    CLumenFont* f = NewFont(FONT_TYPE_TRUETYPE);
    EXPECT_EQ(AutoLoadFontTTFFromParam(mode, f, 24, 2, p, u"F", key, key, s), 0) << mode;
    EXPECT_EQ(f->m_pSheetInfo->nRefSize, 24) << mode;
    EXPECT_NE(f->GetPageTexture(0), nullptr);
    f->Release();
    delete f;
    font = nullptr;
  }
  // Modes other than 1, 2 and 4 load nothing.
  CLumenFont* f = NewFont(FONT_TYPE_TRUETYPE);
  EXPECT_EQ(AutoLoadFontTTFFromParam(3, f, 24, 2, p, u"F", u"MEM", u"MEM", s), 0);
  EXPECT_EQ(f->GetPageTexture(0), nullptr);
  // Covers the whole test: neither the three loads that worked nor the ignored mode wrote a line.
  EXPECT_EQ(Log(), "");
}

TEST_F(AutoLoadFontsTest, FailuresLogAndLeaveMissingFile) {
  MainPacker({{"other.bin", Bytes{1}}});
  CUtilsParameters* p = Params("[F]\nNAME = fonts/missing.ttf\n");
  CLumenFont* f = NewFont(FONT_TYPE_TRUETYPE);
  // An arbitrary mark: a failed load replaces the error text but must leave this number as it was.
  s->m_nLastError = 7;
  EXPECT_EQ(AutoLoadFontTTFFromParam(2, f, 30, 3, p, u"F", u"NAME", u"NAME", s), ERR_FAILED);
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: fonts/missing.ttf");
  EXPECT_EQ(s->m_nLastError, 7u);
  EXPECT_EQ(AutoLoadFontTTFFromParam(1, f, 30, 3, p, u"F", u"NAME", u"NAME", s), ERR_FAILED);
  // File mode: a missing key whose default is the key looks for a file named like it.
  EXPECT_EQ(AutoLoadFontTTFFromParam(4, f, 30, 3, p, u"F", u"ABSENT", u"ABSENT", s), ERR_FAILED);
  // File mode reports the full path it tried, while packer mode reports the bare name from the
  // parameters.
  const std::string path = folder.Path("data/ABSENT");
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: " + UtilsUtf8ToUtf16(path));
  // One line per failure in the order of the calls (modes 2, 1, 4), each naming the step that
  // belongs to its source.
  EXPECT_EQ(Log(),
            "# AutoLoadFontTTFFromParam::LoadFontTTFFromPacker failed! (\"fonts/missing.ttf\")\n"
            "# AutoLoadFontTTFFromParam::MakeFontTTFFromAddress failed! (\"fonts/missing.ttf\")\n"
            "# AutoLoadFontTTFFromParam::LoadFontTTFFromFile failed! (\"" + path + "\")\n");
  // A name longer than the 259 characters of the original buffers is refused, not cut.
  CUtilsParameters* longName = Params("[F]\nNAME = " + std::string(300, 'x') + "\n");
  // A block with the full 300 character name exists, so the lookup itself could succeed and only
  // the length explains the failure.
  g_blocks[std::u16string(300, u'x')] = FaceBytes();
  EXPECT_EQ(AutoLoadFontTTFFromParam(1, f, 30, 3, longName, u"F", u"NAME", u"", s), ERR_FAILED);
}

TEST_F(AutoLoadFontsTest, GlyphSheetsAndCharsetsFromEverySource) {
  g_blocks[u"sheet.png"] = WhitePng(32, 32);
  g_blocks[u"sheet.glyph"] = GlyphFile();
  g_blocks[u"charset.bin"] = CharsetFile(2);
  MainPacker({{"sheet.png", WhitePng(32, 32)}, {"sheet.glyph", GlyphFile()}, {"charset.bin", CharsetFile(2)}});
  folder.Write("data/sheet.png", WhitePng(32, 32));
  folder.Write("data/sheet.glyph", GlyphFile());
  folder.Write("data/charset.bin", CharsetFile(2));
  CUtilsParameters* p = Params("[F]\nTEX = sheet.png\nGLY = sheet.glyph\nSET = charset.bin\n");
  // All three sources hold the same content, so the same checks serve for each mode.
  for (u8 mode : {1, 2, 4}) {
    CLumenFont* f = NewFont(FONT_TYPE_GLYPH);
    EXPECT_EQ(AutoLoadFontGlyphFromParam(mode, f, p, u"F", u"TEX", u"", u"F", u"GLY", u"", s), 0) << +mode;
    EXPECT_EQ(f->m_pGlyphs[u'A'].uRight, 0.5f);
    EXPECT_EQ(f->GetPageTexture(0)->m_nWidth, 32);
    f->Release();
    delete f;
    // Created here and not by NewFont because the charset loader is given the derived type. The
    // member is set before the ASSERT, so the fixture still knows the font if the test ends there.
    auto* charset = new CLumenFontEx(s);
    font = charset;
    ASSERT_EQ(charset->Init(FONT_TYPE_CHARSET, FONT_KIND_SCREEN, 1024), 0);
    EXPECT_EQ(AutoLoadFontCharsetFromParam(mode, charset, p, u"F", u"SET", u"", s), 0) << +mode;
    EXPECT_EQ(charset->m_nPageCount, 2u);
    charset->Release();
    delete charset;
    font = nullptr;
  }
  // The glyph function names what it resolved last: the texture when that was missing, else
  // the glyph file.
  CUtilsParameters* missing = Params("[F]\nTEX = none.png\nGLY = none.glyph\nOK = sheet.png\n");
  CLumenFont* f = NewFont(FONT_TYPE_GLYPH);
  EXPECT_EQ(AutoLoadFontGlyphFromParam(2, f, missing, u"F", u"TEX", u"", u"F", u"GLY", u"", s), ERR_FAILED);
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: none.png");
  EXPECT_EQ(AutoLoadFontGlyphFromParam(2, f, missing, u"F", u"OK", u"", u"F", u"GLY", u"", s), ERR_FAILED);
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: none.glyph");
  // Only the two failures appear; the loads in the loop above added nothing.
  EXPECT_EQ(Log(),
            "# AutoLoadFontGlyphFromParam::LoadFontGlyphFromPacker failed! (\"none.png\")\n"
            "# AutoLoadFontGlyphFromParam::LoadFontGlyphFromPacker failed! (\"none.glyph\")\n");
}

TEST_F(AutoLoadFontsTest, DamagedGlyphFilesLeaveTheLoadedFontAsItWas) {
  Bytes damaged = GlyphFile();
  damaged[4098] = 0;  // reference size 0
  MainPacker({{"sheet.png", WhitePng(32, 32)}, {"sheet.glyph", GlyphFile()}, {"other.png", WhitePng(64, 64)},
              {"bad.glyph", damaged}});
  folder.Write("data/other.png", WhitePng(64, 64));
  folder.Write("data/bad.glyph", damaged);
  CUtilsParameters* p = Params("[F]\nTEX = sheet.png\nGLY = sheet.glyph\nOTHER = other.png\nBAD = bad.glyph\n");
  CLumenFont* f = NewFont(FONT_TYPE_GLYPH);
  ASSERT_EQ(AutoLoadFontGlyphFromParam(2, f, p, u"F", u"TEX", u"", u"F", u"GLY", u"", s), 0);
  // Kept to compare by address: a refused load must not even swap the texture for an equal one.
  C3DTexture* sheet = f->GetPageTexture(0);
  // Mode 1 is left out because this test fills no memory blocks. The 64 x 64 sheet is a good
  // image, so the refusal comes from the glyph file, and by then the font must not have taken the
  // new sheet.
  for (u8 mode : {2, 4}) {
    EXPECT_EQ(AutoLoadFontGlyphFromParam(mode, f, p, u"F", u"OTHER", u"", u"F", u"BAD", u"", s), ERR_FAILED);
    EXPECT_EQ(f->GetPageTexture(0), sheet) << +mode;
    EXPECT_EQ(f->m_pGlyphs[u'A'].uRight, 0.5f);
    EXPECT_EQ(f->m_pSheetInfo->nRefSize, 16);
  }
}

TEST_F(AutoLoadFontsTest, CreatesFontsOfEveryTypeAndFollowsTheLanguage) {
  folder.Write("data/face.ttf", FaceBytes());
  folder.Write("data/charset.bin", CharsetFile(2));
  folder.Write("data/pages/0.png", WhitePng(64, 64));
  folder.Write("data/pages/1.png", WhitePng(64, 64));
  CUtilsParameters* p = Params(
      "[MAIN_FONT]\nMAIN_FONT_TTF_FILE_PATH = face.ttf\nMAIN_FONT_TTF_CHAR_SIZE_REF = 20\n"
      "MAIN_FONT_CHARSET_FILE_PATH = charset.bin\nMAIN_FONT_CHARSET_TEXTURE_PATH = pages/%d.png\n"
      "[BAD_PATTERN]\nMAIN_FONT_CHARSET_FILE_PATH = charset.bin\nMAIN_FONT_CHARSET_TEXTURE_PATH = pages/%s.png\n");
  // The pages of charset fonts are loaded through LoadTextureFile, that is, from below data/.
  const FontSources files{0x4004, p, nullptr, LoadTextureFile};
  CLumenFont* truetype = CreateManagedFont(s, files, FONT_TYPE_TRUETYPE, u"MAIN_FONT");
  ASSERT_NE(truetype, nullptr);
  EXPECT_EQ(truetype->m_pSheetInfo->nRefSize, 20);
  truetype->Release();
  delete truetype;
  // The section names a TrueType and a charset file but no glyph sheet, so this type has nothing
  // to load; FONT_TYPE_NONE stands for no font at all.
  EXPECT_EQ(CreateManagedFont(s, files, FONT_TYPE_GLYPH, u"MAIN_FONT"), nullptr);
  EXPECT_EQ(CreateManagedFont(s, files, FONT_TYPE_NONE, u"MAIN_FONT"), nullptr);
  // The charset file is the same good one as below, so the null comes from the page pattern, whose
  // %s is not a number.
  EXPECT_EQ(CreateManagedFont(s, files, FONT_TYPE_CHARSET, u"BAD_PATTERN"), nullptr);

  font = CreateManagedFont(s, files, FONT_TYPE_CHARSET, u"MAIN_FONT");
  ASSERT_NE(font, nullptr);
  // The pointer is used to the end of the test: unloading a page drops its image but keeps the
  // texture object, and a reload fills that same object.
  C3DTexture* cyrillic = font->GetPageTexture(1);
  ASSERT_NE(cyrillic, nullptr);
  EXPECT_TRUE(cyrillic->HasImage());
  // Row 0 (a Latin language) unloads the Cyrillic page; a Cyrillic row (mask 2) loads it again.
  u32 russian = 0;
  while (russian < LANGUAGE_COUNT && g_aLanguages[russian].nGroupMask != 2) ++russian;
  // The row was searched by its mask and not by a fixed index; without a match the search stops at
  // LANGUAGE_COUNT, which is no valid row.
  ASSERT_LT(russian, LANGUAGE_COUNT);
  ASSERT_EQ(g_aLanguages[0].nGroupMask, 1u);
  EXPECT_EQ(ReloadFontTextures(s, files, font, 0), 0);
  EXPECT_FALSE(cyrillic->HasImage());
  EXPECT_TRUE(font->GetPageTexture(0)->HasImage());
  EXPECT_EQ(ReloadFontTextures(s, files, font, russian), 0);
  EXPECT_TRUE(cyrillic->HasImage());
  // One past the last language row is refused.
  EXPECT_EQ(ReloadFontTextures(s, files, font, LANGUAGE_COUNT), ERR_FAILED);
}

TEST_F(AutoLoadFontsTest, CharsetPagesComeFromTheExternalPackerFirst) {
  MainPacker({{"charset.bin", CharsetFile(2)}, {"charset.0.png", WhitePng(16, 16)}, {"charset.1.png", WhitePng(16, 16)}});
  Bytes external;
  ASSERT_TRUE(BuildPacker({{"charset.0.png", WhitePng(32, 32)}}, &external));
  ResPacker externalPacker{};
  ASSERT_EQ(OpenResPacker(&externalPacker, UtilsUtf8ToUtf16(folder.Write("external.pak", external)).c_str(), 0), 0);
  // No page pattern is given, so the pages go by the default names, charset.0.png and
  // charset.1.png.
  CUtilsParameters* p = Params("[MAIN_FONT]\nMAIN_FONT_CHARSET_FILE_PATH = charset.bin\n");
  // Once a page came from the external packer, every later page must too.
  const FontSources packers{0x2002, p, &externalPacker, nullptr};
  // The external packer has page 0 only. Page 1 does exist in the main packer, but mixing the two
  // is not allowed, so no font is made.
  EXPECT_EQ(CreateManagedFont(s, packers, FONT_TYPE_CHARSET, u"MAIN_FONT"), nullptr);
  // Closed first, because the next lines write a new external.pak under the same name and open it
  // into the same variable.
  CloseResPacker(&externalPacker);
  ASSERT_TRUE(BuildPacker({{"charset.0.png", WhitePng(32, 32)}, {"charset.1.png", WhitePng(32, 32)}}, &external));
  ASSERT_EQ(OpenResPacker(&externalPacker, UtilsUtf8ToUtf16(folder.Write("external.pak", external)).c_str(), 0), 0);
  font = CreateManagedFont(s, packers, FONT_TYPE_CHARSET, u"MAIN_FONT");
  ASSERT_NE(font, nullptr);
  // The page width tells the source: 32 in the external packer, 16 in the main one.
  EXPECT_EQ(font->GetPageTexture(1)->m_nWidth, 32);
  // Without an external packer the main packer serves.
  const FontSources mainOnly{0x2002, p, nullptr, nullptr};
  // Kept in a local because the member still holds the first font, so this one is released and
  // deleted here.
  CLumenFont* second = CreateManagedFont(s, mainOnly, FONT_TYPE_CHARSET, u"MAIN_FONT");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetPageTexture(1)->m_nWidth, 16);
  second->Release();
  delete second;
  // This packer is a local of the test, and TearDown closes only the main one.
  CloseResPacker(&externalPacker);
}

TEST(FontPageNames, PatternNeedsExactlyOneNumber) {
  struct Case {
    const wchar* pattern;
    bool ok;
    const wchar* name;
  };
  // A doubled percent sign is plain text and does not count as a number, so 100%%/%d with 7 gives
  // 100%/7. Refused are patterns with no number, with two, with another conversion or with a
  // percent sign at the very end.
  const Case cases[] = {{u"charset.%d.png", true, u"charset.7.png"}, {u"100%%/%d", true, u"100%/7"},
                        {u"charset.png", false, u""},                 {u"%d%d", false, u""},
                        {u"%s.png", false, u""},                      {u"%", false, u""}};
  for (const Case& c : cases) {
    wchar out[260] = {};
    // The message prints the pattern's length, which differs in every row (14, 8, 11, 4, 6, 1) and
    // so tells which one failed.
    EXPECT_EQ(FormatPageName(c.pattern, 7, out, 260), c.ok) << std::u16string(c.pattern).size();
    if (c.ok) {
      EXPECT_EQ(std::u16string(out), std::u16string(c.name));
    }
  }
}
