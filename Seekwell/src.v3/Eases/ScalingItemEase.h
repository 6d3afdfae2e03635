// CScalingItemEase: the scaling ease. Each frame the remaining time t runs down by the frame's
// step and the eased progress is value = 1 - ease(t): the curve is read on the remaining time,
// so an "in" curve gives motion that starts fast and ends softly.
#pragma once

#include "Orvane3D/EaseCurve.h"
#include "Eases/ScalarEase.h"

class CScalingItemEase : public CScalarEase {
 public:
  // easeName: the easing table's own copy of the curve's name (kept, not copied).
  CScalingItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, u32 targetRow, f32 amplitude,
                   f32 seconds, EaseCurve ease, const char* easeName);

  // ERR_FAILED once done; otherwise one step of t (ending strictly below 0) and the apply
  // step. A missing curve counts as linear.
  i32 Update() override;
  // The base record and the curve's name (a narrow string record); ERR_FAILED on a failed read
  // or a name whose curve the easing table does not hold ("none" included).
  i32 LoadFromStream(CUtilsStreamChunk* stream) override;
  i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) override;

  EaseCurve m_pEase;
  const char* m_szEaseName;
};
