// CPositionManager: runs the eased moves of game objects and of their items. Each running move
// is a CPositionEase kept in a slot array addressed by 1-based handles (handle = slot index + 1,
// 0 = none; an empty slot is reused lowest first, handles carry no serial). Scripts that wait
// for moves hand their command handle to the manager's shared list, which is completed in
// every frame in which no move at all runs. The world owns one instance, built in its LoadWorld
// sequence, updated every frame and saved in the profile (chunk 100000).
#pragma once

#include "Managers/CommandList.h"
#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CPositionEase;
class CPositionManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the position manager.
constexpr u32 POSITION_MANAGER_CHUNK = 100000;
// The kind word of a motion ease in the profile (0: an empty slot).
constexpr u32 MOTION_EASE_KIND = 1;

// The world's position manager, or null (no game world, or before LoadWorld built it).
CPositionManager* WorldPositionManager(CSharedInfos* sharedInfos);

class CPositionManager : public CRootObject {
 public:
  explicit CPositionManager(CSharedInfos* sharedInfos);
  ~CPositionManager() override;

  // Makes the command list. ERR_OUT_OF_MEMORY (also the world's last error) without a list;
  // ERR_FAILED when the list's Load fails; 0.
  virtual i32 Load();
  // Stops and deletes every move, frees the slots (both counts 0), releases and deletes the
  // command list. 0.
  virtual i32 Release();
  // Steps every move; a move whose Update answers negative is stopped, deleted and its slot
  // emptied. When no move is left, completes the command list with (0, 0, 0).
  virtual void Update();
  // Chunk 100000: active count, slot count, per slot the kind (0 empty, 1 a move) and the
  // move's record, then the command list. A chunk that does not hold together is refused with
  // ERR_FAILED and changes nothing; ERR_OUT_OF_MEMORY likewise.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Writes the chunk's fields. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Stops and deletes every move; the slot array keeps its size.
  void RemoveAll();
  // Stops and deletes the move of that handle. Nothing for 0, a handle beyond the slots or an
  // empty slot. 0.
  i32 Remove(u32 handle);
  // Starts a move of the object (elementIndex EASE_OBJECT_ITSELF) or of one of its items from
  // its current point to point targetRow of its position table (point 0 is the origin), eased
  // by row easeIndex of the easing table. The move's handle, or 0 (no such object, item or
  // easing row, memory).
  u32 AddMove(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex);
  // The move of that handle, null for 0, a handle beyond the slots or an empty slot.
  CPositionEase* GetMove(u32 handle);
  // Adds a waiting script's handle to the shared list: the list's Add result.
  i32 AddCommand(const CommandHandle* handle);

  // The easing table by name (exact, case-sensitive): the row (-1 unknown), its curve (null for
  // "none" and unknown names), the table's own copy of the name (null unknown).
  static i32 GetEaseIndex(const char* name);
  static EaseCurve GetEaseFunction(const char* name);
  static const char* GetEaseName(const char* name);

  CSharedInfos* m_pSharedInfos;
  CPositionEase** m_ppAnims = nullptr;  // the slots; null = empty
  u32 m_nSlots = 0;
  u32 m_nActive = 0;                    // non-empty slots
  CCommandList* m_pCommands = nullptr;
};
