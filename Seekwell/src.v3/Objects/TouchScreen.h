// CTouchScreen: the touch feedback, a fading ring ("touch.png") where the player pressed on
// empty scene, for up to two points at once (the second comes from two-point gestures). The
// world reads the settings (section "TOUCH_SCREEN": "TOUCH_WIDTH", "TOUCH_COLOR_A/R/G/B",
// "TOUCH_TEXTURE_FILE_NAME"), creates, loads and registers one instance in its LoadWorld
// sequence, and updates and draws it just before the cursors, except while it is busy loading.
// The objects manager places the points. Both points share one ring object; each draws with
// its own alpha. Nothing of it is saved.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class CTouchScreen;

// One feedback point.
struct TouchPoint {
  u8 bActive;
  f32 fAlpha;  // 1 when placed, falling to 0
  f32 x, y, z;  // the pointer's coordinates, z = 0
};

// The world's touch feedback, or null (no game world, or before LoadWorld built it).
CTouchScreen* WorldTouchScreen(CSharedInfos* sharedInfos);

class CTouchScreen : public CWorldElement {
 public:
  explicit CTouchScreen(CSharedInfos* sharedInfos);
  ~CTouchScreen() override;

  using CWorldElement::Load;
  // Builds the ring (a square of half side halfSide, the image laid a quarter turn round),
  // loads its image named by (section, key), default "touch.png", and tints it (ARGB). 0, or
  // ERR_FAILED when the engine makes no object or the image is missing.
  virtual i32 Load(f32 halfSide, u32 tint, const wchar* section, const wchar* key);
  // Releases the ring. 0.
  i32 Release() override;
  // Fades the active points: each loses 0.075 of alpha per frame unit (about 0.44 s in all)
  // and goes inactive at 0.
  void Update() override;
  // Draws the ring at each active point, with that point's alpha.
  void Draw() override;

  // Places point 0 (index 0) or point 1 (any other index) at (x, y, 0) at full alpha.
  void AddTouchPoint(f32 x, f32 y, u8 index);

  C3DObject* m_pRing = nullptr;
  TouchPoint m_aPoints[2] = {};
};
