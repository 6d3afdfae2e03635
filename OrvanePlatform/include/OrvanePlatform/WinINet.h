// The project's WinINet-shaped HTTP client: the four calls the network engine makes, with the
// same names, arguments and results, over libcurl.
//
// Only http and https addresses are fetched, redirects are followed (at most 10), and the
// transfer is bounded in time: 10 s to connect, 30 s in all. Synchronous: InternetOpenUrlW
// returns once the answer has begun (or failed), InternetReadFile blocks until its buffer is
// full or the answer has ended. HTTP status codes are not judged: an error page is read like
// any other answer.
//
// Nothing here includes a curl header.
#pragma once

#include <cstdint>

#include "OrvanePlatform/Win32.h"

struct InternetHandle;
using HINTERNET = InternetHandle*;
using DWORD_PTR = uintptr_t;

// InternetOpenW access types.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the environment's proxy (http_proxy ...), never for loopback
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;     // no proxy
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;      // the proxy given

// InternetOpenUrlW flags.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;  // fetch from the server: caches are asked to step aside

// A session: the user agent and the proxy choice for the addresses opened through it.
// agent: sent as User-Agent (null: none). proxy: used with INTERNET_OPEN_TYPE_PROXY. bypass
// and flags are ignored. Null for another access type or when the library cannot start.
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR bypass, DWORD flags);
// Starts a GET of url through the session. headers: extra request lines separated by "\r\n"
// (null: none; headersLength is ignored, the text is read to its zero). flags:
// INTERNET_FLAG_RELOAD or 0. context is ignored. Null for a null session or url, an address
// that is not http or https, or when no answer came (unknown host, refused, timed out).
HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// Reads up to `bytes` of the answer's body into buffer; *read gets the count, which is less
// than asked only at the end (0 once everything was read). FALSE (and *read 0) when the
// transfer failed before the end, or for a bad handle or argument.
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytes, DWORD* read);
// Closes a session or an address handle (an address handle before its session). FALSE for
// null.
BOOL InternetCloseHandle(HINTERNET handle);
