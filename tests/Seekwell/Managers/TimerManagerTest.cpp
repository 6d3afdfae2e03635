// The timer manager on a headless game world: two objects whose script calls are recorded, so
// that each firing shows what it handed to the script.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SeekwellWorld.h"
#include "Managers/TimerManager.h"

namespace {

// One script call as the owner saw it.
struct Call {
  u32 owner;
  std::string function;  // "" for a resume
  std::string parameter;
  u32 context;
  u32 resume;  // the resume flag, or the call record of a resume
  u32 typeWord;
  bool operator==(const Call&) const = default;
};

// Stands in for a scripted object. Both script entry points append to one list shared by the two
// objects, so the list also shows the order of calls across owners. The list belongs to the
// fixture and is only pointed to here.
class TimerObject : public CObjectsBase {
 public:
  TimerObject(CSharedInfos* s, u32 index, std::vector<Call>* calls) : CObjectsBase(s, index, 0), m_pCalls(calls) {
    m_nType = 513;
    // Countdown leaves the timers of an owner with this flag at 0 untouched, so without it no
    // timer in these tests would fire.
    m_bScriptActive = 1;
  }
  i32 CallScriptFunction(const char* name, u32 context, u8 resume, ScriptWord* args, u32 typeWord) override {
    // The parameter is read from args[1]. A null args means the timer has no parameter and is
    // recorded as "". The record copies the text before onCall runs, so a hook that releases the
    // manager cannot spoil what was logged.
    m_pCalls->push_back({m_nIndex, name, args ? ScriptWordString(args[1]) : "", context, resume, typeWord});
    if (onCall) onCall();
    return 0;
  }
  i32 ResumeScriptCall(u32 record, u32 context, u8 keepRecord, ScriptWord* args, u32 typeWord) override {
    // These two are checked on the spot because Call has no field for them.
    EXPECT_EQ(keepRecord, 1);
    EXPECT_EQ(args, nullptr);
    m_pCalls->push_back({m_nIndex, "", "", context, record, typeWord});
    if (onCall) onCall();
    return 0;
  }
  std::function<void()> onCall;
  std::vector<Call>* m_pCalls;
};

// Builds the timer chunk by hand, so that the layout is pinned independently of the manager's own
// writer. The calls chain, and their order is the byte order: a count, then the timers.
struct TimerBytes {
  TimerBytes& U32(u32 v) { return Raw(&v, 4); }
  TimerBytes& F32(f32 v) { return Raw(&v, 4); }
  // A narrow string record with its characters complemented; null: the empty record.
  TimerBytes& Text(const char* s) {
    if (!s) return U32(0);
    // The length counts the terminator, which is stored as a plain 0. "bell" gives length 5 and
    // takes 4 + 1 + 4 + 1 = 10 bytes.
    const u32 n = static_cast<u32>(std::string(s).size()) + 1;
    U32(n);
    data.push_back(1);
    for (u32 i = 0; i + 1 < n; ++i) data.push_back(static_cast<u8>(~s[i]));
    data.push_back(0);
    return *this;
  }
  // The argument order is the field order in the chunk. The remaining time is in frame units, not
  // in the seconds that AddTimer takes.
  TimerBytes& Timer(f32 remaining, u32 mode, u32 owner, u32 record, const char* f, const char* p, u32 context) {
    return F32(remaining).U32(mode).U32(owner).U32(record).Text(f).Text(p).U32(context);
  }
  TimerBytes& Raw(const void* p, size_t n) {
    data.insert(data.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  std::vector<u8> data;
};

std::vector<u8> SavedTimers(CTimerManager& timers) {
  return SavedState(timers, TIMER_MANAGER_CHUNK);
}

class TimerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = m_world.m_pSharedInfos;
    // One pass then takes exactly 1 frame unit off a running timer. A second is 30 units.
    s->m_dFrameFactor = 1.0;
    m_world.m_pObjectsManager = &m_objects;
    m_world.m_pTimerManager = &m_timers;
    m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(void*)));
    ASSERT_NE(m_objects.m_ppObjects, nullptr);
    m_objects.m_nObjectCount = 2;
    // Both slots must hold a TimerObject, since Object() casts without a check. The fixture
    // deletes neither the objects nor their array itself but leaves that to m_objects.Release().
    for (u32 i = 0; i < 2; ++i) m_objects.m_ppObjects[i] = new TimerObject(s, i, &m_calls);
    ASSERT_EQ(m_timers.Load(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(m_timers.Release(), 0);
    m_objects.Release();
    // The world is declared first and so destroyed last; left in place, these pointers would
    // outlive the managers they point to.
    m_world.m_pObjectsManager = nullptr;
    m_world.m_pTimerManager = nullptr;
  }
  TimerObject* Object(u32 i) { return static_cast<TimerObject*>(m_objects.m_ppObjects[i]); }
  // Remaining times in list order, which is the order in which the timers were added.
  std::vector<f32> Remaining() {
    std::vector<f32> out;
    for (const TimerRecord* t = m_timers.First(); t; t = t->next) out.push_back(t->remaining);
    return out;
  }

  // Has to stay ahead of the two managers, whose initialisers read its shared infos.
  CSeekwellWorld m_world;
  CSharedInfos* s = nullptr;
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  CTimerManager m_timers{m_world.m_pSharedInfos};
  std::vector<Call> m_calls;
};

// Names must match exactly, case and blanks included. Whatever is not recognised, null too, falls
// back to 1, the mode of "single_resume".
TEST_F(TimerManagerTest, ModeNames) {
  struct Case {
    const char* name;
    u32 mode;
  } cases[] = {{"single", 0},        {"single_resume", 1}, {"multi", 2}, {"multi_resume", 3},
               {"Single", 1},        {"single ", 1},       {"", 1},      {nullptr, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(CTimerManager::GetTimerMode(c.name), c.mode);
  }
}

// In the four function cases the odd modes 1 and 3 hand over a resume flag of 1, the even ones 0.
// Without a function the timer resumes call record 4 instead, and that number lands in the same
// field.
TEST_F(TimerManagerTest, EachKindFiresOnceWithWhatItHolds) {
  struct Case {
    const char* what;
    const char* function;
    const char* parameter;
    u32 mode;
    Call expected;
  } cases[] = {
      {"function with a parameter, single", "onRing", "bell", 0, {1, "onRing", "bell", 9, 0, 0x20000041}},
      {"function, single_resume", "onRing", nullptr, 1, {1, "onRing", "", 9, 1, 0}},
      {"function, multi", "onRing", nullptr, 2, {1, "onRing", "", 9, 0, 0}},
      {"function, multi_resume", "onRing", nullptr, 3, {1, "onRing", "", 9, 1, 0}},
      {"plain wait resumes its call record", nullptr, nullptr, 1, {1, "", "", 9, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_calls.clear();
    // 0.1 seconds are 3 frame units, so the third pass brings the timer to 0 and fires it.
    ASSERT_EQ(m_timers.AddTimer(c.function, c.parameter, c.mode, 9, 0.1f, 1, 4), 0);
    m_timers.Countdown();  // 3 - 1 frames left
    m_timers.Countdown();
    EXPECT_TRUE(m_calls.empty());
    m_timers.Countdown();
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0], c.expected);
    // A "multi" timer is gone after one firing as well; the extra pass below shows that nothing
    // repeats.
    EXPECT_EQ(m_timers.Count(), 0u);
    m_timers.Countdown();
    EXPECT_EQ(m_calls.size(), 1u);
  }
}

TEST_F(TimerManagerTest, CountdownFollowsTheFrameAndTheOwnersScripts) {
  ASSERT_EQ(m_timers.AddTimer("a", nullptr, 0, 0, 0.0f, 0, 0), 0);  // fires at the first pass
  ASSERT_EQ(m_timers.AddTimer("b", nullptr, 0, 0, 1.0f, 1, 0), 0);  // 30 frame units
  ASSERT_EQ(m_timers.AddTimer("c", nullptr, 0, 0, 1.0f, 0, 0), 0);
  Object(1)->m_bScriptActive = 0;
  // Takes c from 30 to 27.5 units, while b keeps its 30 because its owner's scripts are inactive.
  s->m_dFrameFactor = 2.5;
  m_timers.Countdown();
  ASSERT_EQ(m_calls.size(), 1u);
  EXPECT_EQ(m_calls[0].function, "a");
  EXPECT_EQ(Remaining(), (std::vector<f32>{30.0f, 27.5f}));  // b stands still
  Object(1)->m_bScriptActive = 1;
  // c goes from 27.5 to exactly 0, which is enough to fire; b, running again, drops from 30 to
  // 2.5.
  s->m_dFrameFactor = 27.5;
  m_timers.Countdown();  // c reaches exactly 0 and fires
  ASSERT_EQ(m_calls.size(), 2u);
  EXPECT_EQ(m_calls[1].function, "c");
  EXPECT_EQ(Remaining(), (std::vector<f32>{2.5f}));
}

TEST_F(TimerManagerTest, TheWorldsDrawPassCountsDown) {
  ASSERT_EQ(m_timers.AddTimer("drawn", nullptr, 0, 0, 0.05f, 0, 0), 0);  // 1.5 frame units
  // The first draw leaves 0.5 units and the second goes to -0.5, which fires.
  m_world.Draw();
  EXPECT_TRUE(m_calls.empty());
  m_world.Draw();
  ASSERT_EQ(m_calls.size(), 1u);
  EXPECT_EQ(m_calls[0].function, "drawn");
}

TEST_F(TimerManagerTest, WorkDoneByAFiringTimer) {
  // The call started by the first timer adds a timer, kills its own record's timers (itself
  // excluded) and another object's; the added timer waits for the next pass.
  ASSERT_EQ(m_timers.AddTimer("first", nullptr, 0, 0, 0.0f, 0, 7), 0);
  ASSERT_EQ(m_timers.AddTimer("sameRecord", nullptr, 0, 0, 0.0f, 0, 7), 0);
  ASSERT_EQ(m_timers.AddTimer("otherRecord", nullptr, 0, 0, 0.0f, 0, 8), 0);
  ASSERT_EQ(m_timers.AddTimer("otherObject", nullptr, 0, 0, 0.0f, 1, 7), 0);
  Object(0)->onCall = [this] {
    Object(0)->onCall = nullptr;
    EXPECT_EQ(m_timers.AddTimer("added", nullptr, 0, 0, 0.0f, 0, 9), 0);
    // Owner 0 with record 7 matches both "first" and "sameRecord". Only the second is removed
    // here, because "first" is the timer being fired.
    EXPECT_EQ(m_timers.KillTimer(0, 7), 0);
    EXPECT_EQ(m_timers.KillObjectTimers(1), 0);
  };
  m_timers.Countdown();
  std::vector<std::string> fired;
  for (const Call& c : m_calls) fired.push_back(c.function);
  // "otherRecord" has record 8, so neither kill touches it and it still fires in the same pass.
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "otherRecord"}));
  ASSERT_EQ(m_timers.Count(), 1u);
  EXPECT_STREQ(m_timers.First()->function, "added");
  // Still 0 and not -1: the running pass neither fired the new timer nor took its frame unit off.
  EXPECT_EQ(m_timers.First()->remaining, 0.0f);
  m_timers.Countdown();
  EXPECT_EQ(m_calls.back().function, "added");
  EXPECT_EQ(m_timers.Count(), 0u);
}

