// CNetworkClientHTTP: fetches web addresses and hands each answer to a callback fixed at
// creation. The base fetches nothing; CNetworkClientHTTPOS does.
#pragma once

#include <cstdint>

#include "OrvaneNetwork/NetworkEndpoint.h"

// Receives an answer: size bytes at data, followed by a zero byte (data lives only for the
// call: copy what you keep), and the user value given at creation.
using NetworkCallback = void (*)(const u8* data, u32 size, uintptr_t user);

class CNetworkClientHTTP : public CNetworkEndpoint {
 public:
  using CNetworkEndpoint::CNetworkEndpoint;

  // Fetches url (UTF-16) and calls the callback with the answer. The base: ERR_FAILED.
  virtual i32 Get(const wchar* url);

  uintptr_t m_nUserValue = 0;
  NetworkCallback m_pfnCallback = nullptr;
};
