/*
 * Checks where a managed world takes its resources from and how loading fixes its sizes. The first
 * fixture builds a main and an external packer with overlapping names and adds a finder for memory
 * blocks; its tests switch m_nAppFlags between the sources and read the text back to see which one
 * answered. The second fixture loads the world over the headless renderer without any packer, to
 * check the virtual size, the scale factors and the frame speed. Both call SetParameters before
 * using the world and Release at the end, while the last test leaves Release out so that the
 * destructor has to clean up.
 */
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "ManagedWorldFixture.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/RegisterModule3DNULL.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/ParamsWriter.h"
#include "MemoryBlocks.h"
#include "tools/TestFolder.h"

namespace {


// Lays out a raw file as version (2 bytes), signature length (4 bytes), signature and body. The
// length is a separate argument so that a header can disagree with the signature that follows it.
// With "Test" and its zero, length 5 and "body", the file has 2 + 4 + 5 + 4 = 15 bytes.
Bytes RawFile(u16 version, const std::string& signature, u32 length, const std::string& body) {
  Bytes out;
  AppendU16(out, version);
  AppendU32(out, length);
  AppendBytes(out, signature.data(), signature.size());
  AppendBytes(out, body.data(), body.size());
  return out;
}

// Everything read from the stream, as text (empty for a null stream).
std::string ReadAll(CUtilsStream* stream) {
  std::string text;
  if (!stream) return text;
  char c;
  while (stream->Read(&c, 1, 1)) text += c;
  // The caller owns the stream that the world opens, so it is closed and deleted here and must not
  // be used after this call.
  stream->Close();
  delete stream;
  return text;
}

// The world is never loaded here: SetParameters is enough for the streams, the external parameters
// and the signature, so no renderer or window is needed.
class ManagedWorldResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    s = world.m_pSharedInfos;
    // The block map is global and outlives a test, so blocks left by an earlier test are dropped
    // first.
    g_blocks.clear();
    Bytes pak;
    // both.txt has a different text in each packer, so the text read shows which one answered. The
    // ini file is in the main packer alone, which lets a test tell a fallback from a refusal.
    ASSERT_TRUE(BuildPacker({{"both.txt", BytesOf("main")},
                             {"main.txt", BytesOf("main only")},
                             {"raw.bin", RawFile(478, std::string("Test\0", 5), 5, "body")},
                             {"Seekwell.External.ini", ScrambleParameterText("[E]\nFROM = main\n")}},
                            &pak));
    mainPath = folder.WidePath("main.pak");
    folder.Write("main.pak", pak);
    ASSERT_TRUE(BuildPacker({{"both.txt", BytesOf("external")},
                             {"external.txt", BytesOf("external only")}},
                            &pak));
    externalPath = folder.WidePath("external.pak");
    folder.Write("external.pak", pak);
    logPath = folder.WidePath("test.log");
    ASSERT_EQ(world.SetParameters(&emptySet, &emptySet, FindBlock, mainPath.c_str(), 0, OpenResPackerEntry,
                                  logPath.c_str()),
              0);
    // Packer mode is the starting point (0x42422 & 0xF000 is 0x2000); tests that need another
    // source overwrite the flags.
    world.m_nAppFlags = 0x42422;
  }
  void TearDown() override { world.Release(); }

  std::string Log() {
    Bytes data;
    ReadFileBytes(folder.Path("test.log"), &data);
    return std::string(data.begin(), data.end());
  }

  // Declared first and therefore destroyed last, after the world that opens files in it.
  TestFolder folder;
  TestWorld world;
  CSharedInfos* s = nullptr;
  CUtilsParametersBuffer emptySet;
  std::u16string mainPath, externalPath, logPath;
};

