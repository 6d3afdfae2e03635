// CParticulesBase and CParticules: the game's particle system. It owns the live particles (the
// toolbox's particle kinds), one shared sprite atlas of 20 quad entries and four textures
// (firework, star, pulse, extra), the orbiting sparkle emitters of the hint button, and the
// operations the script keywords of "addParticulesOnItems" name. The world owns one instance,
// built in its LoadWorld sequence, updated at the start of every frame; particles are never
// saved (profile chunk 170000 is empty).
#pragma once

#include <memory>
#include <vector>

#include "Orvane3D/3DMath.h"
#include "Orvane3D_ToolBox/Particule.h"
#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/Types.h"

class C3DObject;
class C3DTexture;
class CParticules;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the particle system.
constexpr u32 PARTICULES_CHUNK = 170000;
constexpr u32 PARTICULES_ATLAS_ENTRIES = 20;
constexpr u32 PARTICULES_TEXTURES = 4;

// Enabled-kinds bits; 0x20 asks for the extra texture.
enum ParticuleKindBits : u32 {
  PARTICULES_FADE = 0x01,
  PARTICULES_STAR = 0x02,
  PARTICULES_PULSE = 0x04,
  PARTICULES_EXPLOSION = 0x08,
  PARTICULES_TEXT = 0x10,
  PARTICULES_EXTRA = 0x20,
};

// The world's mask: every kind but the fade, no firework texture.
constexpr u32 PARTICULES_WORLD_KINDS = 0x3E;

// One row of the atlas table: the quad's side and its texture cell (0 whole, 1-4 quarters).
struct ParticuleAtlasRow {
  f32 size;
  u32 cell;
};

// The table the world passes to LoadTextures.
extern const ParticuleAtlasRow kParticuleAtlas[PARTICULES_ATLAS_ENTRIES];

// The world's particle system, or null (no game world, or before LoadWorld built it).
CParticules* WorldParticules(CSharedInfos* sharedInfos);

class CParticulesBase : public CWorldElement {
 public:
  explicit CParticulesBase(CSharedInfos* sharedInfos);
  ~CParticulesBase() override;

  // RemoveAll, then the atlas and the four textures go back to the engine. 0.
  i32 Release() override;
  // Advances every particle by frame factor x 0.033333335 s; the finished ones are deleted.
  void Update() override;
  void Draw() override;

  // Builds the atlas from table and loads the textures the enabled kinds call for (blend-one
  // format for a texture whose bit is in flags). ERR_FAILED without an atlas or a texture.
  virtual i32 LoadTextures(const ParticuleAtlasRow* table, u32 flags);
  // Draws, in list order, each particle whose kind shares a bit with mask.
  virtual void DrawKinds(u32 mask);
  virtual void SetEnabledKinds(u32 mask) { m_nEnabledKinds = mask; }
  virtual void SetTextDrawFunction(ParticleTextDraw function) { m_owner.pfnDrawText = function; }
  virtual void SetTextDrawContext(void* context) { m_owner.pTextContext = context; }

  // Creators: the new particle, or null when its kind is disabled, its texture index (0-3) or
  // atlas entry (0-19) is out of range, its Init fails or it is over after its first step.
  virtual CParticule* CreateFade(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life, u32 color,
                                 f32* matrix);
  virtual CParticule* CreateStar(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life, u32 color,
                                 f32* matrix);
  virtual CParticule* CreatePulse(const vec3* position, u32 texture, u32 entry, u32 profile, f32 period, u8 randomPhase,
                                  u32 color, f32* matrix);
  virtual CParticule* CreateExplosion(const vec3* position, u32 texture, u32 entry, u32 profile, const vec3* velocity,
                                      f32 gravity, f32 life, u32 color, f32* matrix, u8 twinkle);
  virtual CParticule* CreateText(const vec3* position, const wchar* text, u8 copy, const f32* size, u16 flags, f32 life,
                                 u32 color);

  virtual void MoveParticle(CParticule* particle, const vec3* position);
  virtual void RemoveAll();
  // Removes every particle whose kind bits all lie in mask.
  virtual void RemoveKinds(u32 mask);
  virtual void RemoveParticle(CParticule* particle);

