// CItemEase: the base of the fade eases, which animate one item of a game object (its alpha,
// its drag offset or a transition) over a number of seconds. The fade manager owns the eases in
// a slot array: it calls Start once, Update every frame until Update answers ERR_FAILED, then
// Stop, and deletes the ease; it saves and loads each ease through its stream record, with the
// kind written in front.
//
// An ease addresses its target by object index and element index, never by pointer: indices
// restored from a profile or left over after a level change may name nothing, so every
// operation looks the object and the item up again and checks both. A missing target ends the
// ease at once (Update answers ERR_FAILED) and Stop then touches nothing.
#pragma once

#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CObjectsBase;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct ElementInfo;

// Kind tags of the fade eases, written to the profile in front of each record.
enum FadeEaseKind : u32 {
  FADE_EASE_NONE = 0,
  FADE_EASE_FADE = 1,
  FADE_EASE_VELOCITY = 2,
  FADE_EASE_VELOCITY_LOOPED = 3,
  FADE_EASE_TRANSITION = 4,
};

// Bytes of CItemEase's stream record: u32 object index, u32 element index, u8 done, f32 speed.
constexpr u32 ITEM_EASE_RECORD_SIZE = 13;

// The object at that index of the world's objects manager, or null when there is none.
CObjectsBase* FindEaseObject(CSharedInfos* world, u32 objectIndex);
// The item of that object, or null when the object or the item does not exist.
ElementInfo* FindEaseElement(CSharedInfos* world, u32 objectIndex, u32 elementIndex);
// 1 / seconds; a length that is not positive gives an ease that ends on its first frame.
f32 EaseSpeed(f32 seconds);
// The frame's advance: frame factor x speed x 0.033333335 (1/30 s per frame-factor unit),
// kept within [0, 2] so that a damaged speed or frame factor cannot overflow the f32; a speed
// that is not positive (or NaN) gives 2, which ends any ease at once.
f32 EaseStep(const CSharedInfos* world, f32 speed);

// Reads a curve name record and finds it in the easing table: the function and the table's own
// copy of the name. ERR_FAILED (outputs unchanged) on a failed read and on a name without a
// function ("none", an unknown name, the null record).
i32 ReadEaseCurveName(CUtilsStreamChunk* stream, EaseCurve* ease, const char** name);
// Writes the curve name record ("linear" when the ease has none). 0 or ERR_FAILED.
i32 WriteEaseCurveName(CUtilsStreamChunk* stream, const char* name);
// One frame of a curve ease: the remaining time t runs down by the frame's step and ends at 0
// (done set; a NaN loaded from a profile ends it too). Answers the eased progress 1 - curve(t).
f32 StepEaseCurve(const CSharedInfos* world, f32 speed, EaseCurve ease, f32* t, u8* done);

class CItemEase : public CRootObject {
 public:
  CItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, f32 seconds);
  ~CItemEase() override = default;

  // Nothing to prepare. 0.
  virtual i32 Start();
  // Clears the item's fade handle; the alpha and the flags stay as they are. 0.
  virtual i32 Stop();
  // Nothing moves at this level. 0.
  virtual i32 Update();
  // Reads the record; ERR_FAILED at the first failed read (fields read before keep their new
  // values).
  virtual i32 LoadFromStream(CUtilsStreamChunk* stream);
  // Writes the record; ERR_FAILED at the first failed write.
  virtual i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream);

  // The target item, looked up again: null when it is gone.
  ElementInfo* FindElement() const;
  // The frame's advance for this ease's speed.
  f32 Step() const { return EaseStep(m_pWorld, m_fSpeed); }

  CSharedInfos* m_pWorld;
  u32 m_nKind;
  u32 m_nObjectIndex;
  u32 m_nElementIndex;
  u8 m_bDone = 0;
  f32 m_fSpeed;
};
