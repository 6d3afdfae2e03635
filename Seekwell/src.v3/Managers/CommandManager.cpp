#include "Managers/CommandManager.h"

#include "World/GameServices.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SharedInfosEx.h"

CCommandManager::CCommandManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CCommandManager::~CCommandManager() { UTILS_FREE(m_pRecords); }

i32 CCommandManager::Release() {
  UTILS_FREE(m_pRecords);
  m_pRecords = nullptr;
  m_nRecords = 0;
  m_nCapacity = 0;
  m_nTakenFrom = 0;
  return 0;
}

u32 CCommandManager::FindFreeRecord(u32 serial) {
  for (u32 i = m_nRecords; i-- > 0;) {
    if (m_pRecords[i].serial == serial) return i;
  }
  return 0;
}

void CCommandManager::FreeRecord(u32 index) {
  if (index >= m_nRecords) return;
  m_pRecords[index].serial = 0;
  if (index >= m_nTakenFrom) m_nTakenFrom = index + 1;
}

i32 CCommandManager::AddCommand(u32 objectIndex, u32 kind, u32 subKind, u32 waitId, u32 word1, u32 word2,
                                CommandHandle* handle) {
  // The last free record lies below the taken ones; without one, every record but 0 is taken.
  u32 index = 0;
  for (u32 i = m_nTakenFrom < m_nRecords ? m_nTakenFrom : m_nRecords; i-- > 1;) {
    if (m_pRecords[i].serial == 0) {
      index = i;
      break;
    }
  }
  m_nTakenFrom = index > 0 ? index : 1;
  if (index == 0) {
    // The table grows by doubling: every object takes two commands when it loads.
    if (m_nRecords == m_nCapacity) {
      const u32 capacity = m_nCapacity ? m_nCapacity * 2 : 16;
      auto* grown = static_cast<CommandRecord*>(UTILS_REALLOC(m_pRecords, capacity * sizeof(CommandRecord)));
      if (!grown) {
        if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
        return ERR_OUT_OF_MEMORY;
      }
      m_pRecords = grown;
      m_nCapacity = capacity;
    }
    index = m_nRecords++;
  }
  m_pRecords[index] = CommandRecord{m_nNextSerial, objectIndex, waitId, kind, subKind};
  if (++m_nNextSerial == 0) m_nNextSerial = 1;
  *handle = CommandHandle{kind, index, m_pRecords[index].serial, word1, word2};
  m_nLastAdded = index;
  return 0;
}

i32 CCommandManager::CancelLastCommand() {
  if (m_nLastAdded == 0 || m_nLastAdded >= m_nRecords) return ERR_FAILED;
  FreeRecord(m_nLastAdded);
  m_nLastAdded = 0;
  return 0;
}

i32 CCommandManager::ClearCommands(u32 objectIndex, u32 kind, u32 subKind, u32 waitId) {
  for (u32 i = 0; i < m_nRecords; ++i) {
    CommandRecord& r = m_pRecords[i];
    if (r.objectIndex == objectIndex && r.waitId == waitId && r.kind == kind && r.subKind == subKind) FreeRecord(i);
  }
  return 0;
}

i32 CCommandManager::CompleteCommand(const CommandHandle& handle, u32 subKind, u32 arg1, u32 arg2) {
  if (handle.recordIndex >= m_nRecords) return 0;
  const CommandRecord record = m_pRecords[handle.recordIndex];
  if (record.serial == 0 || record.subKind != subKind || record.serial != handle.serial) return 0;
  CGameServices* services =
      m_pSharedInfos && m_pSharedInfos->m_pSharedInfosEx ? m_pSharedInfos->m_pSharedInfosEx->m_pGameServices : nullptr;
  if (!services || services->OnCommandCompleted(record.objectIndex, handle, subKind, arg1, arg2) < 0) return ERR_FAILED;
  // The completion may have changed the table: free the record only if it is still this command.
  if (handle.recordIndex < m_nRecords && m_pRecords[handle.recordIndex].serial == handle.serial &&
      record.waitId != COMMAND_PERMANENT) {
    FreeRecord(handle.recordIndex);
  }
  return 0;
}

i32 CCommandManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  u32 words[3];
  if (!chunk->Read(words, sizeof(u32), 3)) return ERR_FAILED;
  const u32 nextSerial = words[0], lastAdded = words[1], count = words[2];
  // The chunk holds exactly the table: a count beyond its bytes is refused before allocating.
  const u64 length = chunk->GetDataLength();
  if (nextSerial == 0 || 12 + u64{count} * sizeof(CommandRecord) != length) return ERR_FAILED;
  // Index 0 stands for "none", so it is the only last added index an empty table may hold.
  if (lastAdded != 0 && lastAdded >= count) return ERR_FAILED;
  CommandRecord* records = nullptr;
  if (count) {
    records = static_cast<CommandRecord*>(UTILS_CALLOC(count, sizeof(CommandRecord)));
    if (!records) {
      if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    bool valid = chunk->Read(records, sizeof(u32), count * 5);
    for (u32 i = 0; valid && i < count; ++i) {
      const CommandRecord& r = records[i];
      // Kinds 1 to 3 are the objects' own; kind 0 is the items list's persistent command.
      if (r.serial != 0 && (r.kind > 3 || r.subKind > 1)) valid = false;
    }
    if (!valid) {
      UTILS_FREE(records);
      return ERR_FAILED;
    }
  }
  Release();
  Load();
  m_pRecords = records;
  m_nRecords = count;
  m_nCapacity = count;
  m_nNextSerial = nextSerial;
  m_nLastAdded = lastAdded;
  m_nTakenFrom = count;
  return 0;
}

i32 CCommandManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  if (!chunk) return ERR_FAILED;
  // Release keeps the last added index while it empties the table: an index the table no
  // longer holds is written as "none", so that the chunk reads back.
  const u32 words[3] = {m_nNextSerial, m_nLastAdded < m_nRecords ? m_nLastAdded : 0, m_nRecords};
  if (!chunk->Write(words, sizeof(u32), 3)) return ERR_FAILED;
  if (m_nRecords && !chunk->Write(m_pRecords, sizeof(u32), m_nRecords * 5)) return ERR_FAILED;
  return 0;
}
