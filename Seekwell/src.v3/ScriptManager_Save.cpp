// The script manager's profile state: chunk 50000 (entries, call records, pending resumes) and
// its child 50001 (the main script's globals and frames).
#include <cstring>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptSavedState.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "ScriptManager.h"

namespace {

// Staging copy of one entry's call records, kept apart from the live entry until the whole chunk
// has been read. The count is set only once the array exists, so FreeLoaded can walk a half-filled
// copy.
struct LoadedEntry {
  u32 count = 0;
  ScriptCallRecord** records = nullptr;
};

// Works at whatever point the load stopped: the arrays are allocated zeroed, so slots not reached
// yet are null and are not looked into for a name.
void FreeLoaded(LoadedEntry* entries, u32 count) {
  if (!entries) return;
  for (u32 e = 0; e < count; ++e) {
    for (u32 i = 0; i < entries[e].count; ++i) {
      if (entries[e].records[i]) UTILS_FREE(entries[e].records[i]->name);
      UTILS_FREE(entries[e].records[i]);
    }
    UTILS_FREE(entries[e].records);
  }
  UTILS_FREE(entries);
}

}  // namespace

// LoadFromStream reads back exactly this order, so the two must change together. An entry with two
// slots, the second empty, is written as count 2, then 1, persistent, call context, name, then 0.
i32 CScriptManager::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!tree || !chunk || !chunk->Write(&m_nEntries, 4, 1)) return ERR_FAILED;
  for (u32 e = 0; e < m_nEntries; ++e) {
    // A released entry keeps its position as an entry without records.
    const ScriptEntry* entry = m_ppEntries[e];
    const u32 count = entry ? entry->count : 0;
    if (!chunk->Write(&count, 4, 1)) return ERR_FAILED;
    for (u32 i = 0; i < count; ++i) {
      const ScriptCallRecord* record = entry->records[i];
      // An empty slot costs one zero byte, which keeps the records after it at their index.
      const u8 present = record ? 1 : 0;
      if (!chunk->Write(&present, 1, 1)) return ERR_FAILED;
      if (record && (!chunk->Write(&record->persistent, 1, 1) || !chunk->Write(&record->callContext, 4, 1) ||
                     !chunk->WriteStringA(record->name, false))) {
        return ERR_FAILED;
      }
    }
  }
  if (!chunk->Write(&m_nPending, 4, 1)) return ERR_FAILED;
  // The pending ids are not written; the load hands out fresh ones.
  for (u32 i = 0; i < m_nPending; ++i) {
    if (!chunk->Write(&m_pPending[i].entry, 4, 1) || !chunk->Write(&m_pPending[i].record, 4, 1)) return ERR_FAILED;
  }
  CUtilsStreamChunk* main = tree->CreateChunk(SCRIPT_MANAGER_MAIN_CHUNK, chunk);
  // Without a main script the child chunk stays empty and the save still succeeds.
  if (!main || !m_pMainScript) return main ? 0 : ERR_FAILED;
  if (m_pMainScript->SaveGlobals(tree, main) < 0 || m_pMainScript->SaveState(tree, main) < 0) return ERR_FAILED;
  return 0;
}

