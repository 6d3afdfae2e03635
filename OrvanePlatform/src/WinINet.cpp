// The WinINet-shaped HTTP client over libcurl. One address handle drives one transfer of the
// multi interface, so that the body is handed over as it is read: a reader that falls behind
// pauses the transfer instead of letting the answer pile up in memory.
#include "OrvanePlatform/WinINet.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "OrvanePlatform/Text.h"

struct InternetHandle {
  bool session = false;
  // A session.
  std::string agent;
  DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  // An address.
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  std::string pending;  // body bytes received and not yet read, from readFrom on
  size_t readFrom = 0;
  bool paused = false;
  bool done = false;
  CURLcode result = CURLE_OK;

  size_t Available() const { return pending.size() - readFrom; }
};

namespace {

constexpr long kConnectTimeoutS = 10;
constexpr long kTotalTimeoutS = 30;
constexpr long kMaxRedirects = 10;
constexpr size_t kHighWater = 256 * 1024;  // unread bytes above which the transfer pauses
constexpr int kPollMs = 100;

bool StartLibrary() {
  static std::once_flag once;
  static CURLcode started = CURLE_FAILED_INIT;
  std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return started == CURLE_OK;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* h = static_cast<InternetHandle*>(user);
  if (h->Available() >= kHighWater) {
    h->paused = true;
    return CURL_WRITEFUNC_PAUSE;  // the same bytes come again once resumed
  }
  try {
    h->pending.append(data, size * count);
  } catch (const std::bad_alloc&) {
    return 0;  // ends the transfer with a write error
  }
  return size * count;
}

// Runs curl once and notes the end of the transfer.
void Perform(InternetHandle* h) {
  int running = 0;
  if (curl_multi_perform(h->multi, &running) != CURLM_OK) {
    h->done = true;
    h->result = CURLE_FAILED_INIT;
    return;
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(h->multi, &queued)) {
    if (message->msg == CURLMSG_DONE) {
      h->done = true;
      h->result = message->data.result;
    }
  }
}

// One step of the transfer: waits a little for the network only when curl had nothing new.
void Drive(InternetHandle* h) {
  const size_t before = h->pending.size();
  Perform(h);
  if (h->done || h->paused || h->pending.size() != before) return;
  curl_multi_poll(h->multi, nullptr, 0, kPollMs, nullptr);
  Perform(h);
}

bool IsWebAddress(const std::string& url) {
  auto starts = [&](const char* scheme) {
    const size_t n = std::strlen(scheme);
    if (url.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

// Bytes that may not stand in an address as they are (non-ASCII, controls, spaces) are
// percent-encoded.
std::string EncodeAddress(const std::string& url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void CloseAddress(InternetHandle* h) {
  if (h->multi && h->easy) curl_multi_remove_handle(h->multi, h->easy);
  if (h->easy) curl_easy_cleanup(h->easy);
  if (h->multi) curl_multi_cleanup(h->multi);
  curl_slist_free_all(h->headers);
  delete h;
}

bool AddHeaders(InternetHandle* h, const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty()) {
      curl_slist* grown = curl_slist_append(h->headers, line.c_str());
      if (!grown) return false;
      h->headers = grown;
    }
    start = end + 2;
  }
  return true;
}

bool Configure(InternetHandle* h, const InternetHandle* session, const std::string& url, DWORD flags) {
  CURL* e = h->easy;
  bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_TIMEOUT, kTotalTimeoutS) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, h) == CURLE_OK;
  if (!session->agent.empty()) ok = ok && curl_easy_setopt(e, CURLOPT_USERAGENT, session->agent.c_str()) == CURLE_OK;
  if (session->accessType == INTERNET_OPEN_TYPE_DIRECT) {
    ok = ok && curl_easy_setopt(e, CURLOPT_PROXY, "") == CURLE_OK;
  } else if (session->accessType == INTERNET_OPEN_TYPE_PROXY) {
    ok = ok && curl_easy_setopt(e, CURLOPT_PROXY, session->proxy.c_str()) == CURLE_OK;
  } else {
    ok = ok && curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1") == CURLE_OK;
  }
  if (flags & INTERNET_FLAG_RELOAD) ok = ok && AddHeaders(h, "Cache-Control: no-cache\r\nPragma: no-cache");
  if (h->headers) ok = ok && curl_easy_setopt(e, CURLOPT_HTTPHEADER, h->headers) == CURLE_OK;
  return ok;
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR, DWORD) {
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
      accessType != INTERNET_OPEN_TYPE_PROXY) {
    return nullptr;
  }
  if (!StartLibrary()) return nullptr;
  auto* h = new (std::nothrow) InternetHandle;
  if (!h) return nullptr;
  h->session = true;
  h->agent = platform::Utf16ToUtf8(agent);
  h->accessType = accessType;
  h->proxy = platform::Utf16ToUtf8(proxy);
  return h;
}

HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD, DWORD flags, DWORD_PTR) {
  if (!session || !session->session || !url) return nullptr;
  const std::string address = EncodeAddress(platform::Utf16ToUtf8(url));
  if (!IsWebAddress(address)) return nullptr;
  auto* h = new (std::nothrow) InternetHandle;
  if (!h) return nullptr;
  h->easy = curl_easy_init();
  h->multi = curl_multi_init();
  bool ok = h->easy && h->multi && Configure(h, session, address, flags);
  if (ok && headers)
    ok = AddHeaders(h, platform::Utf16ToUtf8(headers)) &&
         curl_easy_setopt(h->easy, CURLOPT_HTTPHEADER, h->headers) == CURLE_OK;
  ok = ok && curl_multi_add_handle(h->multi, h->easy) == CURLM_OK;
  if (!ok) {
    CloseAddress(h);
    return nullptr;
  }
  // Opened once the body has begun, or the transfer ended without one.
  while (!h->done && h->Available() == 0 && !h->paused) Drive(h);
  if (h->done && h->result != CURLE_OK && h->Available() == 0) {
    CloseAddress(h);
    return nullptr;
  }
  return h;
}

BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytes, DWORD* read) {
  if (read) *read = 0;
  if (!file || file->session || !read || (!buffer && bytes != 0)) return FALSE;
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  for (;;) {
    const size_t n = std::min<size_t>(bytes - done, file->Available());
    std::memcpy(out + done, file->pending.data() + file->readFrom, n);
    file->readFrom += n;
    done += static_cast<DWORD>(n);
    if (file->readFrom > kHighWater) {
      file->pending.erase(0, file->readFrom);
      file->readFrom = 0;
    }
    if (done == bytes || file->done) break;
    if (file->paused) {
      file->paused = false;
      curl_easy_pause(file->easy, CURLPAUSE_CONT);
    }
    Drive(file);
  }
  // A transfer that broke off: the bytes that came are delivered first, the failure after them.
  if (done == 0 && bytes != 0 && file->done && file->result != CURLE_OK) return FALSE;
  *read = done;
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  if (!handle) return FALSE;
  if (handle->session) {
    delete handle;
  } else {
    CloseAddress(handle);
  }
  return TRUE;
}
