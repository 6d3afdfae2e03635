// A virtual X display of the test's own (Xvfb), on a display number that Xvfb picks free, so
// a test may kill it without touching any other display.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class VirtualDisplay {
 public:
  // screen: "WIDTHxHEIGHTxDEPTH" of the only screen.
  explicit VirtualDisplay(const char* screen = "640x480x24") {
    int report[2];
    if (pipe(report) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(report[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(report[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(report[1]);
    // Xvfb writes the number once it accepts clients; a slow start is waited for, a failed
    // one closes the pipe.
    std::string number;
    pollfd ready{report[0], POLLIN, 0};
    char c;
    while (m_pid > 0 && poll(&ready, 1, 30000) > 0 && read(report[0], &c, 1) == 1 && c != '\n') number += c;
    close(report[0]);
    if (!number.empty()) m_name = ":" + number;
  }
  ~VirtualDisplay() { Kill(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when Xvfb could not be started.
  const std::string& Name() const { return m_name; }

  // Ends the server at once, as a crash would.
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  std::string m_name;
};
