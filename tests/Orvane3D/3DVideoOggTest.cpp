#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D_NULL/3DTextureNULL.h"
#include "Orvane3D/3DVideoNative.h"
#include "Orvane3D/3DVideoOgg.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/Check.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/VideoWriter.h"
#include "tools/TestFolder.h"

// Debian's libvorbisenc keeps one block of every encoder set up for more than two channels
// (vorbis_info_clear does not free it); the six-channel fixture would otherwise fail the leak
// check of sanitizer builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_encode_setup_init\n"; }

namespace {

// A stream sound that keeps what it is fed and whose play clock the test drives.
class StandInSound : public CAudioObject {
 public:
  i32 Play() override {
    ++plays;
    playing = true;
    return 0;
  }
  i32 Stop() override {
    ++stops;
    playing = false;
    return 0;
  }
  bool IsPlaying() override { return playing; }
  // Gives the same amount at every call while playing, and the player adds these up: at 100 per
  // call, ten Updates move the clock by a second.
  u32 GetPlayedMs() override { return playing ? playedPerCall : 0; }
  // Notes the format alone. The data is ignored, so pcm holds just what arrives through
  // UpdateAudioFromRaw.
  i32 MakeAudioFromRaw(u32 c, u32 r, u32 f, const void*, const wchar*) override {
    channels = c, rate = r, frames = f;
    return 0;
  }
  i32 UpdateAudioFromRaw(u32 c, u32, u32 f, const void* data) override {
    const i16* samples = static_cast<const i16*>(data);
    // f counts frames, and one frame has a sample for each channel: a second of stereo is 44100 *
    // 2 values.
    pcm.insert(pcm.end(), samples, samples + c * f);
    ++updates;
    return 0;
  }

  u32 channels = 0, rate = 0, frames = 0, plays = 0, stops = 0, updates = 0, playedPerCall = 0;
  bool playing = false;
  std::vector<i16> pcm;
};

class StandInAudioEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  // The caller owns the object and gives it back through DestroyAudioObject; sound remembers the
  // latest one for the checks.
  CAudioObject* CreateAudioObject(u32, u32) override { return sound = new StandInSound; }
  i32 DestroyAudioObject(CAudioObject* object) override {
    if (!object) return ERR_FAILED;
    delete object;
    // Cleared so that no check can follow a deleted object.
    sound = nullptr;
    ++destroyed;
    return 0;
  }
  StandInSound* sound = nullptr;
  u32 destroyed = 0;
};

// Y, Cb and Cr values. kRed converts to 255, 0, 0, as the conversion test below shows.
const std::array<u8, 3> kBlack = {16, 128, 128}, kWhite = {235, 128, 128}, kRed = {81, 90, 240};

// The frames take the three colours in turn, at 30 frames per second unless changed, so the colour
// on screen tells which frame is shown. Frame 4, counted from 0, is black again. No channels means
// no sound track.
VideoDesc Clip(u32 frames = 10, u32 channels = 0, f32 seconds = 1.0f) {
  VideoDesc d;
  d.frames = frames;
  d.channels = channels;
  d.seconds = seconds;
  d.colors = {kRed, kBlack, kWhite};
  return d;
}

class VideoOggTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    world.m_pAudioEngine = &audio;
    s->m_dFrameFactor = 1.0;
  }
  void TearDown() override {
    if (video) engine->ReleaseVideo(video);
    HeadlessEngineTest::TearDown();
    // The audio member is destroyed before the base class that holds world, so the pointer must
    // not be left behind.
    world.m_pAudioEngine = nullptr;
  }
  // Makes a player (play flags) and loads the clip from memory; the result of the load.
  i32 Load(const VideoDesc& d, u32 playFlags = 0, u32 creationFlags = 4) {
    // Kept in the fixture, so the bytes stay valid for as long as the video may read them.
    data = BuildOggVideo(d);
    EXPECT_FALSE(data.empty());
    // Stored before the load, so TearDown releases the player after a failed load too. A second
    // call overwrites the pointer, so the earlier player has to be released first. The cast holds
    // for flags that make an Ogg player, such as 4.
    video = static_cast<C3DVideoOgg*>(engine->CreateVideo(creationFlags, playFlags));
    return video->MakeVideoFromAddress(data.data(), static_cast<u32>(data.size()), u"clip.ogg");
  }
  // The first pixel of the picture as uploaded.
  std::array<u8, 3> Pixel() {
    const u8* p = static_cast<C3DTextureNULL*>(video->m_pTexture)->Pixels();
    return {p[0], p[1], p[2]};
  }
  // The limit ends the loop for a video that does not finish. The number of steps is returned for
  // tests that count them.
  u32 PlayToEnd(u32 maxSteps = 500) {
    u32 steps = 0;
    while (!video->IsFinished() && steps < maxSteps) {
      video->Update();
      ++steps;
    }
    return steps;
  }

  StandInAudioEngine audio{nullptr};
  Bytes data;
  C3DVideoOgg* video = nullptr;
};

