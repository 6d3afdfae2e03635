// CScalingManager: runs the eased scalings of items, each a CScalingItemEase held as every
// motion manager holds its motions (MotionManager.h). Saved in the profile as chunk 110000.
#pragma once

#include "Eases/ScalingItemEase.h"
#include "Managers/MotionManager.h"

class CScalingManager;

// The profile chunk of the scaling manager.
constexpr u32 SCALING_MANAGER_CHUNK = 110000;

// The world's scaling manager, or null (no game world, or before LoadWorld built it).
CScalingManager* WorldScalingManager(CSharedInfos* sharedInfos);

class CScalingManager : public CMotionManager<CScalingItemEase> {
 public:
  using CMotionManager::CMotionManager;

  // Chunk 110000. A scaling whose object, or whose item's target entry, is not in this world
  // is refused too.
  i32 LoadState(CUtilsStreamChunk* chunk) override;

  // Starts a scaling of item elementIndex of object objectIndex from its current entry to
  // entry targetRow of its scale table, eased by row easeIndex. The handle, or 0 (no such
  // object, item, entry or easing row, memory).
  u32 AddScaling(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex);
  // The scaling of that handle, null for 0, a handle beyond the slots or an empty slot.
  CScalingItemEase* GetScaling(u32 handle) { return Slots().Get(handle); }
};