TEST_F(TimerManagerTest, ReleaseFromInsideAFiringCallEndsThePass) {
  ASSERT_EQ(m_timers.AddTimer("first", "x", 0, 0, 0.0f, 0, 1), 0);
  ASSERT_EQ(m_timers.AddTimer("second", nullptr, 0, 0, 0.0f, 0, 2), 0);
  Object(0)->onCall = [this] {
    Object(0)->onCall = nullptr;
    // Frees the list while Countdown is walking it. The pass must then stop without reaching
    // "second" or the timer added next, although that one is already due. Adding works again
    // without a new Load.
    EXPECT_EQ(m_timers.Release(), 0);
    EXPECT_EQ(m_timers.AddTimer("afterwards", nullptr, 0, 0, 0.0f, 0, 3), 0);
  };
  m_timers.Countdown();
  ASSERT_EQ(m_calls.size(), 1u);
  EXPECT_EQ(m_calls[0].parameter, "x");
  ASSERT_EQ(m_timers.Count(), 1u);
  EXPECT_STREQ(m_timers.First()->function, "afterwards");
}

TEST_F(TimerManagerTest, KillsAndGoneOwners) {
  ASSERT_EQ(m_timers.AddTimer("a", nullptr, 0, 0, 5.0f, 0, 1), 0);
  ASSERT_EQ(m_timers.AddTimer("b", nullptr, 0, 0, 5.0f, 0, 2), 0);
  ASSERT_EQ(m_timers.AddTimer("c", nullptr, 0, 0, 5.0f, 1, 1), 0);
  ASSERT_EQ(m_timers.AddTimer("d", nullptr, 0, 0, 5.0f, 5, 1), 0);  // no object 5
  // Owner and record must both match: c also has record 1 but belongs to object 1, so only a goes.
  EXPECT_EQ(m_timers.KillTimer(0, 1), 0);
  EXPECT_EQ(m_timers.Count(), 3u);
  EXPECT_EQ(m_timers.KillObjectTimers(1), 0);
  EXPECT_EQ(m_timers.Count(), 2u);
  // A timer whose owner is not there can never run: the pass drops it.
  m_timers.Countdown();
  ASSERT_EQ(m_timers.Count(), 1u);
  // d is dropped with most of its 5 seconds left and without a call. AddTimer had accepted its
  // missing owner; the check comes in the pass.
  EXPECT_STREQ(m_timers.First()->function, "b");
  EXPECT_TRUE(m_calls.empty());
}

