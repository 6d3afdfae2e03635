/*
 * Tests the WAV writer, then the sound check on files made with it. The writer's tests read header
 * fields at fixed offsets and decode the samples as little-endian 16-bit values. The last test
 * writes sounds to a folder and compares CheckFile's line and verdict, for playable files and
 * refused ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SeekData/Check.h"
#include "SeekData/WavWriter.h"
#include "TestFolder.h"

namespace {

TEST(WavWriterTest, WritesACanonicalPcmFile) {
  WavDesc sound;
  sound.channels = 2;
  sound.rate = 8000;
  sound.seconds = 0.5f;
  const Bytes file = BuildWav(sound);
  // Half a second at 8000 Hz is 4000 frames of two 16-bit channels, 4 bytes each: 16000 bytes
  // after the 44-byte header.
  ASSERT_EQ(file.size(), 44u + 4000 * 4);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), BytesOf("RIFF"));
  // The RIFF size leaves out the tag and the size field itself, 8 bytes.
  EXPECT_EQ(PeekU32(file, 4), file.size() - 8);
  EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 16), BytesOf("WAVEfmt "));
  EXPECT_EQ(PeekU32(file, 16), 16u);
  EXPECT_EQ(PeekU32(file, 28), 32000u);  // bytes per second
  EXPECT_EQ(Bytes(file.begin() + 36, file.begin() + 40), BytesOf("data"));
  EXPECT_EQ(PeekU32(file, 40), 16000u);
  // A tone starts at zero; noise repeats with its seed.
  EXPECT_EQ(file[44], 0);
  sound.signal = WavSignal::Noise;
  EXPECT_EQ(BuildWavSamples(sound), BuildWavSamples(sound));
  sound.noiseSeed = 2;
  WavDesc other = sound;
  other.noiseSeed = 3;
  EXPECT_NE(BuildWavSamples(sound), BuildWavSamples(other));
}

// Thunder: a crack that rumbles away, low and never clipped past full scale.
TEST(WavWriterTest, ThunderRumblesAway) {
  WavDesc thunder;
  thunder.signal = WavSignal::Thunder;
  thunder.seconds = 2.0f;
  thunder.toneHz = 180.0f;
  thunder.amplitude = 0.8f;
  const Bytes samples = BuildWavSamples(thunder);
  ASSERT_EQ(samples.size(), 2u * 44100);
  // The loudness of each quarter second: it falls from the crack on.
  std::vector<double> loudness;
  for (size_t quarter = 0; quarter < 8; ++quarter) {
    double sum = 0.0;
    // A quarter second is 5512.5 samples at 22050 Hz; rounded down, the eight windows read 44096
    // of the 44100 samples and stay inside the buffer.
    for (size_t i = quarter * 5512; i < (quarter + 1) * 5512; ++i) {
      const i16 v = static_cast<i16>(samples[2 * i] | samples[2 * i + 1] << 8);
      sum += std::abs(static_cast<double>(v));
    }
    loudness.push_back(sum / 5512);
  }
  EXPECT_GT(loudness[0], 1000.0);
  for (size_t q = 1; q < loudness.size(); ++q) EXPECT_LT(loudness[q], loudness[q - 1]) << q;
  // Low: the sign changes far less often than white noise's every other sample.
  u32 crossings = 0;
  for (size_t i = 1; i < samples.size() / 2; ++i) {
    const i16 a = static_cast<i16>(samples[2 * i - 2] | samples[2 * i - 1] << 8);
    const i16 b = static_cast<i16>(samples[2 * i] | samples[2 * i + 1] << 8);
    // Adds 1 when the sign differs from the previous sample's; zero counts as positive.
    crossings += (a < 0) != (b < 0);
  }
  EXPECT_LT(crossings, 44100u / 6);
}

TEST(SoundCheckTest, SoundsAreReadAndOfferedToTheMixer) {
  TestFolder folder;
  WavDesc mono;
  mono.rate = 22050;
  WavDesc deep = mono;
  // The line expected for this file has the same 4410 data bytes as the 16-bit one, but at 3 bytes
  // a frame they make 1470 frames, hence 0.067 s instead of 0.100 s.
  deep.bits = 24;
  const struct {
    const char* file;
    Bytes bytes;
    bool ok;
    const char* line;
  } cases[] = {
      {"click.wav", BuildWav(mono), true, "sound: 1 channel(s), 22050 Hz, 16 bits, 4410 bytes, 0.100 s"},
      {"LOUD.WAV", BuildWav(mono), true, "sound: 1 channel(s), 22050 Hz, 16 bits, 4410 bytes, 0.100 s"},
      {"deep.wav", BuildWav(deep), false,
       "sound: error: format tag 1, 1 channel(s), 22050 Hz, 24 bits, 4410 bytes, 0.067 s: the mixer plays only PCM of "
       "8 or 16 bits, 1 or 2 channels, 100 to 200000 Hz"},
      {"empty.wav", BuildRiff("WAVE", {{"fmt ", BuildWavFormat(mono)}, {"data", {}}}), false,
       "sound: error: not a RIFF WAVE file with a \"fmt \" and a non-empty \"data\" chunk"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write(c.file, c.bytes);
    // Set to the wrong verdict first, so CheckFile has to write it.
    bool ok = !c.ok;
    EXPECT_EQ(CheckFile(path, &ok), path + ": " + c.line);
    EXPECT_EQ(ok, c.ok) << c.file;
  }
}

}  // namespace
