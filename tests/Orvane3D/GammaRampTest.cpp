/*
 * Tests the building of gamma ramps and the save, set and restore cycle around them. A fake
 * platform stands in for the display: it records the gamma calls and can be told to refuse them.
 * The tests therefore judge both the object's own level and saved flag and the ramps that reached
 * the platform.
 */
#include "Orvane3D/GammaRamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

using Ramp = std::array<uint16_t, 768>;

// Lays the three channels end to end, so entry e of channel c sits at c * 256 + e, the layout of
// the recorded calls.
Ramp RampOf(u16 level) {
  u16 ramp[3][256];
  CGammaRamp::BuildRamp(level, ramp);
  Ramp flat;
  std::copy(&ramp[0][0], &ramp[0][0] + 768, flat.begin());
  return flat;
}

Ramp DesktopRamp() {
  Ramp ramp;
  // A step of 257 reaches 65535 at entry 255. Level 129 would build this same ramp, so the restore
  // test sets 200, whose step is 328.
  for (int i = 0; i < 768; ++i) ramp[i] = static_cast<uint16_t>((i % 256) * 257);
  return ramp;
}

class GammaRampTest : public testing::Test {
 protected:
  void SetUp() override { PlatformFake::Install(); }
  void TearDown() override { PlatformFake::Uninstall(); }

  const std::vector<PlatformFake::GammaCall>& Calls() const { return PlatformFake::GammaCalls(); }

  std::unique_ptr<CSharedInfos> s = std::make_unique<CSharedInfos>();
  // Must follow the block it takes a pointer to, as members are built in order of declaration.
  CGammaRamp gamma{s.get()};
};

// Each entry is its index times (level + 128), capped at 65535: at level 255, entry 171 gives 171
// * 383 = 65493, while 172 * 383 = 65876 is cut to 65535.
TEST(GammaRampBuild, EntriesStepByTheLevelAndSaturate) {
  const struct {
    u16 level;
    u32 entry;
    u16 value;
  } table[] = {
      {128, 1, 256},   {128, 255, 65280}, {127, 255, 65025}, {0, 255, 32640},
      {255, 171, 65493}, {255, 172, 65535}, {255, 255, 65535}, {200, 0, 0},
  };
  for (const auto& row : table) {
    const Ramp ramp = RampOf(row.level);
    for (u32 channel = 0; channel < 3; ++channel)
      EXPECT_EQ(ramp[channel * 256 + row.entry], row.value) << "level " << row.level << " entry " << row.entry;
  }
  const Ramp identity = RampOf(128);
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(identity[i], 256 * i);
}

TEST_F(GammaRampTest, StartsAtLevel127WithNothingSaved) {
  EXPECT_EQ(gamma.m_nLevel, 127);
  EXPECT_EQ(gamma.m_bSaved, 0);
  EXPECT_TRUE(std::all_of(&gamma.m_anRamp[0][0], &gamma.m_anRamp[0][0] + 768, [](u16 v) { return v == 0; }));
}

TEST_F(GammaRampTest, SetGammaClampsAndKeepLevelReapplies) {
  EXPECT_EQ(gamma.SetGamma(300), 0);
  EXPECT_EQ(gamma.m_nLevel, 255);
  EXPECT_EQ(gamma.SetGamma(GAMMA_KEEP_LEVEL), 0);
  EXPECT_EQ(gamma.m_nLevel, 255);
  ASSERT_EQ(Calls().size(), 2u);
  for (const PlatformFake::GammaCall& call : Calls()) {
    EXPECT_TRUE(call.set);
    EXPECT_EQ(call.ramp, RampOf(255));
  }
}

TEST_F(GammaRampTest, RefusedRampIsAFailure) {
  PlatformFake::SetGammaSucceeds(false);
  EXPECT_EQ(gamma.SetGamma(100), ERR_FAILED);
  // The new level is kept even though the platform refused the ramp.
  EXPECT_EQ(gamma.m_nLevel, 100);
}

TEST_F(GammaRampTest, RestorePutsTheSavedRampBack) {
  EXPECT_EQ(gamma.Save(), 0);
  EXPECT_EQ(gamma.m_bSaved, 1);
  ASSERT_EQ(gamma.SetGamma(200), 0);
  EXPECT_EQ(gamma.Restore(), 0);
  // One read by Save, one set by SetGamma and one set by Restore.
  ASSERT_EQ(Calls().size(), 3u);
  EXPECT_TRUE(Calls().back().set);
  EXPECT_EQ(Calls().back().ramp, DesktopRamp());
}

TEST_F(GammaRampTest, RestoreWithoutASuccessfulSaveChangesNothing) {
  PlatformFake::SetGammaSucceeds(false);
  // Save reports 0 even when the read fails; only the saved flag tells whether Restore has
  // something to put back.
  EXPECT_EQ(gamma.Save(), 0);
  EXPECT_EQ(gamma.m_bSaved, 0);
  PlatformFake::SetGammaSucceeds(true);
  EXPECT_EQ(gamma.Restore(), 0);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(GammaRampTest, OtherPlatformRowsMakeNoGammaCall) {
  s->m_nPlatformIndex = 1;
  EXPECT_EQ(gamma.Save(), 0);
  EXPECT_EQ(gamma.m_bSaved, 0);
  EXPECT_EQ(gamma.SetGamma(50), ERR_FAILED);
  EXPECT_EQ(gamma.m_nLevel, 50);
  gamma.m_bSaved = 1;  // even with a ramp at hand
  EXPECT_EQ(gamma.Restore(), 0);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
