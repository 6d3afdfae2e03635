/*
 * Runs one storm cycle shared by the whole world and lights storm items from it. UpdateStorm steps
 * the cycle through phase 0 (wait), 1 (rise), 2 (flashes) and 3 (fade), and then back to 0. An
 * item's Update just reads the shared flash level and mixes it between the item's own two levels,
 * so stepping the cycle per item would make it run too fast. Saving an item also saves the shared
 * cycle, and loading one overwrites it.
 */
#include "Managers/EffectStorm.h"

#include <cmath>

#include "Managers/SurroundManager.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/EaseCurve.h"
#include "Orvane3D/Random.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

// Rates of the cycle per frame unit: rise and flashes, fade.
constexpr f32 STORM_FLASH_RATE = 0.3f;
constexpr f32 STORM_FADE_RATE = 0.15f;
constexpr u32 STORM_NAME_MAX = 260;

bool HasAudioEngine(const CSharedInfos* s) { return s && s->m_pWorld && s->m_pWorld->m_pAudioEngine; }

}  // namespace

i32 CEffectStorm::RegisterStormSound(CSharedInfos* s, bool findAgain) {
  StormCycle* c = WorldStormCycle(s);
  // Without findAgain a known index ends the call here, so when several storm items run Init the
  // sound is added once.
  if (!c || (!findAgain && c->nSound != -1) || !HasAudioEngine(s)) return 0;
  CSurroundManager* sounds = WorldSurroundManager(s);
  if (!sounds) return 0;
  wchar value[STORM_NAME_MAX] = {};
  if (s->m_pParametersApp) s->m_pParametersApp->GetString(u"EFFECT_STORM", u"STORM_SOUND_FILE_NAME", u"", value, STORM_NAME_MAX);
  // The buffer starts zeroed, so missing application parameters count as an empty name.
  if (value[0] == 0) {
    c->nSound = -1;
    return 0;
  }
  char name[STORM_NAME_MAX];
  UtilsStrCopyWtoA(value, name, STORM_NAME_MAX);
  const i32 sound = findAgain ? sounds->FindOrAddSound(name) : sounds->AddSound(name, 0);
  // The cycle keeps its former index when the sound cannot be registered.
  if (sound < 0) return ERR_FAILED;
  c->nSound = sound;
  return 0;
}

i32 CEffectStorm::Init() { return RegisterStormSound(m_pSharedInfos, false); }

void CEffectStorm::SetLevels(u8 random) {
  const ElementInfo* item = Item();
  const EffectRecord* p = item ? item->m_pEffectRecord : nullptr;
  if (!p) return;
  if (random) {
    m_nLow = RandomLevel(p->m_nLowAlpha, p->m_nHighAlpha);
    // The low level just drawn is the lower bound of this draw: in a range of 50 to 200, a low of
    // 120 leaves 120 to 200 for the high.
    m_nHigh = RandomLevel(m_nLow, p->m_nHighAlpha);
  } else {
    m_nLow = p->m_nLowAlpha;
    m_nHigh = p->m_nHighAlpha;
  }
}

i32 CEffectStorm::Update() {
  ElementInfo* item = Item();
  const StormCycle* c = WorldStormCycle(m_pSharedInfos);
  if (!item || !item->m_pEffectRecord || !c) return 0;
  // Low 55, high 255 and a flash level of 0.5 give 155 / 255, about 0.61.
  item->m_fEffectAlpha = (m_nLow + (m_nHigh - m_nLow) * c->fFlashLevel) / 255.0f;
  item->m_pEffectRecord->m_fPeriod = c->fPeriod;
  return 0;
}

