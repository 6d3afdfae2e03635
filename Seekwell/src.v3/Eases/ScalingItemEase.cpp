/*
 * Drives the scale offset along an easing curve: Update advances the eased value and the base
 * class applies it. The stream record is the base record followed by the curve's name.
 */
#include "Eases/ScalingItemEase.h"

#include "Eases/ItemEase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

CScalingItemEase::CScalingItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, u32 targetRow,
                                   f32 amplitude, f32 seconds, EaseCurve ease, const char* easeName)
    : CScalarEase(world, kind, objectIndex, elementIndex, targetRow, amplitude, seconds), m_pEase(ease),
      m_szEaseName(easeName) {}

i32 CScalingItemEase::Update() {
  if (m_bDone) return ERR_FAILED;
  // With a linear curve and t at 0.25 after the step, the value is 0.75, so an amplitude of 0.4
  // gives an offset of 0.3.
  m_fValue = StepEaseCurve(m_pWorld, m_fSpeed, m_pEase, &m_fT, &m_bDone);
  return CScalarEase::Update();
}

i32 CScalingItemEase::LoadFromStream(CUtilsStreamChunk* stream) {
  if (CScalarEase::LoadFromStream(stream) != 0) return ERR_FAILED;
  return ReadEaseCurveName(stream, &m_pEase, &m_szEaseName);
}

i32 CScalingItemEase::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) {
  if (CScalarEase::SaveToStream(tree, stream) != 0) return ERR_FAILED;
  return WriteEaseCurveName(stream, m_szEaseName);
}
