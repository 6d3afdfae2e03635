// CObjectsLevelExploration: the painted scenes in which the player looks for items (type 513).
// Everything playable belongs to the game object and the scene's script; the class adds the
// flashlight, which the script switches on and off with "setObjectExtraRender" "flashlight" and
// which the level then updates and draws over its items. A scene never finishes by itself:
// it refuses "setObjectParameters" and every `_waitForEvent` name of its own, "finished"
// included, and ends when its script changes the level.
#pragma once

#include "Objects/ObjectsLevel.h"

class CObjectsLevelExploration : public CObjectsLevel {
 public:
  CObjectsLevelExploration(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelExploration() override;

  // The level's update and drawing, then the flashlight's while this level shows it.
  void Update() override;
  void Draw() override;

  // "abuse" as every level; "flashlight" = "on" / "off" shows or hides the flashlight over the
  // level (another value leaves it), each resetting it: SCRIPT_DONE. Other keys:
  // SCRIPT_DONE_NOVALUE.
  i32 OnExtraRender(const char* key, const char* value) override;
};
