#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/SoundsManager.h"
#include "OrvaneAudio/AudioEngineDX81.h"
#include "OrvaneAudio/AudioObjectDX81.h"
#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/DirectSound.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/WavWriter.h"
#include "tools/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// A world with the DirectSound audio engine on a manual mixer (time moves only when the test
// mixes) and a data folder holding three short looping tunes.
class MusicManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    PlatformFake::Install();
    DirectSoundSetOutput(DirectSoundOutput::Manual);
    s = world.m_pSharedInfos;
    engine = std::make_unique<CAudioEngineDX81>(s);
    ASSERT_EQ(engine->Load(reinterpret_cast<HWND>(uintptr_t{1})), 0);
    world.m_pAudioEngine = engine.get();
    ASSERT_TRUE(folder.IsValid());
    root = folder.Path("");
    fs::create_directories(root / "music");
    fs::create_directories(root / "other");
    for (const char* name : {"music/a.wav", "music/b.wav", "other/a.wav"}) {
      WavDesc tone;
      tone.seconds = 0.5f;
      ASSERT_TRUE(WriteFileBytes((root / name).string(), BuildWav(tone)));
    }
    UtilsStrCopyW(s->m_szDataPath, UtilsUtf8ToUtf16(root.string() + "/").c_str());
    s->m_dFrameFactor = 1.0;
  }
  void TearDown() override {
    music.reset();
    engine->Release();
    world.m_pAudioEngine = nullptr;
    DirectSoundSetOutput(DirectSoundOutput::Device);
    PlatformFake::Uninstall();
  }

  // Runs the mixer; the peak of what it played.
  int Peak(u32 frames = 256) {
    std::vector<int16_t> out(frames * 2);
    EXPECT_EQ(DirectSoundMix(engine->m_block.pDevice, out.data(), frames), DS_OK);
    int peak = 0;
    for (int16_t v : out) peak = std::max(peak, std::abs(int{v}));
    return peak;
  }
  void Start(const wchar* name) {
    music = std::make_unique<CMusicManager>(s);
    ASSERT_EQ(music->Load(), 0);
    ASSERT_EQ(music->PlayMusic(name, 0, 0), 0);
    music->SetVolume(-1.0f, 1);
  }
  std::u16string Loaded() { return music->m_pAudio->m_szName ? music->m_pAudio->m_szName : u""; }
  f32 Volume() { return music->m_pAudio->GetVolume(); }

  CWorld world;
  CSharedInfos* s = nullptr;
  std::unique_ptr<CAudioEngineDX81> engine;
  std::unique_ptr<CMusicManager> music;
  TestFolder folder;  // one per test: tests run side by side
  fs::path root;
};

TEST_F(MusicManagerTest, PlaysLoopingAndNeverRestartsTheSameFile) {
  Start(u"music/a.wav");
  EXPECT_EQ(Loaded(), u"a.wav");
  EXPECT_TRUE(music->m_pAudio->IsLooping());
  EXPECT_TRUE(music->m_pAudio->IsPlaying());
  EXPECT_GT(Peak(), 0);
  // The same file name from another folder, with or without cross-fade: nothing happens.
  for (u8 crossFade : {0, 1}) {
    EXPECT_EQ(music->PlayMusic(u"other/a.wav", 0, crossFade), 0);
    EXPECT_EQ(music->m_szPendingPath[0], 0);
    EXPECT_EQ(music->m_fFadeLevel, 1.0f);
  }
  EXPECT_TRUE(music->IsOtherMusic(u"music/b.wav", 0));
  EXPECT_FALSE(music->IsOtherMusic(u"", 0));
  EXPECT_TRUE(music->IsOtherMusic(u"", 1));
  // Played on past its end: it loops.
  for (int i = 0; i < 60; ++i) Peak(512);
  EXPECT_TRUE(music->m_pAudio->IsPlaying());
}

// The old music's level falls by speed x frame factor per frame; at the frame it drops
// below 0 the new file loads and the level climbs back at the same rate.
TEST_F(MusicManagerTest, CrossFadeTimeline) {
  Start(u"music/a.wav");
  s->m_dFrameFactor = 6.0;  // 0.2 per frame at the game's speed
  EXPECT_EQ(music->PlayMusic(u"music/b.wav", 0, 1), 0);
  struct Frame {
    f32 level;
    const char16_t* loaded;
  };
  // Five steps of 0.2 (rounded up in f32) take the level just below 0.
  const Frame frames[] = {{0.8f, u"a.wav"}, {0.6f, u"a.wav"}, {0.4f, u"a.wav"}, {0.2f, u"a.wav"},
                          {0.0f, u"b.wav"}, {0.2f, u"b.wav"}, {0.4f, u"b.wav"}, {0.6f, u"b.wav"},
                          {0.8f, u"b.wav"}, {1.0f, u"b.wav"}, {1.0f, u"b.wav"}};
  int frame = 0;
  for (const Frame& f : frames) {
    music->Update(MUSIC_FADE_SPEED);
    EXPECT_NEAR(music->m_fFadeLevel, f.level, 1e-5) << "frame " << frame;
    EXPECT_EQ(Loaded(), f.loaded) << "frame " << frame;
    EXPECT_NEAR(Volume(), f.level, 1e-5) << "frame " << frame;
    if (f.level > 0.0f) {
      EXPECT_TRUE(music->m_pAudio->IsPlaying()) << "frame " << frame;
      EXPECT_GT(Peak(), 0) << "frame " << frame;
    }
    ++frame;
  }
}

