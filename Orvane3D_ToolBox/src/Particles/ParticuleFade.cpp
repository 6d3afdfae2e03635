/*
 * Shows a sprite at a fixed random angle whose scale follows inSin over its life while its alpha
 * follows the fade profile; InitSprite, Age and DrawSprite do the shared work.
 */
#include "Orvane3D_ToolBox/ParticuleFade.h"

#include "Orvane3D/EaseCurve.h"

i32 CParticuleFade::Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 life, u32 color,
                         f32* matrix) {
  m_nKind = PARTICLE_KIND_FADE;
  InitSprite(position, textureIndex, entry, profile, life, color, matrix);
  m_fAngle = RandomAngle();
  return 0;
}

u8 CParticuleFade::Animate(f32 step) {
  f32 t = 0.0f;
  if (!Age(step, &t)) return 1;
  m_fScale = inSin(t);
  m_fAlpha = ParticleProfileAlpha(m_nFadeProfile, t, m_fAlpha);
  return 0;
}

void CParticuleFade::Draw() { DrawSprite(true, m_fAngle, true, m_fScale, m_fAlpha); }