i32 CEffectStorm::UpdateStorm(CSharedInfos* s) {
  StormCycle* c = WorldStormCycle(s);
  if (!c) return 0;
  const f32 f = EffectFrameFactor(s);
  switch (c->nPhase) {
    case 0:
      c->fFlashLevel = 0.0f;
      // A period of 10 at speed 1 takes 300 frame units; at speed 0.5 it takes 600.
      c->fPosition += f * c->fSpeed / (c->fPeriod * 30.0f);
      if (c->fPosition > 1.0f) {
        if (CSurroundManager* sounds = WorldSurroundManager(s)) sounds->PlaySoundIndex(c->nSound);
        c->nPhase = 1;
        c->fPosition = 0.0f;
      }
      return 0;
    case 1:
      // At a factor of 1 the position goes 0.3, 0.6, 0.9, 1.2, so the rise ends on the fourth
      // step.
      c->fPosition += f * STORM_FLASH_RATE;
      if (c->fPosition > 1.0f) {
        c->nPhase = 2;
        c->fFlashLevel = 1.0f;
        c->fPosition = 0.0f;
        return ERR_FAILED;
      }
      c->fFlashLevel = inCubic(c->fPosition);
      return 0;
    case 2: {
      c->fPosition += f * STORM_FLASH_RATE;
      if (c->fPosition <= 1.0f) {
        c->fFlashLevel = inSin(c->fPosition);
        return 0;
      }
      c->fPosition = 0.0f;
      // The value before the increment is compared, so a target of 1 gives two flashes (0, then 1)
      // and a target of 2 gives three. The test is for equality: a counter already past its target
      // would go on flashing, hence the limit in LoadState.
      const u32 before = c->nFlashCounter++;
      if (before != c->nFlashTarget) {
        c->fFlashLevel = 1.0f;
        return 0;
      }
      c->nPhase = 3;
      c->fSpeed = 0.5f + 0.5f * static_cast<f32>(static_cast<f64>(EffectRandom(s)) / 4294967296.0);
      // Two flashes after this storm, or three with odds of 19 in 100.
      c->nFlashTarget = RandomScaledBelow(EffectRandom(s), 100) > 80 ? 2 : 1;
      c->nFlashCounter = 0;
      return ERR_FAILED;
    }
    default:
      // The fade runs the curve backwards from 1; at a factor of 1 it ends on the seventh step, at
      // 1.05.
      c->fPosition += f * STORM_FADE_RATE;
      if (c->fPosition > 1.0f) {
        c->nPhase = 0;
        c->fFlashLevel = 0.0f;
        c->fPosition = 0.0f;
      } else {
        c->fFlashLevel = inSin(1.0f - c->fPosition);
      }
      return 0;
  }
}

i32 CEffectStorm::LoadState(CUtilsStreamChunk* chunk) {
  const i32 base = CScreenEffect::LoadState(chunk);
  if (base < 0) return base;
  // The record is read into a local and checked whole, so a short or invalid one leaves the
  // world's cycle and the item's levels untouched.
  StormCycle read{};
  u8 levels[2];
  const bool ok = chunk->Read(&read.nPhase, 4, 1) && chunk->Read(&read.fPosition, 4, 1) &&
                  chunk->Read(&read.fPeriod, 4, 1) && chunk->Read(&read.nSound, 4, 1) &&
                  chunk->Read(&read.fSpeed, 4, 1) && chunk->Read(&read.nFlashTarget, 4, 1) &&
                  chunk->Read(&read.nFlashCounter, 4, 1) && chunk->Read(&read.fFlashLevel, 4, 1) &&
                  chunk->Read(levels, 1, 2);
  if (!ok) return ERR_FAILED;
  // A calm that never ends, or flashes that never reach their target, would hold the storm.
  const bool valid = read.nPhase <= 3 && std::isfinite(read.fPosition) && std::isfinite(read.fPeriod) &&
                     read.fPeriod > 0.0f && std::isfinite(read.fSpeed) && read.fSpeed > 0.0f &&
                     read.nFlashTarget >= 1 && read.nFlashTarget <= 2 && read.nFlashCounter <= read.nFlashTarget &&
                     std::isfinite(read.fFlashLevel);
  if (!valid) return ERR_INVALID_DATA;
  if (read.nSound < -1) return ERR_INVALID_DATA;
  // Each storm item carries a copy of the cycle, so the last one loaded decides.
  if (StormCycle* c = WorldStormCycle(m_pSharedInfos)) *c = read;
  m_nLow = levels[0];
  m_nHigh = levels[1];
  return 0;
}

i32 CEffectStorm::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CScreenEffect::SaveState(tree, chunk) < 0) return ERR_FAILED;
  // Stands in when there is no world cycle; these values pass the checks of LoadState.
  StormCycle c{0, 0.0f, 10.0f, -1, 1.0f, 1, 0, 0.0f};
  if (const StormCycle* world = WorldStormCycle(m_pSharedInfos)) c = *world;
  // Written field by field in the order LoadState reads them: eight words of 4 bytes, then the two
  // level bytes, 34 bytes after the base.
  const bool ok = chunk->Write(&c.nPhase, 4, 1) && chunk->Write(&c.fPosition, 4, 1) && chunk->Write(&c.fPeriod, 4, 1) &&
                  chunk->Write(&c.nSound, 4, 1) && chunk->Write(&c.fSpeed, 4, 1) &&
                  chunk->Write(&c.nFlashTarget, 4, 1) && chunk->Write(&c.nFlashCounter, 4, 1) &&
                  chunk->Write(&c.fFlashLevel, 4, 1) && chunk->Write(&m_nLow, 1, 1) && chunk->Write(&m_nHigh, 1, 1);
  return ok ? 0 : ERR_FAILED;
}
