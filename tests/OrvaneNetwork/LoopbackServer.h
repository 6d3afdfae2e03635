// A small HTTP server for tests, on 127.0.0.1 only, on a port the system picks. It answers
// each GET from a table of paths (404 for the others), one request per connection, and keeps
// the request heads it received. It stops with its owner; every wait in it is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One background thread runs Serve and handles connections one after another. The routes, the
// listener and the port are set before that thread starts and stay unchanged while it runs, so
// only m_requests, which both threads touch, needs the mutex.
class LoopbackServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string headers;    // extra header lines, each ending in "\r\n"
    bool breakOff = false;  // promise 1000 more bytes than the body, then close
  };

  explicit LoopbackServer(std::map<std::string, Answer> routes) : m_routes(std::move(routes)) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Port 0, left from the zeroed address, makes bind pick a free port, and getsockname writes
    // the chosen one back. If a step fails, m_port stays 0 and no thread starts, which IsRunning
    // reports.
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }

  // The flag goes up before the join, and the listener closes after it, so Serve never polls a
  // descriptor that is already closed.
  ~LoopbackServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) close(m_listener);
  }

  bool IsRunning() const { return m_port != 0; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_requests;
  }

  // A loopback port on which nobody listens.
  static uint16_t ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Bound but never put into listening, so once the socket is closed a connection to this port
    // is refused.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
  }

 private:
  static constexpr int kWaitMs = 50;
  static constexpr auto kRequestTimeout = std::chrono::seconds(5);

  void Serve() {
    while (!m_stop) {
      pollfd ready{m_listener, POLLIN, 0};
      if (poll(&ready, 1, kWaitMs) <= 0) continue;
      const int connection = accept(m_listener, nullptr, nullptr);
      if (connection < 0) continue;
      Reply(connection);
      close(connection);
    }
  }

  void Reply(int connection) {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + kRequestTimeout;
    char chunk[4096];
    // A full head, 64 KiB, the stop flag or five seconds ends the reading. What came by then is
    // still recorded and answered, but a closed or failed connection returns without either.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !m_stop &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd ready{connection, POLLIN, 0};
      if (poll(&ready, 1, kWaitMs) <= 0) continue;
      const ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
      if (n <= 0) return;
      head.append(chunk, static_cast<size_t>(n));
    }
    {
      // Recorded before the answer goes out, so a client that has its answer will find its request
      // in Requests().
      std::lock_guard<std::mutex> guard(m_mutex);
      m_requests.push_back(head);
    }
    // For "GET /hundred HTTP/1.1" start is 4 and the next space is at 12, which gives the 8
    // characters of "/hundred". Without a space npos + 1 wraps to 0, and the whole head is looked
    // up as the path.
    const size_t start = head.find(' ') + 1;
    const std::string path = head.substr(start, head.find(' ', start) - start);
    const auto route = m_routes.find(path);
    LoopbackServer::Answer answer =
        route != m_routes.end() ? route->second : LoopbackServer::Answer{404, "no such page", "", false};
    // A broken-off body of 100 bytes is announced as 1100; Serve then closes the connection after
    // the 100.
    const size_t promised = answer.body.size() + (answer.breakOff ? 1000 : 0);
    const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) +
                              " Test\r\nContent-Length: " + std::to_string(promised) + "\r\nConnection: close\r\n" +
                              answer.headers + "\r\n" + answer.body;
    size_t sent = 0;
    while (sent < reply.size() && !m_stop) {
      // send may take only a part, hence the loop. MSG_NOSIGNAL turns a client that has gone into
      // an error return instead of a SIGPIPE that would end the test process.
      const ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  std::map<std::string, LoopbackServer::Answer> m_routes;
  int m_listener = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::string> m_requests;
};
