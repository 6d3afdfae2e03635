#include "OrvanePlatform/ByteOrder.h"

#include <gtest/gtest.h>

namespace {

// Words are little-endian whatever the top bits: no sign spreads from a byte above 0x7F.
TEST(ByteOrder, WordsAreReadLittleEndian) {
  const uint8_t bytes[] = {0x01, 0x80, 0xFF, 0xFE, 0x7F};
  EXPECT_EQ(UtilsReadU16(bytes), 0x8001u);
  EXPECT_EQ(UtilsReadU16(bytes + 2), 0xFEFFu);
  EXPECT_EQ(UtilsReadU32(bytes), 0xFEFF8001u);
  EXPECT_EQ(UtilsReadU32(bytes + 1), 0x7FFEFF80u);
}

}  // namespace
