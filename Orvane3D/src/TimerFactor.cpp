#include "Orvane3D/TimerFactor.h"

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

i32 CTimerFactor::Init() {
  LARGE_INTEGER counter, frequency;
  if (!QueryPerformanceCounter(&counter) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
    return ERR_FAILED;
  m_nLastCounter = counter.QuadPart;
  m_nFrequency = frequency.QuadPart;
  return 0;
}

i32 CTimerFactor::Update() {
  LARGE_INTEGER now;
  if (!QueryPerformanceCounter(&now)) return 0;
  // A counter that reads below the last value would otherwise give the time since boot as one
  // frame and throw every animation to its end.
  f64 factor = 0.0;
  if (now.QuadPart >= m_nLastCounter && m_nFrequency > 0)
    factor = static_cast<f64>(now.QuadPart - m_nLastCounter) / (static_cast<f64>(m_nFrequency) * (1.0 / 30.0));
  m_pSharedInfos->m_dFrameFactor = factor;
  if (factor != 0.0) m_pSharedInfos->m_dFramesPerSecond = 30.0 / factor;
  m_nLastCounter = now.QuadPart;
  return 0;
}
