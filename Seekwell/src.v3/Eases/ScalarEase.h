// CScalarEase: the base of the scaling ease, which moves an item's scale from its current row
// to a target row over a number of seconds. While it runs the item's drawn scale is the current
// row's scale plus the scale offset that the ease writes; Stop folds the move into the row
// (current row = target, offset 0). The scaling manager owns the eases as the fade manager
// owns the fade eases (see ItemEase.h), and the target is looked up by indices each time.
//
// The record does not hold the target row: the scaling manager saves it after the record (see
// MotionSlots.h); an ease read from a record without it ends on row 0.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct ElementInfo;

// Bytes of CScalarEase's stream record: u32 object index, u32 element index, u8 done, f32 t,
// f32 value, f32 speed, f32 amplitude.
constexpr u32 SCALAR_EASE_RECORD_SIZE = 25;

class CScalarEase : public CRootObject {
 public:
  CScalarEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, u32 targetRow, f32 amplitude,
              f32 seconds);
  ~CScalarEase() override = default;

  // Scale offset = scale of the target row - scale of the current row (left alone when either
  // row does not exist). 0.
  virtual i32 Start();
  // Current scale row = the target (when it exists), scaling handle 0, scale offset 0. 0.
  virtual i32 Stop();
  // The apply step: scale offset = amplitude x value. 0; ERR_FAILED (and done) when the item
  // is gone.
  virtual i32 Update();
  virtual i32 LoadFromStream(CUtilsStreamChunk* stream);
  virtual i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream);

  ElementInfo* FindElement() const;

  CSharedInfos* m_pWorld;
  u32 m_nKind;
  u32 m_nTargetRow;
  u32 m_nObjectIndex;
  u32 m_nElementIndex;
  u8 m_bDone = 0;
  f32 m_fT = 1.0f;      // remaining time fraction, 1 down to 0
  f32 m_fValue = 0.0f;  // eased progress
  f32 m_fSpeed;
  f32 m_fAmplitude;
};
