// How a running program ends when it is not asked nicely: its display dies, it is sent a
// termination signal twice, or it is sent one while a start-up error box waits for a click.
// Each case runs in a child process, which must end on its own within a bounded time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/Win32.h"
#include "ChildEnd.h"
#include "VirtualDisplay.h"

namespace {

// Whether a window with the title is on the display (xwininfo lists every window).
bool WindowShown(const std::string& display, const std::string& title) {
  const std::string command = "xwininfo -display " + display + " -root -tree 2>/dev/null";
  FILE* list = popen(command.c_str(), "r");
  if (!list) return false;
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), list)) > 0) text.append(buffer, got);
  pclose(list);
  return text.find("\"" + title + "\"") != std::string::npos;
}

void UseDisplay(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SEEKWELL_NO_GAMMA", "1", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
}

int g_toParent = -1;

void Tell(char what) {
  if (write(g_toParent, &what, 1) != 1) _exit(100);
}

char Hear(int fd) {
  char what = 0;
  return read(fd, &what, 1) == 1 ? what : 0;
}

// Pumps the window's messages for ever, as a game's frame loop does.
[[noreturn]] void RunFrames() {
  MSG msg;
  for (;;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

HWND OpenWindow(WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = u"ProcessEndTestClass";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"Frames", 0x06CF0000, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
  if (hwnd) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// A program as the game is: its window's destruction ends its loop, after which it saves.
LRESULT QuittingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int RunUntilQuit() {
  MSG msg;
  for (;;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        Tell('s');  // what the game saves here
        return 0;
      }
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The end of a program whose display was lost: in time, with the lost display's status, and
// having saved ('s') when it was to end in order.
void ExpectEndedAfterLostDisplay(const Ending& end, char saved, char expected) {
  ASSERT_TRUE(end.ended) << "the program kept running without its display";
  ASSERT_TRUE(WIFEXITED(end.status));
  EXPECT_EQ(WEXITSTATUS(end.status), 255);
  EXPECT_EQ(saved, expected) << "the program ended in order";
}

// The display dies under a running program: its windows are closed as for a termination signal,
// the program ends in order (and saves), and the process ends with the lost display's status.
// A program that does not end is ended after the grace period, with the same status.
TEST(ProcessEnd, ALostDisplayEndsTheProgramInOrderWithAFailure) {
  for (const bool quits : {true, false}) {
    SCOPED_TRACE(quits ? "a program that ends" : "a program that never ends");
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started";
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(channel[0]);
      g_toParent = channel[1];
      UseDisplay(display.Name());
      char program[] = "game";
      char* argv[] = {program, nullptr};
      const WinMainFunction ending = [](HINSTANCE, HINSTANCE, LPWSTR, int) -> int {
        if (!OpenWindow(QuittingProc)) return 101;
        Tell('r');
        return RunUntilQuit();
      };
      const WinMainFunction stubborn = [](HINSTANCE, HINSTANCE, LPWSTR, int) -> int {
        if (!OpenWindow(DefWindowProcW)) return 101;
        Tell('r');
        RunFrames();
      };
      _exit(RunWinMain(1, argv, quits ? ending : stubborn));
    }
    close(channel[1]);
    ASSERT_EQ(Hear(channel[0]), 'r') << "the window could not be opened";

    display.Kill();
    const Ending end = WaitForEnd(child, std::chrono::seconds(30));
    const char saved = Hear(channel[0]);
    close(channel[0]);
    ExpectEndedAfterLostDisplay(end, saved, quits ? 's' : 0);
    std::printf("ended %lld ms after the display was lost\n", static_cast<long long>(end.took.count()));
  }
}

// The display dies after a window was asked to show and before the program read any event,
// which is when the window goes on the screen: the program still ends in order.
TEST(ProcessEnd, ADisplayLostBeforeAShownWindowIsOnTheScreenEndsTheProgramInOrder) {
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started";
  int channel[2], go[2];
  ASSERT_EQ(pipe(channel), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    close(go[1]);
    g_toParent = channel[1];
    static int s_go = go[0];
    UseDisplay(display.Name());
    char program[] = "game";
    char* argv[] = {program, nullptr};
    _exit(RunWinMain(1, argv, [](HINSTANCE, HINSTANCE, LPWSTR, int) -> int {
      if (!OpenWindow(QuittingProc)) return 101;
      Tell('r');
      if (Hear(s_go) != 'g') return 102;
      return RunUntilQuit();
    }));
  }
  close(channel[1]);
  close(go[0]);
  ASSERT_EQ(Hear(channel[0]), 'r') << "the window could not be made";
  display.Kill();
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  const Ending end = WaitForEnd(child, std::chrono::seconds(30));
  const char saved = Hear(channel[0]);
  close(channel[0]);
  ExpectEndedAfterLostDisplay(end, saved, 's');
}

int g_closeMessages = 0;

// A window that hears WM_CLOSE and stays: the first termination signal is not enough.
LRESULT StubbornProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    ++g_closeMessages;
    Tell('c');
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(ProcessEnd, ASecondTerminationSignalEndsTheProgramAtOnce) {
  for (int signal : {SIGTERM, SIGINT}) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(channel[0]);
      g_toParent = channel[1];
      PlatformFake::Install();
      char program[] = "game";
      char* argv[] = {program, nullptr};
      _exit(RunWinMain(1, argv, [](HINSTANCE, HINSTANCE, LPWSTR, int) -> int {
        if (!OpenWindow(StubbornProc)) return 101;
        Tell('r');
        RunFrames();
      }));
    }
    close(channel[1]);
    ASSERT_EQ(Hear(channel[0]), 'r');
    kill(child, signal);
    ASSERT_EQ(Hear(channel[0]), 'c') << "the first signal did not reach the window";
    kill(child, signal);
    const Ending end = WaitForEnd(child, std::chrono::seconds(10));
    close(channel[0]);
    ASSERT_TRUE(end.ended) << "the second signal did not end the program";
    ASSERT_TRUE(WIFSIGNALED(end.status));
    EXPECT_EQ(WTERMSIG(end.status), signal);
  }
}

TEST(ProcessEnd, ASignalEndsTheStartUpErrorBox) {
  if (std::system("command -v xwininfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "xwininfo is missing";
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started";
  const std::string title = "Error (v3,052)";
  for (int signal : {SIGTERM, SIGINT}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UseDisplay(display.Name());
      PlatformSetBackend(nullptr);
      char program[] = "game";
      char* argv[] = {program, nullptr};
      _exit(RunWinMain(1, argv, [](HINSTANCE, HINSTANCE, LPWSTR, int) -> int {
        MessageBoxW(nullptr, u"An error occurred while loading.", u"Error (v3,052)", MB_OK | MB_ICONERROR);
        return 0;  // only a click ends the box; the signal must end the process before
      }));
    }
    // SDL draws the box with the X core fonts: without them (no xfonts-base) it shows none
    // and the program goes on at once.
    bool shown = false, ended = false;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!shown && !ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
      shown = WindowShown(display.Name(), title);
      ended = !shown && waitpid(child, &status, WNOHANG) == child;
      if (!shown && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended) GTEST_SKIP() << "no box can be shown on this display (X core fonts missing?)";
    ASSERT_TRUE(shown) << "the box never appeared";
    kill(child, signal);
    const Ending end = WaitForEnd(child, std::chrono::seconds(10));
    ASSERT_TRUE(end.ended) << "the box outlived the signal";
    ASSERT_TRUE(WIFEXITED(end.status));
    EXPECT_EQ(WEXITSTATUS(end.status), 255);
    // The box's own process ends with the program; the server drops its window soon after.
    const auto gone = std::chrono::steady_clock::now();
    while (WindowShown(display.Name(), title) && std::chrono::steady_clock::now() - gone < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(WindowShown(display.Name(), title)) << "the box stayed on the screen";
  }
}

}  // namespace
