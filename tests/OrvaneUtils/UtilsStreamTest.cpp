/*
 * Checks the memory, file and packer streams against the contract they share: reads and writes
 * take a unit size and a count, a refused call leaves the cursor where it was, and end-of-file is
 * raised by a read that asks for too much. The memory tests compare the raw block with literal
 * bytes, so they fix the stored format as well as the round trip. The file and packer tests work
 * in a temporary folder. A packer stream needs an order of calls: open the packer, look up the
 * entry, then open the stream, which takes the entry looked up last.
 */
#include "OrvaneUtils/UtilsStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/PackerWriter.h"
#include "tools/TestFolder.h"

namespace {

// The tests start such a stream from a null block of size 0 and let writes make the room. Without
// the owned flag a block keeps the size it was given, as FixedMemoryStreamBounds checks.
constexpr u8 kGrowableStream = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

// Copies the bytes out, so the result still holds after a later write or Reserve moves the block.
Bytes StreamContents(const CUtilsStreamStatic& s) { return Bytes(s.GetBlock(), s.GetBlock() + s.GetSize()); }

// A read-only memory stream over a copy of bytes (kept alive by the caller's vector).
CUtilsStreamStatic Over(Bytes& bytes) {
  // The stream is given the vector's own storage, so the vector must not be resized while the
  // stream is in use. The callers read from it without calling Open.
  return CUtilsStreamStatic(UTILS_STREAM_READ, bytes.data(), static_cast<u32>(bytes.size()), nullptr);
}

// A record is a little-endian u32 count of characters including the terminator, one byte with the
// character size (1 or 2), then the characters. Inversion flips the bits of each character but not
// of the terminator: 0x41 becomes 0xBE, and the wide 0x0041 becomes 0xFFBE, stored as BE FF. A
// null string is a bare zero count with no size byte, which keeps it distinct from an empty
// string, whose count is 1.
struct RecordCase {
  const char* name;
  const char* narrow;   // written with WriteStringA when wide is null
  const wchar* wide;
  bool inverted;
  Bytes expected;
};

TEST(UtilsStream, StringRecordLayouts) {
  const RecordCase cases[] = {
      {"null wide", nullptr, nullptr, false, {0, 0, 0, 0}},
      {"narrow AB", "AB", nullptr, false, {3, 0, 0, 0, 1, 0x41, 0x42, 0}},
      {"narrow AB inverted", "AB", nullptr, true, {3, 0, 0, 0, 1, 0xBE, 0xBD, 0}},
      {"wide AB inverted", nullptr, u"AB", true, {3, 0, 0, 0, 2, 0xBE, 0xFF, 0xBD, 0xFF, 0, 0}},
      {"wide empty", nullptr, u"", false, {1, 0, 0, 0, 2, 0, 0}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    CUtilsStreamStatic out(kGrowableStream, nullptr, 0, nullptr);
    ASSERT_EQ(out.Open(), ERR_OK);
    // The condition groups as (narrow or not wide), so the case with both pointers null goes
    // through WriteStringA.
    ASSERT_TRUE(c.narrow || !c.wide ? out.WriteStringA(c.narrow, c.inverted) : out.WriteStringW(c.wide, c.inverted));
    EXPECT_EQ(StreamContents(out), c.expected);

    // Reads from the expected literal rather than from what was just written, so a matching
    // mistake in writer and reader cannot cancel out.
    Bytes bytes = c.expected;
    CUtilsStreamStatic in = Over(bytes);
    if (c.wide) {
      wchar* text = nullptr;
      ASSERT_TRUE(in.ReadStringW(&text, c.inverted));
      EXPECT_EQ(std::u16string(text), c.wide);
      // The reader allocates the string and the caller has to free it.
      UTILS_FREE(text);
    } else {
      char* text = reinterpret_cast<char*>(&bytes);  // a null record leaves it as it was
      char* const before = text;
      ASSERT_TRUE(in.ReadStringA(&text, c.inverted));
      if (c.narrow) {
        EXPECT_STREQ(text, c.narrow);
        UTILS_FREE(text);
      } else {
        // The pointer started out non-null on purpose: had it been null, a reader that overwrote
        // it with null would pass unnoticed. It is only compared, not dereferenced.
        EXPECT_EQ(text, before);
      }
    }
  }
}

// Each record is read as a wide string and must be refused, whether the count, the character size
// or the end of the data is at fault.
TEST(UtilsStream, DamagedStringRecords) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"huge length", {0xF0, 0xFF, 0xFF, 0xFF, 2, 0x41, 0}},
      {"length beyond the data", {50, 0, 0, 0, 2, 0x41, 0, 0x42, 0}},
      {"wrong character size", {2, 0, 0, 0, 1, 0x41, 0}},
      {"truncated before the size", {2, 0, 0, 0}},
      {"truncated length", {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    CUtilsStreamStatic in = Over(bytes);
    wchar* text = reinterpret_cast<wchar*>(&bytes);
    EXPECT_FALSE(in.ReadStringW(&text, false));
    // Once the four count bytes can be read, a failure must also null the caller's pointer, so
    // that no stale address is left to free. For the two-byte record the test leaves the pointer's
    // value open.
    if (c.bytes.size() >= 4) {
      EXPECT_EQ(text, nullptr);
    }
  }
  // A record whose last stored character is not a zero still gives a terminated string.
  Bytes bytes = {3, 0, 0, 0, 1, 'a', 'b', 'c', 'd'};
  // The count of 3 covers a, b and c. The third place is given to the terminator, hence "ab", and
  // d lies outside the record.
  CUtilsStreamStatic in = Over(bytes);
  char* text = nullptr;
  ASSERT_TRUE(in.ReadStringA(&text, false));
  EXPECT_STREQ(text, "ab");
  UTILS_FREE(text);
}

TEST(UtilsStream, InvertedWriteLeavesConstantStringsAlone) {
  // The array is constant, so an implementation that inverted the characters in place would write
  // to read-only data; the inversion has to happen on the way out.
  static const wchar kText[] = u"Name";
  CUtilsStreamStatic out(kGrowableStream, nullptr, 0, nullptr);
  ASSERT_TRUE(out.WriteStringW(kText, true));
  EXPECT_EQ(std::u16string(kText), u"Name");
  // Four count bytes, one size byte, and five wide characters including the terminator: 15 bytes.
  EXPECT_EQ(out.GetSize(), 4u + 1u + 5u * 2u);
}

TEST(UtilsStream, GrowableMemoryStream) {
  CUtilsStreamStatic s(kGrowableStream, nullptr, 0, nullptr);
  ASSERT_EQ(s.Open(), ERR_OK);
  Bytes expected;
  for (u8 n = 0; n < 200; ++n) {
    u8 block[10];
    // The value wraps at 256 (n = 26 starts at 260, stored as 4), which is harmless because the
    // same block goes into the expected bytes.
    for (u8 i = 0; i < 10; ++i) block[i] = static_cast<u8>(n * 10 + i);
    ASSERT_TRUE(s.Write(block, 1, 10));
    expected.insert(expected.end(), block, block + 10);
    ASSERT_EQ(s.GetSize(), 10u * (n + 1));
  }
  EXPECT_EQ(StreamContents(s), expected);

  // A write inside the data only grows the size by what passes the old end.
  ASSERT_TRUE(s.Seek(-4, 2));
  const u8 eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(s.Write(eight, 2, 4));
  EXPECT_EQ(s.GetSize(), 2004u);
  ASSERT_TRUE(s.Seek(0, 0));
  ASSERT_TRUE(s.Write(eight, 1, 2));
  EXPECT_EQ(s.GetSize(), 2004u);
  EXPECT_EQ(s.Tell(), 2u);

  // Room made ahead keeps the bytes, the size and the cursor, and the writes up to it stay in
  // the same block; a fixed block takes no more room than it has.
  expected = StreamContents(s);
  ASSERT_TRUE(s.Reserve(10000));
  EXPECT_EQ(StreamContents(s), expected);
  EXPECT_EQ(s.Tell(), 2u);
  const u8* block = s.GetBlock();
  ASSERT_TRUE(s.Seek(0, 2));
  // 2004 + 1999 * 4 = 10000, so these writes fill the reserved room to the last byte and the block
  // may not move.
  for (u32 n = 0; n < 1999; ++n) ASSERT_TRUE(s.Write(eight, 1, 4));
  EXPECT_EQ(s.GetBlock(), block);
  EXPECT_EQ(s.GetSize(), 10000u);
  Bytes fixedBytes = {1, 2};
  CUtilsStreamStatic fixed(UTILS_STREAM_READ | UTILS_STREAM_WRITE, fixedBytes.data(), 2, nullptr);
  // Reserve takes a total size, not an extra amount, so asking for the 2 bytes already there
  // succeeds.
  EXPECT_TRUE(fixed.Reserve(2));
  EXPECT_FALSE(fixed.Reserve(3));
}

TEST(UtilsStream, FixedMemoryStreamBounds) {
  Bytes bytes = {1, 2, 3, 4, 5, 6};
  CUtilsStreamStatic s(UTILS_STREAM_READ | UTILS_STREAM_WRITE, bytes.data(), 6, nullptr);
  ASSERT_EQ(s.Open(), ERR_OK);
  u8 buffer[8] = {};
  // A read is all or nothing: 7 bytes out of 6 fails and the cursor stays at 0.
  EXPECT_FALSE(s.Read(buffer, 1, 7));
  EXPECT_EQ(s.Tell(), 0u);
  EXPECT_FALSE(s.Read(buffer, 0x10000, 0x10001));  // the byte count does not wrap
  ASSERT_TRUE(s.Seek(4, 0));
  EXPECT_FALSE(s.Write(buffer, 1, 3));  // a fixed block does not grow
  EXPECT_EQ(bytes[4], 5);
  // Takes bytes 4 and 5 and leaves the cursor at 6, the end. Only the next read, which finds
  // nothing, raises end-of-file, and Rewind clears it.
  ASSERT_TRUE(s.Read(buffer, 2, 1));
  EXPECT_FALSE(s.IsEOF());  // reading the last byte exactly
  EXPECT_FALSE(s.Read(buffer, 1, 1));
  EXPECT_TRUE(s.IsEOF());
  EXPECT_TRUE(s.Rewind());
  EXPECT_FALSE(s.IsEOF());

  // Offset, origin, expected result and expected cursor. The rows depend on their order, as each
  // starts where the one before left the cursor: {-6, 1} reaches 0 only because the cursor was
  // still 6. The end itself is a valid position, one past it is not, and origin 3 is refused.
  const std::tuple<i32, u32, bool, u32> seeks[] = {
      {6, 0, true, 6}, {7, 0, false, 6}, {-1, 0, false, 6}, {-6, 1, true, 0}, {-1, 1, false, 0},
      {0, 2, true, 6}, {1, 2, false, 6}, {-2, 2, true, 4},  {0, 3, false, 4},
  };
  for (const auto& [offset, origin, ok, position] : seeks) {
    EXPECT_EQ(s.Seek(offset, origin), ok) << offset << " from " << origin;
    EXPECT_EQ(s.Tell(), position);
  }
}

TEST(UtilsStream, MemoryStreamFlags) {
  CUtilsStreamStatic noBlock(UTILS_STREAM_READ, nullptr, 0, nullptr);
  EXPECT_EQ(noBlock.Open(), ERR_FAILED);
  // The extra flag is what lets Open accept a stream that has no block.
  CUtilsStreamStatic allowed(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, nullptr, 0, nullptr);
  EXPECT_EQ(allowed.Open(), ERR_OK);

  Bytes bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
  CUtilsStreamStatic readOnly = Over(bytes);
  EXPECT_FALSE(readOnly.Write(bytes.data(), 1, 1));
  CUtilsStreamStatic writeOnly(UTILS_STREAM_WRITE, bytes.data(), 6, nullptr);
  u8 b;
  EXPECT_FALSE(writeOnly.Read(&b, 1, 1));

  // Swapping works on each unit by its size: 34 12 read as one u16 gives 0x3412 instead of 0x1234,
  // and 78 56 34 12 read as one u32 gives 0x78563412.
  CUtilsStreamStatic swapped(UTILS_STREAM_READ | UTILS_STREAM_SWAP_READ, bytes.data(), 6, nullptr);
  u16 word = 0;
  u32 dword = 0;
  ASSERT_TRUE(swapped.Read(&word, 2, 1));
  ASSERT_TRUE(swapped.Read(&dword, 4, 1));
  EXPECT_EQ(word, 0x3412);
  EXPECT_EQ(dword, 0x78563412u);
  u8 three[3] = {1, 2, 3};
  // Three bytes is not a unit size that can be swapped.
  EXPECT_FALSE(swapped.SwapBytes(three, 3, 1));
  EXPECT_FALSE(readOnly.SwapBytes(&word, 2, 1));  // without the flag
}

TEST(UtilsStream, FileStream) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const std::u16string path = folder.WidePath("data.bin");