  u32 ParticleCount() const { return static_cast<u32>(m_listParticles.size()); }
  CParticule* ParticleAt(u32 i) const { return m_listParticles[i].get(); }

  std::vector<std::unique_ptr<CParticule>> m_listParticles;  // oldest first
  u32 m_nEnabledKinds = 0xFFFFFFFF;
  C3DObject* m_pAtlas = nullptr;
  C3DTexture* m_apTextures[PARTICULES_TEXTURES] = {};
  ParticleOwner m_owner;  // what the particles read: atlas, textures, text drawing

 protected:
  f32 Step() const;
  // The creators' common end: first step, then listed or dropped.
  CParticule* Adopt(std::unique_ptr<CParticule> particle);
  bool Allowed(u32 kind, u32 texture, u32 entry) const;
};

// An orbiting sparkle emitter of AddParticuleBurst.
struct ParticleEmitter {
  f32 fAccumulator = 0.0f;  // frame units
  vec3 vCentre = {0.0f, 0.0f, 0.0f};
  f32 fRadius = 100.0f;
  f32 fAngle = 0.0f;        // radians
  f32 fLife = 0.0f;         // frame units
  u32 nFadeProfile = 0;
  f32* pMatrix = nullptr;   // not owned
};

class CParticules : public CParticulesBase {
 public:
  explicit CParticules(CSharedInfos* sharedInfos) : CParticulesBase(sharedInfos) {}

  i32 Release() override;
  void Update() override;
  // The base, then the explosion tuning of section "PARTICULES".
  i32 LoadTextures(const ParticuleAtlasRow* table, u32 flags) override;
  void RemoveAll() override;
  void RemoveKinds(u32 mask) override;

  // Chunk 170000: nothing is written; loading drops the emitters. 0; a chunk holding anything
  // is refused with ERR_FAILED and changes nothing.
  virtual i32 LoadFromProfile(CUtilsStreamChunk* chunk);
  virtual i32 SaveToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  virtual i32 AddParticuleExplosionUp(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life, u32 ignored,
                                      f32* matrix);
  virtual i32 AddParticuleExplosionAround(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life,
                                          u32 ignored, f32* matrix);
  virtual CParticule* AddParticulePulse(const vec3* position, u32 texture, u32 entry, u32 profile, f32 period,
                                        u8 randomPhase, u32 color, f32* matrix);
  virtual CParticule* AddParticuleStar(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life, u32 color,
                                       f32* matrix);
  virtual CParticule* AddParticuleFade(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life, u32 color,
                                       f32* matrix);
  virtual i32 AddParticuleBurst(const vec3* centre, f32* matrix, f32 seconds, u32 color);
  // "%+d" rising in green above 0, in red otherwise.
  virtual i32 AddParticuleText(const vec3* position, i32 value, const f32* size, f32 life);
  virtual u8 HasNoEmitters() const { return m_listEmitters.empty() ? 1 : 0; }
  virtual u8 IsIdle() const { return m_listEmitters.empty() && m_listParticles.empty() ? 1 : 0; }

  std::vector<ParticleEmitter> m_listEmitters;
  u8 m_nUpMinCount = 30, m_nUpMaxCount = 60;
  f32 m_fUpMinGravity = 0.5f, m_fUpMaxGravity = 0.8f;
  f32 m_fUpMinSpeed = 5.0f, m_fUpMaxSpeed = 10.0f;
  u8 m_nAroundMinCount = 15, m_nAroundMaxCount = 30;
  f32 m_fAroundMinSpeed = 3.0f, m_fAroundMaxSpeed = 8.0f;

 private:
  f32 Random() const;
  void Spawn(const ParticleEmitter& emitter, f32 angle);
  // One explosion sparkle of the burst operations; skipped when entry + 4k leaves the atlas.
  void Sparkle(const vec3* position, u32 texture, u32 entry, u32 profile, const vec3& velocity, f32 gravity, f32 life,
               f32* matrix);
};
