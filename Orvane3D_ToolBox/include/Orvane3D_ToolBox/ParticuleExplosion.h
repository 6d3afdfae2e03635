// An explosion spark: flies with its velocity and falls with its gravity (both per frame-
// factor unit, not per second), its alpha following its profile, blinking while it is not
// fading out when asked to.
#pragma once

#include "Orvane3D_ToolBox/Particule.h"

class CParticuleExplosion : public CParticule {
 public:
  CParticuleExplosion(CSharedInfos* sharedInfos, ParticleOwner* owner) : CParticule(sharedInfos, owner) {}

  // velocity: added to the position per frame-factor unit; gravity x 0.75 added to the y
  // velocity per frame-factor unit. 0.
  virtual i32 Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, const vec3* velocity, f32 gravity,
                   f32 life, u32 color, f32* matrix, u8 blink);
  u8 Animate(f32 step) override;
  void Draw() override;

  f32 m_fStartAngle = 0.0f;
  f32 m_fAngle = 0.0f;
  f32 m_fAlpha = 0.0f;
  u8 m_bBlink = 1;
  vec3 m_vVelocity = {0.0f, 0.0f, 0.0f};
  f32 m_fGravity = 0.0f;
};
