/*
 * Moves an item or a whole object along an easing curve. Each Update turns the remaining time into
 * eased progress, which the base class multiplies by the delta and writes as the move offset. The
 * profile holds the curve by name, after the base record.
 */
#include "Eases/PositionEase.h"

#include "Eases/ItemEase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

CPositionEase::CPositionEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, u32 targetRow,
                             const f32* delta, f32 seconds, EaseCurve ease, const char* easeName)
    : CVectorEase(world, kind, objectIndex, elementIndex, targetRow, delta, seconds), m_pEase(ease),
      m_szEaseName(easeName) {}

i32 CPositionEase::Update() {
  if (m_bDone) return ERR_FAILED;
  m_fValue = StepEaseCurve(m_pWorld, m_fSpeed, m_pEase, &m_fT, &m_bDone);
  // The step that sets done still gets applied, so the final value reaches the offset; the next
  // Update answers ERR_FAILED.
  return CVectorEase::Update();
}

i32 CPositionEase::LoadFromStream(CUtilsStreamChunk* stream) {
  if (CVectorEase::LoadFromStream(stream) != 0) return ERR_FAILED;
  return ReadEaseCurveName(stream, &m_pEase, &m_szEaseName);
}

i32 CPositionEase::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) {
  if (CVectorEase::SaveToStream(tree, stream) != 0) return ERR_FAILED;
  return WriteEaseCurveName(stream, m_szEaseName);
}
