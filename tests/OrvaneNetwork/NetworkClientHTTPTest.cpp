/*
 * Runs the HTTP client against a real loopback server and checks both its result code and what
 * reaches the callback. The fixture owns the server and the engine, and its Get makes one client
 * per request. The address of a Received travels through the client as the user value, and Collect
 * casts it back and fills it in. The tests read that record as soon as Get returns, so the
 * callback has to run before then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "OrvaneNetwork/NetworkClientHTTPOS.h"
#include "OrvaneNetwork/NetworkEngineOS.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

struct Received {
  int calls = 0;
  std::string data;
  bool zeroAfter = false;
};

// Each call replaces the data, so a second delivery shows only in the count. Reading data[size]
// goes one past the answer: the client has to supply a zero byte there, even for an empty answer.
void Collect(const u8* data, u32 size, uintptr_t user) {
  auto* received = reinterpret_cast<Received*>(user);
  ++received->calls;
  received->data.assign(reinterpret_cast<const char*>(data), size);
  received->zeroAfter = data[size] == 0;
}

// The letters repeat every 26 bytes, so a cut or wrongly joined answer differs from the expected
// text. A shorter pattern is also the beginning of a longer one.
std::string Pattern(size_t size) {
  std::string out(size, ' ');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + i % 26);
  return out;
}

class NetworkClientHTTPTest : public ::testing::Test {
 protected:
  NetworkClientHTTPTest()
      : m_server({{"/hundred", {200, Pattern(100), ""}},
                  {"/large", {200, Pattern(40000), ""}},
                  {"/moved", {302, "", "Location: /hundred\r\n"}},
                  {"/broken", {200, Pattern(100), "", true}},
                  {"/empty", {200, "", ""}}}),
        m_engine(nullptr) {}
  // Release runs while both members still exist; the engine is then destroyed before the server,
  // being declared after it.
  ~NetworkClientHTTPTest() override { m_engine.Release(); }

  // Gets the path with a fresh client; the callback's record.
  i32 Get(const std::string& url, Received* received, NetworkCallback callback = Collect) {
    CNetworkClientHTTP* client = m_engine.CreateClientHTTP(callback, reinterpret_cast<uintptr_t>(received));
    EXPECT_NE(client, nullptr);
    const i32 result = client->Get(UtilsUtf8ToUtf16(url).c_str());
    m_engine.DestroyClientHTTP(client);
    return result;
  }

  LoopbackServer m_server;
  CNetworkEngineOS m_engine;
};

TEST_F(NetworkClientHTTPTest, AShortAnswerReachesTheCallbackOnceWithAZeroAfterIt) {
  ASSERT_TRUE(m_server.IsRunning());
  Received received;
  EXPECT_EQ(Get(m_server.Url("/hundred"), &received), ERR_OK);
  EXPECT_EQ(received.calls, 1);
  EXPECT_EQ(received.data, Pattern(100));
  EXPECT_TRUE(received.zeroAfter);
  const std::vector<std::string> requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // rfind from position 0 can match only at the very start, so this pins the request line and not
  // just its presence.
  EXPECT_EQ(requests[0].rfind("GET /hundred HTTP/1.1\r\n", 0), 0u);
  for (const char* line : {"User-Agent: WebForm 1\r\n", "Cache-Control: no-cache\r\n", "Pragma: no-cache\r\n"}) {
    EXPECT_NE(requests[0].find(line), std::string::npos) << line;
  }
}

TEST_F(NetworkClientHTTPTest, AnswersAreDeliveredWhateverTheirStatus) {
  const struct {
    const char* path;
    std::string body;
  } cases[] = {
      {"/large", Pattern(CNetworkClientHTTPOS::ANSWER_CAPACITY)},  // the first block only
      {"/missing", "no such page"},                                // a 404 page is an answer
      {"/moved", Pattern(100)},                                    // redirects are followed
      {"/empty", ""},
  };
  // The expected text for "/large" can be built directly from the capacity, because the first
  // bytes of Pattern(40000) equal the shorter pattern.
  for (const auto& c : cases) {
    Received received;
    EXPECT_EQ(Get(m_server.Url(c.path), &received), ERR_OK) << c.path;
    EXPECT_EQ(received.calls, 1) << c.path;
    EXPECT_EQ(received.data, c.body) << c.path;
    EXPECT_TRUE(received.zeroAfter) << c.path;
  }
}

TEST_F(NetworkClientHTTPTest, FailuresAreReportedAndCallNothing) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/";
  // "/broken" does deliver 100 bytes before it closes, so the zero call count also shows that a
  // partial answer is withheld.
  for (const std::string& url :
       {refused, m_server.Url("/broken"), std::string("file:///etc/hostname"), std::string("not an address")}) {
    Received received;
    EXPECT_EQ(Get(url, &received), ERR_FAILED) << url;
    EXPECT_EQ(received.calls, 0) << url;
  }
  // This client is left to the engine's Release in the fixture's destructor.
  CNetworkClientHTTP* client = m_engine.CreateClientHTTP(Collect, 0);
  EXPECT_EQ(client->Get(nullptr), ERR_FAILED);
  CNetworkClientHTTP base(nullptr);
  EXPECT_EQ(base.Get(u"http://127.0.0.1/"), ERR_FAILED);
}

TEST_F(NetworkClientHTTPTest, WithoutACallbackTheRequestStillRuns) {
  EXPECT_EQ(Get(m_server.Url("/hundred"), nullptr, nullptr), ERR_OK);
  // The result alone would not prove that anything was sent, so the server's record is checked
  // too.
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

}  // namespace
