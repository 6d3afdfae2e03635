/*
 * Paces frames with two fields: Drawn records the time, Due compares against it, Restart forces a
 * draw.
 */
#include "World/LoadingPace.h"

void CLoadingPace::Restart() { m_bDrawn = false; }

bool CLoadingPace::Due(f64 now, bool always) const {
  if (always || !m_bDrawn) return true;
  const f64 since = now - m_fLastDrawn;
  return since < 0.0 || since >= kIntervalSeconds;
}

void CLoadingPace::Drawn(f64 now) {
  m_bDrawn = true;
  m_fLastDrawn = now;
}
