// Toolbox particles: short-lived sprites for visual feedback, animated and drawn for the
// game's particle system, which owns the sprite object, the particle textures and the list of
// live particles. The system constructs a particle, calls its kind's Init, then Animate with
// step = frame factor x 0.033333335 every frame (so lives are in seconds), deletes it once
// Animate answers dead, and draws every live particle with Draw.
//
// CParticule is the base: life, position, colour, alpha profile and the sprite draw shared
// by the kinds. The base's Animate answers dead at once.
#pragma once

#include "Orvane3D/3DMath.h"
#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class C3DTexture;

// Draws a text particle's text: position (virtual screen), ARGB colour, two extents, the
// particle's value and text, and the context the system gave.
using ParticleTextDraw = void (*)(const vec3* position, u32 color, const f32* extents, u16 value,
                                  const wchar* text, void* context);

// What a particle uses of the game's particle system. The system keeps it alive while any of
// its particles lives.
struct ParticleOwner {
  C3DObject* pSprite = nullptr;         // one entry per particle look
  C3DTexture** ppTextures = nullptr;    // indexed by a particle's texture index
  u32 nTextureCount = 0;
  ParticleTextDraw pfnDrawText = nullptr;
  void* pTextContext = nullptr;
};

// Particle kinds (GetKind).
constexpr u32 PARTICLE_KIND_FADE = 1;
constexpr u32 PARTICLE_KIND_STAR = 2;  // also the explosion
constexpr u32 PARTICLE_KIND_PULSE = 4;
constexpr u32 PARTICLE_KIND_TEXT = 16;

// The step the particle system gives Animate per frame-factor unit.
constexpr f32 PARTICLE_STEP_PER_FRAME = 0.033333335f;

// Alpha at time t (0 at birth, 1 at the end) for profiles 0 to 3: a cubic rise, a hold at 1
// and a cubic fall; never below 0. Any other profile answers current unchanged.
f32 ParticleProfileAlpha(u32 profile, f32 t, f32 current);
// Whether profile is in its falling part at t (never for profiles above 3).
bool ParticleProfileFalling(u32 profile, f32 t);

class CParticule : public CWorldElement {
 public:
  CParticule(CSharedInfos* sharedInfos, ParticleOwner* owner) : CWorldElement(sharedInfos), m_pOwner(owner) {}

  // Lowers the life by step (seconds); true once the particle is dead. The base: dead.
  virtual u8 Animate(f32 step);
  virtual u32 GetKind() { return m_nKind; }
  virtual void SetPosition(const vec3* position);

  u32 m_nKind = 0;
  ParticleOwner* m_pOwner;
  u32 m_nTextureIndex = 1;
  u32 m_nEntry = 20;
  u32 m_nFadeProfile = 4;
  f32 m_fLife = 1.0f;
  f32 m_fLifeTotal = 1.0f;
  vec3 m_vPosition = {0.0f, 0.0f, 0.0f};
  u32 m_nColor = 0xFFFFFFFF;
  f32* m_pMatrix = nullptr;  // when set: drawn in that matrix, the position relative to it

 protected:
  // The common start of Animate: lowers the life; false when the particle died (life below
  // 0, or no life at all), else *t is its age as a fraction of its total life.
  bool Age(f32 step, f32* t);
  // Stores the arguments shared by the sprite kinds.
  void InitSprite(const vec3* position, u32 textureIndex, u32 entry, u32 profile, f32 life, u32 color, f32* matrix);
  // Draws the owner's sprite entry with the particle's texture, placement, colour and alpha;
  // rotated by angle when rotate, scaled by scale when doScale.
  void DrawSprite(bool rotate, f32 angle, bool doScale, f32 scale, f32 alpha);
  // A uniform angle in [0, 2 pi) from the world's random source.
  f32 RandomAngle();
};
