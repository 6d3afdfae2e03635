#include "Managers/ObjectiveManager.h"

#include <new>

#include "Managers/ManagerState.h"
#include "World/SeekwellWorld.h"

namespace {

// The smallest objective and sub-objective records of the saved state: the bound on the counts
// a chunk can hold.
constexpr u32 kObjectiveBytesMin = 14;
constexpr u32 kSubObjectiveBytesMin = 10;

// The first record of that key from the head, with the list's cursor on it; null when absent.
ObjectiveRecord* Find(CFIFOList* list, u32 key) {
  if (!list) return nullptr;
  for (auto* r = static_cast<ObjectiveRecord*>(list->GetFirst()); r; r = static_cast<ObjectiveRecord*>(list->GetNext())) {
    if (r->m_nKey == key) return r;
  }
  return nullptr;
}

void FreeObjectives(CFIFOList* list);

void FreeObjective(ObjectiveRecord* record) {
  if (!record) return;
  if (record->m_pSubObjectives) {
    FreeObjectives(record->m_pSubObjectives);
    delete record->m_pSubObjectives;
  }
  delete record;
}

void FreeObjectives(CFIFOList* list) {
  for (void* r = list->GetFirst(); r; r = list->GetNext()) FreeObjective(static_cast<ObjectiveRecord*>(r));
  list->RemoveAll();
}

// Appends a record to the list (freed when it cannot be linked). false when memory runs out.
bool Append(CFIFOList* list, ObjectiveRecord* record) {
  if (record && list->AddTail(record, false) == 0) return true;
  FreeObjective(record);
  return false;
}

bool WriteRecord(CUtilsStreamChunk* chunk, const ObjectiveRecord& r) {
  return chunk->Write(&r.m_bImplicit, 1, 1) && chunk->Write(&r.m_bDone, 1, 1) && chunk->Write(&r.m_nKey, 4, 1) &&
         chunk->Write(&r.m_nSerial, 4, 1);
}

// Reads one record's four fields; flags other than 0 and 1 are damage. false when short or damaged.
bool ReadRecord(CUtilsStreamChunk* chunk, ObjectiveRecord* r) {
  return chunk->Read(&r->m_bImplicit, 1, 1) && chunk->Read(&r->m_bDone, 1, 1) && chunk->Read(&r->m_nKey, 4, 1) &&
         chunk->Read(&r->m_nSerial, 4, 1) && r->m_bImplicit <= 1 && r->m_bDone <= 1;
}

}  // namespace

CObjectiveManager* WorldObjectiveManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pObjectiveManager : nullptr;
}

CObjectiveManager::CObjectiveManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CObjectiveManager::~CObjectiveManager() { FreeObjectives(&m_listObjectives); }

i32 CObjectiveManager::Load() { return 0; }

i32 CObjectiveManager::Release() {
  FreeObjectives(&m_listObjectives);
  OnObjectivesChanged();
  m_nSerialCounter = 0;
  return 0;
}

const ObjectiveRecord* CObjectiveManager::GetObjective(u32 position) {
  u32 at = 0;
  for (void* r = m_listObjectives.GetFirst(); r; r = m_listObjectives.GetNext(), ++at) {
    if (at == position) return static_cast<ObjectiveRecord*>(r);
  }
  return nullptr;
}

// ---- Operations of the scripts ----------------------------------------------------------------

namespace {

// A new record with the manager's next serial number, appended to the list; null (the world's
// last error set) when memory runs out.
ObjectiveRecord* NewRecord(CSharedInfos* shared, u32* serialCounter, CFIFOList* list, u32 key, u8 implicit, u8 done) {
  auto* record = new (std::nothrow) ObjectiveRecord;
  if (record) {
    record->m_bImplicit = implicit;
    record->m_bDone = done;
    record->m_nKey = key;
    record->m_nSerial = ++*serialCounter;
  }
  if (!Append(list, record)) {
    ReportOutOfMemory(shared);
    return nullptr;
  }
  return record;
}

}  // namespace

