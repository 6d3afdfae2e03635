// CVelocityFadeItemEase: a thrown item keeps sliding with the velocity of the drag that
// released it, the velocity shrinking by the friction factor every frame. Without hide the
// slide ends when the velocity falls below length 1, with the item snapped to its grid; with
// hide ("fade_hide_velocity") the item fades out while it slides and the fade alone ends it.
// Either way its end completes the object's dragged waiters.
#pragma once

#include "Eases/FadeItemEase.h"

// Bytes of CVelocityFadeItemEase's stream record: the fade record, u8 hide, f32 velocity x and
// y, f32 friction.
constexpr u32 VELOCITY_FADE_ITEM_EASE_RECORD_SIZE = FADE_ITEM_EASE_RECORD_SIZE + 13;

class CVelocityFadeItemEase : public CFadeItemEase {
 public:
  // velocity: x and y, design units per frame unit (may be null: at rest); friction: the
  // factor the velocity keeps each frame.
  CVelocityFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, f32 seconds, u8 hide,
                        const f32* velocity, f32 friction);

  i32 Start() override;
  // Completes the object's dragged waiters with (1, object index, element index); then with
  // hide the fade-out end state (hidden, alpha 0, offset zeroed, handle cleared), without it
  // only the handle is cleared: the item stays where the slide left it. 0.
  i32 Stop() override;
  // ERR_FAILED once done or when the item is gone; otherwise one step of the slide (and of
  // the fade with hide). 0.
  i32 Update() override;
  // Reads the record. ERR_FAILED at the first failed read, and for a velocity that is not
  // finite or a friction outside [0, 1): such a slide would never come to rest.
  i32 LoadFromStream(CUtilsStreamChunk* stream) override;
  i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) override;

 protected:
  // Completes the dragged waiters of the ease's object, when it has them.
  void CompleteDraggedWaiters();
  // Snaps the item to its grid (the object's drag limits).
  void SnapToGrid(ElementInfo* element);

 public:
  u8 m_bHide;
  f32 m_vVelocity[2];
  f32 m_fFriction;
};

// Whether a velocity (x, y) and a friction can be slid with: finite, friction in [0, 1).
bool IsSlideValid(const f32 velocity[2], f32 friction);
