// C3DView: the camera and viewport object of an engine. It keeps the projection and view
// matrices of the world data up to date; renderer back ends derive from it and send the
// matrices, viewport, scissor and gamma ramp to their device.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class C3DView : public CRootObject {
 public:
  explicit C3DView(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

  // m_matView = inverse of m_matCamera.
  virtual i32 UpdateView();
  // Back ends apply the gamma settings of the world data.
  virtual i32 SetGammaRamp() { return 0; }
  // The same computation as UpdateView.
  virtual i32 RefreshView();
  // Stores the orientation (1 upright, 2 half turn, 3 and 4 quarter turns) and returns the
  // rotation angle in radians.
  virtual f32 SetOrientationAngle(u32 orientation);
  // Back ends set the device viewport.
  virtual i32 SetViewport(u32 x, u32 y, u32 width, u32 height);

  CSharedInfos* m_pSharedInfos;
  u32 m_nOrientation = 1;
  u32 m_anViewport[4] = {0, 0, 0, 0};
};
