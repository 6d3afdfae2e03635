// CObjectsBase: the object's message queue. Scripts of other objects post messages through
// the script manager's "sendObjectMessage"; the object hands each one to its script's
// "OnReceiveMessage" during its next Update, in the order they were posted.
#include "Objects/ObjectsBase.h"

#include "OrvaneUtils/UtilsMemory.h"

namespace {

// "OnReceiveMessage"(text, wParam, lParam) with an int result.
constexpr u32 MESSAGE_TYPE_WORD = 0x40001141;

void FreeMessage(ObjectMessage* message) {
  UTILS_FREE(message->m_szText);
  UTILS_FREE(message);
}

}  // namespace

i32 CObjectsBase::PostObjectMessage(char* text, u32 wParam, u32 lParam) {
  auto* message = static_cast<ObjectMessage*>(UTILS_ALLOC(sizeof(ObjectMessage)));
  if (message) {
    *message = ObjectMessage{text, wParam, lParam};
    if (m_listMessages.AddTail(message, false) == 0) return 0;
    UTILS_FREE(message);
  }
  // A message that cannot be queued is lost: the sender learns it, the queue stays as it was.
  UTILS_FREE(text);
  m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
  return ERR_OUT_OF_MEMORY;
}

i32 CObjectsBase::DispatchObjectMessages() {
  // Only the messages queued before this pass: what the handlers post meanwhile (also to this
  // very object) waits for the next Update. Each message leaves the queue before its handler
  // runs, so a handler that posts or clears messages never meets a half-walked queue.
  const u32 queued = m_listMessages.GetCount();
  for (u32 n = 0; n < queued; ++n) {
    auto* message = static_cast<ObjectMessage*>(m_listMessages.GetFirst());
    if (!message) break;
    m_listMessages.RemoveCurrent();
    ScriptWord args[4] = {0, ScriptWordFromString(message->m_szText), message->m_nWParam, message->m_nLParam};
    // A handler that fails, waits or does not exist changes nothing here.
    CallScriptFunction(ScriptEventTable[SCRIPT_EVENT_RECEIVE_MESSAGE].name,
                       ScriptEventTable[SCRIPT_EVENT_RECEIVE_MESSAGE].context, 1, args, MESSAGE_TYPE_WORD);
    FreeMessage(message);
  }
  return 0;
}

void CObjectsBase::ClearObjectMessages() {
  for (void* item = m_listMessages.GetFirst(); item; item = m_listMessages.GetNext()) {
    FreeMessage(static_cast<ObjectMessage*>(item));
  }
  m_listMessages.RemoveAll();
}
