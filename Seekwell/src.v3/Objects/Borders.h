// CBorders: the bars outside the design screen. When the window's shape differs from the
// design's, the screen fit leaves strips beside (or above and below) the scene; a frame around
// the design screen, half a screen wide on each side, covers them in one colour (section
// "BORDERS": "BORDERS_COLOR_R/G/B", white by default). The frame lives in design units and
// follows the scene view, so it moves with the camera's zoom and pan and needs no change when
// the display mode changes. The world creates, loads and registers one instance in its
// LoadWorld sequence, updates it after the objects and draws it over them. Nothing is saved.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;

class CBorders : public CWorldElement {
 public:
  explicit CBorders(CSharedInfos* sharedInfos);
  ~CBorders() override;

  // Reads the colour and builds the frame. 0, or ERR_FAILED when the engine makes no object
  // or the world has no design size.
  i32 Load() override;
  // Releases the frame. 0.
  i32 Release() override;
  // The frame takes the scene view.
  void Update() override;
  void Draw() override;

  // The frame colour from the three keys, opaque: 0xFF000000 + R x 65536 + G x 256 + B.
  static u32 ReadColor(CSharedInfos* sharedInfos);

  C3DObject* m_pFrame = nullptr;
};
