/*
 * Drives the WinINet calls against a server on the loopback interface: open a session, open an
 * address on it, read until no bytes come, close both handles. A second test checks which handles
 * and arguments are refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneNetwork/LoopbackServer.h"
#include "OrvanePlatform/WinINet.h"

namespace {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(WinINetTest, ALongAnswerStreamsThroughSmallReads) {
  // The pattern repeats every 251 bytes, which does not divide 4096, so a lost or repeated chunk
  // changes the bytes that follow. The extra 17 bytes keep the length from being a whole number of
  // chunks.
  std::string body(3 * 1024 * 1024 + 17, ' ');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 % 251);
  LoopbackServer server({{"/big", {200, body, {}}}});
  ASSERT_TRUE(server.IsRunning());
  HINTERNET session = InternetOpenW(u"Test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  HINTERNET address = InternetOpenUrlW(session, Wide(server.Url("/big")).c_str(), u"X-Test: 1\r\n", 0, 0, 0);
  ASSERT_NE(address, nullptr);
  std::string got;
  char chunk[4096];
  DWORD read = 0;
  while (InternetReadFile(address, chunk, sizeof(chunk), &read) && read > 0) got.append(chunk, read);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(got.size(), body.size());
  // Compared as a bool, so that a mismatch does not print two strings of three megabytes.
  EXPECT_TRUE(got == body);
  EXPECT_NE(server.Requests().at(0).find("X-Test: 1\r\n"), std::string::npos);
  EXPECT_TRUE(InternetCloseHandle(address));
  EXPECT_TRUE(InternetCloseHandle(session));
}

TEST(WinINetTest, BadHandlesAndArgumentsAreRefused) {
  EXPECT_EQ(InternetOpenW(u"Test", 7, nullptr, nullptr, 0), nullptr);
  HINTERNET session = InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(InternetOpenUrlW(nullptr, u"http://127.0.0.1/", nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(InternetOpenUrlW(session, nullptr, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(InternetOpenUrlW(session, u"ftp://127.0.0.1/", nullptr, 0, 0, 0), nullptr);
  // Starts at 5 so that the zero expected below must have been written by the failing call.
  DWORD read = 5;
  char byte = 0;
  EXPECT_FALSE(InternetReadFile(session, &byte, 1, &read));  // a session is no address
  EXPECT_EQ(read, 0u);
  EXPECT_FALSE(InternetReadFile(nullptr, &byte, 1, &read));
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  EXPECT_TRUE(InternetCloseHandle(session));
}

}  // namespace
