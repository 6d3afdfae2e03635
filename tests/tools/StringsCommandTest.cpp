// "seekdata strings", "seekdata symbols" and their rows of "seekdata check".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeekData/StringsWriter.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

// The expected bytes are a 10-byte header, then the units of both strings, each closed by a zero,
// then one offset per string. The header holds the unit total at byte 1 (3 + 3 = 6) and the offset
// width at byte 5. Offsets count units, not bytes, so "Ok" starts at 3.
TEST(StringsWriter, TableBytesAndTextSource) {
  Bytes table;
  std::string error;
  ASSERT_TRUE(BuildStringTable({u"Hi", u"Ok"}, 2, &table, &error)) << error;
  const Bytes expected = {0x02, 0x06, 0, 0, 0, 0x02, 0x02, 0, 0, 0, 'H', 0, 'i', 0, 0, 0,
                          'O',  0,    'k', 0, 0, 0, 0, 0, 3, 0};
  EXPECT_EQ(table, expected);
  // Offsets that do not fit the width, and zero units, are refused.
  EXPECT_FALSE(BuildStringTable({std::u16string(300, u'x'), u"y"}, 1, &table, &error));
  // The explicit length keeps the zero inside the string; without it the constructor would stop
  // after "a".
  EXPECT_FALSE(BuildStringTable({std::u16string(u"a\0b", 3)}, 2, &table, &error));

  std::vector<std::u16string> strings;
  // A blank line counts as an empty string, so later strings keep their positions, while the final
  // line break adds none.
  ASSERT_TRUE(ParseStringsText("Seekwell\r\n\nTwo\\nlines \\\\ \\t\nCaf\xC3\xA9\n", &strings, &error)) << error;
  EXPECT_EQ(strings, (std::vector<std::u16string>{u"Seekwell", u"", u"Two\nlines \\ \t", u"Caf\u00e9"}));
  EXPECT_FALSE(ParseStringsText("bad \\q escape\n", &strings, &error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  // 0xC3 opens a two-byte UTF-8 character, but the line ends before its second byte.
  EXPECT_FALSE(ParseStringsText("ok\nbad \xC3\n", &strings, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos);

  std::vector<u16> symbols;
  ASSERT_TRUE(ParseSymbolMap("# page 1\n0410 0110\n\n", &symbols, &error)) << error;
  // There is one entry for every 16-bit unit. Codes the map does not name stay themselves, which
  // is why 'A' comes through unchanged below.
  EXPECT_EQ(symbols.size(), 65536u);
  EXPECT_EQ(EncodeIndexedText(u"A\u0410", symbols), u"A\u0110");
  EXPECT_FALSE(ParseSymbolMap("0410\n", &symbols, &error));
  // Read as hexadecimal, 12345 needs more than 16 bits.
  EXPECT_FALSE(ParseSymbolMap("12345 1\n", &symbols, &error));
}

TEST(StringsCommand, WritesTablesTheCheckReads) {
  TestFolder folder;
  const std::string text = folder.Write("en.txt", BytesOf("Sample\nSeekwell\nCaf\xC3\xA9\n"));
  const std::string map = folder.Write("symbols.map", BytesOf("00E9 0105\n"));
  // The check picks its reader by file name, so these names decide which row reads each file.
  const std::string plain = folder.Path("_strings.en.utf8.ucs2.raw");
  const std::string symbols = folder.Path("_symbols.utf8.indexed.ucs2.raw");
  const std::string indexed = folder.Path("_strings.en.utf8.indexed.ucs2.raw");
  ASSERT_EQ(Seekdata({"strings", text, plain}).status, 0);
  ASSERT_EQ(Seekdata({"symbols", symbols, map}).status, 0);
  // This has to follow the symbols command, whose output it reads.
  ASSERT_EQ(Seekdata({"strings", text, indexed, symbols}).status, 0);

  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(indexed, &bytes));
  // "Café": the é (last unit before the zero of string 2) became code 0x105.
  EXPECT_EQ(bytes[10 + 2 * (7 + 9 + 3)], 0x05);
  EXPECT_EQ(bytes[10 + 2 * (7 + 9 + 3) + 1], 0x01);

  const CommandRun run = Seekdata({"check", plain, symbols, indexed});
  EXPECT_EQ(run.status, 0) << run.out;
  // 7 + 9 + 5 units, zeros included.
  EXPECT_NE(run.out.find(plain + ": string table: 3 strings, 21 units, 2-byte offsets"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(symbols + ": symbols: 65536 symbols, 1 mapped to another code"), std::string::npos)
      << run.out;

  // Damaged files are refused by the same readers.
  Bytes damaged = bytes;
  // Changes the low byte of the unit total from 21 to 255, which needs far more text than the file
  // holds.
  damaged[1] = 0xFF;
  const std::string bad = folder.Write("_strings.fr.utf8.ucs2.raw", damaged);
  // The subfolder allows a second file with the symbols name without overwriting the good one.
  // Twelve bytes cannot hold 65536 symbols.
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
  // Passes a string table where the symbols file belongs.
  failed = Seekdata({"strings", text, folder.Path("out.raw"), plain});
  EXPECT_EQ(failed.status, 1);
  // A missing output path is a usage error, so the status is 2 and not 1.
  EXPECT_EQ(Seekdata({"strings", text}).status, 2);
}

TEST(CreditsCommand, WritesCreditsTheCheckReadsAsTheMenuDoes) {
  TestFolder folder;
  const std::string text = folder.Write("credits.txt", BytesOf("Made by\nthe sample|team\nThanks\n"));
  const std::string main = folder.Path("_strings.en.credits_main.utf8.ucs2.raw");
  const std::string extra = folder.Path("_strings.en.steam.utf8.ucs2.raw");
  ASSERT_EQ(Seekdata({"credits", text, main}).status, 0);
  ASSERT_EQ(Seekdata({"credits", text, extra}).status, 0);
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(main, &bytes));
  EXPECT_EQ(bytes[5], 2) << "2-byte offsets, which the menu requires";
  const CommandRun run = Seekdata({"check", main, extra});
  EXPECT_EQ(run.status, 0) << run.out;
  // The bar splits the second source line in two, giving four lines from three. Their text is 27
  // characters; the other three units come on top of it.
  EXPECT_NE(run.out.find(main + ": credits: 30 units, 4 lines"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(extra + ": credits: 30 units, 4 lines"), std::string::npos) << run.out;

  // More text than the menu reads is refused by the command, and by the check.
  const std::string longText = folder.Write("long.txt", BytesOf(std::string(4096, 'x') + "\n"));
  const CommandRun refused = Seekdata({"credits", longText, folder.Path("out.raw")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("4096"), std::string::npos) << refused.err;
  const std::string tooBig = folder.Path("_strings.fr.credits_main.utf8.ucs2.raw");
  // The strings command has no such limit, so it can produce the oversized file for the check:
  // 4096 characters and a zero make 4097 units.
  ASSERT_EQ(Seekdata({"strings", longText, tooBig}).status, 0);
  const CommandRun big = Seekdata({"check", tooBig});
  EXPECT_EQ(big.status, 1);
  EXPECT_NE(big.out.find(tooBig + ": credits: error: more than 4096 units"), std::string::npos) << big.out;
}

TEST(CreditsCommand, CheckWarnsOnAShortCommonsTable) {
  TestFolder folder;
  std::string lines;
  // One string short of the 123 that the check expects of a commons table.
  for (int i = 0; i < 122; ++i) lines += "text\n";
  const std::string shortText = folder.Write("short.txt", BytesOf(lines));
  const std::string fullText = folder.Write("full.txt", BytesOf(lines + "last\n"));
  const std::string shortTable = folder.Path("_strings.en.commons.utf8.ucs2.raw");
  const std::string language = folder.Path("_strings.en.utf8.ucs2.raw");
  ASSERT_EQ(Seekdata({"strings", shortText, shortTable}).status, 0);
  ASSERT_EQ(Seekdata({"strings", shortText, language}).status, 0);
  // Both files hold the same strings and differ only in name. The warning goes to the commons one
  // alone and leaves the status at 0.
  const CommandRun run = Seekdata({"check", shortTable, language});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(shortTable + ": string table: 122 strings, 610 units, 2-byte offsets, warning: fewer than 123 "
                                      "commons strings"),
            std::string::npos)
      << run.out;
  // The line break in the searched text proves that no warning follows the offsets.
  EXPECT_NE(run.out.find(language + ": string table: 122 strings, 610 units, 2-byte offsets\n"), std::string::npos)
      << run.out;
  // Overwrites the short table under the same name, so only the string count (123 strings of 5
  // units, 615) can remove the warning.
  ASSERT_EQ(Seekdata({"strings", fullText, shortTable}).status, 0);
  const CommandRun full = Seekdata({"check", shortTable});
  EXPECT_NE(full.out.find(shortTable + ": string table: 123 strings, 615 units, 2-byte offsets\n"), std::string::npos)
      << full.out;
}

}  // namespace
