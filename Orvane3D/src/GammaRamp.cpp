/*
 * Saves, replaces and restores the screen's gamma ramp through the Win32 calls, on platform index
 * 0 only. Save must succeed before Restore has any effect.
 */
#include "Orvane3D/GammaRamp.h"

#include <algorithm>
#include <cstring>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {
bool OnDesktopPlatform(const CSharedInfos* s) { return s->m_nPlatformIndex == 0; }
}  // namespace

void CGammaRamp::BuildRamp(u16 level, u16 ramp[3][256]) {
  const u32 step = static_cast<u32>(level) + 128;
  for (u32 i = 0; i < 256; ++i) {
    // Level 128 gives a step of 256, so entry 255 is 65280; at level 255 the step is 383 and
    // entries from 172 up are capped at 65535.
    const u16 value = static_cast<u16>(std::min<u32>(i * step, 65535));
    ramp[0][i] = ramp[1][i] = ramp[2][i] = value;
  }
}

i32 CGammaRamp::Save() {
  if (!OnDesktopPlatform(m_pSharedInfos)) return 0;
  HDC dc = GetDC(nullptr);
  if (GetDeviceGammaRamp(dc, m_anRamp)) m_bSaved = 1;
  ReleaseDC(nullptr, dc);
  return 0;
}

i32 CGammaRamp::Restore() {
  if (!m_bSaved || !OnDesktopPlatform(m_pSharedInfos)) return 0;
  HDC dc = GetDC(nullptr);
  SetDeviceGammaRamp(dc, m_anRamp);
  ReleaseDC(nullptr, dc);
  return 0;
}

i32 CGammaRamp::SetGamma(u16 level) {
  // The level is stored before the platform check, so it is kept even when the call fails.
  if (level != GAMMA_KEEP_LEVEL) m_nLevel = std::min<u16>(level, 255);
  if (!OnDesktopPlatform(m_pSharedInfos)) return ERR_FAILED;
  u16 ramp[3][256];
  BuildRamp(m_nLevel, ramp);
  HDC dc = GetDC(nullptr);
  const BOOL set = SetDeviceGammaRamp(dc, ramp);
  ReleaseDC(nullptr, dc);
  // The display's refusal is a failure, not a positive "result".
  return set ? 0 : ERR_FAILED;
}
