// C3DStencilShadowNULL: the headless renderer's stencil shadow: Draw counts the vertices of the
// record's side and cap lists into the device block instead of drawing them.
#pragma once

#include "Orvane3D/3DStencilShadow.h"

class C3DStencilShadowNULL : public C3DStencilShadow {
 public:
  using C3DStencilShadow::C3DStencilShadow;

  // Adds the record's side and cap counts to the device block; nothing for an index out of
  // range.
  void Draw(u32 index) override;
};
