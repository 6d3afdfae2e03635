// CObjectiveManager: the objectives that the scripts give the player, each possibly with
// sub-objectives, in one ordered list whose tail is the top. It answers which objective matters
// now and keeps them in the profile (chunk 220000). Objectives and sub-objectives are known by
// a key: the index of their text among the extra texts, or OBJECTIVE_NO_TEXT for an empty
// name. The world creates it in its LoadWorld sequence and releases it at shutdown.
#pragma once

#include "OrvaneUtils/FIFOList.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class CObjectiveManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the objective manager.
constexpr u32 OBJECTIVE_MANAGER_CHUNK = 220000;
// The key of an objective without a text; also the answer when no objective is current.
constexpr u32 OBJECTIVE_NO_TEXT = 0xFFFFFFFF;

// One objective or sub-objective.
struct ObjectiveRecord {
  u8 m_bImplicit = 0;  // made by a sub-objective operation before the objective was started; never current
  u8 m_bDone = 0;      // stopped (completed); nothing reopens it
  u32 m_nKey = OBJECTIVE_NO_TEXT;
  CFIFOList* m_pSubObjectives = nullptr;  // owned, null until the first sub-objective operation
  u32 m_nSerial = 0;                      // the serial counter's value when it was made (kept by saves only)
};

// The world's objective manager, or null (no game world, or before LoadWorld built it).
CObjectiveManager* WorldObjectiveManager(CSharedInfos* sharedInfos);

class CObjectiveManager : public CRootObject {
 public:
  explicit CObjectiveManager(CSharedInfos* sharedInfos);
  ~CObjectiveManager() override;

  // Nothing to prepare. 0.
  virtual i32 Load();
  // Frees every objective, calls the hook and starts the serial counter again. 0.
  virtual i32 Release();
  // Chunk 220000: u32 serial counter, u32 N, N x {u8 implicit, u8 done, u32 key, u32 serial,
  // u32 S, S x {u8 implicit, u8 done, u32 key, u32 serial}}. The whole chunk is checked
  // (counts against the bytes left, flags 0 or 1) before it replaces the objectives: a chunk
  // that does not hold together answers ERR_FAILED and changes nothing; ERR_OUT_OF_MEMORY
  // (also the world's last error) likewise. Calls the hook after a replacement. 0.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Writes the objectives in list order, head first. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Found: no longer implicit (a done objective stays done), 0 without the hook. Not found: a
  // new open objective, the hook, 0.
  virtual i32 StartObjective(u32 key);
  // Found: done, with every sub-objective done and not implicit; the hook. Not found: a new
  // done objective, without the hook. 0.
  virtual i32 StopObjective(u32 key);
  // Moves the objective to the top; the hook; 0. ERR_FAILED when there is none of that key.
  virtual i32 PutObjectiveToTop(u32 key);
  // The objective is found or made implicit (no hook); the sub-objective is found (0, no hook)
  // or made open, then the hook. 0.
  virtual i32 StartSubObjective(u32 key, u32 subKey);
  // The objective is found or made implicit; the sub-objective is found and marked done, or
  // made done; the hook. 0.
  virtual i32 StopSubObjective(u32 key, u32 subKey);
  // ERR_FAILED without the objective. Without the sub-objective: 0, nothing changes. Found: it
  // goes to the top of its list and its objective to the top of the objectives; the hook; 0.
  virtual i32 PutSubObjectiveToTop(u32 key, u32 subKey);
  // The key of the open sub-objective nearest the top of the open objective nearest the top,
  // else that objective's own key; OBJECTIVE_NO_TEXT when no objective is open.
  virtual u32 GetCurrentObjective();
  // Called after the objectives changed; nothing to do here.
  virtual void OnObjectivesChanged() {}

  // The objectives, head first (null when there are fewer); for readers of the state.
  const ObjectiveRecord* GetObjective(u32 position);
  u32 GetObjectiveCount() { return m_listObjectives.GetCount(); }

  CSharedInfos* m_pSharedInfos;
  u32 m_nSerialCounter = 0;
  CFIFOList m_listObjectives;  // owned ObjectiveRecord, creation order; the tail is the top
};
