// The particle system: atlas and textures by the enabled kinds, the creators' refusals, the
// seeded explosion sequences, the orbiting emitter, the score texts, removal by kind and the
// empty profile chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Managers/Particules.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_ToolBox/ParticuleExplosion.h"
#include "Orvane3D_ToolBox/ParticuleText.h"
#include "OrvaneUtils/UtilsString.h"
#include "Orvane3D/3DTexture.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/OverlayFixture.h"
#include "World/SeekwellWorld.h"

namespace {

// Builds a fresh particle system for each Load from a parameter text and a mask of kinds. The
// tests on random effects seed the generator, let the system run, seed it again with the same
// number and repeat the draws through R to work out what must have been made.
class ParticulesTest : public OverlayFixture {
 protected:
  // The parameters and the mask are set before LoadTextures because both decide what it loads. The
  // fixture keeps ownership, so the returned pointer is good until the next Load. A load that is
  // expected to fail passes its error code as the last argument.
  CParticules* Load(const std::string& text = "", u32 mask = PARTICULES_WORLD_KINDS, i32 expected = 0) {
    UseParameters(text);
    owned = std::make_unique<CParticules>(s);
    owned->SetEnabledKinds(mask);
    EXPECT_EQ(owned->LoadTextures(kParticuleAtlas, 0x26), expected);
    return owned.get();
  }
  // Takes one draw and divides it by 2^32 to get a fraction between 0 and 1. Every call moves the
  // generator on, so the number and order of calls must match those of the code under test.
  f32 R() { return static_cast<f32>(static_cast<f64>(UtilsRandom(s)) / 4294967296.0); }

  std::unique_ptr<CParticules> owned;
  vec3 at{100.0f, 200.0f, 0.0f};
};

TEST_F(ParticulesTest, AtlasAndTexturesFollowTheMask) {
  CParticules* p = Load();
  ASSERT_NE(p->m_pAtlas, nullptr);
  ASSERT_EQ(p->m_pAtlas->m_nEntryCount, 20u);
  ASSERT_EQ(p->m_pAtlas->m_nVertexCount, 80u);
  EXPECT_EQ(p->m_apTextures[0], nullptr) << "no fade kind: no firework texture";
  for (u32 t = 1; t < 4; ++t) EXPECT_NE(p->m_apTextures[t], nullptr) << t;
  // Entry 5: size 15, the top-right quarter.
  const f32 expected[4][4] = {{-7.5f, -7.5f, 0.5f, 0.0f}, {7.5f, -7.5f, 1.0f, 0.0f}, {-7.5f, 7.5f, 0.5f, 0.5f},
                              {7.5f, 7.5f, 1.0f, 0.5f}};
  // The corners run left to right along the first row, then along the second. Size 15 puts them
  // 7.5 either side of the centre.
  for (u32 v = 0; v < 4; ++v) {
    vec3 pos{};
    vec2 uv{};
    u32 colour = 0;
    // Four vertices an entry, so entry 5 starts at vertex 20.
    p->m_pAtlas->GetVertex(20 + v, &pos, &colour, &uv, nullptr, nullptr);
    const f32 u = uv.x, w = uv.y;
    EXPECT_EQ(pos.x, expected[v][0]) << v;
    EXPECT_EQ(pos.y, expected[v][1]) << v;
    EXPECT_EQ(u, expected[v][2]) << v;
    EXPECT_EQ(w, expected[v][3]) << v;
    EXPECT_EQ(colour, 0xFFFFFFFFu);
  }
  // These are the defaults, as the parameter text is empty.
  EXPECT_EQ(p->m_nUpMinCount, 30);
  EXPECT_EQ(p->m_fAroundMaxSpeed, 8.0f);
}

TEST_F(ParticulesTest, MissingTextureFailsTheLoad) {
  // The check of the error code is made inside Load.
  Load("[PARTICULES]\nSTAR_TEXTURE_FILE_NAME = nowhere.png\n", PARTICULES_WORLD_KINDS, ERR_FAILED);
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: nowhere.png");
}

TEST_F(ParticulesTest, CreatorsRefuseWhatTheyCannotDraw) {
  CParticules* p = Load();
  struct Case {
    // The table has four textures and the atlas 20 entries, so 4 and 20 are the first values out
    // of range. A new particle takes a step while it is being created, which uses up a life of
    // 0.01: the creator then returns null and lists nothing.
    const char* what;
    u32 texture, entry;
    f32 life;
    bool made;
  } cases[] = {
      {"a star", 1, 4, 1.0f, true},        {"texture past the table", 4, 4, 1.0f, false},
      {"entry past the atlas", 1, 20, 1.0f, false}, {"over at its first step", 1, 4, 0.01f, false},
  };
  for (const Case& c : cases) {
    const u32 before = p->ParticleCount();
    CParticule* made = p->AddParticuleStar(&at, c.texture, c.entry, 0, c.life, 0xFFFFFFFF, nullptr);
    EXPECT_EQ(made != nullptr, c.made) << c.what;
    EXPECT_EQ(p->ParticleCount(), before + (c.made ? 1 : 0)) << c.what;
  }
  EXPECT_EQ(p->AddParticuleFade(&at, 1, 4, 0, 1.0f, 0xFFFFFFFF, nullptr), nullptr) << "the world's mask has no fade";
  EXPECT_EQ(p->CreatePulse(&at, 9, 0, 0, 1.0f, 0, 0, nullptr), nullptr);
  // The colour passed here is dropped.
  CParticule* pulse = p->AddParticulePulse(&at, 2, 0, 0, 1.0f, 0, 0xFF123456, nullptr);
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->m_nColor, 0xFFFFFFFFu) << "pulses are always white";
}