  CUtilsStreamFile readWrite(UTILS_STREAM_READ | UTILS_STREAM_WRITE, path.c_str());
  EXPECT_EQ(readWrite.Open(), ERR_FAILED);  // "r+b" does not create the file
  // Recreate makes the missing file and leaves the stream open for both reading and writing.
  ASSERT_EQ(readWrite.Recreate(), ERR_OK);
  const u16 words[2] = {0x1234, 0xABCD};
  ASSERT_TRUE(readWrite.Write(words, 2, 2));
  ASSERT_TRUE(readWrite.Rewind());
  u16 back[2] = {};
  ASSERT_TRUE(readWrite.Read(back, 2, 2));
  EXPECT_EQ(back[1], 0xABCD);
  EXPECT_FALSE(readWrite.IsEOF());
  EXPECT_FALSE(readWrite.Read(back, 2, 1));
  EXPECT_TRUE(readWrite.IsEOF());
  ASSERT_EQ(readWrite.Recreate(), ERR_OK);  // truncates
  EXPECT_FALSE(readWrite.Read(back, 1, 1));
  readWrite.Close();
  EXPECT_EQ(readWrite.Open(), ERR_FAILED);  // the path is forgotten

  CUtilsStreamFile swapped(UTILS_STREAM_WRITE | UTILS_STREAM_SWAP_WRITE, path.c_str());
  ASSERT_EQ(swapped.Open(), ERR_OK);
  const u32 value = 0x11223344;
  ASSERT_TRUE(swapped.Write(&value, 4, 1));
  // Units of one byte have no order to swap, so the text reaches the file as it is.
  ASSERT_TRUE(swapped.Write("ab", 1, 2));
  EXPECT_EQ(value, 0x11223344u);  // the caller's buffer is unchanged
  // The file is read back by its path next, so the stream is closed first.
  swapped.Close();
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(folder.Path("data.bin"), &bytes));
  EXPECT_EQ(bytes, (Bytes{0x11, 0x22, 0x33, 0x44, 'a', 'b'}));

  CUtilsStreamFile reader(UTILS_STREAM_READ, path.c_str());
  ASSERT_EQ(reader.Open(), ERR_OK);
  u32 read = 0;
  EXPECT_FALSE(reader.Write(&read, 4, 1));
  ASSERT_TRUE(reader.Read(&read, 4, 1));
  // This reader has no swap flag, so the bytes 11 22 33 44 come back as a little-endian
  // 0x44332211.
  EXPECT_EQ(read, 0x44332211u);
  EXPECT_EQ(reader.Tell(), 4u);
}

