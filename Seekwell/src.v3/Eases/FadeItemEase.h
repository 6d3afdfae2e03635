// CFadeItemEase: fades an item in (alpha up to 1, then visible) or out (alpha down to 0, then
// hidden). The fade ends on the frame where alpha passes its end strictly: an alpha of exactly
// 1.0 or 0.0 still runs one more frame.
#pragma once

#include "Eases/ItemEase.h"

// Bytes of CFadeItemEase's stream record: the base record and u8 show.
constexpr u32 FADE_ITEM_EASE_RECORD_SIZE = ITEM_EASE_RECORD_SIZE + 1;

class CFadeItemEase : public CItemEase {
 public:
  CFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, f32 seconds, u8 show);

  i32 Start() override;
  // Puts the item in the fade's end state at once (shown with alpha 1, or hidden with alpha
  // 0), zeroes its drag offset and clears its fade handle. 0.
  i32 Stop() override;
  // ERR_FAILED once done or when the item is gone; otherwise one step of alpha. 0.
  i32 Update() override;
  i32 LoadFromStream(CUtilsStreamChunk* stream) override;
  i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) override;

 protected:
  // One fade-out step on the item: alpha down by the frame's step; passing below 0 hides the
  // item and ends the ease.
  void FadeOutStep(ElementInfo* element);
  // The end state of a fade out: hidden, alpha 0, drag offset zeroed, fade handle cleared.
  void ApplyHidden(ElementInfo* element);

 public:
  u8 m_bShow;
};
