// Fuzz target: any bytes as the whole answer of an HTTP server (status line, headers, body), sent
// by a server on 127.0.0.1 and read by the game's HTTP client and, in small slices, through the
// WinINet-shaped calls beneath it. Every proxy variable names the same server, so a redirection
// to any other host comes back to it too: nothing leaves the loopback interface.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "OrvaneNetwork/NetworkClientHTTPOS.h"
#include "OrvanePlatform/WinINet.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

constexpr size_t kMaxAnswer = 1u << 16;
constexpr int kRequestWaitMs = 2000;

// Answers every connection with the current answer, then closes it.
class AnswerServer {
 public:
  // Port 0 in the zeroed address lets the system pick a free port, and getsockname reads back
  // which one. The socket is already listening before the thread starts, so an early connection
  // waits in the queue instead of being refused.
  AnswerServer() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    m_port = ntohs(address.sin_port);
    // The detached thread keeps using this object, so the server must live until the process ends.
    std::thread([this] { Serve(); }).detach();
  }

  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  void SetAnswer(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_answer.assign(reinterpret_cast<const char*>(data), size);
  }

 private:
  void Serve() {
    for (;;) {
      const int connection = accept(m_listener, nullptr, nullptr);
      if (connection < 0) continue;
      Reply(connection);
      close(connection);
    }
  }

  // Reads up to the blank line that ends the request headers, then sends the answer whatever was
  // asked. A client silent for kRequestWaitMs, or one that closes early, gets no answer, so it
  // cannot hold up the single serving thread for good.
  void Reply(int connection) {
    std::string head;
    char chunk[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxAnswer) {
      pollfd ready{connection, POLLIN, 0};
      if (poll(&ready, 1, kRequestWaitMs) <= 0) return;
      const ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
      if (n <= 0) return;
      head.append(chunk, static_cast<size_t>(n));
    }
    std::string answer;
    {
      // Copying under the lock keeps SetAnswer from waiting on a slow send.
      std::lock_guard<std::mutex> guard(m_mutex);
      answer = m_answer;
    }
    size_t sent = 0;
    while (sent < answer.size()) {
      // The client may hang up midway; without MSG_NOSIGNAL that would raise SIGPIPE and end the
      // process. A send may also take only part of the bytes, hence the loop.
      const ssize_t n = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    shutdown(connection, SHUT_WR);
  }

  int m_listener = -1;
  uint16_t m_port = 0;
  std::mutex m_mutex;
  std::string m_answer;
};

// Built once and never freed. The proxy variables are set here, before the first request, and the
// no_proxy lists are cleared because they could exempt hosts from the proxy.
AnswerServer& Server() {
  static AnswerServer* server = [] {
    auto* made = new AnswerServer;
    const std::string proxy = made->Origin();
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      setenv(name, proxy.c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    return made;
  }();
  return *server;
}

// Widens byte by byte, which is right only for ASCII such as these URLs.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The answer must be followed by a zero byte, so a full one of ANSWER_CAPACITY bytes needs a
// buffer one byte larger.
void Check(const u8* data, u32 size, uintptr_t) {
  if (size > CNetworkClientHTTPOS::ANSWER_CAPACITY || data[size] != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxAnswer) return 0;
  AnswerServer& server = Server();
  server.SetAnswer(data, size);
  const std::u16string url = Wide(server.Origin() + "/news.txt");

  CNetworkClientHTTPOS client(nullptr);
  client.m_pfnCallback = Check;
  client.Get(url.c_str());

  HINTERNET session = InternetOpenW(u"fuzz", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return 0;
  if (HINTERNET address = InternetOpenUrlW(session, url.c_str(), nullptr, 0, 0, 0)) {
    // Seven bytes force a body over several calls: 20 bytes need at least three reads.
    char slice[7];
    DWORD read = 0;
    while (InternetReadFile(address, slice, sizeof slice, &read) && read > 0) {
      if (read > sizeof slice) __builtin_trap();
    }
    InternetCloseHandle(address);
  }
  InternetCloseHandle(session);
  return 0;
}
