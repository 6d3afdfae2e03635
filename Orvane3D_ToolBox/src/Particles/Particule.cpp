/*
 * Gives the particle kinds their common ground: fade curves that turn age into alpha, ageing, and
 * drawing through one sprite that belongs to the owner. InitSprite stores the look and life, then
 * each Animate of a sprite kind feeds its alpha from ParticleProfileAlpha, and Draw hands the
 * result to DrawSprite.
 */
#include "Orvane3D_ToolBox/Particule.h"

#include "Orvane3D/3DObject.h"
#include "Orvane3D/EaseCurve.h"
#include "Orvane3D/Random.h"

namespace {

struct Profile {
  f32 riseEnd;     // rising while t < riseEnd: inCubic(riseScale t)
  f32 riseScale;
  f32 fallStart;   // falling while t > fallStart: 1 - inCubic(fallScale (t - fallStart))
  f32 fallScale;
};

constexpr Profile kProfiles[4] = {
    {0.33f, 3.0f, 0.66f, 3.0f},
    {0.2f, 5.0f, 0.7f, 3.3333333f},
    {0.1f, 10.0f, 0.66f, 3.0f},
    {0.5f, 2.0f, 0.5f, 2.0f},
};

}  // namespace

// Profile 3 has no plateau, so its test includes 0.5 itself; the others start falling just after
// fallStart.
bool ParticleProfileFalling(u32 profile, f32 t) {
  if (profile > 3) return false;
  if (profile == 3) return t >= 0.5f;
  return t > kProfiles[profile].fallStart;
}

// Profile 1 at t = 0.1 gives inCubic(0.5), at 0.5 it holds 1, and at 0.85 it gives 1 -
// inCubic(0.5). An unknown profile keeps the current alpha.
f32 ParticleProfileAlpha(u32 profile, f32 t, f32 current) {
  if (profile > 3) return current;
  const Profile& p = kProfiles[profile];
  f32 alpha = 1.0f;
  if (t < p.riseEnd) {
    alpha = inCubic(p.riseScale * t);
  } else if (ParticleProfileFalling(profile, t)) {
    alpha = 1.0f - inCubic(p.fallScale * (t - p.fallStart));
  }
  // Profile 0 reaches 3 * 0.34 = 1.02 at t = 1, which can push the result just below zero.
  return alpha < 0.0f ? 0.0f : alpha;
}

// Returning 1 marks the particle as finished, as in the derived kinds.
u8 CParticule::Animate(f32) { return 1; }

void CParticule::SetPosition(const vec3* position) {
  if (position) m_vPosition = *position;
}

// With a total of 2 and 1.5 left after the step, t is 0.25. On false, t is not written, so callers
// must stop there.
bool CParticule::Age(f32 step, f32* t) {
  m_fLife -= step;
  // A particle without any life would divide by zero: it is dead.
  if (m_fLife < 0.0f || !(m_fLifeTotal > 0.0f)) return false;
  *t = (m_fLifeTotal - m_fLife) / m_fLifeTotal;
  return true;
}

void CParticule::InitSprite(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 life, u32 color,
                            f32* matrix) {
  if (position) m_vPosition = *position;
  m_nTextureIndex = textureIndex;
  m_nEntry = entry;
  m_nFadeProfile = profile;
  m_fLife = m_fLifeTotal = life;
  m_nColor = color;
  m_pMatrix = matrix;
}

// The factor is 2 pi / 2^32, which maps a full 32-bit range onto one turn.
f32 CParticule::RandomAngle() { return static_cast<f32>(UtilsRandom(m_pSharedInfos)) * 1.4629181e-9f; }

// The sprite is shared through the owner, so texture, matrix, colour and alpha are set again
// before every render. A texture index out of range draws with a null texture.
void CParticule::DrawSprite(bool rotate, f32 angle, bool doScale, f32 scale, f32 alpha) {
  C3DObject* sprite = m_pOwner ? m_pOwner->pSprite : nullptr;
  if (!sprite) return;
  C3DTexture* texture = m_nTextureIndex < m_pOwner->nTextureCount ? m_pOwner->ppTextures[m_nTextureIndex] : nullptr;
  sprite->SetEntryTexture(texture, m_nEntry, 0);
  if (m_pMatrix) {
    sprite->SetMatrix(m_pMatrix);
    sprite->Translate(m_vPosition.x, m_vPosition.y, m_vPosition.z);
  } else {
    sprite->Identity();
    sprite->SetPosition(m_vPosition.x, m_vPosition.y, m_vPosition.z);
  }
  if (rotate) sprite->RotateZ(angle);
  if (doScale) sprite->Scale(scale);
  sprite->SetColor(m_nColor);
  sprite->SetAlpha(static_cast<u32>(static_cast<i32>(alpha * 255.0f)));
  sprite->RenderEntry(m_nEntry);
}
