// CEffectScroll (type 5): the texture of the item's triangles travels one unit along the item's
// direction every period and jumps back after each full unit. The texture coordinates of every
// vertex the item's sub-mesh entry lists are those the scroll first found, moved by the shift
// (progress x direction) once per listing (a vertex listed by several triangles moves once per
// listing). State after the base: f64 progress, f32 direction x, f32 direction y; the shift
// follows from them, so a loaded scroll shows the texture where it was saved.
#pragma once

#include "Managers/ScreenEffect.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/UtilsMemory.h"

class CEffectScroll : public CScreenEffect {
 public:
  using CScreenEffect::CScreenEffect;

  // The direction from the item's angle. 0.
  i32 Init() override;
  i32 Update() override;
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // Direction (-cos a, sin a) of an angle a in degrees.
  void SetDirection(f32 degrees);

  f64 m_dProgress = 0.0;
  f32 m_vDirection[2] = {0.0f, 0.0f};
  f32 m_vOffset[2] = {0.0f, 0.0f};  // the shift: progress x direction

 private:
  // Sets the texture coordinates of the item's triangles to their start moved by the shift.
  void PlaceTexture();

  UtilsBuffer<vec2> m_pStartUV;  // per listing of the entry, taken at the first placing
  u32 m_nStartCount = 0;
};
