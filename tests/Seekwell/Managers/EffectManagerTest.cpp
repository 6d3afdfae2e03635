// The effect manager and the screen effects on a headless game world: one object whose items
// carry effect parameters, a mesh double that keeps texture coordinates, a surround manager
// that records the thunder, the frame factor at 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Managers/EffectFlicker.h"
#include "Managers/EffectManager.h"
#include "Managers/EffectOscillate.h"
#include "Managers/EffectPulseFlicker.h"
#include "Managers/EffectScroll.h"
#include "Managers/EffectStorm.h"
#include "Managers/SurroundManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/EaseCurve.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/ManagerWorld.h"

namespace {

constexpr u32 kEffectItems = 6;
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Entry i: two triangles over four vertices of their own, the first and third vertex listed
// twice.
class UVMesh : public C3DObject {
 public:
  explicit UVMesh(CSharedInfos* s) : C3DObject(s) {
    m_nEntryCount = kEffectItems;
    Reset();
  }
  void Reset() {
    uv.resize(4 * kEffectItems);
    for (u32 i = 0; i < uv.size(); ++i) uv[i] = {0.25f * static_cast<f32>(i % 4), 0.5f};
    locks = updates = 0;
  }
  void GetEntryFields(u32 entry, u32* baseVertex, u32*, u32* startIndex, u32* indexCount, u32*, u32*, u32*,
                      u32*) override {
    if (baseVertex) *baseVertex = 4 * entry;
    if (startIndex) *startIndex = 0;
    if (indexCount) *indexCount = 6;
  }
  u32 GetIndex(u32 position) override { return kIndexes[position % 6]; }
  vec2* GetVertexUV(vec2* out, u32 vertex) override {
    *out = uv[vertex];
    return out;
  }
  void SetVertexUV(u32 vertex, f32 u, f32 v) override { uv[vertex] = {u, v}; }
  void LockIndices() override { ++locks; }
  void Update(u8 apply) override { updates += apply; }

  static constexpr u32 kIndexes[6] = {0, 1, 2, 0, 2, 3};
  std::vector<vec2> uv;
  u32 locks = 0, updates = 0;
};

class SilentAudioEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return nullptr; }
};

// Records what the storm asks of the surround manager; every sound registers as index 7.
class ThunderSurround : public CSurroundManager {
 public:
  using CSurroundManager::CSurroundManager;
  i32 AddSound(const char* name, u8 keep) override {
    calls.push_back("add " + std::string(name) + " " + std::to_string(keep));
    return 7;
  }
  i32 FindOrAddSound(const char* name) override {
    calls.push_back("find " + std::string(name));
    return 9;
  }
  i32 RequestSound(u32 sound) override {
    calls.push_back("request " + std::to_string(sound));
    return 0;
  }
  i32 PlaySoundIndex(i32 sound) override {
    calls.push_back("play " + std::to_string(sound));
    return 0;
  }
  std::vector<std::string> calls;
};

class EffectManagerTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(1);
    ResetEffectCycles(&ex->m_stormCycle, &ex->m_pulseCycle);
    RandomSourceSeed(&ex->m_effectRandom, 99);
    m_object = new ManagedTestObject(s, 0);
    PlaceObject(m_object, kEffectItems);
    for (u32 i = 0; i < kEffectItems; ++i) {
      Item(i)->m_nEntry = i;
      Params(i, 1.0f, 55, 255, 0.0f);
    }
    m_object->m_pMesh = &m_mesh;
  }
  void TearDown() override {
    m_object->m_pMesh = nullptr;
    m_world.m_pSurroundManager = nullptr;
    m_world.m_pAudioEngine = nullptr;
    DetachWorld();
  }

  ElementInfo* Item(u32 i) { return m_object->GetElement(i); }
  void Params(u32 i, f32 period, u8 low, u8 high, f32 angle) {
    ElementInfo* e = Item(i);
    if (!e->m_pEffectRecord) e->m_pEffectRecord = static_cast<EffectRecord*>(UTILS_CALLOC(1, sizeof(EffectRecord)));
    *e->m_pEffectRecord = EffectRecord{period, low, high, angle};
  }
  // The thunder named in the application settings, an audio engine and the recording surround.
  void UseThunder(CUtilsParameters* app) {
    s->m_pParametersApp = app;
    m_world.m_pAudioEngine = &m_audio;
    m_world.m_pSurroundManager = &m_surround;
  }

  ManagedTestObject* m_object = nullptr;
  UVMesh m_mesh{m_world.m_pSharedInfos};
  SilentAudioEngine m_audio{m_world.m_pSharedInfos};
  ThunderSurround m_surround{m_world.m_pSharedInfos};
};

