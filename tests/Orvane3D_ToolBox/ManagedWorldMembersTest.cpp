// The managed world's fonts and members, made through its own factories over a loaded headless
// renderer: fonts from the main packer, string tables through the world's stream opener.
#include <memory>
#include <string>

#include "ManagedWorldFixture.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/RegisterModule3DNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "SeekData/FontWriter.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/StringsWriter.h"
#include "tools/TestFolder.h"

namespace {

// A build failure is reported with EXPECT because ASSERT needs a void function and this one
// returns a value; the test then carries on with whatever the table holds.
Bytes StringTable(const std::vector<std::u16string>& strings) {
  Bytes table;
  std::string error;
  EXPECT_TRUE(BuildStringTable(strings, SEEKDATA_STRINGS_WIDTH, &table, &error)) << error;
  return table;
}

// A world loaded over the headless renderer, with the fonts in the main packer. The parameter sets
// are declared after the world and so are destroyed before it, which is why TearDown releases the
// world while they still exist.
class ManagedWorldMembersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    PlatformFake::Install();
    Bytes face, glyph, sheet, pak;
    std::string error;
    ASSERT_TRUE(ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &face));
    ASSERT_TRUE(BuildGlyphFont(face, 24, 3, &glyph, &sheet, &error)) << error;
    ASSERT_TRUE(BuildPacker({{"fonts/main.glyph", glyph}, {"fonts/main.png", sheet}}, &pak));
    folder.Write("main.pak", pak);
    // The string tables go into a second packer that SetUp writes but does not hand to the world,
    // so a test decides when they become reachable.
    ASSERT_TRUE(BuildPacker({{"strings/_strings.en.utf8.ucs2.raw", StringTable({u"zero", u"Seekwell"})},
                             {"strings/_strings.en.commons.utf8.ucs2.raw", StringTable({u"OK"})}},
                            &pak));
    folder.Write("external.pak", pak);
    const std::string app =
        "\n[MAIN_FONT]\nLOAD_FONT_TYPE = 1\nMAIN_FONT_GLYPH_TEXTURE_PATH = fonts/main.png\n"
        "MAIN_FONT_GLYPH_FILE_PATH = fonts/main.glyph\n";
    appSet = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(app.data()),
                                                      static_cast<u32>(app.size()), 0);
    mainPath = folder.WidePath("main.pak");
    ASSERT_EQ(world.SetParameters(&emptySet, appSet.get(), nullptr, mainPath.c_str(), 0, OpenResPackerEntry, nullptr),
              0);
    RegisterModule3DNULL(&world);
    ASSERT_EQ(ValidPlatform(static_cast<u16>(g_rendererDescriptorNULL.nId), 0, 0, 0, world.m_pSharedInfos), 0);
    // There is no window, and 0xFFFF for both design sizes means that none is given, so the
    // virtual size stays 800 x 600.
    ASSERT_EQ(world.Load(nullptr, 800, 600, 32, 0.0f, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), 0);
    // The 0xF000 digit of 0x42422 is 2, the packer mode, so streams opened from here on come from
    // the packers.
    world.m_nAppFlags = 0x42422;
  }
  void TearDown() override {
    world.Release();
    PlatformFake::Uninstall();
  }

  TestFolder folder;
  TestWorld world;
  CUtilsParametersBuffer emptySet;
  std::unique_ptr<CUtilsParametersStatic> appSet;
  std::u16string mainPath;
};

TEST_F(ManagedWorldMembersTest, FontsAreMadeReloadedAndReleasedOnce) {
  world.m_pFont = world.CreateFont(1, u"MAIN_FONT");
  ASSERT_NE(world.m_pFont, nullptr);
  EXPECT_EQ(world.CreateFont(3, u"MAIN_FONT"), nullptr);  // no such type, nothing left behind
  EXPECT_EQ(world.CreateFont(1, u"NO_SUCH_FONT"), nullptr);
  // The extra font is the main font itself: a reload and the release each let it go once.
  world.m_pFontExtra = world.m_pFont;
  ASSERT_EQ(world.ReloadFont(0, u"MAIN_FONT"), 0);
  EXPECT_NE(world.m_pFont, nullptr);
  EXPECT_EQ(world.m_pFontExtra, nullptr);
  // The reload left the extra pointer null, so the sharing is restored here for the release in
  // TearDown to meet one font behind both pointers.
  world.m_pFontExtra = world.m_pFont;
  EXPECT_EQ(world.ReloadTextures(world.m_pFont, 0), ERR_FAILED);  // only charset fonts have pages
}

TEST_F(ManagedWorldMembersTest, StringTablesComeThroughTheWorldsStreams) {
  ASSERT_EQ(world.CreateStringsManager(), 0);
  CStringsManager* strings = world.m_pStringsManager;
  ASSERT_NE(strings, nullptr);
  // Only the external packer holds the tables: without it the language cannot load.
  EXPECT_EQ(strings->SetLanguage(0, u"strings/", 0, 0, 0), ERR_FAILED);
  // The same manager is kept: it opens its tables through the world at each SetLanguage, so a
  // packer set afterwards is enough for the same call to succeed.
  world.SetExternalPacker(folder.WidePath("external.pak").c_str(), 0, nullptr);
  ASSERT_EQ(strings->SetLanguage(0, u"strings/", 0, 0, 0), 0);
  // The commons table continues the numbering of the main one: "zero" and "Seekwell" take 0 and 1,
  // so "OK", the first common string, is found at 2.
  EXPECT_EQ(std::u16string(strings->m_pStrings->Get(1)), u"Seekwell");
  EXPECT_EQ(std::u16string(strings->m_pStrings->Get(2)), u"OK");
  // A second factory call replaces the manager.
  ASSERT_EQ(world.CreateStringsManager(), 0);
  EXPECT_NE(world.m_pStringsManager, nullptr);
}

// The factories answer 0 although they make nothing, so a caller has to test the member pointer
// and not the result. The screenshot member does not depend on audio and is made all the same.
TEST_F(ManagedWorldMembersTest, MembersWithoutAnAudioEngineStayAbsent) {
  EXPECT_EQ(world.CreateMusicManager(), 0);
  EXPECT_EQ(world.CreateSoundsManager(), 0);
  EXPECT_EQ(world.m_pMusicManager, nullptr);
  EXPECT_EQ(world.m_pSoundsManager, nullptr);
  EXPECT_EQ(world.LoadScreenshot(), 0);
  EXPECT_NE(world.m_pScreenshot, nullptr);
}

}  // namespace
