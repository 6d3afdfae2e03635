// The player's options file, the prefetch flags, the per-user folder and its safe writing, and
// the world's operations over them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterface.h"
#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Objects/ObjectsManager.h"
#include "World/OptionsFile.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "World/UserFolder.h"
#include "tools/TestFolder.h"

namespace {

// Sets (null: removes) an environment variable while it lives.
class EnvGuard {
 public:
  // The old value is copied into a string before setenv runs, because the pointer getenv returns
  // may stop being valid once the environment changes. m_had keeps a variable that was set but
  // empty apart from one that was not set, so the destructor can put back either state.
  EnvGuard(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }
  // A copy would restore the variable a second time, possibly over a later change, so copying is
  // ruled out.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  // The pointer is kept, not the text, so the name passed in must outlive the guard; the tests
  // pass string literals.
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

// Reads in binary so that "\r\n" and the byte order mark reach the comparison unchanged. A file
// that cannot be opened gives an empty string, so a caller that must tell missing from empty
// checks for existence as well.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string OptionsNarrow(const wchar* text) { return UtilsUtf16ToUtf8(text); }

const std::string kRule(72, '/');

}  // namespace

// {=== The options file =====================================================================

TEST(OptionsFile, IsWrittenByteForByte) {
  // The brightness is not set here, so the 127 in the expected text is the struct's own default.
  OptionsLines lines;
  lines.nFullscreen = 0;
  lines.nCountryIndex = 3;
  lines.nProfileIndex = -1;
  lines.nMusicsVolume = 42;
  lines.nSoundsVolume = 100;
  // The text opens with the UTF-8 byte order mark and uses "\r\n" throughout, with an empty line
  // after each entry. The order of the keys is part of the comparison: moving one in FormatOptions
  // fails this test.
  const std::string expected = "\xEF\xBB\xBF" + kRule +
                               "\r\n\r\n[OPTIONS]\r\n---------\r\n\r\n"
                               "OPTIONS_VERSION = 20\r\n\r\n"
                               "ENABLE_FULLSCREEN = 0\r\n\r\n"
                               "COUNTRY_INDEX = 3\r\n\r\n"
                               "PROFILE_INDEX = -1\r\n\r\n"
                               "MUSICS_VOLUME = 42\r\n\r\n"
                               "SOUNDS_VOLUME = 100\r\n\r\n"
                               "BRIGHTNESS_VALUE = 127\r\n\r\n" +
                               kRule + "\r\n";
  EXPECT_EQ(FormatOptions(lines), expected);
  // An audio engine without one of the managers leaves that line out.
  lines.nMusicsVolume = -1;
  // A volume of -1 drops its line, while a profile index of -1 is written out as a number, as the
  // text above shows. The sounds line must survive the loss of the musics line.
  const std::string text = FormatOptions(lines);
  EXPECT_EQ(text.find("MUSICS_VOLUME"), std::string::npos);
  EXPECT_NE(text.find("SOUNDS_VOLUME = 100\r\n"), std::string::npos);
}

// Each row puts one key in the file and leaves the others out, so a row checks both the rule for
// its key and that the absent keys keep their defaults.
TEST(OptionsFile, ReadsEachKeyWithItsRangeRule) {
  struct Case {
    const char* line;
    u8 fullscreen;
    u32 country, profile;
    f32 musics, sounds;
    u16 brightness;
  };
  // The rules differ by key. A country below 0 becomes 0, but 40 falls back to the default 17. A
  // profile is kept in 8 bits: 257 - 256 = 1, and -1 becomes 255. Volumes are percentages held to
  // 0..100 and divided by 100, so 250 gives 1.0 and -10 gives 0.0. Brightness is cut to 16 bits
  // and then capped at 255: -1 becomes 65535 and so 255, while 65541 - 65536 = 5 stays 5.
  const Case cases[] = {
      {"", 1, 17, 0, 1.0f, 1.0f, 127},
      {"ENABLE_FULLSCREEN = 0", 0, 17, 0, 1.0f, 1.0f, 127},
      {"COUNTRY_INDEX = -3", 1, 0, 0, 1.0f, 1.0f, 127},
      {"COUNTRY_INDEX = 40", 1, 17, 0, 1.0f, 1.0f, 127},
      {"COUNTRY_INDEX = 5", 1, 5, 0, 1.0f, 1.0f, 127},
      {"PROFILE_INDEX = 257", 1, 17, 1, 1.0f, 1.0f, 127},
      {"PROFILE_INDEX = -1", 1, 17, 255, 1.0f, 1.0f, 127},
      {"MUSICS_VOLUME = 250", 1, 17, 0, 1.0f, 1.0f, 127},
      {"MUSICS_VOLUME = 35", 1, 17, 0, 0.35f, 1.0f, 127},
      {"SOUNDS_VOLUME = -10", 1, 17, 0, 1.0f, 0.0f, 127},
      {"BRIGHTNESS_VALUE = -1", 1, 17, 0, 1.0f, 1.0f, 255},
      {"BRIGHTNESS_VALUE = 300", 1, 17, 0, 1.0f, 1.0f, 255},
      {"BRIGHTNESS_VALUE = 65541", 1, 17, 0, 1.0f, 1.0f, 5},  // kept in 16 bits first
      {"BRIGHTNESS_VALUE = 40", 1, 17, 0, 1.0f, 1.0f, 40},
  };
  for (const Case& c : cases) {
    // The byte order mark and the line of slashes stand before the section as in a written file,
    // so the reader has to get past both to find the key.
    const std::string text = "\xEF\xBB\xBF////\r\n[OPTIONS]\r\n" + std::string(c.line) + "\r\n";
    // The set is built over the bytes of text, which is declared before it and so lives until
    // after the set is gone.
    CUtilsParametersStatic set(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), UTILS_PARAM_KEY);
    StoredOptions values;
    ReadOptions(&set, &values);
    EXPECT_EQ(values.bFullscreen, c.fullscreen) << c.line;
    EXPECT_EQ(values.nCountryIndex, c.country) << c.line;
    EXPECT_EQ(values.nProfileIndex, c.profile) << c.line;
    // A percentage such as 35 has no exact float form once divided by 100, hence the comparison
    // with a tolerance.
    EXPECT_FLOAT_EQ(values.fMusicsVolume, c.musics) << c.line;
    EXPECT_FLOAT_EQ(values.fSoundsVolume, c.sounds) << c.line;
    EXPECT_EQ(values.nBrightness, c.brightness) << c.line;
  }
}

