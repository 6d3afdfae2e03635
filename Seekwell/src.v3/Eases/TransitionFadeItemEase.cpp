/*
 * Advances a transition's progress each frame and hides the item when it completes. Update leaves
 * the item untouched until then.
 */
#include "Eases/TransitionFadeItemEase.h"

#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResultCodes.h"

CTransitionFadeItemEase::CTransitionFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex,
                                                 f32 seconds)
    : CItemEase(world, kind, objectIndex, elementIndex, seconds) {}

i32 CTransitionFadeItemEase::Start() { return 0; }

i32 CTransitionFadeItemEase::Update() {
  if (m_bDone) return ERR_FAILED;
  ElementInfo* element = FindElement();
  if (!element) {
    m_bDone = 1;
    return ERR_FAILED;
  }
  m_fProgress += Step();
  // The comparison is strict, so a progress of exactly 1.0 runs one more frame.
  if (m_fProgress > 1.0f) {
    element->m_nState |= ITEM_HIDDEN;
    element->m_fAlpha = 0.0f;
    m_fProgress = 1.0f;
    m_bDone = 1;
  }
  return 0;
}

// Repeats the hiding done by Update, so an ease stopped midway leaves the item in the same end
// state.
i32 CTransitionFadeItemEase::Stop() {
  ElementInfo* element = FindElement();
  if (!element) return 0;
  element->m_nState |= ITEM_HIDDEN;
  element->m_fAlpha = 0.0f;
  for (f32& v : element->m_vDragOffset) v = 0.0f;
  element->m_nFadeHandle = 0;
  return 0;
}
