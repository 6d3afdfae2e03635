/*
 * Moves one element's alpha by a time-scaled step on each Update, in the direction given by
 * m_bShow. The hidden flag changes only when the fade ends or is stopped, so an item fading in
 * keeps the flag until its alpha passes 1. The element is looked up again on every call, and
 * Update ends the ease if it is gone.
 */
#include "Eases/FadeItemEase.h"

#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

CFadeItemEase::CFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, f32 seconds, u8 show)
    : CItemEase(world, kind, objectIndex, elementIndex, seconds), m_bShow(show) {}

i32 CFadeItemEase::Start() { return 0; }

void CFadeItemEase::FadeOutStep(ElementInfo* element) {
  element->m_fAlpha -= Step();
  if (element->m_fAlpha < 0.0f) {
    element->m_fAlpha = 0.0f;
    element->m_nState |= ITEM_HIDDEN;
    m_bDone = 1;
  }
}

void CFadeItemEase::ApplyHidden(ElementInfo* element) {
  element->m_nState |= ITEM_HIDDEN;
  element->m_fAlpha = 0.0f;
  for (f32& v : element->m_vDragOffset) v = 0.0f;
  element->m_nFadeHandle = 0;
}

i32 CFadeItemEase::Update() {
  if (m_bDone) return ERR_FAILED;
  ElementInfo* element = FindElement();
  if (!element) {
    m_bDone = 1;
    return ERR_FAILED;
  }
  if (!m_bShow) {
    // The frame that finishes the fade still returns 0; the next call reports ERR_FAILED through
    // m_bDone.
    FadeOutStep(element);
    return 0;
  }
  element->m_fAlpha += Step();
  if (element->m_fAlpha > 1.0f) {
    element->m_fAlpha = 1.0f;
    element->m_nState &= ~static_cast<u32>(ITEM_HIDDEN);
    m_bDone = 1;
  }
  return 0;
}

i32 CFadeItemEase::Stop() {
  ElementInfo* element = FindElement();
  if (!element) return 0;
  if (!m_bShow) {
    // ApplyHidden clears the fade handle itself, which the show branch leaves to the base Stop.
    ApplyHidden(element);
    return 0;
  }
  element->m_nState &= ~static_cast<u32>(ITEM_HIDDEN);
  element->m_fAlpha = 1.0f;
  for (f32& v : element->m_vDragOffset) v = 0.0f;
  return CItemEase::Stop();
}

i32 CFadeItemEase::LoadFromStream(CUtilsStreamChunk* stream) {
  // The show flag follows the base record, in the same order as SaveToStream writes it.
  if (CItemEase::LoadFromStream(stream) != 0 || !stream->Read(&m_bShow, 1, 1)) return ERR_FAILED;
  return 0;
}

i32 CFadeItemEase::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) {
  if (CItemEase::SaveToStream(tree, stream) != 0 || !stream->Write(&m_bShow, 1, 1)) return ERR_FAILED;
  return 0;
}