TEST_F(TimerManagerTest, WorldKillsTheTimersOfARestartedCallAndOfStoppedScripts) {
  ASSERT_EQ(m_timers.AddTimer("a", nullptr, 0, 0, 5.0f, 0, 1), 0);
  ASSERT_EQ(m_timers.AddTimer("b", nullptr, 0, 0, 5.0f, 0, 2), 0);
  ASSERT_EQ(m_timers.AddTimer("c", nullptr, 0, 0, 5.0f, 1, 2), 0);
  CGameServices& services = m_world;
  EXPECT_EQ(services.KillTimer(0, 1), 0);
  EXPECT_EQ(m_timers.Count(), 2u);
  // Stopping the scripts of object 1 removes c through the world. b shares record 2 but has owner
  // 0 and stays.
  EXPECT_EQ(Object(1)->StopScripts(), 0);
  ASSERT_EQ(m_timers.Count(), 1u);
  EXPECT_STREQ(m_timers.First()->function, "b");
}

TEST_F(TimerManagerTest, StateRoundTrips) {
  ASSERT_EQ(m_timers.AddTimer("onRing", "bell", 2, 0x1FFFFFDF, 1.5f, 1, 3), 0);
  ASSERT_EQ(m_timers.AddTimer(nullptr, nullptr, 1, 12, 0.5f, 0, 4), 0);
  // The times are saved as frame units: 1.5 seconds become 45 and 0.5 seconds become 15.
  const std::vector<u8> saved = SavedTimers(m_timers);
  const TimerBytes expected =
      TimerBytes{}.U32(2).Timer(45.0f, 2, 1, 3, "onRing", "bell", 0x1FFFFFDF).Timer(15.0f, 1, 0, 4, nullptr, nullptr, 12);
  EXPECT_EQ(saved, expected.data);

  CTimerManager loaded(s);
  // Loading replaces the list rather than adding to it, so this timer must not appear in the bytes
  // saved afterwards.
  ASSERT_EQ(loaded.AddTimer("dropped", nullptr, 0, 0, 1.0f, 0, 0), 0);
  ChunkFile file(TIMER_MANAGER_CHUNK, saved);
  ASSERT_EQ(loaded.LoadState(file.chunk), 0);
  EXPECT_EQ(SavedTimers(loaded), saved);
  for (const TimerRecord* t = loaded.First(); t; t = t->next) EXPECT_EQ(t->firing, 0);
}

