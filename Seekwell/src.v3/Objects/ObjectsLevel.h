// The level objects of the construction, one class per type id of the object factory. Their
// games are built class by class; until then each is the base object under its final name and
// type id, so that a construction naming any of them loads.
#pragma once

#include "ObjectsBase.h"

// The base of every level object (type 512: the factory makes none of its own).
class CObjectsLevel : public CObjectsBase {
 public:
  CObjectsLevel(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsBase(sharedInfos, objectIndex, constructId) {
    m_nType = 512;
  }
  // Every object offers the same script functions.
  i32 RegisterScriptFunctions() override { return CObjectsBase::RegisterScriptFunctions() < 0 ? ERR_FAILED : 0; }
};

// The exploration scene (type 513).
class CObjectsLevelExploration : public CObjectsLevel {
 public:
  CObjectsLevelExploration(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 513;
  }
};

// The jigsaw grid (type 514).
class CObjectsLevelJigsaw : public CObjectsLevel {
 public:
  CObjectsLevelJigsaw(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 514;
  }
};

// A level kind with no game of its own (type 515).
class CObjectsLevelShoot : public CObjectsLevel {
 public:
  CObjectsLevelShoot(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 515;
  }
};

// The sliding blocks (type 516).
class CObjectsLevelSliding : public CObjectsLevel {
 public:
  CObjectsLevelSliding(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 516;
  }
};

// The match-three level (type 517).
class CObjectsLevelMatch3 : public CObjectsLevel {
 public:
  CObjectsLevelMatch3(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 517;
  }
};

// A level kind with no game of its own (type 518).
class CObjectsLevelMemory : public CObjectsLevel {
 public:
  CObjectsLevelMemory(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 518;
  }
};

// A level kind with no game of its own (type 519).
class CObjectsLevelPair : public CObjectsLevel {
 public:
  CObjectsLevelPair(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 519;
  }
};

// The puzzle of loose tiles put back in place (type 520).
class CObjectsLevelPuzzle : public CObjectsLevel {
 public:
  CObjectsLevelPuzzle(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 520;
  }
};

// The switch grid (type 521).
class CObjectsLevelSwitch : public CObjectsLevel {
 public:
  CObjectsLevelSwitch(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 521;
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

// The maze (type 524).
class CObjectsLevelLabyrinthe : public CObjectsLevel {
 public:
  CObjectsLevelLabyrinthe(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsLevel(sharedInfos, objectIndex, constructId) {
    m_nType = 524;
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
