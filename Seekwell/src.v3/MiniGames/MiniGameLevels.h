// The level objects of the construction, one class per type id of the object factory. The
// puzzles are built class by class; until then each is the level base under its final name and
// type id, so that a construction naming any of them loads.
#pragma once

#include "Objects/ObjectsLevel.h"
#include "Objects/ObjectsLevelExploration.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelMatch3.h"
#include "MiniGames/ObjectsLevelMemory.h"
#include "MiniGames/ObjectsLevelPair.h"
#include "MiniGames/ObjectsLevelPuzzle.h"
#include "MiniGames/ObjectsLevelShoot.h"
#include "MiniGames/ObjectsLevelSliding.h"
#include "MiniGames/ObjectsLevelSwitch.h"
#include "MiniGames/ObjectsLevelTubing.h"
#include "MiniGames/ObjectsLevelWheelStack.h"
#include "MiniGames/ObjectsLevelWheels.h"

// The maze (type 524).
class CObjectsLevelLabyrinthe : public CObjectsLevel {
 public:
  CObjectsLevelLabyrinthe(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 524;
  }
};