std::vector<u8> Saved(CEffectManager& effects) { return SavedState(effects, 20004); }

// ---- The manager's slots ----

TEST_F(EffectManagerTest, SlotsAreReusedLowestFirstAndStormsAndPulsesCounted) {
  CEffectManager effects(s);
  EXPECT_EQ(effects.AddEffect(EFFECT_TYPE_STORM, 0, 0), 1u);
  EXPECT_EQ(effects.AddEffect(EFFECT_TYPE_PULSE, 0, 1), 2u);
  EXPECT_EQ(effects.AddEffect(EFFECT_TYPE_FLICKER, 0, 2), 3u);
  EXPECT_EQ(effects.AddEffect(0, 0, 3), 0u);
  EXPECT_EQ(effects.AddEffect(6, 0, 3), 0u);
  EXPECT_EQ(effects.GetStormCount(), 1u);
  EXPECT_EQ(effects.GetPulseCount(), 1u);
  EXPECT_EQ(effects.RemoveEffect(2), 0);
  EXPECT_EQ(effects.GetPulseCount(), 0u);
  // A handle above the slots and a free slot's handle do nothing.
  EXPECT_EQ(effects.RemoveEffect(4), 0);
  EXPECT_EQ(effects.RemoveEffect(2), 0);
  EXPECT_EQ(effects.GetEffectCount(), 2u);
  EXPECT_EQ(effects.AddEffect(EFFECT_TYPE_PULSE, 0, 3), 2u);
  EXPECT_EQ(effects.AddEffect(EFFECT_TYPE_OSCILLATE, 0, 4), 4u);
  EXPECT_EQ(effects.GetStormCount(), 1u);
  EXPECT_EQ(effects.GetPulseCount(), 1u);
  // Added effects have run once; released ones give their items back alpha 1.
  EXPECT_NE(Item(4)->m_fEffectAlpha, 1.0f);
  EXPECT_EQ(effects.Release(), 0);
  EXPECT_EQ(effects.GetEffectCount(), 0u);
  EXPECT_EQ(effects.GetStormCount() + effects.GetPulseCount(), 0u);
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(Item(i)->m_fEffectAlpha, 1.0f) << i;
}

// ---- The shared cycles at frame factor 1 ----

TEST_F(EffectManagerTest, PulseCycleTable) {
  CEffectManager effects(s);
  Params(0, 1.0f, 255, 255, 0.0f);  // a steady flicker: the pulse alone shapes the alpha
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_PULSE, 0, 0), 1u);
  const PulseCycle* c = WorldPulseCycle(s);
  struct Phase {
    u32 phase, updates;
    f32 level;  // the item's alpha all along the phase (-1: between 0 and 1)
  };
  // Rest and hold last 200 frame units, rise and fall 20 (the updates that end them included).
  const Phase table[] = {{0, 201, 0.0f}, {1, 20, -1.0f}, {2, 201, 1.0f}, {3, 20, -1.0f}, {0, 201, 0.0f}};
  for (const Phase& p : table) {
    SCOPED_TRACE(p.phase);
    u32 updates = 0;
    while (c->nPhase == p.phase && updates < 1000) {
      ASSERT_EQ(effects.Update(), 0);
      ++updates;
      if (c->nPhase != p.phase) break;
      if (p.level >= 0.0f) {
        EXPECT_EQ(Item(0)->m_fEffectAlpha, p.level);
      } else {
        EXPECT_EQ(Item(0)->m_fEffectAlpha, inSin(c->fPosition));
      }
    }
    EXPECT_EQ(updates, p.updates);
  }
  // Restarting: a rest or a fall rises from where it is, a hold starts over, a rise goes on.
  struct Restart {
    PulseCycle before, after;
  };
  const Restart restarts[] = {{{0, 0.0f, 0.5f}, {1, 0.0f, 0.5f}},
                              {{3, 0.4f, 0.3f}, {1, 0.4f, 0.3f}},
                              {{2, 1.0f, 0.2f}, {2, 1.0f, 1.0f}},
                              {{1, 0.5f, 0.6f}, {1, 0.5f, 0.6f}}};
  for (const Restart& r : restarts) {
    ex->m_pulseCycle = r.before;
    effects.RestartPulse();
    EXPECT_EQ(c->nPhase, r.after.nPhase);
    EXPECT_EQ(c->fLevel, r.after.fLevel);
    EXPECT_EQ(c->fPosition, r.after.fPosition);
  }
  // Two objects with pulses make the cycle run twice as fast.
  CEffectManager other(s);
  ASSERT_EQ(other.AddEffect(EFFECT_TYPE_PULSE, 0, 1), 1u);
  ex->m_pulseCycle = PulseCycle{0, 0.0f, 0.0f};
  for (u32 i = 0; i < 101; ++i) {
    effects.Update();
    other.Update();
  }
  EXPECT_EQ(c->nPhase, 1u);
}

