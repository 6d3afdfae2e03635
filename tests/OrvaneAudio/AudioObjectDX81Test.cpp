/*
 * Checks what a DX81 sound does to its DirectSound buffer, by reading the buffer back or by mixing
 * an exact number of frames. Sounds come either whole from a wave file, memory or a packer, or as
 * a stream whose ring is filled by UpdateAudioFromRaw after MakeAudioFromRaw has created it.
 * Positions are set and kept in bytes but reported in milliseconds, so the expected numbers depend
 * on each sound's rate, channels and sample size. Time passes only through Mix, which makes
 * positions exact; the tests count 44100 output frames as one second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "AudioFixture.h"
#include "OrvaneAudio/AudioObjectDX81.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/WavWriter.h"
#include "tools/TestFolder.h"

namespace {

// The helpers read the DirectSound buffer itself, so a value the sound merely remembers cannot
// pass for one that reached the mixer. They need a sound that is loaded, since they use m_pBuffer
// unchecked.
class AudioObjectDX81Test : public AudioFixture {
 protected:
  static LONG Volume(CAudioObjectDX81* sound) {
    // Buffer volumes end at 0, so a 1 left here shows that GetVolume wrote nothing.
    LONG volume = 1;
    sound->m_pBuffer->GetVolume(&volume);
    return volume;
  }
  static LONG Pan(CAudioObjectDX81* sound) {
    LONG pan = 1;
    sound->m_pBuffer->GetPan(&pan);
    return pan;
  }
  static DWORD Hertz(CAudioObjectDX81* sound) {
    DWORD hertz = 0;
    sound->m_pBuffer->GetFrequency(&hertz);
    return hertz;
  }
  static DWORD RingBytes(CAudioObjectDX81* sound) {
    DSBCAPS caps{};
    // DirectSound reads dwSize to learn which structure it was given, so it must be set before the
    // call.
    caps.dwSize = sizeof(caps);
    sound->m_pBuffer->GetCaps(&caps);
    return caps.dwBufferBytes;
  }
  static Bytes Contents(CAudioObjectDX81* sound) {
    void* part = nullptr;
    DWORD bytes = 0;
    // With DSBLOCK_ENTIREBUFFER the byte count passed in is ignored, and a lock from offset 0 over
    // the whole buffer has no wrapped second part, hence the null pointers.
    EXPECT_EQ(sound->m_pBuffer->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    Bytes out(static_cast<u8*>(part), static_cast<u8*>(part) + bytes);
    // The copy is made first because the locked pointer is valid only until Unlock. Zero bytes are
    // reported as written, as the contents were only read.
    sound->m_pBuffer->Unlock(part, 0, nullptr, 0);
    return out;
  }
  // A loaded 16-bit mono tone.
  CAudioObjectDX81* Tone(u32 creationFlags = 0, u32 playFlags = 0, f32 seconds = 0.1f) {
    // The default 0.1 s is 4410 frames of 2 bytes, 8820 bytes in all; the position tests below
    // count on that length.
    WavDesc sound;
    sound.rate = 44100;
    sound.seconds = seconds;
    m_file = BuildWav(sound);
    CAudioObjectDX81* object = Create(creationFlags, playFlags);
    EXPECT_EQ(object->MakeAudioFromAddress(m_file.data(), static_cast<u32>(m_file.size()), u"tone.wav"), ERR_OK);
    return object;
  }

  // Keeps the wave file of the latest Tone in memory until the test ends or another Tone replaces
  // it.
  Bytes m_file;
};

TEST_F(AudioObjectDX81Test, VolumeFollowsTheEasingCurveAndPlayKeepsIt) {
  struct Case {
    f32 volume, kept;
    LONG hundredths;
  };
  // Volumes are clamped to 0..1 and NaN counts as 0. The buffer takes hundredths of a decibel from
  // -10000 (silence) to 0 (full), and the curve is far from linear: 0.5 gives -312, where a
  // straight line would give -5000.
  const Case cases[] = {{0.5f, 0.5f, -312},    {2.0f, 1.0f, 0},
                        {-1.0f, 0.0f, -10000}, {1.0f, 1.0f, 0},
                        {0.0f, 0.0f, -10000},  {std::numeric_limits<f32>::quiet_NaN(), 0.0f, -10000}};
  CAudioObjectDX81* sound = Tone();
  EXPECT_EQ(sound->GetVolume(), 1.0f);
  EXPECT_EQ(Volume(sound), 0);
  for (const Case& c : cases) {
    ASSERT_EQ(sound->SetVolume(c.volume), ERR_OK);
    EXPECT_EQ(Volume(sound), c.hundredths) << c.volume;
    EXPECT_EQ(sound->GetVolume(), c.kept) << c.volume;
    // Playing again and again leaves the volume where it was set.
    sound->Play();
    sound->Play();
    EXPECT_EQ(Volume(sound), c.hundredths) << c.volume;
    EXPECT_EQ(sound->GetVolume(), c.kept) << c.volume;
  }
}

TEST_F(AudioObjectDX81Test, PanAndFrequencyMapOntoTheBuffer) {
  CAudioObjectDX81* sound = Tone();
  // Pan is clamped to -1..1 and scaled by 10000, so -0.25 becomes -2500, while 1.5 and -7 stop at
  // the ends.
  const struct {
    f32 pan;
    LONG hundredths;
  } pans[] = {{1.5f, 10000}, {-0.25f, -2500}, {0.0f, 0}, {-7.0f, -10000}};
  for (const auto& c : pans) {
    ASSERT_EQ(sound->SetPan(c.pan), ERR_OK);
    EXPECT_EQ(Pan(sound), c.hundredths) << c.pan;
  }
  sound->SetPan(-0.25f);
  EXPECT_FLOAT_EQ(sound->GetPan(), -0.25f);
  sound->Set3DPosition(0.5f, 9.0f, 9.0f);  // a 2D sound pans by x
  EXPECT_EQ(Pan(sound), 5000);

  ASSERT_EQ(sound->SetFrequency(0.5f), ERR_OK);
  EXPECT_EQ(Hertz(sound), 22050u);
  // Written as a product with the reciprocal, because the comparison is exact and the rounding of
  // another form could differ in the last bit.
  EXPECT_EQ(sound->GetFrequency(), 22050.0f * (1.0f / 44100.0f));
  // The factor multiplies the sound's own 44100 Hz: 5.0 would ask for 220500 Hz, above
  // DirectSound's maximum, and 0.001 for 44 Hz, below its minimum of 100. A refused value must
  // leave the earlier 22050 Hz in force.
  for (f32 refused : {5.0f, -1.0f, 0.001f, std::numeric_limits<f32>::quiet_NaN()}) {
    EXPECT_EQ(sound->SetFrequency(refused), ERR_FAILED) << refused;
  }
  EXPECT_EQ(Hertz(sound), 22050u);

  CAudioObjectDX81* positional = Create(AUDIO_3D);
  WavDesc mono;
  const Bytes file = BuildWav(mono);
  ASSERT_EQ(positional->MakeAudioFromAddress(file.data(), static_cast<u32>(file.size()), nullptr), ERR_OK);
  // The call is accepted and ignored: success is returned, but the pan stays 0.
  EXPECT_EQ(positional->SetPan(1.0f), ERR_OK);  // no pan on a 3D sound
  EXPECT_EQ(positional->GetPan(), 0.0f);
}

// A stream is never positional, whatever its creation flags: it pans like any 2D sound.
TEST_F(AudioObjectDX81Test, EveryStreamPansWhateverItsCreationFlags) {
  for (u32 flags : {0u, u32{AUDIO_3D}, u32{AUDIO_3D | AUDIO_SHARED}}) {
    CAudioObjectDX81* stream = Create(flags);
    ASSERT_EQ(stream->MakeAudioFromRaw(1, 22050, 0, nullptr, nullptr), ERR_OK) << flags;
    EXPECT_EQ(stream->m_p3DBuffer, nullptr) << flags;
    ASSERT_EQ(stream->SetPan(-0.5f), ERR_OK) << flags;
    EXPECT_EQ(Pan(stream), -5000) << flags;
    EXPECT_FLOAT_EQ(stream->GetPan(), -0.5f) << flags;
    stream->Set3DPosition(0.75f, 0.0f, 0.0f);
    EXPECT_EQ(Pan(stream), 7500) << flags;
  }
}

TEST_F(AudioObjectDX81Test, StreamWritesWrapAroundTheFourSecondRing) {
  CAudioObjectDX81* stream = Create(AUDIO_SHARED);
  ASSERT_EQ(stream->MakeAudioFromRaw(2, 44100, 44100, nullptr, u"video/intro.ogg"), ERR_OK);
  EXPECT_EQ(UtilsStrEqualW(stream->m_szName, u"intro.ogg"), 0);
  // 4 seconds × 44100 frames × 2 channels × 2 bytes = 705600.
  EXPECT_EQ(RingBytes(stream), 705600u);
  EXPECT_EQ(stream->GetStreamSeconds(), 4u);
  EXPECT_EQ(Volume(stream), 0);

  std::vector<i16> a(2000, 111), b(2000, 222), c(2000, 333);
  // Puts the write position 4000 bytes before the end, exactly the size of one block of 1000
  // stereo 16-bit frames.
  stream->m_nWritePosition = 701600;
  ASSERT_EQ(stream->UpdateAudioFromRaw(2, 44100, 1000, a.data()), ERR_OK);
  // A block that ends exactly at the end leaves the position there; it goes round to 0 only with
  // the next write, which then ends at 4000.
  EXPECT_EQ(stream->m_nWritePosition, 705600u);
  ASSERT_EQ(stream->UpdateAudioFromRaw(2, 44100, 1000, b.data()), ERR_OK);
  EXPECT_EQ(stream->m_nWritePosition, 4000u);
  Bytes ring = Contents(stream);
  i16 sample = 0;
  std::memcpy(&sample, &ring[701600], 2);
  EXPECT_EQ(sample, 111);
  std::memcpy(&sample, &ring[705598], 2);
  EXPECT_EQ(sample, 111);
  std::memcpy(&sample, &ring[0], 2);
  EXPECT_EQ(sample, 222);
  std::memcpy(&sample, &ring[3998], 2);
  EXPECT_EQ(sample, 222);

  // Only 1600 bytes are left before the end, so the block is split: 1600 bytes go there and the
  // other 2400 to the start. The sample at 2398 is thus the last new one, and 2400 still holds the
  // block written before.
  stream->m_nWritePosition = 704000;
  ASSERT_EQ(stream->UpdateAudioFromRaw(2, 44100, 1000, c.data()), ERR_OK);
  EXPECT_EQ(stream->m_nWritePosition, 2400u);
  ring = Contents(stream);
  std::memcpy(&sample, &ring[704000], 2);
  EXPECT_EQ(sample, 333);
  std::memcpy(&sample, &ring[2398], 2);
  EXPECT_EQ(sample, 333);
  std::memcpy(&sample, &ring[2400], 2);
  EXPECT_EQ(sample, 222);
}

TEST_F(AudioObjectDX81Test, StreamWritesThatDoNotFitAreRefused) {
  CAudioObjectDX81* stream = Create();
  // One frame more than the ring holds (4 × 44100 = 176400), so that the refused case still points
  // at enough data.
  std::vector<i16> data(2 * 176401, 1);
  EXPECT_EQ(stream->UpdateAudioFromRaw(2, 44100, 10, data.data()), ERR_FAILED);  // no stream yet
  ASSERT_EQ(stream->MakeAudioFromRaw(2, 44100, 0, nullptr, nullptr), ERR_OK);
  // Channels and rate must match those the stream was made with, and a block may fill the whole
  // ring but not exceed it. An empty block is accepted, a missing one is not.
  const struct {
    u32 channels, rate, frames;
    bool withData;
    i32 expected;
  } cases[] = {
      {2, 44100, 10, false, ERR_FAILED}, {1, 44100, 10, true, ERR_FAILED},
      {2, 22050, 10, true, ERR_FAILED},  {2, 44100, 176401, true, ERR_FAILED},  // more than the ring
      {2, 44100, 176400, true, ERR_OK},  {2, 44100, 0, true, ERR_OK},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stream->UpdateAudioFromRaw(c.channels, c.rate, c.frames, c.withData ? data.data() : nullptr), c.expected)
        << c.channels << " ch, " << c.rate << " Hz, " << c.frames << " frames";
  }
  for (u32 refused : {0u, 3u}) EXPECT_EQ(Create()->MakeAudioFromRaw(refused, 44100, 0, nullptr, nullptr), ERR_FAILED);
  // Four seconds at this rate need far more bytes than 32 bits can count, so the stream must be
  // refused and not made with a wrapped size.
  EXPECT_EQ(Create()->MakeAudioFromRaw(2, 0xFFFFFFFFu, 0, nullptr, nullptr), ERR_FAILED);
}

TEST_F(AudioObjectDX81Test, ThePlayedTimeIsTheVideoClock) {
  CAudioObjectDX81* stream = Create(AUDIO_SHARED);
  ASSERT_EQ(stream->MakeAudioFromRaw(2, 44100, 44100, nullptr, nullptr), ERR_OK);
  std::vector<i16> second(2 * 44100);
  // A ramp that repeats after 2000 samples, so a lost, doubled or shifted frame shows up when the
  // mix is compared with it sample by sample.
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<i16>(i % 2000);
  ASSERT_EQ(stream->UpdateAudioFromRaw(2, 44100, 44100, second.data()), ERR_OK);
  ASSERT_EQ(stream->Play(), ERR_OK);
  EXPECT_FALSE(stream->IsLooping());
  u32 clock = 0;
  std::vector<i16> heard;
  for (int frame = 0; frame < 30; ++frame) {
    const std::vector<i16> mix = Mix(1470);  // one frame of a 30 fps video
    heard.insert(heard.end(), mix.begin(), mix.end());
    clock += stream->GetPlayedMs();
  }
  // Each step lasts 33.33 ms. Had every call dropped its fraction, 30 calls would add up to 990,
  // so the remainder must carry over from call to call.
  EXPECT_EQ(clock, 1000u);
  EXPECT_EQ(heard, second);

  // Across the end of the ring: from 3900 ms back to 100 ms is 200 ms.
  ASSERT_EQ(stream->SetPosition(687960), ERR_OK);
  EXPECT_EQ(stream->GetPositionMs(), 3900u);
  // GetPlayedMs answers the time since its previous call, so this one takes 3900 ms as the new
  // starting point. The next gets 100 - 3900, which is negative, and one ring length of 4000 ms
  // brings it to 200.
  stream->GetPlayedMs();
  ASSERT_EQ(stream->SetPosition(17640), ERR_OK);
  EXPECT_EQ(stream->GetPlayedMs(), 200u);
}

TEST_F(AudioObjectDX81Test, SoundsLoadAlikeFromFileMemoryAndPacker) {
  TestFolder folder;
  WavDesc desc;
  desc.channels = 2;
  desc.bits = 8;
  desc.rate = 11025;
  desc.signal = WavSignal::Noise;
  const Bytes file = BuildWav(desc);
  const Bytes samples = BuildWavSamples(desc);
  folder.Write("sounds/noise.wav", file);
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"sounds/noise.wav", file}, {"other.bin", BytesOf("xyz")}}, &pak));
  folder.Write("data.pak", pak);
  ResPacker packer{};
  ASSERT_EQ(OpenResPacker(&packer, folder.WidePath("data.pak").c_str(), 0), 0);

  enum Source { File, Memory, Packer };
  for (Source source : {File, Memory, Packer}) {
    SCOPED_TRACE(source);
    CAudioObjectDX81* sound = Create(0, AUDIO_PLAY_LOOP);
    i32 result = ERR_FAILED;
    if (source == File) result = sound->LoadAudioFromFile(folder.WidePath("sounds/noise.wav").c_str(), false);
    if (source == Memory)
      result = sound->MakeAudioFromAddress(file.data(), static_cast<u32>(file.size()), u"a/noise.wav");
    if (source == Packer) {
      // The entry has to be opened first, as LoadAudioFromPacker gets only the packer and no name.
      ASSERT_EQ(OpenResPackerEntry(u"sounds/noise.wav", &packer), 0);
      result = sound->LoadAudioFromPacker(&packer);
    }
    ASSERT_EQ(result, ERR_OK);
    EXPECT_TRUE(sound->IsLoaded());
    // A file or memory sound keeps just the last part of its path, while a packer sound keeps the
    // whole entry name.
    EXPECT_EQ(UtilsStrEqualW(sound->m_szName, source == Packer ? u"sounds/noise.wav" : u"noise.wav"), 0);
    EXPECT_EQ(Contents(sound), samples);
    EXPECT_TRUE(sound->IsLooping());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(Volume(sound), 0);
    EXPECT_EQ(Pan(sound), 0);
    EXPECT_EQ(Hertz(sound), 11025u);
    // Played through once, it goes round again.
    ASSERT_EQ(sound->Play(), ERR_OK);
    // A frame is 2 bytes here (8-bit stereo), and each lasts 4 output frames because 11025 Hz is a
    // quarter of 44100. The 10 extra frames carry the mix past the end, where a sound without
    // looping would have stopped.
    Mix(static_cast<u32>(samples.size() / 2) * 4 + 10);
    EXPECT_TRUE(sound->IsPlaying());
    sound->Stop();
  }
  CloseResPacker(&packer);
}

TEST_F(AudioObjectDX81Test, SoundsTheMixerCannotPlayLeaveNothingLoaded) {
  TestFolder folder;
  WavDesc stereo;
  stereo.channels = 2;
  WavDesc deep;
  deep.bits = 24;
  // Each case is tried from a file and then from memory on the same object, so a failed load must
  // leave the object fit for another try.
  const struct {
    const char* name;
    Bytes file;
    u32 creationFlags;
  } cases[] = {
      {"not a sound", BytesOf("RIFF...."), 0},
      {"24 bits", BuildWav(deep), 0},
      {"stereo in 3D", BuildWav(stereo), AUDIO_3D},
      {"compressed",
       BuildRiff("WAVE", {{"fmt ",
                           [] {
                             Bytes f = BuildWavFormat(WavDesc{});
                             // Sets the low byte of the format tag to 2, which is not plain PCM
                             // (1); the two zero bytes appended next are the size of the extra
                             // format data.
                             f[0] = 2;
                             AppendU16(f, 0);
                             return f;
                           }()},
                          {"data", BuildWavSamples(WavDesc{})}}),
       0},
  };
  for (const auto& c : cases) {
    folder.Write("bad.wav", c.file);
    CAudioObjectDX81* sound = Create(c.creationFlags);
    EXPECT_EQ(sound->LoadAudioFromFile(folder.WidePath("bad.wav").c_str(), false), ERR_FAILED) << c.name;
    EXPECT_FALSE(sound->IsLoaded()) << c.name;
    EXPECT_EQ(sound->MakeAudioFromAddress(c.file.data(), static_cast<u32>(c.file.size()), nullptr), ERR_FAILED)
        << c.name;
    EXPECT_FALSE(sound->IsLoaded()) << c.name;
    EXPECT_EQ(sound->Play(), ERR_OK);  // plays silently
  }
  CAudioObjectDX81* sound = Create();
  EXPECT_EQ(sound->LoadAudioFromFile(folder.WidePath("missing.wav").c_str(), false), ERR_FAILED);
  EXPECT_EQ(sound->MakeAudioFromAddress(nullptr, 100, nullptr), ERR_FAILED);
  EXPECT_EQ(sound->LoadAudioFromPacker(nullptr), ERR_FAILED);
  EXPECT_FALSE(sound->IsLoaded());
  // Every playing operation answers its neutral value without a sound.
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_FALSE(sound->IsLooping());
  EXPECT_EQ(sound->GetPlayedMs(), 0u);
  EXPECT_EQ(sound->GetPositionMs(), 0u);
  // Unlike a loaded sound, which starts at 1, a sound without a buffer reports volume 0.
  EXPECT_EQ(sound->GetVolume(), 0.0f);
  EXPECT_EQ(sound->Stop(), ERR_OK);
}

TEST_F(AudioObjectDX81Test, APositionalSoundIsHeadRelative) {
  WavDesc mono;
  mono.bits = 8;
  mono.signal = WavSignal::Silence;
  Bytes file = BuildWav(mono);
  // The samples start at byte 44: 12 bytes of RIFF header, 24 of fmt chunk and 8 of data chunk
  // header. In 8-bit audio 0x80 is silence, so 0xC0 is a constant level of 0x40 above it.
  std::fill(file.begin() + 44, file.end(), 0xC0);
  CAudioObjectDX81* sound = Create(AUDIO_3D);
  ASSERT_EQ(sound->MakeAudioFromAddress(file.data(), static_cast<u32>(file.size()), nullptr), ERR_OK);
  ASSERT_NE(sound->m_p3DBuffer, nullptr);
  EXPECT_EQ(sound->m_3DParameters.dwMode, DS3DMODE_HEADRELATIVE);
  ASSERT_EQ(sound->Set3DPosition(2.0f, 0.0f, 0.0f), ERR_OK);
  ASSERT_EQ(sound->Set3DVelocity(1.0f, 0.0f, 0.0f), ERR_OK);
  DS3DBUFFER parameters{};
  parameters.dwSize = sizeof(parameters);
  // The new values can be read back at once because the engine applies 3D changes with
  // DS3D_IMMEDIATE.
  sound->m_p3DBuffer->GetAllParameters(&parameters);
  EXPECT_EQ(parameters.vPosition.x, 2.0f);
  EXPECT_EQ(parameters.vVelocity.x, 1.0f);
  ASSERT_EQ(sound->Play(), ERR_OK);
  const std::vector<i16> mix = Mix(1);
  EXPECT_EQ(mix[0], 0);
  // The source is straight to the right of the head, so the left channel is silent and the right
  // has the full level, 0x40 widened to 16 bits. The distance of 2 takes nothing off, since the
  // listener has no rolloff.
  EXPECT_EQ(mix[1], 0x40 * 256);
}

TEST_F(AudioObjectDX81Test, PauseThenPlayStartsOverAndStopRewinds) {
  CAudioObjectDX81* sound = Tone();
  ASSERT_EQ(sound->Play(), ERR_OK);
  // Half of the 4410 frames, which is 50 ms.
  Mix(2205);
  EXPECT_EQ(sound->GetPositionMs(), 50u);
  ASSERT_EQ(sound->Pause(), ERR_OK);
  EXPECT_FALSE(sound->IsPlaying());
  Mix(100);
  EXPECT_EQ(sound->GetPositionMs(), 50u);
  ASSERT_EQ(sound->Play(), ERR_OK);
  EXPECT_TRUE(sound->IsPlaying());
  // Pause holds the position at 50 ms, but Play does not resume from it: it starts again from 0.
  EXPECT_EQ(sound->GetPositionMs(), 0u);
  Mix(441);
  ASSERT_EQ(sound->Stop(), ERR_OK);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(sound->GetPositionMs(), 0u);
  // The position is in bytes and this tone has only 8820 of them.
  EXPECT_EQ(sound->SetPosition(100000), ERR_FAILED);  // past the end of the sound
}

TEST_F(AudioObjectDX81Test, LoopingChangedWhilePlayingGoesOnFromWhereItIs) {
  CAudioObjectDX81* sound = Tone();
  ASSERT_EQ(sound->Play(), ERR_OK);
  Mix(2205);
  ASSERT_EQ(sound->SetLooping(true), ERR_OK);
  EXPECT_TRUE(sound->IsLooping());
  EXPECT_EQ(sound->GetPositionMs(), 50u);
  Mix(4410);  // past the end: round again
  EXPECT_TRUE(sound->IsPlaying());
  // One full length of 100 ms was mixed from 50 ms on, so the sound is back at 50 ms in its second
  // round.
  EXPECT_EQ(sound->GetPositionMs(), 50u);
  ASSERT_EQ(sound->SetLooping(false), ERR_OK);
  // Mixes exactly the half that is left, after which the sound must stop and not go round again.
  Mix(2205);
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(AudioObjectDX81Test, PositionsOfEightBitSoundsCountTheirOwnBytes) {
  WavDesc desc;
  desc.bits = 8;
  desc.rate = 8000;
  desc.seconds = 1.0f;
  const Bytes file = BuildWav(desc);
  CAudioObjectDX81* sound = Create();
  ASSERT_EQ(sound->MakeAudioFromAddress(file.data(), static_cast<u32>(file.size()), nullptr), ERR_OK);
  // One byte is one frame here, so 4000 bytes at 8000 Hz are 500 ms; counting 2 bytes per frame
  // would give 250.
  ASSERT_EQ(sound->SetPosition(4000), ERR_OK);
  EXPECT_EQ(sound->GetPositionMs(), 500u);
}

TEST_F(AudioObjectDX81Test, ALostRingIsRestoredBeforeWritingOrGivenUp) {
  CAudioObjectDX81* stream = Create();
  ASSERT_EQ(stream->MakeAudioFromRaw(1, 22050, 0, nullptr, nullptr), ERR_OK);
  std::vector<i16> block(100, 7);
  DirectSoundLoseBuffer(stream->m_pBuffer, 3, DSERR_BUFFERLOST);
  // The waits run on the fake clock, so the retries can be timed exactly and take no real time.
  const int64_t before = PlatformFake::NowNs();
  EXPECT_EQ(stream->UpdateAudioFromRaw(1, 22050, 100, block.data()), ERR_OK);
  EXPECT_EQ(PlatformFake::NowNs() - before, 30'000'000);  // 10 ms after each "lost" answer
  // The first byte is the low half of the first 16-bit sample, so the data did arrive once the
  // buffer was restored.
  EXPECT_EQ(Contents(stream)[0], 7);

  // An error other than a lost buffer, repeated far longer than before, must end in a failure and
  // not in endless waiting.
  DirectSoundLoseBuffer(stream->m_pBuffer, 1000, DSERR_GENERIC);
  EXPECT_EQ(stream->UpdateAudioFromRaw(1, 22050, 100, block.data()), ERR_FAILED);
}

}  // namespace
