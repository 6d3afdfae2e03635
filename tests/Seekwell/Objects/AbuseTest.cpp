// The click-abuse penalty: its settings, its quad, its timeline at a steady frame factor, the
// misclick count that starts and prolongs it, and the world's frame passes that carry it to its
// end even when nothing counts misclicks any more.
#include <gtest/gtest.h>

#include <limits>

#include "Seekwell/ChunkFile.h"
#include "Seekwell/OverlayFixture.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

class AbuseTest : public OverlayFixture {
 protected:
  // The world's penalty, loaded with the parameters given.
  CAbuse* Load(const std::string& text = "") {
    UseParameters(text);
    world.m_pAbuse = new CAbuse(s);
    owned.reset(world.m_pAbuse);
    EXPECT_EQ(world.m_pAbuse->Load(), 0);
    return world.m_pAbuse;
  }
  // Runs frames until the state changes (at most limit); the number of updates it took.
  static int UpdatesUntilLeaving(CAbuse* penalty, u32 state, int limit = 1000) {
    int n = 0;
    while (penalty->m_nState == state && n < limit) penalty->Update(), ++n;
    return n;
  }
  u8 DrawnAlpha(CAbuse* penalty) {
    const auto draws = Draws([&] { penalty->Draw(); });
    return draws.size() == 1 ? static_cast<u8>(draws[0].nColor >> 24) : 0;
  }
  // Misclicks on the current level; the results.
  static std::vector<i32> Clicks(CAbuse* penalty, int n) {
    std::vector<i32> results;
    for (int i = 0; i < n; ++i) results.push_back(penalty->CountMisclick());
    return results;
  }

  std::unique_ptr<CAbuse> owned;
};

TEST_F(AbuseTest, SettingsAreClamped) {
  struct Case {
    const char* text;
    u8 limit;
    f32 shown, window;
    u32 tint;
  } cases[] = {
      {"", 2, 2.0f, 2.0f, 0xFF100000},
      {"ABUSE_OVER_CLICK = 0\n", 2, 2.0f, 2.0f, 0xFF100000},
      {"ABUSE_OVER_CLICK = 1\n", 2, 2.0f, 2.0f, 0xFF100000},
      {"ABUSE_OVER_CLICK = 258\n", 2, 2.0f, 2.0f, 0xFF100000},  // the low byte
      {"ABUSE_OVER_CLICK = 5\n", 5, 2.0f, 2.0f, 0xFF100000},
      {"ABUSE_SECONDS_SHOWED = 2.9\nIS_ABUSING_UNDER_SECONDS = 3.5\n", 2, 2.0f, 3.0f, 0xFF100000},
      {"ABUSE_SECONDS_SHOWED = 0.5\nIS_ABUSING_UNDER_SECONDS = -4\n", 2, 0.0f, 0.0f, 0xFF100000},
      {"ABUSE_COLOR_A = 128\nABUSE_COLOR_R = 511\nABUSE_COLOR_G = 2\nABUSE_COLOR_B = 3\n", 2, 2.0f, 2.0f, 0x80FF0203},
  };
  for (const Case& c : cases) {
    owned.reset();
    world.m_pAbuse = nullptr;
    CAbuse* penalty = Load(std::string("[ABUSE]\n") + c.text);
    EXPECT_EQ(penalty->m_nClickLimit, c.limit) << c.text;
    EXPECT_EQ(penalty->m_fShownSeconds, c.shown) << c.text;
    EXPECT_EQ(penalty->m_fWindowSeconds, c.window) << c.text;
    EXPECT_EQ(penalty->m_pQuad->m_nColor & 0xFFFFFF, c.tint & 0xFFFFFF) << c.text;
    EXPECT_EQ(penalty->m_nTint, c.tint) << c.text;
  }
}

