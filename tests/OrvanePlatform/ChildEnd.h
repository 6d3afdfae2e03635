#pragma once
// Waiting for a child process of a test to end, within a bound.
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

struct Ending {
  bool ended = false;
  int status = 0;
  std::chrono::milliseconds took{0};
};

// Waits for the child to end, up to the limit; a child still running then is killed.
inline Ending WaitForEnd(pid_t child, std::chrono::seconds limit) {
  Ending result;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < limit) {
    if (waitpid(child, &result.status, WNOHANG) == child) {
      result.ended = true;
      result.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  waitpid(child, &result.status, 0);
  return result;
}
