/*
 * Turns the last movements of a drag into a throw that slows down. A press clears the speed and
 * the sample count, each move stores its offset and the time since the event before it in a ring,
 * and the release averages samples into a speed. The slide is then taken one step at a time from
 * GetStep. The timer restarts at the press and after each move, so the events must come in this
 * order. The press, move and release handlers return ERR_FAILED on every path.
 */
#include "Objects/DragInertia.h"

#include <cmath>
#include <new>

#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/PerformanceTimer.h"

CDragInertia::CDragInertia(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}

CDragInertia::~CDragInertia() { delete m_pTimer; }

i32 CDragInertia::Load() {
  CUtilsParameters* app = m_pSharedInfos ? m_pSharedInfos->m_pParametersApp : nullptr;
  if (app) {
    DRAGGING_SPEED_DEC_RATIO = app->GetFloat(u"DRAGGING_INERTIA", u"DRAGGING_SPEED_DEC_RATIO", 0.95f);
    DRAGGING_TEST_REF = app->GetFloat(u"DRAGGING_INERTIA", u"DRAGGING_TEST_REF", 30.0f);
    DRAGGING_SPEED = app->GetFloat(u"DRAGGING_INERTIA", u"DRAGGING_SPEED", 30.0f);
  }
  // A ratio of 1 or more never lets a thrown item come to rest, and the scripts waiting for
  // its slide would wait for good.
  if (!(DRAGGING_SPEED_DEC_RATIO >= 0.0f && DRAGGING_SPEED_DEC_RATIO < 1.0f)) DRAGGING_SPEED_DEC_RATIO = 0.95f;
  // A value beyond f32 would throw items to infinity (and their offsets to NaN).
  if (!std::isfinite(DRAGGING_TEST_REF)) DRAGGING_TEST_REF = 30.0f;
  if (!std::isfinite(DRAGGING_SPEED)) DRAGGING_SPEED = 30.0f;
  // Without a timer Elapsed gives 0, so a release works out a zero speed and nothing slides.
  if (!m_pTimer) m_pTimer = new (std::nothrow) CPerformanceTimer();
  return 0;
}

i32 CDragInertia::Release() {
  delete m_pTimer;
  m_pTimer = nullptr;
  return 0;
}

u64 CDragInertia::Elapsed() {
  if (!m_pTimer) return 0;
  const i64 us = m_pTimer->GetElapsedMicroseconds();
  return us > 0 ? static_cast<u64>(us) : 0;
}

void CDragInertia::Restart() {
  if (m_pTimer) m_pTimer->Start();
}

i32 CDragInertia::OnPress(f32 x, f32 y) {
  m_vVelocity[0] = m_vVelocity[1] = 0.0f;
  m_vLast[0] = x;
  m_vLast[1] = y;
  m_nSampleCount = 0;
  Restart();
  return ERR_FAILED;
}

i32 CDragInertia::OnMove(f32 x, f32 y) {
  m_vVelocity[0] = m_vVelocity[1] = 0.0f;
  m_samples[m_nSampleCount % DRAG_INERTIA_SAMPLES] = {Elapsed(), x - m_vLast[0], y - m_vLast[1]};
  // A plain u8 would wrap to 0 and 1 after 256 moves, and the release would then see "no
  // moves": a long throw would stop dead.
  m_nSampleCount = m_nSampleCount == 255 ? 252 : static_cast<u8>(m_nSampleCount + 1);
  m_vLast[0] = x;
  m_vLast[1] = y;
  Restart();
  return ERR_FAILED;
}

i32 CDragInertia::OnRelease(f32 x, f32 y) {
  // A release with no move is stored as one sample, still under the two needed, so a plain click
  // throws nothing.
  if (m_nSampleCount == 0) {
    m_samples[0] = {Elapsed(), x - m_vLast[0], y - m_vLast[1]};
    m_nSampleCount = 1;
  }
  if (m_nSampleCount < 2) return ERR_FAILED;
  const u32 n = m_nSampleCount < DRAG_INERTIA_SAMPLES ? m_nSampleCount : DRAG_INERTIA_SAMPLES;
  const u32 k = n - 1;
  u64 microseconds = 0;
  f32 sum[2] = {0.0f, 0.0f};
  for (u32 i = 1; i <= k; ++i) {
    microseconds += m_samples[i].elapsed;
    sum[0] += m_samples[i].dx;
    sum[1] += m_samples[i].dy;
  }
  const f32 average[2] = {sum[0] / static_cast<f32>(k), sum[1] / static_cast<f32>(k)};
  // Averages of 30 and 40 have a length of 50 and pass a threshold of 30; a slower drag leaves the
  // speed at the 0 set before.
  if (std::sqrt(average[0] * average[0] + average[1] * average[1]) > DRAGGING_TEST_REF) {
    const f32 t = static_cast<f32>(microseconds / k) * 0.000001f;
    m_vVelocity[0] = average[0] * t * DRAGGING_SPEED;
    m_vVelocity[1] = average[1] * t * DRAGGING_SPEED;
  }
  return ERR_FAILED;
}

void CDragInertia::GetStep(f32 out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  if (m_vVelocity[0] == 0.0f && m_vVelocity[1] == 0.0f) return;
  const f32 factor = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  out[0] = m_vVelocity[0] * factor;
  out[1] = m_vVelocity[1] * factor;
  // Each call shrinks the speed after using it: at a ratio of 0.95 and a factor of 1, a speed of
  // 100 gives steps of 100, 95, then 90.25.
  m_vVelocity[0] *= DRAGGING_SPEED_DEC_RATIO;
  m_vVelocity[1] *= DRAGGING_SPEED_DEC_RATIO;
}