i32 CObjectiveManager::StartObjective(u32 key) {
  if (ObjectiveRecord* found = Find(&m_listObjectives, key)) {
    found->m_bImplicit = 0;
    return 0;
  }
  if (!NewRecord(m_pSharedInfos, &m_nSerialCounter, &m_listObjectives, key, 0, 0)) return ERR_OUT_OF_MEMORY;
  OnObjectivesChanged();
  return 0;
}

i32 CObjectiveManager::StopObjective(u32 key) {
  ObjectiveRecord* found = Find(&m_listObjectives, key);
  if (!found) return NewRecord(m_pSharedInfos, &m_nSerialCounter, &m_listObjectives, key, 0, 1) ? 0 : ERR_OUT_OF_MEMORY;
  found->m_bDone = 1;
  if (CFIFOList* subs = found->m_pSubObjectives) {
    for (auto* s = static_cast<ObjectiveRecord*>(subs->GetFirst()); s; s = static_cast<ObjectiveRecord*>(subs->GetNext())) {
      s->m_bImplicit = 0;
      s->m_bDone = 1;
    }
  }
  OnObjectivesChanged();
  return 0;
}

i32 CObjectiveManager::PutObjectiveToTop(u32 key) {
  if (!Find(&m_listObjectives, key)) return ERR_FAILED;
  m_listObjectives.MoveCurrentToTail();
  OnObjectivesChanged();
  return 0;
}

namespace {

// The objective of that key, made implicit when absent, with its sub-objective list made when
// missing. Null (the world's last error set) when memory runs out.
ObjectiveRecord* ObjectiveForSub(CSharedInfos* shared, u32* serialCounter, CFIFOList* objectives, u32 key) {
  ObjectiveRecord* objective = Find(objectives, key);
  if (!objective) objective = NewRecord(shared, serialCounter, objectives, key, 1, 0);
  if (!objective) return nullptr;
  if (!objective->m_pSubObjectives && !(objective->m_pSubObjectives = new (std::nothrow) CFIFOList)) {
    ReportOutOfMemory(shared);
    return nullptr;
  }
  return objective;
}

}  // namespace

i32 CObjectiveManager::StartSubObjective(u32 key, u32 subKey) {
  ObjectiveRecord* objective = ObjectiveForSub(m_pSharedInfos, &m_nSerialCounter, &m_listObjectives, key);
  if (!objective) return ERR_OUT_OF_MEMORY;
  if (Find(objective->m_pSubObjectives, subKey)) return 0;
  if (!NewRecord(m_pSharedInfos, &m_nSerialCounter, objective->m_pSubObjectives, subKey, 0, 0)) return ERR_OUT_OF_MEMORY;
  OnObjectivesChanged();
  return 0;
}

i32 CObjectiveManager::StopSubObjective(u32 key, u32 subKey) {
  ObjectiveRecord* objective = ObjectiveForSub(m_pSharedInfos, &m_nSerialCounter, &m_listObjectives, key);
  if (!objective) return ERR_OUT_OF_MEMORY;
  if (ObjectiveRecord* sub = Find(objective->m_pSubObjectives, subKey)) {
    sub->m_bDone = 1;
  } else if (!NewRecord(m_pSharedInfos, &m_nSerialCounter, objective->m_pSubObjectives, subKey, 0, 1)) {
    return ERR_OUT_OF_MEMORY;
  }
  OnObjectivesChanged();
  return 0;
}

i32 CObjectiveManager::PutSubObjectiveToTop(u32 key, u32 subKey) {
  ObjectiveRecord* objective = Find(&m_listObjectives, key);
  if (!objective) return ERR_FAILED;
  // Find leaves the objectives' cursor on the objective for the move below.
  FIFONode* objectiveNode = m_listObjectives.GetCurrentNode();
  if (!Find(objective->m_pSubObjectives, subKey)) return 0;
  objective->m_pSubObjectives->MoveCurrentToTail();
  m_listObjectives.SetCurrentNode(objectiveNode);
  m_listObjectives.MoveCurrentToTail();
  OnObjectivesChanged();
  return 0;
}

