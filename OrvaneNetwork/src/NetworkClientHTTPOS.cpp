#include "OrvaneNetwork/NetworkClientHTTPOS.h"

#include <memory>
#include <new>

#include "OrvanePlatform/WinINet.h"
#include "OrvaneUtils/ResultCodes.h"

i32 CNetworkClientHTTPOS::Release() {
  Reserved();
  return ERR_OK;
}

i32 CNetworkClientHTTPOS::Get(const wchar* url) {
  if (!url) return ERR_FAILED;
  // One byte more than the answer can fill, so the data always ends with a zero.
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[ANSWER_CAPACITY + 1]());
  if (!buffer) return ERR_FAILED;
  HINTERNET session = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return ERR_FAILED;
  HINTERNET address = InternetOpenUrlW(session, url, nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  if (!address) {
    InternetCloseHandle(session);
    return ERR_FAILED;
  }
  // Reads until the buffer is full or the answer ends, so that a short read loses nothing.
  u32 size = 0;
  bool ok = true;
  while (size < ANSWER_CAPACITY) {
    DWORD read = 0;
    if (!InternetReadFile(address, buffer.get() + size, ANSWER_CAPACITY - size, &read)) {
      ok = false;
      break;
    }
    if (read == 0) break;
    size += read;
  }
  InternetCloseHandle(address);
  InternetCloseHandle(session);
  if (!ok) return ERR_FAILED;
  if (m_pfnCallback) m_pfnCallback(buffer.get(), size, m_nUserValue);
  return ERR_OK;
}
