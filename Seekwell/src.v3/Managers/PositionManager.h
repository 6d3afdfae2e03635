// CPositionManager: runs the eased moves of game objects and of their items, each a
// CPositionEase held as every motion manager holds its motions (MotionManager.h). Saved in the
// profile as chunk 100000.
#pragma once

#include "Eases/PositionEase.h"
#include "Managers/MotionManager.h"

class CPositionManager;

// The profile chunk of the position manager.
constexpr u32 POSITION_MANAGER_CHUNK = 100000;

// The world's position manager, or null (no game world, or before LoadWorld built it).
CPositionManager* WorldPositionManager(CSharedInfos* sharedInfos);

class CPositionManager : public CMotionManager<CPositionEase> {
 public:
  using CMotionManager::CMotionManager;

  // Chunk 100000. A move whose object, or whose item's target row, is not in this world is
  // refused too.
  i32 LoadState(CUtilsStreamChunk* chunk) override;

  // Starts a move of the object (elementIndex EASE_OBJECT_ITSELF) or of one of its items from
  // its current point to point targetRow of its position table (point 0 is the origin), eased
  // by row easeIndex of the easing table. The move's handle, or 0 (no such object, item or
  // easing row, memory).
  u32 AddMove(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex);
  // The move of that handle, null for 0, a handle beyond the slots or an empty slot.
  CPositionEase* GetMove(u32 handle) { return Slots().Get(handle); }
};
