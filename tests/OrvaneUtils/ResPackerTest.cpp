/*
 * Writes packer files byte by byte into a temporary folder, opens them and looks entries up in two
 * ways: by scanning the file and through the sorted index that LoadResPackerDichotomy builds.
 * OpenResPackerEntry leaves the packer's file at the start of the entry's data with its size in
 * m_nEntrySize, and the caller reads from there. Scan checks have to come before the index is
 * loaded, because the packer keeps using the index until it is unloaded or closed. Damaged files
 * and failed allocations must leave the packer usable by scan.
 */
#include "OrvaneUtils/ResPacker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/PackerWriter.h"
#include "tools/TestFolder.h"

namespace {

class ResPackerTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseResPacker(&m_packer); }

  // Writes the bytes as a packer file and opens it.
  void Open(const Bytes& bytes) {
    // Several tests open one file after another in the same packer, so the previous file and index
    // are released first.
    CloseResPacker(&m_packer);
    ASSERT_TRUE(m_folder.IsValid());
    m_folder.Write("test.pak", bytes);
    ASSERT_EQ(OpenResPacker(&m_packer, m_folder.WidePath("test.pak").c_str(), 0), ERR_OK);
  }

  // The data of the entry the packer was positioned on, read as a caller would.
  std::string EntryData() {
    std::string data(m_packer.m_nEntrySize, '\0');
    if (!data.empty()) {
      // Reads from the current file position, so this works once after each successful lookup; a
      // second call would continue behind the entry.
      EXPECT_EQ(std::fread(data.data(), 1, data.size(), m_packer.m_pFile), data.size());
    }
    return data;
  }

  // The data of the named entry, or "<absent>".
  std::string Lookup(const wchar* name) {
    // A negative result is an error code, and the size and file position then say nothing about
    // the wanted entry.
    if (OpenResPackerEntry(name, &m_packer) < 0) return "<absent>";
    return EntryData();
  }

  TestFolder m_folder;
  // Zeroed, so that the first close, which comes before any open, finds no file and no index.
  ResPacker m_packer{};
};

TEST_F(ResPackerTest, ByteExample) {
  // Count entry "*=1", then entry "a.txt" holding "hi".
  const Bytes example = {0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x0b, 0xa3, 0x6b, 0x3c, 0x02, 0x00,
                         0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x40, 0xb0, 0x2e, 0x44, 0x55, 0x9e, 0x68, 0x69};
  Open(example);
  EXPECT_EQ(Lookup(u"a.txt"), "hi");
  EXPECT_EQ(std::u16string(m_packer.m_szEntryName), u"a.txt");
  // An entry is an eight-byte header, the name with its zero, then the data. The count entry takes
  // 8 + 4 = 12 bytes and the second entry's header and name 8 + 6 = 14, so the data starts at 26.
  EXPECT_EQ(m_packer.m_nEntryOffset, 26u);
  ASSERT_EQ(LoadResPackerDichotomy(&m_packer, nullptr), ERR_OK);
  EXPECT_EQ(Lookup(u"a.txt"), "hi");

  Bytes written;
  // BuildPacker adds the count entry itself. Comparing with fixed bytes keeps the writer and the
  // reader from drifting away from the format together.
  ASSERT_TRUE(BuildPacker({{"a.txt", BytesOf("hi")}}, &written));
  EXPECT_EQ(written, example);
}

// Runs one to five entries against names that sort before, between and after those present, which
// covers both ends of the index and odd and even sizes. "bb" checks that sharing a first letter
// with "b" is not enough.
TEST_F(ResPackerTest, IndexAndScanFindExactlyThePresentNames) {
  const char* const names[] = {"b", "d", "f", "h", "j"};
  const wchar* const probes[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"z", u"bb"};
  for (u32 count = 1; count <= 5; ++count) {
    std::vector<PackerEntry> entries;
    // Reverse file order, so the index really has to sort.
    for (u32 i = count; i-- > 0;) entries.push_back({names[i], BytesOf(std::string("data of ") + names[i])});
    Bytes bytes = {};
    AppendPackerCount(bytes, count);
    for (const PackerEntry& e : entries) AppendPackerEntry(bytes, e.name, e.data);
    Open(bytes);
    // The scan has to go first: once the index is loaded, later lookups on this packer use it.
    for (bool indexed : {false, true}) {
      if (indexed) {
        ASSERT_EQ(LoadResPackerDichotomy(&m_packer, nullptr), ERR_OK);
      }
      for (const wchar* probe : probes) {
        const std::string name(probe, probe + std::char_traits<wchar>::length(probe));
        SCOPED_TRACE(std::to_string(count) + " entries, " + (indexed ? "index" : "scan") + ", " + name);
        bool present = false;
        // Only the first count names are in the file; the others are probed as well and must be
        // absent.
        for (u32 i = 0; i < count; ++i) present |= name == names[i];
        EXPECT_EQ(Lookup(probe), present ? "data of " + name : "<absent>");
      }
    }
  }
}

