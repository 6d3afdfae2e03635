// CEffectPulseFlicker (type 4): a flicker (type 2) whose alpha is multiplied by the level of
// the world's pulse cycle, so that every pulsing item of the game glows in the same pulses:
// rest (invisible) and hold (lit) of 200 frame units, rise and fall of 20. The effect managers
// that hold pulsing effects advance the cycle (UpdatePulse), once per update each.
//
// Its state record holds, after the base, the shared pulse state (u32 phase, f32 level,
// f32 position) and not the flicker's own fields: loading one sets the world's pulse cycle, and
// the flicker resumes between the item's own low and high levels.
#pragma once

#include "Managers/EffectFlicker.h"

class CEffectPulseFlicker : public CEffectFlicker {
 public:
  using CEffectFlicker::CEffectFlicker;

  i32 Update() override;
  void Show() override;
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // One step of the world's pulse cycle.
  static void UpdatePulse(CSharedInfos* sharedInfos);
  // The glow comes back: a rest or a fall turns into a rise (from where the level is), a hold
  // starts over; a rise goes on.
  static void RestartPulse(CSharedInfos* sharedInfos);

 private:
  // The flicker's alpha, set by the caller, times the pulse's level.
  void ShowPulse();
};
