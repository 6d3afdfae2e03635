// C3DStencilShadowDX90: the stencil shadow of each caster through the device. The base builds
// the caster's world-space side and cap triangles; Draw clears the stencil, counts the volume
// into it (up for the front faces, down for the back faces, sides and caps both times, depth
// test on, nothing written to colour or depth) and then multiplies the frame by the shadow
// colour with one quad over the back buffer wherever the count is not zero. Clearing per caster
// keeps each shadow to one darkening: overlapping casters darken twice, never more.
//
// The quad lives in a managed vertex buffer of four pre-transformed vertices covering the back
// buffer; it is rewritten when the back buffer's size changes.
#pragma once

#include "Orvane3D/3DStencilShadow.h"

struct IDirect3DDevice9;
struct IDirect3DVertexBuffer9;

class C3DStencilShadowDX90 : public C3DStencilShadow {
 public:
  using C3DStencilShadow::C3DStencilShadow;
  // Releases the quad buffer.
  ~C3DStencilShadowDX90() override;

  // The base's records and parameters (its failure gives ERR_FAILED), then the quad buffer.
  // 0; ERR_FAILED when the buffer cannot be made or filled (no buffer then).
  i32 Init(u32 casterCount, u32 shadowColor) override;
  // The quad buffer released, then the base's lists freed. 0.
  i32 Release() override;
  // Draws the shadow of caster `index`: nothing, and no state changed, for an index beyond the
  // caster count, a caster without side triangles or a shadow without its quad buffer. Leaves
  // blending and the stencil test off, depth writes on, colour writes on, blend factors source
  // alpha / inverse source alpha, cull mode counter-clockwise; with m_bShowConstruct the
  // volume's edges are then drawn in white wire on top (cull mode none, fill mode solid again).
  void Draw(u32 index) override;

  IDirect3DVertexBuffer9* m_pQuad = nullptr;  // owned; null before Init and after Release
  u32 m_nQuadWidth = 0;                       // the back-buffer size the quad covers
  u32 m_nQuadHeight = 0;

 private:
  IDirect3DDevice9* Device() const;
  // Writes the quad over a back buffer of width x height; false when the lock fails.
  bool FillQuad(u32 width, u32 height);
  // The back buffer's size now (the present parameters of the engine's block).
  void BackBufferSize(u32* width, u32* height) const;
};