TEST_F(TimerManagerTest, TimesBeyondNumbersStillSaveAndLoad) {
  const f32 inf = std::numeric_limits<f32>::infinity();
  ASSERT_EQ(m_timers.AddTimer("never", nullptr, 0, 0, inf, 0, 0), 0);
  ASSERT_EQ(m_timers.AddTimer("big", nullptr, 0, 0, 3.0e38f, 0, 0), 0);
  ASSERT_EQ(m_timers.AddTimer("now", nullptr, 0, 0, std::numeric_limits<f32>::quiet_NaN(), 0, 0), 0);
  // 3.0e38 seconds times 30 exceeds the f32 range, so it is held at the largest finite value, as
  // infinity is. Not-a-number becomes 0 and is due at once. Without this the saved state would
  // hold times that LoadState refuses.
  EXPECT_EQ(Remaining(), (std::vector<f32>{std::numeric_limits<f32>::max(), std::numeric_limits<f32>::max(), 0.0f}));
  const std::vector<u8> saved = SavedTimers(m_timers);
  ChunkFile file(TIMER_MANAGER_CHUNK, saved);
  ASSERT_EQ(m_timers.LoadState(file.chunk), 0);
  m_timers.Countdown();
  ASSERT_EQ(m_calls.size(), 1u);
  EXPECT_EQ(m_calls[0].function, "now");
  // Taking 1 from the largest f32 rounds back to the same value, so the two huge timers do not
  // move.
  EXPECT_EQ(m_timers.Count(), 2u);
}

