// "seekdata strings", "seekdata symbols" and their rows of "seekdata check".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeekData/StringsWriter.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

TEST(StringsWriter, TableBytesAndTextSource) {
  Bytes table;
  std::string error;
  ASSERT_TRUE(BuildStringTable({u"Hi", u"Ok"}, 2, &table, &error)) << error;
  const Bytes expected = {0x02, 0x06, 0, 0, 0, 0x02, 0x02, 0, 0, 0, 'H', 0, 'i', 0, 0, 0,
                          'O',  0,    'k', 0, 0, 0, 0, 0, 3, 0};
  EXPECT_EQ(table, expected);
  // Offsets that do not fit the width, and zero units, are refused.
  EXPECT_FALSE(BuildStringTable({std::u16string(300, u'x'), u"y"}, 1, &table, &error));
  EXPECT_FALSE(BuildStringTable({std::u16string(u"a\0b", 3)}, 2, &table, &error));

  std::vector<std::u16string> strings;
  ASSERT_TRUE(ParseStringsText("Seekwell\r\n\nTwo\\nlines \\\\ \\t\nCaf\xC3\xA9\n", &strings, &error)) << error;
  EXPECT_EQ(strings, (std::vector<std::u16string>{u"Seekwell", u"", u"Two\nlines \\ \t", u"Caf\u00e9"}));
  EXPECT_FALSE(ParseStringsText("bad \\q escape\n", &strings, &error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  EXPECT_FALSE(ParseStringsText("ok\nbad \xC3\n", &strings, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos);

  std::vector<u16> symbols;
  ASSERT_TRUE(ParseSymbolMap("# page 1\n0410 0110\n\n", &symbols, &error)) << error;
  EXPECT_EQ(symbols.size(), 65536u);
  EXPECT_EQ(EncodeIndexedText(u"A\u0410", symbols), u"A\u0110");
  EXPECT_FALSE(ParseSymbolMap("0410\n", &symbols, &error));
  EXPECT_FALSE(ParseSymbolMap("12345 1\n", &symbols, &error));
}

TEST(StringsCommand, WritesTablesTheCheckReads) {
  TestFolder folder;
  const std::string text = folder.Write("en.txt", BytesOf("Sample\nSeekwell\nCaf\xC3\xA9\n"));
  const std::string map = folder.Write("symbols.map", BytesOf("00E9 0105\n"));
  const std::string plain = folder.Path("_strings.en.utf8.ucs2.raw");
  const std::string symbols = folder.Path("_symbols.utf8.indexed.ucs2.raw");
  const std::string indexed = folder.Path("_strings.en.utf8.indexed.ucs2.raw");
  ASSERT_EQ(Seekdata({"strings", text, plain}).status, 0);
  ASSERT_EQ(Seekdata({"symbols", symbols, map}).status, 0);
  ASSERT_EQ(Seekdata({"strings", text, indexed, symbols}).status, 0);

  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(indexed, &bytes));
  // "Café": the é (last unit before the zero of string 2) became code 0x105.
  EXPECT_EQ(bytes[10 + 2 * (7 + 9 + 3)], 0x05);
  EXPECT_EQ(bytes[10 + 2 * (7 + 9 + 3) + 1], 0x01);

  const CommandRun run = Seekdata({"check", plain, symbols, indexed});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(plain + ": string table: 3 strings, 21 units, 2-byte offsets"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(symbols + ": symbols: 65536 symbols, 1 mapped to another code"), std::string::npos)
      << run.out;

  // Damaged files are refused by the same readers.
  Bytes damaged = bytes;
  damaged[1] = 0xFF;
  const std::string bad = folder.Write("_strings.fr.utf8.ucs2.raw", damaged);
  const std::string badSymbols = folder.Write("sub/_symbols.utf8.indexed.ucs2.raw", Bytes(bytes.begin(), bytes.begin() + 12));
  const CommandRun refused = Seekdata({"check", bad, badSymbols});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find(bad + ": string table: error:"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find(badSymbols + ": symbols: error:"), std::string::npos) << refused.out;

  // Bad sources and a symbols file that is not one fail with a message.
  const std::string badText = folder.Write("bad.txt", BytesOf("x\\y\n"));
  CommandRun failed = Seekdata({"strings", badText, folder.Path("out.raw")});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("line 1"), std::string::npos) << failed.err;
  failed = Seekdata({"strings", text, folder.Path("out.raw"), plain});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(Seekdata({"strings", text}).status, 2);
}

}  // namespace
