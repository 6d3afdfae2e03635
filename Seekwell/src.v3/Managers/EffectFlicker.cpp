/*
 * Moves one item's alpha back and forth between two randomly drawn levels. Init draws the levels
 * and a starting point, Flicker moves the position, and ShowFlicker alone turns levels and
 * position into the item's alpha, so Show can redraw a loaded state without advancing it.
 */
#include "Managers/EffectFlicker.h"

#include <cmath>

#include "Objects/ObjectsBase.h"
#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

i32 CEffectFlicker::Init() {
  const ElementInfo* item = Item();
  const EffectRecord* p = item ? item->m_pEffectRecord : nullptr;
  if (p) {
    // The low level comes first because it is the lower bound for drawing the high one.
    m_nLow = RandomLevel(p->m_nLowAlpha, p->m_nHighAlpha);
    m_nHigh = RandomLevel(m_nLow, p->m_nHighAlpha);
    m_fPosition = RandomUnit();
    m_bRising = RandomUnit() > 0.5f ? 1 : 0;
    if (!AnimatedParams()) LogStillPeriod();
  }
  return Update();
}

bool CEffectFlicker::Flicker() {
  ElementInfo* item = Item();
  if (!item || !item->m_pEffectRecord) return false;
  const EffectRecord* p = AnimatedParams();
  if (!p) {
    ShowFlicker();
    return false;
  }
  // One way takes half the period: with period 2 and frame factor 1 the base step is 2 / 60, about
  // 0.033, so some 30 updates; the random factor runs from 0.9 to 1.1.
  const f32 step = 2.0f * EffectFrameFactor(m_pSharedInfos) / (p->m_fPeriod * 30.0f) * (0.9f + 0.2f * RandomUnit());
  if (m_bRising) {
    m_fPosition += step;
    if (m_fPosition > 1.0f) {
      // Each level is redrawn at the opposite end of the swing, where it has no weight in the
      // alpha, so the change causes no jump.
      m_nLow = RandomLevel(p->m_nLowAlpha, p->m_nHighAlpha);
      m_fPosition = 1.0f;
      m_bRising = 0;
    }
  } else {
    m_fPosition -= step;
    if (m_fPosition < 0.0f) {
      m_nHigh = RandomLevel(m_nLow, p->m_nHighAlpha);
      m_fPosition = 0.0f;
      m_bRising = 1;
    }
  }
  return ShowFlicker();
}

bool CEffectFlicker::ShowFlicker() {
  ElementInfo* item = Item();
  if (!item || !item->m_pEffectRecord) return false;
  if (!AnimatedParams()) {
    item->m_fEffectAlpha = static_cast<f32>(item->m_pEffectRecord->m_nHighAlpha) / 255.0f;
    return true;
  }
  item->m_fEffectAlpha = (m_nLow + (m_nHigh - m_nLow) * inSin(m_fPosition)) / 255.0f;
  return true;
}

void CEffectFlicker::Show() { ShowFlicker(); }

i32 CEffectFlicker::Update() {
  Flicker();
  return 0;
}

i32 CEffectFlicker::LoadState(CUtilsStreamChunk* chunk) {
  const i32 base = CScreenEffect::LoadState(chunk);
  if (base < 0) return base;
  u8 rising = 0, low = 0, high = 0;
  f32 position = 0.0f;
  if (!chunk->Read(&rising, 1, 1) || !chunk->Read(&position, 4, 1) || !chunk->Read(&low, 1, 1) ||
      !chunk->Read(&high, 1, 1)) {
    return ERR_FAILED;
  }
  // A NaN position would fail both end tests in Flicker and never turn round.
  if (rising > 1 || !std::isfinite(position)) return ERR_INVALID_DATA;
  m_bRising = rising;
  m_fPosition = position;
  m_nLow = low;
  m_nHigh = high;
  return 0;
}

i32 CEffectFlicker::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CScreenEffect::SaveState(tree, chunk) < 0) return ERR_FAILED;
  const bool ok = chunk->Write(&m_bRising, 1, 1) && chunk->Write(&m_fPosition, 4, 1) && chunk->Write(&m_nLow, 1, 1) &&
                  chunk->Write(&m_nHigh, 1, 1);
  return ok ? 0 : ERR_FAILED;
}