TEST(UtilsStream, PackerEntryStreamStaysInsideItsEntry) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"a", BytesOf("0123456789")}, {"b", BytesOf("next entry")}}, &pak));
  folder.Write("s.pak", pak);
  ResPacker packer{};
  ASSERT_EQ(OpenResPacker(&packer, folder.WidePath("s.pak").c_str(), 0), ERR_OK);

  CUtilsStreamPacker writer(UTILS_STREAM_READ | UTILS_STREAM_WRITE, &packer);
  EXPECT_EQ(writer.Open(), ERR_FAILED);
  CUtilsStreamPacker noPacker(UTILS_STREAM_READ, nullptr);
  EXPECT_EQ(noPacker.Open(), ERR_FAILED);

  // The lookup selects the entry that the stream opened after it will read.
  ASSERT_EQ(OpenResPackerEntry(u"a", &packer), ERR_OK);
  CUtilsStreamPacker s(UTILS_STREAM_READ, &packer);
  ASSERT_EQ(s.Open(), ERR_OK);
  char buffer[16] = {};
  ASSERT_TRUE(s.Read(buffer, 1, 8));
  EXPECT_EQ(std::string(buffer, 8), "01234567");
  // Two of the ten bytes remain, so three are refused. End-of-file is raised, yet the cursor stays
  // at 8 and a read that fits still succeeds.
  EXPECT_FALSE(s.Read(buffer, 1, 3));  // would run into the next entry's header
  EXPECT_EQ(s.Tell(), 8u);
  EXPECT_TRUE(s.IsEOF());
  ASSERT_TRUE(s.Read(buffer, 2, 1));
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_FALSE(s.Write(buffer, 1, 1));

  ASSERT_TRUE(s.Rewind());
  EXPECT_FALSE(s.IsEOF());
  ASSERT_TRUE(s.Read(buffer, 1, 2));
  EXPECT_EQ(std::string(buffer, 2), "01");
  // Offsets are relative to the entry, not to the packer file: 10 - 3 = 7, so "789" follows.
  ASSERT_TRUE(s.Seek(-3, 2));
  ASSERT_TRUE(s.Read(buffer, 1, 3));
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_FALSE(s.Seek(1, 2));
  EXPECT_FALSE(s.Seek(-11, 2));
  EXPECT_EQ(s.Tell(), 10u);
  CloseResPacker(&packer);
}

