// The level objects of the construction, one class per type id of the object factory.
#pragma once

#include "Objects/ObjectsLevel.h"
#include "Objects/ObjectsLevelExploration.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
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
