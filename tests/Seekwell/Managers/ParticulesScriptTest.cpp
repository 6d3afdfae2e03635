// "addParticulesOnItems" end to end: the effect keywords, the options and the values a level's
// script passes to the world's particle system for each listed item.
#include <gtest/gtest.h>

#include <string>

#include "Managers/Particules.h"
#include "MiniGames/MiniGameLevels.h"
#include "Orvane3D_ToolBox/ParticuleText.h"
#include "Seekwell/LevelHarness.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// Runs the script function against a world put together by hand. SetUp links the particle system,
// an objects manager and a three-item level into the inherited world by plain pointers, the tests
// call Add and read the particles back, and TearDown unlinks everything before the harness ends.
class ParticulesScript : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    particles.SetEnabledKinds(PARTICULES_WORLD_KINDS);
    world.m_pParticules = &particles;
    // Item 0 is the background, so key is item 1 and vase item 2. That is why the tests look up
    // the matrix of particle i at item i + 1.
    level = MakeLevel<CObjectsLevelPair>(0, {{"background", -512, -384, 512, 384},
                                             {"key", -20, -10, 20, 10, 100.0f, 50.0f, 3},
                                             {"vase", -20, -10, 20, 10, -60.0f, 20.0f, 0}});
    // The item lists find the level through the world's objects manager.
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 1;
    manager.m_ppObjects[0] = level;
    world.m_pObjectsManager = &manager;
    // The screen transform the view makes for the 1024 x 768 virtual screen, upright.
    s->m_fViewNearScreen = -1000.0f;
    s->m_fViewFarScreen = 1000.0f;
    math.Identity(s->m_matViewScreen);
    math.Identity(s->m_matProjectionScreen);
    math.Ortho(s->m_matProjectionScreen, 0.0f, 1024.0f, 768.0f, 0.0f, -1000.0f, 1000.0f);
    math.Translate(s->m_matProjectionScreen, -512.0f, -384.0f, 0.0f);
  }
  void TearDown() override {
    world.m_pObjectsManager = nullptr;
    // The slot is emptied first, so Release runs on a manager that no longer refers to the level.
    manager.m_ppObjects[0] = nullptr;
    manager.Release();
    world.m_pParticules = nullptr;
    particles.Release();
    LevelHarness::TearDown();
  }
  // Clears earlier particles first, so a count read afterwards belongs to this call alone. Returns
  // the script status.
  i32 Add(const char* items, const char* effect, const char* options) {
    particles.RemoveAll();
    return Call(level, &CObjectsBase::addParticulesOnItems, {items, effect, options});
  }

  // Both members take the shared infos during construction, after the harness base is built but
  // before SetUp runs.
  CObjectsManager manager{world.m_pSharedInfos};
  CParticules particles{world.m_pSharedInfos};
  CObjectsBase* level = nullptr;
};

