// The interface objects of the construction, one class per type id of the object factory.
// CObjectsInterface is their common base. The labels and the buttons have their own files.
#pragma once

#include "Objects/ObjectsBase.h"

// The base of every interface object (type 266: the factory makes none of its own). It narrows
// the results of the base operations to the two the objects manager expects (negative becomes
// ERR_FAILED, anything else 0) and records that the object has been laid out. Its classes
// inherit the other operations: a derived class overrides a slot only where it adds behaviour
// or where its result is narrowed while the game object's is not.
class CObjectsInterface : public CObjectsBase {
 public:
  CObjectsInterface(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsBase(sharedInfos, objectIndex, constructId) {
    m_nType = 266;
  }

  // The one result mapping of the interface objects: ERR_FAILED when negative, else 0. The
  // detailed code stays in the world's last error where the game object put it.
  static i32 MapResult(i32 result) { return result < 0 ? ERR_FAILED : 0; }

  i32 Load() override;
  i32 Release() override;
  // Lays the items out; on success the object is marked resized.
  i32 Resize() override;
  i32 RegisterScriptFunctions() override;
  // SCRIPT_DONE when the game object handled the request, else SCRIPT_DONE_NOVALUE: an interface
  // has no render switch of its own.
  i32 setObjectExtraRender(ScriptHostCall* call) override;
};