// Theora is lossy, so a channel may be 12 away from the pure colour.
void ExpectNear(const std::array<u8, 3>& got, const std::array<u8, 3>& want) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 12) << "channel " << c;
}

// ---- Loading ------------------------------------------------------------------------------

struct LoadCase {
  const char* what;
  VideoDesc desc;
  bool audioEngine;
  i32 result;
  u32 soundChannels;  // 0: plays silently
  u16 width, height;
};

// Changes a copy of the clip inside an initialiser. The change is a plain function pointer, so a
// lambda passed here cannot capture anything.
VideoDesc With(VideoDesc d, void (*change)(VideoDesc&)) {
  change(d);
  return d;
}

class VideoOggLoad : public VideoOggTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(VideoOggLoad, TakesTheStreamsItCanPlay) {
  const LoadCase& c = GetParam();
  // Has to be taken away before the load, which is where the sound object is made.
  if (!c.audioEngine) world.m_pAudioEngine = nullptr;
  ASSERT_EQ(Load(c.desc), c.result);
  EXPECT_EQ(video->IsLoaded(), c.result == 0);
  // A refused stream leaves no picture or texture to look at.
  if (c.result < 0) return;
  EXPECT_EQ(video->m_nWidth, c.width);
  EXPECT_EQ(video->m_nHeight, c.height);
  EXPECT_EQ(video->m_pTexture->m_nWidth, c.width);
  EXPECT_EQ(video->m_pTexture->m_nBitsPerPixel, 24);
  EXPECT_EQ(std::u16string(video->m_szName), u"clip.ogg");
  EXPECT_EQ(video->m_pAudioObject != nullptr, c.soundChannels != 0);
  if (c.soundChannels) {
    EXPECT_EQ(audio.sound->channels, c.soundChannels);
    EXPECT_EQ(audio.sound->rate, 44100u);
    // The sound buffer holds one second, which is 44100 frames whatever the number of channels.
    EXPECT_EQ(audio.sound->frames, 44100u);
    EXPECT_EQ(audio.sound->pcm.size(), 44100u * c.soundChannels);  // one second queued by the load
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoOggLoad,
                         testing::Values(LoadCase{"video only", Clip(), true, 0, 0, 64, 48},
                                         LoadCase{"mono", Clip(10, 1), true, 0, 1, 64, 48},
                                         LoadCase{"stereo", Clip(10, 2), true, 0, 2, 64, 48},
                                         LoadCase{"no audio engine", Clip(10, 2), false, 0, 0, 64, 48},
                                         LoadCase{"six channels are dropped", Clip(10, 6), true, 0, 0, 64, 48},
                                         LoadCase{"sound only", Clip(0, 1), true, ERR_FAILED, 0, 0, 0},
                                         LoadCase{"4:4:4", With(Clip(), [](VideoDesc& d) { d.yuv444 = true; }), true,
                                                  ERR_FAILED, 0, 0, 0},
                                         LoadCase{"cropped picture",
                                                  With(Clip(),
                                                       [](VideoDesc& d) {
                                                         // A picture of 40 x 30 inside an encoded frame of 48
                                                         // x 32. The offsets fit exactly in height, 2 + 30 =
                                                         // 32, and the player must report the picture's size,
                                                         // not the frame's.
                                                         d.width = 40, d.height = 30, d.frameWidth = 48,
                                                         d.frameHeight = 32;
                                                         d.pictureX = 4, d.pictureY = 2;
                                                       }),
                                                  true, 0, 0, 40, 30}),
                         [](const testing::TestParamInfo<LoadCase>& info) {
                           // Test names may hold letters, digits and underscores, so "4:4:4"
                           // becomes 4_4_4.
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(VideoOggTest, PictureLimitsAreChecked) {
  s->m_bPow2Textures = 1;
  // The clip is 64 x 48, and 48 is not a power of two.
  EXPECT_EQ(Load(Clip(), 0, 4 | VIDEO_POWER_OF_TWO), ERR_FAILED);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_VIDEO_NOT_POWER_OF_TWO));
  EXPECT_FALSE(video->IsLoaded());
  engine->ReleaseVideo(video);
  // Larger than the renderer's largest texture.
  s->m_nMaxTextureWidth = 32;
  // The power-of-two flag is left out of the creation flags, so the refusal comes from the width
  // of 64 against a limit of 32.
  EXPECT_EQ(Load(Clip()), ERR_FAILED);
  engine->ReleaseVideo(video);
  // Wider than 4096 pixels, whatever the renderer takes; 4096 itself plays.
  s->m_bPow2Textures = 0;
  // Raised well above the tested widths, so that the player's own limit decides. 4112 is 4096 +
  // 16, the next width that Theora can encode without cropping.
  s->m_nMaxTextureWidth = s->m_nMaxTextureHeight = 16384;
  const struct {
    u32 width;
    i32 result;
  } cases[] = {{4096, 0}, {4112, ERR_FAILED}};
  for (const auto& c : cases) {
    VideoDesc d = Clip(1);
    d.width = c.width;
    d.height = 16;
    EXPECT_EQ(Load(d), c.result) << c.width;
    EXPECT_EQ(video->IsLoaded(), c.result == 0) << c.width;
    engine->ReleaseVideo(video);
  }
  // The loop has released the last player, and TearDown must not do it again.
  video = nullptr;
}

TEST_F(VideoOggTest, LoadsFromFileAndPackerEntry) {
  TestFolder folder;
  VideoDesc d = Clip(12);
  d.moving = true;  // several blocks of data
  d.width = 160;
  d.height = 120;
  const Bytes clip = BuildOggVideo(d);
  // More than two blocks, so playing has to go back to the source for data after the load.
  ASSERT_GT(clip.size(), 2u * VIDEO_OGG_BLOCK_SIZE);
  const std::string path = folder.Write("videos/intro.ogg", clip);
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"videos/intro.ogg", clip}, {"videos/z.bin", Bytes(9000, 0x4F)}}, &pak));
  const std::string pakPath = folder.Write("data.pak", pak);

  s->m_nNameSkip = -1;
  video = static_cast<C3DVideoOgg*>(engine->CreateVideo(4, 0));
  ASSERT_EQ(video->LoadVideoFromFile(UtilsUtf8ToUtf16(path).c_str()), 0);
  EXPECT_EQ(std::u16string(video->m_szName), u"intro.ogg");
  PlayToEnd();
  // Twelve frames at 30 per second end at 400 ms.
  EXPECT_EQ(video->m_nVideoTime, 400u);  // all twelve frames

  ResPacker packer = {};
  ASSERT_EQ(OpenResPacker(&packer, UtilsUtf8ToUtf16(pakPath).c_str(), 0), 0);
  ASSERT_EQ(OpenResPackerEntry(u"videos/intro.ogg", &packer), 0);
  // The same player is loaded again without a release, so the load itself has to clear the first
  // clip and its finished state.
  ASSERT_EQ(video->LoadVideoFromPacker(&packer), 0);  // a second load on the same player
  // The packer load keeps the whole entry name, although the same skip cut the file path above to
  // intro.ogg.
  EXPECT_EQ(std::u16string(video->m_szName), u"videos/intro.ogg");
  EXPECT_FALSE(video->IsFinished());
  // The packer has one file position for its entries. The player has to go back to its own place
  // before reading on, or it would take bytes of z.bin for video.
  ASSERT_EQ(OpenResPackerEntry(u"videos/z.bin", &packer), 0);  // another reader moves the file
  PlayToEnd();
  EXPECT_EQ(video->m_nVideoTime, 400u);  // the entry's end is the data's end
  CloseResPacker(&packer);

  EXPECT_EQ(video->LoadVideoFromFile(u"/nonexistent/clip.ogg"), ERR_FAILED);
  EXPECT_EQ(video->m_pStream, nullptr);
}