TEST_F(ManagedWorldResourcesTest, OpenStreamTakesItsSourceFromTheStreamMode) {
  struct Case {
    const char* name;
    bool external;
    i32 externalOnly;
    const wchar* resource;
    std::string content;  // empty: no stream
  };
  // An externalOnly of 2 counts only while an external packer is open: main.txt is found in the
  // second row, where there is none, but not in the fifth, where one is set and lacks the name.
  const Case cases[] = {
      {"main packer", false, 0, u"both.txt", "main"},
      {"no external packer, external only", false, 2, u"main.txt", "main only"},
      {"external first", true, 0, u"both.txt", "external"},
      {"external, falls back to main", true, 0, u"main.txt", "main only"},
      {"external only", true, 2, u"main.txt", ""},
      {"external only, found", true, 2, u"external.txt", "external only"},
      {"missing", true, 0, u"none.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A path that cannot be opened leaves the world without an external packer, which is how the
    // rows that need none are set up.
    world.SetExternalPacker(c.external ? externalPath.c_str() : u"missing.pak", 0, nullptr);
    EXPECT_EQ(ReadAll(world.OpenStream(c.resource, c.externalOnly)), c.content);
  }
}

TEST_F(ManagedWorldResourcesTest, OpenStreamFromMemoryAndFiles) {
  g_blocks[u"block"] = BytesOf("in memory");
  world.m_nAppFlags = 0x1000;
  EXPECT_EQ(ReadAll(world.OpenStream(u"block", 0)), "in memory");
  EXPECT_EQ(world.OpenStream(u"other", 0), nullptr);
  // In file mode the resource name is itself the path on disk, so full paths are passed.
  world.m_nAppFlags = 0x4000;
  folder.Write("loose.txt", BytesOf("on disk"));
  EXPECT_EQ(ReadAll(world.OpenStream(folder.WidePath("loose.txt").c_str(), 0)), "on disk");
  EXPECT_EQ(world.OpenStream(folder.WidePath("none.txt").c_str(), 0), nullptr);
  // The mode is one value and not a set of bits: 0x3000 does not combine memory (0x1000) with
  // packer (0x2000), and gives no stream even for a name the main packer holds.
  for (u32 mode : {0x0000u, 0x3000u, 0x8000u}) {
    world.m_nAppFlags = mode;
    EXPECT_EQ(world.OpenStream(u"both.txt", 0), nullptr) << mode;
  }
}

TEST_F(ManagedWorldResourcesTest, OpenRawStreamChecksTheHeader) {
  world.m_nAppFlags = 0x1000;
  // The length is spelled out because the header counts the terminating zero, which a plain
  // literal conversion would drop.
  const std::string sig("Test\0", 5);
  g_blocks[u"good"] = RawFile(478, sig, 5, "body");
  g_blocks[u"version"] = RawFile(20, sig, 5, "body");
  g_blocks[u"signature"] = RawFile(478, std::string("Tost\0", 5), 5, "body");
  g_blocks[u"longer"] = RawFile(478, std::string("Testing\0", 8), 8, "body");
  // The text matches but its zero is missing, so a length of 4 is refused where 5 is accepted.
  g_blocks[u"no zero"] = RawFile(478, "Test", 4, "body");
  g_blocks[u"empty"] = RawFile(478, "", 0, "body");
  // Claims a signature of 100000 bytes in a block of 15.
  g_blocks[u"huge"] = RawFile(478, sig, 100000, "body");
  // The length says 9 but only the 5 signature bytes follow, so the data ends inside the
  // signature.
  g_blocks[u"truncated"] = RawFile(478, sig, 9, "");
  // A single byte, too short even for the version field.
  g_blocks[u"short"] = Bytes{0xDE};
  struct Case {
    const wchar* name;
    std::string content;     // after the header; empty: no stream
    const wchar* lastError;  // text left, or empty
  };
  // Only a wrong version and a missing resource leave a text in m_szLastError. Signature and
  // length mismatches give no stream and no text, so the null result is the only sign of them.
  const Case cases[] = {
      {u"good", "body", u""},
      {u"version", "", RAW_TEXT_VERSION},
      {u"signature", "", u""},
      {u"longer", "", u""},
      {u"no zero", "", u""},
      {u"empty", "", u""},
      {u"huge", "", u""},
      {u"truncated", "", u""},
      {u"short", "", u""},
      {u"missing", "", RAW_TEXT_MISSING},
  };
  for (const Case& c : cases) {
    // The trace wants narrow text, so the name is copied character by character, which works
    // because the names are plain ASCII.
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<wchar>::length(c.name)));
    // Cleared for each row, or the text left by the "version" row would still be there for the
    // "signature" row.
    s->m_szLastError[0] = 0;
    EXPECT_EQ(ReadAll(world.OpenRawStream(c.name, 478, "Test", 0)), c.content);
    EXPECT_EQ(std::u16string(s->m_szLastError), std::u16string(c.lastError));
  }
  // From the packer as well.
  world.m_nAppFlags = 0x2000;
  EXPECT_EQ(ReadAll(world.OpenRawStream(u"raw.bin", 478, "Test", 0)), "body");
}