TEST_F(ParticulesTest, ExplosionUpFollowsTheSeededSequence) {
  CParticules* p = Load();
  // The same seed is set again after the call, so the draws below repeat the ones the explosion
  // used.
  UtilsRandomSeed(s, 77);
  p->AddParticuleExplosionUp(&at, 1, 5, 0, 2.0f, 0, nullptr);
  UtilsRandomSeed(s, 77);
  // The first draw sets the count, cut to a whole number: a fraction of 0.5 gives 30 + 15 = 45.
  const u32 n = static_cast<u32>(30 + 30 * R());
  ASSERT_EQ(p->ParticleCount(), n);
  // Seven draws a particle, in this order. A draw added, dropped or moved in the explosion code
  // shifts all the values after it, so this loop has to change with it.
  for (u32 i = 0; i < n; ++i) {
    const f32 g = 0.5f + 0.3f * R();
    const f32 hx = R() - 0.5f;
    // Negative is up: gravity is added to the vertical speed as a positive amount and pulls the
    // sparkle back down.
    const f32 hy = -0.5f - 0.5f * R();
    const f32 speed = 5.0f + 5.0f * R();
    // The size step is 0, 1 or 2 and moves four entries at a time, so the quarter stays the same:
    // from entry 5 the sparkles use 5, 9 or 13.
    const u32 k = static_cast<u32>(3.0f * R());
    const f32 life = 2.0f * (0.5f + 0.5f * R());
    R();  // the particle's own start angle
    auto* e = dynamic_cast<CParticuleExplosion*>(p->ParticleAt(i));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nEntry, 5 + 4 * k) << i;
    EXPECT_FLOAT_EQ(e->m_fGravity, g) << i;
    EXPECT_FLOAT_EQ(e->m_fLifeTotal, life) << i;
    EXPECT_FLOAT_EQ(e->m_vVelocity.x, speed * hx) << i;
    // One step taken: gravity x 0.75 added to the vertical speed.
    EXPECT_FLOAT_EQ(e->m_vVelocity.y, speed * hy + g * 0.75f) << i;
  }
}

