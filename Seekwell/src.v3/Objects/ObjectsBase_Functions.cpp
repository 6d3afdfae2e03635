// CObjectsBase: the registration of the script functions on the object's holder. Every row of
// ObjectScriptFunctions.h is bound, in its order, to a small forwarder that calls the method of
// the same name through the object's virtual table. The bound rows form one constant table that
// every object registers, with itself as the context.
#include "Objects/ObjectsBase.h"

#include "Objects/ObjectScriptFunctions.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

namespace {

template <i32 (CObjectsBase::*Method)(ScriptHostCall*)>
i32 ForwardToObject(void* object, ScriptHostCall* call) {
  return (static_cast<CObjectsBase*>(object)->*Method)(call);
}

// The rows bound to their forwarders, row for row with kObjectScriptFunctions: both come from
// the same list.
#define SEEKWELL_OBJECT_SCRIPT_HOST(name, word, signature) {#name, &ForwardToObject<&CObjectsBase::name>, word},
constexpr ScriptHostRow kObjectHosts[] = {SEEKWELL_OBJECT_SCRIPT_FUNCTIONS(SEEKWELL_OBJECT_SCRIPT_HOST)};
#undef SEEKWELL_OBJECT_SCRIPT_HOST
static_assert(sizeof(kObjectHosts) / sizeof(kObjectHosts[0]) == OBJECT_SCRIPT_FUNCTION_COUNT);

}  // namespace

i32 CObjectsBase::RegisterScriptFunctions() {
  CScriptManager* scripts = m_pSharedInfos && m_pSharedInfos->m_pSharedInfosEx
                                ? m_pSharedInfos->m_pSharedInfosEx->m_pScriptManager
                                : nullptr;
  if (!scripts || !m_pScript) return ERR_FAILED;
  return scripts->RegisterObjectFunctions(m_pScript, kObjectHosts, OBJECT_SCRIPT_FUNCTION_COUNT, this);
}
