// CVectorEase: the base of the move ease, which moves an item, or the object itself (element
// index -1), from its current position row to a target row over a number of seconds. While it
// runs the drawn position includes the move offset that the ease writes; Stop folds the move
// into the row (current row = target, offset zeroed, move handle 0). The position manager owns
// the eases as the fade manager owns the fade eases (see ItemEase.h), and the target is looked
// up by indices each time.
//
// The record does not hold the target row: the position manager saves it after the record (see
// MotionSlots.h); an ease read from a record without it ends on row 0.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CObjectsBase;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct ConstructPosition;

// The element index of a move of the object itself.
constexpr u32 EASE_OBJECT_ITSELF = 0xFFFFFFFF;

// Bytes of CVectorEase's stream record: u32 object index, u32 element index, u8 done, f32 t,
// f32 value, f32 speed, f32 delta x, y, z.
constexpr u32 VECTOR_EASE_RECORD_SIZE = 33;

class CVectorEase : public CRootObject {
 public:
  // delta: three floats, copied.
  CVectorEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, u32 targetRow, const f32* delta,
              f32 seconds);
  ~CVectorEase() override = default;

  // Move offset = target row - current row, per component (left alone when either row does
  // not exist). 0.
  virtual i32 Start();
  // Move offset zeroed, current row = the target (when it exists), move handle 0. 0.
  virtual i32 Stop();
  // The apply step: move offset = value x delta. 0; ERR_FAILED (and done) when the target is
  // gone.
  virtual i32 Update();
  virtual i32 LoadFromStream(CUtilsStreamChunk* stream);
  virtual i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream);

  // The fields a move works on, of the object or of its item; false when the target is gone.
  struct Target {
    const ConstructPosition* rows;
    u32 rowCount;
    u32* currentRow;
    u32* moveHandle;
    f32* offset;
  };
  bool FindTarget(Target* out) const;

  CSharedInfos* m_pWorld;
  u32 m_nKind;
  u32 m_nTargetRow;
  u32 m_nObjectIndex;
  u32 m_nElementIndex;
  u8 m_bDone = 0;
  f32 m_fT = 1.0f;      // remaining time fraction, 1 down to 0
  f32 m_fValue = 0.0f;  // eased progress
  f32 m_fSpeed;
  f32 m_vDelta[3];
};
