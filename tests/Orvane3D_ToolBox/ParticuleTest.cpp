/*
 * Checks the particle classes over a headless renderer: how alpha follows a profile, how life is
 * used up, and what Draw hands on. The fixture builds one sprite and a ParticleOwner; a test makes
 * a particle against that owner, calls Init, steps it with Animate(Step()), then reads its fields
 * or the device's drawLog. Text takes another way, through the owner's callback into the texts
 * vector. Step follows s->m_dFrameFactor, so a test that wants another speed sets the factor
 * before it animates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/EaseCurve.h"
#include "Orvane3D/HeadlessEngine.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_ToolBox/ParticuleExplosion.h"
#include "Orvane3D_ToolBox/ParticuleFade.h"
#include "Orvane3D_ToolBox/ParticulePulse.h"
#include "Orvane3D_ToolBox/ParticuleStar.h"
#include "Orvane3D_ToolBox/ParticuleText.h"

namespace {

// Profiles differ in where the rise ends and the fall starts. Profile 0 rises up to 0.33, holds to
// 0.66, then falls: at 0.8 the fall input is 3 * 0.14 = 0.42. Profile 3 has no plateau and turns
// at 0.5. The seams matter: at 0.33 the rise formula would give inCubic(0.99), so the expected 1
// puts 0.33 on the plateau.
TEST(ParticleProfileTest, AlphaAtTheBoundaries) {
  struct Case {
    u32 profile;
    f32 t;
    f32 alpha;
  };
  const Case cases[] = {
      {0, 0.0f, 0.0f},
      {0, 0.165f, inCubic(3.0f * 0.165f)},
      {0, 0.33f, 1.0f},
      {0, 0.66f, 1.0f},
      {0, 0.8f, 1.0f - inCubic(3.0f * (0.8f - 0.66f))},
      {0, 1.0f, 0.0f},  // 1 - inCubic(1.02) is below 0
      {1, 0.1f, inCubic(0.5f)},
      {1, 0.7f, 1.0f},
      {1, 0.85f, 1.0f - inCubic(3.3333333f * (0.85f - 0.7f))},
      {2, 0.05f, inCubic(0.5f)},
      {2, 0.1f, 1.0f},
      {3, 0.25f, inCubic(0.5f)},
      {3, 0.5f, 1.0f},
      {3, 0.75f, 1.0f - inCubic(0.5f)},
      {4, 0.5f, 0.3f},  // any other profile keeps the alpha it had (0.3 here)
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ParticleProfileAlpha(c.profile, c.t, 0.3f), c.alpha) << "profile " << c.profile << " t " << c.t;
  }
  // At the seam the profiles disagree: 0.5 already counts as falling for profile 3, though its
  // alpha is still 1 there, while 0.66 still counts as held for profile 0.
  EXPECT_FALSE(ParticleProfileFalling(3, 0.49f));
  EXPECT_TRUE(ParticleProfileFalling(3, 0.5f));
  EXPECT_FALSE(ParticleProfileFalling(0, 0.66f));
  EXPECT_FALSE(ParticleProfileFalling(7, 1.0f));
}

// Particles over the headless renderer: the owner's sprite has 21 one-quad entries.
class ParticuleTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    // The fixed seed makes random start values repeat from run to run. The base SetUp has to come
    // first, because s and engine are used from here on.
    UtilsRandomSeed(s, 1234);
    s->m_dFrameFactor = 1.0;
    sprite = engine->CreateObject(OBJECT_SCREEN, 0);
    ASSERT_NE(sprite, nullptr);
    sprite->InitConstruct(21, 4, 4);
    sprite->LockIndices();
    sprite->SetIndexSequence(0, 4);
    // The entries get identical arguments, so the entry number in a draw record is what tells them
    // apart.
    for (u32 e = 0; e < 21; ++e) sprite->SetEntry(e, 0, 4, 0, 4, 2, 0, 1, -1);
    textures[1] = engine->CreateTexture(1, 82);
    owner.pSprite = sprite;
    owner.ppTextures = textures;
    owner.nTextureCount = 2;
    owner.pfnDrawText = RecordText;
    owner.pTextContext = &texts;
  }
  void TearDown() override {
    // Sprite and texture are given back while the engine still exists, so the base TearDown comes
    // last.
    engine->ReleaseObject(sprite);
    engine->ReleaseTexture(textures[1], 1);
    HeadlessEngineTest::TearDown();
  }
  f32 Step() const { return static_cast<f32>(s->m_dFrameFactor * PARTICLE_STEP_PER_FRAME); }
  // Frames a particle lives through before Animate answers dead.
  u32 FramesAlive(CParticule& p) {
    u32 frames = 0;
    // The call that answers dead is not counted. The cap ends the loop for a particle that does
    // not die, as a pulse would not.
    while (!p.Animate(Step())) {
      if (++frames > 10000) break;
    }
    return frames;
  }

  struct DrawnText {
    vec3 position;
    u32 color;
    f32 extents[2];
    u16 value;
    const wchar* text;
  };
  static void RecordText(const vec3* position, u32 color, const f32* extents, u16 value, const wchar* text,
                         void* context) {
    // The context is the &texts given in SetUp, so the cast must name exactly that vector type.
    // Position and extents are copied, but text stays a pointer and can be read only while the
    // particle's string exists.
    static_cast<std::vector<DrawnText>*>(context)->push_back({*position, color, {extents[0], extents[1]}, value, text});
  }

  C3DObject* sprite = nullptr;
  // Slot 0 stays null; the tests draw with index 1.
  C3DTexture* textures[2] = {};
  ParticleOwner owner;
  std::vector<DrawnText> texts;
};

TEST_F(ParticuleTest, LivesInSecondsAtAFixedFrameFactor) {
  const vec3 at = {10.0f, 20.0f, 0.0f};
  struct Case {
    f32 frameFactor;
    f32 life;
    u32 frames;
  };
  // One frame-factor unit is 1/30 s; life / step frames, then dead once below 0.
  const Case cases[] = {{1.0f, 0.25f, 7}, {2.0f, 0.25f, 3}, {1.0f, 1.0f, 29}, {1.0f, 0.0f, 0}, {1.0f, -1.0f, 0}};
  // At factor 2 a step is 2/30 s, so 0.25 s lasts 3.75 steps: three live frames, and the fourth
  // call answers dead. A life of 1 s is used up by the 30th step, which leaves 29. A zero or
  // negative life ends on the first call.
  for (const Case& c : cases) {
    s->m_dFrameFactor = c.frameFactor;
    CParticuleFade fade(s, &owner);
    fade.Init(&at, 1, 0, 0, c.life, 0xFF336699, nullptr);
    CParticuleStar star(s, &owner);
    star.Init(&at, 1, 0, 0, c.life, 0xFF336699, nullptr);
    EXPECT_EQ(FramesAlive(fade), c.frames) << "life " << c.life << " factor " << c.frameFactor;
    EXPECT_EQ(FramesAlive(star), c.frames) << "life " << c.life << " factor " << c.frameFactor;
  }
  CParticule base(s, &owner);
  EXPECT_EQ(base.Animate(0.0f), 1) << "the base is dead at once";
}

TEST_F(ParticuleTest, FadeAndStarAnimateAndDraw) {
  const vec3 at = {100.0f, 50.0f, 0.0f};
  CParticuleFade fade(s, &owner);
  // After the position come texture index 1, entry 3 and profile 0; the draw record below must
  // show the first two.
  fade.Init(&at, 1, 3, 0, 1.0f, 0xFF336699, nullptr);
  EXPECT_EQ(fade.GetKind(), PARTICLE_KIND_FADE);
  EXPECT_GE(fade.m_fAngle, 0.0f);
  EXPECT_LT(fade.m_fAngle, 6.2831855f);
  for (int i = 0; i < 15; ++i) fade.Animate(Step());  // t = 0.5
  EXPECT_NEAR(fade.m_fScale, inSin(0.5f), 1e-5);
  EXPECT_FLOAT_EQ(fade.m_fAlpha, 1.0f);

  Device().drawLog.clear();
  fade.Draw();
  ASSERT_EQ(Device().drawLog.size(), 1u);
  const DrawRecordNULL& d = Device().drawLog[0];
  EXPECT_EQ(d.nEntry, 3u);
  EXPECT_EQ(d.nColor, 0xFF336699u);
  EXPECT_EQ(d.apTextures[0], textures[1]);
  EXPECT_FLOAT_EQ(d.matWorld[12], 100.0f);
  EXPECT_FLOAT_EQ(d.matWorld[13], 50.0f);

  CParticuleStar star(s, &owner);
  star.Init(&at, 1, 2, 3, 2.0f, 0x80FFFFFF, nullptr);
  const f32 base = star.m_fBaseAngle;
  for (int i = 0; i < 30; ++i) star.Animate(Step());  // one second: half a turn
  EXPECT_NEAR(star.m_fAngle - base, 3.14159265f, 1e-4);
  // Thirty steps are half of the 2 s life, which is the peak of profile 3.
  EXPECT_NEAR(star.m_fAlpha, 1.0f, 1e-4);
}

TEST_F(ParticuleTest, PulseRestartsEveryPeriod) {
  const vec3 at = {0.0f, 0.0f, 0.0f};
  CParticulePulse pulse(s, &owner);
  pulse.Init(&at, 1, 0, 3, 0.5f, 0, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(pulse.m_fLife, 0.0f);
  EXPECT_EQ(pulse.Animate(Step()), 0);
  EXPECT_EQ(pulse.m_fLife, 0.5f) << "restarted at the first Animate";
  EXPECT_EQ(pulse.m_fAlpha, 0.0f);
  // 1000 steps are about 33 s, or some 66 periods, so the bounds below hold after many restarts.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(pulse.Animate(Step()), 0) << "a pulse never dies";
  EXPECT_GE(pulse.m_fLife, 0.0f);
  EXPECT_LE(pulse.m_fLife, 0.5f);

  for (int i = 0; i < 20; ++i) {
    CParticulePulse random(s, &owner);
    // The 1 after the period asks for a start somewhere inside it instead of at life 0.
    random.Init(&at, 1, 0, 3, 0.5f, 1, 0xFFFFFFFF, nullptr);
    EXPECT_GE(random.m_fLife, 0.0f);
    EXPECT_LT(random.m_fLife, 0.5f);
  }
  CParticulePulse still(s, &owner);
  still.Init(&at, 1, 0, 3, 0.0f, 0, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(still.Animate(Step()), 1) << "a period of 0 cannot pulse";
}

TEST_F(ParticuleTest, ExplosionFliesWithTheFrameFactor) {
  s->m_dFrameFactor = 2.0;
  const vec3 at = {10.0f, 10.0f, 0.0f};
  const vec3 velocity = {1.0f, -2.0f, 0.5f};
  CParticuleExplosion spark(s, &owner);
  spark.Init(&at, 1, 0, 4, &velocity, 4.0f, 5.0f, 0xFFFFFFFF, nullptr, 1);
  EXPECT_EQ(spark.GetKind(), PARTICLE_KIND_STAR);
  // Position moves by the old velocity before the velocity changes: y goes 10 - 2 * 2 = 6, then
  // the velocity becomes -2 + 6 = 4, and the next step gives 6 + 8 = 14. With the order swapped,
  // the first step would already give 18.
  spark.Animate(Step());
  EXPECT_FLOAT_EQ(spark.m_vPosition.x, 12.0f);
  EXPECT_FLOAT_EQ(spark.m_vPosition.y, 6.0f);
  EXPECT_FLOAT_EQ(spark.m_vPosition.z, 11.0f - 10.0f);
  EXPECT_FLOAT_EQ(spark.m_vVelocity.y, -2.0f + 2.0f * 4.0f * 0.75f);
  spark.Animate(Step());
  EXPECT_FLOAT_EQ(spark.m_vPosition.y, 6.0f + 2.0f * 4.0f);
  EXPECT_EQ(spark.m_fAlpha, 0.0f) << "profile 4 keeps the alpha of construction: invisible";

  // Blinking never takes the alpha below 0, so it never wraps into a flash.
  CParticuleExplosion blink(s, &owner);
  blink.Init(&at, 1, 0, 0, &velocity, 0.0f, 5.0f, 0xFFFFFFFF, nullptr, 1);
  // 70 steps of 2/30 s make about 4.67 s of the 5 s life, so the alpha passes through the rise,
  // the plateau and the fall.
  for (int i = 0; i < 70; ++i) {
    blink.Animate(Step());
    ASSERT_GE(blink.m_fAlpha, 0.0f);
    ASSERT_LE(blink.m_fAlpha, 1.0f);
  }
}

TEST_F(ParticuleTest, TextRisesFadesAndDrawsThroughTheOwner) {
  const vec3 at = {200.0f, 300.0f, 0.0f};
  const f32 extents[2] = {40.0f, 60.0f};
  wchar caller[] = u"+10";
  CParticuleText copied(s, &owner);
  // The 1 makes the particle keep its own copy of the text. With 0 it holds the caller's pointer,
  // so that buffer must outlive it.
  ASSERT_EQ(copied.Init(&at, caller, 1, extents, 10, 1.0f, 0xFF00FF00), 0);
  CParticuleText borrowed(s, &owner);
  ASSERT_EQ(borrowed.Init(&at, caller, 0, extents, 10, 1.0f, 0xFF00FF00), 0);
  EXPECT_EQ(copied.GetKind(), PARTICLE_KIND_TEXT);
  EXPECT_NE(copied.m_pszText, caller);
  EXPECT_EQ(borrowed.m_pszText, caller);
  caller[0] = u'-';
  EXPECT_EQ(std::u16string(copied.m_pszText), u"+10");

  for (int i = 0; i < 15; ++i) copied.Animate(Step());  // t = 0.5
  copied.Draw();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0].position.y, 300.0f - 0.5f * 60.0f, 1e-3);
  EXPECT_FLOAT_EQ(texts[0].position.x, 200.0f);
  EXPECT_EQ(texts[0].color, 0xFF00FF00u);
  EXPECT_EQ(texts[0].value, 10);
  EXPECT_EQ(texts[0].extents[1], 60.0f);
  for (int i = 0; i < 9; ++i) copied.Animate(Step());  // t = 0.8
  // The fall input 0.42 cubed is about 0.074, and 0.926 * 255 = 236.1 is cut to 236.
  EXPECT_EQ(copied.m_nColor >> 24, static_cast<u32>((1.0f - inCubic(3.0f * (0.8f - 0.66f))) * 255.0f));
  EXPECT_EQ(copied.m_nColor & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ParticuleTest, DrawsInTheGivenMatrix) {
  f32 matrix[16];
  math.Identity(matrix);
  math.Translate(matrix, 500.0f, 100.0f, 0.0f);
  const vec3 at = {5.0f, 6.0f, 0.0f};
  CParticulePulse pulse(s, &owner);
  pulse.Init(&at, 1, 1, 4, 1.0f, 0, 0xFFFFFFFF, matrix);
  pulse.Animate(Step());
  Device().drawLog.clear();
  pulse.Draw();
  ASSERT_EQ(Device().drawLog.size(), 1u);
  EXPECT_FLOAT_EQ(Device().drawLog[0].matWorld[12], 505.0f);
  EXPECT_FLOAT_EQ(Device().drawLog[0].matWorld[13], 106.0f);
  // Zero alpha does not suppress the draw: the record exists, with an alpha byte of 0.
  EXPECT_EQ(Device().drawLog[0].nColor >> 24, 0u);
  // A texture index past the owner's table draws without a texture.
  pulse.m_nTextureIndex = 9;
  Device().drawLog.clear();
  pulse.Draw();
  ASSERT_EQ(Device().drawLog.size(), 1u);
  EXPECT_EQ(Device().drawLog[0].apTextures[0], nullptr);
}

}  // namespace