// The quad covers the design screen's power-of-two square in design units whatever the window,
// the image loaded at the interface texture shift.
TEST_F(AbuseTest, QuadOnTheDesignScreen) {
  ex->m_nScreenTextureShift = 1;
  CAbuse* penalty = Load();
  EXPECT_EQ(s->m_nTextureShift, 0);
  C3DObject* quad = penalty->m_pQuad;
  EXPECT_EQ(quad->m_nCreationFlags & 0x28011, 0x28011u);
  EXPECT_EQ(quad->m_nRenderFlags, 0x20C29u);
  C3DTexture* image = quad->GetEntryTexture(0, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->m_nWidth, 32) << "a 64 x 64 picture at shift 1";
  const f32 corners[4][4] = {{0, 0, 0, 0}, {1024, 0, 1, 0}, {0, 1024, 0, 1}, {1024, 1024, 1, 1}};
  auto check = [&](const char* when) {
    for (u32 v = 0; v < 4; ++v) {
      vec3 p{};
      vec2 uv{};
      u32 colour = 0;
      quad->GetVertex(v, &p, &colour, &uv, nullptr, nullptr);
      EXPECT_EQ(p.x, corners[v][0]) << when << v;
      EXPECT_EQ(p.y, corners[v][1]) << when << v;
      EXPECT_EQ(uv.x, corners[v][2]) << when << v;
      EXPECT_EQ(uv.y, corners[v][3]) << when << v;
      EXPECT_EQ(colour, 0xFFFFFFFFu) << when << v;
    }
  };
  check("loaded ");
  s->m_nVirtualWidth = 1280, s->m_nVirtualHeight = 720;
  EXPECT_EQ(penalty->Resize(), 0);
  check("resized ");
  // Idle, the penalty draws nothing; under way, the one strip of two triangles at the scene's
  // matrix.
  EXPECT_TRUE(Draws([&] { penalty->Draw(); }).empty());
  math.Scale(ex->m_mSceneView, 2.0f);
  penalty->m_nState = ABUSE_SHOWN;
  penalty->m_fPhase = 10.0f;
  penalty->Update();
  const auto draws = Draws([&] { penalty->Draw(); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].nPrimitiveKind, PRIMITIVE_TRIANGLE_STRIP);
  EXPECT_EQ(draws[0].nPrimitiveCount, 2u);
  EXPECT_EQ(draws[0].nColor, 0xFF100000u);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(draws[0].matWorld[i], ex->m_mSceneView[i]) << i;
}

TEST_F(AbuseTest, AMissingImageFailsTheLoadAndPutsTheShiftBack) {
  UsePacker({});
  UseParameters("");
  ex->m_nScreenTextureShift = 2;
  CAbuse penalty(s);
  EXPECT_EQ(penalty.Load(), ERR_FAILED);
  EXPECT_EQ(s->m_nTextureShift, 0);
  EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), "Missing file: abuse.png");
}

// At frame factor 1 with the defaults: a fade-in of 1 / 0.075 units, two seconds shown, a
// fade-out of the same length, then idle again.
TEST_F(AbuseTest, Timeline) {
  CAbuse* penalty = Load();
  ASSERT_EQ(Clicks(penalty, 2), (std::vector<i32>{ERR_FAILED, 0}));
  f32 phase = 0.0f;
  for (int frame = 1; frame <= 13; ++frame) {
    penalty->Update();
    phase += 0.075f;
    ASSERT_EQ(penalty->m_nState, ABUSE_FADING_IN) << frame;
    EXPECT_EQ(DrawnAlpha(penalty), static_cast<u8>(phase * 255.0f)) << frame;
  }
  penalty->Update();
  EXPECT_EQ(penalty->m_nState, ABUSE_SHOWN);
  EXPECT_EQ(DrawnAlpha(penalty), 255);
  // Sixty units shown; the frame whose step takes the clock below zero ends it.
  EXPECT_EQ(UpdatesUntilLeaving(penalty, ABUSE_SHOWN), 61);
  EXPECT_EQ(penalty->m_nState, ABUSE_FADING_OUT);
  EXPECT_EQ(DrawnAlpha(penalty), 255);
  penalty->Update();
  EXPECT_EQ(DrawnAlpha(penalty), static_cast<u8>((1.0f - 0.075f) * 255.0f));
  EXPECT_EQ(UpdatesUntilLeaving(penalty, ABUSE_FADING_OUT), 13);
  EXPECT_FALSE(penalty->IsAbusing());
  EXPECT_EQ(penalty->m_nClickCount, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"abuse click"}));
}

