/*
 * Runs one script instance on a script engine and moves its state to and from profile chunks. The
 * holder without a parent creates and destroys the engine; object holders borrow it, so they share
 * its run budget, stop flag and last error. Init must succeed before scripts can be loaded or
 * called. Saved data is written as a length word and its bytes, and loading first stages a block
 * and applies it only when staging succeeded.
 */
#include "Script/ScriptBaseKest.h"

#include "Kest/ScriptCompiledFile.h"
#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptSavedState.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsStream.h"

CScriptBaseKest::CScriptBaseKest(CSharedInfos* sharedInfos, u32 objectIndex, u32 entryIndex, CScriptBaseKest* parent)
    : CScriptBase(sharedInfos, objectIndex, entryIndex, parent) {
  // The engine pointer is taken once, here, so the parent must already have its engine; otherwise
  // Init of this holder finds none and returns ERR_FAILED.
  if (parent) m_pEngine = parent->GetEngine();
}

CScriptBaseKest::~CScriptBaseKest() { Release(); }

i32 CScriptBaseKest::Init() {
  if (!m_pParent && !m_pEngine) {
    if (!(m_pEngine = ScriptEngineCreate())) return ERR_FAILED;
    m_pEngine->runBudget = kScriptRunBudget;
    // A request to end the program (Ctrl+C, a termination signal) stops a running script, so the
    // game saves and ends whatever its scripts are doing.
    m_pEngine->stopFlag = PlatformEndRequested();
  }
  if (!m_pEngine) return ERR_FAILED;
  ScriptInstance* parent = m_pParent ? m_pParent->GetInstance() : nullptr;
  // If this fails, an engine created above stays in m_pEngine: a second Init uses it again, and
  // Release destroys it.
  m_pInstance = ScriptInstanceCreate(m_pEngine, parent);
  return m_pInstance ? 0 : ERR_FAILED;
}

i32 CScriptBaseKest::Release() {
  // The instance goes first because destroying it needs the engine. An object holder then only
  // drops its engine pointer. The main holder destroys the engine without clearing the copies in
  // object holders, so those must be released before it.
  if (m_pEngine && m_pInstance) ScriptInstanceDestroy(m_pEngine, m_pInstance);
  m_pInstance = nullptr;
  if (!m_pParent) ScriptEngineDestroy(m_pEngine);
  m_pEngine = nullptr;
  m_bLoaded = 0;
  return 0;
}

i32 CScriptBaseKest::LoadScript(const wchar* name) {
  if (!m_pEngine || !m_pInstance || !m_pSharedInfos) return ERR_FAILED;
  ResPacker* packer = &m_pSharedInfos->m_packer;
  // An opener set in the shared infos takes the place of the standard packer lookup.
  const i32 opened = m_pSharedInfos->m_pfnOpenPacked ? m_pSharedInfos->m_pfnOpenPacked(name, packer)
                                                     : OpenResPackerEntry(name, packer);
  if (opened < 0) return ERR_FAILED;
  const u32 size = packer->m_nEntrySize;
  // The extra byte makes an empty entry ask for 1 byte rather than 0, so a null result means that
  // memory ran out.
  u8* data = static_cast<u8*>(UTILS_ALLOC(size + 1));
  if (!data) {
    ScriptStatus(m_pEngine, ERR_OUT_OF_MEMORY);
    return ERR_FAILED;
  }
  CUtilsStreamPacker stream(UTILS_STREAM_READ, packer);
  if (stream.Open() < 0 || (size && !stream.Read(data, 1, size))) {
    UTILS_FREE(data);
    ScriptStatus(m_pEngine, SCRIPT_ERR_FORMAT);
    return ERR_FAILED;
  }
  i32 status = ScriptCompileBuffer(m_pEngine, m_pInstance, data, size);
  // Freed before the status is tested, so both outcomes release it.
  UTILS_FREE(data);
  if (status < 0) return ERR_FAILED;
  // A null name runs the top level. The holder counts as loaded only once this run has not failed.
  if (ScriptFailed(Run(nullptr, false, 0, nullptr, 0))) return ERR_FAILED;
  m_bLoaded = 1;
  return 0;
}

i32 CScriptBaseKest::BuildScript(const wchar* sourcePath, const wchar* outputPath) {
  if (!m_pEngine || !m_pInstance) return ERR_FAILED;
  // The chain stops at the first failure. The compiled file is written before linking, so a link
  // or top-level failure returns ERR_FAILED with the output already on disk. The top level is
  // called directly, not through Run, so this method logs nothing itself.
  if (ScriptCompileFile(m_pEngine, m_pInstance, sourcePath) < 0 ||
      ScriptWriteCompiledFile(m_pEngine, m_pInstance, outputPath) < 0 || ScriptLink(m_pEngine, m_pInstance) < 0 ||
      ScriptFailed(ScriptCallFunction(m_pEngine, m_pInstance, nullptr, false, 0, nullptr, 0))) {
    return ERR_FAILED;
  }
  return 0;
}

