/*
 * Checks how the strings manager picks a language, loads its table files and translates symbols.
 * Most tests put generated tables into a FileSet, which the manager opens by name, then call
 * DetectLanguages, SetLanguage or the OnRaw loaders and compare the resulting table. Detection
 * sets the current language and the availability flags; loading joins the language strings and the
 * commons into m_pStrings. The system language is overridden for the fixture so that results do
 * not follow the machine. The last test leaves out the stream source and reads real files from a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsString.h"
#include "StringsFixture.h"
#include "tools/TestFolder.h"

namespace {

constexpr u32 kPlain = 0;
constexpr u32 kIndexed = STRINGS_MODE_INDEXED;
// Row numbers in the manager's language table, where row 0 is English. They are not Windows
// language ids; LanguageFromLangId turns one into the other.
constexpr u32 kFr = 1, kDe = 3, kJp = 5, kRu = 8, kTh = 12, kVi = 13, kId = 14, kBr = 15;

class StringsManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The override is set before the manager is made and loaded, so the machine's own language
    // cannot enter. TearDown passes 0 to take it back, because the setting outlives the fixture
    // object.
    PlatformSetSystemLangIdOverride(0x0409);
    manager = std::make_unique<CStringsManager>(&shared);
    // The 2 comes back as the external-only argument of the table opens, which the detection test
    // checks.
    manager->SetStreamSource(2, FileSet::Open, &files);
    ASSERT_EQ(manager->Load(), 0);
  }
  void TearDown() override { PlatformSetSystemLangIdOverride(0); }

  // Gives a language two strings of its own and three commons. Without the language file only the
  // commons exist, the case that DetectLanguages accepts or refuses by its last argument.
  void AddLanguage(const char* code, bool indexed = false, bool withLanguageFile = true) {
    if (withLanguageFile) files.AddTable(code, "", indexed, TableBytes({u"game 0", u"title"}));
    files.AddTable(code, ".commons", indexed, TableBytes({u"commons 0", u"commons 1", u"commons 2"}));
  }
  // Copies the strings out, so a list taken earlier can still be compared after the table was
  // reloaded.
  std::vector<std::u16string> Strings() {
    std::vector<std::u16string> out;
    for (u32 i = 0; i < manager->m_pStrings->GetCount(); ++i) out.emplace_back(manager->m_pStrings->Get(i));
    return out;
  }

  // The manager is given pointers to shared and files. Both are declared before it, so they are
  // destroyed after it.
  CSharedInfos shared{};
  FileSet files;
  std::unique_ptr<CStringsManager> manager;
};

TEST(StringsLanguageTest, SystemLanguageIdsMapToRows) {
  struct Case {
    u16 id;
    u32 row;
  };
  // The low ten bits of an id name the language and the rest the region: 0x140C & 0x3FF = 0x0C,
  // French. The region still matters for some rows: 0x0416 and 0x0816 share a language but give
  // rows 15 and 10, 0x540A gives row 0 where 0x500A gives 2, and 0x0813 gives 0 where 0x0413 gives
  // 9. Unknown ids fall back to row 0.
  const Case cases[] = {{0x0409, 0}, {0x040C, kFr}, {0x140C, kFr}, {0x500A, 2}, {0x540A, 0}, {0x0C07, kDe},
                        {0x0411, kJp}, {0x0C04, 6}, {0x0419, kRu}, {0x0413, 9}, {0x0816, 10}, {0x081D, 11},
                        {0x001E, kTh}, {0x041E, kTh}, {0x042A, kVi}, {0x0421, kId}, {0x0416, kBr},
                        {0x041F, 16}, {0x0813, 0}, {0x0000, 0}};
  for (const Case& c : cases) EXPECT_EQ(CStringsManager::LanguageFromLangId(c.id), c.row) << std::hex << c.id;
}

TEST(StringsLanguageTest, PosixLocalesMapToLanguageIds) {
  struct Case {
    const char* locale;
    LANGID id;
  };
  // Encoding and modifier suffixes are ignored, and a bare language takes its default region: "th"
  // gives 0x041E. The code must match whole, so "fre" is not read as "fr" and falls back to
  // 0x0409, as do null and empty names.
  const Case cases[] = {{"fr_FR.UTF-8", 0x040C}, {"fr_CA", 0x0C0C}, {"pt_BR.utf8", 0x0416}, {"pt_PT", 0x0816},
                        {"zh_TW", 0x0404},       {"zh_CN", 0x0804}, {"ja_JP", 0x0411},      {"th", 0x041E},
                        {"de_AT@euro", 0x0C07},  {"C", 0x0409},     {"POSIX", 0x0409},      {"", 0x0409},
                        {nullptr, 0x0409},       {"xx_YY", 0x0409}, {"fre", 0x0409}};
  for (const Case& c : cases) EXPECT_EQ(PlatformLangIdFromLocale(c.locale), c.id) << (c.locale ? c.locale : "null");
  PlatformSetSystemLangIdOverride(0x0419);
  EXPECT_EQ(CStringsManager::LanguageFromSystem(), kRu);
  PlatformSetSystemLangIdOverride(0);
}

// Which row DetectLanguages keeps: the current one when available, else the system's, else
// the first available; with none, the system's.
TEST_F(StringsManagerTest, DetectLanguagesChoosesInOrder) {
  struct Case {
    const char* what;
    std::vector<const char*> present;
    u32 current;
    LANGID system;
    u32 chosen;
    u8 count;
  };
  // In "first available" neither row 16 nor the system's Japanese is present, and French (row 1)
  // comes before German (row 3). In the last case Japanese is both current and system language and
  // its plain files exist, yet it is neither chosen nor counted.
  const Case cases[] = {
      {"kept", {"en", "fr", "de"}, kDe, 0x040C, kDe, 3},
      {"system", {"en", "fr"}, kDe, 0x040C, kFr, 2},
      {"first available", {"fr", "de"}, 16, 0x0411, kFr, 2},
      {"none: the system's", {}, kDe, 0x0407, kDe, 0},
      {"japanese skipped in plain text", {"jp", "de"}, kJp, 0x0411, kDe, 1},
  };
  for (const Case& c : cases) {
    // Only the files are cleared; the list of opened names grows over the cases, so the check
    // after the loop covers them together.
    files.files.clear();
    for (const char* code : c.present) AddLanguage(code);
    PlatformSetSystemLangIdOverride(c.system);
    manager->m_nLanguage = c.current;
    EXPECT_EQ(manager->DetectLanguages(kPlain, u"strings/", 0), 0);
    EXPECT_EQ(manager->m_nLanguage, c.chosen) << c.what;
    EXPECT_EQ(manager->m_nLanguageCount, c.count) << c.what;
  }
  // Every name was opened with external-only 2.
  for (const auto& [name, externalOnly] : files.opened) EXPECT_EQ(externalOnly, 2);
}

TEST_F(StringsManagerTest, DetectLanguagesModesAndOptionalLanguageFile) {
  AddLanguage("jp", true);
  AddLanguage("fr", false, false);  // commons only
  // The flags are rebuilt by each call: Japanese is 1 after the indexed run and back to 0 after
  // the plain one. French has commons alone, so it counts only when the last argument is 1.
  manager->DetectLanguages(kIndexed, u"strings/", 0);
  EXPECT_EQ(manager->m_abLanguageAvailable[kJp], 1);
  manager->DetectLanguages(kPlain, u"strings/", 0);
  EXPECT_EQ(manager->m_abLanguageAvailable[kJp], 0);
  EXPECT_EQ(manager->m_abLanguageAvailable[kFr], 0);
  manager->DetectLanguages(kPlain, u"strings/", 1);
  EXPECT_EQ(manager->m_abLanguageAvailable[kFr], 1);
}

TEST_F(StringsManagerTest, LanguageAndCommonsMergeIntoOneTable) {
  AddLanguage("fr");
  // Language strings come first and the commons follow, so the index of a commons string depends
  // on how many strings the language file holds.
  ASSERT_EQ(manager->SetLanguage(kPlain, u"strings/", kFr, 0, 0), 0);
  EXPECT_EQ(manager->m_nLanguage, kFr);
  EXPECT_EQ(Strings(), (std::vector<std::u16string>{u"game 0", u"title", u"commons 0", u"commons 1", u"commons 2"}));
  EXPECT_EQ(manager->m_nCommonsCount, 3u);
  // Commons offsets move up by the language text (7 + 6 units).
  EXPECT_EQ(manager->m_pStrings->GetOffsets()[2], 13u);
  // Row 17 keeps the language; commons only loads the commons alone.
  ASSERT_EQ(manager->SetLanguage(kPlain, u"strings/", LANGUAGE_NONE, 1, 0), 0);
  EXPECT_EQ(Strings(), (std::vector<std::u16string>{u"commons 0", u"commons 1", u"commons 2"}));
  EXPECT_EQ(manager->m_pStrings->GetOffsets()[0], 0u);
}

// A failed load leaves the table as it was.
TEST_F(StringsManagerTest, RefusedLanguageKeepsTheTable) {
  AddLanguage("en");
  ASSERT_EQ(manager->SetLanguage(kPlain, u"strings/", 0, 0, 0), 0);
  const std::vector<std::u16string> before = Strings();
  struct Case {
    const char* what;
    Bytes language;
    Bytes commons;
    bool commonsOnly;
  };
  // A 10-byte header and 4 units of text (8 bytes) put the two offsets at bytes 18 and 20; the
  // second was 2.
  Bytes damaged = TableBytes({u"a", u"b"});
  damaged[20] = 0;  // the second offset back to 0
  const Case cases[] = {
      {"width 1 against width 2", TableBytes({u"x"}, 1), TableBytes({u"y"}, 2), false},
      {"width 4", TableBytes({u"x"}, 4), TableBytes({u"y"}, 4), false},
      {"empty language", TableBytes({}), TableBytes({u"y"}), false},
      {"empty commons", TableBytes({u"x"}), TableBytes({}), true},
      {"damaged offsets", damaged, TableBytes({u"y"}), false},
      {"missing commons", TableBytes({u"x"}), {}, false},
  };
  for (const Case& c : cases) {
    files.files.clear();
    files.AddTable("de", "", false, c.language);
    // Empty bytes stand for a missing file here, unlike TableBytes({}), which is a real file
    // holding no strings.
    if (!c.commons.empty()) files.AddTable("de", ".commons", false, c.commons);
    EXPECT_EQ(manager->OnRawLanguage(kPlain, u"strings/", kDe, c.commonsOnly, manager->m_pStrings), ERR_FAILED)
        << c.what;
    EXPECT_EQ(Strings(), before) << c.what;
  }
  // In commons-only mode the widths are not compared (the language file is not read).
  files.AddTable("de", ".commons", false, TableBytes({u"y"}, 1));
  EXPECT_EQ(manager->OnRawLanguage(kPlain, u"strings/", kDe, 1, manager->m_pStrings), 0);
}

TEST_F(StringsManagerTest, SymbolsDecodeEncodeAndPunctuation) {
  // Plain text: the identity.
  ASSERT_EQ(manager->OnRawSymbols(kPlain, u"strings/"), 0);
  EXPECT_EQ(manager->m_nSymbolCount, 65535u);
  wchar same[] = u"Caf\u00e9";
  manager->DecodeSymbols(same);
  EXPECT_EQ(std::u16string(same), u"Caf\u00e9");

  // Indexed text: 'a' is code 0x101, U+00AB is code 0x1AB; the file is required.
  EXPECT_EQ(manager->OnRawSymbols(kIndexed, u"strings/"), ERR_FAILED);
  std::vector<u16> table;
  std::string error;
  ASSERT_TRUE(ParseSymbolMap("0061 0101\n00AB 01AB\n", &table, &error)) << error;
  Bytes symbols;
  ASSERT_TRUE(BuildSymbolTable(table, &symbols, &error));
  files.files[u"strings/_symbols.utf8.indexed.ucs2.raw"] = symbols;
  ASSERT_EQ(manager->OnRawSymbols(kIndexed, u"strings/"), 0);
  EXPECT_EQ(files.opened.back().second, 0) << "the symbols file is opened with external-only 0";
  // The translation works in place, unit by unit: 'b' has no entry in the map and stays as it is.
  // Encoding is the way back.
  wchar text[] = u"aba";
  manager->DecodeSymbols(text);
  EXPECT_EQ(std::u16string(text), u"\u0101b\u0101");
  manager->EncodeSymbols(text);
  EXPECT_EQ(std::u16string(text), u"aba");
  wchar empty[] = u"";
  manager->DecodeSymbols(empty);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(manager->SymbolFor(u'a'), 0x101);

  // The marks pass through the symbol table, so it has to be loaded first. U+00AB becomes 0x1AB;
  // the closing marks have no entry in this map and stay unchanged.
  manager->InitPunctuation(kIndexed);
  EXPECT_EQ(std::u16string(manager->m_szOpeningPunctuation), u"\u01AB");
  EXPECT_EQ(std::u16string(manager->m_szClosingPunctuation), u"!?:;,.\"')]}\u00BB");

  // A damaged or too short symbols file is refused and the table stays.
  Bytes shortTable;
  ASSERT_TRUE(BuildSymbolTable(std::vector<u16>(128, 7), &shortTable, &error));
  shortTable[1] = 100;  // 100 entries: below the ASCII range
  files.files[u"strings/_symbols.utf8.indexed.ucs2.raw"] = shortTable;
  EXPECT_EQ(manager->OnRawSymbols(kIndexed, u"strings/"), ERR_FAILED);
  // Had the refused table been taken, 'a' would now give 7.
  EXPECT_EQ(manager->SymbolFor(u'a'), 0x101);
}

// File mode without a stream source: data path + folder + name, read from disk.
TEST(StringsManagerDiskTest, LoadsTablesFromTheDataFolder) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const std::filesystem::path root = folder.Path("");
  std::filesystem::create_directories(root / "strings");
  for (const char* name : {"_strings.en.utf8.ucs2.raw", "_strings.en.commons.utf8.ucs2.raw"}) {
    ASSERT_TRUE(WriteFileBytes((root / "strings" / name).string(), TableBytes({u"Seekwell", UtilsUtf8ToUtf16(name)})));
  }
  CSharedInfos shared{};
  // The data path, folder and name are simply joined, so the path must end in a slash.
  UtilsStrCopyW(shared.m_szDataPath, UtilsUtf8ToUtf16(root.string() + "/").c_str());
  CStringsManager manager(&shared);
  ASSERT_EQ(manager.Load(), 0);
  manager.m_nLanguage = kFr;
  manager.DetectLanguages(kPlain, u"strings/", 0);
  // French is current but has no files. Only English exists, so the result is row 0 whatever the
  // machine's language is.
  EXPECT_EQ(manager.m_nLanguage, 0u);
  ASSERT_EQ(manager.SetLanguage(kPlain, u"strings/", LANGUAGE_NONE, 0, 0), 0);
  EXPECT_EQ(std::u16string(manager.m_pStrings->Get(0)), u"Seekwell");
  // Two strings from the language file and two from the commons.
  EXPECT_EQ(manager.m_pStrings->GetCount(), 4u);
}

}  // namespace
