/*
 * Links script holders, the records of their calls and the resumes that wait for a frame by plain
 * indices: a holder knows its entry's position, and a timer, command or pending resume names a
 * call by its record's position. Positions therefore stay put while in use, and a released entry
 * leaves a null behind. A call goes from AddScriptCall, which finds or makes the record, through
 * the holder's CallFunction, and its record is freed unless the call suspended or the record is
 * persistent. A suspended call comes back through ResumeScriptCall directly, or through
 * AddPendingResume and a later Update. Load has to come before the entry functions.
 */
#include "Script/ScriptManager.h"

#include <cstring>
#include <new>
#include <utility>

#include "Managers/CommandManager.h"
#include "World/GameServices.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SharedInfosEx.h"

namespace {
// Doubles as the main script's object index and as AddScriptCall's failure result, so callers of
// AddScriptCall compare with it instead of testing for a negative value.
constexpr u32 kNoScriptIndex = 0xFFFFFFFFu;

// The record owns its name. Null is accepted because a records array can have free positions.
void FreeCallRecord(ScriptCallRecord* record) {
  if (!record) return;
  UTILS_FREE(record->name);
  UTILS_FREE(record);
}
}  // namespace

CScriptManager::CScriptManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CScriptManager::~CScriptManager() {
  Release();
}

CGameServices* CScriptManager::Services() {
  // A world without objects: every operation answers its neutral result.
  static CGameServices none;
  CSharedInfosEx* ex = m_pSharedInfos ? m_pSharedInfos->m_pSharedInfosEx : nullptr;
  return ex && ex->m_pGameServices ? ex->m_pGameServices : &none;
}

// The index stored in the holder finds the entry without a search. The pointer comparison then
// rejects a holder that belongs to another table, and the null test covers a position emptied by
// ReleaseScript.
ScriptEntry* CScriptManager::EntryOf(CScriptBase* holder) {
  if (!holder || holder->m_nEntryIndex >= m_nEntries) return nullptr;
  ScriptEntry* entry = m_ppEntries[holder->m_nEntryIndex];
  return entry && entry->holder == holder ? entry : nullptr;
}

// Leaves the entry valid with no records, so AddScriptCall can grow it again from null. Suspended
// runs and pending resumes are not touched; callers deal with those themselves.
void CScriptManager::FreeRecords(ScriptEntry* entry) {
  for (u32 i = 0; i < entry->count; ++i) FreeCallRecord(entry->records[i]);
  UTILS_FREE(entry->records);
  entry->records = nullptr;
  entry->count = 0;
}

// Closes the gap while keeping the queue order: with 5 resumes, removing position 1 moves 3 items
// down. Every position behind the removed one shifts, so a caller must not hold on to positions
// across this call.
bool CScriptManager::RemovePendingAt(u32 position) {
  if (position >= m_nPending) return false;
  std::memmove(m_pPending + position, m_pPending + position + 1, (m_nPending - position - 1) * sizeof(PendingResume));
  --m_nPending;
  return true;
}

// Walks from the end because a removal shifts only the items behind it, which were already
// checked. With allRecords set, the record argument is ignored.
void CScriptManager::DropPending(u32 entry, u32 record, bool allRecords) {
  for (u32 i = m_nPending; i-- > 0;) {
    if (m_pPending[i].entry == entry && (allRecords || m_pPending[i].record == record)) RemovePendingAt(i);
  }
}

// ---- Lifecycle ----------------------------------------------------------------------------------

