/*
 * Checks a table of names with a number each, whose MakeSortedArray returns the numbers in the
 * order of the names, and CountDoublings, which tells how often a value must double to reach
 * another.
 */
#include "OrvaneUtils/Dichotomy.h"

#include <gtest/gtest.h>

#include <vector>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The caller owns the array and frees it with UTILS_FREE. Null becomes an empty vector, so a test
// that expects null calls MakeSortedArray itself.
std::vector<u32> Sorted(CDichotomy& table) {
  u32* values = table.MakeSortedArray();
  if (!values) return {};
  std::vector<u32> out(values, values + table.GetCount());
  UTILS_FREE(values);
  return out;
}

TEST(Dichotomy, SortsByUnsignedBytesLaterDuplicatesFirst) {
  CDichotomy table(nullptr);
  const char* names[] = {"b", "a", "\xE9t\xE9", "abc", "a", "ab", "Z"};
  for (u32 i = 0; i < 7; ++i) ASSERT_EQ(table.Add(names[i], i), ERR_OK);
  EXPECT_EQ(table.GetCount(), 7u);
  // "Z" < "a" (4) < "a" (1) < "ab" < "abc" < "b" < 0xE9...
  EXPECT_EQ(Sorted(table), (std::vector<u32>{6, 4, 1, 5, 3, 0, 2}));
}

TEST(Dichotomy, EmptyTableAndFailuresGiveNull) {
  CDichotomy table(nullptr);
  EXPECT_EQ(table.MakeSortedArray(), nullptr);
  EXPECT_EQ(table.Add(nullptr, 1), ERR_FAILED);
  // Fails the next allocation only: the same Add succeeds when repeated below.
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(table.Add("x", 1), ERR_OUT_OF_MEMORY);
  EXPECT_EQ(table.GetCount(), 0u);
  ASSERT_EQ(table.Add("x", 1), ERR_OK);
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(table.MakeSortedArray(), nullptr);
  EXPECT_EQ(Sorted(table), std::vector<u32>{1});
}

TEST(Dichotomy, CountDoublings) {
  struct Case {
    u32 from, to;
    u8 expected;
  };
  // 1 to 3 takes two doublings, as 2 is still short and 4 is enough. 3 doubled 30 times is
  // 0xC0000000, so 0xF0000000 needs a 31st, past 32 bits.
  const Case cases[] = {
      {5, 5, 0},     {6, 5, 0},       {1, 2, 1},    {1, 3, 2},          {512, 1024, 1},
      {256, 1024, 2}, {1024, 1024, 0}, {0, 5, 0},    // from 0 never reaches: 0 instead of a hang
      {3, 0xF0000000u, 31},           {1, 0x80000000u, 31},
      {1, 0x80000001u, 0},            {1, 0xFFFFFFFFu, 0},  // would need 32 doublings
  };
  for (const Case& c : cases) EXPECT_EQ(CountDoublings(c.from, c.to), c.expected) << c.from << " " << c.to;
}

}  // namespace