i32 CScriptManager::LoadFromStream(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  // The chunk's length bounds the counts before anything is allocated for them: each record takes
  // at least one byte, so a 100-byte chunk cannot hold 101 records.
  const u32 limit = chunk->GetDataLength();
  u32 count;
  // Loaded records are matched to live entries by position, so the number of entries must be the
  // same.
  if (!chunk->Read(&count, 4, 1) || count != m_nEntries) return ERR_FAILED;
  // At least one element is requested, so a null result means a failed allocation even when there
  // are no entries.
  auto* entries = static_cast<LoadedEntry*>(UTILS_CALLOC(count ? count : 1, sizeof(LoadedEntry)));
  if (!entries) return ERR_OUT_OF_MEMORY;
  i32 status = 0;
  // Returns false so that a caller can set the status and clear ok in one statement. Only a lack
  // of memory is also left in m_nLastError.
  auto fail = [&](i32 code) {
    if (code == ERR_OUT_OF_MEMORY && m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    status = code;
    return false;
  };
  bool ok = true;
  for (u32 e = 0; ok && e < count; ++e) {
    LoadedEntry& loaded = entries[e];
    u32 records;
    if (!chunk->Read(&records, 4, 1) || records > limit || (records && !m_ppEntries[e])) {
      ok = fail(ERR_FAILED);
      break;
    }
    if (records && !(loaded.records = static_cast<ScriptCallRecord**>(UTILS_CALLOC(records, sizeof(void*))))) {
      ok = fail(ERR_OUT_OF_MEMORY);
      break;
    }
    loaded.count = records;
    for (u32 i = 0; ok && i < records; ++i) {
      u8 present;
      if (!chunk->Read(&present, 1, 1)) {
        ok = fail(ERR_FAILED);
      } else if (present) {
        auto* record = static_cast<ScriptCallRecord*>(UTILS_CALLOC(1, sizeof(ScriptCallRecord)));
        if (!record) {
          ok = fail(ERR_OUT_OF_MEMORY);
          break;
        }
        // Stored before its fields are read, so FreeLoaded finds it if one of the reads fails.
        loaded.records[i] = record;
        if (!chunk->Read(&record->persistent, 1, 1) || !chunk->Read(&record->callContext, 4, 1) ||
            !chunk->ReadStringA(&record->name, false) || !record->name) {
          ok = fail(ERR_FAILED);
        }
      }
    }
  }
  u32 pendingCount = 0;
  PendingResume* pending = nullptr;
  // Each pending resume takes 8 bytes. The product is formed in 64 bits because 0x20000000 * 8
  // would wrap to 0 in 32 bits and pass the test.
  if (ok && (!chunk->Read(&pendingCount, 4, 1) || static_cast<u64>(pendingCount) * 8 > limit)) ok = fail(ERR_FAILED);
  if (ok && pendingCount &&
      !(pending = static_cast<PendingResume*>(UTILS_CALLOC(pendingCount, sizeof(PendingResume))))) {
    ok = fail(ERR_OUT_OF_MEMORY);
  }
  for (u32 i = 0; ok && i < pendingCount; ++i) {
    if (!chunk->Read(&pending[i].entry, 4, 1) || !chunk->Read(&pending[i].record, 4, 1) || pending[i].entry >= count) {
      ok = fail(ERR_FAILED);
    }
    // With m_nNextPendingId at 7 and three resumes the ids are 7, 8 and 9. The counter itself
    // moves to 10 only when the load succeeds.
    pending[i].id = m_nNextPendingId + i;
  }
  // The main script's globals and frames: its former state comes back if either fails.
  if (ok && m_pMainScript) {
    for (CUtilsStreamChunk* child = chunk->ReadFirstChild(); child && ok; child = chunk->ReadNextChild()) {
      if (child->GetId() != SCRIPT_MANAGER_MAIN_CHUNK) continue;
      ScriptEngine* engine = m_pMainScript->GetEngine();
      ScriptInstance* instance = m_pMainScript->GetInstance();
      u32 size = 0;
      // The main script is loaded in place, unlike the staged entries, so its globals and call
      // context are copied first.
      u8* globals = ScriptSaveGlobals(engine, instance, &size);
      const u32 context = m_pMainScript->m_nCallContext;
      if (!globals) {
        ok = fail(ERR_OUT_OF_MEMORY);
      } else if ((status = m_pMainScript->LoadGlobals(child)) < 0 || (status = m_pMainScript->LoadState(child)) < 0) {
        ScriptLoadGlobals(engine, instance, globals, size);
        m_pMainScript->m_nCallContext = context;
        ok = fail(status == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED);
      }
      UTILS_FREE(globals);
    }
  }
  if (!ok) {
    FreeLoaded(entries, count);
    UTILS_FREE(pending);
    return status;
  }
  // Everything was read: the loaded bookkeeping replaces the live one.
  for (u32 e = 0; e < count; ++e) {
    ScriptEntry* entry = m_ppEntries[e];
    if (!entry) continue;
    FreeRecords(entry);
    entry->records = entries[e].records;
    entry->count = entries[e].count;
    // The live entry now owns the array. Clearing the staging slot keeps FreeLoaded below from
    // freeing the records just handed over.
    entries[e] = LoadedEntry{};
  }
  FreeLoaded(entries, count);
  UTILS_FREE(m_pPending);
  m_pPending = pending;
  m_nPending = pendingCount;
  m_nNextPendingId += pendingCount;
  return 0;
}
