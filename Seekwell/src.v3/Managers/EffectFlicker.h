// CEffectFlicker (type 2): the item's alpha swings between a low and a high level drawn at
// random inside the item's alpha range, each swing lasting about half the period, at a speed
// that varies by +-10 % every frame. State after the base: u8 rising, f32 position, u8 low,
// u8 high.
#pragma once

#include "Managers/ScreenEffect.h"

class CEffectFlicker : public CScreenEffect {
 public:
  using CScreenEffect::CScreenEffect;

  i32 Init() override;
  i32 Update() override;
  void Show() override;
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  u8 m_bRising = 1;
  f32 m_fPosition = 0.0f;
  u8 m_nLow = 0;
  u8 m_nHigh = 255;

 protected:
  // One step of the swing, with the item's effect alpha set from it; false (nothing done) when
  // the item is gone or its period animates nothing (the item then shows its high level).
  bool Flicker();
  // The item's effect alpha from the levels and the position (its high level when the period
  // animates nothing); false when the item is gone.
  bool ShowFlicker();
};
