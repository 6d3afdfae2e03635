// CExtraDimTextNumber: an extra-dimension text showing a whole number that counts from its
// previous value to a new one over some seconds, slowly at first and fast at the end (the
// "outExpo" curve). Its owner calls Update every frame, then Refresh while it is dirty.
#pragma once

#include "Objects/ExtraDimTextBase.h"

class CExtraDimTextNumber : public CExtraDimTextBase {
 public:
  explicit CExtraDimTextNumber(CSharedInfos* sharedInfos) : CExtraDimTextBase(sharedInfos) {}

  // Lays `value` out at once and starts a count towards it from the previous target (no count
  // when seconds is not above 0). The arguments after seconds are Layout's after its text.
  virtual i32 SetValue(u32 value, f32 seconds, u32 alignment, u32 flags, u32 value2, u32 mode, CLumenFont* font,
                       const f32* size, f32* rect, const ElementInfo* element, f32* extent);
  // Lays the shown number out again; clears dirty.
  virtual i32 Refresh(u32 alignment, u32 flags, u32 value, u32 mode, CLumenFont* font, const f32* size, f32* rect,
                      const ElementInfo* element, f32* extent);
  // Advances the count by the frame factor; the shown number changes: dirty.
  void Update() override;
  // The lines, then no target and no count.
  i32 Release() override;
  // The base record, then u32 target. The count is not part of it.
  i32 LoadFromStream(CUtilsStreamChunk* chunk) override;
  i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  u32 m_nTarget = 0xFFFFFFFF;  // the number shown when the count ends; -1 none
  u8 m_bDirty = 0;             // the shown number changed: the text must be laid out again
  i32 m_nDelta = 0;            // how far the count runs (negative: down)
  u32 m_nShown = 0xFFFFFFFF;   // the number shown now; -1 none
  f32 m_fFrames = 0.0f;        // length of the count in frame units
  f32 m_fRemaining = 0.0f;     // frame units left

 private:
  i32 LayoutNumber(u32 number, u32 alignment, u32 flags, u32 value, u32 mode, CLumenFont* font, const f32* size,
                   f32* rect, const ElementInfo* element, f32* extent);
};
