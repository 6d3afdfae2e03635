// CScalingManager: runs the eased scalings of items, each a CScalingItemEase in a slot array
// addressed by 1-based handles, as the position manager runs the moves (see PositionManager.h).
// Saved in the profile as chunk 110000.
#pragma once

#include "Managers/CommandList.h"
#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CScalingItemEase;
class CScalingManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the scaling manager.
constexpr u32 SCALING_MANAGER_CHUNK = 110000;

// The world's scaling manager, or null (no game world, or before LoadWorld built it).
CScalingManager* WorldScalingManager(CSharedInfos* sharedInfos);

class CScalingManager : public CRootObject {
 public:
  explicit CScalingManager(CSharedInfos* sharedInfos);
  ~CScalingManager() override;

  // As CPositionManager's.
  virtual i32 Load();
  virtual i32 Release();
  virtual void Update();
  // Chunk 110000, laid out as the position manager's chunk. Refused with ERR_FAILED (or
  // ERR_OUT_OF_MEMORY), changing nothing, when it does not hold together.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  void RemoveAll();
  i32 Remove(u32 handle);
  // Starts a scaling of item elementIndex of object objectIndex from its current entry to
  // entry targetRow of its scale table, eased by row easeIndex. The handle, or 0 (no such
  // object, item, entry or easing row, memory).
  u32 AddScaling(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex);
  CScalingItemEase* GetScaling(u32 handle);
  i32 AddCommand(const CommandHandle* handle);

  static i32 GetEaseIndex(const char* name);
  static EaseCurve GetEaseFunction(const char* name);
  static const char* GetEaseName(const char* name);

  CSharedInfos* m_pSharedInfos;
  CScalingItemEase** m_ppAnims = nullptr;  // the slots; null = empty
  u32 m_nSlots = 0;
  u32 m_nActive = 0;
  CCommandList* m_pCommands = nullptr;
};
