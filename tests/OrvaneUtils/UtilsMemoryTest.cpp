#include "OrvaneUtils/UtilsMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(UtilsMemory, NextPowerOfTwo) {
  const std::pair<u32, u32> cases[] = {
      {0, 2}, {1, 1}, {2, 2}, {3, 4}, {640, 1024}, {1024, 1024}, {1025, 2048},
      {0x7FFFFFFFu, 0x80000000u}, {0x80000000u, 0x80000000u},
      {0x80000001u, 0x80000000u}, {0xFFFFFFFFu, 0x80000000u},  // saturates instead of wrapping to 0
  };
  for (const auto& [n, expected] : cases) EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
}

TEST(UtilsMemory, Swaps) {
  EXPECT_EQ(UtilsSwap16(0x1234), 0x3412);
  EXPECT_EQ(UtilsSwap32(0x11223344u), 0x44332211u);
  EXPECT_EQ(UtilsSwap32(UtilsSwap32(0xDEADBEEFu)), 0xDEADBEEFu);
  EXPECT_EQ(UtilsSwap16(UtilsSwap16(0xBEEF)), 0xBEEF);
}

TEST(UtilsMemory, XorBufferRepeatsTheKeyAndUndoesItself) {
  const u8 key[4] = {0x21, 0x9E, 0x5A, 0x3C};
  u8 data[7] = {0, 0, 0, 0, 0, 0, 0};
  UtilsXorBuffer(data, sizeof data, key, 4);
  EXPECT_EQ(data[5], key[1]);
  EXPECT_EQ(data[4], key[0]);
  UtilsXorBuffer(data, sizeof data, key, 4);
  for (u8 b : data) EXPECT_EQ(b, 0);
  // A key length of 0 changes nothing rather than dividing by zero.
  data[0] = 7;
  UtilsXorBuffer(data, sizeof data, key, 0);
  EXPECT_EQ(data[0], 7);
}

TEST(UtilsMemory, AllocationFamily) {
  void* block = UTILS_REALLOC(nullptr, 16);  // like UtilsAlloc
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 16);
  block = UTILS_REALLOC(block, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<u8*>(block)[15], 0xAB);
  UTILS_FREE(block);
  UTILS_FREE(nullptr);

  auto* zeroed = static_cast<u8*>(UTILS_CALLOC(8, 4));
  ASSERT_NE(zeroed, nullptr);
  for (u32 i = 0; i < 32; ++i) EXPECT_EQ(zeroed[i], 0);
  UTILS_FREE(zeroed);
  // A count x size product past 32 bits is refused, not wrapped to a small block.
  EXPECT_EQ(UTILS_CALLOC(0x10000u, 0x10001u), nullptr);
}

// Aligned blocks start on the alignment, are zeroed to their end and are freed as any block;
// a size past 32 bits or an alignment that is not a power of two is refused.
TEST(UtilsMemory, AlignedBlocks) {
  struct Case {
    u32 count, size, alignment;
    bool made;
  };
  const Case cases[] = {
      {3, 576, 64, true}, {1, 1, 64, true}, {0, 8, 64, true}, {5, 24, 4096, true},
      {0x10000u, 0x10001u, 64, false}, {1, 8, 48, false}, {1, 8, 0, false},
  };
  for (const Case& c : cases) {
    auto* block = static_cast<u8*>(UTILS_CALLOC_ALIGNED(c.count, c.size, c.alignment));
    EXPECT_EQ(block != nullptr, c.made) << c.count << " x " << c.size << " at " << c.alignment;
    if (!block) continue;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
    for (u32 i = 0; i < c.count * c.size; ++i) ASSERT_EQ(block[i], 0) << i;
    UTILS_FREE(block);
  }
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(UTILS_CALLOC_ALIGNED(1, 64, 64), nullptr);
}

TEST(UtilsMemory, FailedReallocKeepsTheOldBlock) {
  auto* block = static_cast<u8*>(UTILS_ALLOC(4));
  ASSERT_NE(block, nullptr);
  block[0] = 42;
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(UTILS_REALLOC(block, 1024), nullptr);
  EXPECT_EQ(block[0], 42);
  UTILS_FREE(block);
  // The hook fails exactly the n-th allocation, once.
  UtilsFailAllocationAfter(2);
  void* first = UTILS_ALLOC(1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(UTILS_ALLOC(1), nullptr);
  void* third = UTILS_ALLOC(1);
  EXPECT_NE(third, nullptr);
  UTILS_FREE(first);
  UTILS_FREE(third);
}

}  // namespace
