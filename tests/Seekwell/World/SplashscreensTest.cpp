// The full-screen pictures: design sizes read from their file names, the start-up splash
// sequence, the script's pictures and their saved state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Kest/ScriptHost.h"
#include "Kest/ScriptStatus.h"
#include "Managers/CommandList.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "SeekData/VideoWriter.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/OverlayFixture.h"
#include "tools/TestFolder.h"
#include "World/PictureNames.h"
#include "World/SharedInfosEx.h"
#include "World/Splashscreens.h"

// The size stands after the last "_" or, when a longer dotted part is left once the extension
// and the language parts are cut, after its "."; a size of 0 or a missing number is absent.
TEST(Splashscreens, SizeFromFileName) {
  struct Case {
    const char16_t* name;
    i32 width, height;
  };
  const Case cases[] = {
      {u"splashscreen_1_1024x768.jpg", 1024, 768},
      {u"textures/intro.2048x1536.fr.png", 2048, 1536},
      {u"textures/intro.2048x1536.png", 2048, 1536},
      {u"textures/loading_1024x768.fr.png", 1024, 768},
      {u"videos/studio_512x384.ogv", 512, 384},
      {u"intro.png", -1, -1},
      {u"intro_1024x768", -1, -1},         // no extension: nothing is cut, no size is read
      {u"logo_1024.png", -1, -1},          // one number only
      {u"logo_1024x.png", -1, -1},
      {u"logo_x768.png", -1, -1},
      {u"logo_0x0.png", -1, -1},           // nothing can be fitted from a size of 0
      {u"logo_1024x0.png", -1, -1},
      {u"logo_-4x768.png", -1, -1},
      {u"logo_99999999999x768.png", -1, -1},
      {u"", -1, -1},
  };
  for (const Case& c : cases) {
    const PictureSize size = ParseSizeFromFileName(c.name);
    const std::string shown(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(size.nWidth, c.width) << shown;
    EXPECT_EQ(size.nHeight, c.height) << shown;
  }
  EXPECT_EQ(ParseSizeFromFileName(nullptr).nWidth, -1);
}

// ---- The splash sequence and the full-screen pictures ---------------------------------------

namespace {

class SplashSequence : public OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    ex->m_vUiScale[0] = ex->m_vUiScale[1] = ex->m_vUiScale[2] = 1.0f;
    world.m_nAppFlags = (world.m_nAppFlags & ~0xF0000u) | 0x20000u;  // videos from the packer too
    const u8 gold[4] = {200, 160, 60, 255};
    Bytes png;
    EncodePNG(DrawSolid(32, 32, 4, gold), PngOptions{}, &png);
    VideoDesc clip;
    clip.frames = 4;
    clip.width = 64;
    clip.height = 48;
    UsePacker({{"textures/logo_1024x768.png", png}, {"textures/logo_1024x768.fr.png", png},
               {"textures/plain.png", png}, {"videos/studio_1024x768.ogv", BuildOggVideo(clip)}});
  }
  void TearDown() override {
    splash.Release();
    OverlayFixture::TearDown();
  }
  // The splash screens loaded with the settings of section "SPLASHSCREENS".
  void Load(const std::string& settings) {
    UseParameters("[SPLASHSCREENS]\n" + settings);
    ASSERT_EQ(splash.Load(), 0);
  }
  // Updates until the splash sequence moves on (at most limit); the number of updates.
  int UpdatesUntilNext(int limit = 1000) {
    const u32 next = splash.m_nNext;
    int n = 0;
    while (splash.m_nNext == next && !splash.m_bDone && n < limit) splash.UpdateSplash(), ++n;
    return n;
  }
  void Release(u32 key) { s->m_abKeyUp[key] = 1; }
  void ClearInput() {
    s->m_bMouseLeftUp = 0;
    s->m_abKeyUp[1] = s->m_abKeyUp[20] = 0;
  }

  CSplashscreens splash{world.m_pSharedInfos};
};