// ---- Pictures and samples -------------------------------------------------------------------

struct ColourCase {
  u8 y, cb, cr;
  std::array<u8, 3> rgb;
};

TEST(VideoOggConversion, YUVToRGBFollowsIntegerBT601) {
  const ColourCase cases[] = {{16, 128, 128, {0, 0, 0}},
                              {235, 128, 128, {255, 255, 255}},
                              {81, 90, 240, {255, 0, 0}},
                              {126, 128, 128, {128, 128, 128}}};
  for (const ColourCase& c : cases) {
    // Four luma values share one chroma pair, as in 4:2:0 video, so the four pixels must come out
    // equal.
    u8 y[4] = {c.y, c.y, c.y, c.y}, u = c.cb, v = c.cr, rgb[12] = {};
    const VideoPlanes yuv = {2, 2, 2, 1, 1, 1, y, &u, &v};
    ASSERT_TRUE(C3DVideoOgg::YUVToRGB(yuv, 0, 0, 2, 2, rgb));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ((std::array<u8, 3>{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}), c.rgb) << int(c.y);
    }
  }
}

TEST(VideoOggConversion, CropsTheVisibleAreaAndRefusesOneOutsideThePlanes) {
  // Luma 4x4 counting up row by row from 16; chroma 2x2: grey except the bottom-right pair.
  u8 y[16], u[4] = {128, 128, 128, 90}, v[4] = {128, 128, 128, 240};
  for (int i = 0; i < 16; ++i) y[i] = static_cast<u8>(16 + i);
  const VideoPlanes yuv = {4, 4, 4, 2, 2, 2, y, u, v};
  u8 rgb[4 * 3] = {};
  ASSERT_TRUE(C3DVideoOgg::YUVToRGB(yuv, 1, 1, 2, 2, rgb));
  // Pixel (1, 1) is grey luma 21: (298 x 5 + 128) >> 8 = 6; pixel (2, 2) takes the red chroma.
  EXPECT_EQ(rgb[0], 6);
  EXPECT_EQ(rgb[1], 6);
  EXPECT_EQ(rgb[2], 6);
  // The fourth output pixel is picture pixel (2, 2), which halves to chroma (1, 1), the red pair;
  // its red must exceed its blue.
  EXPECT_GT(rgb[9], rgb[11]);
  // Columns 3 and 4 are asked for, but the plane ends at column 3. The next call asks for five
  // rows of four.
  EXPECT_FALSE(C3DVideoOgg::YUVToRGB(yuv, 3, 0, 2, 2, rgb));
  EXPECT_FALSE(C3DVideoOgg::YUVToRGB(yuv, 0, 0, 4, 5, rgb));
}

