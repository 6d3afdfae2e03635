// The script manager's profile state: chunk 50000 (entries, call records, pending resumes) and
// its child 50001 (the main script's globals and frames).
#include "OrvaneUtils/UtilsMemory.h"
#include "Script/ScriptManager.h"

namespace {

// Call records read from a profile, owned here until they are handed to the live entries.
class LoadedEntries {
 public:
  ~LoadedEntries() {
    for (u32 e = 0; e < m_nCount; ++e) Free(m_pEntries[e]);
    UTILS_FREE(m_pEntries);
  }
  bool Init(u32 count) {
    m_pEntries = static_cast<ScriptEntry*>(UTILS_CALLOC(count ? count : 1, sizeof(ScriptEntry)));
    m_nCount = m_pEntries ? count : 0;
    return m_pEntries != nullptr;
  }
  ScriptEntry& operator[](u32 e) { return m_pEntries[e]; }
  // Hands the records of entry e over to the live entry (whose own records were freed).
  void MoveTo(u32 e, ScriptEntry* live) {
    live->records = m_pEntries[e].records;
    live->count = m_pEntries[e].count;
    m_pEntries[e] = ScriptEntry{};
  }

 private:
  static void Free(ScriptEntry& entry) {
    for (u32 i = 0; i < entry.count; ++i) {
      if (entry.records[i]) UTILS_FREE(entry.records[i]->name);
      UTILS_FREE(entry.records[i]);
    }
    UTILS_FREE(entry.records);
  }
  ScriptEntry* m_pEntries = nullptr;
  u32 m_nCount = 0;
};

// A block from UTILS_ALLOC that is freed unless it is released.
template <class T>
struct OwnedBlock {
  T* items = nullptr;
  ~OwnedBlock() { UTILS_FREE(items); }
  T* Release() {
    T* taken = items;
    items = nullptr;
    return taken;
  }
};

}  // namespace

i32 CScriptManager::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!tree || !chunk || !chunk->Write(&m_nEntries, 4, 1)) return ERR_FAILED;
  for (u32 e = 0; e < m_nEntries; ++e) {
    // A released entry keeps its position as an entry without records.
    const ScriptEntry* entry = m_ppEntries[e];
    const u32 count = entry ? entry->count : 0;
    if (!chunk->Write(&count, 4, 1)) return ERR_FAILED;
    for (u32 i = 0; i < count; ++i) {
      const ScriptCallRecord* record = entry->records[i];
      const u8 present = record ? 1 : 0;
      if (!chunk->Write(&present, 1, 1)) return ERR_FAILED;
      if (record && (!chunk->Write(&record->persistent, 1, 1) || !chunk->Write(&record->callContext, 4, 1) ||
                     !chunk->WriteStringA(record->name, false))) {
        return ERR_FAILED;
      }
    }
  }
  if (!chunk->Write(&m_nPending, 4, 1)) return ERR_FAILED;
  for (u32 i = 0; i < m_nPending; ++i) {
    if (!chunk->Write(&m_pPending[i].entry, 4, 1) || !chunk->Write(&m_pPending[i].record, 4, 1)) return ERR_FAILED;
  }
  CUtilsStreamChunk* main = tree->CreateChunk(SCRIPT_MANAGER_MAIN_CHUNK, chunk);
  if (!main || !m_pMainScript) return main ? 0 : ERR_FAILED;
  if (m_pMainScript->SaveGlobals(tree, main) < 0 || m_pMainScript->SaveState(tree, main) < 0) return ERR_FAILED;
  return 0;
}

// Everything is read into owned locals first (the records, the pending resumes, the main
// script's globals and frames); only when all of it was read and checked does it replace the
// live state, so a damaged profile changes nothing.
i32 CScriptManager::LoadFromStream(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  auto outOfMemory = [this]() {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  };
  const u32 limit = chunk->GetDataLength();
  u32 count;
  if (!chunk->Read(&count, 4, 1) || count != m_nEntries) return ERR_FAILED;
  LoadedEntries entries;
  if (!entries.Init(count)) return outOfMemory();
  for (u32 e = 0; e < count; ++e) {
    ScriptEntry& loaded = entries[e];
    u32 records;
    if (!chunk->Read(&records, 4, 1) || records > limit || (records && !m_ppEntries[e])) return ERR_FAILED;
    if (records && !(loaded.records = static_cast<ScriptCallRecord**>(UTILS_CALLOC(records, sizeof(void*))))) {
      return outOfMemory();
    }
    loaded.count = records;
    for (u32 i = 0; i < records; ++i) {
      u8 present;
      if (!chunk->Read(&present, 1, 1)) return ERR_FAILED;
      if (!present) continue;
      auto* record = static_cast<ScriptCallRecord*>(UTILS_CALLOC(1, sizeof(ScriptCallRecord)));
      if (!record) return outOfMemory();
      loaded.records[i] = record;
      if (!chunk->Read(&record->persistent, 1, 1) || !chunk->Read(&record->callContext, 4, 1) ||
          !chunk->ReadStringA(&record->name, false) || !record->name) {
        return ERR_FAILED;
      }
    }
  }
  u32 pendingCount = 0;
  OwnedBlock<PendingResume> pending;
  if (!chunk->Read(&pendingCount, 4, 1) || static_cast<u64>(pendingCount) * 8 > limit) return ERR_FAILED;
  if (pendingCount &&
      !(pending.items = static_cast<PendingResume*>(UTILS_CALLOC(pendingCount, sizeof(PendingResume))))) {
    return outOfMemory();
  }
  for (u32 i = 0; i < pendingCount; ++i) {
    PendingResume& resume = pending.items[i];
    if (!chunk->Read(&resume.entry, 4, 1) || !chunk->Read(&resume.record, 4, 1) || resume.entry >= count) {
      return ERR_FAILED;
    }
    resume.id = m_nNextPendingId + i;
  }
  // The main script's globals and frames (the first chunk 50001; later ones are ignored).
  CScriptBaseKest::SavedScript main;
  bool hasMain = false;
  if (m_pMainScript) {
    for (CUtilsStreamChunk* child = chunk->ReadFirstChild(); child && !hasMain; child = chunk->ReadNextChild()) {
      if (child->GetId() != SCRIPT_MANAGER_MAIN_CHUNK) continue;
      const i32 status = m_pMainScript->ReadSaved(child, &main);
      if (status < 0) return status == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;
      hasMain = true;
    }
  }
  // Everything was read: it replaces the live state.
  for (u32 e = 0; e < count; ++e) {
    ScriptEntry* entry = m_ppEntries[e];
    if (!entry) continue;
    FreeRecords(entry);
    entries.MoveTo(e, entry);
  }
  UTILS_FREE(m_pPending);
  m_pPending = pending.Release();
  m_nPending = pendingCount;
  m_nNextPendingId += pendingCount;
  if (hasMain) m_pMainScript->ApplySaved(&main);
  return 0;
}