TEST_F(ParticulesTest, ExplosionAroundAndTheAtlasEnd) {
  // 256 is 0x100, whose low byte is 0. With a random part of 0 as well, nothing is thrown.
  CParticules* p = Load("[PARTICULES]\nEXPLOSION_UP_MIN_COUNT = 256\nEXPLOSION_UP_MAX_COUNT = 0\n");
  p->AddParticuleExplosionUp(&at, 1, 4, 0, 1.0f, 0, nullptr);
  EXPECT_EQ(p->ParticleCount(), 0u) << "counts keep their low byte: 0 and 0";
  UtilsRandomSeed(s, 5);
  // Starting from entry 12 the three size steps give 12, 16 and 20, and 20 is just past the atlas.
  p->AddParticuleExplosionAround(&at, 1, 12, 0, 1.0f, 0, nullptr);
  UtilsRandomSeed(s, 5);
  const u32 n = static_cast<u32>(15 + 15 * R());
  u32 inside = 0;
  for (u32 i = 0; i < n; ++i) {
    // These draws are not compared with anything, but they must be taken to stay in step with the
    // explosion.
    R(), R(), R();
    const u32 k = static_cast<u32>(3.0f * R());
    R();
    if (12 + 4 * k < 20) inside++, R();  // a listed particle draws its start angle
  }
  EXPECT_EQ(p->ParticleCount(), inside) << "entries past the atlas are skipped";
  for (u32 i = 0; i < p->ParticleCount(); ++i) {
    EXPECT_LT(p->ParticleAt(i)->m_nEntry, 20u);
    // Explosion sparkles report the star kind, so removal by kind takes them together with the
    // stars.
    EXPECT_EQ(p->ParticleAt(i)->GetKind(), PARTICLE_KIND_STAR);
  }
}

