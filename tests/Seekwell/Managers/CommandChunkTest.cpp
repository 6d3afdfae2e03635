// The command table and the command lists in the player's profile: byte layouts, round trips
// and damaged chunks, which are refused without touching the live state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

constexpr u8 kChunkMemoryFlags = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

// The data words that SaveState writes, followed by the owner's trailing words.
template <class T>
std::vector<u32> SavedWords(T& saver, const std::vector<u32>& trailing = {}) {
  CUtilsStreamStatic stream(kChunkMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.CreateChunk(COMMAND_MANAGER_CHUNK, nullptr);
  EXPECT_EQ(saver.SaveState(&tree, chunk), 0);
  // Goes into the same chunk right behind the saver's own data, so a test can check that loading
  // stops where the record ends.
  if (!trailing.empty()) chunk->Write(trailing.data(), sizeof(u32), static_cast<u32>(trailing.size()));
  EXPECT_TRUE(tree.Write());
  // The block starts with the chunk header; skipping it leaves only the data, which is what
  // ChunkFile takes to build a chunk for loading.
  std::vector<u32> words((stream.GetSize() - UTILS_CHUNK_HEADER_SIZE) / sizeof(u32));
  std::memcpy(words.data(), stream.GetBlock() + UTILS_CHUNK_HEADER_SIZE, words.size() * sizeof(u32));
  return words;
}

// Uses the word order of the saved table, so the result compares directly with SavedWords. Freed
// records are included, since they keep their place and their old fields.
std::vector<u32> Records(const CCommandManager& m) {
  std::vector<u32> words{m.m_nNextSerial, m.m_nLastAdded, m.m_nRecords};
  for (u32 i = 0; i < m.m_nRecords; ++i) {
    const CommandRecord& r = m.m_pRecords[i];
    words.insert(words.end(), {r.serial, r.objectIndex, r.waitId, r.kind, r.subKind});
  }
  return words;
}

// Gives the kind first, as in memory, while the saved form starts with the record index. Compare
// the result only with another Handles result, not with saved words.
std::vector<u32> Handles(const CCommandList& list) {
  std::vector<u32> words{list.m_nHandles};
  for (u32 i = 0; i < list.m_nHandles; ++i) {
    const CommandHandle& h = list.m_pHandles[i];
    words.insert(words.end(), {h.kind, h.recordIndex, h.serial, h.word1, h.word2});
  }
  return words;
}

TEST(CommandChunk, TableRoundTripsAndSerialsContinue) {
  CCommandManager saved(nullptr);
  CommandHandle handle{};
  saved.AddCommand(4, 1, 1, COMMAND_PERMANENT, 0, 0, &handle);
  saved.AddCommand(5, 3, 0, 7, 7, 0, &handle);
  saved.AddCommand(6, 2, 1, 8, 8, 0, &handle);
  saved.AddCommand(8, 0, 1, COMMAND_PERMANENT, 0, 0, &handle);  // the items list's own
  // Matches only record 1 by object, kind, sub-kind and wait id. Freeing sets its serial to 0 and
  // leaves the table at four records, because handles refer to records by index.
  saved.ClearCommands(5, 3, 0, 7);
  // The header is next serial 5 (1 to 4 are used), last added index 3 and count 4. Each record is
  // serial, object, wait id, kind and sub-kind.
  const std::vector<u32> expected{5, 3, 4,  //
                                  1, 4, COMMAND_PERMANENT, 1, 1,
                                  0, 5, 7, 3, 0,  // freed: its fields stay
                                  3, 6, 8, 2, 1,
                                  4, 8, COMMAND_PERMANENT, 0, 1};
  ASSERT_EQ(SavedWords(saved), expected);

  CCommandManager loaded(nullptr);
  // Gives the table a record of its own, which the load must replace and not append to.
  loaded.AddCommand(9, 3, 0, 1, 1, 0, &handle);
  ChunkFile file(COMMAND_MANAGER_CHUNK, expected);
  ASSERT_EQ(loaded.LoadState(file.chunk), 0);
  EXPECT_EQ(Records(loaded), expected);
  EXPECT_EQ(loaded.CancelLastCommand(), 0) << "the last added record survives the load";
  // Cancelling freed record 3 and record 1 was saved as free; the higher index is taken, so the
  // new command lands in 3.
  EXPECT_EQ(loaded.AddCommand(9, 3, 0, 1, 1, 0, &handle), 0);
  EXPECT_EQ(handle.serial, 5u) << "serials continue from the saved one";
  EXPECT_EQ(handle.recordIndex, 3u);

  // An emptied table keeps its last added index in memory but saves it as "none".
  loaded.Release();
  ChunkFile empty(COMMAND_MANAGER_CHUNK, SavedWords(loaded));
  ASSERT_EQ(loaded.LoadState(empty.chunk), 0);
  // Serial 5 was used above, so 6 comes next: Release empties the table without restarting the
  // serials, and the load keeps that.
  EXPECT_EQ(Records(loaded), (std::vector<u32>{6, 0, 0}));
}

TEST(CommandChunk, DamagedTableIsRefusedAndChangesNothing) {
  const std::vector<u32> record{1, 0, 7, 3, 0};
  auto table = [&](u32 serial, u32 last, u32 count, std::vector<u32> records) {
    std::vector<u32> words{serial, last, count};
    words.insert(words.end(), records.begin(), records.end());
    return words;
  };
  // Most cases change one thing in the valid table(2, 0, 1, record). A record takes 20 bytes, so a
  // count of 0x10000000 needs 0x140000000 bytes, more than 32 bits hold; the count has to be
  // checked without a product that wraps.
  const struct {
    const char* why;
    std::vector<u32> words;
  } cases[] = {
      {"short header", {2, 0}},
      {"count beyond the bytes", table(2, 0, 0x10000000, record)},
      {"count of a huge table", table(2, 0, 0xFFFFFFFF, {})},
      {"bytes beyond the count", table(2, 0, 1, {1, 0, 7, 3, 0, 9})},
      {"short record", table(2, 0, 1, {1, 0, 7, 3})},
      {"next serial 0", table(0, 0, 1, record)},
      {"last added beyond the table", table(2, 1, 1, record)},
      {"last added in an empty table", table(2, 1, 0, {})},
      {"live record of kind 4", table(2, 0, 1, {1, 0, 7, 4, 0})},
      {"live record of sub-kind 2", table(2, 0, 1, {1, 0, 7, 3, 2})},
  };
  CCommandManager manager(nullptr);
  CommandHandle handle{};
  manager.AddCommand(3, 3, 1, 5, 5, 0, &handle);
  manager.AddCommand(3, 3, 1, 6, 6, 0, &handle);
  // Two live records and next serial 3, so a load that replaced anything before finding the damage
  // would show.
  const std::vector<u32> before = Records(manager);
  for (const auto& c : cases) {
    ChunkFile file(COMMAND_MANAGER_CHUNK, c.words);
    EXPECT_EQ(manager.LoadState(file.chunk), ERR_FAILED) << c.why;
    EXPECT_EQ(Records(manager), before) << c.why;
  }
  EXPECT_EQ(manager.LoadState(nullptr), ERR_FAILED);

  // A free record's fields are not checked; index 0 is "none" in any table.
  ChunkFile freed(COMMAND_MANAGER_CHUNK, table(9, 0, 1, {0, 0xFFFFFFFF, 0, 0, 7}));
  ASSERT_EQ(manager.LoadState(freed.chunk), 0);
  EXPECT_EQ(manager.CancelLastCommand(), ERR_FAILED);
  EXPECT_EQ(manager.AddCommand(1, 3, 0, 1, 1, 0, &handle), 0);
  // The saved next serial is taken over although the table's only record is free.
  EXPECT_EQ(handle.serial, 9u);
}

TEST(CommandChunk, ListRecordPutsTheRecordIndexFirst) {
  CCommandList saved(nullptr);
  saved.Add(CommandHandle{3, 5, 11, 7, 0});
  saved.Add(CommandHandle{1, 2, 4, 0, 9});
  saved.Add(CommandHandle{2, 6, 12, 8, 0});
  // Hits the second handle only: its record index becomes 0xFFFFFFFF and its serial 0, while its
  // kind and its last word, 9, stay.
  saved.InvalidateKind(1);
  const std::vector<u32> expected{3,  //
                                  5, 3, 11, 7, 0,
                                  0xFFFFFFFF, 1, 0, 0, 9,  // invalidated, kept as it is
                                  6, 2, 12, 8, 0,
                                  0xABCD};  // the owner's next field
  ASSERT_EQ(SavedWords(saved, {0xABCD}), expected);

  CCommandList loaded(nullptr);
  loaded.Add(CommandHandle{3, 1, 1, 0, 0});
  ChunkFile file(COMMAND_MANAGER_CHUNK, expected);
  ASSERT_EQ(loaded.LoadState(file.chunk), 0);
  EXPECT_EQ(Handles(loaded), Handles(saved));
  u32 next = 0;
  // The list is one part of its owner's chunk, so the read position must end exactly at the
  // owner's next word.
  EXPECT_TRUE(file.chunk->Read(&next, sizeof(u32), 1));
  EXPECT_EQ(next, 0xABCDu) << "the record reads exactly its own bytes";

  CCommandList empty(nullptr);
  // An empty list is saved as a lone count of 0. Loading it must also drop the three handles held
  // from before, array included.
  ChunkFile none(COMMAND_MANAGER_CHUNK, SavedWords(empty));
  ASSERT_EQ(loaded.LoadState(none.chunk), 0);
  EXPECT_EQ(loaded.m_nHandles, 0u);
  EXPECT_EQ(loaded.m_pHandles, nullptr);
}

TEST(CommandChunk, DamagedListRecordIsRefusedAndChangesNothing) {
  // Words left over after the handles are no damage here, unlike in the table, because the owner's
  // fields may follow. At 20 bytes a handle, 0x0CCCCCCC is the largest count whose size still fits
  // in 32 bits (0xFFFFFFF0). The last case has 9 of the 10 words that two handles need.
  const struct {
    const char* why;
    std::vector<u32> words;
  } cases[] = {
      {"no count", {}},
      {"count beyond the bytes", {0x0CCCCCCC, 5, 3, 11, 7, 0}},
      {"count of a huge list", {0xFFFFFFFF}},
      {"short second handle", {2, 5, 3, 11, 7, 0, 6, 2, 12, 8}},
  };
  CCommandList list(nullptr);
  list.Add(CommandHandle{3, 4, 9, 1, 0});
  const std::vector<u32> before = Handles(list);
  for (const auto& c : cases) {
    ChunkFile file(COMMAND_MANAGER_CHUNK, c.words);
    EXPECT_EQ(list.LoadState(file.chunk), ERR_FAILED) << c.why;
    EXPECT_EQ(Handles(list), before) << c.why;
  }
  EXPECT_EQ(list.LoadState(nullptr), ERR_FAILED);
}

}  // namespace
