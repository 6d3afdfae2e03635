// C3DEngine: the renderer module. The world creates the selected renderer through the module
// registry, loads it on the window and calls it around each frame; back ends derive from it.
#pragma once

#include "OrvaneUtils/RegisterModules.h"

class C3DView;

class C3DEngine : public CModuleObject {
 public:
  explicit C3DEngine(CSharedInfos* sharedInfos) : CModuleObject(sharedInfos) {}
  ~C3DEngine() override;

  // Creates the view; back ends also open their device on the window.
  i32 Load(HWND__* window) override;
  // Deletes the view.
  i32 Release() override;
  // Applies the light settings of the world data: which = 0 or 1, or -1 for both.
  virtual i32 LightingInit(i32 which) { (void)which; return 0; }
  virtual i32 PointSpriteInit() { return 0; }
  virtual i32 FogingInit() { return 0; }
  // Begins a frame (clears it); a failure means nothing is drawn this frame.
  virtual i32 BeginScene() { return 0; }
  // Ends and presents the frame.
  virtual i32 EndScene() { return 0; }

  C3DView* m_pView = nullptr;
};
