/*
 * Builds the concrete effect for a type number and holds the steps its subclasses share: finding
 * the item, checking its parameters, drawing random levels and reaching the world's shared cycles.
 * Item() resolves the two stored indices afresh on each call, so Release and AnimatedParams act on
 * the element as it is now and do nothing when it is gone. Random numbers and cycles live in the
 * extension block, so effects that use them share one sequence and one phase.
 */
#include "Managers/ScreenEffect.h"

#include <cmath>

#include "Eases/ItemEase.h"
#include "Managers/EffectFlicker.h"
#include "Managers/EffectOscillate.h"
#include "Managers/EffectPulseFlicker.h"
#include "Managers/EffectScroll.h"
#include "Managers/EffectStorm.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SharedInfosEx.h"

CScreenEffect* CScreenEffect::Create(CSharedInfos* s, u32 type, u32 objectIndex, u32 itemIndex) {
  switch (type) {
    case EFFECT_TYPE_STORM:
      return new (std::nothrow) CEffectStorm(s, objectIndex, itemIndex, type);
    case EFFECT_TYPE_FLICKER:
      return new (std::nothrow) CEffectFlicker(s, objectIndex, itemIndex, type);
    case EFFECT_TYPE_OSCILLATE:
      return new (std::nothrow) CEffectOscillate(s, objectIndex, itemIndex, type);
    case EFFECT_TYPE_PULSE:
      return new (std::nothrow) CEffectPulseFlicker(s, objectIndex, itemIndex, type);
    case EFFECT_TYPE_SCROLL:
      return new (std::nothrow) CEffectScroll(s, objectIndex, itemIndex, type);
    default:
      return nullptr;
  }
}

i32 CScreenEffect::Release() {
  if (ElementInfo* item = Item()) item->m_fEffectAlpha = 1.0f;
  return 0;
}

i32 CScreenEffect::LoadState(CUtilsStreamChunk* chunk) {
  u32 words[3];
  if (!chunk || !chunk->Read(words, 4, 3)) return ERR_FAILED;
  // The type is compared before anything is stored, so a record of another type leaves the effect
  // as it was. The indices are not checked here; Item() gives null for a pair that finds nothing.
  if (words[2] != m_nType) return ERR_INVALID_DATA;
  m_nObjectIndex = words[0];
  m_nItemIndex = words[1];
  return 0;
}

i32 CScreenEffect::SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk* chunk) {
  const u32 words[3] = {m_nObjectIndex, m_nItemIndex, m_nType};
  return chunk && chunk->Write(words, 4, 3) ? 0 : ERR_FAILED;
}

ElementInfo* CScreenEffect::Item() { return FindEaseElement(m_pSharedInfos, m_nObjectIndex, m_nItemIndex); }

const EffectRecord* CScreenEffect::AnimatedParams() {
  const ElementInfo* item = Item();
  const EffectRecord* params = item ? item->m_pEffectRecord : nullptr;
  // A period of 0.5 passes; 0, -1, NaN and infinity give null, as does a missing item, so callers
  // need a single test.
  return params && std::isfinite(params->m_fPeriod) && params->m_fPeriod > 0.0f ? params : nullptr;
}

u32 CScreenEffect::Random() { return EffectRandom(m_pSharedInfos); }

f32 CScreenEffect::RandomUnit() { return static_cast<f32>(static_cast<f64>(Random()) / 4294967296.0); }

u8 CScreenEffect::RandomLevel(u8 from, u8 to) {
  // From 200 to 100 with a draw of 2^31 the level is 200 - 50 = 150. Going upwards `to` is not
  // reached, since a draw stays below 2^32: 100 to 200 ends at 199.
  const f64 level = from + static_cast<f64>(Random()) * (static_cast<i32>(to) - static_cast<i32>(from)) / 4294967296.0;
  return static_cast<u8>(static_cast<i32>(level));
}

void CScreenEffect::LogStillPeriod() {
  if (!m_pSharedInfos) return;
  UtilsLog(m_pSharedInfos->m_szLogPath, 1, u"# screen effect %d of item %d of object %d: period not positive, no animation\n",
           m_nType, m_nItemIndex, m_nObjectIndex);
}

StormCycle* WorldStormCycle(CSharedInfos* s) {
  return s && s->m_pSharedInfosEx ? &s->m_pSharedInfosEx->m_stormCycle : nullptr;
}

PulseCycle* WorldPulseCycle(CSharedInfos* s) {
  return s && s->m_pSharedInfosEx ? &s->m_pSharedInfosEx->m_pulseCycle : nullptr;
}

u32 EffectRandom(CSharedInfos* s) {
  return s->m_pSharedInfosEx ? RandomSourceNext(&s->m_pSharedInfosEx->m_effectRandom) : UtilsRandom(s);
}

f32 EffectFrameFactor(const CSharedInfos* s) {
  const f64 f = s ? s->m_dFrameFactor : 0.0;
  return std::isfinite(f) && f > 0.0 ? static_cast<f32>(f) : 0.0f;
}