i32 CScriptManager::Load() {
  m_pMainScript = CreateScript(kNoScriptIndex, nullptr);
  if (!m_pMainScript) {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return LoadMainScript();
}

i32 CScriptManager::LoadMainScript() {
  if (!m_pMainScript || !m_pSharedInfos) return ERR_FAILED;
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  wchar name[UTILS_PATH_MAX];
  // The folder and file name are joined without a separator, so the folder string has to bring its
  // own.
  UtilsSprintf(name, u"%s_main.script", ex ? ex->m_szRawFolder : u"");
  return m_pMainScript->LoadScript(name) < 0 ? ERR_FAILED : 0;
}

i32 CScriptManager::Release() {
  m_nPending = 0;
  UTILS_FREE(m_pPending);
  m_pPending = nullptr;
  // Object holders first: the main holder owns the engine they borrow.
  for (int pass = 0; pass < 2; ++pass) {
    for (u32 i = 0; i < m_nEntries; ++i) {
      ScriptEntry* entry = m_ppEntries[i];
      // Pass 0 skips the main holder and pass 1 skips the others. m_pMainScript has to keep its
      // value until both passes are done, since this comparison depends on it.
      if (!entry || (pass == 0) == (entry->holder == m_pMainScript)) continue;
      entry->holder->Release();
      delete entry->holder;
      FreeRecords(entry);
      UTILS_FREE(entry);
      m_ppEntries[i] = nullptr;
    }
  }
  // Pointers and counts go back to their initial values, so a second Release, such as the
  // destructor's after an explicit one, finds nothing to do.
  UTILS_FREE(m_ppEntries);
  m_ppEntries = nullptr;
  m_nEntries = 0;
  m_nEntryCapacity = 0;
  m_pMainScript = nullptr;
  return 0;
}

void CScriptManager::ResetAll() {
  // The queue is emptied together with the records because its items name records by position; a
  // leftover item could hit a new record at the same place. The buffer is kept for later resumes.
  m_nPending = 0;
  for (u32 i = 0; i < m_nEntries; ++i) {
    if (m_ppEntries[i]) FreeRecords(m_ppEntries[i]);
  }
}

i32 CScriptManager::RegisterOwnFunctions(CScriptBaseKest* holder) {
  // The order is part of the compiled-script format: host functions take the first positions.
  // Each row follows its declaration.
  static constexpr ScriptHostRow kOwn[] = {
      // int eTRACE(string str)
      {"eTRACE", [](void* m, ScriptHostCall* c) { return static_cast<CScriptManager*>(m)->eTRACE(c); },
       ScriptTypes(SCRIPT_TYPE_STRING)},
      // int eASSERT(string str)
      {"eASSERT", [](void* m, ScriptHostCall* c) { return static_cast<CScriptManager*>(m)->eASSERT(c); },
       ScriptTypes(SCRIPT_TYPE_STRING)},
      // int randomFloat(int min, int max)
      {"randomFloat", [](void* m, ScriptHostCall* c) { return static_cast<CScriptManager*>(m)->randomFloat(c); },
       ScriptTypes(SCRIPT_TYPE_FLOAT, SCRIPT_TYPE_FLOAT)},
      // int randomLong(int min, int max)
      {"randomLong", [](void* m, ScriptHostCall* c) { return static_cast<CScriptManager*>(m)->randomLong(c); },
       ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)},
      // int _command(string str, string str, string str)
      {"_command", [](void* m, ScriptHostCall* c) { return static_cast<CScriptManager*>(m)->_command(c); },
       ScriptTypes(SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING)},
      // int sendObjectMessage(string object, string message, int wParam, int lParam)
      {"sendObjectMessage",
       [](void* m, ScriptHostCall* c) { return static_cast<CScriptManager*>(m)->sendObjectMessage(c); },
       ScriptTypes(SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING, SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)},
  };
  // The context is this manager, which the row functions cast back from void* to CScriptManager;
  // passing a pointer of another type would break that cast.
  return holder->RegisterFunctions(kOwn, sizeof(kOwn) / sizeof(kOwn[0]), this, 0, ScriptCallManagerFunction);
}

CScriptBaseKest* CScriptManager::CreateScript(u32 objectIndex, CScriptBaseKest* parent) {
  // The holder is told its position before it is appended, so m_nEntries must not change until the
  // append below; EntryOf relies on the two matching.
  auto* holder = new (std::nothrow) CScriptBaseKest(m_pSharedInfos, objectIndex, m_nEntries, parent);
  if (!holder) return nullptr;
  auto* entry = static_cast<ScriptEntry*>(UTILS_CALLOC(1, sizeof(ScriptEntry)));
  // The table grows by doubling: a level of many objects makes one holder each.
  if (m_nEntries == m_nEntryCapacity && m_nEntryCapacity < (1u << 27)) {
    // Capacity goes 0, 16, 32 and so on up to 2^27, where the test above stops the growth, so the
    // doubling cannot overflow 32 bits. If the reallocation fails, the old table stays in use and
    // the full-table test below reports the failure.
    const u32 capacity = m_nEntryCapacity ? 2 * m_nEntryCapacity : 16;
    auto** table = static_cast<ScriptEntry**>(UTILS_REALLOC(m_ppEntries, capacity * sizeof(ScriptEntry*)));
    if (table) {
      m_ppEntries = table;
      m_nEntryCapacity = capacity;
    }
  }
  // Init comes before registration because it makes the instance. When the entry or the table
  // failed, Init is skipped, so the holder's Release has to cope with a holder that was not
  // initialised.
  if (!entry || m_nEntries == m_nEntryCapacity || holder->Init() < 0 || RegisterOwnFunctions(holder) < 0) {
    UTILS_FREE(entry);
    holder->Release();
    delete holder;
    return nullptr;
  }
  entry->holder = holder;
  // Appends even when earlier positions are empty. Pending resumes and saved profiles refer to
  // entries by position, so released ones are not filled again.
  m_ppEntries[m_nEntries++] = entry;
  return holder;
}

