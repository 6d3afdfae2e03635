// The level objects of the construction, one class per type id of the object factory. The
// puzzles are built class by class; until then each is the level base under its final name and
// type id, so that a construction naming any of them loads.
#pragma once

#include "Objects/ObjectsLevel.h"
#include "Objects/ObjectsLevelExploration.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
#include "MiniGames/ObjectsLevelMatch3.h"
#include "MiniGames/ObjectsLevelMemory.h"
#include "MiniGames/ObjectsLevelPair.h"
#include "MiniGames/ObjectsLevelShoot.h"
#include "MiniGames/ObjectsLevelSliding.h"
#include "MiniGames/ObjectsLevelSwitch.h"

// The puzzle of loose tiles put back in place (type 520).
class CObjectsLevelPuzzle : public CObjectsLevel {
 public:
  CObjectsLevelPuzzle(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 520;
  }
};

// The wheels (type 522).
class CObjectsLevelWheels : public CObjectsLevel {
 public:
  CObjectsLevelWheels(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 522;
  }
};

// The wheel stack (type 523).
class CObjectsLevelWheelStack : public CObjectsLevel {
 public:
  CObjectsLevelWheelStack(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 523;
  }
};

// The tubing (the wheel stack's game under another id) (type 525).
class CObjectsLevelTubing : public CObjectsLevel {
 public:
  CObjectsLevelTubing(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 525;
  }
};