TEST_F(ManagedWorldResourcesTest, ExternalParametersFromThePackers) {
  // Without an external packer: the main packer.
  ASSERT_EQ(world.LoadExternalParam_FromPacker(u"Seekwell.External.ini"), 0);
  wchar value[32] = {};
  world.m_pParametersExternal->GetString(u"E", u"FROM", u"", value, 32);
  EXPECT_EQ(std::u16string(value), u"main");
  // With one, it alone is asked: no falling back to the main packer.
  world.SetExternalPacker(externalPath.c_str(), 0, nullptr);
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"Seekwell.External.ini"), ERR_FAILED);
  // A failed load also drops the set loaded before it, so the pointer must be checked again after
  // every call.
  EXPECT_EQ(world.m_pParametersExternal, nullptr);
  EXPECT_NE(Log().find("# CManagedWorld::LoadExternalParam_FromPacker failed! \"Seekwell.External.ini\" is missing !!!\n"),
            std::string::npos);
  // Only in packer mode.
  world.m_nAppFlags = 0x1000;
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"Seekwell.External.ini"), ERR_FAILED);
}

TEST_F(ManagedWorldResourcesTest, ExternalParametersFromMemoryAndFiles) {
  g_blocks[u"ext"] = ScrambleParameterText("[E]\nFROM = memory\n");
  // The block exists, so it is the packer mode from SetUp that makes this fail; the next failure,
  // in memory mode, is for a name without a block.
  EXPECT_EQ(world.LoadExternalParam_FromStatic(u"ext"), ERR_FAILED);  // packer mode
  world.m_nAppFlags = 0x1000;
  EXPECT_EQ(world.LoadExternalParam_FromStatic(u"none"), ERR_FAILED);
  ASSERT_EQ(world.LoadExternalParam_FromStatic(u"ext"), 0);
  wchar value[32] = {};
  world.m_pParametersExternal->GetString(u"E", u"FROM", u"", value, 32);
  EXPECT_EQ(std::u16string(value), u"memory");

  folder.Write("ext.ini", ScrambleParameterText("[E]\nFROM = file\n"));
  // The flags still say memory mode: loading from a file does not depend on the stream mode, and
  // it replaces the set read from memory.
  ASSERT_EQ(world.LoadExternalParam_FromFile(folder.WidePath("ext.ini").c_str()), 0);
  world.m_pParametersExternal->GetString(u"E", u"FROM", u"", value, 32);
  EXPECT_EQ(std::u16string(value), u"file");
}

TEST_F(ManagedWorldResourcesTest, AnExternalPackerSharingTheMainFileIsClosedOnce) {
  // The third argument is a file that is already open, here the main packer's own, so both packers
  // work on one handle. Asking with 2 then shows that the external packer really serves it.
  world.SetExternalPacker(mainPath.c_str(), 0, s->m_packer.m_pFile);
  EXPECT_EQ(ReadAll(world.OpenStream(u"main.txt", 2)), "main only");
  // TearDown releases: the file is closed by the engine world alone (a double close would be
  // caught by the sanitizers).
}

