// CObjectsLevelTubing: the tubing (type 525), the wheel stack's game under its own type id (see
// CObjectsLevelWheelStack).
#pragma once

#include "MiniGames/ObjectsLevelWheelStack.h"

class CObjectsLevelTubing : public CObjectsLevelWheelStack {
 public:
  CObjectsLevelTubing(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevelWheelStack(sharedInfos, objectIndex, constructId) {
    m_nType = 525;
  }
};
