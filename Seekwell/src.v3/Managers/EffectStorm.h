// CEffectStorm (type 1): the item lights up with the lightning of the world's storm cycle. The
// cycle waits period / speed seconds (10 s at first, then 10 to 20 s), plays the thunder
// ("STORM_SOUND_FILE_NAME" of section "EFFECT_STORM", through the surround manager), rises,
// flashes two or three times and fades. During the flashes the item lights between random
// levels of its range, outside them between its own low and high levels. The effect managers
// that hold storm effects advance the cycle (UpdateStorm), once per update each.
//
// State after the base: the shared storm state (u32 phase, f32 position, f32 period, i32 storm
// sound, f32 speed, u32 flash target, u32 flash counter, f32 flash level), then u8 low, u8 high.
// Loading one sets the world's storm cycle. The sound index read names a place in the table of
// the game that wrote it: it is not played before the thunder is found again by name, when a
// level holding storms is entered (CEffectManager::RequestSounds).
#pragma once

#include "Managers/ScreenEffect.h"

class CEffectStorm : public CScreenEffect {
 public:
  using CScreenEffect::CScreenEffect;

  // Registers the thunder when the world has an audio engine and it is not registered yet.
  // ERR_FAILED when the sound named cannot be registered; an empty name leaves the storm silent.
  i32 Init() override;
  i32 Update() override;
  void Show() override { Update(); }
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // The levels the item lights between: drawn inside its range (random), else its range.
  void SetLevels(u8 random);

  // One step of the world's storm cycle: ERR_FAILED when the flashes have just begun or ended
  // (the caller then sets its storm items' levels again), else 0.
  static i32 UpdateStorm(CSharedInfos* sharedInfos);
  // The registration of Init when the thunder is not registered yet; with findAgain, the index
  // found again by name in the surround manager's table (uses unchanged), whatever the cycle
  // held: 0 when done, when none is named (the storm is silent) or without an audio engine or a
  // surround manager; ERR_FAILED when the sound named cannot be registered.
  static i32 RegisterStormSound(CSharedInfos* sharedInfos, bool findAgain);

  u8 m_nLow = 0;
  u8 m_nHigh = 255;
};
