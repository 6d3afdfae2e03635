// An endlessly pulsing glow: its alpha follows its profile over each period; it never dies
// on its own (the particle system removes it).
#pragma once

#include "Orvane3D_ToolBox/Particule.h"

class CParticulePulse : public CParticule {
 public:
  CParticulePulse(CSharedInfos* sharedInfos, ParticleOwner* owner) : CParticule(sharedInfos, owner) {}

  // period in seconds; randomPhase: start at a random point of the period (else at its end,
  // so the first Animate restarts it). 0.
  virtual i32 Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 period, u8 randomPhase,
                   u32 color, f32* matrix);
  // Never dead, except with a period of 0 or less, which cannot pulse.
  u8 Animate(f32 step) override;
  void Draw() override;

  f32 m_fAlpha = 0.0f;
};
