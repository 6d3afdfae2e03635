// C3DView_GL: the OpenGL side of the engine's view. It loads the projections the base computes
// into the OpenGL projection matrix and sets the viewport and the scissor rectangle. The view
// matrix is not loaded here: the engine's BeginScene puts it in the model-view matrix and the
// objects multiply (3D) or replace (screen) it.
#pragma once

#include "Orvane3D/3DView.h"

class C3DView_GL : public C3DView {
 public:
  using C3DView::C3DView;

  // m_matProjection / m_matProjectionScreen into the projection matrix; the matrix mode is
  // left at GL_PROJECTION.
  void ApplyViewTransform() override;
  void ApplyScreenTransform() override;
  // Records the viewport (base) and sets it. 0.
  i32 SetViewport(u32 x, u32 y, u32 width, u32 height) override;
  // Switches the scissor test off. 0.
  i32 DisableScissor() override;
  // The rectangle in frame-buffer pixels with y from the top (as on the other renderer), turned
  // into OpenGL's bottom-up rows with the real (frame-buffer) height; the test switched on. 0.
  i32 SetScissor(u32 x, u32 y, u32 width, u32 height) override;
};
