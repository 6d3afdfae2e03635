// Performance counter, tick count and sleep, from the back end's clock (so a test clock
// drives frame timing and timers alike).
#include "PlatformState.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = platform::NowNs();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(platform::NowNs() / 1000000); }

void Sleep(DWORD ms) { PlatformGetBackend().SleepMs(ms); }