TEST_F(ParticulesTest, TextsShowTheSignedValue) {
  CParticules* p = Load();
  const f32 size[2] = {10.0f, 40.0f};
  struct Case {
    i32 value;
    const wchar* text;
    // Zero gets the plus sign of a gain but the red of a loss.
    u32 rgb;
  } cases[] = {{0, u"+0", 0xFF0000}, {5, u"+5", 0x00FF00}, {-3, u"-3", 0xFF0000}};
  for (const Case& c : cases) {
    p->RemoveAll();
    p->AddParticuleText(&at, c.value, size, 1.0f);
    ASSERT_EQ(p->ParticleCount(), 1u) << c.value;
    auto* t = dynamic_cast<CParticuleText*>(p->ParticleAt(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::u16string(t->m_pszText), c.text) << c.value;
    // The mask leaves the alpha byte out of the comparison.
    EXPECT_EQ(t->m_nColor & 0xFFFFFF, c.rgb) << c.value;
    EXPECT_EQ(t->m_nTextValue, 0x103);
  }
}

TEST_F(ParticulesTest, RemoveKindsTakesWholeKindsOnly) {
  CParticules* p = Load();
  const f32 size[2] = {10.0f, 40.0f};
  // Makes one star, one explosion sparkle, one pulse and one text. An ASSERT in a lambda leaves
  // the lambda alone, and it needs a void return type.
  auto fill = [&] {
    p->RemoveAll();
    p->AddParticuleStar(&at, 1, 4, 0, 5.0f, 0xFFFFFFFF, nullptr);
    const vec3 v{1, 1, 0};
    p->CreateExplosion(&at, 1, 4, 0, &v, 0.0f, 5.0f, 0xFFFFFFFF, nullptr, 1);
    p->AddParticulePulse(&at, 2, 0, 0, 1.0f, 0, 0, nullptr);
    p->AddParticuleText(&at, 1, size, 5.0f);
    ASSERT_EQ(p->ParticleCount(), 4u);
  };
  struct Case {
    u32 mask, left;
  } cases[] = {{0x02, 2}, {0x12, 1}, {0x04, 3}, {0x01, 4}, {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    fill();
    p->RemoveKinds(c.mask);
    EXPECT_EQ(p->ParticleCount(), c.left) << c.mask;
  }
  fill();
  // A life of 1.0 lasts 30 frame units, so 300 updates are well past the 150 of the longest life
  // here. The pulse was given 1.0 and is still there.
  for (int i = 0; i < 300; ++i) p->Update();
  EXPECT_EQ(p->ParticleCount(), 1u) << "the pulse outlives everything";
  EXPECT_EQ(p->ParticleAt(0)->GetKind(), PARTICLE_KIND_PULSE);
}

TEST_F(ParticulesTest, BurstOrbitsForItsLifeAndAProfileLoadStopsIt) {
  CParticules* p = Load();
  const vec3 centre{300.0f, 300.0f, 0.0f};
  p->AddParticuleBurst(&centre, nullptr, 1.0f, 0xFFFFFFFF);
  EXPECT_EQ(p->HasNoEmitters(), 0);
  p->Update();
  EXPECT_EQ(p->ParticleCount(), 0u) << "one frame unit is not past 1.0";
  p->Update();
  ASSERT_EQ(p->ParticleCount(), 2u) << "a pair of opposite sparkles";
  for (u32 i = 0; i < 2; ++i) {
    const CParticule* e = p->ParticleAt(i);
    EXPECT_NEAR(std::hypot(e->m_vPosition.x - 300.0f, e->m_vPosition.y - 300.0f), 100.0f, 1.5f);
    // 18 and 19 are the last two quarters of the largest size, whose entries are 16 to 19.
    EXPECT_TRUE(e->m_nEntry == 18 || e->m_nEntry == 19);
    EXPECT_EQ(e->m_nTextureIndex, 1u);
  }
  // The limit of 40 keeps the loop finite if the emitter does not stop.
  for (int i = 0; i < 40 && !p->HasNoEmitters(); ++i) p->Update();
  EXPECT_EQ(p->HasNoEmitters(), 1) << "30 frame units of life";
  p->AddParticuleBurst(&centre, nullptr, 3.0f, 0xFFFFFFFF);
  p->Update(), p->Update();
  const u32 thrown = p->ParticleCount();
  EXPECT_EQ(p->SaveToProfile(nullptr, nullptr), 0);
  // Loading without a chunk succeeds and still clears the emitters.
  EXPECT_EQ(p->LoadFromProfile(nullptr), 0);
  EXPECT_EQ(p->HasNoEmitters(), 1);
  EXPECT_EQ(p->ParticleCount(), thrown) << "sparkles already thrown finish their lives";
  for (int i = 0; i < 60; ++i) p->Update();
  EXPECT_EQ(p->IsIdle(), 1);
}

TEST_F(ParticulesTest, AChunkWithContentIsRefused) {
  CParticules* p = Load();
  const vec3 centre{0.0f, 0.0f, 0.0f};
  p->AddParticuleBurst(&centre, nullptr, 3.0f, 0xFFFFFFFF);
  // One word of content is enough for a refusal.
  ChunkFile filled(PARTICULES_CHUNK, std::vector<u32>{7});
  EXPECT_EQ(p->LoadFromProfile(filled.chunk), ERR_FAILED);
  EXPECT_EQ(p->HasNoEmitters(), 0) << "a refused chunk changes nothing";
  ChunkFile empty(PARTICULES_CHUNK, std::vector<u32>{});
  EXPECT_EQ(p->LoadFromProfile(empty.chunk), 0);
  EXPECT_EQ(p->HasNoEmitters(), 1);
}

// The world's set-up: the enabled kinds, the text drawing and the blend-one keys, each true by
// default, which choose the textures' format word.
TEST_F(ParticulesTest, TheWorldSetsItUpFromItsKeys) {
  struct Case {
    const char* text;
    // The two option words differ in bit 0x80, which is set while the blend-one key of that
    // texture is on.
    u32 star, pulse, extra;
  } cases[] = {
      {"", 0xD2, 0xD2, 0xD2},
      {"[PARTICULES]\nBLEND_ONE_ON_STARS = 0\nBLEND_ONE_ON_EXTRA = 0\n", 0x52, 0xD2, 0x52},
      {"[PARTICULES]\nBLEND_ONE_ON_PULSE = 0\n", 0xD2, 0x52, 0xD2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UseParameters(c.text);
    owned = std::make_unique<CParticules>(s);
    // The world borrows the system for the call. The pointer is taken back before the system is
    // replaced in the next pass.
    world.m_pParticules = owned.get();
    ASSERT_EQ(world.LoadParticules(), 0);
    world.m_pParticules = nullptr;
    EXPECT_EQ(owned->m_nEnabledKinds, 0x3Eu);
    EXPECT_EQ(owned->m_owner.pTextContext, &world);
    EXPECT_NE(owned->m_owner.pfnDrawText, nullptr);
    EXPECT_EQ(owned->m_apTextures[0], nullptr);
    EXPECT_EQ(owned->m_apTextures[1]->m_nOptions, c.star);
    EXPECT_EQ(owned->m_apTextures[2]->m_nOptions, c.pulse);
    EXPECT_EQ(owned->m_apTextures[3]->m_nOptions, c.extra);
    owned->Release();
  }
}

}  // namespace