// The texts pick the picture and its mode: "*" crops, the folder word picks image or video, any
// other text and a picture that cannot be loaded are skipped.
TEST_F(SplashSequence, TheTextsPickThePictures) {
  struct Case {
    const char* settings;
    i32 result;
    u32 mode, next;
  };
  const Case cases[] = {
      {"SPLASHSCREENS_COUNT = 0\nSPLASHSCREENS_1_TEXTURE_PATH = textures/logo_1024x768.png\n", ERR_FAILED, SPLASH_NONE, 0},
      {"SPLASHSCREENS_COUNT = 1\nSPLASHSCREENS_1_TEXTURE_PATH = *textures/logo_1024x768.png\n", 0,
       SPLASH_IMAGE_CROPPED, 1},
      {"SPLASHSCREENS_COUNT = 1\nSPLASHSCREENS_1_TEXTURE_PATH = textures/logo_1024x768.png\n", 0, SPLASH_IMAGE_WHOLE,
       1},
      {"SPLASHSCREENS_COUNT = 1\nSPLASHSCREENS_1_TEXTURE_PATH = sounds/intro.wav\n", ERR_FAILED, SPLASH_NONE, 0},
      {"SPLASHSCREENS_COUNT = 2\nSPLASHSCREENS_1_TEXTURE_PATH = textures/missing.png\n"
       "SPLASHSCREENS_2_TEXTURE_PATH = videos/studio_1024x768.ogv\n",
       0, SPLASH_VIDEO_WHOLE, 2},
      {"SPLASHSCREENS_COUNT = 1\nSPLASHSCREENS_1_TEXTURE_PATH = Textures/logo_1024x768.png\n", ERR_FAILED, SPLASH_NONE,
       0},
  };
  for (const Case& c : cases) {
    splash.Release();
    splash.m_nMode = SPLASH_NONE;
    splash.m_nNext = 0;
    Load(c.settings);
    EXPECT_EQ(splash.ShowNextSplash(), c.result) << c.settings;
    EXPECT_EQ(splash.m_nMode, c.mode) << c.settings;
    EXPECT_EQ(splash.m_nNext, c.next) << c.settings;
    EXPECT_EQ(s->m_nTextureShift, 0);
  }
}

// An image splash lasts "SPLASHSCREENS_TIME_SEC" x 30 frame units; a video until it ends; a
// click, Escape or Space ends either at once. After the last one the sequence is over.
TEST_F(SplashSequence, EachSplashEndsOnTimeOrWhenSkipped) {
  Load("SPLASHSCREENS_COUNT = 3\nSPLASHSCREENS_TIME_SEC = 0.5\n"
       "SPLASHSCREENS_1_TEXTURE_PATH = textures/logo_1024x768.png\n"
       "SPLASHSCREENS_2_TEXTURE_PATH = videos/studio_1024x768.ogv\n"
       "SPLASHSCREENS_3_TEXTURE_PATH = textures/logo_1024x768.png\n");
  ASSERT_EQ(splash.ShowNextSplash(), 0);
  EXPECT_EQ(UpdatesUntilNext(), 15);
  EXPECT_EQ(splash.m_nMode, SPLASH_VIDEO_WHOLE);
  const int frames = UpdatesUntilNext();
  EXPECT_GT(frames, 1);
  EXPECT_LT(frames, 30);
  EXPECT_EQ(splash.m_nMode, SPLASH_IMAGE_WHOLE);
  EXPECT_EQ(splash.m_pVideo, nullptr);
  EXPECT_EQ(splash.UpdateSplash(), 0);
  Release(20);
  EXPECT_EQ(splash.UpdateSplash(), ERR_FAILED);
  EXPECT_EQ(splash.m_bDone, 1);

  for (int way = 0; way < 3; ++way) {
    ClearInput();
    splash.m_nNext = 0;
    ASSERT_EQ(splash.ShowNextSplash(), 0);
    splash.m_fClock = 0.0f;
    if (way == 0) s->m_bMouseLeftUp = 1;
    if (way == 1) Release(1);
    if (way == 2) Release(20);
    EXPECT_EQ(UpdatesUntilNext(), 1) << way;
  }
}

// A script's image stays until skipped; Stop resumes the waiting scripts' list and the picture
// is drawn only while shown.
TEST_F(SplashSequence, AScriptImageStaysUntilSkipped) {
  Load("");
  ASSERT_EQ(splash.ShowImage(u"textures/plain.png", 1), 0);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(splash.UpdateShow(), 0);
  EXPECT_EQ(Draws([&] { splash.Draw(); }).size(), 1u);
  s->m_bMouseLeftUp = 1;
  EXPECT_EQ(splash.UpdateShow(), ERR_FAILED);
  EXPECT_EQ(splash.m_bDone, 1);
  EXPECT_TRUE(Draws([&] { splash.Draw(); }).empty());
  EXPECT_EQ(splash.Stop(), 0);
  EXPECT_EQ(splash.m_pTexture, nullptr);
  // A missing image is refused.
  EXPECT_EQ(splash.ShowImage(u"textures/none.png", 1), ERR_FAILED);
}