TEST(VideoOggConversion, SamplesAreRoundedAndSaturated) {
  // The results match scaling by 32767, adding a half and rounding down: 0.5 gives 16383.5 and
  // then 16384, while -0.5 gives -16383.5 and then -16383. Values out of range stop at the limits,
  // and NaN becomes silence.
  const std::pair<f32, i16> cases[] = {{1.2f, 32767},   {-1.5f, -32768}, {0.5f, 16384},
                                       {-0.5f, -16383}, {0.0f, 0},       {std::numeric_limits<f32>::quiet_NaN(), 0}};
  for (const auto& [sample, pcm] : cases) EXPECT_EQ(C3DVideoOgg::PcmSample(sample), pcm) << sample;
}

// ---- Playing ------------------------------------------------------------------------------

TEST_F(VideoOggTest, TheFirstFrameIsUploadedAtLoad) {
  ASSERT_EQ(Load(Clip()), 0);
  ExpectNear(Pixel(), {255, 0, 0});
  // The video time is the end of the latest decoded frame: 1000 / 30, rounded down.
  EXPECT_EQ(video->m_nVideoTime, 33u);
}

TEST_F(VideoOggTest, SoundClockPacesFramesAndLateOnesAreSkipped) {
  ASSERT_EQ(Load(Clip(60, 1, 2.0f)), 0);
  StandInSound* sound = audio.sound;
  video->Update();
  EXPECT_EQ(sound->plays, 1u);               // the first Update starts the sound track
  EXPECT_EQ(sound->pcm.size(), 2u * 44100);  // two seconds ahead
  EXPECT_EQ(video->m_nVideoTime, 33u);       // no clock yet: the first frame stays

  // Set after the first Update, so the next one sees half a second played at once and has to skip
  // frames to catch up.
  sound->playedPerCall = 500;
  video->Update();
  EXPECT_EQ(video->m_nVideoClock, 500u);
  // Frames up to the clock were decoded; only the one covering it was shown.
  EXPECT_GE(video->m_nVideoTime, 500u);
  EXPECT_LT(video->m_nVideoTime, 534u);
  // Turns the time back into a frame index, adding 500 to round. At 533 ms it is 16490 / 1000 = 16
  // frames, so index 15 is shown, and 15 % 3 = 0 is red.
  const u32 shown = (video->m_nVideoTime * 30 + 500) / 1000 - 1;
  const std::array<u8, 3> expected[] = {{255, 0, 0}, {0, 0, 0}, {255, 255, 255}};
  ExpectNear(Pixel(), expected[shown % 3]);

  sound->playing = false;  // played through its ring: the next Update starts it again
  sound->playedPerCall = 0;
  video->Update();
  EXPECT_EQ(sound->plays, 2u);
}

