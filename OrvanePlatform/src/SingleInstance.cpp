#include "SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "OrvanePlatform/Text.h"

namespace platform {

namespace {

// The longest request line a listener takes; longer ones are dropped.
constexpr size_t kMaxLine = 64;
// Connections taken per poll, so a flood of them cannot stretch one frame.
constexpr int kMaxAcceptsPerPoll = 64;

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A folder only this user may enter: a real folder (not a link), owned by the user, with
// no rights for group or others.
bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

bool RuntimeFolder(std::string& folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
    folder = runtime;
    return true;
  }
  const char* temporary = std::getenv("TMPDIR");
  folder = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/seekwell-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  if (IsPrivateFolder(folder)) return true;
  std::fprintf(stderr, "%s is not private to this user: the single-instance check is off\n", folder.c_str());
  return false;
}

// ":0" and ":0.0" name one display: the screen number is dropped.
std::string DisplayName() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string display = x && x[0] ? x : (wayland && wayland[0] ? wayland : "none");
  const size_t colon = display.rfind(':');
  if (x && x[0] && colon != std::string::npos) {
    const size_t dot = display.find('.', colon);
    if (dot != std::string::npos) display.erase(dot);
  }
  return display;
}

// Keeps letters, digits and ". _ : -"; anything else (a '/' above all) becomes '_'.
std::string FileNamePart(const std::string& text, size_t limit) {
  std::string out;
  for (char c : text.substr(0, limit)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == ':' || c == '-';
    out += plain ? c : '_';
  }
  return out;
}

// FNV-1a: the readable parts of the name may be cut or altered, the hash keeps names apart.
uint64_t NameHash(const std::string& text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// Connects without waiting. 0: connected; otherwise the error (EAGAIN: a live listener
// whose queue is full). Only a socket of this user is tried.
int ConnectNow(const std::string& path, int& fd) {
  fd = -1;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno;
  if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid()) return EACCES;
  sockaddr_un address;
  if (!MakeAddress(path, address)) return ENAMETOOLONG;
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return 0;
  const int error = errno;
  close(fd);
  fd = -1;
  return error;
}

bool ListenerAlive(const std::string& path) {
  int fd = -1;
  const int error = ConnectNow(path, fd);
  if (fd >= 0) close(fd);
  return error == 0 || error == EAGAIN;
}

}  // namespace

bool InstanceChannel::Path(const std::u16string& className, std::string& path) {
  std::string folder;
  if (!RuntimeFolder(folder)) return false;
  const std::string display = DisplayName(), name = Utf16ToUtf8(className);
  char hash[17];
  std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(NameHash(display + '\n' + name)));
  path = folder + "/seekwell-" + FileNamePart(display, 24) + "-" + FileNamePart(name, 32) + "-" + hash + ".sock";
  return path.size() < sizeof(sockaddr_un::sun_path);
}

InstanceChannel::~InstanceChannel() { Close(); }

bool InstanceChannel::Bind(const std::u16string& className) {
  if (m_fd >= 0) return true;
  std::string path;
  sockaddr_un address;
  if (!Path(className, path) || !MakeAddress(path, address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  // A file left by a process that died answers no connection: it is replaced.
  if (!bound && errno == EADDRINUSE && !ListenerAlive(path) && unlink(path.c_str()) == 0)
    bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
    if (bound) unlink(path.c_str());
    close(fd);
    return false;
  }
  m_fd = fd;
  m_path = path;
  m_owner = getpid();
  return true;
}

void InstanceChannel::Close() {
  for (Waiting& waiting : m_waiting) close(waiting.fd);
  m_waiting.clear();
  if (m_fd < 0) return;
  close(m_fd);
  // A forked copy of this process does not own the file.
  if (getpid() == m_owner) unlink(m_path.c_str());
  m_fd = -1;
  m_path.clear();
}

bool InstanceChannel::Ready() const {
  if (m_fd < 0) return false;
  pollfd fds[kMaxWaiting + 1];
  nfds_t count = 0;
  fds[count++] = pollfd{m_fd, POLLIN, 0};
  for (const Waiting& waiting : m_waiting) fds[count++] = pollfd{waiting.fd, POLLIN, 0};
  return poll(fds, count, 0) > 0;
}

bool InstanceChannel::ReadSome(Waiting& waiting, std::vector<std::string>& requests) {
  char buffer[kMaxLine];
  for (;;) {
    const ssize_t got = recv(waiting.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
    waiting.line.append(buffer, static_cast<size_t>(got));
    const size_t end = waiting.line.find('\n');
    if (got == 0 || end != std::string::npos) {
      const std::string request = waiting.line.substr(0, end);
      if (!request.empty() && request.size() <= kMaxLine) requests.push_back(request);
      return true;
    }
    if (waiting.line.size() > kMaxLine) return true;
  }
}

bool InstanceChannel::Listening() const {
  pollfd listening{m_fd, POLLIN, 0};
  return poll(&listening, 1, 0) != 0;
}

std::vector<std::string> InstanceChannel::Poll() {
  std::vector<std::string> requests;
  // The message pump polls at every pass and almost always finds nothing: with no connection
  // kept, one look at the listening socket tells so, without taking anything or reading the
  // clock. A connection to take, an error, or a look that fails go the whole way.
  if (m_fd < 0 || (m_waiting.empty() && !Listening())) return requests;
  std::erase_if(m_waiting, [&](Waiting& waiting) {
    const bool done = ReadSome(waiting, requests);
    if (done) close(waiting.fd);
    return done;
  });
  const int64_t now = MonotonicNs();
  for (int i = 0; i < kMaxAcceptsPerPoll; ++i) {
    const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) break;
    // The folder already keeps other users out; the peer's own identity is checked as well.
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
      close(client);
      continue;
    }
    Waiting waiting{client, now, {}};
    if (ReadSome(waiting, requests)) close(client);
    else m_waiting.push_back(waiting);
  }
  // A probe or a slow sender may keep its connection open: the oldest and the stale go.
  std::erase_if(m_waiting, [&](Waiting& waiting) {
    const bool stale = now - waiting.sinceNs > kWaitingLimitNs;
    if (stale) close(waiting.fd);
    return stale;
  });
  while (m_waiting.size() > kMaxWaiting) {
    close(m_waiting.front().fd);
    m_waiting.erase(m_waiting.begin());
  }
  return requests;
}

bool InstanceChannel::Probe(const std::u16string& className) {
  std::string path;
  return Path(className, path) && ListenerAlive(path);
}

bool InstanceChannel::Send(const std::u16string& className, const std::string& request) {
  std::string path;
  int fd = -1;
  if (!Path(className, path) || ConnectNow(path, fd) != 0) return false;
  const std::string line = request + "\n";
  const bool sent = send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  close(fd);
  return sent;
}

}  // namespace platform