// A change of resolution fits the shown picture to the new screen.
TEST_F(SplashSequence, APictureFollowsAChangeOfResolution) {
  Load("");
  ASSERT_EQ(splash.ShowImage(u"textures/logo_1024x768.png", 1), 0);
  const f32 before = splash.m_pPicture->m_pMatrix[0];
  s->m_nVirtualWidth = 512;
  s->m_nVirtualHeight = 384;
  EXPECT_EQ(splash.Resize(), 0);
  EXPECT_EQ(splash.m_pPicture->m_pMatrix[0], before * 0.5f);
}

// The picture's language variant is shown when the resource exists; the saved name stays the
// one asked for.
TEST_F(SplashSequence, TheLanguageVariantIsShownWhenPresent) {
  Load("");
  CStringsManager strings(world.m_pSharedInfos);
  strings.m_nLanguage = 1;  // French
  world.m_pStringsManager = &strings;
  const i32 shown = splash.ShowImage(u"textures/logo_1024x768.png", 1);
  world.m_pStringsManager = nullptr;
  ASSERT_EQ(shown, 0);
  ASSERT_NE(splash.m_pTexture->m_szName, nullptr);
  EXPECT_TRUE(std::u16string(splash.m_pTexture->m_szName).ends_with(u"logo_1024x768.fr.png"));
  EXPECT_EQ(splash.m_sImage, u"textures/logo_1024x768.png");
}

// Chunk 160000: a shown picture comes back from a saved game; a mode beyond the four pictures,
// a name that leaves the data folder or a short record are refused.
TEST_F(SplashSequence, TheStateGoesThroughTheProfile) {
  Load("SPLASHSCREENS_COUNT = 3\n");
  ASSERT_EQ(splash.ShowImage(u"textures/logo_1024x768.png", 0), 0);
  splash.m_fClock = 7.0f;
  const std::vector<u8> saved = WrittenObjectChunk(
      [&](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) { return splash.SaveToProfile(tree, chunk); });
  CSplashscreens loaded{world.m_pSharedInfos};
  ASSERT_EQ(loaded.Load(), 0);
  EXPECT_EQ(ReadObjectChunk(saved, [&](CUtilsStreamChunk* c) { return loaded.LoadFromProfile(c); }), 0);
  EXPECT_EQ(loaded.m_nMode, SPLASH_IMAGE_CROPPED);
  EXPECT_EQ(loaded.m_bDone, 0);
  EXPECT_EQ(loaded.m_nCount, 3u);
  EXPECT_EQ(loaded.m_fClock, 7.0f);
  EXPECT_NE(loaded.m_pTexture, nullptr);

  auto refused = [&](std::vector<u8> file) {
    return ReadObjectChunk(file, [&](CUtilsStreamChunk* c) { return loaded.LoadFromProfile(c); });
  };
  constexpr size_t kData = UTILS_CHUNK_HEADER_SIZE;
  std::vector<u8> badMode = saved;
  badMode[kData] = 5;
  EXPECT_EQ(refused(badMode), ERR_FAILED);
  std::vector<u8> shortRecord(saved.begin(), saved.begin() + kData + 10);
  const u32 size = static_cast<u32>(shortRecord.size()), length = 10;
  std::memcpy(&shortRecord[12], &size, 4);
  std::memcpy(&shortRecord[16], &length, 4);
  EXPECT_EQ(refused(shortRecord), ERR_FAILED);
  // A game saved before the picture was kept holds an empty chunk: nothing to show.
  ChunkFile empty(SPLASH_SCREENS_CHUNK, std::vector<u8>{});
  EXPECT_EQ(loaded.LoadFromProfile(empty.chunk), 0);
  for (const char16_t* name : {u"../secret_1024x768.png", u"/etc/passwd", u"textures\\logo_1024x768.png"}) {
    EXPECT_FALSE(IsSafePictureName(name));
  }
  EXPECT_TRUE(IsSafePictureName(u"textures/logo_1024x768.png"));
  loaded.Release();
}

