#include "World/PerformanceTimer.h"

#include "OrvanePlatform/Win32.h"

namespace {

i64 ReadPlatformCounter(void*) {
  LARGE_INTEGER count{};
  return QueryPerformanceCounter(&count) ? count.QuadPart : 0;
}

i64 PlatformFrequency() {
  LARGE_INTEGER frequency{};
  return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

}  // namespace

CPerformanceTimer::CPerformanceTimer() : CPerformanceTimer(PlatformFrequency(), ReadPlatformCounter, nullptr) {}

CPerformanceTimer::CPerformanceTimer(i64 frequency, PerformanceCounterRead read, void* context)
    : m_nTicksPerMicrosecond(frequency / 1000000), m_nFrequency(frequency),
      m_pfnRead(read ? read : ReadPlatformCounter), m_pContext(context) {}

void CPerformanceTimer::Start() { m_nStart = m_pfnRead(m_pContext); }

i64 CPerformanceTimer::GetElapsedMicroseconds() {
  m_nNow = m_pfnRead(m_pContext);
  // A counter that went backwards has no meaningful elapsed time; the start's own value would
  // give an absurd one.
  if (m_nNow < m_nStart || m_nFrequency <= 0) return 0;
  const i64 ticks = m_nNow - m_nStart;
  if (m_nTicksPerMicrosecond > 0) return ticks / m_nTicksPerMicrosecond;
  // A counter slower than one tick per microsecond: scale up instead of dividing by zero,
  // whole seconds and the rest apart so that long spans do not overflow.
  return ticks / m_nFrequency * 1000000 + ticks % m_nFrequency * 1000000 / m_nFrequency;
}
