// C3DViewDX90: the Direct3D 9 side of the engine's view. It hands the projections and view
// matrices the base computes to the device and to the engine's shader matrices, sets the
// viewport and the scissor rectangle (back-buffer pixels, origin at the top left) and builds the
// device gamma ramp from the brightness settings.
#pragma once

#include "Orvane3D/3DView.h"
#include "OrvanePlatform/D3D9.h"

class C3DEngineDX90;

class C3DViewDX90 : public C3DView {
 public:
  using C3DView::C3DView;

  // D3DTS_PROJECTION and D3DTS_VIEW from m_matProjection and m_matView / the screen matrices,
  // and the same two matrices to the engine's shader matrices.
  void ApplyViewTransform() override;
  void ApplyScreenTransform() override;
  // Builds m_gammaRamp from m_nGammaInitial and the per-channel corrections and sets it on the
  // device. A brightness sum below 1 counts as 1 and above 255 as 255; each entry is kept
  // within 0..65535. 0.
  i32 SetGammaRamp() override;
  // Records the viewport (base) and sets it with the full depth range 0..1. 0.
  i32 SetViewport(u32 x, u32 y, u32 width, u32 height) override;
  // Switches the scissor test off / sets the rectangle (x, y)-(x + width, y + height) and
  // switches the test on. 0.
  i32 DisableScissor() override;
  i32 SetScissor(u32 x, u32 y, u32 width, u32 height) override;

  // Entry i of one channel for brightness sum v (kept within 1..255).
  static u16 GammaEntry(u32 i, i32 brightness);

  D3DGAMMARAMP m_gammaRamp = {};

 private:
  C3DEngineDX90* Engine();
  void ApplyTransform(const f32* projection, const f32* view);
  C3DEngineDX90* m_pEngine = nullptr;
};