TEST_F(EffectManagerTest, StormCycleTableWithThunder) {
  const char text[] = "[EFFECT_STORM]\nSTORM_SOUND_FILE_NAME=sounds/thunder.wav\n";
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(text), sizeof(text) - 1, 0);
  UseThunder(&app);
  CEffectManager effects(s);
  Params(0, 3.0f, 40, 200, 0.0f);
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_STORM, 0, 0), 1u);
  EXPECT_EQ(m_surround.calls, std::vector<std::string>{"add sounds/thunder.wav 0"});
  const StormCycle* c = WorldStormCycle(s);
  EXPECT_EQ(c->nSound, 7);
  // The calm lasts period / speed seconds (300 frame units), the rise 3.3 units, each of the
  // two flashes 3.3, the fade 6.7. Phase changes, by update: (update, phase, levels redrawn).
  struct Change {
    u32 update, phase;
    bool redraw;
  };
  std::vector<Change> seen;
  u32 thunderAt = 0;
  for (u32 update = 1; update <= 330; ++update) {
    const u32 before = c->nPhase;
    const size_t calls = m_surround.calls.size();
    const i32 answer = CEffectStorm::UpdateStorm(s);
    if (m_surround.calls.size() > calls) thunderAt = update;
    if (c->nPhase != before || answer < 0) seen.push_back({update, c->nPhase, answer < 0});
  }
  const std::vector<Change> expected = {{301, 1, false}, {305, 2, true}, {313, 3, true}, {320, 0, false}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].update, expected[i].update) << i;
    EXPECT_EQ(seen[i].phase, expected[i].phase) << i;
    EXPECT_EQ(seen[i].redraw, expected[i].redraw) << i;
  }
  EXPECT_EQ(thunderAt, 301u);
  EXPECT_EQ(m_surround.calls.back(), "play 7");
  // The next storm waits 10 to 20 s and flashes twice or three times.
  EXPECT_GE(c->fSpeed, 0.5f);
  EXPECT_LE(c->fSpeed, 1.0f);
  EXPECT_TRUE(c->nFlashTarget == 1 || c->nFlashTarget == 2);
  EXPECT_EQ(c->nFlashCounter, 0u);

  // Through the manager: calm items show their low level, flashing ones light between levels
  // drawn inside their range, and the storm's period becomes the item's.
  ex->m_stormCycle = StormCycle{1, 0.95f, 10.0f, 7, 1.0f, 1, 0, 0.0f};
  auto* storm = static_cast<CEffectStorm*>(effects.GetEffect(1));
  storm->SetLevels(0);
  EXPECT_EQ(Item(0)->m_pEffectRecord->m_fPeriod, 10.0f);
  effects.Update();  // the flashes begin: random levels
  EXPECT_EQ(c->nPhase, 2u);
  EXPECT_GE(storm->m_nLow, 40);
  EXPECT_LE(storm->m_nLow, storm->m_nHigh);
  EXPECT_LE(storm->m_nHigh, 200);
  EXPECT_EQ(Item(0)->m_fEffectAlpha, (storm->m_nLow + (storm->m_nHigh - storm->m_nLow) * c->fFlashLevel) / 255.0f);
  ex->m_stormCycle = StormCycle{0, 0.0f, 10.0f, 7, 1.0f, 1, 0, 0.0f};
  storm->SetLevels(0);
  effects.Update();
  EXPECT_EQ(Item(0)->m_fEffectAlpha, 40.0f / 255.0f);

  // Two objects with storms make the storm run twice as fast.
  CEffectManager other(s);
  ASSERT_EQ(other.AddEffect(EFFECT_TYPE_STORM, 0, 1), 1u);
  ex->m_stormCycle = StormCycle{0, 0.0f, 10.0f, 7, 1.0f, 1, 0, 0.0f};
  for (u32 i = 0; i < 151; ++i) {
    effects.Update();
    other.Update();
  }
  EXPECT_EQ(c->nPhase, 1u);
}