TEST_F(ManagedWorldResourcesTest, ResourcesAndTheRawSignature) {
  const wchar longSignature[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // 36 characters
  world.SetResources(0x42422, u"KEY", longSignature, u"Data_full_Win32\\", 3);
  EXPECT_EQ(world.m_nAppFlags, 0x42422u);
  EXPECT_EQ(std::u16string(world.m_szAppKey), u"KEY");
  // The signature is cut to 31 characters, A to Z and 01234, and stays terminated.
  EXPECT_EQ(std::u16string(world.m_szRawSignature), std::u16string(longSignature, 31));
  EXPECT_EQ(std::u16string(s->m_szDataPath), u"Data_full_Win32\\");
  EXPECT_EQ(s->m_nNameSkip, 3);
  char out[32];
  EXPECT_EQ(world.GetRawSignature(out, 32), 31u);
  EXPECT_STREQ(out, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  char small[5];
  // The count leaves out the terminating zero: a buffer of 5 takes 4 characters and the zero. A
  // size of 0 has no room even for that, and gives 0 rather than a wrapped 0 - 1.
  EXPECT_EQ(world.GetRawSignature(small, 5), 4u);
  EXPECT_STREQ(small, "ABCD");
  EXPECT_EQ(world.GetRawSignature(small, 0), 0u);
}

// TestWorld overrides none of these, so the answers are the managed world's own. The neutral
// result differs by slot: OnNotify and OnChar give 0, while the reserved slots, SaveAll and the
// input object factories give ERR_FAILED.
TEST_F(ManagedWorldResourcesTest, MemberSlotsAnswerTheirNeutralResults) {
  EXPECT_EQ(world.OnNotify(1, 2), 0);
  EXPECT_EQ(world.OnChar('a'), 0);
  EXPECT_EQ(world.Reserved14(0, 0), ERR_FAILED);
  EXPECT_EQ(world.SaveAll(), ERR_FAILED);
  EXPECT_EQ(world.Reserved35(0), ERR_FAILED);
  EXPECT_EQ(world.CreateInputObject(), ERR_FAILED);
  EXPECT_EQ(world.CreateInputObject2(), ERR_FAILED);
  // Without an audio engine the sound and music managers are not made, which is no failure.
  EXPECT_EQ(world.CreateSoundsManager(), 0);
  EXPECT_EQ(world.CreateMusicManager(), 0);
  world.SetOptionFlag1(1);
  world.SetOptionFlag2(2);
  // The flags keep the value as given; 2 is not reduced to 1.
  EXPECT_EQ(world.m_bOptionFlag1, 1);
  EXPECT_EQ(world.m_bOptionFlag2, 2);
}

// ---- Load and frames ------------------------------------------------------------------------

class ManagedWorldLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformFake::Install();
    const std::string app = "\n[CAMERA]\nSPEED_FACTOR = 2.5\n";
    appSet = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(app.data()),
                                                      static_cast<u32>(app.size()), 0);
    s = world.m_pSharedInfos;
    // No packer path, opener, block finder or log is given, as these tests read nothing but the
    // application parameters.
    ASSERT_EQ(world.SetParameters(&emptySet, appSet.get(), nullptr, nullptr, 0, nullptr, nullptr), 0);
    RegisterModule3DNULL(&world);
    ASSERT_EQ(ValidPlatform(static_cast<u16>(g_rendererDescriptorNULL.nId), 0, 0, 0, s), 0);
  }
  void TearDown() override {
    world.Release();
    PlatformFake::Uninstall();
  }
  TestWorld world;
  CSharedInfos* s = nullptr;
  CUtilsParametersBuffer emptySet;
  std::unique_ptr<CUtilsParametersStatic> appSet;
};

