// CLoading: the loading screen. While the game builds itself and while a level's models load,
// the progress bar draws it under the bar: the loading picture ("LOADING_TEXTURE_PATH" of
// section "LOADING", whose file name carries its design size, "textures/loading_1024x768.png"),
// fitted to the screen, over a full-screen background in the colour of the picture's first
// pixel, so that the borders the fit leaves blend with the picture. The world creates one in its
// Load sequence and registers it, so that it follows changes of resolution. Nothing is saved.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;

class CLoading : public CWorldElement {
 public:
  explicit CLoading(CSharedInfos* sharedInfos);
  ~CLoading() override;

  // Builds both quads, loads the picture and reads its design size from its name. 0, or
  // ERR_FAILED (no quad, no picture, or a name without a size).
  i32 Load() override;
  // Releases both quads. 0.
  i32 Release() override;
  // Fits the picture to the current screen and spreads the background over it. 0.
  i32 Resize() override;
  // The background, then the picture.
  void Draw() override;

  i32 m_nDesignWidth = -1;
  i32 m_nDesignHeight = -1;
  C3DObject* m_pBackground = nullptr;
  C3DObject* m_pImage = nullptr;
};