u32 CObjectiveManager::GetCurrentObjective() {
  ObjectiveRecord* objective = nullptr;
  for (auto* r = static_cast<ObjectiveRecord*>(m_listObjectives.GetLast()); r;
       r = static_cast<ObjectiveRecord*>(m_listObjectives.GetPrev())) {
    if (!r->m_bImplicit && !r->m_bDone) {
      objective = r;
      break;
    }
  }
  if (!objective) return OBJECTIVE_NO_TEXT;
  if (CFIFOList* subs = objective->m_pSubObjectives) {
    for (auto* s = static_cast<ObjectiveRecord*>(subs->GetLast()); s; s = static_cast<ObjectiveRecord*>(subs->GetPrev())) {
      if (!s->m_bDone) return s->m_nKey;
    }
  }
  return objective->m_nKey;
}

// ---- Profile --------------------------------------------------------------------------------

i32 CObjectiveManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  if (!chunk) return ERR_FAILED;
  const u32 count = m_listObjectives.GetCount();
  if (!chunk->Write(&m_nSerialCounter, 4, 1) || !chunk->Write(&count, 4, 1)) return ERR_FAILED;
  // Each objective gets a walk of its own: the list's one cursor stays with the outer walk.
  for (FIFONode* node = m_listObjectives.GetFirst() ? m_listObjectives.GetCurrentNode() : nullptr; node;
       node = node->next) {
    const auto* objective = static_cast<const ObjectiveRecord*>(node->data);
    CFIFOList* subs = objective->m_pSubObjectives;
    const u32 subCount = subs ? subs->GetCount() : 0;
    if (!WriteRecord(chunk, *objective) || !chunk->Write(&subCount, 4, 1)) return ERR_FAILED;
    if (!subs) continue;
    for (void* s = subs->GetFirst(); s; s = subs->GetNext()) {
      if (!WriteRecord(chunk, *static_cast<ObjectiveRecord*>(s))) return ERR_FAILED;
    }
  }
  return 0;
}

i32 CObjectiveManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  // Counts are weighed against the chunk's bytes, so nothing read can make the reading allocate
  // beyond what the chunk holds.
  u64 left = chunk->GetDataLength();
  u32 serialCounter = 0, count = 0;
  if (!chunk->Read(&serialCounter, 4, 1) || !chunk->Read(&count, 4, 1)) return ERR_FAILED;
  left = left >= 8 ? left - 8 : 0;
  if (u64{count} * kObjectiveBytesMin > left) return ERR_FAILED;

  // The objectives are read into a list of their own and take the place of the current ones
  // only when the whole chunk holds together.
  CFIFOList loaded;
  i32 result = 0;
  for (u32 i = 0; i < count && result == 0; ++i) {
    auto* objective = new (std::nothrow) ObjectiveRecord;
    if (!Append(&loaded, objective)) {
      result = ReportOutOfMemory(m_pSharedInfos);
      break;
    }
    u32 subCount = 0;
    if (!ReadRecord(chunk, objective) || !chunk->Read(&subCount, 4, 1)) {
      result = ERR_FAILED;
      break;
    }
    left = left > kObjectiveBytesMin ? left - kObjectiveBytesMin : 0;
    if (u64{subCount} * kSubObjectiveBytesMin > left) {
      result = ERR_FAILED;
      break;
    }
    if (subCount == 0) continue;
    if (!(objective->m_pSubObjectives = new (std::nothrow) CFIFOList)) {
      result = ReportOutOfMemory(m_pSharedInfos);
      break;
    }
    for (u32 s = 0; s < subCount; ++s) {
      auto* sub = new (std::nothrow) ObjectiveRecord;
      if (!Append(objective->m_pSubObjectives, sub)) {
        result = ReportOutOfMemory(m_pSharedInfos);
        break;
      }
      if (!ReadRecord(chunk, sub)) {
        result = ERR_FAILED;
        break;
      }
      left = left > kSubObjectiveBytesMin ? left - kSubObjectiveBytesMin : 0;
    }
  }
  if (result != 0) {
    FreeObjectives(&loaded);
    return result;
  }

  FreeObjectives(&m_listObjectives);
  m_listObjectives.Swap(loaded);
  m_nSerialCounter = serialCounter;
  OnObjectivesChanged();
  return 0;
}
