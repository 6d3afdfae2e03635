// CObjectsBase: the registration of the script functions on the object's holder. Every row of
// ObjectScriptFunctions.h is bound, in its order, to a small forwarder that calls the method of
// the same name through the object's virtual table.
#include "Objects/ObjectsBase.h"

#include "Objects/ObjectScriptFunctions.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

namespace {

template <i32 (CObjectsBase::*Method)(ScriptHostCall*)>
i32 ForwardToObject(void* object, ScriptHostCall* call) {
  return (static_cast<CObjectsBase*>(object)->*Method)(call);
}

// The forwarders, row for row with kObjectScriptFunctions: both come from the same list.
#define SEEKWELL_OBJECT_SCRIPT_MEMBER(name, word, signature) &ForwardToObject<&CObjectsBase::name>,
constexpr ScriptHostMember kForwarders[] = {SEEKWELL_OBJECT_SCRIPT_FUNCTIONS(SEEKWELL_OBJECT_SCRIPT_MEMBER)};
#undef SEEKWELL_OBJECT_SCRIPT_MEMBER
static_assert(sizeof(kForwarders) / sizeof(kForwarders[0]) == OBJECT_SCRIPT_FUNCTION_COUNT);

}  // namespace

i32 CObjectsBase::RegisterScriptFunctions() {
  CScriptManager* scripts = m_pSharedInfos && m_pSharedInfos->m_pSharedInfosEx
                                ? m_pSharedInfos->m_pSharedInfosEx->m_pScriptManager
                                : nullptr;
  if (!scripts || !m_pScript) return ERR_FAILED;
  for (u32 i = 0; i < OBJECT_SCRIPT_FUNCTION_COUNT; ++i) {
    const ObjectScriptFunctionRow& row = kObjectScriptFunctions[i];
    if (scripts->RegisterObjectFunction(m_pScript, row.signature, row.name, this, kForwarders[i], row.typeWord) < 0) {
      return ERR_FAILED;
    }
  }
  return 0;
}