// A fade-out that lands exactly on 0 still starts the pending music.
TEST_F(MusicManagerTest, CrossFadeLandingOnZeroSwitches) {
  Start(u"music/a.wav");
  EXPECT_EQ(music->PlayMusic(u"music/b.wav", 0, 1), 0);
  music->m_fFadeLevel = 0.0f;
  music->Update(MUSIC_FADE_SPEED);
  EXPECT_EQ(Loaded(), u"b.wav");
  EXPECT_EQ(music->m_bFadeIn, 1);
  music->Update(MUSIC_FADE_SPEED);
  EXPECT_GT(music->m_fFadeLevel, 0.0f);
}

// Forgetting during a cross-fade: the mixer falls silent at once, the pending music is dropped
// with the sound, and the next music loads and plays without a fade.
TEST_F(MusicManagerTest, ForgottenMusicIsSilentAndTheNextOneStartsAtOnce) {
  Start(u"music/a.wav");
  EXPECT_EQ(music->PlayMusic(u"music/b.wav", 0, 1), 0);
  music->Update(MUSIC_FADE_SPEED);
  music->ForgetMusic();
  EXPECT_FALSE(music->m_pAudio->IsLoaded());
  EXPECT_EQ(music->m_pAudio->m_szName, nullptr);
  EXPECT_EQ(Peak(), 0);
  for (int i = 0; i < 40; ++i) music->Update(MUSIC_FADE_SPEED);
  EXPECT_EQ(Peak(), 0);
  EXPECT_FALSE(music->m_pAudio->IsLoaded()) << "the pending music went with it";
  ASSERT_EQ(music->PlayMusic(u"music/b.wav", 0, 1), 0);
  music->SetVolume(-1.0f, 1);
  EXPECT_EQ(Loaded(), u"b.wav");
  EXPECT_GT(Peak(), 0);
}

TEST_F(MusicManagerTest, MissingFilesKeepTheMusic) {
  Start(u"music/a.wav");
  EXPECT_EQ(music->PlayMusic(u"music/none.wav", 0, 1), ERR_FAILED);
  EXPECT_EQ(music->PlayMusic(u"music/none.wav", 0, 0), ERR_FAILED);
  music->Update(MUSIC_FADE_SPEED);
  EXPECT_EQ(music->m_fFadeLevel, 1.0f);
  EXPECT_EQ(Loaded(), u"a.wav");
  EXPECT_TRUE(music->m_pAudio->IsPlaying());
}

TEST_F(MusicManagerTest, VolumeAndUpdateAtTarget) {
  Start(u"music/a.wav");
  music->SetVolume(0.5f, 1);
  EXPECT_NEAR(Volume(), 0.5f, 1e-6);
  // At its target the level does not touch the object: the volume set stays.
  music->Update(MUSIC_FADE_SPEED);
  EXPECT_NEAR(Volume(), 0.5f, 1e-6);
  music->SetVolume(0.0f, 0);
  EXPECT_TRUE(music->m_pAudio->IsPlaying()) << "silent but playing";
  music->SetVolume(0.0f, 1);
  EXPECT_FALSE(music->m_pAudio->IsPlaying());
  music->SetVolume(-1.0f, 1);
  EXPECT_FALSE(music->m_pAudio->IsPlaying()) << "-1 keeps the silent volume";
  music->SetVolume(0.8f, 1);
  EXPECT_TRUE(music->m_pAudio->IsPlaying());
  EXPECT_NEAR(Volume(), 0.8f, 1e-6);
}

TEST_F(MusicManagerTest, DefaultMusicFromTheParameters) {
  const std::string text = "[MUSIC]\nMUSIC_FILE_NAME = music/b.wav\n";
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), 0);
  s->m_pParametersApp = &app;
  music = std::make_unique<CMusicManager>(s);
  ASSERT_EQ(music->Load(), 0);
  EXPECT_EQ(Loaded(), u"b.wav");
  EXPECT_EQ(music->PlayMusic(nullptr, 0, 0), 0) << "the default music is loaded already";
  ASSERT_EQ(music->PlayMusic(u"music/a.wav", 0, 0), 0);
  ASSERT_EQ(music->PlayMusic(nullptr, 0, 0), 0);
  EXPECT_EQ(Loaded(), u"b.wav");
  music->Release();
  EXPECT_EQ(music->m_pAudio, nullptr);
  EXPECT_EQ(engine->m_plistAudioObjects.GetCount(), 0u);

  const std::string missing = "[MUSIC]\nMUSIC_FILE_NAME = music/none.wav\n";
  CUtilsParametersStatic bad(reinterpret_cast<const u8*>(missing.data()), static_cast<u32>(missing.size()), 0);
  s->m_pParametersApp = &bad;
  CMusicManager failing(s);
  EXPECT_EQ(failing.Load(), ERR_FAILED);
  s->m_pParametersApp = nullptr;
}

TEST(MusicManagerNoAudioTest, NeedsAnAudioEngine) {
  CWorld world;
  CMusicManager music(world.m_pSharedInfos);
  EXPECT_EQ(music.Load(), ERR_FAILED);
  EXPECT_EQ(music.PlayMusic(u"a.wav", 0, 0), ERR_FAILED);
  music.Update(MUSIC_FADE_SPEED);
  music.SetVolume(1.0f, 1);
  CSoundsManager sounds(world.m_pSharedInfos);
  EXPECT_EQ(sounds.Load(), 0);
  EXPECT_EQ(sounds.Release(), 0);
}

}  // namespace
