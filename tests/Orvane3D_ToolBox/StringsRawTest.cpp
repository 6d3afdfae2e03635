/*
 * Checks the raw string table: loading from a stream, refusing damaged files, and editing in
 * place. Tests build file bytes with TableBytes, pass them through Load, and read the table back
 * with Contents. ExpectConsistent walks the offsets after loads and edits, since a wrong offset
 * could still give the right text for some strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/ResultCodes.h"
#include "StringsFixture.h"

namespace {

std::vector<std::u16string> Contents(CStringsRaw& t) {
  std::vector<std::u16string> out;
  for (u32 i = 0; i < t.GetCount(); ++i) out.emplace_back(t.Get(i));
  return out;
}

// The table's invariant: string i starts at offsets[i], the strings tile the block and each
// GetLength is its length with its zero.
void ExpectConsistent(CStringsRaw& t) {
  u32 at = 0;
  for (u32 i = 0; i < t.GetCount(); ++i) {
    ASSERT_EQ(t.GetOffsets()[i], at) << "string " << i;
    // The length is found from the text itself, up to its zero, so it checks the offsets
    // independently of GetLength.
    const u32 length = std::u16string(t.Get(i)).size() + 1;
    ASSERT_EQ(t.GetLength(i), length) << "string " << i;
    at += length;
  }
  EXPECT_EQ(at, t.GetTotal());
}

// The bytes and the stream end with this call, so what the tests read afterwards must be held by
// the table.
i32 Load(CStringsRaw& t, Bytes bytes) {
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, bytes.data(), static_cast<u32>(bytes.size()),
                            nullptr);
  stream.Open();
  return t.LoadFromStream(&stream);
}

TEST(StringsRawTest, LoadsEveryOffsetWidth) {
  for (u8 width : {1, 2, 4}) {
    CStringsRaw t(nullptr);
    // The empty string in the middle still takes one unit: the offsets are 0, 3 and 4, and the
    // total is 7.
    ASSERT_EQ(Load(t, TableBytes({u"Hi", u"", u"Ok"}, width)), 0) << "width " << int(width);
    EXPECT_EQ(Contents(t), (std::vector<std::u16string>{u"Hi", u"", u"Ok"}));
    ExpectConsistent(t);
    EXPECT_STREQ(reinterpret_cast<const char*>(t.Get(3)), "") << "past the end: the shared empty string";
  }
}

// One table of damaged files: each must be refused and leave the loaded table untouched.
TEST(StringsRawTest, RefusesDamagedTables) {
  // Six units of text fill bytes 10 to 21, and the offsets 0 and 3 follow at 22 and 24, 26 bytes
  // in all. Writing 2 at byte 24 points at the zero of "Hi"; the unit before it is 'i', so the
  // first string would not end there. Byte 20 holds the last zero of the text.
  const Bytes good = TableBytes({u"Hi", u"Ok"});  // header 10, text 12, offsets 4
  struct Case {
    const char* what;
    size_t offset;  // byte to overwrite (or the new size for truncation)
    int value;      // -1: truncate at offset
  };
  const Case cases[] = {
      {"character size 1", 0, 1},
      {"offset width 3", 5, 3},
      {"total beyond the file", 1, 0x7F},
      {"count beyond the total", 6, 9},
      {"total 0 with strings", 1, 0},
      {"first offset not 0", 22, 1},
      {"offset not rising", 24, 0},
      {"offset past the text", 24, 9},
      {"string not ending before the next", 24, 2},
      {"text not ending in a zero", 20, 'x'},
      {"truncated offsets", 25, -1},
      {"truncated header", 7, -1},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    if (c.value < 0) {
      bad.resize(c.offset);
    } else {
      bad[c.offset] = static_cast<u8>(c.value);
    }
    CStringsRaw t(nullptr);
    // A fresh table is loaded for each case, so a refused load that changed it cannot hide behind
    // an earlier one.
    ASSERT_EQ(Load(t, TableBytes({u"kept"})), 0);
    EXPECT_EQ(Load(t, bad), ERR_FAILED) << c.what;
    EXPECT_EQ(Contents(t), (std::vector<std::u16string>{u"kept"})) << c.what;
  }
  CStringsRaw t(nullptr);
  EXPECT_EQ(t.LoadFromStream(nullptr), ERR_FAILED);
}

TEST(StringsRawTest, AppendReplaceRemoveKeepTheOffsets) {
  CStringsRaw t(nullptr);
  // The empty string on an empty table: index 0, one unit (its zero).
  EXPECT_EQ(t.Append(u"", -1), 0);
  EXPECT_EQ(t.GetTotal(), 1u);
  EXPECT_EQ(t.Remove(0), 0);
  EXPECT_EQ(t.GetCount(), 0u);

  struct Step {
    const char* op;
    const char16_t* text;
    i32 at;
    i32 result;
    std::vector<std::u16string> after;
  };
  // The steps build on one another, so their order matters. Append takes -1 for the end or an
  // index from 0 up to the count: 4 is accepted with four strings, 6 is refused with five. Putting
  // "longer" for "b" grows that string from 2 to 7 units and moves the later offsets by 5.
  const Step steps[] = {
      {"append", u"b", -1, 0, {u"b"}},
      {"append", u"d", -1, 1, {u"b", u"d"}},
      {"append", u"a", 0, 0, {u"a", u"b", u"d"}},
      {"append", u"cc", 2, 2, {u"a", u"b", u"cc", u"d"}},
      {"append", u"e", 4, 4, {u"a", u"b", u"cc", u"d", u"e"}},
      {"append", u"x", 6, -1, {u"a", u"b", u"cc", u"d", u"e"}},
      {"append", u"x", -2, -1, {u"a", u"b", u"cc", u"d", u"e"}},
      {"replace", u"longer", 1, 0, {u"a", u"longer", u"cc", u"d", u"e"}},
      {"replace", u"cc", 2, 0, {u"a", u"longer", u"cc", u"d", u"e"}},
      {"replace", u"z", 5, ERR_FAILED, {u"a", u"longer", u"cc", u"d", u"e"}},
      {"remove", nullptr, 0, 0, {u"longer", u"cc", u"d", u"e"}},
      {"remove", nullptr, 1, 0, {u"longer", u"d", u"e"}},
      {"remove", nullptr, 3, ERR_FAILED, {u"longer", u"d", u"e"}},
  };
  for (const Step& s : steps) {
    const std::string op = s.op;
    i32 result = 0;
    if (op == "append") result = t.Append(s.text, s.at);
    if (op == "replace") result = t.Replace(s.text, static_cast<u32>(s.at));
    if (op == "remove") result = t.Remove(static_cast<u32>(s.at));
    // Append answers the new index, or -1 when refused; Replace and Remove answer 0 or ERR_FAILED.
    EXPECT_EQ(result, s.result) << op << " " << s.at;
    EXPECT_EQ(Contents(t), s.after) << op << " " << s.at;
    ExpectConsistent(t);
  }
  // Removing the last string leaves the total at its former offset.
  const u32 lastOffset = t.GetOffsets()[2];
  EXPECT_EQ(t.Remove(2), 0);
  EXPECT_EQ(t.GetTotal(), lastOffset);
  EXPECT_EQ(t.GetLength(7), 0u);
}

}  // namespace