// The world's frame: state 1 goes on to the bulk load once the sequence is over; a script's
// image (state 3) waits for the player and then goes back to the game, stopping the picture.
TEST_F(SplashSequence, TheWorldMovesOnWhenThePictureEnds) {
  Load("SPLASHSCREENS_COUNT = 1\nSPLASHSCREENS_1_TEXTURE_PATH = textures/logo_1024x768.png\n");
  world.m_pSplashscreens = &splash;
  ASSERT_EQ(splash.ShowNextSplash(), 0);
  world.m_nWorldState = WORLD_STATE_SPLASH;
  world.Draw();
  EXPECT_EQ(world.m_nWorldState, WORLD_STATE_SPLASH);
  splash.m_bDone = 1;
  world.Draw();
  EXPECT_EQ(world.m_nWorldState, WORLD_STATE_LOAD);
  EXPECT_EQ(splash.m_pTexture, nullptr);

  CCommandManager commands(world.m_pSharedInfos);
  ASSERT_EQ(commands.Load(), 0);
  ex->m_pCommandManager = &commands;
  auto call = [&](i32 (CObjectsBase::*function)(ScriptHostCall*), const char* name) {
    ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString(name), ScriptWordFromString("")};
    ScriptHostCall c{};
    c.callRecord = 12;
    c.args = words;
    c.argCount = 2;
    return (scene.*function)(&c);
  };
  world.m_nWorldState = WORLD_STATE_GAME;
  EXPECT_EQ(call(&CObjectsBase::_waitForVideo, "videos/none.ogv"), SCRIPT_DONE);  // nothing to wait for
  EXPECT_EQ(call(&CObjectsBase::_waitForImage, "textures/none.png"), ERR_FAILED);
  EXPECT_EQ(world.m_nWorldState, WORLD_STATE_GAME);
  EXPECT_EQ(call(&CObjectsBase::_waitForImage, "*textures/plain.png"), SCRIPT_SUSPEND);
  EXPECT_EQ(world.m_nWorldState, WORLD_STATE_IMAGE);
  EXPECT_EQ(splash.m_nMode, SPLASH_IMAGE_CROPPED);
  EXPECT_EQ(splash.m_pCommands->m_nHandles, 1u);
  world.Draw();
  EXPECT_EQ(world.m_nWorldState, WORLD_STATE_IMAGE);
  s->m_abKeyUp[1] = 1;  // Escape
  EXPECT_EQ(splash.UpdateShow(), ERR_FAILED);
  world.Draw();
  EXPECT_EQ(world.m_nWorldState, WORLD_STATE_GAME);
  EXPECT_EQ(splash.m_pTexture, nullptr);
  ex->m_pCommandManager = nullptr;
  world.m_pSplashscreens = nullptr;
  commands.Release();
}

// On the desktop the first two splashes are looked for as files named with the design size
// beside the packers ("splashscreen_1_1024x768.jpg"), shown whole, before the settings' texts.
TEST_F(SplashSequence, TheFirstTwoSplashesAreFilesNamedWithTheDesignSize) {
  TestFolder folder;
  const u8 blue[3] = {20, 40, 160};
  Bytes jpeg;
  ASSERT_TRUE(EncodeJPEG(DrawSolid(64, 48, 3, blue), JpegOptions{}, &jpeg));
  folder.Write("splashscreen_2_1024x768.jpg", jpeg);
  const std::string path = folder.Path("");
  UtilsStrCopyAtoW(path.c_str(), s->m_szDataPath, UTILS_PATH_MAX);
  s->m_nPlatformIndex = 0;  // the desktop
  Load("SPLASHSCREENS_COUNT = 3\nSPLASHSCREENS_1_TEXTURE_PATH = textures/plain.png\n");
  ASSERT_EQ(splash.ShowNextSplash(), 0) << UtilsUtf16ToUtf8(s->m_szLastError);  // no file 1: the first text
  EXPECT_EQ(splash.m_nNext, 1u);
  EXPECT_EQ(splash.m_sImage, u"textures/plain.png");
  ASSERT_EQ(splash.ShowNextSplash(), 0) << UtilsUtf16ToUtf8(s->m_szLastError);
  EXPECT_EQ(splash.m_nNext, 2u);
  EXPECT_EQ(splash.m_nMode, SPLASH_IMAGE_WHOLE);
  EXPECT_EQ(splash.m_sImage, u"splashscreen_2_1024x768.jpg");
  EXPECT_EQ(splash.ShowNextSplash(), ERR_FAILED);  // nothing for the third
}

}  // namespace
