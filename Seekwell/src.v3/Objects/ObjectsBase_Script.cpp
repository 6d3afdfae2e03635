// CObjectsBase: the script events and calls of an object. Every call into the object's script
// holder goes through the script manager with the holder's call context set to the caller's
// word for the length of the call; the previous word is back when the call returns, whether
// it ended, failed or suspended, so that a host function or a call record made during the call
// sees the context of the event or record that runs.
#include "Objects/ObjectsBase.h"

#include "Script/ScriptBaseKest.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"
#include "Managers/TimerManager.h"

const ScriptEventRow ScriptEventTable[SCRIPT_EVENT_COUNT] = {
    {"OnDepedencies", 0x00000004},     // the name the game data uses
    {"OnStart", 0x0FFFFFFF},
    {"OnRun", 0x1FFFFFDF},
    {"OnFocus", 0x0FFFFFDF},
    {"OnShow", 0x0FFFFFDF},
    {"OnHide", 0x0FFFFFDF},
    {"OnReceiveMessage", 0x0FFFFFDF},
};

namespace {

CScriptManager* ScriptManagerOf(CSharedInfos* shared) {
  return shared && shared->m_pSharedInfosEx ? shared->m_pSharedInfosEx->m_pScriptManager : nullptr;
}

// Sets the holder's call context for one call and puts the previous word back afterwards. A
// call may release the object's holder (a host function ending the level): the word is then
// written back only while the object still holds the same holder.
class CallContextScope {
 public:
  CallContextScope(CScriptBaseKest* const* slot, u32 context) : m_slot(slot), m_holder(*slot) {
    m_saved = m_holder->m_nCallContext;
    m_holder->m_nCallContext = context;
  }
  ~CallContextScope() {
    if (*m_slot == m_holder) m_holder->m_nCallContext = m_saved;
  }
  CallContextScope(const CallContextScope&) = delete;
  CallContextScope& operator=(const CallContextScope&) = delete;

 private:
  CScriptBaseKest* const* m_slot;
  CScriptBaseKest* m_holder;
  u32 m_saved;
};

}  // namespace

i32 CObjectsBase::StopScripts() {
  ClearWaiters();
  ClearTutoSteps();
  if (AllocWaiterArrays() < 0) return ERR_FAILED;
  if (CTimerManager* timers = WorldTimerManager(m_pSharedInfos)) {
    if (timers->KillObjectTimers(m_nIndex) < 0) return ERR_FAILED;
  }
  CScriptManager* manager = ScriptManagerOf(m_pSharedInfos);
  if (!manager || !m_pScript) return 0;  // no holder: nothing runs
  return manager->StopScript(m_pScript) < 0 ? ERR_FAILED : 0;
}

i32 CObjectsBase::ResetScript() {
  if (!m_pScript) return 0;
  return m_pScript->Reset() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsBase::LoadReleaseScripts(u32 chapter, u8 force) {
  return LoadReleaseParam(static_cast<i32>(chapter), force != 0) < 0 ? ERR_FAILED : 0;
}

i32 CObjectsBase::RunScriptEvent(u32 event) {
  CScriptManager* manager = ScriptManagerOf(m_pSharedInfos);
  if (event >= SCRIPT_EVENT_COUNT || !manager || !m_pScript) return ERR_FAILED;
  const ScriptEventRow& row = ScriptEventTable[event];
  // A script without a handler for the event simply does not react to it: that is no failure,
  // so an object whose script has no "OnStart" still starts and runs.
  if (!m_pScript->HasFunction(row.name)) return 0;
  CallContextScope scope(&m_pScript, row.context);
  return manager->CallScriptFunction(m_pScript, row.name, true, nullptr, 0);
}

i32 CObjectsBase::ResumeScriptCall(u32 record, u32 context, u8 keepRecord, ScriptWord* args, u32 typeWord) {
  CScriptManager* manager = ScriptManagerOf(m_pSharedInfos);
  if (!manager || !m_pScript) return ERR_FAILED;
  CallContextScope scope(&m_pScript, context);
  return manager->ResumeScriptCall(m_pScript, record, keepRecord != 0, args, typeWord);
}

i32 CObjectsBase::CallScriptFunction(const char* name, u32 context, u8 resume, ScriptWord* args, u32 typeWord) {
  CScriptManager* manager = ScriptManagerOf(m_pSharedInfos);
  if (!manager || !m_pScript || !name) return ERR_FAILED;
  CallContextScope scope(&m_pScript, context);
  return manager->CallScriptFunction(m_pScript, name, resume != 0, args, typeWord);
}