i32 CScriptManager::ReleaseScript(CScriptBaseKest* holder) {
  ScriptEntry* entry = EntryOf(holder);
  if (!entry) return ERR_FAILED;
  const u32 position = holder->m_nEntryIndex;
  DropPending(position, 0, true);
  FreeRecords(entry);
  UTILS_FREE(entry);
  // The count is not lowered: releasing entry 2 of 5 leaves 5 positions with a null at 2, and the
  // other holders keep their indices. For the main holder, the object holders that borrow its
  // engine must be gone first.
  m_ppEntries[position] = nullptr;
  if (holder == m_pMainScript) m_pMainScript = nullptr;
  holder->Release();
  delete holder;
  return 0;
}

i32 CScriptManager::ResetScript(CScriptBaseKest* holder) {
  ScriptEntry* entry = EntryOf(holder);
  if (!entry) return ERR_FAILED;
  // Unlike StopScript, this forgets the records without stopping the holder's runs.
  FreeRecords(entry);
  return 0;
}

i32 CScriptManager::StopScript(CScriptBaseKest* holder) {
  ScriptEntry* entry = EntryOf(holder);
  if (!entry || holder->StopFunction("") < 0) return ERR_FAILED;
  FreeRecords(entry);
  return 0;
}

// ---- Host registration ------------------------------------------------------------------------

i32 CScriptManager::RegisterObjectFunction(CScriptBase* holder, const char* signature, const char* name, void* context,
                                           ScriptHostMember member, u32 typeWord) {
  if (!holder) return ERR_FAILED;
  // The holder takes the name before the signature, the reverse of this method's own parameters.
  // Both are C strings, so the compiler would not notice a swap.
  return holder->RegisterFunction(name, signature, context, member, 0, ScriptCallObjectFunction,
                                  ScriptTypeWordWithCount(typeWord)) < 0
             ? ERR_FAILED
             : 0;
}

i32 CScriptManager::RegisterObjectFunctions(CScriptBase* holder, const ScriptHostRow* rows, u32 count, void* context) {
  if (!holder) return ERR_FAILED;
  return holder->RegisterFunctions(rows, count, context, 0, ScriptCallObjectFunction) < 0 ? ERR_FAILED : 0;
}

i32 CScriptManager::RegisterFunction(CScriptBase* holder, const char* signature, const char* name, void* context,
                                     ScriptHostMember member, u32 typeWord) {
  if (!holder) return ERR_FAILED;
  // Differs from RegisterObjectFunction in the trampoline, which must suit the kind of object
  // behind the context and member.
  return holder->RegisterFunction(name, signature, context, member, 0, ScriptCallManagerFunction,
                                  ScriptTypeWordWithCount(typeWord)) < 0
             ? ERR_FAILED
             : 0;
}

// ---- Calls --------------------------------------------------------------------------------------