TEST_F(VideoOggTest, TheEndKeepsTheLastFramesAndTheSoundTail) {
  // 45 frames and 1.5 s of sound: the file's last block is short, and the last half second of
  // sound ends inside the second one-second buffer.
  ASSERT_EQ(Load(Clip(45, 1, 1.5f)), 0);
  StandInSound* sound = audio.sound;
  sound->playedPerCall = 100;
  PlayToEnd();
  ASSERT_TRUE(video->IsFinished());
  EXPECT_EQ(video->m_nVideoTime, 1500u);
  EXPECT_EQ(sound->stops, 1u);
  size_t last = 0;
  for (size_t i = 0; i < sound->pcm.size(); ++i) {
    // The threshold separates the clip's tone from small coding noise and from the silence that
    // fills the last buffer.
    if (std::abs(sound->pcm[i]) > 1000) last = i;
  }
  // One and a half seconds are 66150 samples, and the last loud one may lie up to 2048 before
  // that.
  EXPECT_GT(last, 44100u * 3 / 2 - 2048);    // the decoded tail was kept
  EXPECT_EQ(sound->pcm.size() % 44100, 0u);  // and padded to whole seconds with silence
  EXPECT_EQ(sound->pcm.back(), 0);
}

// One speed of video against one speed of game, both without sound. A frame factor of 6 stands for
// steps of 200 ms.
struct SilentCase {
  u32 fpsNumerator;
  f64 frameFactor;
  u32 steps;
  u32 videoTime;  // after the load and the steps
};

class VideoOggSilent : public VideoOggTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(VideoOggSilent, FrameTimePacesTheFrames) {
  const SilentCase& c = GetParam();
  VideoDesc d = Clip(40);
  d.fpsNumerator = c.fpsNumerator;
  s->m_dFrameFactor = c.frameFactor;
  ASSERT_EQ(Load(d), 0);
  for (u32 i = 0; i < c.steps; ++i) video->Update();
  // At 30 fps the load's frame and nine steps make ten frames, 333 ms. At 15 fps the load's frame
  // and five of the nine steps make six frames of 66.7 ms, 400 ms. At 60 fps twenty frames have
  // been decoded by 333 ms.
  EXPECT_EQ(video->m_nVideoTime, c.videoTime);
  EXPECT_FALSE(video->IsFinished());
}

