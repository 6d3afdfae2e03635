/*
 * Multiplies an item's own flicker by a pulse level that all effects of this type share through
 * the world. The cycle runs through four phases: 0 dark, 1 rising, 2 full, 3 falling. UpdatePulse
 * advances it separately from the effects, so an effect's Update only reads it.
 */
#include "Managers/EffectPulseFlicker.h"

#include <cmath>

#include "Objects/ObjectsBase.h"
#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SharedInfosEx.h"

namespace {

// Rates of the cycle per frame unit: rest and hold, rise and fall.
constexpr f32 PULSE_SLOW_RATE = 0.005f;
// At frame factor 1, rest and hold last about 1 / 0.005 = 200 updates each, rise and fall about 1
// / 0.05 = 20 each, some 440 for a whole cycle.
constexpr f32 PULSE_FAST_RATE = 0.05f;

}  // namespace

i32 CEffectPulseFlicker::Update() {
  // The flicker must set the alpha afresh first, since ShowPulse scales what it finds; a second
  // ShowPulse alone would apply the level twice.
  Flicker();
  ShowPulse();
  return 0;
}

void CEffectPulseFlicker::Show() {
  ShowFlicker();
  ShowPulse();
}

void CEffectPulseFlicker::ShowPulse() {
  ElementInfo* item = Item();
  const PulseCycle* pulse = WorldPulseCycle(m_pSharedInfos);
  if (item && item->m_pEffectRecord && pulse) item->m_fEffectAlpha *= pulse->fLevel;
}

void CEffectPulseFlicker::UpdatePulse(CSharedInfos* s) {
  PulseCycle* c = WorldPulseCycle(s);
  if (!c) return;
  const f32 f = EffectFrameFactor(s);
  switch (c->nPhase) {
    case 0:
      c->fLevel = 0.0f;
      c->fPosition += f * PULSE_SLOW_RATE;
      if (c->fPosition > 1.0f) {
        c->nPhase = 1;
        c->fPosition = 0.0f;
      }
      break;
    case 1:
      c->fPosition += f * PULSE_FAST_RATE;
      if (c->fPosition > 1.0f) {
        c->nPhase = 2;
        c->fPosition = 1.0f;
        c->fLevel = 1.0f;
      } else {
        c->fLevel = inSin(c->fPosition);
      }
      break;
    case 2:
      c->fLevel = 1.0f;
      // Here the position is only a countdown from 1 to 0 while the level stays full; it is set
      // back to 1 for the fall.
      c->fPosition -= f * PULSE_SLOW_RATE;
      if (c->fPosition < 0.0f) {
        c->nPhase = 3;
        c->fPosition = 1.0f;
      }
      break;
    default:
      c->fPosition -= f * PULSE_FAST_RATE;
      if (c->fPosition < 0.0f) {
        c->nPhase = 0;
        c->fPosition = 0.0f;
        c->fLevel = 0.0f;
      } else {
        c->fLevel = inSin(c->fPosition);
      }
      break;
  }
}

void CEffectPulseFlicker::RestartPulse(CSharedInfos* s) {
  PulseCycle* c = WorldPulseCycle(s);
  if (!c) return;
  // The position is kept, so a fall turns into a rise from the level it had reached. A hold starts
  // its full length again, and a rise under way is left alone.
  if (c->nPhase == 0 || c->nPhase == 3) {
    c->nPhase = 1;
  } else if (c->nPhase == 2) {
    c->fPosition = 1.0f;
  }
}

i32 CEffectPulseFlicker::LoadState(CUtilsStreamChunk* chunk) {
  const i32 base = CScreenEffect::LoadState(chunk);
  if (base < 0) return base;
  PulseCycle read{};
  if (!chunk->Read(&read.nPhase, 4, 1) || !chunk->Read(&read.fLevel, 4, 1) || !chunk->Read(&read.fPosition, 4, 1)) {
    return ERR_FAILED;
  }
  if (read.nPhase > 3 || !std::isfinite(read.fLevel) || !std::isfinite(read.fPosition)) return ERR_INVALID_DATA;
  // Writes straight into the world's cycle, so with several pulse effects the last one read
  // decides; CEffectManager::LoadState puts the former cycle back afterwards.
  if (PulseCycle* c = WorldPulseCycle(m_pSharedInfos)) *c = read;
  // The flicker's own fields are not in the record: it goes on between the item's own levels
  // rather than over the whole range, so a steady glow (equal levels) resumes as it was.
  const ElementInfo* item = Item();
  if (item && item->m_pEffectRecord) {
    m_nLow = item->m_pEffectRecord->m_nLowAlpha;
    m_nHigh = item->m_pEffectRecord->m_nHighAlpha;
  }
  return 0;
}

i32 CEffectPulseFlicker::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CScreenEffect::SaveState(tree, chunk) < 0) return ERR_FAILED;
  // Without a world cycle zeros are written, which keeps the record at its fixed length.
  PulseCycle c{};
  if (const PulseCycle* world = WorldPulseCycle(m_pSharedInfos)) c = *world;
  const bool ok = chunk->Write(&c.nPhase, 4, 1) && chunk->Write(&c.fLevel, 4, 1) && chunk->Write(&c.fPosition, 4, 1);
  return ok ? 0 : ERR_FAILED;
}
