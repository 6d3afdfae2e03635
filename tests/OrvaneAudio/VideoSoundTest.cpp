// The Ogg video player against the real DirectSound back end: a world with the headless
// renderer and the DX81 audio engine on a manual mixer, so the sound's play clock moves only by
// the frames the test mixes. The pictures must follow what the mixer has really played.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "Orvane3D_NULL/3DTextureNULL.h"
#include "Orvane3D/3DVideoOgg.h"
#include "Orvane3D/HeadlessEngine.h"
#include "OrvaneAudio/AudioEngineDX81.h"
#include "OrvaneAudio/AudioObjectDX81.h"
#include "SeekData/VideoWriter.h"

namespace {

constexpr u32 kRate = 44100;
constexpr u32 kFps = 30;
// A window of 10 ms: long enough to hold several periods of the 440 Hz tone.
constexpr u32 kWindow = kRate / 100;

const std::array<u8, 3> kYuv[] = {{81, 90, 240}, {16, 128, 128}, {235, 128, 128}};
const std::array<u8, 3> kRgb[] = {{255, 0, 0}, {0, 0, 0}, {255, 255, 255}};

struct SoundCase {
  const char* what;
  u32 channels;
  u32 frames;       // pictures, at 30 per second
  f32 seconds;      // of sound
  u32 mixPerFrame;  // output frames mixed between two game frames (divides the 4 s ring)
};

class VideoSoundTest : public HeadlessEngineTest, public testing::WithParamInterface<SoundCase> {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    DirectSoundSetOutput(DirectSoundOutput::Manual);
    audio = new CAudioEngineDX81(s);
    ASSERT_EQ(audio->Load(reinterpret_cast<HWND>(uintptr_t{1})), 0);
    world.m_pAudioEngine = audio;
  }
  void TearDown() override {
    if (video) engine->ReleaseVideo(video);
    audio->Release();
    delete audio;
    world.m_pAudioEngine = nullptr;
    DirectSoundSetOutput(DirectSoundOutput::Device);
    HeadlessEngineTest::TearDown();
  }

  // Runs the mixer for frames output frames and keeps what it played.
  void Mix(u32 frames) {
    const size_t at = heard.size();
    heard.resize(at + size_t{frames} * 2);
    ASSERT_EQ(DirectSoundMix(audio->m_block.pDevice, heard.data() + at, frames), DS_OK);
    mixed += frames;
  }
  // The loudest sample of the output window that starts at frame.
  int Peak(size_t frame) const {
    int peak = 0;
    const size_t end = std::min(heard.size(), (frame + kWindow) * 2);
    for (size_t i = frame * 2; i < end; ++i) peak = std::max(peak, std::abs(heard[i]));
    return peak;
  }
  std::array<u8, 3> Pixel() const {
    const u8* p = static_cast<C3DTextureNULL*>(video->m_pTexture)->Pixels();
    return {p[0], p[1], p[2]};
  }

  CAudioEngineDX81* audio = nullptr;
  C3DVideoOgg* video = nullptr;
  Bytes data;
  std::vector<i16> heard;  // stereo output since the sound started
  u64 mixed = 0;           // output frames mixed since the sound started
};

TEST_P(VideoSoundTest, PicturesFollowTheSoundPlayedToTheEnd) {
  const SoundCase& c = GetParam();
  VideoDesc d;
  d.frames = c.frames;
  d.channels = c.channels;
  d.seconds = c.seconds;
  d.colors.assign(std::begin(kYuv), std::end(kYuv));
  data = BuildOggVideo(d);
  ASSERT_FALSE(data.empty());
  video = static_cast<C3DVideoOgg*>(engine->CreateVideo(4, 0));
  ASSERT_EQ(video->MakeVideoFromAddress(data.data(), static_cast<u32>(data.size()), u"clip.ogg"), 0);
  ASSERT_NE(video->m_pAudioObject, nullptr);
  CAudioObject* sound = video->m_pAudioObject;

  const u32 pictureEndMs = c.frames * 1000 / kFps;
  const u32 limit = (pictureEndMs + 1000) * kRate / 1000 / c.mixPerFrame;
  for (u32 step = 0; step < limit; ++step) {
    video->Update();
    if (video->IsFinished()) break;
    ASSERT_TRUE(sound->IsPlaying()) << "step " << step;
    // The clock is exactly the time the mixer played, across the end of the ring too.
    const u32 clock = video->m_nVideoClock;
    ASSERT_EQ(clock, mixed * 1000 / kRate) << "step " << step;
    // The picture on show is the frame whose time span holds the clock.
    const u32 shown = (video->m_nVideoTime * kFps + 500) / 1000 - 1;
    ASSERT_LE(shown * 1000 / kFps, clock) << "step " << step;
    ASSERT_LE(clock, video->m_nVideoTime) << "step " << step;
    const std::array<u8, 3> pixel = Pixel();
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(pixel[k], kRgb[shown % 3][k], 12) << "step " << step;
    Mix(c.mixPerFrame);
  }

  // The video ends at the first game frame after its last picture's time has been played.
  ASSERT_TRUE(video->IsFinished());
  const u64 endMs = mixed * 1000 / kRate;
  EXPECT_GE(endMs, pictureEndMs);
  EXPECT_LT(endMs, pictureEndMs + c.mixPerFrame * 1000 / kRate + 1);
  EXPECT_FALSE(sound->IsPlaying());

  // The whole sound track was heard, its tail included, and silence after it: the ring never
  // plays its old seconds again.
  const size_t soundEnd = static_cast<size_t>(c.seconds * kRate);
  const size_t margin = 2048;
  for (size_t frame = 0; frame + kWindow <= mixed; frame += kWindow) {
    if (frame + kWindow + margin <= std::min<size_t>(soundEnd, mixed)) {
      ASSERT_GT(Peak(frame), 8000) << "frame " << frame;
    } else if (frame >= soundEnd + margin) {
      ASSERT_EQ(Peak(frame), 0) << "frame " << frame;
    }
  }
  // Stopped: nothing more plays.
  const size_t before = heard.size();
  Mix(kWindow);
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(),
                          [](i16 v) { return v == 0; }));
}

// 735 frames is a game frame at 60 per second; 4410 (100 ms) skips pictures. The six-second
// clips run past the end of the four-second ring; the tail of a 1.5 s track lies inside its
// second one-second block.
INSTANTIATE_TEST_SUITE_P(Clips, VideoSoundTest,
                         testing::Values(SoundCase{"mono_past_the_ring", 1, 180, 6.0f, 735},
                                         SoundCase{"stereo_short_tail", 2, 45, 1.5f, 4410},
                                         SoundCase{"track_shorter_than_pictures", 1, 180, 1.5f, 735}),
                         [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.what); });

}  // namespace
