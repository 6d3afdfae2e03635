// Screen device context and its gamma ramp (WORD[3][256]: red, green, blue).
// The ramp of the display under the process's window is used; without a window or when
// the display refuses, the calls fail (and say so).
#include <cstring>

#include "PlatformState.h"

using namespace platform;

HDC GetDC(HWND hWnd) { return !hWnd || FindLocal(hWnd) ? ScreenDC() : nullptr; }

int ReleaseDC(HWND, HDC hdc) { return hdc == ScreenDC() ? 1 : 0; }

BOOL GetDeviceGammaRamp(HDC hdc, void* ramp) {
  if (hdc != ScreenDC() || !ramp) return FALSE;
  uint16_t words[768];
  if (!PlatformGetBackend().GetGammaRamp(MainWindow(), words)) return FALSE;
  std::memcpy(ramp, words, sizeof(words));
  return TRUE;
}

BOOL SetDeviceGammaRamp(HDC hdc, const void* ramp) {
  if (hdc != ScreenDC() || !ramp) return FALSE;
  uint16_t words[768];
  std::memcpy(words, ramp, sizeof(words));
  return PlatformGetBackend().SetGammaRamp(MainWindow(), words) ? TRUE : FALSE;
}
