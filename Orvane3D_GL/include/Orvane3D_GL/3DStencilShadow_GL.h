// C3DStencilShadow_GL: the stencil shadow of one caster with OpenGL immediate mode. The base
// builds the caster's world-space side and cap triangles; Draw counts the volume into a freshly
// cleared stencil buffer (up for the faces of one winding that pass the depth test, down for
// the other) and then lays one black quad of alpha 1 - A/255 (A the shadow colour's alpha) over
// the virtual screen wherever the count is not zero. Each caster darkens its own area: two
// overlapping shadows darken twice.
#pragma once

#include "Orvane3D/3DStencilShadow.h"

class C3DStencilShadow_GL : public C3DStencilShadow {
 public:
  using C3DStencilShadow::C3DStencilShadow;

  // Draws the shadow of caster `index`. Nothing, and no state changed, for a caster without
  // side triangles (or beyond the caster count). Leaves the stencil test and blending off, the
  // depth test on with LESS and writes, the projection at the screen transform (the 3D one
  // after the wire view of m_bShowConstruct), and face culling as the volume passes left it.
  void Draw(u32 index) override;

 private:
  void DrawTriangles(const f32* list, u32 count);
};
