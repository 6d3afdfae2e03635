// CPerformanceTimer: a microsecond stopwatch on the platform's high-resolution counter. The
// drag inertia times pointer moves with it. The counter can be replaced (tests, tools), so that
// nothing that measures with it has to depend on real time.
#pragma once

#include "OrvaneUtils/Types.h"

// Reads the current counter value; context is the one given with the function.
using PerformanceCounterRead = i64 (*)(void* context);

class CPerformanceTimer {
 public:
  // On the platform counter (QueryPerformanceFrequency / QueryPerformanceCounter).
  CPerformanceTimer();
  // On another counter: frequency in ticks per second, read answers the current value.
  CPerformanceTimer(i64 frequency, PerformanceCounterRead read, void* context);
  virtual ~CPerformanceTimer() = default;

  // Restarts the stopwatch at the current counter value.
  void Start();
  // Whole microseconds since Start, truncated. A counter that reads below the start (or a
  // frequency that is not positive) answers 0.
  i64 GetElapsedMicroseconds();

  i64 m_nTicksPerMicrosecond;  // frequency / 1,000,000, whole division
  i64 m_nStart = 0;
  i64 m_nNow = 0;
  i64 m_nFrequency;            // ticks per second; used when it is below one tick per microsecond
  PerformanceCounterRead m_pfnRead;
  void* m_pContext;
};
