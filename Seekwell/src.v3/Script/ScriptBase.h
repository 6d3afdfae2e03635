// CScriptBase: the script holder the game knows. One holder wraps one script (the level's main
// script or a game object's script); the script manager creates it and registers host
// functions on it; game objects load their script, run its events and save its state through
// it. The call context is a word the caller sets around each call for the host functions to
// read; it is saved with the run state.
#pragma once

#include "Kest/ScriptHost.h"
#include "Kest/ScriptRecords.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

class CScriptBase : public CRootObject {
 public:
  // objectIndex: the owning game object's index (-1 for the main script); entryIndex: the
  // holder's position in the script manager's table; parent: the main script's holder for an
  // object script, null for the main script.
  CScriptBase(CSharedInfos* sharedInfos, u32 objectIndex, u32 entryIndex, CScriptBase* parent);

  // Creates what the holder runs on. 0 or ERR_FAILED.
  virtual i32 Init() = 0;
  // Frees it; clears loaded. 0.
  virtual i32 Release() = 0;
  virtual ScriptInstance* GetInstance() = 0;
  // Loads a script (source or compiled) from the main packer and runs its top level once.
  virtual i32 LoadScript(const wchar* name) = 0;
  // Compiles a source file from disk into a compiled file, links it and runs its top level.
  virtual i32 BuildScript(const wchar* sourcePath, const wchar* outputPath) = 0;
  // Stops the runs of a function (empty name: every run). 0 or ERR_FAILED.
  virtual i32 StopFunction(const char* name) = 0;
  // Empties the script (host functions kept); clears loaded. 0 or ERR_FAILED.
  virtual i32 Reset() = 0;
  // Globals of the script from / into a profile chunk. The base does nothing (0).
  virtual i32 LoadGlobals(CUtilsStreamChunk* chunk);
  virtual i32 SaveGlobals(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);
  // Run state from / into a profile chunk. The base reads / writes the u32 call context:
  // 0 or ERR_FAILED on a short read or write.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);
  // Registers a host function (the signature text is documentation only). 0 or ERR_FAILED.
  virtual i32 RegisterFunction(const char* name, const char* signature, void* context, ScriptHostMember member,
                               u32 extra, ScriptTrampoline trampoline, u32 typeWord) = 0;
  // Registers the rows of a static table in order, all with the same context, extra and
  // trampoline, as RegisterFunction would one by one. The rows stay unchanged while the program
  // runs: holders may share what they make of them. 0 or ERR_FAILED (nothing registered).
  virtual i32 RegisterFunctions(const ScriptHostRow* rows, u32 count, void* context, u32 extra,
                                ScriptTrampoline trampoline) = 0;
  virtual bool HasFunction(const char* name) = 0;
  // Calls a function by name: 0, SCRIPT_SUSPEND or a failure.
  virtual i32 CallFunction(const char* name, bool resume, u32 callRecord, ScriptWord* args, u32 typeWord) = 0;
  // Exported globals (this script's, then its parents'); the script statuses.
  virtual i32 SetGlobalLong(const char* name, u32 value) = 0;
  virtual i32 SetGlobalFloat(const char* name, f32 value) = 0;
  virtual i32 SetGlobalString(const char* name, const char* value) = 0;
  virtual i32 GetGlobalLong(const char* name, u32* value) = 0;
  virtual i32 GetGlobalFloat(const char* name, f32* value) = 0;
  virtual i32 GetGlobalString(const char* name, const char** value) = 0;
  // Copies the last error text into buffer (260 characters); true when the last status is a
  // failure.
  virtual bool GetLastError(wchar* buffer) = 0;

  CSharedInfos* m_pSharedInfos;
  u8 m_bLoaded = 0;
  u32 m_nObjectIndex;
  u32 m_nEntryIndex;
  CScriptBase* m_pParent;
  u32 m_nCallContext = 0;
};
