/*
 * Sends lines through UtilsLog and compares what arrives at its three destinations: standard
 * error, the debug output and the log file. The fixture redirects the debug output into a global
 * string and gives each test a log path in a temporary folder that it removes afterwards. Standard
 * error is captured inside the tests, and each capture has to be ended by GetCapturedStderr before
 * the next one starts.
 */
#include "OrvaneUtils/UtilsLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OrvanePlatform/Win32.h"

namespace {

// Global because the sink is a plain function pointer with no context to carry a test object.
// SetUp empties it so that tests do not see each other's text.
std::u16string g_debugText;
void CollectDebugText(const char16_t* text) { g_debugText += text; }

class UtilsLogTest : public testing::Test {
 protected:
  void SetUp() override {
    g_debugText.clear();
    SetDebugOutputSink(&CollectDebugText);
    // The process id keeps test processes that run at the same time out of each other's folder.
    m_dir = std::filesystem::temp_directory_path() / ("utils_log_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    m_path = UtilsUtf8ToUtf16((m_dir / "Seekwell.log").string());
  }
  void TearDown() override {
    // Detaches the collector, so that lines logged after the test do not end up in the global
    // string.
    SetDebugOutputSink(nullptr);
    std::filesystem::remove_all(m_dir);
  }
  // Binary mode keeps the bytes as written. A missing log reads as an empty string, so tests that
  // care about the difference use LogExists.
  std::string ReadLog() const {
    std::ifstream in(UtilsUtf16ToUtf8(m_path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool LogExists() const { return std::filesystem::exists(UtilsUtf16ToUtf8(m_path)); }

  std::filesystem::path m_dir;
  std::u16string m_path;
};

// A zero as the second argument turns the line off for all destinations; the file is not even
// created.
TEST_F(UtilsLogTest, DisabledLineWritesNothingAnywhere) {
  testing::internal::CaptureStderr();
  UtilsLog(m_path.c_str(), 0, u"# CWorld::Load failed! %s\n", u"m_p3DEngine failed !!!");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(g_debugText.empty());
  EXPECT_FALSE(LogExists());
}

TEST_F(UtilsLogTest, EnabledLinesReachEverySinkAndAppend) {
  testing::internal::CaptureStderr();
  UtilsLog(m_path.c_str(), 1, u"# CWorld::Load warning! %s\n", u"caf\xE9");
  UtilsLog(m_path.c_str(), 1, u"# ENDED.\n");
  // The accented letter is one UTF-16 unit, 0xE9, in the debug text but two bytes, C3 A9, on
  // standard error and in the file. The second line follows the first, so the file is opened for
  // appending.
  const std::string expected = "# CWorld::Load warning! caf\xC3\xA9\n# ENDED.\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
  EXPECT_EQ(g_debugText, u"# CWorld::Load warning! caf\xE9\n# ENDED.\n");
  EXPECT_EQ(ReadLog(), expected);
}

// The finished text must not pass through a formatter again, or the directives inside the argument
// would be expanded.
TEST_F(UtilsLogTest, PercentInAnArgumentPassesThroughUnchanged) {
  testing::internal::CaptureStderr();
  UtilsLog(m_path.c_str(), 1, u"# Missing file: %s\n", u"100%s_%d.png");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "# Missing file: 100%s_%d.png\n");
  EXPECT_EQ(ReadLog(), "# Missing file: 100%s_%d.png\n");
}

TEST_F(UtilsLogTest, EmptyOrNullPathSkipsOnlyTheFile) {
  for (const wchar* path : {static_cast<const wchar*>(nullptr), u""}) {
    g_debugText.clear();
    testing::internal::CaptureStderr();
    UtilsLog(path, 1, u"# STARTED...\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "# STARTED...\n");
    EXPECT_EQ(g_debugText, u"# STARTED...\n");
  }
  EXPECT_FALSE(LogExists());
}

TEST_F(UtilsLogTest, UnopenableFileIsSkippedAndLongLinesAreCut) {
  // Puts the file below a path that does not exist, so opening it fails while the other
  // destinations still receive the line.
  const std::u16string badPath = m_path + u"/no/such/folder/x.log";
  const std::u16string longText(10000, u'x');
  testing::internal::CaptureStderr();
  UtilsLog(badPath.c_str(), 1, u"%s", longText.c_str());
  // One place of the limit goes to the terminator, so a line keeps at most UTILS_LOG_LINE_MAX - 1
  // characters.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(UTILS_LOG_LINE_MAX - 1, 'x'));
  EXPECT_EQ(g_debugText.size(), UTILS_LOG_LINE_MAX - 1);
}

// The log holds the player's folder paths: it is made private, and whatever was planted at its
// name to lead the lines elsewhere (a link to a file, a link to nothing, a second hard link of a
// file) is not written through; the file it leads to stays as it was.
TEST_F(UtilsLogTest, TheLogIsPrivateAndNothingPlantedAtItsNameIsWrittenThrough) {
  testing::internal::CaptureStderr();
  UtilsLog(m_path.c_str(), 1, u"# STARTED...\n");
  struct stat info {};
  ASSERT_EQ(stat(UtilsUtf16ToUtf8(m_path).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Frees the name, because the links created below cannot replace an existing file.
  std::filesystem::remove(UtilsUtf16ToUtf8(m_path));

  const std::filesystem::path elsewhere = m_dir / "elsewhere.txt";
  struct Case {
    const char* what;
    void (*plant)(const std::filesystem::path& log, const std::filesystem::path& elsewhere);
  };
  const Case cases[] = {
      {"a link to a file", [](const auto& log, const auto& to) { std::filesystem::create_symlink(to, log); }},
      {"a link to nothing",
       [](const auto& log, const auto& to) { std::filesystem::create_symlink(to.string() + ".none", log); }},
      {"a hard link", [](const auto& log, const auto& to) { std::filesystem::create_hard_link(to, log); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the target for each case. The temporary stream closes at the end of the statement,
    // so the content is on disk before the log call.
    std::ofstream(elsewhere, std::ios::binary) << "keep";
    const std::filesystem::path log = UtilsUtf16ToUtf8(m_path);
    c.plant(log, elsewhere);
    UtilsLog(m_path.c_str(), 1, u"# ENDED.\n");
    std::ifstream in(elsewhere, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    // Opening the link to nothing with permission to create would bring this file into being.
    EXPECT_FALSE(std::filesystem::exists(elsewhere.string() + ".none"));
    std::filesystem::remove(log);
  }
  // Ends the capture begun at the top of the test; left open, it would break the next test that
  // starts one.
  testing::internal::GetCapturedStderr();
}

}  // namespace
