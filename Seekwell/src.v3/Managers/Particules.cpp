// CParticulesBase and CParticules: the particle list, the atlas and textures, the creators,
// the explosions, the orbiting emitters and the score texts.
#include "Managers/Particules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ParticuleExplosion.h"
#include "Orvane3D_ToolBox/ParticuleFade.h"
#include "Orvane3D_ToolBox/ParticulePulse.h"
#include "Orvane3D_ToolBox/ParticuleStar.h"
#include "Orvane3D_ToolBox/ParticuleText.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"

namespace {
constexpr const wchar* kParticulesSection = u"PARTICULES";

// One row per texture slot. The row's index is the texture number that the creators take, so the
// order must stay: Spawn asks for texture 1, the star row.
struct TextureParam {
  u32 kinds;  // loaded when the enabled mask has one of these bits
  u32 blendBit;
  const wchar* key;
  const wchar* def;
};

// The stars and the explosions share a slot, which is loaded when either kind is enabled.
constexpr TextureParam kTextures[PARTICULES_TEXTURES] = {
    {PARTICULES_FADE, 0x01, u"FIREMORK_TEXTURE_FILE_NAME", u"firework.png"},
    {PARTICULES_STAR | PARTICULES_EXPLOSION, 0x02, u"STAR_TEXTURE_FILE_NAME", u"star.png"},
    {PARTICULES_PULSE, 0x04, u"PULSE_TEXTURE_FILE_NAME", u"pulse.png"},
    {PARTICULES_EXTRA, 0x20, u"EXTRA_TEXTURE_FILE_NAME", u"extra.png"},
};

// Texture coordinates (u0, v0, u1, v1) of the cells 0-4.
constexpr f32 kCells[5][4] = {
    {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f},
    {0.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f},
};

}  // namespace

// Rows are {size, cell}. From row 4 on they run in groups of four, cells 1-4 at sizes 15, 20, 25
// and 50, so adding 4 to an entry keeps the picture and changes its size: 5, 9 and 13 are cell 2
// at 15, 20 and 25. The explosions and Spawn count on this order.
const ParticuleAtlasRow kParticuleAtlas[PARTICULES_ATLAS_ENTRIES] = {
    {15, 0}, {20, 0}, {25, 0}, {100, 0}, {15, 1}, {15, 2}, {15, 3}, {15, 4}, {20, 1}, {20, 2},
    {20, 3}, {20, 4}, {25, 1}, {25, 2}, {25, 3}, {25, 4}, {50, 1}, {50, 2}, {50, 3}, {50, 4},
};

// Null without shared infos, without a world, or when the world is not a CSeekwellWorld.
CParticules* WorldParticules(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pParticules : nullptr;
}

// ---- CParticulesBase ----------------------------------------------------------------------

