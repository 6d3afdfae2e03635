/*
 * Feeds the wave reader hand-built RIFF files, well formed and damaged, and compares the format
 * and data bytes it gives back with those put in. Each file is opened both from disk and from
 * memory, and both ways must agree. An open places the reader at the first data byte, Read moves
 * on from there and Reset returns to it; without a successful open both fail. OpenFromMemory is a
 * separate raw mode that parses nothing and so has no format.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "OrvaneAudio/WaveReader.h"
#include "OrvaneUtils/ResultCodes.h"
#include "SeekData/WavWriter.h"
#include "tools/TestFolder.h"

namespace {

// At 0.01 s the samples stay tiny, and 22050 Hz gives 220.5 frames, of which 220 are kept.
WavDesc Sound(u16 channels, u32 rate, u16 bits) {
  WavDesc sound;
  sound.channels = channels;
  sound.rate = rate;
  sound.bits = bits;
  sound.seconds = 0.01f;
  return sound;
}

const WavDesc kMono = Sound(1, 22050, 16);

// Precondition: n is at most data.size(), as nothing here checks it.
Bytes Prefix(const Bytes& data, size_t n) { return Bytes(data.begin(), data.begin() + n); }

// Appends raw bytes to a copy of a format chunk, to make one longer than its 16 fixed bytes.
Bytes FormatWith(const Bytes& fixed, std::initializer_list<u8> more) {
  Bytes out = fixed;
  out.insert(out.end(), more);
  return out;
}

// Builds a format chunk with any tag, stored low byte first. The size it declares (extra) and the
// bytes really added (extraPresent) are separate, so a case can promise more than it holds. The
// added bytes count up from 0, which lets a reader's copy be checked by index.
Bytes Tagged(u16 tag, u16 extra, size_t extraPresent) {
  Bytes format = BuildWavFormat(kMono);
  format[0] = static_cast<u8>(tag);
  format[1] = static_cast<u8>(tag >> 8);
  AppendU16(format, extra);
  for (size_t i = 0; i < extraPresent; ++i) AppendU8(format, static_cast<u8>(i));
  return format;
}

struct ReaderCase {
  const char* name;
  Bytes file;
  bool opens;
  Bytes data;      // the data bytes read, when it opens
  u16 formatTag;   // when it opens
  u16 extraBytes;  // cbSize when it opens
};

std::vector<ReaderCase> ReaderCases() {
  const Bytes samples = BuildWavSamples(kMono);  // 220 frames, 440 bytes
  const Bytes fmt = BuildWavFormat(kMono);
  // RIFX marks the big-endian variant of RIFF, which the reader must refuse though the rest of the
  // file is intact.
  Bytes riffx = BuildWav(kMono);
  riffx[3] = 'X';
  // A number after a chunk's bytes is the size its header claims. A claim beyond the file is cut
  // to what is there: 1000 claimed and 300 present gives 300, and 0xFFFFFFF0 must not wrap around.
  // The order of fmt and data does not matter, but both must exist and data must not be empty. In
  // the PCM case the bytes 7, 7 stand where cbSize would be, yet 0 is expected, because PCM has no
  // extra data. The odd LIST chunk checks that its padding byte is skipped.
  return {
      {"16-bit mono", BuildWav(kMono), true, samples, 1, 0},
      {"8-bit stereo", BuildWav(Sound(2, 44100, 8)), true, BuildWavSamples(Sound(2, 44100, 8)), 1, 0},
      {"fmt of 14 bytes", BuildRiff("WAVE", {{"fmt ", Prefix(fmt, 14)}, {"data", samples}}), false, {}, 0, 0},
      {"PCM fmt of 18 bytes", BuildRiff("WAVE", {{"fmt ", FormatWith(fmt, {7, 7})}, {"data", samples}}), true, samples,
       1, 0},
      {"odd LIST between fmt and data",
       BuildRiff("WAVE", {{"fmt ", fmt}, {"LIST", BytesOf("INFOabc")}, {"data", samples}}), true, samples, 1, 0},
      {"data before fmt", BuildRiff("WAVE", {{"data", samples}, {"fmt ", fmt}}), true, samples, 1, 0},
      {"empty data", BuildRiff("WAVE", {{"fmt ", fmt}, {"data", {}}}), false, {}, 0, 0},
      {"no data", BuildRiff("WAVE", {{"fmt ", fmt}}), false, {}, 0, 0},
      {"no fmt", BuildRiff("WAVE", {{"data", samples}}), false, {}, 0, 0},
      {"data longer than the file", BuildRiff("WAVE", {{"fmt ", fmt}, {"data", Prefix(samples, 300), 1000}}), true,
       Prefix(samples, 300), 1, 0},
      {"data size near 4 GiB", BuildRiff("WAVE", {{"fmt ", fmt}, {"data", samples, 0xFFFFFFF0}}), true, samples, 1, 0},
      {"tag 2 with 32 extra bytes", BuildRiff("WAVE", {{"fmt ", Tagged(2, 32, 32)}, {"data", samples}}), true, samples,
       2, 32},
      {"extra bytes past the fmt chunk",
       BuildRiff("WAVE", {{"fmt ", Tagged(2, 40, 32)}, {"data", samples}}),
       false,
       {},
       0,
       0},
      {"fmt cut in the file", Prefix(BuildWav(kMono), 30), false, {}, 0, 0},
      {"RIFX", riffx, false, {}, 0, 0},
      {"AVI form", BuildRiff("AVI ", {{"fmt ", fmt}, {"data", samples}}), false, {}, 0, 0},
      {"empty file", {}, false, {}, 0, 0},
  };
}

TEST(WaveReaderTest, OpensWhatTheGameCanReadAndRefusesTheRest) {
  TestFolder folder;
  for (const ReaderCase& c : ReaderCases()) {
    SCOPED_TRACE(c.name);
    folder.Write("sound.wav", c.file);
    for (bool fromBlock : {false, true}) {
      CWaveReader reader(nullptr);
      const i32 result = fromBlock ? reader.OpenFromBlock(c.file.data(), static_cast<u32>(c.file.size()))
                                   : reader.Open(folder.WidePath("sound.wav").c_str());
      // Any result from 0 up counts as opened; negative ones are failures.
      ASSERT_EQ(result >= 0, c.opens) << (fromBlock ? "memory" : "file");
      if (!c.opens) continue;
      ASSERT_NE(reader.GetFormat(), nullptr);
      EXPECT_EQ(reader.GetSize(), c.data.size());
      EXPECT_EQ(reader.GetFormat()->wFormatTag, c.formatTag);
      EXPECT_EQ(reader.GetFormat()->cbSize, c.extraBytes);
      if (c.extraBytes) {
        // Extra format bytes follow the 18 bytes of the fixed structure. The last of the 32 has
        // index 31 and holds 31, so the whole tail was copied.
        EXPECT_EQ(reinterpret_cast<const u8*>(reader.GetFormat())[18 + 31], 31);
      }
      // Reads start at the first sample, whatever stands before the data.
      Bytes data(c.data.size() + 10);
      u32 read = 0;
      ASSERT_EQ(reader.Read(data.data(), static_cast<u32>(data.size()), &read), ERR_OK);
      ASSERT_EQ(read, c.data.size());
      EXPECT_EQ(Prefix(data, read), c.data);
      // Reading at the end is no error either; it succeeds with a count of 0.
      ASSERT_EQ(reader.Read(data.data(), 10, &read), ERR_OK);
      EXPECT_EQ(read, 0u);
      reader.Close();
    }
  }
}

TEST(WaveReaderTest, ResetGoesBackToTheFirstDataByte) {
  // The LIST chunk moves the data away from its usual offset of 44, so a Reset that assumed a
  // fixed header size would return the wrong bytes.
  const Bytes file =
      BuildRiff("WAVE", {{"fmt ", BuildWavFormat(kMono)}, {"LIST", BytesOf("x")}, {"data", BuildWavSamples(kMono)}});
  CWaveReader reader(nullptr);
  ASSERT_EQ(reader.OpenFromBlock(file.data(), static_cast<u32>(file.size())), ERR_OK);
  Bytes first(200), again(440);
  u32 read = 0;
  ASSERT_EQ(reader.Read(first.data(), 200, &read), ERR_OK);
  ASSERT_EQ(reader.Reset(), ERR_OK);
  ASSERT_EQ(reader.Read(again.data(), 440, &read), ERR_OK);
  EXPECT_EQ(read, 440u);
  EXPECT_EQ(again, BuildWavSamples(kMono));
  // A missing target or a missing counter is refused in this mode.
  EXPECT_EQ(reader.Read(nullptr, 4, &read), ERR_FAILED);
  EXPECT_EQ(reader.Read(again.data(), 4, nullptr), ERR_FAILED);
}

TEST(WaveReaderTest, AFailedOpenCanBeRetriedAndClosingIsHarmless) {
  CWaveReader reader(nullptr);
  EXPECT_EQ(reader.Open(u"/nonexistent/sound.wav"), ERR_FAILED);
  EXPECT_EQ(reader.GetFormat(), nullptr);
  u32 read = 0;
  u8 byte = 0;
  EXPECT_EQ(reader.Read(&byte, 1, &read), ERR_FAILED);
  EXPECT_EQ(reader.Reset(), ERR_FAILED);
  const Bytes file = BuildWav(kMono);
  ASSERT_EQ(reader.OpenFromBlock(file.data(), static_cast<u32>(file.size())), ERR_OK);
  EXPECT_EQ(reader.Close(), ERR_OK);
  // Closing twice succeeds, so a caller need not track whether the reader is still open.
  EXPECT_EQ(reader.Close(), ERR_OK);
  EXPECT_EQ(reader.Reserved(nullptr), ERR_FAILED);
  // Deleting a reader that is still open closes it (nothing leaks).
  auto* open = new CWaveReader(nullptr);
  ASSERT_EQ(open->OpenFromBlock(file.data(), static_cast<u32>(file.size())), ERR_OK);
  delete open;
}

TEST(WaveReaderTest, RawMemoryModeDeliversTheBlockAsItIs) {
  const u8 block[5] = {1, 2, 3, 4, 5};
  CWaveReader reader(nullptr);
  ASSERT_EQ(reader.OpenFromMemory(block, 5, 0), ERR_OK);
  EXPECT_EQ(reader.GetFormat(), nullptr);
  u8 out[8] = {};
  u32 read = 0;
  ASSERT_EQ(reader.Read(out, 3, &read), ERR_OK);
  EXPECT_EQ(read, 3u);
  // Reads go on where the last one ended: after 3 of the 5 bytes only 2 are left, whatever is
  // asked for.
  ASSERT_EQ(reader.Read(out + 3, 8, &read), ERR_OK);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(std::memcmp(out, block, 5), 0);
  ASSERT_EQ(reader.Reset(), ERR_OK);
  // The counter may be left out in raw mode, unlike in a parsed wave.
  ASSERT_EQ(reader.Read(out, 1, nullptr), ERR_OK);
  CWaveReader empty(nullptr);
  // An empty block can be opened, but reading from it fails, where a parsed wave at its end
  // succeeds with 0 bytes.
  ASSERT_EQ(empty.OpenFromMemory(nullptr, 0, 0), ERR_OK);
  EXPECT_EQ(empty.Read(out, 1, &read), ERR_FAILED);
}

}  // namespace
