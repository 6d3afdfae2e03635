// CNetworkClientHTTPOS: one synchronous GET per call through the platform's WinINet-shaped
// client, as user agent "WebForm 1", bypassing caches. The first ANSWER_CAPACITY bytes of the
// answer's body (all of it when shorter) reach the callback in one call, followed by a zero
// byte. HTTP status codes are not judged: an error page is delivered like any other answer.
// Blocks the calling thread until the answer has been read (bounded by the platform's
// timeouts: 10 s to connect, 30 s in all).
#pragma once

#include "OrvaneNetwork/NetworkClientHTTP.h"

class CNetworkClientHTTPOS : public CNetworkClientHTTP {
 public:
  static constexpr u32 ANSWER_CAPACITY = 16535;

  using CNetworkClientHTTP::CNetworkClientHTTP;

  // Runs Reserved, then 0.
  i32 Release() override;
  // 0 once the answer was read (the callback, when set, has run). ERR_FAILED when the session
  // cannot start, url is null, the address cannot be opened (bad address, unknown host,
  // refused, timed out) or the answer breaks off: then no callback.
  i32 Get(const wchar* url) override;
  // Nothing to do: 0.
  virtual i32 Reserved() { return 0; }
};
