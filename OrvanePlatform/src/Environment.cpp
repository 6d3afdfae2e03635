// The thread's last-error code and the environment, as the Windows calls answer them.
#include <cstdlib>
#include <string>

#include "OrvanePlatform/Text.h"
#include "OrvanePlatform/Win32.h"

namespace {
// Each thread has its own code, so a failure in one thread never overwrites another's.
thread_local DWORD g_lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return g_lastError; }

void SetLastError(DWORD error) { g_lastError = error; }

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* value = std::getenv(platform::Utf16ToUtf8(name).c_str());
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const std::u16string wide = platform::Utf8ToUtf16(value);
  const DWORD length = static_cast<DWORD>(wide.size());
  // Sizes count UTF-16 units: for "abc", size 3 writes nothing and returns 4, terminator included,
  // while size 4 copies the text and returns 3, terminator excluded.
  if (!buffer || length >= size) return length + 1;
  wide.copy(buffer, length);
  buffer[length] = 0;
  return length;
}