// The two refusals have different codes: a file that is not there gives ERR_FAILED, one past the
// size bound gives ERR_INVALID_DATA. The good file is read last, so its values cannot be taken for
// defaults in the earlier checks.
TEST(OptionsFile, AMissingOrOversizedFileGivesTheDefaults) {
  TestFolder folder;
  // One byte more than the bound, the smallest size that must be refused.
  const std::string big = folder.Write("big.sav", Bytes(OPTIONS_FILE_MAX + 1, 'x'));
  // The initialisers follow the order of the fields: fullscreen, country, profile, musics and
  // sounds volume. Brightness is left at its default.
  const std::string written = FormatOptions(OptionsLines{0, 2, 3, 10, 20});
  const std::string good = folder.Write("good.sav", Bytes(written.begin(), written.end()));
  StoredOptions values;
  EXPECT_EQ(ReadOptionsFile(folder.WidePath("missing.sav").c_str(), &values), ERR_FAILED);
  EXPECT_EQ(values.bFullscreen, 1);
  EXPECT_EQ(ReadOptionsFile(UtilsUtf8ToUtf16(big).c_str(), &values), ERR_INVALID_DATA);
  EXPECT_EQ(values.nBrightness, 127);
  ASSERT_EQ(ReadOptionsFile(UtilsUtf8ToUtf16(good).c_str(), &values), 0);
  EXPECT_EQ(values.bFullscreen, 0);
  EXPECT_EQ(values.nCountryIndex, 2u);
  EXPECT_EQ(values.nProfileIndex, 3u);
  EXPECT_FLOAT_EQ(values.fMusicsVolume, 0.1f);
  EXPECT_FLOAT_EQ(values.fSoundsVolume, 0.2f);
}