TEST_F(EffectManagerTest, AStormWithoutASoundOrAnAudioEngineStaysSilent) {
  const char named[] = "[EFFECT_STORM]\nSTORM_SOUND_FILE_NAME=thunder.wav\n";
  const char empty[] = "[EFFECT_STORM]\n";
  CUtilsParametersStatic withName(reinterpret_cast<const u8*>(named), sizeof(named) - 1, 0);
  CUtilsParametersStatic withoutName(reinterpret_cast<const u8*>(empty), sizeof(empty) - 1, 0);
  UseThunder(&withoutName);
  CEffectManager effects(s);
  EXPECT_EQ(effects.AddEffect(EFFECT_TYPE_STORM, 0, 0), 1u);
  EXPECT_TRUE(m_surround.calls.empty());
  EXPECT_EQ(WorldStormCycle(s)->nSound, -1);
  UseThunder(&withName);
  m_world.m_pAudioEngine = nullptr;
  EXPECT_EQ(effects.AddEffect(EFFECT_TYPE_STORM, 0, 1), 2u);
  EXPECT_TRUE(m_surround.calls.empty());
  EXPECT_EQ(effects.RequestSounds(), 0);
  EXPECT_TRUE(m_surround.calls.empty());
}

// ---- The item animations ----

TEST_F(EffectManagerTest, FlickerAndOscillationStayInTheirRange) {
  CEffectManager effects(s);
  Params(0, 2.0f, 60, 180, 0.0f);
  Params(1, 2.0f, 60, 180, 0.0f);
  Params(2, 0.5f, 90, 90, 0.0f);
  Params(3, 0.5f, 90, 90, 0.0f);
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_FLICKER, 0, 0), 1u);
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_OSCILLATE, 0, 1), 2u);
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_FLICKER, 0, 2), 3u);
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_OSCILLATE, 0, 3), 4u);
  // The oscillation from its low level: one way in half the period (30 updates), then back.
  auto* oscillate = static_cast<CEffectOscillate*>(effects.GetEffect(2));
  oscillate->m_fPosition = 0.0f;
  oscillate->m_bRising = 1;
  f32 lowest = 1.0f, highest = 0.0f;
  u32 turnedAt = 0;
  for (u32 update = 1; update <= 120; ++update) {
    effects.Update();
    const f32 a = Item(0)->m_fEffectAlpha;
    lowest = std::min(lowest, a);
    highest = std::max(highest, a);
    if (!turnedAt && !oscillate->m_bRising) turnedAt = update;
    EXPECT_EQ(Item(1)->m_fEffectAlpha, (60 + 120 * inSin(oscillate->m_fPosition)) / 255.0f);
    // Equal levels: a constant alpha.
    EXPECT_EQ(Item(2)->m_fEffectAlpha, 90.0f / 255.0f);
    EXPECT_EQ(Item(3)->m_fEffectAlpha, 90.0f / 255.0f);
  }
  EXPECT_EQ(turnedAt, 30u);
  EXPECT_GE(lowest, 60.0f / 255.0f);
  EXPECT_LE(highest, 180.0f / 255.0f);
  EXPECT_LT(lowest, highest);
}