u32 CScriptManager::AddScriptCall(CScriptBaseKest* holder, const char* name, bool keepExisting, bool persistent) {
  ScriptEntry* entry = EntryOf(holder);
  if (!entry || !name) return kNoScriptIndex;
  for (u32 i = 0; i < entry->count; ++i) {
    ScriptCallRecord* record = entry->records[i];
    if (!record || std::strcmp(record->name, name) != 0) continue;
    // The existing record keeps its call context and its persistent flag, whatever this caller
    // passed.
    if (keepExisting) return i;
    // The record is reused for a new call: everything the old call waited on goes.
    if (holder->StopFunction(name) < 0 || Services()->KillTimer(holder->m_nObjectIndex, i) < 0) return kNoScriptIndex;
    CCommandManager* commands = m_pSharedInfos && m_pSharedInfos->m_pSharedInfosEx
                                    ? m_pSharedInfos->m_pSharedInfosEx->m_pCommandManager
                                    : nullptr;
    if (commands && commands->ClearCommands(holder->m_nObjectIndex, 3, 0, i) < 0) return kNoScriptIndex;
    // Freed only after the timers and commands were cleared: they name the call by position i,
    // which the new record may take over, and a leftover would then act on the wrong call. If one
    // of those steps fails, the old record stays in place.
    FreeCallRecord(record);
    entry->records[i] = nullptr;
    DropPending(holder->m_nEntryIndex, i, false);
    break;
  }
  auto* record = static_cast<ScriptCallRecord*>(UTILS_CALLOC(1, sizeof(ScriptCallRecord)));
  if (!record || !(record->name = ScriptStrDup(name, 0))) {
    UTILS_FREE(record);
    return kNoScriptIndex;
  }
  record->callContext = holder->m_nCallContext;
  record->persistent = persistent ? 1 : 0;
  // Takes the first free position: with records A, null, C the new one gets index 1. Without a gap
  // the array grows by one, since moving existing records would invalidate the indices their calls
  // hold.
  for (u32 i = 0; i < entry->count; ++i) {
    if (!entry->records[i]) {
      entry->records[i] = record;
      return i;
    }
  }
  auto** grown = static_cast<ScriptCallRecord**>(UTILS_REALLOC(entry->records, (entry->count + 1) * sizeof(void*)));
  if (!grown) {
    FreeCallRecord(record);
    return kNoScriptIndex;
  }
  entry->records = grown;
  entry->records[entry->count] = record;
  return entry->count++;
}

i32 CScriptManager::RunCall(CScriptBaseKest* holder, const char* name, bool resume, ScriptWord* args, u32 typeWord,
                            bool continuing) {
  ScriptEntry* entry = EntryOf(holder);
  if (!entry || !name) return ERR_FAILED;
  // A run that waits is continued only by its pending resume, not by the event firing again.
  if (resume && !continuing && holder->IsFunctionRunning(name)) {
    // A suspended run counts as waiting only while its record exists. If ResetAll or ResetScript
    // forgot the records, the code goes on and continues the run under a new record.
    for (u32 i = 0; i < entry->count; ++i) {
      if (entry->records[i] && std::strcmp(entry->records[i]->name, name) == 0) return SCRIPT_SUSPEND;
    }
  }
  // resume doubles as keepExisting: a continued call keeps its index, which waiting host functions
  // may hold, while a fresh call first ends the old one of that name.
  const u32 index = AddScriptCall(holder, name, resume, false);
  if (index == kNoScriptIndex) return ERR_FAILED;
  const i32 status = holder->CallFunction(name, resume, index, args, typeWord);
  // The call may have released the holder (a host function ending the level).
  entry = EntryOf(holder);
  if (entry && index < entry->count && entry->records[index] && status != SCRIPT_SUSPEND &&
      !entry->records[index]->persistent) {
    FreeCallRecord(entry->records[index]);
    entry->records[index] = nullptr;
  }
  return status;
}

i32 CScriptManager::CallScriptFunction(CScriptBaseKest* holder, const char* name, bool resume, ScriptWord* args,
                                       u32 typeWord) {
  return RunCall(holder, name, resume, args, typeWord, false);
}

// Addresses the call by record position and skips RunCall's check for waiting runs. A missing
// record answers 0 rather than an error, so a completion that arrives after its call ended is
// ignored.
i32 CScriptManager::ResumeScriptCall(CScriptBaseKest* holder, u32 record, bool keepRecord, ScriptWord* args,
                                     u32 typeWord) {
  ScriptEntry* entry = EntryOf(holder);
  if (!entry || record >= entry->count || !entry->records[record]) return 0;
  const i32 status = holder->CallFunction(entry->records[record]->name, true, record, args, typeWord);
  entry = EntryOf(holder);
  if (entry && record < entry->count && entry->records[record] && status != SCRIPT_SUSPEND && !keepRecord &&
      !entry->records[record]->persistent) {
    FreeCallRecord(entry->records[record]);
    entry->records[record] = nullptr;
  }
  return status;
}