TEST(PrefetchFile, OnlyASixByteFileOfVersionTwoCounts) {
  struct Case {
    Bytes data;
    bool valid;
  };
  // Byte 0 is the version and must be 2; at least six bytes are needed, and a seventh is accepted
  // and ignored. The second row fills bytes 2 and 4 with 9 to show that they are not read as
  // flags.
  const Case cases[] = {
      {{2, 1, 0, 0, 0, 0}, true},
      {{2, 0, 9, 1, 9, 0, 7}, true},
      {{1, 1, 0, 0, 0, 0}, false},
      {{2, 1, 0, 0, 0}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    PrefetchFlags flags;
    EXPECT_EQ(ParsePrefetch(c.data.data(), static_cast<u32>(c.data.size()), &flags), c.valid);
    // Refused data leaves the defaults: debug mode off, web links and the forced charset on.
    if (!c.valid) {
      EXPECT_EQ(flags.bDebugMode, 0);
      EXPECT_EQ(flags.bShowWebLinks, 1);
      EXPECT_EQ(flags.bForceCharset, 1);
      continue;
    }
    // The flags sit in bytes 1, 3 and 5, with an unused byte after each of the first two.
    EXPECT_EQ(flags.bDebugMode, c.data[1]);
    EXPECT_EQ(flags.bShowWebLinks, c.data[3]);
    EXPECT_EQ(flags.bForceCharset, c.data[5]);
  }
  // The length 6 is given because the bytes contain zeros: built from the literal alone, the
  // string would stop at the first zero and hold two bytes.
  EXPECT_EQ(FormatPrefetch(PrefetchFlags{1, 0, 1}), std::string("\x02\x01\x00\x00\x00\x01", 6));
}

// }===========================================================================================
// {=== The per-user folder ===================================================================

TEST(UserFolder, ComesFromAppDataThenTheXdgFoldersOrNothing) {
  struct Case {
    const char* appData;
    const char* xdg;
    const char* home;
    const char* expected;  // null: no folder
  };
  // The rows follow the order of choice. APPDATA wins when it has a value, and an empty one counts
  // as unset. XDG_DATA_HOME must be an absolute path, so "relative/data" is passed over for
  // .local/share under HOME. With none of the three there is no folder.
  const Case cases[] = {
      {"/a/roam", "/x/data", "/h", "/a/roam/Seekwell Sample/Sample.v3.options.sav"},
      {"", "/x/data", "/h", "/x/data/Seekwell Sample/Sample.v3.options.sav"},
      {nullptr, "relative/data", "/h", "/h/.local/share/Seekwell Sample/Sample.v3.options.sav"},
      {nullptr, nullptr, "/h", "/h/.local/share/Seekwell Sample/Sample.v3.options.sav"},
      {nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The guards live for one turn of the loop, so a row starts from the real environment and not
    // from the row before. A null in the table removes the variable.
    EnvGuard appData("APPDATA", c.appData), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    // The buffer starts with text in it, so the check for an empty path shows that a failure
    // clears it.
    wchar path[UTILS_PATH_MAX] = u"stale";
    // The 0 asks for the path without creating folders, which lets the table use places such as
    // /a/roam that need not exist.
    const i32 result = MakeUserFilePath(u"Sample", u"options.sav", 0, USER_FOLDER_WORD, path);
    if (!c.expected) {
      EXPECT_EQ(result, ERR_FAILED);
      EXPECT_EQ(path[0], 0);
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(OptionsNarrow(path), c.expected);
  }
}

TEST(UserFolder, APathTooLongIsRefusedNotCut) {
  // The base has 231 characters, the game's folder adds 16 and the file name with its separator
  // 29, 276 in all, which must not fit the buffer.
  const std::string base = "/" + std::string(230, 'd');
  EnvGuard appData("APPDATA", base.c_str());
  wchar path[UTILS_PATH_MAX] = u"stale";
  // Here the 1 does ask for folders to be created, yet a refused path must leave none behind, as
  // the check on the base folder shows.
  EXPECT_EQ(MakeUserFilePath(u"Sample", u"profile_full_0.sav", 1, USER_FOLDER_WORD, path), ERR_FAILED);
  EXPECT_EQ(path[0], 0);
  EXPECT_FALSE(std::filesystem::exists(base));
}

// CreateDirectories works on the caller's buffer: it turns backslashes into slashes and leaves a
// separator at the end, so the buffer needs room for one more character. Here "one" exists
// already, while "two" and "three" are made.
TEST(UserFolder, IsCreatedLevelByLevelAcceptingWhatExists) {
  TestFolder folder;
  std::filesystem::create_directories(folder.Path("one"));
  const std::u16string start = folder.WidePath("one") + u"\\two/three";
  wchar path[UTILS_PATH_MAX];
  std::copy(start.begin(), start.end(), path);
  // std::copy moves the characters without a terminator, so it is added by hand.
  path[start.size()] = 0;
  EXPECT_EQ(CreateDirectories(path), 0);
  EXPECT_EQ(OptionsNarrow(path), folder.Path("one/two/three/"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("one/two/three")));
  // Again, already ending in a separator: nothing doubled, every level accepted.
  EXPECT_EQ(CreateDirectories(path), 0);
  EXPECT_EQ(OptionsNarrow(path), folder.Path("one/two/three/"));
  // A level that is a file stops the walk.
  folder.Write("file", Bytes{1});
  // "file" is a plain file, so "below" cannot be made under it and the walk has to report the
  // failure.
  const std::u16string blocked = folder.WidePath("file") + u"/below";
  std::copy(blocked.begin(), blocked.end(), path);
  path[blocked.size()] = 0;
  EXPECT_EQ(CreateDirectories(path), ERR_FAILED);
}

// WriteFileReplacing writes to the path with ".tmp" added and then puts that file in place of the
// old one. Until that last step the old file is untouched, which is what the failing writes here
// rely on.
TEST(UserFolder, AFailedWriteKeepsTheOldFile) {
  TestFolder folder;
  const std::u16string path = folder.WidePath("Sample.v3.options.sav");
  ASSERT_EQ(WriteFileReplacing(path.c_str(), "old", 3), 0);
  EXPECT_EQ(ReadText(folder.Path("Sample.v3.options.sav")), "old");
  ASSERT_EQ(WriteFileReplacing(path.c_str(), "newer", 5), 0);
  EXPECT_EQ(ReadText(folder.Path("Sample.v3.options.sav")), "newer");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Sample.v3.options.sav.tmp")));
  // The save is cut short: its temporary file cannot be made.
  std::filesystem::create_directory(folder.Path("Sample.v3.options.sav.tmp"));
  // A folder bearing the temporary name is not cleared away as a stale file would be, even when
  // empty, so the write fails before it reaches the real file.
  EXPECT_EQ(WriteFileReplacing(path.c_str(), "lost", 4), ERR_FAILED);
  EXPECT_EQ(ReadText(folder.Path("Sample.v3.options.sav")), "newer");
  std::filesystem::remove(folder.Path("Sample.v3.options.sav.tmp"));
  // The folder is gone: nothing is written, nothing is left.
  const std::u16string lost = folder.WidePath("gone/Sample.v3.options.sav");
  EXPECT_EQ(WriteFileReplacing(lost.c_str(), "x", 1), ERR_FAILED);
}

// The temporary file is always made new: whatever bears its name (a file left by a crash, a
// link planted to a file outside the folder, a link to nothing) is removed, never followed.
TEST(UserFolder, TheTemporaryFileNeverFollowsWhatBearsItsName) {
  TestFolder folder;
  const std::string outside = folder.Write("outside/keep.txt", BytesOf("keep"));
  const std::string file = folder.Path("player/Sample.v3.options.sav");
  const std::u16string path = UtilsUtf8ToUtf16(file);
  std::filesystem::create_directories(folder.Path("player"));
  // The planting functions are plain function pointers, so the lambdas in the table cannot capture
  // anything and get both paths as arguments.
  struct Case {
    const char* what;
    void (*plant)(const std::string& temporary, const std::string& outside);
  };
  const Case cases[] = {
      {"a stale file", [](const std::string& t, const std::string&) { WriteFileBytes(t, BytesOf("stale")); }},
      {"a link outside", [](const std::string& t, const std::string& o) { std::filesystem::create_symlink(o, t); }},
      {"a link to nothing",
       [](const std::string& t, const std::string& o) { std::filesystem::create_symlink(o + ".none", t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(file + ".tmp", outside);
    ASSERT_EQ(WriteFileReplacing(path.c_str(), "saved", 5), 0);
    EXPECT_EQ(ReadText(file), "saved");
    // Had the planted link been kept and renamed into place, the options file itself would now be
    // a link.
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    // symlink_status looks at the name itself. A plain exists follows links and would report a
    // link to nothing as absent.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file + ".tmp")));
    EXPECT_EQ(ReadText(outside), "keep");
    // Opening the link to nothing for writing would have created this file outside the folder.
    EXPECT_FALSE(std::filesystem::exists(outside + ".none"));
  }
  // A stale temporary file goes at the next start; a link goes itself, its target stays.
  std::filesystem::create_symlink(outside, file + ".tmp");
  // It takes the path of the real file and works out the temporary name itself. It returns whether
  // something was removed, so the second call gives false.
  EXPECT_TRUE(RemoveStaleTemporary(path.c_str()));
  EXPECT_FALSE(RemoveStaleTemporary(path.c_str()));
  EXPECT_EQ(ReadText(outside), "keep");
  // The reason of a failure is the system's.
  std::filesystem::create_directories(file + ".tmp/inside");
  // The optional last argument receives the system's error number. The name is held by a folder
  // with something in it, which cannot be removed as a file, so the number is EISDIR.
  i32 error = 0;
  EXPECT_EQ(WriteFileReplacing(path.c_str(), "lost", 4, &error), ERR_FAILED);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(SystemErrorText(error), std::strerror(EISDIR));
  EXPECT_EQ(ReadText(file), "saved");
}

// The log's folder is the game's folder under the state folder: the player's folder itself when
// APPDATA is set; it is made private.
TEST(UserFolder, TheLogIsInTheGameFolderUnderTheStateFolder) {
  TestFolder folder;
  struct Case {
    const char* appData;  // each folder under the test's folder
    const char* xdg;
    const char* home;
    const char* expected;  // under the test's folder; null: no log
  };
  // Without APPDATA the log goes by XDG_STATE_HOME or .local/state, not by the share folder used
  // for the options. With APPDATA both land in the same game folder.
  const Case cases[] = {
      {"roam", "state", "h", "roam/Seekwell Sample/Sample.log"},
      {"", "state", "h", "state/Seekwell Sample/Sample.log"},
      {nullptr, nullptr, "h", "h/.local/state/Seekwell Sample/Sample.log"},
      {nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "no folder");
    // An empty APPDATA has to stay empty; joined to the test's folder it would become a real path
    // and the second row would no longer test the fallback.
    const std::string appData = c.appData && c.appData[0] ? folder.Path(c.appData) : "";
    const std::string xdg = c.xdg ? folder.Path(c.xdg) : "", home = c.home ? folder.Path(c.home) : "";
    EnvGuard appDataGuard("APPDATA", c.appData ? appData.c_str() : nullptr);
    EnvGuard xdgGuard("XDG_STATE_HOME", c.xdg ? xdg.c_str() : nullptr);
    EnvGuard homeGuard("HOME", c.home ? home.c_str() : nullptr);
    wchar path[UTILS_PATH_MAX] = u"stale";
    const i32 result = MakeUserLogPath(u"Sample", path);
    if (!c.expected) {
      EXPECT_EQ(result, ERR_FAILED);
      EXPECT_EQ(path[0], 0);
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(OptionsNarrow(path), folder.Path(c.expected));
    struct stat info {};
    // Nothing in the test creates these folders, so MakeUserLogPath has made them, and the one
    // holding the log must give rights to its owner alone.
    ASSERT_EQ(stat(std::filesystem::path(folder.Path(c.expected)).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// The game's folder found already there is used only as the player's private folder: other
// users' write rights are taken from it (the base folder above it keeps its own rights); a link,
// a file or another user's folder at its place is refused with the reason, and nothing is
// written or changed through it.
TEST(UserFolder, AnExistingGameFolderIsMadePrivateOrRefused) {
  struct Case {
    const char* what;
    void (*plant)(const std::string& game, const std::string& elsewhere);
    const char* refusal;  // null: used
    bool givenAway;       // the planted folder then belongs to another user
  };
  // Two rows plant the same plain folder and differ in who owns it, so they share this function.
  const auto folderThere = [](const std::string& g, const std::string&) { std::filesystem::create_directory(g); };
  const Case cases[] = {
      {"a folder open to all", folderThere, nullptr, false},
      {"a link to a folder", [](const std::string& g, const std::string& e) { std::filesystem::create_symlink(e, g); },
       "is a symbolic link: not used", false},
      {"a file", [](const std::string& g, const std::string&) { WriteFileBytes(g, BytesOf("x")); },
       "is not a folder: not used", false},
      {"another user's folder", folderThere, "belongs to another user: not used", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the superuser can give a folder away; run by another user, the case is left out.
    if (c.givenAway && geteuid() != 0) continue;
    TestFolder folder;
    const std::string base = folder.Path("base"), elsewhere = folder.Path("elsewhere");
    const std::string game = base + "/Seekwell Sample";
    for (const std::string& open : {base, elsewhere}) {
      std::filesystem::create_directory(open);
      // The rights are set after creation because the process's umask would take some of them away
      // from a new folder.
      chmod(open.c_str(), 0777);
    }
    c.plant(game, elsewhere);
    if (c.givenAway) ASSERT_EQ(chown(game.c_str(), 65534, 65534), 0);
    // chmod follows links, as the stat below does, so in the link row both act on the folder the
    // link points to. Its rights staying at 0777 shows that the refusal changed nothing through
    // the link.
    chmod(game.c_str(), 0777);
    EnvGuard appData("APPDATA", base.c_str());
    // The outcome must be the same whether folders may be created or not: looking up the path
    // already checks the folder and makes it private. The second turn meets the folder as the
    // first left it.
    for (u8 createFolders : {0, 1}) {
      wchar path[UTILS_PATH_MAX] = u"stale";
      // Starting from "stale" shows that the reason is cleared on success and not left from an
      // earlier call.
      std::string refusal = "stale";
      const i32 result = MakeUserFilePath(u"Sample", u"options.sav", createFolders, USER_FOLDER_WORD, path, &refusal);
      struct stat info {};
      ASSERT_EQ(stat(game.c_str(), &info), 0);
      if (c.refusal) {
        EXPECT_EQ(result, ERR_FAILED);
        EXPECT_EQ(path[0], 0);
        EXPECT_EQ(refusal, "the folder \"" + game + "/\" " + c.refusal);
        // A refused place keeps the rights it had; they are tightened only once the folder has
        // been accepted.
        EXPECT_EQ(info.st_mode & 0777, 0777u);
      } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(OptionsNarrow(path), game + "/Sample.v3.options.sav");
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(info.st_mode & 0777, 0700u);
      }
    }
    struct stat info {};
    ASSERT_EQ(stat(base.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0777u);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  }
}

// A file moved aside takes the first free number, never replaces an earlier one and keeps its
// permissions.
TEST(UserFolder, AFileMovedAsideKeepsItsBytesAndRights) {
  TestFolder folder;
  const std::string file = folder.Write("Sample.v3.profile_full_0.sav", BytesOf("first"));
  const std::u16string path = UtilsUtf8ToUtf16(file);
  // Number 2 is taken beforehand, so the two moves must choose 1 and then 3, stepping over the
  // gap.
  folder.Write("Sample.v3.profile_full_0.sav.damaged-2", BytesOf("older"));
  // An unusual mode, unlikely to come from a newly created file, so finding it on the moved file
  // shows that the rights were kept.
  chmod(file.c_str(), 0604);
  std::u16string kept;
  ASSERT_EQ(MoveFileAside(path.c_str(), u"damaged", &kept), 0);
  EXPECT_EQ(kept, path + u".damaged-1");
  WriteFileBytes(file, BytesOf("second"));
  ASSERT_EQ(MoveFileAside(path.c_str(), u"damaged", &kept), 0);
  EXPECT_EQ(kept, path + u".damaged-3");
  EXPECT_EQ(ReadText(file + ".damaged-1"), "first");
  EXPECT_EQ(ReadText(file + ".damaged-2"), "older");
  EXPECT_EQ(ReadText(file + ".damaged-3"), "second");
  struct stat info {};
  ASSERT_EQ(stat((file + ".damaged-1").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  // No file: nothing to keep.
  EXPECT_EQ(MoveFileAside(path.c_str(), u"damaged", &kept), 0);
  // kept still held the name ending in 3 from the move before, so an empty string means the call
  // cleared it. Success with an empty name is how a caller learns that there was no file.
  EXPECT_TRUE(kept.empty());
}

// }===========================================================================================
// {=== The world's options ===================================================================

namespace {

// The hook is a plain function pointer and carries no state of its own, so the addresses it
// receives are gathered in a global that the test clears before use.
std::vector<std::string> g_opened;
void RecordOpen(const char* address) { g_opened.push_back(address); }

// Gives each test a world whose player folder and data folder lie in a temporary folder. The order
// of the members matters: m_folder comes before m_appData, which takes its path, and the world
// comes last so that it is destroyed while the folder and the variable are still in place.
class WorldOptions : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    // The data folder is created but the "user" folder is not, so a test starts as on a first run,
    // with no player folder.
    std::filesystem::create_directories(m_folder.Path("data"));
    m_dataPath = m_folder.WidePath("data") + u"/";
  }
  CSharedInfosEx* Ex() { return m_world.SharedEx(); }
  std::string OptionsPath() { return m_folder.Path("user/Seekwell Sample/Sample.v3.options.sav"); }
  // ASSERT_EQ returns from the function it stands in, so this helper has to be void, and a failure
  // ends the helper while the calling test goes on.
  void LoadOptions() { ASSERT_EQ(m_world.LoadOptions(u"Sample", m_dataPath.c_str(), 0, 0, 1), 0); }

  TestFolder m_folder;
  EnvGuard m_appData{"APPDATA", m_folder.Path("user").c_str()};
  std::u16string m_dataPath;
  CSeekwellWorld m_world;
};

}  // namespace

TEST_F(WorldOptions, SavedOptionsComeBackAtTheNextStart) {
  LoadOptions();
  // No file yet: fullscreen, no language, volumes full, brightness 127.
  EXPECT_EQ(m_world.m_pSharedInfos->m_bFullscreen, 1);
  EXPECT_EQ(Ex()->m_nCountryIndex, 17u);
  EXPECT_EQ(Ex()->m_nBrightness, 127);
  m_world.m_pSharedInfos->m_bFullscreen = 0;
  Ex()->m_nCountryIndex = 4;
  Ex()->m_nProfileIndex = 2;
  ASSERT_EQ(m_world.SaveOptions(), 0);
  // Without an audio engine both volumes are written as 100.
  const std::string text = ReadText(OptionsPath());
  // One search across several lines checks the order of the keys and the empty lines between them
  // as well as the values.
  EXPECT_NE(text.find("\r\nENABLE_FULLSCREEN = 0\r\n\r\nCOUNTRY_INDEX = 4\r\n\r\nPROFILE_INDEX = 2\r\n\r\n"
                      "MUSICS_VOLUME = 100\r\n\r\nSOUNDS_VOLUME = 100\r\n\r\nBRIGHTNESS_VALUE = 127\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_FALSE(std::filesystem::exists(OptionsPath() + ".tmp"));

  // A second world shares nothing with the first but the file, so what it holds has come through
  // the disk.
  CSeekwellWorld next;
  ASSERT_EQ(next.LoadOptions(u"Sample", m_dataPath.c_str(), 0, 0, 1), 0);
  EXPECT_EQ(next.m_pSharedInfos->m_bFullscreen, 0);
  EXPECT_EQ(next.SharedEx()->m_nCountryIndex, 4u);
  EXPECT_EQ(next.SharedEx()->m_nProfileIndex, 2u);
  EXPECT_FLOAT_EQ(next.SharedEx()->m_fMusicsVolume, 1.0f);
}

// A temporary options file a crash left is removed at the next start.
TEST_F(WorldOptions, AStaleTemporaryFileGoesAtTheNextStart) {
  m_folder.Write("user/Seekwell Sample/Sample.v3.options.sav.tmp", BytesOf("half"));
  LoadOptions();
  EXPECT_FALSE(std::filesystem::exists(OptionsPath() + ".tmp"));
}

// An options file the game cannot take (too large, or no options in it) is never written over:
// the first write moves it aside, whole, and the game goes on with the defaults.
TEST_F(WorldOptions, ARefusedFileIsMovedAsideBeforeTheFirstWrite) {
  const std::string good = FormatOptions(OptionsLines{0, 3, 1, 50, 50});
  struct Case {
    const char* name;
    Bytes bytes;
  } const cases[] = {
      {"larger than the bound", Bytes(OPTIONS_FILE_MAX + 1, 'x')},
      {"binary bytes", Bytes{0x00, 0xFF, 0x7F, 0x80, 0x0A, 0x5B, 0x00}},
      {"another section only", BytesOf("[VIDEO]\nENABLE_FULLSCREEN = 0\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each case so that number 1 is free again for the file moved aside.
    std::filesystem::remove_all(m_folder.Path("user"));
    std::filesystem::create_directories(std::filesystem::path(OptionsPath()).parent_path());
    m_folder.Write("user/Seekwell Sample/Sample.v3.options.sav", c.bytes);
    CSeekwellWorld world;
    ASSERT_EQ(world.LoadOptions(u"Sample", m_dataPath.c_str(), 0, 0, 1), 0);
    EXPECT_EQ(world.m_pSharedInfos->m_bFullscreen, 1);
    // Nothing was changed, yet the first frame writes: a refused file is replaced by the defaults
    // at once, unlike a good one, which is left alone until a setting changes.
    ASSERT_EQ(world.Update(), 0);
    EXPECT_EQ(ReadText(OptionsPath() + ".damaged-1"), std::string(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(ReadText(OptionsPath()), FormatOptions(OptionsLines{1, 17, 0, 100, 100}));
    // Only the refused file is kept aside: the next write replaces the game's own file.
    world.m_pSharedInfos->m_bFullscreen = 0;
    ASSERT_EQ(world.SaveOptions(), 0);
    EXPECT_FALSE(std::filesystem::exists(OptionsPath() + ".damaged-2"));
  }
  // A file of the game's own is read and replaced in place.
  m_folder.Write("user/Seekwell Sample/Sample.v3.options.sav", Bytes(good.begin(), good.end()));
  LoadOptions();
  EXPECT_EQ(m_world.m_pSharedInfos->m_bFullscreen, 0);
  ASSERT_EQ(m_world.SaveOptions(), 0);
  // The ".damaged-1" of the last case is still there, so a second move aside would show up as
  // number 2.
  EXPECT_FALSE(std::filesystem::exists(OptionsPath() + ".damaged-2"));
}

// A setting changed during the run is in the file at the next frame, so a run that ends without
// saving (a crash) starts the next one with it; frames that change nothing write nothing.
TEST_F(WorldOptions, AChangedSettingIsWrittenAtTheNextFrame) {
  std::filesystem::create_directories(std::filesystem::path(OptionsPath()).parent_path());
  const std::string stored = FormatOptions(OptionsLines{1, 17, 0, 100, 100});
  m_folder.Write("user/Seekwell Sample/Sample.v3.options.sav", Bytes(stored.begin(), stored.end()));
  LoadOptions();
  ASSERT_EQ(m_world.Update(), 0);
  EXPECT_EQ(ReadText(OptionsPath()), stored) << "nothing changed";
  // Writing the same text again would not show in the contents, so the file is removed: it would
  // reappear if the frame wrote it.
  std::filesystem::remove(OptionsPath());
  ASSERT_EQ(m_world.Update(), 0);
  EXPECT_FALSE(std::filesystem::exists(OptionsPath())) << "nothing changed: no write";

  m_world.m_pSharedInfos->m_bFullscreen = 0;  // Alt+Enter
  ASSERT_EQ(m_world.Update(), 0);
  StoredOptions saved;
  ASSERT_EQ(ReadOptionsFile(m_folder.WidePath("user/Seekwell Sample/Sample.v3.options.sav").c_str(), &saved), 0);
  EXPECT_EQ(saved.bFullscreen, 0);
  // A second change after a write must be noticed too, so the comparison has to be with what was
  // last written and not with what was read at the start.
  Ex()->m_nProfileIndex = 3;
  ASSERT_EQ(m_world.Update(), 0);
  ASSERT_EQ(ReadOptionsFile(m_folder.WidePath("user/Seekwell Sample/Sample.v3.options.sav").c_str(), &saved), 0);
  EXPECT_EQ(saved.nProfileIndex, 3u);
}

// While the world loads, its sound managers are not made yet: a setting changed then (Alt+Enter)
// writes the file with the volumes read, which the managers will start with.
TEST_F(WorldOptions, AWriteBeforeTheSoundManagersKeepsTheVolumes) {
  std::filesystem::create_directories(std::filesystem::path(OptionsPath()).parent_path());
  const std::string stored = FormatOptions(OptionsLines{1, 17, 0, 40, 65});
  m_folder.Write("user/Seekwell Sample/Sample.v3.options.sav", Bytes(stored.begin(), stored.end()));
  LoadOptions();
  // FormatOptions leaves out a volume line when the engine lacks that manager. This stub gives the
  // world an engine with no managers, the state in which 40 and 65 could be lost from the file.
  struct SilentEngine : CModuleObject {  // only its presence counts here
    using CModuleObject::CModuleObject;
    i32 Load(HWND__*) override { return 0; }
    i32 Release() override { return 0; }
  } engine(m_world.m_pSharedInfos);
  m_world.m_pAudioEngine = &engine;
  m_world.m_pSharedInfos->m_bFullscreen = 0;
  const i32 updated = m_world.Update();
  // The pointer is cleared before the result is checked, because a failed ASSERT returns at once
  // and the world, which outlives this local engine, would keep pointing at it.
  m_world.m_pAudioEngine = nullptr;
  ASSERT_EQ(updated, 0);
  EXPECT_EQ(ReadText(OptionsPath()), FormatOptions(OptionsLines{0, 17, 0, 40, 65}));
}

// A change made before LoadOptions must not reach the disk: the write would replace the player's
// stored settings with values that were never read from them.
TEST_F(WorldOptions, NothingIsWrittenBeforeTheOptionsWereRead) {
  m_world.m_pSharedInfos->m_bFullscreen = 0;
  ASSERT_EQ(m_world.Update(), 0);
  EXPECT_FALSE(std::filesystem::exists(OptionsPath()));
}

TEST_F(WorldOptions, AFolderThatCannotBeMadeFailsTheSave) {
  LoadOptions();
  // This works because loading leaves the "user" folder uncreated; a folder there would stop the
  // file from being written.
  m_folder.Write("user", Bytes{1});  // a file where the folder should be
  EXPECT_EQ(m_world.SaveOptions(), ERR_FAILED);
  EXPECT_EQ(m_world.SaveAll(), ERR_FAILED);
}

// A link planted at the player's folder's place is refused, with a line in the log saying so:
// the options are neither read nor written through it.
TEST_F(WorldOptions, ALinkAtThePlayersFolderIsRefusedAndLogged) {
  const std::string elsewhere = m_folder.Path("elsewhere");
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(m_folder.Path("user"));
  std::filesystem::create_symlink(elsewhere, m_folder.Path("user/Seekwell Sample"));
  UtilsStrCopyW(m_world.m_pSharedInfos->m_szLogPath, m_folder.WidePath("game.log").c_str());
  // The log line also goes to stderr; it is captured and dropped to keep it out of the test's
  // output, and the check is made on the log file.
  testing::internal::CaptureStderr();
  // The helper expects 0, so a refused folder does not fail the load: the game goes on with the
  // defaults.
  LoadOptions();
  EXPECT_EQ(m_world.SaveOptions(), ERR_FAILED);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  const std::string line = "# CSeekwellWorld::MakeUserFilePath failed! the folder \"" + m_folder.Path("user") +
                           "/Seekwell Sample/\" is a symbolic link: not used\n";
  // The line appears twice, once for the load and once for the save, since each asks for the path
  // anew.
  EXPECT_EQ(ReadText(m_folder.Path("game.log")), line + line);
}

TEST_F(WorldOptions, PrefetchFlagsComeOnlyFromAValidFile) {
  struct Case {
    Bytes data;  // empty: no file
    i32 result;
    u8 debug, webLinks, charset;
  };
  // A missing file returns ERR_FAILED, while a file that is there but has the wrong version or is
  // too short returns 0. In both cases the flags end at their defaults.
  const Case cases[] = {
      {{}, ERR_FAILED, 0, 1, 1},
      {{1, 1, 0, 0, 0, 0}, 0, 0, 1, 1},
      {{2, 1, 0, 0}, 0, 0, 1, 1},
      {{2, 1, 0, 0, 0, 0}, 0, 1, 0, 0},
      {{2, 0, 0, 1, 0, 1}, 0, 0, 1, 1},
  };
  LoadOptions();
  for (const Case& c : cases) {
    std::filesystem::remove(m_folder.Path("data/prefetch.params"));
    if (!c.data.empty()) m_folder.Write("data/prefetch.params", c.data);
    // The flags are set again before each row, so a value cannot be left over from the row before.
    // m_bGameFlag2 is where the world keeps the file's charset flag.
    Ex()->m_bDebugMode = 0;
    Ex()->m_bShowWebLinks = 0;
    m_world.m_bGameFlag2 = 1;
    EXPECT_EQ(m_world.LoadPrefetchParams(), c.result);
    EXPECT_EQ(Ex()->m_bDebugMode, c.debug);
    EXPECT_EQ(Ex()->m_bShowWebLinks, c.webLinks);
    EXPECT_EQ(m_world.m_bGameFlag2, c.charset);
  }
}

TEST_F(WorldOptions, AWebAddressWaitsForTheEndAndOnlyWebAddressesOpen) {
  PlatformSetShellOpenHook(RecordOpen);
  g_opened.clear();
  auto* objects = new CObjectsManager(m_world.m_pSharedInfos);
  // OpenURL reaches the menu through the manager's start level, so the world needs a manager whose
  // object 0 is the menu.
  m_world.m_pObjectsManager = objects;
  auto* menu = new CObjectsInterfaceMenu(m_world.m_pSharedInfos, 0, 0);
  objects->m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(CObjectsBase*)));
  objects->m_nObjectCount = 1;
  objects->m_ppObjects[0] = menu;
  objects->m_nStartLevel = 0;

  // With an address, the call stores it and sends the menu to its exit state; nothing is opened
  // yet. A later call with null opens the stored address.
  m_world.OpenURL(u"https://example.org/seekwell");
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_EXIT);
  EXPECT_TRUE(g_opened.empty());
  m_world.OpenURL(nullptr);
  // The second null call must open nothing: the stored address is cleared once used, so the list
  // holds it a single time.
  m_world.OpenURL(nullptr);
  EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.org/seekwell"});

  g_opened.clear();
  m_world.OpenURL(u"file:///etc/passwd");
  m_world.OpenURL(nullptr);
  EXPECT_TRUE(g_opened.empty());
  // The refused address is not kept for a later call either.
  EXPECT_EQ(Ex()->m_szPendingUrl[0], 0);
  // An address longer than the field is dropped, not cut.
  const std::u16string longAddress = u"https://example.org/" + std::u16string(300, u'a');
  m_world.OpenURL(longAddress.c_str());
  m_world.OpenURL(nullptr);
  EXPECT_TRUE(g_opened.empty());
  // The hook is global to the process, so it is taken off before other tests run.
  PlatformSetShellOpenHook(nullptr);

  // The slot is emptied before the menu is deleted, so that Release does not find a deleted
  // object. The world's pointer is cleared for the same reason before the manager goes.
  objects->m_ppObjects[0] = nullptr;
  delete menu;
  objects->Release();
  m_world.m_pObjectsManager = nullptr;
  delete objects;
}

TEST_F(WorldOptions, ALanguageChangeIsAskedOnlyForAnotherRow) {
  m_world.m_pStringsManager = new CStringsManager(m_world.m_pSharedInfos);
  m_world.m_pStringsManager->m_nLanguage = 3;
  m_world.m_nWorldState = WORLD_STATE_GAME;
  m_world.ChangeLanguage(3);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_GAME);
  EXPECT_EQ(m_world.m_nPendingLanguage, WORLD_NO_LANGUAGE);
  // The change is only requested here: the world's state moves to WORLD_STATE_LANGUAGE and the row
  // waits in m_nPendingLanguage. Asking for the row already in use, as with 3 above, leaves both
  // untouched.
  m_world.ChangeLanguage(5);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_LANGUAGE);
  EXPECT_EQ(m_world.m_nPendingLanguage, 5u);
  delete m_world.m_pStringsManager;
  // The test deletes the strings manager itself, so the pointer is cleared before the fixture
  // destroys the world.
  m_world.m_pStringsManager = nullptr;
}

// The suspended state is held in m_bIconic of the shared infos, so code that tests that flag sees
// a pause as well.
TEST_F(WorldOptions, PauseAndResumeSetTheSuspendedFlag) {
  EXPECT_EQ(m_world.Pause(), 0);
  EXPECT_EQ(m_world.m_pSharedInfos->m_bIconic, 1);
  EXPECT_EQ(m_world.Resume(), 0);
  EXPECT_EQ(m_world.m_pSharedInfos->m_bIconic, 0);
}

// }===========================================================================================
