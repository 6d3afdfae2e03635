// CVelocityLoopedFadeItemEase: a thrown item of an endless strip slides along one axis, its
// drag offset wrapped by thirds of its size after every move, until the velocity falls below
// length 1; it then snaps to its grid. It never hides the item.
#pragma once

#include "Eases/VelocityFadeItemEase.h"

// Bytes of CVelocityLoopedFadeItemEase's stream record: the velocity record, u8 reserved,
// u8 axis, f32 velocity x and y, f32 friction.
constexpr u32 VELOCITY_LOOPED_FADE_ITEM_EASE_RECORD_SIZE = VELOCITY_FADE_ITEM_EASE_RECORD_SIZE + 14;

class CVelocityLoopedFadeItemEase : public CVelocityFadeItemEase {
 public:
  // axis: 0 x, 1 y. The velocity and friction are kept twice: the inherited copies are saved
  // but not used.
  CVelocityLoopedFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, f32 seconds,
                              const f32* velocity, f32 friction, u8 axis);

  // ERR_FAILED once done or when the item is gone; otherwise one step along the axis. 0.
  i32 Update() override;
  // Reads the record; the reserved byte is ignored. ERR_FAILED at the first failed read, for
  // an axis other than 0 or 1, and for a slide that would never come to rest.
  i32 LoadFromStream(CUtilsStreamChunk* stream) override;
  // Writes the record with a reserved byte of 0.
  i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) override;

  u8 m_nReserved = 0;
  u8 m_nAxis;
  f32 m_vLoopVelocity[2];
  f32 m_fLoopFriction;

 private:
  void Wrap(ElementInfo* element);
};
