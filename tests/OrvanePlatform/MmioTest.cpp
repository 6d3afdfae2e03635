/*
 * Tests the multimedia file functions on a RIFF image in memory and on a real temporary file. The
 * first test walks chunks by descending and ascending, each step starting from the position the
 * last one left. The second reads straight from the handle's buffer and then gives the advanced
 * pointers back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "OrvanePlatform/Mmio.h"

namespace {

// Writes a chunk header: the first four characters of id, then the size with its lowest byte
// first, so 1000 becomes E8 03 00 00.
void Put(std::vector<char>& out, const char* id, uint32_t size) {
  out.insert(out.end(), id, id + 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(size >> (8 * i)));
}

// Takes the block by reference, so the address handed over is that of the caller's vector and not
// of a temporary copy.
HMMIO OpenMemory(std::vector<char>& block) {
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = block.data();
  info.cchBuffer = static_cast<DWORD>(block.size());
  return mmioOpenW(nullptr, &info, MMIO_READ);
}

TEST(MmioTest, ChunkSearchSkipsPadBytesAndCutsSizesThatLie) {
  std::vector<char> file;
  Put(file, "RIFF", 0xFFFFFFF0u);  // far more than the file holds
  file.insert(file.end(), {'W', 'A', 'V', 'E'});
  Put(file, "LIST", 3);
  file.insert(file.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
  Put(file, "odd ", 1);
  file.insert(file.end(), {'x', 0});
  Put(file, "data", 1000);  // six bytes are there
  file.insert(file.end(), {1, 2, 3, 4, 5, 6});
  HMMIO h = OpenMemory(file);
  ASSERT_NE(h, nullptr);

  MMCKINFO riff{};
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
  EXPECT_EQ(riff.dwDataOffset, 8u);
  // The claimed size is cut to what follows the eight header bytes: the file has 48 bytes, so 40
  // remain.
  EXPECT_EQ(riff.cksize, file.size() - 8);

  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('o', 'd', 'd', ' ');
  ASSERT_EQ(mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(chunk.dwDataOffset, 32u);
  ASSERT_EQ(mmioAscend(h, &chunk, 0), MMSYSERR_NOERROR);
  // The chunk's single byte is at 32, so its end, 33, is rounded up to the even 34.
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 34);  // past the pad byte

  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  // The data starts at 42 of 48 bytes, so 1000 is cut to 6.
  EXPECT_EQ(chunk.cksize, 6u);
  char data[16] = {};
  EXPECT_EQ(mmioRead(h, data, 16), 6);
  EXPECT_EQ(data[5], 6);

  // Back to the first chunk after the form type, so the failed search has passed every chunk.
  mmioSeek(h, 12, SEEK_SET);
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  EXPECT_EQ(mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(mmioSeek(h, 1, SEEK_END), -1);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioClose(nullptr, 0), MMIOERR_INVALIDFILE);
}

TEST(MmioTest, DirectBufferReadsRefillUntilTheFileEnds) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("seekwell_mmio_test_" + std::to_string(getpid()) + ".bin");
  std::vector<char> content(20000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(content.data(), 1, content.size(), out);
  std::fclose(out);

  const std::string narrow = path.string();
  const std::u16string wide(narrow.begin(), narrow.end());
  HMMIO h = mmioOpenW(wide.c_str(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(mmioSeek(h, 100, SEEK_SET), 100);
  MMIOINFO info{};
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  std::vector<char> got;
  for (;;) {
    if (info.pchNext == info.pchEndRead) {
      ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
      // Still nothing to read after a refill means the end of the file.
      if (info.pchNext == info.pchEndRead) break;
    }
    got.push_back(*info.pchNext++);
  }
  // The loop moved only this copy's pchNext; handing it back lets the seek below report 20000.
  ASSERT_EQ(mmioSetInfo(h, &info, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(got, std::vector<char>(content.begin() + 100, content.end()));
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 20000);
  mmioClose(h, 0);
  // Tried while the file still exists, so the null comes from the write mode and not from a
  // missing file.
  EXPECT_EQ(mmioOpenW(wide.c_str(), nullptr, MMIO_WRITE), nullptr);  // reading only
  std::filesystem::remove(path);
  EXPECT_EQ(mmioOpenW(wide.c_str(), nullptr, MMIO_READ), nullptr);
}

}  // namespace
