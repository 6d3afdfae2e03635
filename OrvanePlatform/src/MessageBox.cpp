// Modal message boxes.
#include "PlatformState.h"

using namespace platform;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return PlatformGetBackend().ShowMessageBox(FindLocal(owner) ? owner : nullptr, text ? text : u"", caption ? caption : u"", type);
}
