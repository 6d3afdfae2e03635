/*
 * Builds an entry list, writes and reads its entries, and checks what the list reports when it is
 * empty, released, out of allocations or asked for an entry it does not have. Words gathers the
 * nine fields of one entry into a vector, so that a test can compare a whole entry at once. The
 * parameterised part runs one sequence of index writes on the headless list, once for each index
 * width.
 */
#include "Orvane3D/3DObjectIndex.h"

#include <gtest/gtest.h>

#include <vector>

#include "Orvane3D_NULL/3DObjectIndexNULL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The 0xDEADBEEF fill shows which fields GetEntryFields did not write, as for an entry out of
// range. The last two outputs go to slots 0 and 1, so source and link come first.
std::vector<u32> Words(C3DObjectIndex& list, u32 i) {
  std::vector<u32> w(9, 0xDEADBEEF);
  list.GetEntryFields(i, &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8], &w[0], &w[1]);
  return w;
}

TEST(ObjectIndex, FreshEntriesHaveNoLink) {
  C3DObjectIndex list(nullptr);
  ASSERT_EQ(list.CreateEntries(3, 12), 0);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Words(list, i), (std::vector<u32>{0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ObjectIndex, SetEntryNamesItsSourceAndKeepsTheLink) {
  C3DObjectIndex list(nullptr);
  list.CreateEntries(3, 12);
  list.GetEntry(2)->nLink = 7;
  // A last argument of -1 stores the entry's own number as its source, here 2; the 0 below is
  // stored as 0. No argument sets the link, so 7 must survive both calls.
  list.SetEntry(2, 10, 4, 6, 6, 2, 1, 0, -1);
  EXPECT_EQ(Words(list, 2), (std::vector<u32>{2, 7, 10, 4, 6, 6, 2, 1, 0}));
  list.SetEntry(2, 10, 4, 6, 6, 2, 1, 0, 0);
  EXPECT_EQ(Words(list, 2)[0], 0u);
  EXPECT_EQ(Words(list, 2)[1], 7u);
  list.GetEntryFields(2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(ObjectIndex, OutOfRangeEntriesAreIgnored) {
  C3DObjectIndex list(nullptr);
  list.CreateEntries(1, 3);
  EXPECT_EQ(list.GetEntry(1), nullptr);
  list.SetEntry(5, 1, 1, 1, 1, 1, 1, 1, -1);
  EXPECT_EQ(Words(list, 5)[0], 0xDEADBEEFu);
}

TEST(ObjectIndex, BaseListHoldsNoIndexes) {
  C3DObjectIndex list(nullptr);
  list.CreateEntries(1, 4);
  u8 bytes = 9;
  EXPECT_EQ(list.GetIndexData(&bytes), nullptr);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(list.GetIndex(0), 0xFFFFFFFFu);
}

TEST(ObjectIndex, ReleaseEmptiesTheListAndMayRepeat) {
  C3DObjectIndex list(nullptr);
  list.CreateEntries(2, 6);
  EXPECT_EQ(list.Release(), 0);
  EXPECT_EQ(list.Release(), 0);
  EXPECT_EQ(list.m_nEntryCount, 0u);
  EXPECT_EQ(list.m_nIndexCount, 0u);
  EXPECT_EQ(list.GetEntry(0), nullptr);
}

TEST(ObjectIndex, FailedEntriesLeaveAnEmptyList) {
  C3DObjectIndex list(nullptr);
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(list.CreateEntries(2, 6), ERR_FAILED);
  EXPECT_EQ(list.m_nEntryCount, 0u);
  EXPECT_EQ(list.GetEntry(0), nullptr);
}

// The headless list: sequences and widths.
struct WidthCase {
  u32 type;
  u32 written, read;
  u8 bytes;
};

class ObjectIndexWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(ObjectIndexWidth, KeepsTheIndexesAtItsWidth) {
  const WidthCase& c = GetParam();
  C3DObjectIndexNULL list(nullptr);
  list.m_nType = c.type;
  ASSERT_EQ(list.CreateEntries(1, 9), 0);
  list.ResetIndices();
  // Positions 6 to 8 restart at 0, and the six before them keep what ResetIndices gave them.
  list.SetIndexSequence(6, 3);
  std::vector<u32> got;
  for (u32 i = 0; i < 9; ++i) got.push_back(list.GetIndex(i));
  EXPECT_EQ(got, (std::vector<u32>{0, 1, 2, 3, 4, 5, 0, 1, 2}));
  list.SetIndex(1, c.written);
  EXPECT_EQ(list.GetIndex(1), c.read);
  list.SetIndex(9, 1);  // beyond the list
  EXPECT_EQ(list.GetIndex(9), 0xFFFFFFFFu);
  u8 bytes = 0;
  EXPECT_NE(list.GetIndexData(&bytes), nullptr);
  EXPECT_EQ(bytes, c.bytes);
}

// Type 1 keeps 16 bits, so 0x12345 reads back as 0x2345; type 2 keeps the whole value.
INSTANTIATE_TEST_SUITE_P(Widths, ObjectIndexWidth,
                         testing::Values(WidthCase{1, 0x12345, 0x2345, 2}, WidthCase{2, 0x12345, 0x12345, 4}));

}  // namespace