i32 CScriptBaseKest::StopFunction(const char* name) {
  if (!m_pEngine || !m_pInstance) return ERR_FAILED;
  return ScriptStopFunction(m_pEngine, m_pInstance, name) < 0 ? ERR_FAILED : 0;
}

i32 CScriptBaseKest::Reset() {
  if (!m_pEngine || !m_pInstance || ScriptInstanceReset(m_pEngine, m_pInstance, false) < 0) return ERR_FAILED;
  m_bLoaded = 0;
  return 0;
}

i32 CScriptBaseKest::ReadBuffer(CUtilsStreamChunk* chunk, u8** data, u32* size) {
  *data = nullptr;
  // The stored size is checked before allocating, so a damaged length cannot ask for a huge
  // buffer: with a data length of 100, a size of 5000 fails here.
  if (!chunk->Read(size, 4, 1) || *size > chunk->GetDataLength()) return ERR_FAILED;
  *data = static_cast<u8*>(UTILS_ALLOC(*size + 1));
  if (!*data) {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (*size && !chunk->Read(*data, 1, *size)) {
    UTILS_FREE(*data);
    *data = nullptr;
    return ERR_FAILED;
  }
  return 0;
}

// Takes over data and frees it on every path, so callers must not touch it afterwards. Null data,
// meaning the engine could not produce it, gives ERR_FAILED with nothing written. A 10-byte buffer
// adds 14 bytes to the chunk, an empty one just its 4-byte length.
i32 CScriptBaseKest::WriteBuffer(CUtilsStreamChunk* chunk, u8* data, u32 size) {
  const bool written = data && chunk->Write(&size, 4, 1) && (size == 0 || chunk->Write(data, 1, size));
  UTILS_FREE(data);
  return written ? 0 : ERR_FAILED;
}

// Maps an engine load status to the holder's: out of memory is also the world's last error.
static i32 LoadStatus(CSharedInfos* sharedInfos, i32 status) {
  if (status == ERR_OUT_OF_MEMORY) {
    if (sharedInfos) sharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return status < 0 ? ERR_FAILED : 0;
}

// Reads one sized block and has the engine turn it into staged state, as frames or as globals. The
// raw bytes are freed before anything is applied, so the staged state has to stand without them.
i32 CScriptBaseKest::StageBuffer(CUtilsStreamChunk* chunk, ScriptStagedState* staged, bool frames) {
  u8* data;
  u32 size;
  const i32 status = ReadBuffer(chunk, &data, &size);
  if (status < 0) return status;
  const i32 staging = frames ? ScriptStageFrames(m_pEngine, m_pInstance, data, size, staged)
                             : ScriptStageGlobals(m_pEngine, m_pInstance, data, size, staged);
  UTILS_FREE(data);
  return LoadStatus(m_pSharedInfos, staging);
}

i32 CScriptBaseKest::LoadGlobals(CUtilsStreamChunk* chunk) {
  if (!chunk || !m_pInstance || CScriptBase::LoadGlobals(chunk) < 0) return ERR_FAILED;
  ScriptStagedState staged;
  const i32 status = StageBuffer(chunk, &staged, false);
  if (status >= 0) ScriptApplyStaged(m_pInstance, &staged);
  return status;
}

i32 CScriptBaseKest::SaveGlobals(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk || !m_pInstance || CScriptBase::SaveGlobals(tree, chunk) < 0) return ERR_FAILED;
  u32 size;
  u8* data = ScriptSaveGlobals(m_pEngine, m_pInstance, &size);
  return WriteBuffer(chunk, data, size);
}

i32 CScriptBaseKest::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk || !m_pInstance) return ERR_FAILED;
  // The base load overwrites the context before the frames are known to be good. The old value is
  // kept so that a failed staging can put it back, and context and frames change together or not
  // at all.
  const u32 context = m_nCallContext;
  if (CScriptBase::LoadState(chunk) < 0) return ERR_FAILED;
  ScriptStagedState staged;
  const i32 status = StageBuffer(chunk, &staged, true);
  if (status < 0) {
    m_nCallContext = context;
    return status;
  }
  ScriptApplyStaged(m_pInstance, &staged);
  return 0;
}

// Reads what SaveGlobals followed by SaveState writes, without applying it: the globals block, the
// call context, then the frames block. With 10 bytes of globals and 20 of frames that is 4 + 10 +
// 4 + 4 + 20 = 42 bytes. After a failure, saved may be only partly filled and must not go to
// ApplySaved.
i32 CScriptBaseKest::ReadSaved(CUtilsStreamChunk* chunk, SavedScript* saved) {
  if (!chunk || !m_pInstance || CScriptBase::LoadGlobals(chunk) < 0) return ERR_FAILED;
  i32 status = StageBuffer(chunk, &saved->staged, false);
  if (status < 0) return status;
  // The base reads the call context into the holder: it is taken from there and put back.
  const u32 context = m_nCallContext;
  status = CScriptBase::LoadState(chunk);
  saved->callContext = m_nCallContext;
  m_nCallContext = context;
  // Tested only after the context is put back, so a failed read leaves the holder's own value in
  // place too.
  if (status < 0) return ERR_FAILED;
  return StageBuffer(chunk, &saved->staged, true);
}

