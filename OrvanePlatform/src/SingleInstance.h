// A channel named after a window class, private to one user and one display: the process
// that has a window of the class listens on it; another process of the same user on the
// same display finds it by connecting and sends it one-line requests ("raise", "show").
//
// The channel is a socket file in the user's runtime folder ($XDG_RUNTIME_DIR, or
// "seekwell-<uid>" in $TMPDIR or /tmp), used only when that folder belongs to the user and
// no one else may enter it; the socket itself is owner-only, and the listener also drops any
// connection whose peer runs as another user. Nothing here ever waits: connects and reads
// are non-blocking, and a connection that has not sent its line yet is kept (a bounded
// number of them, for a bounded time) and read again at the next poll.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class InstanceChannel {
 public:
  InstanceChannel() = default;
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;
  ~InstanceChannel();

  // Starts listening for the class on the current display. False when another live process
  // listens already or the channel cannot be made (no private folder); true when this
  // channel listens already. A socket file left by a process that died is replaced.
  bool Bind(const std::u16string& className);
  // Stops listening and removes the socket file.
  void Close();
  // Whether a connection or a request waits to be taken (never waits itself).
  bool Ready() const;
  // Takes waiting connections and the requests they carried, without waiting. While no
  // connection is kept and none waits to be taken, it costs one poll of the socket and
  // allocates nothing.
  std::vector<std::string> Poll();

  // Whether a process of this user listens for the class on the current display.
  static bool Probe(const std::u16string& className);
  // Sends one request to that process; false when none can be reached at once.
  static bool Send(const std::u16string& className, const std::string& request);
  // The socket path for the class on the current display; false when the user has no
  // private folder for it.
  static bool Path(const std::u16string& className, std::string& path);

  // Connections kept while they have not sent their line: at most this many, each at most
  // this long; the oldest goes first.
  static constexpr size_t kMaxWaiting = 16;
  static constexpr int64_t kWaitingLimitNs = 2'000'000'000;

 private:
  struct Waiting {
    int fd;
    int64_t sinceNs;
    std::string line;
  };
  // Reads what the connection has sent; true when it is done (a line, its end, or an error).
  static bool ReadSome(Waiting& waiting, std::vector<std::string>& requests);
  // Whether the listening socket has a connection to take (or an error to see).
  bool Listening() const;

  int m_fd = -1;
  pid_t m_owner = 0;  // the process that made the socket file
  std::string m_path;
  std::vector<Waiting> m_waiting;
};

}  // namespace platform
