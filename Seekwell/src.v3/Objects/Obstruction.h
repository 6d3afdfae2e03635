// CObstruction: the obstruction overlay, one textured screen quad ("obstruction.png") that game
// objects lay over an item's obstruction area. It does nothing on its own: an object's element
// pass moves the quad onto the area's rectangle with DrawAt and renders it itself, in the
// highlight pass (CObjectsBase::DrawElementObstruction). The world creates and loads one
// instance in its LoadWorld sequence and releases it at shutdown; it is not a registered world
// element and saves nothing. Settings: section "OBSTRUCTION" of the application parameters.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class CObstruction;

// The world's obstruction overlay, or null (no game world, or before LoadWorld built it).
CObstruction* WorldObstruction(CSharedInfos* sharedInfos);

class CObstruction : public CWorldElement {
 public:
  explicit CObstruction(CSharedInfos* sharedInfos);
  ~CObstruction() override;

  // Builds the quad over (0, 0) to the powers of two above the design size and loads its
  // texture ("OBSTRUCTION_TEXTURE_PATH", default "obstruction.png"). 0; ERR_FAILED when the
  // quad cannot be made or the texture is missing ("Missing file: %s" as the last error).
  i32 Load() override;
  // Releases the quad. 0.
  i32 Release() override;
  // Nothing: DrawAt places the quad anew each time it is used. 0.
  i32 Resize() override { return 0; }
  void Update() override {}
  void Draw() override {}
  // Moves the corners onto rect {left, top, right, bottom} (screen coordinates, z 0); a
  // rectangle given reversed mirrors the quad. Renders nothing. 0; ERR_FAILED without a quad
  // or a rectangle.
  virtual i32 DrawAt(const f32* rect);

  C3DObject* m_pObject = nullptr;  // the quad; the caller sets its matrix and renders it
};