TEST_F(ManagedWorldLoadTest, DesignSizeSetsTheFactorsAndTheSpeedFactorScalesFrames) {
  // The last two arguments are the design size. Each factor is the real size over it: 971 / 768
  // across and 1536 / 768 = 2 down.
  ASSERT_EQ(world.Load(nullptr, 971, 1536, 32, 0.0f, 0, 0, 0, 1, u"", 768, 768), 0);
  EXPECT_EQ(s->m_fFactorX, 971.0f / 768.0f);
  EXPECT_EQ(s->m_fFactorY, 2.0f);
  // 971 / (971 / 768) lands just below 768 in floating point: the design size is kept whole.
  EXPECT_EQ(s->m_nVirtualWidth, 768);
  EXPECT_EQ(s->m_nVirtualHeight, 768);
  EXPECT_EQ(world.m_fSpeedFactor, 2.5f);

  // Set beforehand so that the check after Update shows the lock being cleared by the frame.
  world.m_bInputLocked = 1;
  s->m_dFrameFactor = 1.0;
  EXPECT_EQ(world.Update(), 0);
  // Update multiplies the frame factor by SPEED_FACTOR: 1.0 * 2.5.
  EXPECT_EQ(s->m_dFrameFactor, 2.5);
  EXPECT_EQ(world.m_bInputLocked, 0);
}

TEST_F(ManagedWorldLoadTest, WithoutADesignSizeTheSizesPassThrough) {
  ASSERT_EQ(world.Load(nullptr, 800, 600, 32, 0.0f, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(s->m_fFactorX, 1.0f);
  EXPECT_EQ(s->m_nVirtualWidth, 800);
  EXPECT_EQ(s->m_nVirtualHeight, 600);
}

// The world is loaded with the size the window was made for; a fullscreen window covers the
// display (1920 x 1080) by then, and the factors are made for its client size within the load,
// before anything is made at the real size.
TEST_F(ManagedWorldLoadTest, TheFactorsAreMadeForTheWindowsClientSize) {
  struct Case {
    u8 fullscreen;
    u16 realWidth, realHeight;
    f32 factor;
    u16 pictureLeft;
  };
  // In fullscreen the smaller ratio wins: 1920 / 1024 is 1.875 and 1080 / 768 is 1.40625. The
  // picture is then 1024 * 1.40625 = 1440 wide, which leaves (1920 - 1440) / 2 = 240 on the left.
  const Case cases[] = {{0, 1024, 768, 1.0f, 0}, {1, 1920, 1080, 1.40625f, 240}};
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"LoadTestClass";
  ASSERT_NE(RegisterClassW(&wc), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.fullscreen});
    WindowStartInfo info{};
    u16 width = 1024, height = 768;
    ASSERT_EQ(world.CreateGameWindow(&width, &height, c.fullscreen, 0, wc.lpszClassName, u"Test", &info, nullptr), 0);
    ASSERT_EQ(world.Load(info.hWnd, width, height, 32, 0.0f, c.fullscreen, 0, 0, 1, u"", 0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(s->m_nVirtualWidth, 1024);
    EXPECT_EQ(s->m_nVirtualHeight, 768);
    EXPECT_EQ(s->m_nRealWidth, c.realWidth);
    EXPECT_EQ(s->m_nRealHeight, c.realHeight);
    EXPECT_EQ(s->m_fFactorX, c.factor);
    EXPECT_EQ(s->m_nPictureLeft, c.pictureLeft);
    // The world goes before the window it was loaded on. The next row loads the same world again
    // without new parameters, and TearDown calls Release once more, so Release has to allow both.
    world.Release();
    world.DestroyGameWindow();
  }
}

}  // namespace

namespace {

// Takes a packer file, a parameter set and a gamma ramp, each checked so that the destructor has
// something to give back. Nothing is asserted after the reset: a resource left behind shows only
// when the test runs under a leak checker.
TEST(ManagedWorldLifetime, AWorldDeletedWithoutReleaseGivesBackItsResources) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"a.txt", BytesOf("a")}}, &pak));
  folder.Write("external.pak", pak);
  folder.Write("ext.ini", ScrambleParameterText("[E]\nA = 1\n"));
  auto world = std::make_unique<TestWorld>();
  world->SetExternalPacker(folder.WidePath("external.pak").c_str(), 0, nullptr);
  ASSERT_NE(world->m_packerExternal.m_pFile, nullptr);
  ASSERT_EQ(world->LoadExternalParam_FromFile(folder.WidePath("ext.ini").c_str()), 0);
  ASSERT_EQ(world->CreateGammaRamp(), 0);
  world.reset();  // the leak checker sees anything left behind
}

}  // namespace
