/*
 * Checks the random generator kept in a CSharedInfos block: known outputs for a fixed seed, draws
 * that run past one state table, and the range of the clock-based value.
 */
#include "Orvane3D/Random.h"

#include <gtest/gtest.h>

#include <memory>

#include "OrvaneUtils/SharedInfos.h"

namespace {
std::unique_ptr<CSharedInfos> NewBlock() { return std::make_unique<CSharedInfos>(); }
}  // namespace

TEST(Random, MatchesTheReferenceOutputForSeed5489) {
  auto s = NewBlock();
  UtilsRandomSeed(s.get(), 5489);
  EXPECT_EQ(UtilsRandom(s.get()), 3499211612u);
  u32 last = 0;
  for (int i = 2; i <= 10000; ++i) last = UtilsRandom(s.get());
  EXPECT_EQ(last, 4123659995u);
}

TEST(Random, DrawsAcrossARegenerationWithoutRepeating) {
  auto s = NewBlock();
  UtilsRandomSeed(s.get(), 1234);
  u32 values[626];
  for (u32& v : values) v = UtilsRandom(s.get());
  EXPECT_NE(values[623], values[624]);
  EXPECT_NE(values[0], values[624]);
  // The generator's state table has 624 words, so 626 draws end two into the second one.
  EXPECT_EQ(s->m_nRandomIndex, 2);
}

TEST(Random, ClockValuesStayInTheShortRange) {
  for (int i = 0; i < 50; ++i) {
    const i32 v = UtilsRandomTime();
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
  }
}
