// The shell's "open" verb, for web addresses only: the desktop's opener is started directly
// with the address as its one argument, so nothing in the address is ever read by a shell.
#include <spawn.h>
#include <sys/types.h>

#include <string>

#include "OrvanePlatform/Text.h"
#include "OrvanePlatform/Win32.h"

extern char** environ;

namespace {

ShellOpenHook g_openHook = nullptr;

bool StartsWithNoCase(const char16_t* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    char16_t c = *text;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(*prefix)) return false;
  }
  return true;
}

}  // namespace

bool PlatformIsWebAddress(const char16_t* address) {
  if (!address) return false;
  size_t scheme = 0;
  if (StartsWithNoCase(address, "http://")) scheme = 7;
  else if (StartsWithNoCase(address, "https://")) scheme = 8;
  else return false;
  if (!address[scheme]) return false;  // a host is needed
  for (const char16_t* c = address; *c; ++c) {
    if (*c <= u' ' || *c == 0x7F) return false;
  }
  return true;
}

void PlatformSetShellOpenHook(ShellOpenHook hook) { g_openHook = hook; }

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hProcess = nullptr;
  const bool openVerb = !info->lpVerb || std::u16string(info->lpVerb) == u"open";
  const bool noParameters = !info->lpParameters || !info->lpParameters[0];
  if (!openVerb || !noParameters || !PlatformIsWebAddress(info->lpFile)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::string address = platform::Utf16ToUtf8(info->lpFile);
  if (g_openHook) {
    g_openHook(address.c_str());
    return TRUE;
  }
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
