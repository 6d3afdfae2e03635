// CEffectScroll (type 5): the texture of the item's triangles travels one unit along the item's
// direction every period and jumps back after each full unit. The step moves the texture
// coordinates of every vertex the item's sub-mesh entry lists (a vertex listed by several
// triangles moves once per listing). State after the base: f64 progress, f32 direction x,
// f32 direction y (the accumulated offsets are not kept: a loaded scroll starts from the mesh
// as it is).
#pragma once

#include "Managers/ScreenEffect.h"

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
  f32 m_vOffset[2] = {0.0f, 0.0f};

 private:
  // Moves the texture coordinates of the item's triangles by (du, dv).
  void MoveTexture(f32 du, f32 dv);
};
