// CFlashlight: darkens the whole screen except a soft-edged spot of light under the player's
// pointer (or, in the maze, the player's token). The screen stays dark until a press opens the
// spot quickly where it falls; while the button is held the spot follows the pointer (the
// objects manager passes it moves only then, and a move never opens a closed spot). Once the
// button is up and the pointer rests, the spot closes slowly into darkness. Settings: section
// "FLASHLIGHT" of the application parameters. The world creates and registers one instance in
// its LoadWorld sequence; the levels that use it update and draw it, and the objects manager
// passes it the pointer while the current level shows it. Nothing of it is saved.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class CFlashlight;

// The spot's states.
enum FlashlightState : u32 {
  FLASHLIGHT_OPENING = 0,
  FLASHLIGHT_OPEN = 1,
  FLASHLIGHT_CLOSING = 2,
  FLASHLIGHT_CLOSED = 3,
};

// The world's flashlight, or null (no game world, or before LoadWorld built it).
CFlashlight* WorldFlashlight(CSharedInfos* sharedInfos);

class CFlashlight : public CWorldElement {
 public:
  explicit CFlashlight(CSharedInfos* sharedInfos);
  ~CFlashlight() override;

  // Reads the settings, builds the light and shutter objects and loads the spot. 0 or
  // ERR_FAILED.
  i32 Load() override;
  // Releases both objects. 0.
  i32 Release() override;
  // The spot follows the light position; the shutter closes it by the openness.
  void Update() override;
  // The light, then the shutter.
  void Draw() override;
  // A press opens (or moves) the spot; ERR_FAILED always, so the event goes on to the level.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  // A move (with the button held) carries the spot and keeps it from closing; ERR_FAILED.
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  // Closed, dark, at the centre of the design screen.
  void Reset();

  C3DObject* m_pLight = nullptr;    // entry 0 the black frame, entry 1 the spot
  C3DObject* m_pShutter = nullptr;  // a black quad over the spot
  f32 m_fMoveRadius = 0.0f;
  f32 m_fRestDecay = 0.0f;          // per frame unit
  u32 m_nState = FLASHLIGHT_CLOSED;
  f32 m_fOpenness = 0.0f;
  f32 m_fActivity = 0.0f;
  f32 m_vPosition[3] = {0, 0, 0};
};
