// CEffectOscillate (type 3): the item's alpha glows regularly between the low and the high
// level of its range, one way in half the period. State after the base: u8 rising,
// f32 position.
#pragma once

#include "Managers/ScreenEffect.h"

class CEffectOscillate : public CScreenEffect {
 public:
  using CScreenEffect::CScreenEffect;

  i32 Init() override;
  i32 Update() override;
  void Show() override;
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  u8 m_bRising = 1;
  f32 m_fPosition = 0.0f;
};
