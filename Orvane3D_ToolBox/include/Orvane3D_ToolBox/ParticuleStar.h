// A spinning star: half a turn per second of its life from a random start angle, its alpha
// following its profile.
#pragma once

#include "Orvane3D_ToolBox/Particule.h"

class CParticuleStar : public CParticule {
 public:
  CParticuleStar(CSharedInfos* sharedInfos, ParticleOwner* owner) : CParticule(sharedInfos, owner) {}

  // As CParticuleFade::Init. 0.
  virtual i32 Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 life, u32 color, f32* matrix);
  u8 Animate(f32 step) override;
  void Draw() override;

  f32 m_fBaseAngle = 0.0f;
  f32 m_fAngle = 0.0f;
  f32 m_fAlpha = 0.0f;
};
