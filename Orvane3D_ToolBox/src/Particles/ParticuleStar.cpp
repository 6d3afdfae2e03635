/*
 * Turns a sprite steadily from a random base angle while it fades by its profile.
 */
#include "Orvane3D_ToolBox/ParticuleStar.h"

i32 CParticuleStar::Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 life, u32 color,
                         f32* matrix) {
  m_nKind = PARTICLE_KIND_STAR;
  InitSprite(position, textureIndex, entry, profile, life, color, matrix);
  m_fBaseAngle = RandomAngle();
  return 0;
}

u8 CParticuleStar::Animate(f32 step) {
  f32 t = 0.0f;
  if (!Age(step, &t)) return 1;
  // t * m_fLifeTotal is the elapsed life, so the speed is pi per unit of life however long the
  // particle lives.
  m_fAngle = m_fBaseAngle + 2.0f * (t * m_fLifeTotal * 1.5707964f);
  m_fAlpha = ParticleProfileAlpha(m_nFadeProfile, t, m_fAlpha);
  return 0;
}

void CParticuleStar::Draw() { DrawSprite(true, m_fAngle, false, 0.0f, m_fAlpha); }