// Letter case and the kind of slash both matter, with and without the index. An empty or null name
// is simply not found.
TEST_F(ResPackerTest, NamesAreMatchedExactly) {
  Bytes bytes;
  ASSERT_TRUE(BuildPacker({{"textures/wall.png", BytesOf("w")}}, &bytes));
  Open(bytes);
  for (bool indexed : {false, true}) {
    if (indexed) {
      ASSERT_EQ(LoadResPackerDichotomy(&m_packer, nullptr), ERR_OK);
    }
    EXPECT_EQ(Lookup(u"textures/wall.png"), "w");
    EXPECT_EQ(Lookup(u"Textures/wall.png"), "<absent>");
    EXPECT_EQ(Lookup(u"textures\\wall.png"), "<absent>");
    EXPECT_EQ(Lookup(u""), "<absent>");
    EXPECT_EQ(Lookup(nullptr), "<absent>");
  }
  // Far longer than an entry name may be, as a length of 260 is already refused in a file; the
  // index is loaded at this point.
  const std::u16string tooLong(300, u'a');
  EXPECT_EQ(Lookup(tooLong.c_str()), "<absent>");
}

// The count entry says 2 although three entries follow, and both the scan and the index stop
// there. The count entry is not itself a row, so the index has exactly 2.
TEST_F(ResPackerTest, CountEntryEndsTheWalk) {
  Bytes bytes;
  AppendPackerCount(bytes, 2);
  AppendPackerEntry(bytes, "one", BytesOf("1"));
  AppendPackerEntry(bytes, "two", BytesOf("2"));
  AppendPackerEntry(bytes, "three", BytesOf("3"));
  Open(bytes);
  EXPECT_EQ(Lookup(u"two"), "2");
  EXPECT_EQ(Lookup(u"three"), "<absent>");
  ASSERT_EQ(LoadResPackerDichotomy(&m_packer, nullptr), ERR_OK);
  EXPECT_EQ(m_packer.m_pIndex->nRowCount, 2u);
  EXPECT_EQ(Lookup(u"three"), "<absent>");
}

TEST_F(ResPackerTest, DuplicateNames) {
  Bytes bytes;
  AppendPackerCount(bytes, 3);
  AppendPackerEntry(bytes, "dup", BytesOf("first"));
  AppendPackerEntry(bytes, "dup", BytesOf("second"));
  AppendPackerEntry(bytes, "other", BytesOf("o"));
  Open(bytes);
  EXPECT_EQ(Lookup(u"dup"), "first");  // the scan finds the first in file order
  ASSERT_EQ(LoadResPackerDichotomy(&m_packer, nullptr), ERR_OK);
  const std::string found = Lookup(u"dup");
  // The index does not promise which of two equal names it returns, so code that needs the first
  // one must not rely on it.
  EXPECT_TRUE(found == "first" || found == "second") << found;
}

// With no entries there is nothing to index: the load reports ERR_OUT_OF_MEMORY, records it in the
// shared record and leaves no index, while lookups still work by scan.
TEST_F(ResPackerTest, OnlyTheCountEntry) {
  Bytes bytes;
  AppendPackerCount(bytes, 0);
  Open(bytes);
  auto shared = std::make_unique<CSharedInfos>();
  EXPECT_EQ(LoadResPackerDichotomy(&m_packer, shared.get()), ERR_OUT_OF_MEMORY);
  EXPECT_EQ(shared->m_nLastError, static_cast<u32>(ERR_OUT_OF_MEMORY));
  EXPECT_EQ(m_packer.m_pIndex, nullptr);
  EXPECT_EQ(Lookup(u"anything"), "<absent>");
}

