// CRotationManager: answers the rotation requests of turned items. It runs no motion: a
// request only gets a new handle (1, 2, 3, ... since the manager was last released or restored),
// which the item keeps. Its slots stay empty, so Remove and RemoveAll have nothing to stop and
// the shared command list is completed every frame. Saved in the profile as chunk 90000 (the
// command list only).
#pragma once

#include "Managers/CommandList.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CRotationManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the rotation manager.
constexpr u32 ROTATION_MANAGER_CHUNK = 90000;

// The world's rotation manager, or null (no game world, or before LoadWorld built it).
CRotationManager* WorldRotationManager(CSharedInfos* sharedInfos);

class CRotationManager : public CRootObject {
 public:
  explicit CRotationManager(CSharedInfos* sharedInfos);
  ~CRotationManager() override;

  // As the motion managers' (MotionManager.h).
  virtual i32 Load();
  // Handle counter 0, releases and deletes the command list. 0.
  virtual i32 Release();
  // Completes the command list with (0, 0, 0): no rotation ever runs.
  virtual void Update();
  // Chunk 90000: the command list's state; the handle counter restarts at 0. Refused with
  // ERR_FAILED (or ERR_OUT_OF_MEMORY), changing nothing, when it does not hold together.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Nothing to stop.
  void RemoveAll();
  // Nothing to stop. 0.
  i32 Remove(u32 handle);
  // A new handle; no motion starts.
  u32 AddRotation(u32 rotationSpec, f32 seconds, u32 objectIndex, u32 elementIndex);
  i32 AddCommand(const CommandHandle* handle);

  CSharedInfos* m_pSharedInfos;
  u32 m_nSlots = 0;   // the handle counter
  u32 m_nActive = 0;  // always 0
  CCommandList* m_pCommands = nullptr;
};
