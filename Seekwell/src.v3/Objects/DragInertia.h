// CDragInertia: measures how fast the player drags, so that a thrown item keeps sliding. The
// objects manager presses, moves and releases it with the pointer of the object that took the
// press; it keeps the last four moves with their durations, and the release turns their
// average into a velocity (design units per frame unit) that GetStep and the velocity fades
// spend, shrinking it by DRAGGING_SPEED_DEC_RATIO at every step.
//
// The velocity is average move x average move duration (seconds) x DRAGGING_SPEED: slower
// moves of the same length throw further. It is tuned by the data, so it is kept as is.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class CPerformanceTimer;

// The moves kept for the release: a ring, written at (sample count mod 4).
constexpr u32 DRAG_INERTIA_SAMPLES = 4;

class CDragInertia : public CWorldElement {
 public:
  struct Sample {
    u64 elapsed;  // microseconds since the previous press or move
    f32 dx, dy;
  };

  explicit CDragInertia(CSharedInfos* sharedInfos);
  ~CDragInertia() override;

  // Reads section "DRAGGING_INERTIA" of the application settings ("DRAGGING_SPEED_DEC_RATIO"
  // 0.95, "DRAGGING_TEST_REF" 30.0, "DRAGGING_SPEED" 30.0) and makes the timer. Without a
  // timer every move counts 0 microseconds (no inertia); still 0. A ratio outside [0, 1) or a
  // value that is not finite takes its default: the slide must come to rest.
  i32 Load() override;
  // Deletes the timer. 0.
  i32 Release() override;

  // A press at (x, y): no velocity, no samples, the timer restarted. The callers ignore the
  // answer: ERR_FAILED.
  i32 OnPress(f32 x, f32 y);
  // A move to (x, y): no velocity; the move and its duration go into the ring. ERR_FAILED.
  i32 OnMove(f32 x, f32 y);
  // The release at (x, y): the velocity from the sampled moves (none after fewer than two, or
  // when their average length is not above DRAGGING_TEST_REF). ERR_FAILED.
  i32 OnRelease(f32 x, f32 y);
  // This frame's step (velocity x frame factor, 0): (0, 0, 0) at rest; otherwise the velocity
  // then shrinks by DRAGGING_SPEED_DEC_RATIO.
  void GetStep(f32 out[3]);

  // The current velocity (x, y).
  const f32* GetVelocity() const { return m_vVelocity; }

  CPerformanceTimer* m_pTimer = nullptr;  // owned; null when it could not be made
  f32 m_vVelocity[2] = {0.0f, 0.0f};
  Sample m_samples[DRAG_INERTIA_SAMPLES] = {};
  // Moves since the press. It never goes back below 4 once there: a long drag wraps from 255
  // to 252, which keeps the ring position (mod 4) and the inertia of the drag.
  u8 m_nSampleCount = 0;
  f32 DRAGGING_TEST_REF = 30.0f;
  f32 DRAGGING_SPEED_DEC_RATIO = 0.95f;
  f32 DRAGGING_SPEED = 30.0f;
  f32 m_vLast[2] = {0.0f, 0.0f};

 private:
  // Microseconds since the timer's last start, 0 without a timer.
  u64 Elapsed();
  void Restart();
};
