/*
 * Swings one item's alpha evenly between the two ends of its range. Only the direction and a
 * position from 0 to 1 are kept; the levels are read from the item's effect record whenever the
 * alpha is set. Update moves the position and calls Show, which computes the alpha without
 * advancing.
 */
#include "Managers/EffectOscillate.h"

#include <cmath>

#include "Objects/ObjectsBase.h"
#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

i32 CEffectOscillate::Init() {
  // The random start keeps items with equal settings from glowing in step.
  m_fPosition = RandomUnit();
  m_bRising = RandomUnit() > 0.5f ? 1 : 0;
  const ElementInfo* item = Item();
  if (item && item->m_pEffectRecord && !AnimatedParams()) LogStillPeriod();
  return Update();
}

i32 CEffectOscillate::Update() {
  ElementInfo* item = Item();
  if (!item || !item->m_pEffectRecord) return 0;
  const EffectRecord* p = AnimatedParams();
  if (!p) {
    item->m_fEffectAlpha = static_cast<f32>(item->m_pEffectRecord->m_nHighAlpha) / 255.0f;
    return 0;
  }
  // With period 4 and frame factor 1 the step is 2 / 120, so one way takes about 60 updates and
  // the full swing 120.
  const f32 step = 2.0f * EffectFrameFactor(m_pSharedInfos) / (p->m_fPeriod * 30.0f);
  if (m_bRising) {
    m_fPosition += step;
    if (m_fPosition > 1.0f) {
      // Overshoot is cut off at the end, so the position handed to the curve stays within 0 to 1.
      m_fPosition = 1.0f;
      m_bRising = 0;
    }
  } else {
    m_fPosition -= step;
    if (m_fPosition < 0.0f) {
      m_fPosition = 0.0f;
      m_bRising = 1;
    }
  }
  Show();
  return 0;
}

void CEffectOscillate::Show() {
  ElementInfo* item = Item();
  if (!item || !item->m_pEffectRecord) return;
  const EffectRecord* p = AnimatedParams();
  if (!p) {
    item->m_fEffectAlpha = static_cast<f32>(item->m_pEffectRecord->m_nHighAlpha) / 255.0f;
    return;
  }
  const i32 low = p->m_nLowAlpha;
  item->m_fEffectAlpha = (low + (p->m_nHighAlpha - low) * inSin(m_fPosition)) / 255.0f;
}

i32 CEffectOscillate::LoadState(CUtilsStreamChunk* chunk) {
  const i32 base = CScreenEffect::LoadState(chunk);
  if (base < 0) return base;
  u8 rising = 0;
  f32 position = 0.0f;
  if (!chunk->Read(&rising, 1, 1) || !chunk->Read(&position, 4, 1)) return ERR_FAILED;
  // Checked before the fields are set, so a refused record leaves direction and position
  // unchanged.
  if (rising > 1 || !std::isfinite(position)) return ERR_INVALID_DATA;
  m_bRising = rising;
  m_fPosition = position;
  return 0;
}

i32 CEffectOscillate::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CScreenEffect::SaveState(tree, chunk) < 0) return ERR_FAILED;
  return chunk->Write(&m_bRising, 1, 1) && chunk->Write(&m_fPosition, 4, 1) ? 0 : ERR_FAILED;
}
