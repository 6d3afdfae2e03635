/*
 * Repeats a fade profile for as long as the particle is animated, using the life fields as a
 * countdown that restarts each period.
 */
#include "Orvane3D_ToolBox/ParticulePulse.h"

#include "Orvane3D/Random.h"

i32 CParticulePulse::Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 period, u8 randomPhase,
                          u32 color, f32* matrix) {
  m_nKind = PARTICLE_KIND_PULSE;
  InitSprite(position, textureIndex, entry, profile, period, color, matrix);
  // The factor is 2^-32, giving a random part of the period. A start at 0 wraps on the first
  // positive step, so the cycle begins at t = 0.
  m_fLife = randomPhase ? static_cast<f32>(UtilsRandom(m_pSharedInfos)) * period * 2.3283064e-10f : 0.0f;
  return 0;
}

u8 CParticulePulse::Animate(f32 step) {
  if (!(m_fLifeTotal > 0.0f)) return 1;
  m_fLife -= step;
  if (m_fLife < 0.0f) m_fLife = m_fLifeTotal;
  const f32 t = (m_fLifeTotal - m_fLife) / m_fLifeTotal;
  m_fAlpha = ParticleProfileAlpha(m_nFadeProfile, t, m_fAlpha);
  return 0;
}

void CParticulePulse::Draw() { DrawSprite(false, 0.0f, false, 0.0f, m_fAlpha); }
