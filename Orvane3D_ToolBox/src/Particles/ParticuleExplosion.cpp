/*
 * Moves a sprite particle along a velocity that gravity keeps changing, while its alpha follows
 * the fade profile and may blink. Age runs first in Animate and ends the particle before anything
 * moves.
 */
#include "Orvane3D_ToolBox/ParticuleExplosion.h"

#include <cmath>

#include "OrvaneUtils/SharedInfos.h"

i32 CParticuleExplosion::Init(const vec3* position, u32 textureIndex, u32 entry, u32 profile, const vec3* velocity,
                              f32 gravity, f32 life, u32 color, f32* matrix, u8 blink) {
  m_nKind = PARTICLE_KIND_STAR;
  InitSprite(position, textureIndex, entry, profile, life, color, matrix);
  if (velocity) m_vVelocity = *velocity;
  m_fGravity = gravity;
  m_bBlink = blink;
  m_fStartAngle = RandomAngle();
  return 0;
}

u8 CParticuleExplosion::Animate(f32 step) {
  f32 t = 0.0f;
  if (!Age(step, &t)) return 1;
  m_fAlpha = ParticleProfileAlpha(m_nFadeProfile, t, m_fAlpha);
  // The blink follows the sine's magnitude: a negative alpha would wrap into a flash.
  if (m_bBlink && !ParticleProfileFalling(m_nFadeProfile, t)) m_fAlpha *= std::fabs(std::sin(50.0f * t));
  // Without shared infos the factor is 0: the particle ages and fades but stays in place.
  const f64 factor = m_pSharedInfos ? m_pSharedInfos->m_dFrameFactor : 0.0;
  m_vPosition.x += static_cast<f32>(factor * m_vVelocity.x);
  m_vPosition.y += static_cast<f32>(factor * m_vVelocity.y);
  m_vPosition.z += static_cast<f32>(factor * m_vVelocity.z);
  // Gravity is added after the move, so it acts from the next frame. With factor 1, speed 10 and
  // gravity 4, y moves by 10 and the speed becomes 13.
  m_vVelocity.y += static_cast<f32>(factor * m_fGravity * 0.75f);
  return 0;
}

void CParticuleExplosion::Draw() { DrawSprite(true, m_fAngle, false, 0.0f, m_fAlpha); }
