// CTimerFactor: measures the time since the previous frame with the performance counter and
// stores it as m_dFrameFactor, in units of 1/30 s, so every speed is given per 1/30 s.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class CTimerFactor : public CRootObject {
 public:
  explicit CTimerFactor(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

  // Reads the counter and its frequency; ERR_FAILED when either is unavailable.
  i32 Init();
  // Called once per frame (and whenever a measurement should restart): frame factor and frames
  // per second of the world data. A counter that goes backwards gives a factor of 0.
  i32 Update();

  CSharedInfos* m_pSharedInfos;
  i64 m_nFrequency = 0;
  i64 m_nLastCounter = 0;
};