TEST_F(EffectManagerTest, ScrollMovesTheTextureAlongTheAngleAndJumpsBack) {
  struct Case {
    f32 angle;
    f32 du, dv;  // the direction's sign per axis
  };
  const Case cases[] = {{0.0f, -1.0f, 0.0f}, {90.0f, 0.0f, 1.0f}, {180.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    CEffectManager effects(s);
    m_mesh.Reset();
    Params(1, 1.0f, 0, 255, c.angle);
    const std::vector<vec2> start = m_mesh.uv;
    ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_SCROLL, 0, 1), 1u);  // one update already
    const f32 d = 1.0f / 30.0f;
    // Item 1's vertices 4..7; vertices 4 and 6 are listed twice and move twice.
    const u32 listed[4] = {2, 1, 2, 1};
    for (u32 k = 0; k < 4; ++k) {
      EXPECT_NEAR(m_mesh.uv[4 + k].x - start[4 + k].x, listed[k] * d * c.du, 1e-6f) << k;
      EXPECT_NEAR(m_mesh.uv[4 + k].y - start[4 + k].y, listed[k] * d * c.dv, 1e-6f) << k;
    }
    // Other items stay put; one period later the texture is back where it started.
    for (u32 v = 0; v < 4; ++v) EXPECT_EQ(m_mesh.uv[v].x, start[v].x);
    for (u32 update = 1; update < 31; ++update) effects.Update();
    auto* scroll = static_cast<CEffectScroll*>(effects.GetEffect(1));
    EXPECT_LT(scroll->m_dProgress, 0.05);
    for (u32 k = 0; k < 4; ++k) {
      EXPECT_NEAR(m_mesh.uv[4 + k].x, start[4 + k].x + listed[k] * static_cast<f32>(scroll->m_dProgress) * c.du, 1e-5f);
      EXPECT_NEAR(m_mesh.uv[4 + k].y, start[4 + k].y + listed[k] * static_cast<f32>(scroll->m_dProgress) * c.dv, 1e-5f);
    }
    EXPECT_EQ(m_mesh.locks, m_mesh.updates);
  }
}

// A game saved with the texture under way, before and after a jump back, shows the texture at
// the same place when loaded onto the mesh as its file has it.
TEST_F(EffectManagerTest, ALoadedScrollPlacesTheTextureWhereTheSavedGameHadIt) {
  for (u32 updates : {7u, 45u}) {
    SCOPED_TRACE(updates);
    CEffectManager effects(s);
    m_mesh.Reset();
    Params(1, 1.3f, 0, 255, 30.0f);
    ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_SCROLL, 0, 1), 1u);
    for (u32 update = 0; update < updates; ++update) effects.Update();
    const std::vector<u8> saved = Saved(effects);
    effects.Update();
    const std::vector<vec2> played = m_mesh.uv;

    m_mesh.Reset();
    CEffectManager back(s);
    ChunkFile file(20004, saved);
    ASSERT_EQ(back.LoadState(file.chunk), 0);
    back.Update();
    for (u32 v = 0; v < played.size(); ++v) {
      EXPECT_EQ(m_mesh.uv[v].x, played[v].x) << v;
      EXPECT_EQ(m_mesh.uv[v].y, played[v].y) << v;
    }
  }
}

// A period that is not a positive number animates nothing: no 30 Hz strobe, no NaN.
TEST_F(EffectManagerTest, APeriodOfZeroNeverStrobesNorScrolls) {
  ex->m_pulseCycle = PulseCycle{2, 1.0f, 1.0f};  // the pulses hold: full light
  for (f32 period : {0.0f, -2.0f, kNaN, std::numeric_limits<f32>::infinity()}) {
    SCOPED_TRACE(period);
    CEffectManager effects(s);
    m_mesh.Reset();
    const std::vector<vec2> start = m_mesh.uv;
    const u32 types[] = {EFFECT_TYPE_FLICKER, EFFECT_TYPE_OSCILLATE, EFFECT_TYPE_PULSE, EFFECT_TYPE_SCROLL};
    for (u32 i = 0; i < 4; ++i) {
      Params(i, period, 30, 200, 45.0f);
      ASSERT_EQ(effects.AddEffect(types[i], 0, i), i + 1);
    }
    for (u32 update = 0; update < 5; ++update) {
      effects.Update();
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Item(i)->m_fEffectAlpha, 200.0f / 255.0f) << i;
    }
    for (u32 v = 0; v < m_mesh.uv.size(); ++v) {
      EXPECT_EQ(m_mesh.uv[v].x, start[v].x);
      EXPECT_EQ(m_mesh.uv[v].y, start[v].y);
    }
  }
}

