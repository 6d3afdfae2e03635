// CScriptManager: the game world's one owner of scripts. It creates the holder of the level's
// main script and of every game object, keeps one entry per holder with the records of the
// script calls that run or wait, queues the resumes that completions of waiting host functions
// ask for and performs them in its per-frame Update, registers its six own host functions on
// every holder, runs the main script's entry functions, and keeps all of this in the player's
// profile (chunks 50000 and 50001).
//
// A call record's position in its entry is the call record index handed to every frame and
// host function of the call, so that a waiting host function can name the call to resume.
#pragma once

#include <vector>

#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Script/ScriptBaseKest.h"

class CGameServices;

constexpr u32 SCRIPT_MANAGER_CHUNK = 50000;
constexpr u32 SCRIPT_MANAGER_MAIN_CHUNK = 50001;
// Set in the holder's call context while a pending resume runs.
constexpr u32 SCRIPT_CONTEXT_RESUMED = 0x10000000;

struct ScriptCallRecord {
  char* name;
  u32 callContext;  // the holder's call context when the record was made
  u8 persistent;    // survives the end of its call
};

struct ScriptEntry {
  CScriptBaseKest* holder;
  u32 count;
  ScriptCallRecord** records;  // a null position is free and reused first
};

class CScriptManager : public CRootObject {
 public:
  explicit CScriptManager(CSharedInfos* sharedInfos);
  ~CScriptManager() override;

  // Creates the main holder and loads the main script. ERR_OUT_OF_MEMORY (also the world's
  // last error) when the holder cannot be made; ERR_FAILED when the script does not load.
  virtual i32 Load();
  // Empties the pending list, releases every holder (object holders first) and the table. 0.
  virtual i32 Release();
  // Performs the pending resumes queued before this frame whose objects' scripts are active;
  // the others stay queued. 0.
  virtual i32 Update();
  // Forgets every call record and pending resume; holders and scripts stay.
  virtual void ResetAll();
  // The main holder loads "%s_main.script" (the raw data folder). 0 or ERR_FAILED.
  virtual i32 LoadMainScript();
  // Profile state from / into the manager's chunk (50000, with its child 50001 for the main
  // script's globals and frames). Reading checks everything before it changes anything:
  // ERR_FAILED (short or bad data, another entry count), ERR_OUT_OF_MEMORY.
  virtual i32 LoadFromStream(CUtilsStreamChunk* chunk);
  virtual i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);
  // Registers a host function on a holder with the object or the manager trampoline (the
  // parameter count is added to the type word). 0 or ERR_FAILED.
  virtual i32 RegisterObjectFunction(CScriptBase* holder, const char* signature, const char* name, void* context,
                                     ScriptHostMember member, u32 typeWord);
  virtual i32 RegisterFunction(CScriptBase* holder, const char* signature, const char* name, void* context,
                               ScriptHostMember member, u32 typeWord);
  // Registers the rows of a static table on a holder with the object trampoline, all with that
  // context, as RegisterObjectFunction would row by row; every object registers the same table
  // without copying its names. 0 or ERR_FAILED (nothing registered).
  i32 RegisterObjectFunctions(CScriptBase* holder, const ScriptHostRow* rows, u32 count, void* context);
  // The index of a call record of that name in the holder's entry: an existing one when
  // keepExisting is set; otherwise an existing record is ended first (its runs stopped, its
  // timers killed, its manager commands cleared, its pending resumes dropped). -1 on failure.
  virtual u32 AddScriptCall(CScriptBaseKest* holder, const char* name, bool keepExisting, bool persistent);
  // Runs a function under a call record. With resume set it continues a suspended run; while
  // that run waits, a new call with resume set answers SCRIPT_SUSPEND without running it (only
  // Update and ResumeScriptCall continue it). The record is freed unless the call suspended or
  // the record is persistent. The call's status.
  virtual i32 CallScriptFunction(CScriptBaseKest* holder, const char* name, bool resume, ScriptWord* args,
                                 u32 typeWord);
  // Continues the call of a record: 0 when there is no such record.
  virtual i32 ResumeScriptCall(CScriptBaseKest* holder, u32 record, bool keepRecord, ScriptWord* args, u32 typeWord);
  // Stops every run of the holder and forgets its call records. 0 or ERR_FAILED.
  virtual i32 StopScript(CScriptBaseKest* holder);

  // The own host functions (see ScriptManager_Script.cpp).
  virtual i32 sendObjectMessage(ScriptHostCall* call);
  virtual i32 eTRACE(ScriptHostCall* call);
  virtual i32 eASSERT(ScriptHostCall* call);
  virtual i32 randomFloat(ScriptHostCall* call);
  virtual i32 randomLong(ScriptHostCall* call);
  i32 _command(ScriptHostCall* call);

  // A new holder (main script for objectIndex -1) with the six host functions, appended to the
  // table; null on failure.
  CScriptBaseKest* CreateScript(u32 objectIndex, CScriptBaseKest* parent);
  // Releases and deletes the holder, frees its records and its entry (the position stays
  // empty) and drops its pending resumes. ERR_FAILED when no entry holds it.
  i32 ReleaseScript(CScriptBaseKest* holder);
  // Frees the entry's call records. ERR_FAILED when no entry holds the holder.
  i32 ResetScript(CScriptBaseKest* holder);
  // Queues {the holder's entry, the record} for the next Update. 0 (ERR_FAILED for an unknown
  // holder, ERR_OUT_OF_MEMORY).
  i32 AddPendingResume(CScriptBaseKest* holder, u32 record);
  // Run "main" (then, when no level change is requested, the world state becomes 0),
  // "OnStart", "OnEnableTutorial", "OnDisableTutorial" of the main script. ERR_FAILED when the
  // function is missing or fails.
  i32 OnMain();
  i32 OnStart();
  i32 OnEnableTutorial();
  i32 OnDisableTutorial();

  CScriptBaseKest* GetMainScript() { return m_pMainScript; }
  u32 GetEntryCount() const { return m_nEntries; }
  u32 GetPendingCount() const { return m_nPending; }

  CSharedInfos* m_pSharedInfos;

 private:
  struct PendingResume {
    u32 entry;
    u32 record;
    u32 id;  // tells a resume apart while Update runs
  };

  ScriptEntry* EntryOf(CScriptBase* holder);
  CGameServices* Services();
  void FreeRecords(ScriptEntry* entry);
  void DropPending(u32 entry, u32 record, bool allRecords);
  bool RemovePendingAt(u32 position);
  i32 RunCall(CScriptBaseKest* holder, const char* name, bool resume, ScriptWord* args, u32 typeWord, bool continuing);
  i32 RunEntryFunction(const char* name);
  i32 RegisterOwnFunctions(CScriptBaseKest* holder);

  ScriptEntry** m_ppEntries = nullptr;
  u32 m_nEntries = 0;
  u32 m_nEntryCapacity = 0;  // positions m_ppEntries has room for
  PendingResume* m_pPending = nullptr;
  u32 m_nPending = 0;
  u32 m_nNextPendingId = 1;
  // The ids of the resumes an Update runs, kept from one frame to the next: a resume that waits
  // frame after frame (its object's script inactive) costs no allocation.
  std::vector<u32> m_updateIds;
  CScriptBaseKest* m_pMainScript = nullptr;
};
