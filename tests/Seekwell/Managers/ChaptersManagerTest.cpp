// The chapters block of a saved game: written from the current chapter (or the profile's when
// none is chosen yet) and checked against the construction's chapter table on reading.
#include <gtest/gtest.h>

#include <vector>

#include "Managers/ChaptersManager.h"
#include "Seekwell/ChunkFile.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

constexpr u32 kProfileChunk = 10002;

class ChaptersBlockTest : public ::testing::Test {
 protected:
  // A table of `count` chapters with ids 100, 101 ... opening levels 0, 1 ...
  void MakeTable(u32 count) {
    // The table is the count, then an id and a level for each chapter: 3 chapters give {3, 100, 0,
    // 101, 1, 102, 2}, 28 bytes.
    std::vector<u32> words{count};
    for (u32 i = 0; i < count; ++i) {
      words.push_back(100 + i);
      words.push_back(i);
    }
    CUtilsStreamStatic stream(UTILS_STREAM_READ, reinterpret_cast<u8*>(words.data()), 4 * static_cast<u32>(words.size()),
                              nullptr);
    ASSERT_EQ(stream.Open(), 0);
    ASSERT_EQ(chapters.LoadFromConstruction(&stream), 0);
  }

  CSharedInfos shared{};
  CChaptersManager chapters{&shared};
};

TEST_F(ChaptersBlockTest, WritesCountCurrentAndItsId) {
  MakeTable(3);
  chapters.m_nCurrentChapter = 2;
  EXPECT_EQ(SavedState(chapters, kProfileChunk), std::vector<u8>({3, 0, 0, 0, 2, 0, 0, 0, 102, 0, 0, 0}));

}

TEST_F(ChaptersBlockTest, ChapterWhenNoneIsChosen) {
  MakeTable(3);
  chapters.m_nCurrentChapter = CHAPTER_NONE;
  CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
  ASSERT_EQ(stream.Open(), 0);
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.CreateChunk(kProfileChunk, nullptr);
  // The optional last argument stands in for a missing current chapter. Left out, or 3 in a table
  // of 3, the save fails before writing anything, so the 12 bytes found later are the three words
  // of one save.
  EXPECT_EQ(chapters.SaveState(&tree, chunk), ERR_FAILED);
  EXPECT_EQ(chapters.SaveState(&tree, chunk, 3), ERR_FAILED);
  EXPECT_EQ(chunk->GetDataLength(), 0u);
  EXPECT_EQ(chapters.SaveState(&tree, chunk, 1), 0);
  EXPECT_EQ(chunk->GetDataLength(), 12u);

  CChaptersManager empty(&shared);
  EXPECT_EQ(empty.SaveState(&tree, chunk, 0), ERR_FAILED);
}

TEST_F(ChaptersBlockTest, ReadingChecksTheBlockAgainstTheTable) {
  MakeTable(6);
  struct Case {
    const char* what;
    std::vector<u32> words;
    i32 result;
  };
  // The words are the chapter count, the current chapter and its id. Chapter 2 has id 102 here, so
  // 7 gives the special result; a wrong count or a chapter above 5 is a plain failure.
  const Case cases[] = {
      {"fits", {6, 4, 104}, 0},
      {"another construction's chapter 2", {6, 2, 7}, static_cast<i32>(0x80020003u)},
      {"written with 5 chapters", {5, 2, 102}, ERR_FAILED},
      {"current chapter beyond the table", {6, 6, 106}, ERR_FAILED},
      {"current chapter none", {6, CHAPTER_NONE, 0}, ERR_FAILED},
      {"short", {6, 4}, ERR_FAILED},
  };
  for (const Case& c : cases) {
    chapters.m_nCurrentChapter = 1;
    ChunkFile file(kProfileChunk, c.words);
    EXPECT_EQ(chapters.LoadState(file.chunk), c.result) << c.what;
    // LoadState only checks: even the fitting block, saved at chapter 4, leaves the current
    // chapter at 1.
    EXPECT_EQ(chapters.m_nCurrentChapter, 1u) << c.what;
  }
  // Set by the second case and not overwritten by the plain failures after it.
  EXPECT_EQ(shared.m_nLastError, 0x80020003u);
}

TEST_F(ChaptersBlockTest, ChapterTooHighForTheMarkIsPlainDamage) {
  MakeTable(0x8001);
  // Chapter 0x8000 is the last of 0x8001, so only its id is wrong: 5 instead of 100 + 32768 =
  // 32868.
  ChunkFile file(kProfileChunk, std::vector<u32>{0x8001, 0x8000, 5});
  EXPECT_EQ(chapters.LoadState(file.chunk), ERR_FAILED);
}

}  // namespace