TEST_F(ParticulesScript, EachEffectReachesEveryListedItem) {
  struct Case {
    const char* effect;
    const char* options;
    // The expected entries fit 4 x size + quarter - 1: size 2 with quarter 3 gives 8 + 2 = 10.
    // Without options the size counts as 4 and the quarter as the first, giving 16. Size 7 with
    // quarter 9 ends at 19, the last entry of the atlas.
    u32 texture, entry, profile;
  } cases[] = {
      {"add_particule_star", "size=2,quarter=3", 1, 10, 3},       // 8 + 2
      {"add_particule_star", "", 1, 16, 3},                         // size 16, quarter 0
      {"add_particule_star", "texture=extra,quarter=9,size=7", 3, 19, 3},
      {"add_particule_pulse", "texture=pulse,size=1", 2, 4, 3},
      {"add_particule_star", "texture=moon,quarter=0", 1, 16, 3},  // an unknown word keeps the star
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + " " + c.options);
    ASSERT_EQ(Add("key,vase", c.effect, c.options), SCRIPT_DONE);
    ASSERT_EQ(particles.ParticleCount(), 2u);
    for (u32 i = 0; i < 2; ++i) {
      const CParticule* p = particles.ParticleAt(i);
      EXPECT_EQ(p->m_nTextureIndex, c.texture);
      EXPECT_EQ(p->m_nEntry, c.entry);
      EXPECT_EQ(p->m_nFadeProfile, c.profile);
      // Elements 12 and 13 hold the matrix translation. With the identity view from SetUp it is
      // also the screen position.
      const f32* m = WorldMatrix(level, i + 1);
      EXPECT_NEAR(p->m_vPosition.x, m[12], 1e-3);
      EXPECT_NEAR(p->m_vPosition.y, m[13], 1e-3);
    }
  }
  // The explosions step through the sizes of one quarter: entries 4 + q, 8 + q, 12 + q.
  ASSERT_EQ(Add("key", "add_particule_explosion_up", "quarter=4,seconds=2"), SCRIPT_DONE);
  // The number thrown is partly random, so a lower bound is checked.
  ASSERT_GE(particles.ParticleCount(), 30u);
  // Quarter 4 is offset 3, so the possible entries are 7, 11 and 15, and each leaves 3 when
  // divided by 4.
  for (u32 i = 0; i < particles.ParticleCount(); ++i) EXPECT_EQ(particles.ParticleAt(i)->m_nEntry % 4, 3u);
  // The option asks for green, but the particle keeps its own colour.
  ASSERT_EQ(Add("key", "add_particule_explosion_around", "color=0xFF00FF00"), SCRIPT_DONE);
  ASSERT_GE(particles.ParticleCount(), 15u);
  EXPECT_EQ(particles.ParticleAt(0)->m_nColor, 0xFFFFFFFFu) << "sparkles are white";
}

TEST_F(ParticulesScript, ItemsArePlacedAtTheirScreenPosition) {
  // A screen view that moves the picture by (40, -30): the items show there, and so do their
  // particles, away from the origin of their final matrix.
  math.Translate(s->m_matViewScreen, 40.0f, -30.0f, 0.0f);
  // The option "3" suits both effects: the text takes it as its value, and the star finds no key
  // in it and is still made.
  for (const char* effect : {"add_particule_star", "add_particule_text"}) {
    SCOPED_TRACE(effect);
    ASSERT_EQ(Add("key,vase", effect, "3"), SCRIPT_DONE);
    ASSERT_EQ(particles.ParticleCount(), 2u);
    for (u32 i = 0; i < 2; ++i) {
      const f32* m = WorldMatrix(level, i + 1);
      EXPECT_NEAR(particles.ParticleAt(i)->m_vPosition.x, m[12] + 40.0f, 1e-3);
      EXPECT_NEAR(particles.ParticleAt(i)->m_vPosition.y, m[13] - 30.0f, 1e-3);
    }
  }
}

TEST_F(ParticulesScript, TextsAndUnknownEffects) {
  ASSERT_EQ(Add("key", "add_particule_text", "25"), SCRIPT_DONE);
  ASSERT_EQ(particles.ParticleCount(), 1u);
  EXPECT_EQ(std::u16string(dynamic_cast<CParticuleText*>(particles.ParticleAt(0))->m_pszText), u"+25");
  // The value is cut towards zero, so -7.9 shows -7. Numbers outside the integer range, NaN and an
  // empty option count as 0, which is written with a plus sign.
  struct Case {
    const char* options;
    const char16_t* text;
  } cases[] = {{"-7.9", u"-7"}, {"1e30", u"+0"}, {"nan", u"+0"}, {"", u"+0"}};
  for (const Case& c : cases) {
    ASSERT_EQ(Add("key", "add_particule_text", c.options), SCRIPT_DONE);
    ASSERT_EQ(particles.ParticleCount(), 1u) << c.options;
    EXPECT_EQ(std::u16string(dynamic_cast<CParticuleText*>(particles.ParticleAt(0))->m_pszText), c.text)
        << c.options;
  }
  // An unknown or empty effect word still answers SCRIPT_DONE, so a script goes on past it.
  EXPECT_EQ(Add("key", "add_particule_sparkle", ""), SCRIPT_DONE);
  EXPECT_EQ(Add("key", "", ""), SCRIPT_DONE);
  EXPECT_EQ(particles.ParticleCount(), 0u);
}

}  // namespace
