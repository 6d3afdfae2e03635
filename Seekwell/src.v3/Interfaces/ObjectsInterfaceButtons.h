// CObjectsInterfaceButtons (type 265): a free set of interface buttons that a level construction
// places. The object's script drives them entirely: clicks, waits and fades are the game
// object's. It has no data and no parameter keys of its own ("setObjectParameters" answers
// ERR_FAILED for every key, "getObjectParameters" for every query).
#pragma once

#include "Interfaces/ObjectsInterface.h"

class CObjectsInterfaceButtons : public CObjectsInterface {
 public:
  CObjectsInterfaceButtons(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 265;
  }

  // The game object's operations with their results narrowed (ERR_FAILED or 0).
  i32 OnSkip() override;
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) override;
  i32 SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
};
