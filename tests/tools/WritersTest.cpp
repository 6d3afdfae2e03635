/*
 * Pins the bytes that the parameter, packer and string record writers produce in memory, without
 * touching files. Expected values are written out by hand or decoded here, so a changed layout
 * fails even if a reader changes along with it.
 */
#include <gtest/gtest.h>

#include "SeekData/Bytes.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/ParamsWriter.h"

namespace {

TEST(SeekDataWriters, ScrambledParameterTextByteExample) {
  // The leading u32 is the whole size: 4 bytes plus 20 of text, 24 in all.
  const Bytes expected = {0x18, 0x00, 0x00, 0x00, 0x2b, 0xc5, 0x0d, 0x73, 0x73, 0xd2, 0x1e, 0x61,
                          0x2b, 0xc9, 0x13, 0x78, 0x75, 0xd6, 0x67, 0x0d, 0x11, 0xac, 0x6e, 0x36};
  EXPECT_EQ(ScrambleParameterText("[WORLD]\nWIDTH=1024\n"), expected);  // the line break is added
  EXPECT_EQ(ScrambleParameterText("\n[WORLD]\nWIDTH=1024\n"), expected);
  EXPECT_EQ(ScrambleParameterText("").size(), 5u);
}

TEST(SeekDataWriters, PackerEntriesAreSortedByteWise) {
  Bytes bytes;
  ASSERT_TRUE(BuildPacker({{"b", {}}, {"\xE9t\xE9", {}}, {"a/z", {}}, {"B", {}}, {"a", {}}}, &bytes));
  // Unscramble the names back, skipping the count entry.
  std::vector<std::string> names;
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const u32 dataSize = PeekU32(bytes, at);
    const u32 nameLength = PeekU32(bytes, at + 4);
    std::string name;
    // The stored length counts one closing byte, left out here. The key's four bytes repeat,
    // lowest first.
    for (u32 i = 0; i + 1 < nameLength; ++i) {
      name += static_cast<char>(bytes[at + 8 + i] ^ (0x3C5A9E21u >> (8 * (i & 3))));
    }
    names.push_back(name);
    at += 8 + nameLength + dataSize;
  }
  EXPECT_EQ(at, bytes.size());
  // Bytes compare as unsigned, so 0xE9 sorts last.
  EXPECT_EQ(names, (std::vector<std::string>{"*=5", "B", "a", "a/z", "b", "\xE9t\xE9"}));
}

TEST(SeekDataWriters, PackerRefusesImpossibleNames) {
  // Filled beforehand to show that a refused build leaves the output alone.
  Bytes bytes = {1, 2, 3};
  EXPECT_FALSE(BuildPacker({{"", {}}}, &bytes));
  EXPECT_FALSE(BuildPacker({{std::string(259, 'n'), {}}}, &bytes));
  EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
  EXPECT_TRUE(BuildPacker({{std::string(258, 'n'), {}}}, &bytes));
}

TEST(SeekDataWriters, StringRecords) {
  Bytes bytes;
  AppendStringRecordW(bytes, u"AB", true);
  AppendStringRecordA(bytes, nullptr, false);
  AppendStringRecordA(bytes, "A", false);
  // The null record is four zero bytes, without a character size.
  EXPECT_EQ(bytes, (Bytes{3, 0, 0, 0, 2, 0xBE, 0xFF, 0xBD, 0xFF, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0x41, 0}));
}

}  // namespace
