// C3DViewNULL: the headless renderer's view: it counts the transforms sent to the device in the
// device block; the base computes the matrices and records viewport and scissor.
#pragma once

#include "Orvane3D/3DView.h"

class C3DViewNULL : public C3DView {
 public:
  using C3DView::C3DView;

  void ApplyViewTransform() override;
  void ApplyScreenTransform() override;
};