// Second half of ReadSaved, with no failure to report, so a caller can finish all its reading
// before it changes a running script.
void CScriptBaseKest::ApplySaved(SavedScript* saved) {
  m_nCallContext = saved->callContext;
  if (m_pInstance) ScriptApplyStaged(m_pInstance, &saved->staged);
}

i32 CScriptBaseKest::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  // The context word goes in first, the order LoadState reads. If saving the frames then fails,
  // that word is already in the chunk, so the chunk is incomplete.
  if (!chunk || !m_pInstance || CScriptBase::SaveState(tree, chunk) < 0) return ERR_FAILED;
  u32 size;
  u8* data = ScriptSaveFrames(m_pEngine, m_pInstance, &size);
  return WriteBuffer(chunk, data, size);
}

i32 CScriptBaseKest::RegisterFunction(const char* name, const char*, void* context, ScriptHostMember member, u32 extra,
                                      ScriptTrampoline trampoline, u32 typeWord) {
  if (!m_pInstance) return ERR_FAILED;
  return ScriptRegisterHostFunction(m_pEngine, m_pInstance, name, trampoline, typeWord, context, member, extra) < 0
             ? ERR_FAILED
             : 0;
}

i32 CScriptBaseKest::RegisterFunctions(const ScriptHostRow* rows, u32 count, void* context, u32 extra,
                                       ScriptTrampoline trampoline) {
  if (!m_pInstance) return ERR_FAILED;
  return ScriptRegisterStaticHostTable(m_pEngine, m_pInstance, rows, count, trampoline, context, extra) < 0 ? ERR_FAILED
                                                                                                           : 0;
}

bool CScriptBaseKest::HasFunction(const char* name) {
  // The engine answers 0 when the function exists; every other status counts as absent.
  return m_pInstance && ScriptHasFunction(m_pEngine, m_pInstance, name) == 0;
}

i32 CScriptBaseKest::CallFunction(const char* name, bool resume, u32 callRecord, ScriptWord* args, u32 typeWord) {
  // Testing the instance is enough: Init creates it only with an engine present, and Release
  // clears both pointers.
  if (!m_pInstance) return ERR_FAILED;
  return Run(name, resume, callRecord, args, typeWord);
}

// The error text is cleared first, so that the line shows this run's own text (a failure without
// one shows only its status).
i32 CScriptBaseKest::Run(const char* name, bool resume, u32 callRecord, ScriptWord* args, u32 typeWord) {
  ScriptKeepError(m_pEngine, nullptr);
  const i32 status = ScriptCallFunction(m_pEngine, m_pInstance, name, resume, callRecord, args, typeWord);
  // A suspended run is not a failure: its status goes back to the caller unlogged.
  if (!ScriptFailed(status)) return status;
  const wchar* text = m_pEngine->lastError ? m_pEngine->lastError : u"";
  // %S takes the narrow function name and %s the wide error text.
  UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, 1, u"# Script \"%S\" failed! (0x%08X) %s\n",
           name ? name : "(top level)", static_cast<u32>(status), text);
  return status;
}

bool CScriptBaseKest::IsFunctionRunning(const char* name) {
  return m_pInstance && ScriptIsFunctionRunning(m_pEngine, m_pInstance, name);
}

// The global accessors hand back the engine's status unchanged instead of folding failures into
// ERR_FAILED, which they return themselves only when there is no instance.
i32 CScriptBaseKest::SetGlobalLong(const char* name, u32 value) {
  return m_pInstance ? ScriptSetGlobalLong(m_pEngine, m_pInstance, name, value) : ERR_FAILED;
}
i32 CScriptBaseKest::SetGlobalFloat(const char* name, f32 value) {
  return m_pInstance ? ScriptSetGlobalFloat(m_pEngine, m_pInstance, name, value) : ERR_FAILED;
}
i32 CScriptBaseKest::SetGlobalString(const char* name, const char* value) {
  return m_pInstance ? ScriptSetGlobalString(m_pEngine, m_pInstance, name, value) : ERR_FAILED;
}
// Without an instance the getters leave value unwritten, so check the status before using it.
i32 CScriptBaseKest::GetGlobalLong(const char* name, u32* value) {
  return m_pInstance ? ScriptGetGlobalLong(m_pEngine, m_pInstance, name, value) : ERR_FAILED;
}
i32 CScriptBaseKest::GetGlobalFloat(const char* name, f32* value) {
  return m_pInstance ? ScriptGetGlobalFloat(m_pEngine, m_pInstance, name, value) : ERR_FAILED;
}
i32 CScriptBaseKest::GetGlobalString(const char* name, const char** value) {
  return m_pInstance ? ScriptGetGlobalString(m_pEngine, m_pInstance, name, value) : ERR_FAILED;
}

bool CScriptBaseKest::GetLastError(wchar* buffer) {
  if (!m_pEngine) {
    if (buffer) buffer[0] = 0;
    return false;
  }
  // Status and text belong to the engine, so they may come from another holder's script that ran
  // later on the same engine.
  return ScriptFailed(ScriptGetLastError(m_pEngine, buffer, 260));
}
