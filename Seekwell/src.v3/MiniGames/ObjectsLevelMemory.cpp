// CObjectsLevelMemory: the requests of a level without a game.
#include "MiniGames/ObjectsLevelMemory.h"

#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsString.h"

CObjectsLevelMemory::CObjectsLevelMemory(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 518;
}

CObjectsLevelMemory::~CObjectsLevelMemory() = default;

// UtilsStrEqualA gives 0 for equal names, hence the comparison with 0. The handle is not kept, so
// nothing here could resume a waiting script later.
i32 CObjectsLevelMemory::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  return UtilsStrEqualA(event, "reset") == 0 ? 0 : ERR_FAILED;
}

i32 CObjectsLevelMemory::LoadEventsFromParam(const char* key, const char* value) {
  (void)key, (void)value;
  // Reporting success for every key lets a script's settings pass without stopping it.
  return SCRIPT_DONE;
}
