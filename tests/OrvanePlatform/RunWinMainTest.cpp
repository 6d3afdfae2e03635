#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildEnd.h"
#include "FakeWindowFixture.h"

namespace {

struct EntrySeen {
  bool called = false;
  bool instance = false;
  std::u16string commandLine;
  int show = -1;
  std::filesystem::path folder;
  std::vector<UINT> afterSignal;
};
EntrySeen g_seen;

LRESULT EntryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.afterSignal.push_back(message);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Stands for the game's entry: records what it was given, then checks that a termination
// signal reaches its window as WM_CLOSE at the next pump.
int Entry(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  g_seen.called = true;
  g_seen.instance = instance != nullptr;
  g_seen.commandLine = commandLine;
  g_seen.show = show;
  g_seen.folder = std::filesystem::current_path();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &EntryProc;
  wc.lpszClassName = u"EntryClass";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
  g_seen.afterSignal.clear();
  std::raise(SIGTERM);
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
  return IsWindow(hwnd) ? 1 : 42;
}

// RunWinMain changes the working folder and the signal handlers of the test process: they
// are put back after each run.
class RunWinMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformFake::Install();
    m_folder = std::filesystem::current_path();
    sigaction(SIGINT, nullptr, &m_oldInt);
    sigaction(SIGTERM, nullptr, &m_oldTerm);
  }
  void TearDown() override {
    std::filesystem::current_path(m_folder);
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    PlatformFake::Uninstall();
  }
  std::filesystem::path m_folder;
  struct sigaction m_oldInt {}, m_oldTerm {};
};

// The entry's termination signal marks its process as asked to end, for good (no box is shown
// any more): the run is made in a child process, which reports each of its checks that failed.
TEST_F(RunWinMainTest, PreparesTheWindowsEntry) {
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    char program[] = "seekwell";
    char first[] = "-window";
    char second[] = "\xc3\xa9t\xc3\xa9";
    char* argv[] = {program, first, second, nullptr};
    const int result = RunWinMain(3, argv, &Entry);
    std::string failed;
    const auto check = [&](bool passed, const char* what) {
      if (!passed) failed += std::string(what) + "; ";
    };
    check(result == 42, "the entry's result");
    check(g_seen.called, "called");
    check(g_seen.instance, "an instance");
    check(g_seen.commandLine == u"-window \u00e9t\u00e9", "the command line");
    check(g_seen.show == SW_SHOWDEFAULT, "the show command");
    check(g_seen.folder == std::filesystem::canonical("/proc/self/exe").parent_path(), "the program's folder");
    check(g_seen.afterSignal == std::vector<UINT>{WM_CLOSE, WM_DESTROY}, "WM_CLOSE then WM_DESTROY after the signal");
    const bool written = write(channel[1], failed.data(), failed.size()) == static_cast<ssize_t>(failed.size());
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  // The report is far below a pipe's capacity: the child ends without waiting for a reader.
  const Ending end = WaitForEnd(child, std::chrono::seconds(30));
  std::string failed;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof(buffer))) > 0;) failed.append(buffer, static_cast<size_t>(got));
  close(channel[0]);
  ASSERT_TRUE(end.ended && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "the child did not end normally";
  EXPECT_EQ(failed, "");
}

TEST_F(RunWinMainTest, EmptyCommandLineWithoutArguments) {
  static std::u16string seen = u"unset";
  char program[] = "seekwell";
  char* argv[] = {program, nullptr};
  const int result = RunWinMain(1, argv, [](HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    seen = commandLine;
    return -1;
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(seen, u"");
  EXPECT_EQ(RunWinMain(1, argv, nullptr), -1);
}

}  // namespace
