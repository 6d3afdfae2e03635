// CProgressBar: how far a load has come. Three textured quads over the loading screen: a back
// plate, a fill uncovered from the left in proportion to the progress, and a front plate.
// Settings: section "PROGRESS_BAR" of the application parameters (centre and size in design
// units, the three pictures). The world creates one as the last step of its Load sequence and
// registers it; it sets the range before each series of load steps and steps it after each, and
// while a load runs the world's frame draws the bar (over the loading screen) instead of the
// game. Nothing is saved.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class CLoading;

class CProgressBar : public CWorldElement {
 public:
  explicit CProgressBar(CSharedInfos* sharedInfos);
  ~CProgressBar() override;

  // Reads the settings, builds the three quads and loads their pictures. 0 or ERR_FAILED.
  i32 Load() override;
  // Releases the quads. 0.
  i32 Release() override;
  // Places the quads for the current screen. 0.
  i32 Resize() override;
  // The loading screen, then the three quads.
  void Draw() override;

  // A fresh range: position 0, step and total; a total of 0 leaves the bar as it was.
  void SetRange(u32 step, u32 total);
  // One step, never beyond the total; the fill follows.
  void Step();
  // The fill quad for the current position.
  void UpdateFill();

  // The loading screen drawn under the bar (the world's; may be null).
  CLoading* m_pLoading = nullptr;
  C3DObject* m_pObject = nullptr;
  f32 m_fPosX = 512.0f, m_fPosY = 650.0f;
  f32 m_fWidth = 256.0f, m_fHeight = 80.0f;
  u32 m_nPosition = 0;
  u32 m_nStep = 0;
  u32 m_nTotal = 1;

 private:
  // {left, top, right, bottom} of the bar on the screen.
  void Bounds(f32* rect) const;
};