TEST_F(AbuseTest, Misclicks) {
  CAbuse* penalty = Load();
  // After a level opens, the window runs from the opening: the second click starts it.
  EXPECT_EQ(Clicks(penalty, 2), (std::vector<i32>{ERR_FAILED, 0}));
  EXPECT_EQ(penalty->m_nState, ABUSE_FADING_IN);
  EXPECT_EQ(penalty->CountMisclick(), 0) << "fading in already";
  EXPECT_EQ(heard.size(), 1u);

  // After a pause longer than the window, the first click opens a new window: three are needed.
  penalty->Reset();
  for (int i = 0; i < 61; ++i) penalty->Update();
  EXPECT_EQ(Clicks(penalty, 3), (std::vector<i32>{ERR_FAILED, ERR_FAILED, 0}));
  EXPECT_EQ(heard.size(), 2u);

  // Shown: a click gives the full shown time again, silently.
  UpdatesUntilLeaving(penalty, ABUSE_FADING_IN);
  for (int i = 0; i < 30; ++i) penalty->Update();
  EXPECT_EQ(penalty->CountMisclick(), 0);
  EXPECT_EQ(penalty->m_fPhase, 60.0f);
  EXPECT_EQ(heard.size(), 2u);

  // Fading out: the fade-in comes back from the alpha reached, with the sound.
  UpdatesUntilLeaving(penalty, ABUSE_SHOWN);
  for (int i = 0; i < 5; ++i) penalty->Update();
  const u8 reached = DrawnAlpha(penalty);
  EXPECT_EQ(penalty->CountMisclick(), 0);
  EXPECT_EQ(penalty->m_nState, ABUSE_FADING_IN);
  penalty->Update();
  EXPECT_GT(DrawnAlpha(penalty), reached);
  EXPECT_LT(DrawnAlpha(penalty), reached + 20);
  EXPECT_EQ(heard.size(), 3u);

  // A puzzle level never counts.
  penalty->Reset();
  manager.m_pCurrentLevel = &puzzle;
  EXPECT_EQ(Clicks(penalty, 5), std::vector<i32>(5, ERR_FAILED));
  EXPECT_EQ(penalty->m_nClickCount, 1);
  EXPECT_FALSE(penalty->IsAbusing());
}

// A script that switches the count off while the penalty shows must not leave the world
// blocked: the penalty runs to its end, only its idle window waits for a counting object.
TEST_F(AbuseTest, APenaltyUnderWayEndsWithoutCountingObjects) {
  CAbuse* penalty = Load();
  manager.m_listFocus.AddTail(&scene, false);
  Clicks(penalty, 2);
  ASSERT_TRUE(world.IsAbuseActive());
  scene.m_bNotInterface = 0;  // "abuse" "off"
  int frames = 0;
  for (; frames < 200 && world.IsAbuseActive(); ++frames) {
    manager.Update();
    manager.Draw();
  }
  EXPECT_FALSE(world.IsAbuseActive()) << "the pointer stays with the penalty";
  EXPECT_EQ(frames, 14 + 61 + 14);
  for (int i = 0; i < 10; ++i) manager.Update();
  EXPECT_EQ(penalty->m_fWindowClock, 0.0f) << "idle, the window clock waits";
  scene.m_bNotInterface = 1;
  manager.Update();
  EXPECT_EQ(penalty->m_fWindowClock, 1.0f);
}

// A click on the penalty sounds as a click on nothing (not the default click) and prolongs it;
// opening a level ends it.
TEST_F(AbuseTest, TheWorldsPenaltyLayer) {
  CAbuse* penalty = Load();
  world.OnPenaltyRelease();
  world.OnPenaltyRelease();
  EXPECT_EQ(heard, (std::vector<std::string>{"null click", "null click", "abuse click"}));
  EXPECT_TRUE(world.IsAbuseActive());
  manager.CountMisclick();
  EXPECT_EQ(penalty->m_nClickCount, 4);
  // Whatever the level's scripts make of it, the opening itself ends the penalty.
  manager.OpenLevel(0, 0, nullptr);
  EXPECT_FALSE(world.IsAbuseActive());
  EXPECT_EQ(penalty->m_nClickCount, 1);
}