TEST_F(TimerManagerTest, DamagedStateIsRefusedAndChangesNothing) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  // Each entry breaks one rule of the layout. The smallest timer is seven words, 28 bytes, so the
  // 12 bytes of "short timer" and the 16 left for the second timer are too few. Owner 2 is the
  // first invalid index with two objects; unlike AddTimer, loading refuses it.
  struct Case {
    const char* what;
    TimerBytes bytes;
  } cases[] = {
      {"empty", TimerBytes{}},
      {"count beyond the bytes", TimerBytes{}.U32(0x10000000)},
      {"short timer", TimerBytes{}.U32(1).F32(1.0f).U32(0).U32(0)},
      {"second timer missing", TimerBytes{}.U32(2).Timer(1.0f, 0, 0, 0, "f", nullptr, 0).U32(0).U32(0).U32(0).U32(0)},
      {"mode 4", TimerBytes{}.U32(1).Timer(1.0f, 4, 0, 0, "f", nullptr, 0)},
      {"time not a number", TimerBytes{}.U32(1).Timer(nan, 0, 0, 0, "f", nullptr, 0)},
      {"endless time", TimerBytes{}.U32(1).Timer(inf, 0, 0, 0, "f", nullptr, 0)},
      {"owner beyond the objects", TimerBytes{}.U32(1).Timer(1.0f, 0, 2, 0, "f", nullptr, 0)},
      {"parameter without a function", TimerBytes{}.U32(1).Timer(1.0f, 0, 0, 0, nullptr, "p", 0)},
      {"string longer than the chunk", TimerBytes{}.U32(1).F32(1.0f).U32(0).U32(0).U32(0).U32(5000).U32(0).U32(0)},
  };
  ASSERT_EQ(m_timers.AddTimer("kept", "p", 0, 0, 1.0f, 1, 2), 0);
  const std::vector<u8> before = SavedTimers(m_timers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChunkFile file(TIMER_MANAGER_CHUNK, c.bytes.data);
    if (!file.chunk) continue;
    EXPECT_EQ(m_timers.LoadState(file.chunk), ERR_FAILED);
    // A refused load must leave the old list byte for byte, so the new timers may replace it only
    // once the whole chunk has been accepted.
    EXPECT_EQ(SavedTimers(m_timers), before);
  }
  // An empty list is a sound state.
  ChunkFile none(TIMER_MANAGER_CHUNK, TimerBytes{}.U32(0).data);
  // A count of 0 is accepted and clears "kept", which survived the refused loads above.
  EXPECT_EQ(m_timers.LoadState(none.chunk), 0);
  EXPECT_EQ(m_timers.Count(), 0u);
}

}  // namespace