// Streams of two entries of one packer, read in turns: each reads its own entry at its own
// place, whatever the other and the packer's lookups did to the shared file in between.
TEST(UtilsStream, InterleavedPackerStreamsReadTheirOwnEntries) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  Bytes pak;
  // The letter tells which entry a read came from, and its case tells which half.
  ASSERT_TRUE(BuildPacker({{"a", BytesOf("AAAAaaaa")}, {"b", BytesOf("BBBBbbbb")}}, &pak));
  folder.Write("s.pak", pak);
  ResPacker packer{};
  ASSERT_EQ(OpenResPacker(&packer, folder.WidePath("s.pak").c_str(), 0), ERR_OK);
  ASSERT_EQ(OpenResPackerEntry(u"a", &packer), ERR_OK);
  CUtilsStreamPacker a(UTILS_STREAM_READ, &packer);
  ASSERT_EQ(a.Open(), ERR_OK);
  char buffer[4] = {};
  ASSERT_TRUE(a.Read(buffer, 1, 4));
  EXPECT_EQ(std::string(buffer, 4), "AAAA");
  ASSERT_EQ(OpenResPackerEntry(u"b", &packer), ERR_OK);
  CUtilsStreamPacker b(UTILS_STREAM_READ, &packer);
  ASSERT_EQ(b.Open(), ERR_OK);
  ASSERT_TRUE(b.Read(buffer, 1, 4));
  EXPECT_EQ(std::string(buffer, 4), "BBBB");
  // The shared file was last moved by b, so a has to return to its own offset 4; reading on from
  // the file's position would not give "aaaa".
  ASSERT_TRUE(a.Read(buffer, 1, 4));
  EXPECT_EQ(std::string(buffer, 4), "aaaa");
  ASSERT_EQ(OpenResPackerEntry(u"a", &packer), ERR_OK);  // a lookup moves the file too
  ASSERT_TRUE(b.Read(buffer, 1, 4));
  EXPECT_EQ(std::string(buffer, 4), "bbbb");
  EXPECT_EQ(a.Tell(), 8u);
  EXPECT_EQ(b.Tell(), 8u);
  CloseResPacker(&packer);
}

}  // namespace
