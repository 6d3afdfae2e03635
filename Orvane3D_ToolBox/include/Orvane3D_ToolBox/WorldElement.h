// CWorldElement: the interface of the world's parts that load, update and draw every frame and
// take pointer input (overlays, managers, the screenshot, the mouse cursor, particles). The
// world drives them only through these operations. Pointer coordinates are in the virtual
// screen; an event a part does not handle answers ERR_FAILED.
#pragma once

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class CWorldElement : public CRootObject {
 public:
  explicit CWorldElement(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

  virtual i32 Load() { return 0; }
  virtual i32 Release() { return 0; }
  virtual i32 Resize() { return 0; }
  virtual i32 Reserved() { return 0; }
  virtual void Update() {}
  virtual void Draw() {}
  // flag: 0 for events that come from the mouse.
  virtual i32 OnPointerDown(f32 /*x*/, f32 /*y*/, u8 /*flag*/) { return ERR_FAILED; }
  virtual i32 OnPointerMove(f32 /*x*/, f32 /*y*/, u8 /*flag*/) { return ERR_FAILED; }
  virtual i32 OnPointerUp(f32 /*x*/, f32 /*y*/, u8 /*flag*/) { return ERR_FAILED; }
  virtual i32 OnTwoPointMove(f32 /*x1*/, f32 /*y1*/, f32 /*x2*/, f32 /*y2*/) { return ERR_FAILED; }
  virtual i32 OnTwoPointUp(f32 /*x*/, f32 /*y*/, u8 /*flag*/) { return ERR_FAILED; }
  // step: +0.05 or -0.05 per wheel notch.
  virtual void OnZoom(f32 /*step*/) {}

  CSharedInfos* m_pSharedInfos;
};
