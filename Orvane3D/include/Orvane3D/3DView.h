// C3DView: the camera and viewport object of an engine. It keeps the four matrices of the world
// data up to date: the 3D projection and view matrices for scene objects, and the screen
// projection for objects placed in virtual screen pixels (y downwards). It also handles the
// screen orientation: 1 upright, 2 turned half a turn, 3 and 4 turned a quarter turn. Renderer
// back ends derive from it and send the matrices, viewport, scissor and gamma ramp to their
// device; the base computes every matrix and records the last viewport and scissor asked for.
//
// Invariant: m_bSwapped tells whether the width and height in the world data are currently
// exchanged for a quarter-turn orientation (the virtual size by SetOrientation, the real size by
// SetOrientationAngle).
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class C3DView : public CRootObject {
 public:
  explicit C3DView(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

  // 3: m_matView = the inverse of m_matCamera, through the world's math object: 0 when the
  // math object gives the matrix, ERR_FAILED when it gives none.
  virtual i32 UpdateView();
  // 4 / 5: back ends send m_matProjection and m_matView / m_matProjectionScreen and
  // m_matViewScreen to the device.
  virtual void ApplyViewTransform() {}
  virtual void ApplyScreenTransform() {}
  // 6: back ends apply the gamma settings of the world data; 0.
  virtual i32 SetGammaRamp() { return 0; }
  // 7: the same computation as UpdateView; 0.
  virtual i32 RefreshView();
  // 8: m_fAspectRatio = virtual width / height; m_matProjection = the left-handed perspective
  // of the world's field of view, near and far, turned by the orientation angle;
  // m_matProjectionScreen maps virtual pixels (x right, y down) onto -1..1, turned likewise.
  // Then ApplyViewTransform. 0.
  virtual i32 UpdateProjection();
  // 9: stores the orientation, exchanges the virtual width and height when it turns between
  // upright and a quarter turn (values other than 1 to 4 change no size), UpdateProjection,
  // then the viewport over the virtual size. The viewport's result.
  virtual i32 SetOrientation(u32 orientation);
  // 10: stores the orientation and its angle (1: 0, 2: pi, 3: -pi/2, 4: pi/2; other values keep
  // the angle), exchanges the real width and height as SetOrientation does the virtual ones,
  // then UpdateProjection. The angle in radians.
  virtual f32 SetOrientationAngle(u32 orientation);
  // 11: the viewport over the real size; 0.
  virtual i32 ResetViewport();
  // 12: back ends set the device viewport; the base records it. 0.
  virtual i32 SetViewport(u32 x, u32 y, u32 width, u32 height);
  // The viewport over the virtual screen's picture in the client area: from m_nPictureLeft,
  // m_nPictureTop, floor(virtual size x factor). 0.
  i32 FitViewportToPicture();
  // 13 / 14: back ends switch the scissor test off / set its rectangle and switch it on; the
  // base records it. 0.
  virtual i32 DisableScissor();
  virtual i32 SetScissor(u32 x, u32 y, u32 width, u32 height);
  // The scissor over a rectangle of the virtual screen ({left, top, right, bottom}, in the units
  // screen objects are placed in): its corners through the screen view and projection onto the
  // viewport, the pixels whose centres lie within them, kept inside the viewport and inside the
  // scissor already on. A rectangle that covers no pixel gives an empty scissor (nothing is
  // drawn). 0, or ERR_FAILED (scissor unchanged) without the world's math object or with a
  // corner the projection cannot place.
  i32 SetScissorOnScreen(const f32 rect[4]);

  CSharedInfos* m_pSharedInfos;
  u32 m_nOrientation = 1;
  f32 m_fAngle = 0.0f;
  u8 m_bSwapped = 0;
  u32 m_anViewport[4] = {0, 0, 0, 0};  // x, y, width, height last asked for
  u32 m_anScissor[4] = {0, 0, 0, 0};
  u8 m_bScissor = 0;

 private:
  // Exchanges *width and *height when the orientation turns between upright and a quarter turn.
  void SwapForOrientation(u32 orientation, u16* width, u16* height);
};