// ---- The profile record (chunk 20004) ----

TEST_F(EffectManagerTest, ARoundTripRestoresTheEffectsAndTheSharedCycles) {
  const char text[] = "[EFFECT_STORM]\nSTORM_SOUND_FILE_NAME=thunder.wav\n";
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(text), sizeof(text) - 1, 0);
  UseThunder(&app);
  CEffectManager effects(s);
  const u32 types[] = {EFFECT_TYPE_STORM, EFFECT_TYPE_FLICKER, EFFECT_TYPE_OSCILLATE, 0, EFFECT_TYPE_PULSE,
                       EFFECT_TYPE_SCROLL};
  for (u32 i = 0; i < kEffectItems; ++i) {
    Params(i, 2.0f, 20, 220, 30.0f);
    ASSERT_EQ(effects.AddEffect(types[i] ? types[i] : EFFECT_TYPE_FLICKER, 0, i), i + 1);
  }
  effects.RemoveEffect(4);  // a free slot
  ex->m_stormCycle = StormCycle{2, 0.4f, 12.0f, 7, 0.75f, 2, 1, 0.8f};
  ex->m_pulseCycle = PulseCycle{3, 0.6f, 0.3f};
  for (u32 update = 0; update < 3; ++update) effects.Update();
  const StormCycle storm = ex->m_stormCycle;
  const PulseCycle pulse = ex->m_pulseCycle;
  const std::vector<u8> saved = Saved(effects);
  std::vector<f32> shown;
  for (u32 i = 0; i < 3; ++i) shown.push_back(Item(i)->m_fEffectAlpha);
  // 6 slots: storm 46, flicker 19, oscillate 17, free 0, pulse 24, scroll 28; the two counts.
  EXPECT_EQ(saved.size(), 4u + 6 * 4 + 46 + 19 + 17 + 24 + 28 + 8);

  // What the next frame shows, from the same random numbers.
  RandomSourceSeed(&ex->m_effectRandom, 5);
  effects.Update();
  std::vector<f32> next;
  for (u32 i = 0; i < 3; ++i) next.push_back(Item(i)->m_fEffectAlpha);

  ResetEffectCycles(&ex->m_stormCycle, &ex->m_pulseCycle);
  for (u32 i = 0; i < kEffectItems; ++i) Item(i)->m_fEffectAlpha = 0.5f;
  CEffectManager back(s);
  ChunkFile file(20004, saved);
  ASSERT_EQ(back.LoadState(file.chunk), 0);
  // The record's cycles wait for the object that takes the effects over.
  EXPECT_EQ(ex->m_stormCycle.nPhase, 0u);
  EXPECT_EQ(ex->m_pulseCycle.nPhase, 0u);
  back.ApplyLoadedCycles();
  // And the items show what the game showed when it saved, before any step.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Item(i)->m_fEffectAlpha, shown[i]) << i;
  EXPECT_EQ(back.GetStormCount(), 1u);
  EXPECT_EQ(back.GetPulseCount(), 1u);
  EXPECT_EQ(back.GetEffectCount(), 5u);
  EXPECT_FALSE(back.IsLiveHandle(4));
  EXPECT_TRUE(back.Addresses(0, kEffectItems));
  EXPECT_FALSE(back.Addresses(1, kEffectItems));
  EXPECT_FALSE(back.Addresses(0, 5));
  // The shared cycles come back; the thunder's index names a place in the table of the game
  // that wrote it and is found again by name when a level is entered.
  const StormCycle& c = ex->m_stormCycle;
  EXPECT_EQ(c.nPhase, storm.nPhase);
  EXPECT_EQ(c.fPosition, storm.fPosition);
  EXPECT_EQ(c.fPeriod, storm.fPeriod);
  EXPECT_EQ(c.fSpeed, storm.fSpeed);
  EXPECT_EQ(c.nFlashTarget, storm.nFlashTarget);
  EXPECT_EQ(c.nFlashCounter, storm.nFlashCounter);
  EXPECT_EQ(c.fFlashLevel, storm.fFlashLevel);
  EXPECT_EQ(c.nSound, 7);
  EXPECT_EQ(ex->m_pulseCycle.nPhase, pulse.nPhase);
  EXPECT_EQ(ex->m_pulseCycle.fLevel, pulse.fLevel);
  EXPECT_EQ(ex->m_pulseCycle.fPosition, pulse.fPosition);
  m_surround.calls.clear();
  EXPECT_EQ(back.RequestSounds(), 0);
  EXPECT_EQ(m_surround.calls, (std::vector<std::string>{"find thunder.wav", "request 9"}));
  EXPECT_EQ(c.nSound, 9);
  ex->m_stormCycle.nSound = 7;
  // The same record again, and the same next frame for the storm, flicker and oscillation.
  EXPECT_EQ(Saved(back), saved);
  ex->m_stormCycle = storm;
  ex->m_pulseCycle = pulse;
  RandomSourceSeed(&ex->m_effectRandom, 5);
  back.Update();
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Item(i)->m_fEffectAlpha, next[i]) << i;
  // The pulsing item resumes between its own levels.
  auto* pulsing = static_cast<CEffectPulseFlicker*>(back.GetEffect(5));
  EXPECT_EQ(pulsing->m_nLow, 20);
  EXPECT_EQ(pulsing->m_nHigh, 220);
  // A new effect takes the free slot.
  EXPECT_EQ(back.AddEffect(EFFECT_TYPE_OSCILLATE, 0, 3), 4u);
}

