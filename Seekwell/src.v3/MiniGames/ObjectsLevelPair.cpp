// CObjectsLevelPair: the requests of a level without a game.
#include "MiniGames/ObjectsLevelPair.h"

#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsString.h"

CObjectsLevelPair::CObjectsLevelPair(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 519;
}

CObjectsLevelPair::~CObjectsLevelPair() = default;

// "reset" completes at once with 0, as there is nothing to deal. Any other event gives ERR_FAILED,
// and the handle is not kept.
i32 CObjectsLevelPair::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  return UtilsStrEqualA(event, "reset") == 0 ? 0 : ERR_FAILED;
}

i32 CObjectsLevelPair::LoadEventsFromParam(const char* key, const char* value) {
  (void)key, (void)value;
  // No key is looked at or stored, so a script can send its settings without an error.
  return SCRIPT_DONE;
}