// Every case holds one sound entry named "good". The scan may still deliver it, but the index is
// refused as a whole as soon as any part of the walk fails.
TEST_F(ResPackerTest, MalformedFilesAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Writes a count of 2, a sound entry and then only the eight-byte header of a second one; each
  // case decides what follows.
  auto header = [](u32 dataSize, u32 nameLength) {
    Bytes b;
    AppendPackerCount(b, 2);
    AppendPackerEntry(b, "good", BytesOf("g"));
    AppendU32(b, dataSize);
    AppendU32(b, nameLength);
    return b;
  };
  std::vector<Case> cases;
  cases.push_back({"name length 0", header(0, 0)});
  {
    Bytes b = header(0, 260);
    // All 260 bytes are present, so the refusal cannot come from reaching the end of the file.
    b.resize(b.size() + 260, 0x21);  // a full name of 260 bytes follows
    cases.push_back({"name length 260", b});
  }
  {
    Bytes b;
    AppendPackerCount(b, 2);
    AppendPackerEntry(b, "good", BytesOf("g"));
    AppendPackerEntry(b, "bad", BytesOf("b"));
    // The last byte is the one byte of data, so the one before it is the stored form of the name's
    // terminating zero.
    b[b.size() - 2] ^= 0x5A;  // the name's zero is no longer a zero
    cases.push_back({"unterminated name", b});
  }
  {
    Bytes b;
    AppendPackerCount(b, 2);
    AppendPackerEntry(b, "good", BytesOf("g"));
    AppendPackerEntry(b, "bad", BytesOf("0123456789"));
    // The header announces 10 bytes of data, but only 7 are left.
    b.resize(b.size() - 3);
    cases.push_back({"data past the end of the file", b});
  }
  {
    Bytes b = header(0, 5);
    // Leaves 6 of the 8 header bytes, cutting the name length in half.
    b.resize(b.size() - 2);
    cases.push_back({"truncated header", b});
  }
  {
    Bytes b = header(0, 8);
    b.push_back(0x21);
    cases.push_back({"truncated name", b});
  }
  {
    Bytes b;
    AppendPackerEntry(b, "good", BytesOf("g"));
    AppendPackerEntry(b, "bad", BytesOf("b"));
    cases.push_back({"no count entry", b});
  }
  {
    Bytes b;
    AppendPackerEntry(b, "*=-1", {});
    AppendPackerEntry(b, "good", BytesOf("g"));
    cases.push_back({"negative count", b});
  }
  {
    Bytes b;
    AppendPackerCount(b, 3);
    AppendPackerEntry(b, "good", BytesOf("g"));
    AppendPackerEntry(b, "bad", BytesOf("b"));
    cases.push_back({"count larger than the entries", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.bytes);
    EXPECT_EQ(Lookup(u"good"), "g");  // entries before the damage are still found by the scan
    // A missing name forces the scan to walk into the damage, where it must end with "absent".
    EXPECT_EQ(Lookup(u"missing"), "<absent>");
    EXPECT_EQ(LoadResPackerDichotomy(&m_packer, nullptr), ERR_FAILED);
    EXPECT_EQ(m_packer.m_pIndex, nullptr);
  }
}

// Overwrites each byte in turn with 0x00 and 0xFF. What a damaged file yields is left open; the
// rule is that nothing crashes and that an index, if it can be built, gives the same answer as the
// scan.
TEST_F(ResPackerTest, EverySingleByteChangeIsHandled) {
  Bytes good;
  ASSERT_TRUE(BuildPacker({{"a", BytesOf("one")}, {"bb", BytesOf("two")}, {"ccc", BytesOf("three")}}, &good));
  for (size_t offset = 0; offset < good.size(); ++offset) {
    for (u8 value : {0x00, 0xFF}) {
      Bytes bytes = good;
      bytes[offset] = value;
      Open(bytes);
      const std::string scanned = Lookup(u"bb");
      if (LoadResPackerDichotomy(&m_packer, nullptr) == ERR_OK) {
        EXPECT_EQ(Lookup(u"bb"), scanned) << "byte " << offset << " = " << int(value);
      }
    }
  }
}

TEST_F(ResPackerTest, FailedIndexBuildKeepsScanning) {
  Bytes bytes;
  ASSERT_TRUE(BuildPacker({{"a", BytesOf("1")}, {"b", BytesOf("2")}}, &bytes));
  Open(bytes);
  auto shared = std::make_unique<CSharedInfos>();
  u32 failures = 0;
  // Fails the first allocation, then the second and so on, until a build gets through with all it
  // needs. This reaches each failure point without naming it.
  for (u32 failing = 1; failing <= 10; ++failing) {
    SCOPED_TRACE(failing);
    UtilsFailAllocationAfter(failing);
    const i32 result = LoadResPackerDichotomy(&m_packer, shared.get());
    // A build that makes fewer allocations than the armed number leaves the hook waiting; clearing
    // it keeps later code from failing instead.
    UtilsFailAllocationAfter(0);
    if (result == ERR_OK) break;
    ++failures;
    EXPECT_EQ(result, ERR_OUT_OF_MEMORY);
    EXPECT_EQ(m_packer.m_pIndex, nullptr);
    EXPECT_EQ(Lookup(u"b"), "2");
  }
  EXPECT_GE(failures, 3u);  // the record, the names and the rows at least
  // When the loop ended on a success the index is already there, so this also checks that loading
  // it again is accepted.
  ASSERT_EQ(LoadResPackerDichotomy(&m_packer, shared.get()), ERR_OK);
  EXPECT_EQ(UnloadResPackerDichotomy(&m_packer), ERR_OK);
  // Unloading with no index left still succeeds, and lookups go back to the scan.
  EXPECT_EQ(UnloadResPackerDichotomy(&m_packer), ERR_OK);
  EXPECT_EQ(Lookup(u"a"), "1");
}

TEST_F(ResPackerTest, ClosedOrMissingPacker) {
  ResPacker closed{};
  EXPECT_EQ(OpenResPackerEntry(u"a", &closed), ERR_FAILED);
  EXPECT_EQ(LoadResPackerDichotomy(&closed, nullptr), ERR_FAILED);
  EXPECT_EQ(OpenResPacker(&closed, u"/nonexistent/seekwell.pak", 0), ERR_FILE_NOT_FOUND);
  // A failed open leaves no file behind, so there is nothing to close.
  EXPECT_EQ(closed.m_pFile, nullptr);
}

}  // namespace
