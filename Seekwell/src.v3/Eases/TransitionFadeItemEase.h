// CTransitionFadeItemEase: runs a progress value from 0 to 1 that the item's draw hands to the
// transition shader (the draw finds the ease through the item's fade handle and its kind); the
// item ends hidden. The progress is not in the ease's record: the fade manager saves it after
// its slots, and a transition loaded from an older profile without it replays from its
// beginning.
#pragma once

#include "Eases/ItemEase.h"

class CTransitionFadeItemEase : public CItemEase {
 public:
  CTransitionFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, f32 seconds);

  i32 Start() override;
  // Hidden, alpha 0, drag offset zeroed, fade handle cleared. 0.
  i32 Stop() override;
  // ERR_FAILED once done or when the item is gone; otherwise one step of progress, which ends
  // the ease with the item hidden when it passes 1 strictly. 0.
  i32 Update() override;

  f32 m_fProgress = 0.0f;
};