// Frame factor 1 is 1/30 s: 30 fps shows a frame per step, 15 fps one every other step, 60 fps
// and long steps skip the frames they missed.
INSTANTIATE_TEST_SUITE_P(Rates, VideoOggSilent,
                         testing::Values(SilentCase{30, 1.0, 9, 333}, SilentCase{15, 1.0, 9, 400},
                                         SilentCase{60, 1.0, 9, 333}, SilentCase{30, 6.0, 2, 600}));

TEST_F(VideoOggTest, ASilentVideoEndsAfterItsLastFrame) {
  ASSERT_EQ(Load(Clip(10)), 0);
  // The load shows the first frame, nine steps show the rest, and the tenth step finds the end.
  EXPECT_EQ(PlayToEnd(), 10u);
  EXPECT_EQ(video->m_nVideoTime, 333u);
  video->Update();  // nothing more
  EXPECT_TRUE(video->IsFinished());
}

TEST_F(VideoOggTest, ALoopingVideoStartsAgainWithTimeGoingOn) {
  ASSERT_EQ(Load(Clip(10), 1), 0);
  u32 previous = video->m_nVideoTime;
  for (int i = 0; i < 25; ++i) {
    video->Update();
    // The time must also grow across the two restarts and not fall back to the start of the clip.
    EXPECT_GT(video->m_nVideoTime, previous) << "step " << i;
    previous = video->m_nVideoTime;
  }
  EXPECT_FALSE(video->IsFinished());
  EXPECT_EQ(video->m_nVideoTime, 866u);  // 26 frames: the load's and one per step
  // Index 25 is 25 % 10 = 5 within its pass, and 5 % 3 = 2 is white. If the passes ran on without
  // a restart, 25 % 3 = 1 would give black.
  ExpectNear(Pixel(), {255, 255, 255});  // frame 5 of the third pass
}

TEST_F(VideoOggTest, StopLeavesTheSoundAndReleaseGivesEverythingBack) {
  ASSERT_EQ(Load(Clip(10, 2)), 0);
  video->Update();
  video->Stop();
  EXPECT_TRUE(video->IsFinished());
  // Stop ends the video alone. The sound object is given back by the release below.
  EXPECT_EQ(audio.sound->stops, 0u);
  // Counted before the release, which takes the video's own texture off the list.
  const u32 textures = engine->m_plistTextures.GetCount();
  EXPECT_EQ(engine->ReleaseVideo(video), 0);
  video = nullptr;
  EXPECT_EQ(audio.destroyed, 1u);
  EXPECT_EQ(engine->m_plistTextures.GetCount(), textures - 1);
}

// ---- Damaged data ---------------------------------------------------------------------------

TEST_F(VideoOggTest, DamagedDataFailsOrPlaysSafely) {
  const Bytes clip = BuildOggVideo(Clip(20, 2));
  // One player takes the whole series of loads, so each load also has to clear what the one before
  // left behind, finished or failed.
  video = static_cast<C3DVideoOgg*>(engine->CreateVideo(4, 0));
  EXPECT_EQ(video->MakeVideoFromAddress(nullptr, 100, nullptr), ERR_FAILED);
  const Bytes garbage(5000, 0x4F);
  EXPECT_EQ(video->MakeVideoFromAddress(garbage.data(), 5000, nullptr), ERR_FAILED);
  // Cut anywhere: the headers fail cleanly; a cut in the data plays what there is.
  for (size_t cut = 0; cut < clip.size(); cut += 157) {
    // The first cut is 0 and gives an empty buffer, and the step of 157 lets the cuts fall at many
    // places in headers and pages.
    Bytes part(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(cut));
    if (video->MakeVideoFromAddress(part.data(), static_cast<u32>(part.size()), nullptr) == 0) {
      // At 120 ms per Update the clip of 20 frames, 667 ms, is over after a few steps, far below
      // the limit of 100.
      if (audio.sound) audio.sound->playedPerCall = 120;
      PlayToEnd(100);
      EXPECT_TRUE(video->IsFinished()) << cut;
    } else {
      EXPECT_FALSE(video->IsLoaded()) << cut;
      video->Update();  // a failed load leaves nothing to play
    }
  }
  // Flipped bytes in the data pages.
  Bytes damaged = clip;
  // Starts a third of the way in, to leave the headers at the front readable, and then changes one
  // byte in 61.
  for (size_t i = damaged.size() / 3; i < damaged.size(); i += 61) damaged[i] ^= 0x5A;
  // Either result is accepted, and the end is not checked: what matters is that decoding survives
  // the damage.
  if (video->MakeVideoFromAddress(damaged.data(), static_cast<u32>(damaged.size()), nullptr) == 0) {
    PlayToEnd(100);
  }
}

