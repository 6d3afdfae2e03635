// A sprite that scales up from nothing (inSin over its life) while its alpha follows its
// profile, turned by a random angle.
#pragma once

#include "Orvane3D_ToolBox/Particule.h"

class CParticuleFade : public CParticule {
 public:
  CParticuleFade(CSharedInfos* sharedInfos, ParticleOwner* owner) : CParticule(sharedInfos, owner) {}

  // life in seconds; matrix: null, or a matrix (not owned) the position is relative to. 0.
  virtual i32 Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 life, u32 color, f32* matrix);
  u8 Animate(f32 step) override;
  void Draw() override;

  f32 m_fAngle = 0.0f;
  f32 m_fAlpha = 0.0f;
  f32 m_fScale = 0.0f;
};