CParticulesBase::CParticulesBase(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {
  // Particles are given the address of m_owner, and m_owner points at this object's texture array,
  // so textures loaded later reach them without more wiring. It also means the manager must stay
  // at one address while particles live.
  m_owner.ppTextures = m_apTextures;
  m_owner.nTextureCount = PARTICULES_TEXTURES;
}

CParticulesBase::~CParticulesBase() { CParticulesBase::Release(); }

// The particles go first, because they reach the atlas and the textures through m_owner. Without
// an engine nothing is handed back to it, but the pointers are cleared all the same, so a second
// call finds nothing left to release.
i32 CParticulesBase::Release() {
  CParticulesBase::RemoveAll();
  if (C3DEngine* engine = EngineOf(m_pSharedInfos)) {
    if (m_pAtlas) engine->ReleaseObject(m_pAtlas);
    for (C3DTexture* texture : m_apTextures)
      if (texture) engine->ReleaseTexture(texture, 1);
  }
  m_pAtlas = nullptr;
  m_owner.pSprite = nullptr;
  for (C3DTexture*& texture : m_apTextures) texture = nullptr;
  return 0;
}

f32 CParticulesBase::Step() const {
  return static_cast<f32>(m_pSharedInfos->m_dFrameFactor) * PARTICLE_STEP_PER_FRAME;
}

void CParticulesBase::Update() {
  const f32 step = Step();
  // Animate answers true when the particle is finished. remove_if tests each element exactly once,
  // so releasing inside the predicate happens once per particle, before its unique_ptr deletes it.
  // Pointers handed out by the creators dangle from then on.
  auto dead = [step](std::unique_ptr<CParticule>& p) {
    if (!p->Animate(step)) return false;
    p->Release();
    return true;
  };
  m_listParticles.erase(std::remove_if(m_listParticles.begin(), m_listParticles.end(), dead), m_listParticles.end());
}

void CParticulesBase::Draw() {
  for (auto& particle : m_listParticles) particle->Draw();
}

// One shared bit is enough to be drawn, whereas RemoveKinds wants the whole kind inside the mask.
void CParticulesBase::DrawKinds(u32 mask) {
  for (auto& particle : m_listParticles)
    if (particle->GetKind() & mask) particle->Draw();
}

// Builds the atlas and loads the textures of the enabled kinds. The table must have
// PARTICULES_ATLAS_ENTRIES rows. It can be called again: the atlas object is reused and refilled,
// and filled texture slots are kept.
i32 CParticulesBase::LoadTextures(const ParticuleAtlasRow* table, u32 flags) {
  CSharedInfos* s = m_pSharedInfos;
  C3DEngine* engine = EngineOf(s);
  if (!engine || !table) return ERR_FAILED;
  if (!m_pAtlas) m_pAtlas = engine->CreateObject(0x28010, 0x20c29);
  if (!m_pAtlas) return ERR_FAILED;
  m_owner.pSprite = m_pAtlas;
  constexpr u32 n = PARTICULES_ATLAS_ENTRIES;
  // Each entry is a quad with four vertices and four indices of its own: 20 entries make 80 of
  // each.
  if (m_pAtlas->InitConstruct(n, 4 * n, 4 * n) < 0) return ERR_FAILED;
  m_pAtlas->LockIndices();
  for (u32 i = 0; i < n; ++i) {
    // The quad is centred on the origin: size 20 spans -10 to 10 both ways.
    const f32 h = table[i].size / 2;
    if (table[i].cell <= 4) {
      const f32* c = kCells[table[i].cell];
      // The corners go left to right, then down a row, the order in which a four-vertex strip
      // makes two triangles covering the quad.
      m_pAtlas->SetVertex(4 * i + 0, -h, -h, 0.0f, 0xFFFFFFFF, c[0], c[1]);
      m_pAtlas->SetVertex(4 * i + 1, h, -h, 0.0f, 0xFFFFFFFF, c[2], c[1]);
      m_pAtlas->SetVertex(4 * i + 2, -h, h, 0.0f, 0xFFFFFFFF, c[0], c[3]);
      m_pAtlas->SetVertex(4 * i + 3, h, h, 0.0f, 0xFFFFFFFF, c[2], c[3]);
    }
    // Entry i starts at vertex and index 4 * i, so entry 18 starts at 72, and draws 2 triangles. A
    // row with a cell above 4 still gets its entry, though its vertices were not set above.
    m_pAtlas->SetEntry(i, 4 * i, 4, 4 * i, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
    m_pAtlas->SetIndexSequence(4 * i, 4);
  }
  m_pAtlas->Update(1);
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  const u8 mode = world ? ResourceModeTextures(world->m_nAppFlags) : 0;
  for (u32 t = 0; t < PARTICULES_TEXTURES; ++t) {
    const TextureParam& p = kTextures[t];
    // Skipping filled slots keeps a repeated call from loading a texture over one that still has
    // to be released.
    if (!(m_nEnabledKinds & p.kinds) || m_apTextures[t]) continue;
    m_apTextures[t] = AutoLoadTextureFromParamEx(mode, 1, (flags & p.blendBit) ? 0xD2 : 0x52, kParticulesSection, p.key, p.def,
                                                 s->m_pParametersApp, s);
    // The slots filled so far stay, so a later call resumes with the missing ones, and Release
    // frees them.
    if (!m_apTextures[t]) return ERR_FAILED;
  }
  return 0;
}

bool CParticulesBase::Allowed(u32 kind, u32 texture, u32 entry) const {
  // Script options reach the creators: an index past the table or the atlas is refused.
  return (m_nEnabledKinds & kind) && texture < PARTICULES_TEXTURES && entry < PARTICULES_ATLAS_ENTRIES;
}

// Takes ownership and runs a first step at once, so the particle is already animated when first
// drawn. One that finishes within that step is dropped and answers null, so a null from a creator
// does not always mean a refusal. The pointer returned is not owning: it holds until the particle
// finishes or is removed.
CParticule* CParticulesBase::Adopt(std::unique_ptr<CParticule> particle) {
  if (particle->Animate(Step())) {
    particle->Release();
    return nullptr;
  }
  m_listParticles.push_back(std::move(particle));
  return m_listParticles.back().get();
}

CParticule* CParticulesBase::CreateFade(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life,
                                        u32 color, f32* matrix) {
  if (!Allowed(PARTICULES_FADE, texture, entry)) return nullptr;
  auto p = std::make_unique<CParticuleFade>(m_pSharedInfos, &m_owner);
  // The comma releases the particle before null is returned; the unique_ptr then deletes it. The
  // other creators do the same.
  if (p->Init(position, texture, entry, profile, life, color, matrix) < 0) return p->Release(), nullptr;
  return Adopt(std::move(p));
}

CParticule* CParticulesBase::CreateStar(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life,
                                        u32 color, f32* matrix) {
  if (!Allowed(PARTICULES_STAR, texture, entry)) return nullptr;
  auto p = std::make_unique<CParticuleStar>(m_pSharedInfos, &m_owner);
  if (p->Init(position, texture, entry, profile, life, color, matrix) < 0) return p->Release(), nullptr;
  return Adopt(std::move(p));
}

CParticule* CParticulesBase::CreatePulse(const vec3* position, u32 texture, u32 entry, u32 profile, f32 period,
                                         u8 randomPhase, u32 color, f32* matrix) {
  if (!Allowed(PARTICULES_PULSE, texture, entry)) return nullptr;
  auto p = std::make_unique<CParticulePulse>(m_pSharedInfos, &m_owner);
  if (p->Init(position, texture, entry, profile, period, randomPhase, color, matrix) < 0) return p->Release(), nullptr;
  return Adopt(std::move(p));
}

CParticule* CParticulesBase::CreateExplosion(const vec3* position, u32 texture, u32 entry, u32 profile,
                                             const vec3* velocity, f32 gravity, f32 life, u32 color, f32* matrix,
                                             u8 twinkle) {
  if (!Allowed(PARTICULES_EXPLOSION, texture, entry)) return nullptr;
  auto p = std::make_unique<CParticuleExplosion>(m_pSharedInfos, &m_owner);
  if (p->Init(position, texture, entry, profile, velocity, gravity, life, color, matrix, twinkle) < 0)
    return p->Release(), nullptr;
  return Adopt(std::move(p));
}

CParticule* CParticulesBase::CreateText(const vec3* position, const wchar* text, u8 copy, const f32* size, u16 flags,
                                        f32 life, u32 color) {
  // Allowed is not used here because a text has no texture or atlas entry to check, just its kind.
  if (!(m_nEnabledKinds & PARTICULES_TEXT)) return nullptr;
  auto p = std::make_unique<CParticuleText>(m_pSharedInfos, &m_owner);
  if (p->Init(position, text, copy, size, flags, life, color) < 0) return p->Release(), nullptr;
  return Adopt(std::move(p));
}

// Null is accepted, so a creator's result can be passed on untested; any other pointer must be to
// a particle still in the list.
void CParticulesBase::MoveParticle(CParticule* particle, const vec3* position) {
  if (particle) particle->SetPosition(position);
}

void CParticulesBase::RemoveAll() {
  for (auto& particle : m_listParticles) particle->Release();
  m_listParticles.clear();
}

void CParticulesBase::RemoveKinds(u32 mask) {
  auto covered = [mask](std::unique_ptr<CParticule>& p) {
    const u32 kind = p->GetKind();
    // Every bit of the kind must be in the mask: a particle of kind 3 survives a mask of 1, though
    // DrawKinds(1) would draw it.
    if ((kind & mask) != kind) return false;
    p->Release();
    return true;
  };
  m_listParticles.erase(std::remove_if(m_listParticles.begin(), m_listParticles.end(), covered),
                        m_listParticles.end());
}

// The pointer is compared and not followed until it is found in the list, so null or a particle no
// longer there changes nothing.
void CParticulesBase::RemoveParticle(CParticule* particle) {
  for (auto it = m_listParticles.begin(); it != m_listParticles.end(); ++it) {
    if (it->get() != particle) continue;
    (*it)->Release();
    // The erase invalidates the iterator, hence the return right after it.
    m_listParticles.erase(it);
    return;
  }
}

// ---- CParticules --------------------------------------------------------------------------

f32 CParticules::Random() const {
  // The division is done in f64 and narrowed afterwards. Callers map the result to a range as min
  // + (max - min) * Random().
  return static_cast<f32>(static_cast<f64>(UtilsRandom(m_pSharedInfos)) / 4294967296.0);
}

i32 CParticules::Release() {
  CParticulesBase::Release();
  // The base Release calls its own RemoveAll by qualified name, not the override below, so the
  // emitters have to be cleared here.
  m_listEmitters.clear();
  return 0;
}

void CParticules::RemoveAll() {
  CParticulesBase::RemoveAll();
  m_listEmitters.clear();
}

void CParticules::RemoveKinds(u32 mask) {
  CParticulesBase::RemoveKinds(mask);
  // The emitters end whatever the mask is, even one that leaves the explosion particles in place.
  m_listEmitters.clear();
}

i32 CParticules::LoadTextures(const ParticuleAtlasRow* table, u32 flags) {
  if (CParticulesBase::LoadTextures(table, flags) < 0) return ERR_FAILED;
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  // Without application parameters the explosion settings keep the values they had, and that is
  // not a failure.
  if (!app) return 0;
  // Counts are narrowed to u8, so a parameter has to lie in 0 to 255 to be kept as written.
  auto count = [app](const wchar* key, i32 def) { return static_cast<u8>(app->GetInt(kParticulesSection, key, def)); };
  auto real = [app](const wchar* key, f32 def) { return app->GetFloat(kParticulesSection, key, def); };
  m_nUpMinCount = count(u"EXPLOSION_UP_MIN_COUNT", 30);
  m_nUpMaxCount = count(u"EXPLOSION_UP_MAX_COUNT", 60);
  m_fUpMinGravity = real(u"EXPLOSION_UP_MIN_GRAVITY", 0.5f);
  m_fUpMaxGravity = real(u"EXPLOSION_UP_MAX_GRAVITY", 0.8f);
  m_fUpMinSpeed = real(u"EXPLOSION_UP_MIN_VELOCITY", 5.0f);
  m_fUpMaxSpeed = real(u"EXPLOSION_UP_MAX_VELOCITY", 10.0f);
  m_nAroundMinCount = count(u"EXPLOSION_AROUND_MIN_COUNT", 15);
  m_nAroundMaxCount = count(u"EXPLOSION_AROUND_MAX_COUNT", 30);
  m_fAroundMinSpeed = real(u"EXPLOSION_AROUND_MIN_VELOCITY", 3.0f);
  m_fAroundMaxSpeed = real(u"EXPLOSION_AROUND_MAX_VELOCITY", 8.0f);
  return 0;
}

void CParticules::Update() {
  // The particles step before the emitters spawn. Adopt gives a new spark its first step, so the
  // other order would step it twice in one frame.
  CParticulesBase::Update();
  const f32 f = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  // Spawning never touches the emitter list, so the walk may keep its place.
  for (size_t i = 0; i < m_listEmitters.size();) {
    ParticleEmitter& e = m_listEmitters[i];
    e.fLife -= f;
    if (e.fLife < 0.0f) {
      // The index is not advanced after an erase, because the next emitter has moved into this
      // place.
      m_listEmitters.erase(m_listEmitters.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The angle is in radians: a full turn takes about 42 units of frame factor.
    e.fAngle += 0.15f * f;
    e.fAccumulator += f;
    // The test is strict and the remainder is dropped. With a factor of 1, counting from 0, the
    // sum passes 1 on the second frame, so a pair comes every other frame; a long frame still
    // gives one pair, with no catching up.
    if (e.fAccumulator > 1.0f) {
      e.fAccumulator = 0.0f;
      const ParticleEmitter copy = e;
      // Two sparks start on opposite sides of the circle, half a turn apart.
      Spawn(copy, copy.fAngle);
      Spawn(copy, copy.fAngle + std::numbers::pi_v<f32>);
    }
    ++i;
  }
}

void CParticules::Spawn(const ParticleEmitter& e, f32 b) {
  // Sine drives x and cosine y, so angle 0 lies on the +y side of the centre and a quarter turn on
  // the +x side.
  const vec3 position = {e.vCentre.x + e.fRadius * std::sin(b), e.vCentre.y + e.fRadius * std::cos(b), e.vCentre.z};
  // The angle is scaled by 0.95 to 1.05, so the scatter grows with the angle itself: none at 0, up
  // to about 0.31 radians at a full turn. x and y draw separately, so the velocity points roughly
  // outwards with a length near 1.
  const f32 b1 = b * (0.95f + 0.1f * Random());
  const f32 b2 = b * (0.95f + 0.1f * Random());
  const vec3 velocity = {std::sin(b2), std::cos(b1), 0.0f};
  // Entries 18 and 19 are the size 50 rows of cells 3 and 4, taken about equally often.
  const u32 entry = Random() <= 0.5f ? 18 : 19;
  const f32 life = 0.6f + 0.4f * Random();
  CreateExplosion(&position, 1, entry, e.nFadeProfile, &velocity, 0.0f, life, 0xFFFFFFFF, e.pMatrix, 1);
}

void CParticules::Sparkle(const vec3* position, u32 texture, u32 entry, u32 profile, const vec3& velocity, f32 gravity,
                          f32 life, f32* matrix) {
  // The explosions add up to a few rows to the caller's entry, which can run past the atlas. Base
  // 16 plus 4 gives 20: that spark is skipped and the rest of the explosion goes on.
  if (entry >= PARTICULES_ATLAS_ENTRIES) return;
  CreateExplosion(position, texture, entry, profile, &velocity, gravity, life, 0xFFFFFFFF, matrix, 1);
}

i32 CParticules::AddParticuleExplosionUp(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life, u32,
                                         f32* matrix) {
  // The count is truncated: from 30 to 60, a draw of 0.55 gives 46.
  const u32 n = static_cast<u32>(m_nUpMinCount + (m_nUpMaxCount - m_nUpMinCount) * Random());
  for (u32 i = 0; i < n; ++i) {
    const f32 g = m_fUpMinGravity + (m_fUpMaxGravity - m_fUpMinGravity) * Random();
    // Sideways the factor is -0.5 to 0.5 and upwards 0.5 to 1, so the sparks form a rising fan. At
    // speed 10 the extremes are 5 across and 10 up.
    const f32 hx = Random() - 0.5f;
    const f32 hy = -0.5f - 0.5f * Random();  // upwards: design y grows downwards
    const f32 speed = m_fUpMinSpeed + (m_fUpMaxSpeed - m_fUpMinSpeed) * Random();
    // k steps through the size groups of the atlas: base entry 4 becomes 4, 8 or 12, the same cell
    // at 15, 20 or 25.
    const u32 k = static_cast<u32>(3.0f * Random());
    const f32 l = life * (0.5f + 0.5f * Random());
    Sparkle(position, texture, entry + 4 * k, profile, {speed * hx, speed * hy, 0.0f}, g, l, matrix);
  }
  return 0;
}

i32 CParticules::AddParticuleExplosionAround(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life, u32,
                                             f32* matrix) {
  const u32 n = static_cast<u32>(m_nAroundMinCount + (m_nAroundMaxCount - m_nAroundMinCount) * Random());
  for (u32 i = 0; i < n; ++i) {
    // x and y are drawn separately, which fills a square and not a circle: at speed 8 a corner
    // spark moves at about 11.3. No gravity is passed, so nothing favours a direction.
    const f32 dx = 2.0f * Random() - 1.0f;
    const f32 dy = 2.0f * Random() - 1.0f;
    const f32 speed = m_fAroundMinSpeed + (m_fAroundMaxSpeed - m_fAroundMinSpeed) * Random();
    const u32 k = static_cast<u32>(3.0f * Random());
    const f32 l = life * (0.5f + 0.5f * Random());
    Sparkle(position, texture, entry + 4 * k, profile, {speed * dx, speed * dy, 0.0f}, 0.0f, l, matrix);
  }
  return 0;
}

// The colour argument is ignored and white is used, unlike the star and the fade, which pass
// theirs on.
CParticule* CParticules::AddParticulePulse(const vec3* position, u32 texture, u32 entry, u32 profile, f32 period,
                                           u8 randomPhase, u32, f32* matrix) {
  return CreatePulse(position, texture, entry, profile, period, randomPhase, 0xFFFFFFFF, matrix);
}

CParticule* CParticules::AddParticuleStar(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life,
                                          u32 color, f32* matrix) {
  return CreateStar(position, texture, entry, profile, life, color, matrix);
}

CParticule* CParticules::AddParticuleFade(const vec3* position, u32 texture, u32 entry, u32 profile, f32 life,
                                          u32 color, f32* matrix) {
  return CreateFade(position, texture, entry, profile, life, color, matrix);
}

// Adds an emitter that Update turns and lets spawn until its time is up. Nothing is spawned here,
// and radius and fade profile stay at the ParticleEmitter defaults.
i32 CParticules::AddParticuleBurst(const vec3* centre, f32* matrix, f32 seconds, u32) {
  ParticleEmitter e;
  if (centre) e.vCentre = *centre;
  e.fAngle = 2.0f * std::numbers::pi_v<f32> * Random();
  // Life is counted in frame factor units, 30 to the second: 2 seconds give 60.
  e.fLife = seconds * 30.0f;
  // The pointer is kept and passed on with each spark, so the matrix must outlive the emitter.
  e.pMatrix = matrix;
  m_listEmitters.push_back(e);
  return 0;
}

i32 CParticules::AddParticuleText(const vec3* position, i32 value, const f32* size, f32 life) {
  wchar text[32];
  // The sign is always written: 50 gives "+50" and 0 gives "+0". The longest i32 takes 11
  // characters and the terminator, well within the buffer.
  UtilsSprintf(text, u"%+d", value);
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  if (world && world->m_pFont && world->m_pFont->m_nType == FONT_TYPE_CHARSET && world->m_pStringsManager)
    world->m_pStringsManager->DecodeSymbols(text);
  // Zero takes the second colour, together with the negative values.
  CreateText(position, text, 1, size, 0x103, life, value > 0 ? 0xFF00FF00 : 0xFFFF0000);
  return 0;
}

i32 CParticules::LoadFromProfile(CUtilsStreamChunk* chunk) {
  // The chunk is always written empty: anything in it is not a saved particle state.
  if (chunk && (chunk->GetDataLength() != 0 || chunk->GetChildCount() != 0)) return ERR_FAILED;
  // Emitters running before the load are dropped; particles already in the list are left alone. A
  // null chunk is accepted and does the same.
  m_listEmitters.clear();
  return 0;
}

// Writes nothing, and must stay in step with LoadFromProfile, which refuses a chunk that has data
// or children.
i32 CParticules::SaveToProfile(CUtilsStreamChunkTree*, CUtilsStreamChunk*) { return 0; }