i32 CScriptManager::AddPendingResume(CScriptBaseKest* holder, u32 record) {
  if (!EntryOf(holder)) return ERR_FAILED;
  auto* grown = static_cast<PendingResume*>(UTILS_REALLOC(m_pPending, (m_nPending + 1) * sizeof(PendingResume)));
  if (!grown) return ERR_OUT_OF_MEMORY;
  m_pPending = grown;
  // Stores the entry's position instead of a holder pointer, which lets SaveToStream write the
  // item as it is. The record index is not checked here; Update checks it when the resume is due.
  m_pPending[m_nPending++] = PendingResume{holder->m_nEntryIndex, record, m_nNextPendingId++};
  return 0;
}

i32 CScriptManager::Update() {
  // Only the resumes queued before this frame: those queued while it runs wait for the next.
  const u32 count = m_nPending;
  if (count == 0) return 0;
  // Taken out while the resumes run: an Update from within one gets a list of its own.
  std::vector<u32> ids = std::move(m_updateIds);
  ids.clear();
  for (u32 i = 0; i < count; ++i) ids.push_back(m_pPending[i].id);
  for (u32 n = 0; n < count; ++n) {
    // Searches again by id because an earlier resume may have changed the queue. With ids 7, 8, 9,
    // if running 7 drops 8, then 8 is not found and is skipped, and 9 is found at position 0.
    u32 position = 0;
    while (position < m_nPending && m_pPending[position].id != ids[n]) ++position;
    if (position == m_nPending) continue;  // dropped by a call that ran meanwhile
    // A copy, because the removal below shifts the queue and a script that queues another resume
    // can reallocate it.
    const PendingResume resume = m_pPending[position];
    ScriptEntry* entry = resume.entry < m_nEntries ? m_ppEntries[resume.entry] : nullptr;
    // LoadFromStream checks the entry index against the count but not for an empty position, so a
    // loaded resume can end up here.
    if (!entry) {
      RemovePendingAt(position);
      continue;
    }
    CScriptBaseKest* holder = entry->holder;
    // The main script belongs to no object and counts as active. An object's inactive script
    // leaves its resume queued under the same id for the next frame.
    const bool active = holder->m_nObjectIndex == kNoScriptIndex || Services()->IsObjectScriptActive(holder->m_nObjectIndex);
    if (!active) continue;
    // Removed before the run, so that an Update from within it does not perform this resume twice,
    // and a new resume queued for the same record survives.
    RemovePendingAt(position);
    if (resume.record >= entry->count || !entry->records[resume.record]) continue;
    ScriptCallRecord* record = entry->records[resume.record];
    // RunCall may free the record along with its name, so the run works on a copy.
    char* name = ScriptStrDup(record->name, 0);
    if (!name) continue;
    const u32 saved = holder->m_nCallContext;
    // The script continues under the context its call was made in, not the holder's current one: a
    // stored 5 becomes 0x10000005 for this run.
    holder->m_nCallContext = record->callContext | SCRIPT_CONTEXT_RESUMED;
    RunCall(holder, name, true, nullptr, 0, true);
    if (EntryOf(holder)) holder->m_nCallContext = saved;
    UTILS_FREE(name);
  }
  // Hands the buffer back with its capacity, replacing the one a nested Update may have left.
  m_updateIds = std::move(ids);
  return 0;
}

// ---- Entry functions ------------------------------------------------------------------------------

i32 CScriptManager::RunEntryFunction(const char* name) {
  if (!m_pMainScript || !m_pMainScript->HasFunction(name)) return ERR_FAILED;
  // Runs with resume set, so firing the same event while its earlier run waits does not start it a
  // second time. Statuses that ScriptFailed does not count as failures become 0.
  return ScriptFailed(CallScriptFunction(m_pMainScript, name, true, nullptr, 0)) ? ERR_FAILED : 0;
}

i32 CScriptManager::OnMain() {
  const i32 status = RunEntryFunction("main");
  if (status < 0) return status;
  // Asked after the run, so that a level change requested by the main function itself is seen and
  // the world state is left alone.
  if (Services()->GetRequestedLevel() == -1) Services()->SetWorldState(0);
  return 0;
}

i32 CScriptManager::OnStart() { return RunEntryFunction("OnStart"); }
i32 CScriptManager::OnEnableTutorial() { return RunEntryFunction("OnEnableTutorial"); }
i32 CScriptManager::OnDisableTutorial() { return RunEntryFunction("OnDisableTutorial"); }
