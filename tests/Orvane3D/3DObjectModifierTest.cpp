/*
 * Drives the object modifiers on a headless engine: their key clock, the values they interpolate,
 * their streams and play states, and the vertex kinds that write to an object. A test sets the
 * frame factor in the shared engine state, and the next GetFactor or Apply moves the clock by that
 * many units times the speed. The frame factor stays set until a test changes it, so repeated
 * calls keep moving the clock. Stream tests compare saved bytes, which also shows that a refused
 * load changed nothing.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectModifierValue.h"
#include "Orvane3D/3DObjectModifierVertex.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/MeshWriter.h"

namespace {

// Release runs before delete, so a modifier held by Owned is released on every way out of a test,
// a failed ASSERT included.
struct ModifierDeleter {
  void operator()(C3DObjectModifier* m) const {
    m->Release();
    delete m;
  }
};
template <class T>
using Owned = std::unique_ptr<T, ModifierDeleter>;

class ModifierTest : public HeadlessEngineTest {
 protected:
  template <class T>
  Owned<T> Make() {
    return Owned<T>(new T(s));
  }
  // An alpha modifier over keys of these durations (alphas 0, 1, 0, 1, ...).
  Owned<C3DObjectModifierDirectAlpha> Alpha(std::vector<f32> durations, f32 step = 1.0f) {
    auto m = Make<C3DObjectModifierDirectAlpha>();
    std::vector<ModifierKeyAlpha> keys;
    for (size_t i = 0; i < durations.size(); ++i) keys.push_back({0, durations[i], static_cast<f32>(i % 2)});
    // EXPECT is used because an ASSERT macro returns without a value, which a function with a
    // return type does not allow.
    EXPECT_EQ(m->Init(nullptr, 0, keys.data(), static_cast<u32>(keys.size()), 0, step), 0);
    return m;
  }
  f32 Advance(C3DObjectModifier* m, f64 units) {
    s->m_dFrameFactor = units;
    return m->GetFactor();
  }
  // The key count stands in front of the modifier's own data and goes to Load as an argument, so
  // it is read here first. A stream shorter than 4 bytes fails before Load is called.
  static i32 LoadFrom(C3DObjectModifier* m, const Bytes& b) {
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, const_cast<u8*>(b.data()),
                              static_cast<u32>(b.size()), nullptr);
    stream.Open();
    u32 keys = 0;
    if (!stream.Read(&keys, 4, 1)) return ERR_FAILED;
    return m->Load(&stream, keys);
  }
  static i32 LoadStateFrom(C3DObjectModifier* m, const Bytes& b) {
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, const_cast<u8*>(b.data()),
                              static_cast<u32>(b.size()), nullptr);
    stream.Open();
    return m->LoadState(&stream);
  }
  template <class Save>
  static Bytes Written(Save save) {
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
    stream.Open();
    EXPECT_EQ(save(&stream), 0);
    Bytes out(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
    stream.Close();
    return out;
  }
};

// ---- Positions and clock ---------------------------------------------------------------------

TEST_F(ModifierTest, KeysLongerThanTheStepAreCutIntoPositions) {
  // Key 0 is cut at 0, 10 and 20, and key 1 lasts exactly one step and needs one position. The
  // last key gets only its start, though it lasts two steps: 3 + 1 + 1 = 5.
  auto m = Alpha({25, 10, 20}, 10.0f);
  const std::vector<std::pair<u32, f32>> expected = {{0, 0}, {0, 10}, {0, 20}, {1, 0}, {2, 0}};
  ASSERT_EQ(m->m_nPositionCount, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m->m_pPositions[i].nKey, expected[i].first);
    EXPECT_EQ(m->m_pPositions[i].fTime, expected[i].second);
  }
  EXPECT_EQ(Alpha({25, 10, 20}, 0.0f)->m_nPositionCount, 3u);  // no step: one position per key

  // A step too fine for the table is refused instead of allocated without end.
  auto fine = Make<C3DObjectModifierDirectAlpha>();
  ModifierKeyAlpha keys[2] = {{0, 1e6f, 0}, {0, 1, 1}};
  EXPECT_EQ(fine->Init(nullptr, 0, keys, 2, 0, 1e-30f), ERR_FAILED);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_OUT_OF_MEMORY));
}

struct ClockCase {
  u32 mode;
  std::vector<f64> steps;
  u32 key;
  f32 factor;
  bool finished;
};

class ModifierClockTest : public ModifierTest, public testing::WithParamInterface<ClockCase> {};

TEST_P(ModifierClockTest, WalksTheKeys) {
  const ClockCase& c = GetParam();
  auto m = Alpha({10, 20});
  m->Start(c.mode, true);
  f32 factor = 0;
  for (f64 units : c.steps) factor = Advance(m.get(), units);
  EXPECT_EQ(m->m_pState->nCurrentKey, c.key);
  EXPECT_FLOAT_EQ(factor, c.factor);
  EXPECT_EQ(m->IsFinished(), c.finished);
}

// With keys of 10 and 20 units, 15 leaves 5 in key 1, and 5 / 20 = 0.25. A further 20 makes 25,
// which passes key 1 and leaves 5 of key 0's 10 units, or 0.5. Fifteen steps of 1 must end where
// one step of 15 does. Playing once, 31 passes all 30 units: the clock finishes on the last key
// with factor 0, and a further step keeps it there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierClockTest,
    testing::Values(ClockCase{MODIFIER_MODE_LOOP, {15}, 1, 0.25f, false},
                    ClockCase{MODIFIER_MODE_LOOP, {15, 20}, 0, 0.5f, false},
                    ClockCase{MODIFIER_MODE_LOOP, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 0.25f, false},
                    ClockCase{MODIFIER_MODE_ONCE, {31}, 1, 0.0f, true},
                    ClockCase{MODIFIER_MODE_ONCE, {31, 2}, 1, 0.0f, true},
                    ClockCase{MODIFIER_MODE_STOPPED, {5}, 0, 0.0f, true}));

TEST_F(ModifierTest, AClockThatCannotMoveStaysWhereItIs) {
  // With no duration to subtract, a walk that ends only when the time fits its key would go round
  // these keys forever.
  auto zero = Alpha({0, 0, 0});
  EXPECT_EQ(Advance(zero.get(), 5), 0.0f);
  EXPECT_EQ(zero->m_pState->nCurrentKey, 0u);
  EXPECT_EQ(zero->m_pState->fTime, 0.0f);

  // A range whose keys last 0 loops on itself.
  auto range = Alpha({10, 0, 0, 10}, 0.0f);
  range->SetRange(1, 3, 0.0f, true);
  EXPECT_EQ(Advance(range.get(), 1), 0.0f);
  EXPECT_EQ(range->m_pState->nCurrentKey, 1u);

  // A time far beyond the durations cannot be brought down by them.
  auto huge = Alpha({1, 1});
  // A floating-point number of this size does not change when 1 is subtracted, so the clock is
  // expected at time 0 instead of walking down lap by lap.
  EXPECT_EQ(Advance(huge.get(), 1e30), 0.0f);
  EXPECT_EQ(huge->m_pState->fTime, 0.0f);
}

TEST_F(ModifierTest, RangesSetTheSpeedAndTheLoop) {
  auto m = Alpha({59, 1});  // positions {0, 0} .. {0, 58}, {1, 0}
  ASSERT_EQ(m->SetRange(0, 0, 2.0f, false), 60u);
  EXPECT_FLOAT_EQ(m->m_pState->fSpeed, 1.0f);  // 60 positions of 1 unit in 2 s of 30 units
  EXPECT_EQ(m->m_pState->nRangeEnd, 60u);
  // An end of 0, one beyond the table and one not above the first position, 3, all become the
  // table's end, 60.
  for (u32 last : {0u, 60u, 99u, 3u}) {
    m->SetRange(3, last, 0.0f, true);
    EXPECT_EQ(m->m_pState->nRangeEnd, 60u) << last;
  }
  m->SetRange(70, 10, 0.0f, true);  // a first position beyond the table becomes 0
  EXPECT_EQ(m->m_pState->nLoopStart, 0u);
  EXPECT_EQ(m->m_pState->nRangeEnd, 10u);

  // From position 5 to 10 in a loop: the clock jumps from time 10 back to time 5.
  m->SetRange(5, 10, 0.0f, true);
  EXPECT_EQ(m->m_pState->fTime, 5.0f);
  // 5 + 7 = 12 lies 2 beyond the end at 10, so the clock goes on from 5 to 7.
  Advance(m.get(), 7);
  EXPECT_FLOAT_EQ(m->m_pState->fTime, 7.0f);

  // Start rewinds to position 0, not to the loop start.
  m->SetRange(3, 0, 0.0f, true);
  Advance(m.get(), 4);
  m->Start(MODIFIER_MODE_LOOP, true);
  EXPECT_EQ(m->m_pState->fTime, 0.0f);
  EXPECT_EQ(m->m_pState->nLoopStart, 3u);
}

TEST_F(ModifierTest, SetTimeMovesTheClockToAFractionOfTheKeys) {
  auto m = Alpha({10, 30});
  // Half of the 40 units is 20: 10 of them pass key 0 and 10 remain in key 1.
  m->SetTime(0.5f);
  EXPECT_EQ(m->m_pState->nCurrentKey, 1u);
  EXPECT_EQ(m->m_pState->fTime, 10.0f);
  m->SetTime(2.0f);  // beyond the end: nothing changes
  EXPECT_EQ(m->m_pState->fTime, 10.0f);
  // The place is random, so only its bounds can be checked, over several tries. The key number is
  // asserted first because GetKeyTime is then called with it.
  for (int i = 0; i < 20; ++i) {
    m->SetTime(0.0f);  // somewhere at random
    ASSERT_LT(m->m_pState->nCurrentKey, 2u);
    EXPECT_LE(m->m_pState->fTime, m->GetKeyTime(m->m_pState->nCurrentKey));
  }
}

// ---- Walk of the clock -----------------------------------------------------------------------

// Where the clock stands after one GetFactor, and the factor it gave.
struct ClockPoint {
  u32 key;
  f32 time;
  f32 factor;
};

struct WalkCase {
  const char* what;
  std::vector<f32> durations;
  f32 step;
  u32 first, last;  // SetRange; 0, 0 for the whole table
  f32 seconds;
  u32 mode;
  std::vector<f64> advances;
  std::vector<ClockPoint> expected;  // one point per advance
};

// An alpha modifier that counts the key durations GetFactor asks for: one per step of its walk.
class CountingAlpha : public C3DObjectModifierDirectAlpha {
 public:
  using C3DObjectModifierDirectAlpha::C3DObjectModifierDirectAlpha;
  f32 GetKeyTime(u32 key) override {
    ++m_nAsked;
    return C3DObjectModifierDirectAlpha::GetKeyTime(key);
  }
  u64 m_nAsked = 0;
};

class ModifierCountingTest : public ModifierTest {
 protected:
  Owned<CountingAlpha> Counting(const std::vector<f32>& durations, f32 step) {
    auto m = Make<CountingAlpha>();
    std::vector<ModifierKeyAlpha> keys;
    for (size_t i = 0; i < durations.size(); ++i) keys.push_back({0, durations[i], static_cast<f32>(i % 2)});
    EXPECT_EQ(m->Init(nullptr, 0, keys.data(), static_cast<u32>(keys.size()), 0, step), 0);
    return m;
  }
};

class ModifierWalkTest : public ModifierCountingTest, public testing::WithParamInterface<WalkCase> {};

// The hexadecimal floats give the expected values exactly. In the first case 3 stays in key 0,
// then 3 + 9 = 12 leaves 2 in key 1, and 2 / 20 = 0.1. A time equal to a key's duration stays in
// that key: after 200 units over five keys of 1 the clock is at time 1 of key 4, not at time 0 of
// key 0. In the range from 5 to 10 the clock goes back 5 units once per advance, so 5.5 + 12 =
// 17.5 gives 12.5.
const WalkCase kWalkCases[] = {
    {"two keys, several frames", {10, 20}, 1.0f, 0, 0, 0.0f, MODIFIER_MODE_LOOP, {3, 9, 15, 25, 31, 0.5, 100},
     {{0, 0x1.8p+1, 0x1.333334p-2}, {1, 0x1p+1, 0x1.99999ap-4}, {1, 0x1.1p+4, 0x1.b33334p-1}, {1, 0x1.8p+3, 0x1.333334p-1}, {1, 0x1.ap+3, 0x1.4cccccp-1}, {1, 0x1.bp+3, 0x1.59999ap-1}, {0, 0x1.cp+1, 0x1.666666p-2}}},
    {"short keys at thirty frames a second", {0.1f, 0.2f, 0.3f}, 1.0f, 0, 0, 0.0f, MODIFIER_MODE_LOOP, {0.033, 0.5, 0.0333, 1.7, 2.9},
     {{0, 0x1.0e5604p-5, 0x1.51eb84p-2}, {2, 0x1.dd2f1ap-3, 0x1.8da74p-1}, {2, 0x1.10b0f2p-2, 0x1.c67c3cp-1}, {2, 0x1.54950ap-3, 0x1.1bd188p-1}, {2, 0x1.0f90a4p-4, 0x1.c49bbap-3}}},
    {"a range loops from time 10 back to time 5", {59, 1}, 1.0f, 5, 10, 0.0f, MODIFIER_MODE_LOOP, {7, 3.5, 12, 30, 0.25},
     {{0, 0x1.cp+2, 0x1.e5f752p-4}, {0, 0x1.6p+2, 0x1.7dd49cp-4}, {0, 0x1.9p+3, 0x1.b1e5f8p-3}, {0, 0x1.2cp+5, 0x1.456c7ap-1}, {0, 0x1.06p+5, 0x1.1c3412p-1}}},
    {"a range over cut keys", {25, 10, 20}, 10.0f, 1, 4, 0.0f, MODIFIER_MODE_LOOP, {4, 13, 27, 45},
     {{0, 0x1.cp+3, 0x1.1eb852p-1}, {1, 0x1p+1, 0x1.99999ap-3}, {1, 0x1p+2, 0x1.99999ap-2}, {0, 0x1.8p+4, 0x1.eb851ep-1}}},
    {"play once to the end", {10, 20, 5}, 1.0f, 0, 0, 0.0f, MODIFIER_MODE_ONCE, {12, 9, 20},
     {{1, 0x1p+1, 0x1.99999ap-4}, {1, 0x1.6p+3, 0x1.19999ap-1}, {2, 0x1.8p+2, 0x0p+0}}},
    {"keys of duration 0 on the way", {5, 0, 5}, 1.0f, 0, 0, 0.0f, MODIFIER_MODE_LOOP, {5, 5, 7, 13},
     {{0, 0x1.4p+2, 0x1p+0}, {2, 0x1.4p+2, 0x1p+0}, {2, 0x1p+1, 0x1.99999ap-2}, {2, 0x1.4p+2, 0x1p+0}}},
    {"a range played in half a second", {10, 10, 10}, 1.0f, 0, 0, 0.5f, MODIFIER_MODE_LOOP, {10, 33, 1},
     {{1, 0x1p+2, 0x1.99999ap-2}, {0, 0x1.999ap-3, 0x1.47ae66p-6}, {0, 0x1.9999a6p+0, 0x1.47ae1ep-3}}},
    {"forty laps in one frame", {1, 1, 1, 1, 1}, 1.0f, 0, 0, 0.0f, MODIFIER_MODE_LOOP, {200, 0.5, 201.25},
     {{4, 0x1p+0, 0x1p+0}, {0, 0x1p-1, 0x1p-1}, {1, 0x1.8p-1, 0x1.8p-1}}},
};

// Ordinary keys, frames, ranges and modes give the clock the places the step-by-step walk of the
// keys has always given them, to the bit.
TEST_P(ModifierWalkTest, OrdinaryClocksKeepTheirPlaces) {
  const WalkCase& c = GetParam();
  auto m = Counting(c.durations, c.step);
  m->Start(c.mode, true);
  // Start rewinds to position 0, so the range has to be set after it. Seconds change the speed:
  // three keys of 10 at step 1 give 21 positions, and half a second is 15 units, so the speed is
  // 21 / 15 = 1.4 and an advance of 10 reaches time 4 of key 1.
  if (c.first || c.last || c.seconds > 0.0f) m->SetRange(c.first, c.last, c.seconds, true);
  ASSERT_EQ(c.advances.size(), c.expected.size()) << c.what;
  for (size_t i = 0; i < c.advances.size(); ++i) {
    const f32 factor = Advance(m.get(), c.advances[i]);
    EXPECT_EQ(m->m_pState->nCurrentKey, c.expected[i].key) << c.what << ", advance " << i;
    EXPECT_EQ(m->m_pState->fTime, c.expected[i].time) << c.what << ", advance " << i;
    EXPECT_EQ(factor, c.expected[i].factor) << c.what << ", advance " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModifierWalkTest, testing::ValuesIn(kWalkCases));

// Thousands of laps in one frame, or keys far shorter than a frame, cost a bounded number of
// steps per call (a few dozen per key); where every time is exact the clock lands where the
// step-by-step walk puts it.
TEST_F(ModifierCountingTest, ManyLapsInOneFrameCostStepsBoundedByTheKeyCount) {
  struct Case {
    const char* what;
    std::vector<f32> durations;
    f32 step;
    u32 first, last;
    f64 advance;
    ClockPoint expected;
  };
  // 4000 laps of 0.75 take 3000 units and leave 0.125, half of key 0. In the second case the step
  // of 0.25 makes position 3 time 0.75 of key 0 and position 4 the start of key 1. From 10000.75,
  // taking off 0.25 a lap ends at 1.0, because 1.0 is not above the key's duration.
  const Case cases[] = {
      {"4000 laps of two keys", {0.25f, 0.5f}, 0.0f, 0, 0, 3000.125, {0, 0.125f, 0.5f}},
      // From time 0.75 of key 0 to the start of key 1 and back: a lap takes 0.25 but needs a time
      // above 1 to pass.
      {"40000 laps of a short range", {1.0f, 1.0f}, 0.25f, 3, 4, 10000.0, {0, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    auto m = Counting(c.durations, c.step);
    if (c.last) m->SetRange(c.first, c.last, 0.0f, true);
    m->m_nAsked = 0;
    const f32 factor = Advance(m.get(), c.advance);
    // For two keys the limit is 600 calls, while 4000 laps taken key by key would need about 8000.
    EXPECT_LE(m->m_nAsked, 200 * (c.durations.size() + 1)) << c.what;
    EXPECT_EQ(m->m_pState->nCurrentKey, c.expected.key) << c.what;
    EXPECT_EQ(m->m_pState->fTime, c.expected.time) << c.what;
    EXPECT_EQ(factor, c.expected.factor) << c.what;
  }

  // Keys of a tenth of a microsecond, a whole unit per frame: about ten million steps each.
  const std::vector<f32> tiny = {1e-7f, 2e-7f, 1e-7f, 3e-7f, 1e-7f, 2e-7f};
  for (const u32 last : {0u, 5u}) {
    auto m = Counting(tiny, 0.0f);
    if (last) m->SetRange(1, last, 0.0f, true);
    for (int frame = 0; frame < 3; ++frame) {
      m->m_nAsked = 0;
      const f32 factor = Advance(m.get(), 1.0);
      EXPECT_LE(m->m_nAsked, 200 * (tiny.size() + 1)) << last;
      const u32 key = m->m_pState->nCurrentKey;
      // With no step, positions are keys, so the range from 1 to 5 covers keys 1 to 4. The key
      // must be in range before it is used as an index into tiny.
      ASSERT_LT(key, last ? last : tiny.size());
      EXPECT_GE(key, last ? 1u : 0u);
      // Rounding over so many laps makes the exact place hard to foresee, so the test asks only
      // for a time inside the key and a factor that agrees with it.
      EXPECT_GE(m->m_pState->fTime, 0.0f);
      EXPECT_LE(m->m_pState->fTime, tiny[key]);
      EXPECT_EQ(factor, m->m_pState->fTime / tiny[key]);
    }
  }
}

// ---- Values ----------------------------------------------------------------------------------

TEST_F(ModifierTest, ValueKindsInterpolateBetweenKeys) {
  s->m_dFrameFactor = 5;  // keys of 10 units: half-way through the first key

  auto alpha = Alpha({10, 10});
  // Half-way from 0 to 1 is 0.5 of 255, or 127.5, cut to 127. The blue channel below is cut the
  // same way, to 0x7F.
  EXPECT_EQ(alpha->Apply(), 127u);

  auto color = Make<C3DObjectModifierDirectColor>();
  const ModifierKeyColor colors[2] = {{0, 10, 0xFF000000}, {0, 10, 0xFF0000FF}};
  ASSERT_EQ(color->Init(nullptr, 0, colors, 2, 0, 1), 0);
  EXPECT_EQ(color->Apply(), 0xFF00007Fu);

  auto rotation = Make<C3DObjectModifierRotation>();
  // From 3 to -3 the direct way is -6, but turning by 2 pi - 6 = 0.283 reaches the same angle, so
  // half-way is 3 + 0.142. The 1e30 angle must not make the result infinite or not a number.
  const ModifierKeyVector angles[2] = {{0, 10, {3.0f, 0, 0}}, {0, 10, {-3.0f, 1e30f, 0}}};
  ASSERT_EQ(rotation->Init(nullptr, 0, angles, 2, 0, 1), 0);
  f32 out[3];
  rotation->Apply(out);
  EXPECT_NEAR(out[0], 3.0f + 0.5f * (6.2831853f - 6.0f), 1e-5f);  // the short way round
  EXPECT_TRUE(std::isfinite(out[1]));

  auto scale = Make<C3DObjectModifierScale>();
  ModifierKeyScale scales[2] = {{0, 10, 2.0f}, {0, 10, 4.0f}};
  ASSERT_EQ(scale->Init(nullptr, 0, scales, 2, 0, 1), 0);
  EXPECT_EQ(scales[0].fScale, 1.0f);  // relative to the first key, in the caller's array
  EXPECT_EQ(scales[1].fScale, 2.0f);
  EXPECT_FLOAT_EQ(scale->Apply(), 1.5f);

  auto position = Make<C3DObjectModifierPosition>();
  ModifierKeyVector places[2] = {{0, 10, {1, 1, 1}}, {0, 10, {2, 3, 5}}};
  ASSERT_EQ(position->Init(nullptr, 0, places, 2, 0, 1), 0);
  // Positions too are taken relative to the first key: (2, 3, 5) - (1, 1, 1) = (1, 2, 4), so
  // half-way x is 0.5 and z is 2.
  position->Apply(out);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2], 2.0f);
}

// ---- Streams ---------------------------------------------------------------------------------

class ModifierStreamTest : public ModifierTest, public testing::WithParamInterface<u32> {};

TEST_P(ModifierStreamTest, LoadThenSaveGivesBackTheStream) {
  const Bytes stream = BuildModifierStream(MakeSampleModifier(GetParam()));
  Owned<C3DObjectModifier> m(C3DObjectModifier::CreateFromKind(GetParam(), s));
  ASSERT_EQ(LoadFrom(m.get(), stream), 0);
  EXPECT_EQ(m->m_nKeyCount, 2u);
  EXPECT_EQ(m->GetKeyTime(1), 20.0f);
  EXPECT_EQ(m->m_pState->nRangeEnd, 2u);
  // The expected stream begins with the key count that LoadFrom read by itself, so Save must write
  // that count as well.
  EXPECT_EQ(Written([&](CUtilsStream* out) { return m->Save(out); }), stream);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModifierStreamTest, testing::Range(0u, 7u));

TEST_F(ModifierTest, CreateFromKindKnowsSevenKinds) { EXPECT_EQ(C3DObjectModifier::CreateFromKind(7, s), nullptr); }

// The damage function either edits the description or fills the stream with ready bytes; a stream
// left empty is built from the description afterwards. The text in what becomes part of the test
// name, where GoogleTest allows only letters, digits and underscores.
struct BadStream {
  const char* what;
  u32 kind;
  void (*damage)(ModifierDesc& m, Bytes& stream);
};

class ModifierBadStreamTest : public ModifierTest, public testing::WithParamInterface<BadStream> {};

TEST_P(ModifierBadStreamTest, IsRefusedAndTheModifierKept) {
  const BadStream& c = GetParam();
  Owned<C3DObjectModifier> m(C3DObjectModifier::CreateFromKind(c.kind, s));
  ASSERT_EQ(LoadFrom(m.get(), BuildModifierStream(MakeSampleModifier(c.kind))), 0);
  // Saved after a good load and compared after the refused one, so Load must check the new stream
  // before it gives up the old keys.
  const Bytes before = Written([&](CUtilsStream* out) { return m->Save(out); });
  ModifierDesc desc = MakeSampleModifier(c.kind);
  Bytes stream;
  c.damage(desc, stream);
  if (stream.empty()) stream = BuildModifierStream(desc);
  EXPECT_EQ(LoadFrom(m.get(), stream), ERR_FAILED);
  EXPECT_EQ(Written([&](CUtilsStream* out) { return m->Save(out); }), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierBadStreamTest,
    testing::Values(BadStream{"version_1", 0, [](ModifierDesc& m, Bytes&) { m.version = 1; }},
                    BadStream{"no_key", 1, [](ModifierDesc& m, Bytes&) { m.keys.clear(); }},
                    BadStream{"no_position", 2, [](ModifierDesc& m, Bytes&) { m.positions.clear(); }},
                    BadStream{"position_naming_no_key", 3, [](ModifierDesc& m, Bytes&) { m.positions[1].first = 2; }},
                    BadStream{"negative_duration", 4, [](ModifierDesc& m, Bytes&) { m.keys[0].duration = -1; }},
                    BadStream{"duration_not_a_number", 0, [](ModifierDesc& m, Bytes&) { m.keys[1].duration = NAN; }},
                    BadStream{"position_count_beyond_the_bytes", 1,
                              [](ModifierDesc& m, Bytes& b) {
                                b = BuildModifierStream(m);
                                // 0x20000000 times 8 is 2^32, so a byte size worked out in 32 bits
                                // for records of 8 bytes would wrap to 0 and seem to fit.
                                PokeU32(b, 16, 0x20000000);
                              }},
                    BadStream{"key_count_beyond_the_bytes", 2,
                              [](ModifierDesc& m, Bytes& b) {
                                b = BuildModifierStream(m);
                                PokeU32(b, 0, 0x20000000);
                              }},
                    BadStream{"triangles_beyond_the_bytes", 5,
                              [](ModifierDesc& m, Bytes&) { m.triangles = 0x10000000; }},
                    BadStream{"truncated", 6,
                              [](ModifierDesc& m, Bytes& b) {
                                b = BuildModifierStream(m);
                                b.pop_back();
                              }}),
    [](const testing::TestParamInfo<BadStream>& info) { return std::string(info.param.what); });

TEST_F(ModifierTest, PlayStatesRoundTripAndDamagedOnesAreRefused) {
  auto m = Alpha({10, 20, 30});  // 31 positions
  m->SetRange(1, 2, 1.0f, true);
  m->SetReverse(true);
  Advance(m.get(), 3);
  const Bytes state = Written([&](CUtilsStream* out) { return m->SaveState(out, 0); });
  ASSERT_EQ(state.size(), MODIFIER_STATE_SIZE);

  auto other = Alpha({10, 20, 30});
  ASSERT_EQ(LoadStateFrom(other.get(), state), 0);
  EXPECT_EQ(std::memcmp(other->m_pState, m->m_pState, sizeof(ModifierPlayState)), 0);
  EXPECT_EQ(Written([&](CUtilsStream* out) { return other->SaveState(out, 0); }), state);

  const struct {
    size_t offset;
    u32 value;
  } damage[] = {{22, 3}, {18, 32}, {14, 31}, {26, FloatWord(NAN)}, {10, FloatWord(INFINITY)}, {6, FloatWord(-1)}};
  for (const auto& d : damage) {
    // Each try damages one word of a fresh copy, so an earlier damage cannot be the reason for the
    // refusal.
    Bytes bad = state;
    PokeU32(bad, d.offset, d.value);
    EXPECT_EQ(LoadStateFrom(other.get(), bad), ERR_FAILED) << d.offset;
  }
  EXPECT_EQ(LoadStateFrom(other.get(), Bytes(state.begin(), state.end() - 1)), ERR_FAILED);
  EXPECT_EQ(Written([&](CUtilsStream* out) { return other->SaveState(out, 0); }), state);
}

// ---- Vertex kinds ----------------------------------------------------------------------------

class VertexModifierTest : public ModifierTest {
 protected:
  // A lit unit quad: entry 0 draws (0, 1, 2) (0, 2, 3); entry 1 only (0, 1, 2).
  C3DObject* Quad() {
    C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
    EXPECT_EQ(o->InitConstruct(2, 4, 6), 0);
    o->LockIndices();
    const f32 xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 v = 0; v < 4; ++v) o->SetVertex(v, xy[v][0], xy[v][1], 0, 0xFFFFFFFF, 0, 0);
    const u32 indexes[6] = {0, 1, 2, 0, 2, 3};
    for (u32 i = 0; i < 6; ++i) o->SetIndex(i, indexes[i]);
    o->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 0, -1);
    // Shares the first three indexes with entry 0 and does not reach vertex 3, so a change at
    // vertex 3 shows that a write went through entry 0.
    o->SetEntry(1, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, -1);
    o->Update(1);
    return o;
  }
  // Keys of 10 units, each with `triangles` triangles whose every coordinate is the key number
  // plus the corner's coordinate index / 10.
  template <class Key>
  Key* Keys(u32 count, u32 triangles) {
    // The blocks come from UTILS_CALLOC and are handed to Init, after which no test frees them;
    // the keys of the other kinds stay in the caller's own arrays.
    auto* keys = static_cast<Key*>(UTILS_CALLOC(count, sizeof(Key)));
    for (u32 k = 0; k < count; ++k) {
      keys[k].fDuration = 10;
      keys[k].nTriangleCount = triangles;
      keys[k].pTriangles =
          static_cast<decltype(keys[k].pTriangles)>(UTILS_CALLOC(triangles, sizeof(*keys[k].pTriangles)));
      for (u32 t = 0; t < triangles; ++t) {
        // Position triangles hold x, y, z for three corners and texture triangles u, v, so
        // std::size gives 9 or 6. Corner 2 therefore starts at index 6 or 4: for key 2 its u is 2
        // + 0.4.
        auto& corners = keys[k].pTriangles[t].afCorner;
        for (u32 i = 0; i < std::size(corners); ++i) corners[i] = static_cast<f32>(k) + static_cast<f32>(i) / 10;
      }
    }
    return keys;
  }
};

TEST_F(VertexModifierTest, PositionsFollowTheKeysOnTheTargetEntry) {
  C3DObject* o = Quad();
  auto m = Make<C3DObjectModifierVertexPosition>();
  ASSERT_EQ(m->Init(o, 0, Keys<ModifierKeyVertexPosition>(2, 2), 2, 0, 1), 0);
  s->m_dFrameFactor = 5;
  EXPECT_EQ(m->Apply(), 0);
  vec3 p;
  o->GetVertexPosition(&p, 3);  // corner 2 of triangle 1 (0, 2, 3): x, y, z = 0.6, 0.7, 0.8 + 0.5
  EXPECT_FLOAT_EQ(p.x, 1.1f);
  EXPECT_FLOAT_EQ(p.z, 1.3f);

  // A factor of exactly 0 after a key was applied changes nothing.
  o->LockIndices();
  o->SetVertexPosition(3, 9, 9, 9);
  o->Update(0);
  s->m_dFrameFactor = 0;
  // Start puts the clock back to factor 0 and lets the next Apply write the key once more; the
  // last Apply of this block finds it already applied.
  m->Start(MODIFIER_MODE_LOOP, true);
  m->Apply();  // the key is applied at factor 0 once
  m->Apply();
  o->GetVertexPosition(&p, 3);
  EXPECT_FLOAT_EQ(p.x, 0.6f);
  o->LockIndices();
  o->SetVertexPosition(3, 9, 9, 9);
  o->Update(0);
  m->Apply();
  o->GetVertexPosition(&p, 3);
  EXPECT_EQ(p.x, 9.0f);

  // Keys with more triangles than the target entry holds write only the entry's own.
  m->m_nTargetEntry = 1;
  m->Start(MODIFIER_MODE_LOOP, true);
  // Entry 1 holds one triangle, so the key's second triangle, whose last corner would be vertex 3,
  // is not written and the 9 stays.
  m->Apply();
  o->GetVertexPosition(&p, 3);
  EXPECT_EQ(p.x, 9.0f);
  m->m_nTargetEntry = 7;  // no such entry: nothing
  m->Start(MODIFIER_MODE_LOOP, true);
  EXPECT_EQ(m->Apply(), 0);
}

TEST_F(VertexModifierTest, TextureCoordinatesJumpFromKeyToKeyAndCanRunBackwards) {
  C3DObject* o = Quad();
  auto m = Make<C3DObjectModifierVertexTexture>();
  ASSERT_EQ(m->Init(o, 0, Keys<ModifierKeyVertexTexture>(3, 1), 3, 0, 1), 0);
  s->m_dFrameFactor = 5;
  m->Apply();
  vec2 uv;
  o->GetVertexUV(&uv, 2);  // corner 2 of key 0: (0.4, 0.5), not interpolated
  EXPECT_FLOAT_EQ(uv.x, 0.4f);
  EXPECT_FLOAT_EQ(uv.y, 0.5f);
  m->SetReverse(true);
  // This second advance brings the time to 10, which is not above the key's 10 units. Backwards,
  // key k of 3 is shown as 3 - 1 - k, here 2.
  m->Apply();  // still key 0, shown as key 2
  o->GetVertexUV(&uv, 2);
  EXPECT_FLOAT_EQ(uv.x, 2.4f);

  vec2 lo, hi;
  // The bounds span all three keys: the lowest u is 0.0, from key 0, and the highest v is 2 + 0.5,
  // from key 2. Key 1 alone starts at v = 1.1.
  m->GetUVBounds(&lo, &hi);
  EXPECT_FLOAT_EQ(lo.x, 0.0f);
  EXPECT_FLOAT_EQ(hi.y, 2.5f);
  m->GetKeyUVBounds(1, &lo, &hi);
  EXPECT_FLOAT_EQ(lo.y, 1.1f);
  m->GetKeyUVBounds(3, &lo, &hi);
  EXPECT_EQ(lo.x, FLT_MAX);
  EXPECT_EQ(hi.x, FLT_MIN);
}

// The coordinates are written when another key is to be shown, and then only: a frame inside
// the key opens nothing (the target's own writes stay). A placed clock writes its key again.
TEST_F(VertexModifierTest, TextureCoordinatesAreWrittenOnlyWhenAnotherKeyIsShown) {
  C3DObject* o = Quad();
  auto m = Make<C3DObjectModifierVertexTexture>();
  ASSERT_EQ(m->Init(o, 0, Keys<ModifierKeyVertexTexture>(3, 1), 3, 0, 1), 0);
  // 9 is outside every key's coordinates, which end at 2.5, so reading it back means that Apply
  // wrote nothing.
  auto overwrite = [o] {
    o->LockIndices();
    o->SetVertexUV(2, 9, 9);
    o->Update(0);
  };
  auto shown = [o] {
    vec2 uv;
    o->GetVertexUV(&uv, 2);  // corner 2 of the key's triangle: key + 0.4
    return uv.x;
  };
  s->m_dFrameFactor = 4;
  m->Apply();
  EXPECT_FLOAT_EQ(shown(), 0.4f);
  overwrite();
  m->Apply();  // 8 units into key 0
  EXPECT_EQ(shown(), 9.0f);
  m->Apply();  // 2 units into key 1
  EXPECT_FLOAT_EQ(shown(), 1.4f);
  overwrite();
  m->SetReverse(true);  // key 1 of 3 taken backwards is key 1 again
  m->Apply();
  EXPECT_EQ(shown(), 9.0f);

  const struct {
    const char* placement;
    std::function<void()> place;
  } placements[] = {
      {"start", [&] { m->Start(MODIFIER_MODE_LOOP, false); }},
      {"range", [&] { m->SetRange(0, 0, 0.0f, false); }},
      {"loaded state", [&] {
         // The modifier loads its own state, so key and time stay the same and only the load
         // itself can cause the new write.
         const Bytes state = Written([&](CUtilsStream* out) { return m->SaveState(out, 0); });
         EXPECT_EQ(LoadStateFrom(m.get(), state), 0);
       }},
  };
  // With no movement the clock stays in key 1, and the false passed to Start and SetRange leaves
  // it there, so the 1.4 comes from the placement and not from a change of key.
  s->m_dFrameFactor = 0;
  for (const auto& p : placements) {
    SCOPED_TRACE(p.placement);
    overwrite();
    m->Apply();
    EXPECT_EQ(shown(), 9.0f);
    p.place();
    m->Apply();
    EXPECT_FLOAT_EQ(shown(), 1.4f);
  }
}

TEST_F(VertexModifierTest, KeysOfDifferentTriangleCountsCannotBeSaved) {
  auto m = Make<C3DObjectModifierVertexPosition>();
  auto* keys = Keys<ModifierKeyVertexPosition>(2, 2);
  keys[1].nTriangleCount = 1;
  // Only the count was lowered, so the block still holds both triangles. Init takes the uneven
  // keys, and it is Save that refuses them.
  ASSERT_EQ(m->Init(nullptr, 0, keys, 2, 0, 1), 0);
  // Written cannot be used here, because it expects the save to return 0.
  CUtilsStreamStatic out(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  out.Open();
  EXPECT_EQ(m->Save(&out), ERR_FAILED);
  out.Close();
}

}  // namespace