// A game saved with clicks counted or the penalty under way resumes with them, the clocks held
// within the settings of the game that resumes; a damaged chunk changes nothing.
TEST_F(AbuseTest, TheSavedStateComesBack) {
  CAbuse* penalty = Load();
  CAbuse resumed(s);
  ASSERT_EQ(resumed.Load(), 0);
  auto resume = [&](const std::vector<u8>& data) {
    ChunkFile file(ABUSE_CHUNK, data);
    return file.chunk ? LoadAbuseState(file.chunk, &resumed) : ERR_FAILED;
  };
  auto same = [](const CAbuse& a, const CAbuse& b) {
    return a.m_nState == b.m_nState && a.m_nClickCount == b.m_nClickCount && a.m_fWindowClock == b.m_fWindowClock &&
           a.m_fPhase == b.m_fPhase;
  };
  // Saved a few frames into a state.
  auto saveIn = [&](u32 state) {
    for (int i = 0; i < 5; ++i) penalty->Update();
    ASSERT_EQ(penalty->m_nState, state);
    ASSERT_EQ(resume(SavedState(*penalty, ABUSE_CHUNK)), 0);
    EXPECT_TRUE(same(resumed, *penalty)) << state;
  };
  // A click counted, the window running; then the penalty fading in, shown, fading out.
  Clicks(penalty, 1);
  saveIn(ABUSE_IDLE);
  Clicks(penalty, 1);
  saveIn(ABUSE_FADING_IN);
  UpdatesUntilLeaving(penalty, ABUSE_FADING_IN);
  saveIn(ABUSE_SHOWN);
  UpdatesUntilLeaving(penalty, ABUSE_SHOWN);
  saveIn(ABUSE_FADING_OUT);
  // A bare chunk: a game saved without a penalty.
  EXPECT_EQ(resume({}), 0);
  EXPECT_TRUE(same(resumed, *penalty));

  // The clocks of another game's settings (longer ones) are held within this one's.
  for (const auto& [state, phase, clock, heldPhase, heldClock] :
       {std::tuple{ABUSE_SHOWN, 500.0f, 9.0f, 60.0f, 9.0f}, std::tuple{ABUSE_FADING_IN, 2.0f, 0.0f, 1.0f, 0.0f},
        std::tuple{ABUSE_IDLE, 3.0f, 90.0f, 0.0f, 60.0f}}) {
    ASSERT_EQ(resume(ChunkData{}.U32(state).U8(7).F32(clock).F32(phase).data), 0);
    EXPECT_EQ(resumed.m_nState, state);
    EXPECT_EQ(resumed.m_nClickCount, 7);
    EXPECT_EQ(resumed.m_fPhase, heldPhase) << state;
    EXPECT_EQ(resumed.m_fWindowClock, heldClock) << state;
  }
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<u8> data;
  } damaged[] = {
      {"cut short", ChunkData{}.U32(ABUSE_SHOWN).U8(2).F32(0.0f).data},
      {"an unknown state", ChunkData{}.U32(4).U8(2).F32(0.0f).F32(0.0f).data},
      {"a clock that is no number", ChunkData{}.U32(ABUSE_IDLE).U8(2).F32(nan).F32(0.0f).data},
      {"a negative phase", ChunkData{}.U32(ABUSE_SHOWN).U8(2).F32(0.0f).F32(-1.0f).data},
      {"a phase beyond any setting", ChunkData{}.U32(ABUSE_SHOWN).U8(2).F32(0.0f).F32(1e30f).data},
  };
  ASSERT_EQ(resume(SavedState(*penalty, ABUSE_CHUNK)), 0);
  for (const auto& c : damaged) {
    EXPECT_EQ(resume(c.data), ERR_FAILED) << c.what;
    EXPECT_TRUE(same(resumed, *penalty)) << c.what;
  }
}

}  // namespace
