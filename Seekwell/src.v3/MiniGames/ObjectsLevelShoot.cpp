// CObjectsLevelShoot: the requests of a level without a game.
#include "MiniGames/ObjectsLevelShoot.h"

#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsString.h"

// Gives a plain level the type 515 and answers its requests without doing any work: "reset"
// returns 0, other events return ERR_FAILED, and every setting key is accepted without being read.
CObjectsLevelShoot::CObjectsLevelShoot(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 515;
}

CObjectsLevelShoot::~CObjectsLevelShoot() = default;

i32 CObjectsLevelShoot::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  return UtilsStrEqualA(event, "reset") == 0 ? 0 : ERR_FAILED;
}

i32 CObjectsLevelShoot::LoadEventsFromParam(const char* key, const char* value) {
  (void)key, (void)value;
  return SCRIPT_DONE;
}
