// CObjectsLevelMemory: the memory level (type 518), a level kind with a class of its own but no game:
// its script runs and its items behave as any game object's, it keeps no state of its own and
// never finishes. A script may configure it and deal it without error; a script that waits
// for "finished" waits until the level is left.
#pragma once

#include "Objects/ObjectsLevel.h"

class CObjectsLevelMemory : public CObjectsLevel {
 public:
  CObjectsLevelMemory(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelMemory() override;

  // "reset" deals nothing and completes at once (0); other names are not handled (ERR_FAILED),
  // so "finished" suspends the script for good.
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  // Every key and value is accepted and changes nothing: SCRIPT_DONE.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
};
