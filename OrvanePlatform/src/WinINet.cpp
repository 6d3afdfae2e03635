// The WinINet-shaped HTTP client over libcurl. One address handle drives one transfer of the
// multi interface, so that the body is handed over as it is read: a reader that falls behind
// pauses the transfer instead of letting the answer pile up in memory.
//
// libcurl is loaded when the first session opens, not with the program: it brings some thirty
// libraries (TLS, HTTP/2, directory and Kerberos clients) whose loading and start-up would
// delay every start, while most runs never go on line.
#include "OrvanePlatform/WinINet.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdio>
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

// The library's file: its run-time name, which the development files link against too.
constexpr char kCurlLibrary[] = "libcurl.so.4";

// The entry points of libcurl the client calls, found once when the library is loaded. The
// header declares them, so each pointer has the function's own type.
struct Curl {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_pause) easy_pause;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};
Curl g_curl;

template <class Function>
bool Find(void* library, const char* name, Function* out) {
  *out = reinterpret_cast<Function>(dlsym(library, name));
  return *out != nullptr;
}

// Loads libcurl and finds every entry point; the library stays loaded for the process. False
// (with one line on stderr) when it is missing or lacks one of them: no session opens then,
// which the network engine reports as having no network.
bool LoadCurl() {
  void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "WinINet: %s\n", dlerror());
    return false;
  }
  Curl& c = g_curl;
  const bool found =
      Find(library, "curl_global_init", &c.global_init) && Find(library, "curl_easy_init", &c.easy_init) &&
      Find(library, "curl_easy_setopt", &c.easy_setopt) && Find(library, "curl_easy_pause", &c.easy_pause) &&
      Find(library, "curl_easy_cleanup", &c.easy_cleanup) && Find(library, "curl_multi_init", &c.multi_init) &&
      Find(library, "curl_multi_add_handle", &c.multi_add_handle) &&
      Find(library, "curl_multi_remove_handle", &c.multi_remove_handle) &&
      Find(library, "curl_multi_perform", &c.multi_perform) && Find(library, "curl_multi_info_read", &c.multi_info_read) &&
      Find(library, "curl_multi_poll", &c.multi_poll) && Find(library, "curl_multi_cleanup", &c.multi_cleanup) &&
      Find(library, "curl_slist_append", &c.slist_append) && Find(library, "curl_slist_free_all", &c.slist_free_all);
  if (!found) {
    std::fprintf(stderr, "WinINet: %s lacks an entry point the client needs\n", kCurlLibrary);
    dlclose(library);
    g_curl = Curl{};
  }
  return found;
}

bool StartLibrary() {
  static std::once_flag once;
  static CURLcode started = CURLE_FAILED_INIT;
  std::call_once(once, [] {
    if (LoadCurl()) started = g_curl.global_init(CURL_GLOBAL_DEFAULT);
  });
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
  if (g_curl.multi_perform(h->multi, &running) != CURLM_OK) {
    h->done = true;
    h->result = CURLE_FAILED_INIT;
    return;
  }
  int queued = 0;
  while (CURLMsg* message = g_curl.multi_info_read(h->multi, &queued)) {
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
  g_curl.multi_poll(h->multi, nullptr, 0, kPollMs, nullptr);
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
  if (h->multi && h->easy) g_curl.multi_remove_handle(h->multi, h->easy);
  if (h->easy) g_curl.easy_cleanup(h->easy);
  if (h->multi) g_curl.multi_cleanup(h->multi);
  g_curl.slist_free_all(h->headers);
  delete h;
}

bool AddHeaders(InternetHandle* h, const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty()) {
      curl_slist* grown = g_curl.slist_append(h->headers, line.c_str());
      if (!grown) return false;
      h->headers = grown;
    }
    start = end + 2;
  }
  return true;
}

bool Configure(InternetHandle* h, const InternetHandle* session, const std::string& url, DWORD flags) {
  CURL* e = h->easy;
  bool ok = g_curl.easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS) == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_TIMEOUT, kTotalTimeoutS) == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
  ok = ok && g_curl.easy_setopt(e, CURLOPT_WRITEDATA, h) == CURLE_OK;
  if (!session->agent.empty()) ok = ok && g_curl.easy_setopt(e, CURLOPT_USERAGENT, session->agent.c_str()) == CURLE_OK;
  if (session->accessType == INTERNET_OPEN_TYPE_DIRECT) {
    ok = ok && g_curl.easy_setopt(e, CURLOPT_PROXY, "") == CURLE_OK;
  } else if (session->accessType == INTERNET_OPEN_TYPE_PROXY) {
    ok = ok && g_curl.easy_setopt(e, CURLOPT_PROXY, session->proxy.c_str()) == CURLE_OK;
  } else {
    ok = ok && g_curl.easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1") == CURLE_OK;
  }
  if (flags & INTERNET_FLAG_RELOAD) ok = ok && AddHeaders(h, "Cache-Control: no-cache\r\nPragma: no-cache");
  if (h->headers) ok = ok && g_curl.easy_setopt(e, CURLOPT_HTTPHEADER, h->headers) == CURLE_OK;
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
  h->easy = g_curl.easy_init();
  h->multi = g_curl.multi_init();
  bool ok = h->easy && h->multi && Configure(h, session, address, flags);
  if (ok && headers)
    ok = AddHeaders(h, platform::Utf16ToUtf8(headers)) &&
         g_curl.easy_setopt(h->easy, CURLOPT_HTTPHEADER, h->headers) == CURLE_OK;
  ok = ok && g_curl.multi_add_handle(h->multi, h->easy) == CURLM_OK;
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
      g_curl.easy_pause(file->easy, CURLPAUSE_CONT);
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
