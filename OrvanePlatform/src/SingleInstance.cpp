#include "SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "OrvanePlatform/Text.h"

namespace platform {

namespace {

// "\0seekwell-window:<uid>:<class>", cut to the address size (a longer class name still
// gives a name unique enough for one user's programs).
socklen_t Address(const std::u16string& className, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  const std::string name = "seekwell-window:" + std::to_string(getuid()) + ":" + Utf16ToUtf8(className);
  const size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

int Connect(const std::u16string& className) {
  sockaddr_un address;
  const socklen_t size = Address(className, address);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

InstanceChannel::~InstanceChannel() { Close(); }

bool InstanceChannel::Bind(const std::u16string& className) {
  if (m_fd >= 0) return true;
  sockaddr_un address;
  const socklen_t size = Address(className, address);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void InstanceChannel::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

std::vector<std::string> InstanceChannel::Poll() {
  std::vector<std::string> requests;
  if (m_fd < 0) return requests;
  for (;;) {
    const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    // The sender writes its line right after connecting; a probe sends nothing.
    pollfd ready{client, POLLIN, 0};
    char line[64] = {};
    ssize_t got = 0;
    if (poll(&ready, 1, 100) > 0) got = read(client, line, sizeof(line) - 1);
    close(client);
    if (got <= 0) continue;
    std::string request(line, static_cast<size_t>(got));
    request = request.substr(0, request.find('\n'));
    if (!request.empty()) requests.push_back(request);
  }
  return requests;
}

bool InstanceChannel::Probe(const std::u16string& className) {
  const int fd = Connect(className);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool InstanceChannel::Send(const std::u16string& className, const std::string& request) {
  const int fd = Connect(className);
  if (fd < 0) return false;
  const std::string line = request + "\n";
  const bool sent = send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  close(fd);
  return sent;
}

}  // namespace platform
