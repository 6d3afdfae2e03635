/*
 * Checks that Windows-style file calls work on a POSIX file system: backslashes, wrong case,
 * missing folders in a path, and names that are not regular files. The FilesTest cases each start
 * from a new temporary folder whose Sub/File.txt holds the four bytes "data", which the size and
 * content checks rely on. Results are compared with what std::filesystem or plain streams see on
 * disk, so the calls are not judged by themselves. The last two tests need no folder: one sets a
 * process environment variable, the other collects opened addresses in a global list through a
 * hook.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OrvanePlatform/RegularFile.h"
#include "OrvanePlatform/Win32.h"

namespace {

// Turns each byte into one UTF-16 unit without decoding, which is right for ASCII only. Names with
// other characters have to be appended as u"" literals.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Reads from the current position to the end in pieces of up to 64 bytes, adding only the bytes
// each read returned. The file stays open; the caller closes it.
std::string ReadAll(FILE* file) {
  std::string out;
  char buffer[64];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) out.append(buffer, got);
  return out;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/platform-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    std::filesystem::create_directory(m_root + "/Sub");
    // The temporary stream closes at the end of the statement, so the four bytes are on disk
    // before a test opens the file.
    std::ofstream(m_root + "/Sub/File.txt") << "data";
  }
  // Removes links themselves and does not follow them, so the symlinks and FIFOs that tests leave
  // behind go with the folder.
  void TearDown() override { std::filesystem::remove_all(m_root); }
  std::string m_root;
};

// The path is joined to m_root as it stands, so it must bring its own leading separator.
struct OpenCase {
  const char* path;  // below the test folder
  const char* mode;
  bool opens;
};

TEST_F(FilesTest, OpensWindowsStylePaths) {
  // The third path climbs out of the test folder: Sub, up to the root, up to /tmp, into x and
  // back, which leaves /tmp, a folder. The "wb" case must fail because only "Sub" exists, not
  // "sub".
  const OpenCase cases[] = {
      {"\\Sub\\File.txt", "rb", true},
      {"/Missing/../Sub/./File.txt", "rb", true},    // ".." resolved without the folder
      {"/Sub/../../x/../", "rb", false},            // a folder is no file
      {"/sub/FILE.txt", "rb", true},                // case fallback when reading
      {"/SUB\\file.TXT", "r+b", true},
      {"/sub/other.txt", "wb", false},              // no case fallback when creating
      {"/Sub/Missing.txt", "r+b", false},           // "r+b" never creates
      {"/Sub/File.txt", "rt", true},                // text mode is binary here
      {"/Sub/File.txt", "x", false},                // unknown mode
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.path);
    FILE* file = _wfopen(Wide(m_root + c.path).c_str(), Wide(c.mode).c_str());
    EXPECT_EQ(file != nullptr, c.opens);
    // Contents are compared for plain read modes only, here "rb" and "rt"; the "r+b" case just has
    // to open.
    if (file && c.mode[0] == 'r' && c.mode[1] != '+') {
      EXPECT_EQ(ReadAll(file), "data");
    }
    if (file) std::fclose(file);
  }
  EXPECT_FALSE(std::filesystem::exists(m_root + "/Sub/Missing.txt"));
  EXPECT_EQ(_wfopen(nullptr, u"rb"), nullptr);
  EXPECT_EQ(_wfopen(u"x", nullptr), nullptr);
}

// A descriptor for reading opens what _wfopen(path, "rb") opens, and tells the file's size; a
// missing file says ENOENT, and a folder, a FIFO or a device are refused at once.
TEST_F(FilesTest, OpenForReadingTakesRegularFilesWithTheirSize) {
  ASSERT_EQ(mkfifo((m_root + "/Sub/fifo.pak").c_str(), 0600), 0);
  alarm(60);  // a blocking open would hang: the alarm makes it a failure
  const struct {
    std::string path;
    int error;  // 0: opens
  } cases[] = {
      {m_root + "\\Sub\\File.txt", 0}, {m_root + "/Missing/../Sub/./File.txt", 0},
      {m_root + "/sub/FILE.txt", 0},     {m_root + "/Sub/Missing.txt", ENOENT},
      {m_root + "/Sub", EISDIR},         {m_root + "/Sub/fifo.pak", ENODEV},
      {m_root + "/SUB/FIFO.pak", ENODEV}, {"/dev/zero", ENODEV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int64_t size = 0;
    errno = 0;
    const int fd = PlatformOpenForReading(Wide(c.path).c_str(), &size);
    // errno has a meaning only after a failure, so a good descriptor is mapped to 0 instead of
    // reading it.
    EXPECT_EQ(fd >= 0 ? 0 : errno, c.error);
    // size was set to 0 before the call, so the -1 on failure has to be written by the call
    // itself.
    EXPECT_EQ(size, fd >= 0 ? 4 : -1);
    if (fd < 0) continue;
    char bytes[8];
    // Asking for 8 bytes and getting 4 shows that the descriptor starts at the beginning of the
    // file.
    EXPECT_EQ(read(fd, bytes, sizeof(bytes)), 4);
    close(fd);
  }
  // Cancels the pending alarm; SIGALRM would otherwise end the whole test program during a later
  // test.
  alarm(0);
  int64_t size = 0;
  EXPECT_EQ(PlatformOpenForReading(nullptr, &size), -1);
  EXPECT_EQ(errno, EINVAL);
}

// A FIFO without a writer would block the open, a device the reads: both are refused at once,
// like a folder, in every mode, and "w" leaves them as they were.
TEST_F(FilesTest, OnlyRegularFilesOpen) {
  const std::string fifo = m_root + "/Sub/fifo.pak";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  alarm(60);  // a blocking open would hang: the alarm makes it a failure
  const OpenCase cases[] = {
      {"/Sub/fifo.pak", "rb", false}, {"/Sub/fifo.pak", "r+b", false}, {"/Sub/fifo.pak", "wb", false},
      {"/Sub/fifo.pak", "a", false},  {"/SUB/FIFO.pak", "rb", false},  {"/Sub", "wb", false},
      {"/Sub", "a", false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    FILE* file = _wfopen(Wide(m_root + c.path).c_str(), Wide(c.mode).c_str());
    EXPECT_EQ(file != nullptr, c.opens);
    if (file) std::fclose(file);
  }
  for (const char* device : {"/dev/null", "/dev/zero"}) EXPECT_EQ(_wfopen(Wide(device).c_str(), u"rb"), nullptr) << device;
  alarm(0);
  // lstat looks at the name itself, so a FIFO replaced by a file or a link would be noticed.
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // "wb" truncates a regular file only after it is known to be one.
  FILE* file = _wfopen(Wide(m_root + "/Sub/File.txt").c_str(), u"wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(std::filesystem::file_size(m_root + "/Sub/File.txt"), 0u);
}

TEST_F(FilesTest, RelativePathThroughMissingFolderAppends) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(m_root);
  // The first pass has to create the file and the second to add to it; a mode that truncated would
  // leave one line instead of two.
  for (int i = 0; i < 2; ++i) {
    // The folder and the ".." cancel out in the text of the path, giving App.log in the current
    // folder. The folder need not exist and must not be made.
    FILE* file = _wfsopen(u"Data_full_Win32\\..\\App.log", u"a", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    std::fputs("line\n", file);
    std::fclose(file);
  }
  // The working directory belongs to the whole process, so it is put back before TearDown deletes
  // the folder it points to.
  std::filesystem::current_path(previous);
  std::ifstream in(m_root + "/App.log");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "line\nline\n");
  EXPECT_FALSE(std::filesystem::exists(m_root + "/Data_full_Win32"));
}

TEST_F(FilesTest, NonAsciiNamesAreUtf8OnDisk) {
  const std::u16string path = Wide(m_root) + u"/Sub/\u00e9t\u00e9.txt";
  FILE* file = _wfopen(path.c_str(), u"wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // U+00E9 becomes the two bytes C3 A9 in UTF-8; the name is checked as raw bytes.
  EXPECT_TRUE(std::filesystem::exists(m_root + "/Sub/\xc3\xa9t\xc3\xa9.txt"));
}

TEST_F(FilesTest, CreateDirectoryFailsWhenPresent) {
  // The trailing backslash must be accepted and not taken for an empty last name.
  const std::u16string path = Wide(m_root) + u"\\Profiles\\";
  EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(m_root + "/Profiles"));
  EXPECT_FALSE(CreateDirectoryW(path.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last folder of a path is made: "No" is absent, so the call fails instead of creating
  // both.
  EXPECT_FALSE(CreateDirectoryW((Wide(m_root) + u"/No/Parent").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CreateDirectoryW(nullptr, nullptr));
}

TEST_F(FilesTest, MoveReplacesOnlyWhenAsked) {
  const std::u16string from = Wide(m_root) + u"/new.sav";
  const std::u16string to = Wide(m_root) + u"\\old.sav";
  std::ofstream(m_root + "/new.sav") << "new";
  std::ofstream(m_root + "/old.sav") << "old";
  EXPECT_FALSE(MoveFileExW(from.c_str(), to.c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // A refused move must leave the source in place; the next call moves that same file.
  EXPECT_TRUE(std::filesystem::exists(m_root + "/new.sav"));
  EXPECT_TRUE(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(std::filesystem::exists(m_root + "/new.sav"));
  std::ifstream in(m_root + "/old.sav");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "new");
  EXPECT_TRUE(DeleteFileW(to.c_str()));
  EXPECT_FALSE(DeleteFileW(to.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// "wx" makes a new file only: an existing file, a link to a file and a link to nothing are all
// refused, and nothing they name is truncated or made.
TEST_F(FilesTest, ExclusiveCreationRefusesEveryExistingName) {
  std::ofstream(m_root + "/outside.txt") << "keep";
  std::filesystem::create_symlink(m_root + "/outside.txt", m_root + "/Sub/link.tmp");
  std::filesystem::create_symlink(m_root + "/none.txt", m_root + "/Sub/dangling.tmp");
  for (const char* name : {"/Sub/File.txt", "/Sub/link.tmp", "/Sub/dangling.tmp"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(_wfopen(Wide(m_root + name).c_str(), u"wbx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
  }
  // Opening through the dangling link for writing could have created its target, so the target's
  // absence is checked.
  EXPECT_FALSE(std::filesystem::exists(m_root + "/none.txt"));
  // Opened with std::fopen, so the check does not depend on the function under test.
  FILE* kept = std::fopen((m_root + "/outside.txt").c_str(), "rb");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(ReadAll(kept), "keep");
  std::fclose(kept);
  FILE* made = _wfopen(Wide(m_root + "/Sub/new.tmp").c_str(), u"wbx");
  ASSERT_NE(made, nullptr);
  EXPECT_GE(std::fputs("new", made), 0);
  std::fclose(made);
  EXPECT_EQ(std::filesystem::file_size(m_root + "/Sub/new.tmp"), 3u);
}

TEST(Environment, AnswersLikeTheWindowsCall) {
  // Five UTF-8 bytes become four UTF-16 units. Success returns the length without the terminator,
  // 4; too little room returns the size with it, 5.
  setenv("SEEKWELL_ENV_TEST", "abc\xc3\xa9", 1);
  char16_t buffer[8];
  EXPECT_EQ(GetEnvironmentVariableW(u"SEEKWELL_ENV_TEST", buffer, 8), 4u);
  EXPECT_EQ(std::u16string(buffer), u"abc\u00e9");
  // A marker: the call that lacks room must leave it unchanged.
  buffer[0] = u'x';
  EXPECT_EQ(GetEnvironmentVariableW(u"SEEKWELL_ENV_TEST", buffer, 4), 5u);  // the room it needs
  EXPECT_EQ(buffer[0], u'x');
  unsetenv("SEEKWELL_ENV_TEST");
  EXPECT_EQ(GetEnvironmentVariableW(u"SEEKWELL_ENV_TEST", buffer, 8), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

std::vector<std::string> g_opened;
void RecordOpen(const char* address) { g_opened.push_back(address); }

// The scheme may be in either case and a null verb counts as "open". Other schemes, bare paths, an
// address without a host, and one with a space or line break must be refused before the hook runs.
TEST(ShellOpen, OnlyWebAddressesReachTheOpener) {
  struct Case {
    const char16_t* verb;
    const char16_t* file;
    bool opened;
  };
  const Case cases[] = {
      {u"open", u"https://example.org/game", true},
      {u"open", u"HTTP://example.org", true},
      {nullptr, u"http://example.org/?a=1&b=2;x", true},
      {u"open", u"file:///etc/passwd", false},
      {u"open", u"/usr/bin/xterm", false},
      {u"open", u"javascript:alert(1)", false},
      {u"open", u"http://", false},
      {u"open", u"http://a b", false},
      {u"open", u"http://a\nb", false},
      {u"open", u"", false},
      {u"open", nullptr, false},
      {u"edit", u"https://example.org", false},
  };
  PlatformSetShellOpenHook(RecordOpen);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Cleared for each case, so the size checked below is 0 or 1 for this case alone.
    g_opened.clear();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpVerb = c.verb;
    info.lpFile = c.file;
    info.nShow = SW_SHOW;
    EXPECT_EQ(ShellExecuteExW(&info) != FALSE, c.opened) << "case " << i;
    EXPECT_EQ(g_opened.size(), c.opened ? 1u : 0u);
    if (!c.opened) {
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
  }
  PlatformSetShellOpenHook(nullptr);
}

}  // namespace