TEST_F(VideoOggTest, AnAllocationFailureIsReportedAsSuch) {
  data = BuildOggVideo(Clip(10, 1));
  video = static_cast<C3DVideoOgg*>(engine->CreateVideo(4, 0));
  bool reported = false;
  // Moves the failure to a later allocation with each round, until one is reported as out of
  // memory. Rounds that fail with another code, or do not fail, just go on to the next.
  for (u32 n = 1; n <= 8 && !reported; ++n) {
    s->m_nLastError = 0;
    UtilsFailAllocationAfter(n);
    if (video->MakeVideoFromAddress(data.data(), static_cast<u32>(data.size()), nullptr) < 0) {
      reported = s->m_nLastError == static_cast<u32>(ERR_OUT_OF_MEMORY);
    }
    // Zero turns the failure off again, so it cannot strike the checks or the load at the end.
    UtilsFailAllocationAfter(0);
  }
  EXPECT_TRUE(reported);
  // The player that went through the failed loads must still be usable.
  EXPECT_EQ(video->MakeVideoFromAddress(data.data(), static_cast<u32>(data.size()), nullptr), 0);
}

// ---- Engine and native player ---------------------------------------------------------------

TEST_F(VideoOggTest, EngineMakesThePlayerTheFlagsAsk) {
  C3DVideo* ogg = engine->CreateVideo(4, 1);
  C3DVideo* native = engine->CreateVideo(VIDEO_NATIVE, 0);
  // CreateVideo returns the base type, so the casts show which player the flags chose.
  ASSERT_NE(dynamic_cast<C3DVideoOgg*>(ogg), nullptr);
  ASSERT_NE(dynamic_cast<C3DVideoNative*>(native), nullptr);
  EXPECT_EQ(ogg->m_nCreationFlags, 4u);
  EXPECT_EQ(ogg->m_nPlayFlags, 1u);
  EXPECT_EQ(engine->m_plistVideos.GetCount(), 2u);
  EXPECT_EQ(ogg->MakeVideoFromAddress(nullptr, 0, nullptr), ERR_FAILED);
  // A player whose load was refused must accept an Update without data.
  ogg->Update();  // not loaded: nothing
  EXPECT_EQ(engine->ReleaseVideo(ogg), 0);
  EXPECT_EQ(engine->ReleaseVideo(native), 0);
  EXPECT_TRUE(engine->m_plistVideos.IsEmpty());
}

// ---- The seekdata check row ------------------------------------------------------------------

TEST(VideoCheck, DescribesWhatThePlayerFoundOrWhyItRefused) {
  TestFolder folder;
  bool ok = false;
  const std::string good = folder.Write("clip.ogg", BuildOggVideo(Clip(10, 1)));
  // The whole row is compared: ten frames at 30 per second are 0.33 s.
  EXPECT_EQ(CheckFile(good, &ok),
            good + ": video: 64x48 picture (64x48 encoded), 30.00 fps, 10 frames, 0.33 s; sound 1 channel(s) 44100 Hz");
  EXPECT_TRUE(ok);
  // The name in capitals shows that the check finds the file type whatever the case of the
  // extension.
  const std::string soundOnly = folder.Write("SOUND.OGG", BuildOggVideo(Clip(0, 1)));
  // Looks for a part of the text, since the row starts with the path.
  EXPECT_NE(CheckFile(soundOnly, &ok).find(": video: error: not a playable Ogg Theora video"), std::string::npos);
  EXPECT_FALSE(ok);
}

}  // namespace
