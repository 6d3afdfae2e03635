// A per-user channel named after a window class: the process that has a window of the
// class listens on it; another process finds it by connecting and sends it one-line
// requests ("raise", "show"). It lives in the abstract socket namespace, so nothing is
// left behind when a process dies.
#pragma once

#include <string>
#include <vector>

namespace platform {

class InstanceChannel {
 public:
  InstanceChannel() = default;
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;
  ~InstanceChannel();

  // Starts listening for the class. False when another process listens already (or the
  // socket cannot be made); true when this channel listens already.
  bool Bind(const std::u16string& className);
  // Stops listening.
  void Close();
  // The descriptor to wait on (-1 when not listening).
  int Fd() const { return m_fd; }
  // Accepts waiting connections without blocking and returns the requests they carried.
  std::vector<std::string> Poll();

  // Whether a process listens for the class.
  static bool Probe(const std::u16string& className);
  // Sends one request to the process listening for the class; false when none listens.
  static bool Send(const std::u16string& className, const std::string& request);

 private:
  int m_fd = -1;
};

}  // namespace platform