TEST_F(EffectManagerTest, DamagedRecordsAreRefusedAndChangeNothing) {
  CEffectManager effects(s);
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_STORM, 0, 0), 1u);
  ASSERT_EQ(effects.AddEffect(EFFECT_TYPE_PULSE, 0, 1), 2u);
  const std::vector<u8> good = Saved(effects);
  // Offsets: slot count 0; storm type 4, its base 8, phase 20, position 24, period 28, sound 32,
  // speed 36, flash target 40, counter 44, level 48; pulse type 54, its phase 70, level 74,
  // position 78; storm count 82, pulse count 86.
  struct Case {
    const char* what;
    u32 offset;
    u32 value;
    i32 expected;
  };
  const u32 nan = 0x7FC00000u, zero = 0u;
  const Case cases[] = {
      {"slots beyond the bytes", 0, 1000, ERR_FAILED},
      {"unknown type", 4, 9, ERR_INVALID_DATA},
      {"type of the record differs", 16, 2, ERR_INVALID_DATA},
      {"storm phase", 20, 4, ERR_INVALID_DATA},
      {"storm position", 24, nan, ERR_INVALID_DATA},
      {"storm period", 28, zero, ERR_INVALID_DATA},
      {"storm speed", 36, zero, ERR_INVALID_DATA},
      {"flash target", 40, 3, ERR_INVALID_DATA},
      {"flash counter", 44, 2, ERR_INVALID_DATA},
      {"pulse phase", 70, 4, ERR_INVALID_DATA},
      {"pulse level", 74, nan, ERR_INVALID_DATA},
      {"storm count", 82, 0, ERR_FAILED},
      {"pulse count", 86, 2, ERR_FAILED},
  };
  ASSERT_EQ(good.size(), 90u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> damaged = good;
    std::memcpy(&damaged[c.offset], &c.value, 4);
    ex->m_stormCycle.fPeriod = 33.0f;
    ex->m_pulseCycle.fPosition = 0.25f;
    ChunkFile file(20004, damaged);
    EXPECT_EQ(effects.LoadState(file.chunk), c.expected);
    EXPECT_EQ(ex->m_stormCycle.fPeriod, 33.0f);  // the world's cycles untouched
    EXPECT_EQ(ex->m_pulseCycle.fPosition, 0.25f);
    EXPECT_EQ(effects.GetEffectCount(), 2u);
    EXPECT_EQ(effects.GetStormCount(), 1u);
    EXPECT_EQ(effects.GetPulseCount(), 1u);
  }
  // A record cut anywhere.
  for (size_t size : {size_t{2}, size_t{30}, size_t{60}, size_t{85}}) {
    ChunkFile file(20004, std::vector<u8>(good.begin(), good.begin() + static_cast<long>(size)));
    EXPECT_EQ(effects.LoadState(file.chunk), ERR_FAILED) << size;
    EXPECT_EQ(effects.GetEffectCount(), 2u);
  }
}

}  // namespace
