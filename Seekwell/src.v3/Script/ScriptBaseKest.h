// CScriptBaseKest: the script holder on the game's script engine (Kest). The main script's
// holder owns the engine; an object's holder, created with the main holder as parent, borrows
// it, so object scripts run as child instances of the main script and see its exported
// variables and functions. The main holder must be released after every object holder.
#pragma once

#include "Kest/ScriptSavedState.h"
#include "Script/ScriptBase.h"

// The steps (loop turns, block entries, calls) one run of a game script may take: an endless
// loop fails its call with "More than 1000000 steps in one call" and the game plays on.
constexpr u32 kScriptRunBudget = 1000000;

class CScriptBaseKest : public CScriptBase {
 public:
  // Takes the parent's engine; the instance is made by Init.
  CScriptBaseKest(CSharedInfos* sharedInfos, u32 objectIndex, u32 entryIndex, CScriptBaseKest* parent);
  ~CScriptBaseKest() override;

  // Without a parent creates the engine, with the game's run budget (kScriptRunBudget) and the
  // process's end request as its stop flag; then the instance (child of the parent's). 0 or
  // ERR_FAILED.
  i32 Init() override;
  // Destroys the instance, and the engine without a parent. 0.
  i32 Release() override;
  ScriptInstance* GetInstance() override { return m_pInstance; }
  // The packer entry of that name: ERR_FAILED when absent, unreadable (engine status
  // SCRIPT_ERR_FORMAT) or when compiling or running the top level fails (the engine's last
  // error text explains it). Sets loaded.
  i32 LoadScript(const wchar* name) override;
  // Compile, write the compiled file, link, run the top level: ERR_FAILED at the first failure.
  // Loaded is not set.
  i32 BuildScript(const wchar* sourcePath, const wchar* outputPath) override;
  i32 StopFunction(const char* name) override;
  i32 Reset() override;
  // u32 size and the globals buffer. Reading: ERR_OUT_OF_MEMORY (also the world's last error)
  // or ERR_FAILED; the globals are unchanged on failure.
  i32 LoadGlobals(CUtilsStreamChunk* chunk) override;
  i32 SaveGlobals(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // The call context, then u32 size and the frames buffer.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  i32 RegisterFunction(const char* name, const char* signature, void* context, ScriptHostMember member, u32 extra,
                       ScriptTrampoline trampoline, u32 typeWord) override;
  i32 RegisterFunctions(const ScriptHostRow* rows, u32 count, void* context, u32 extra,
                        ScriptTrampoline trampoline) override;
  bool HasFunction(const char* name) override;
  // A failed run (not a suspension) is written to the log with the engine's error text.
  i32 CallFunction(const char* name, bool resume, u32 callRecord, ScriptWord* args, u32 typeWord) override;
  i32 SetGlobalLong(const char* name, u32 value) override;
  i32 SetGlobalFloat(const char* name, f32 value) override;
  i32 SetGlobalString(const char* name, const char* value) override;
  i32 GetGlobalLong(const char* name, u32* value) override;
  i32 GetGlobalFloat(const char* name, f32* value) override;
  i32 GetGlobalString(const char* name, const char** value) override;
  bool GetLastError(wchar* buffer) override;

  // What LoadGlobals then LoadState read from one chunk, read and checked against the instance
  // but not applied: a profile loader reads all its data before it changes anything.
  struct SavedScript {
    ScriptStagedState staged;
    u32 callContext = 0;
  };
  // 0, ERR_FAILED, or ERR_OUT_OF_MEMORY (also the world's last error). Changes nothing.
  i32 ReadSaved(CUtilsStreamChunk* chunk, SavedScript* saved);
  // Applies what ReadSaved read (call context, globals, frames). Cannot fail.
  void ApplySaved(SavedScript* saved);

  ScriptEngine* GetEngine() { return m_pEngine; }
  // Whether a run of that function waits (suspended) to be resumed.
  bool IsFunctionRunning(const char* name);

  ScriptEngine* m_pEngine = nullptr;
  ScriptInstance* m_pInstance = nullptr;

 private:
  // Reads u32 size and that many bytes (at most the chunk's data) into a new buffer.
  i32 ReadBuffer(CUtilsStreamChunk* chunk, u8** data, u32* size);
  i32 WriteBuffer(CUtilsStreamChunk* chunk, u8* data, u32 size);
  // u32 size and a globals or frames buffer from the chunk, staged.
  i32 StageBuffer(CUtilsStreamChunk* chunk, ScriptStagedState* staged, bool frames);
  // Runs the function (null: the top level), logging a failure; the call's status.
  i32 Run(const char* name, bool resume, u32 callRecord, ScriptWord* args, u32 typeWord);
};
