// The objective manager: which objective is current as scripts start, stop and reorder
// objectives, and its profile chunk, written byte for byte and refused whole when damaged.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Managers/ObjectiveManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// Runs scripted sequences of starts, stops and reorderings against the manager and checks which
// key is current, how often the change hook fires and what is saved. Objectives sit in a list
// whose end is the top, and may carry a list of sub-objectives ordered the same way. New entries
// of both kinds draw serial numbers from one shared counter, which is saved with them.
// ObjectiveBytes composes the chunks by hand, both as the expected result of saving and as input
// for LoadState.
constexpr u32 A = 10, B = 11, S = 20, T = 21;
// The answer when no objective is current. It is also accepted as an ordinary key, which the chunk
// test makes use of.
constexpr u32 NONE = OBJECTIVE_NO_TEXT;

// Counts the hook's calls.
class CountingObjectives : public CObjectiveManager {
 public:
  using CObjectiveManager::CObjectiveManager;
  void OnObjectivesChanged() override { ++changes; }
  u32 changes = 0;
};

// Writes numbers lowest byte first by shifting, so the expected bytes are the same on any machine:
// 0x0102 becomes 02 01 00 00.
struct ObjectiveBytes {
  std::vector<u8> data;
  ObjectiveBytes& U8(u8 v) { data.push_back(v); return *this; }
  ObjectiveBytes& U32(u32 v) {
    for (u32 i = 0; i < 4; ++i) data.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  // One record: implicit, done, key, serial.
  ObjectiveBytes& Record(u8 implicit, u8 done, u32 key, u32 serial) { return U8(implicit).U8(done).U32(key).U32(serial); }
};

class ObjectiveManagerTest : public ::testing::Test {
 protected:
  // Declared before the manager, so it is constructed by the time the manager receives its
  // address.
  CSharedInfos shared{};
  CountingObjectives objectives{&shared};
};

// The current objective is the one nearest the top that is neither implicit nor done, and its
// topmost unfinished sub-objective takes its place if there is one. Starting a sub-objective under
// an unknown objective creates that objective as implicit, hidden until it is started itself.
// Stopping an unknown objective records it as done, and a later start doesn't reopen it.
TEST_F(ObjectiveManagerTest, CurrentObjectiveFollowsTheScripts) {
  using Objectives = CObjectiveManager;
  struct Case {
    const char* what;
    std::function<void(Objectives&)> steps;
    u32 current;
  };
  const Case cases[] = {
      {"none", [](Objectives&) {}, NONE},
      {"the last started", [](Objectives& o) { o.StartObjective(A); o.StartObjective(B); }, B},
      {"put to the top", [](Objectives& o) { o.StartObjective(A); o.StartObjective(B); o.PutObjectiveToTop(A); }, A},
      {"the top one stopped",
       [](Objectives& o) { o.StartObjective(A); o.StartObjective(B); o.PutObjectiveToTop(A); o.StopObjective(A); }, B},
      {"implicit until started", [](Objectives& o) { o.StartSubObjective(A, S); }, NONE},
      {"implicit then started", [](Objectives& o) { o.StartSubObjective(A, S); o.StartObjective(A); }, S},
      {"stopped without a start", [](Objectives& o) { o.StopObjective(A); }, NONE},
      {"a stopped one stays stopped", [](Objectives& o) { o.StopObjective(A); o.StartObjective(A); }, NONE},
      {"its sub-objectives all done",
       [](Objectives& o) { o.StartObjective(A); o.StartSubObjective(A, S); o.StopSubObjective(A, S); }, A},
      {"the top sub-objective",
       [](Objectives& o) { o.StartObjective(A); o.StartSubObjective(A, S); o.StartSubObjective(A, T); }, T},
      {"a sub-objective put to the top raises its objective",
       [](Objectives& o) {
         // Leaves A with S and T, and B above A. Raising S puts it above T and also lifts A above
         // B, so the answer changes from B to S.
         o.StartObjective(A); o.StartSubObjective(A, S); o.StartSubObjective(A, T);
         o.StartObjective(B); o.PutSubObjectiveToTop(A, S);
       }, S},
      {"stopping an objective closes its sub-objectives",
       [](Objectives& o) { o.StartObjective(B); o.StartObjective(A); o.StartSubObjective(A, S); o.StopObjective(A); }, B},
  };
  for (const Case& c : cases) {
    // A new manager for each case, so that no objectives carry over.
    CObjectiveManager o(&shared);
    c.steps(o);
    EXPECT_EQ(o.GetCurrentObjective(), c.current) << c.what;
  }
}

// Separates the answer of a call from its effect. Raising an unknown objective fails, while
// raising an unknown sub-objective of a known one returns 0 and changes nothing. Callers can't
// take 0 as a sign that something moved.
TEST_F(ObjectiveManagerTest, AnswersAndHookCalls) {
  EXPECT_EQ(objectives.PutObjectiveToTop(A), ERR_FAILED);
  EXPECT_EQ(objectives.PutSubObjectiveToTop(A, S), ERR_FAILED);
  EXPECT_EQ(objectives.StartObjective(A), 0);  // new: hook
  EXPECT_EQ(objectives.StartObjective(A), 0);  // found: no hook
  EXPECT_EQ(objectives.PutSubObjectiveToTop(A, S), 0);  // no list yet: nothing changes
  EXPECT_EQ(objectives.StopObjective(B), 0);   // new and done: no hook
  EXPECT_EQ(objectives.changes, 1u);
  EXPECT_EQ(objectives.StartSubObjective(A, S), 0);  // new sub-objective: hook
  EXPECT_EQ(objectives.StartSubObjective(A, S), 0);  // found: no hook
  EXPECT_EQ(objectives.PutSubObjectiveToTop(A, T), 0);  // unknown sub-objective: nothing
  EXPECT_EQ(objectives.changes, 2u);
  EXPECT_EQ(objectives.PutSubObjectiveToTop(A, S), 0);
  EXPECT_EQ(objectives.StopSubObjective(A, T), 0);
  EXPECT_EQ(objectives.StopObjective(A), 0);
  // The three calls just above bring the count from 2 to 5. One of them stops a sub-objective that
  // was never started.
  EXPECT_EQ(objectives.changes, 5u);
  // A, B, S and T each took a serial when first mentioned, including those created by a stop.
  // Repeated starts took none.
  EXPECT_EQ(objectives.m_nSerialCounter, 4u);
  EXPECT_EQ(objectives.Release(), 0);
  // Release reports the change once more, then leaves an empty list and a counter back at 0.
  EXPECT_EQ(objectives.changes, 6u);
  EXPECT_EQ(objectives.m_nSerialCounter, 0u);
  EXPECT_EQ(objectives.GetObjectiveCount(), 0u);
}

TEST_F(ObjectiveManagerTest, ChunkIsWrittenByteForByteAndReadBack) {
  objectives.StartObjective(A);           // serial 1
  // B is known through its sub-objective alone, so its record carries the implicit flag.
  objectives.StartSubObjective(B, S);     // B implicit 2, S 3
  objectives.StopSubObjective(B, T);      // T done 4
  objectives.StopObjective(NONE);         // done 5
  objectives.PutObjectiveToTop(A);
  // The counter comes first, then the number of objectives; each record is followed by its
  // sub-objective count and their records. The order is that of the list, not of the serials:
  // raising A moved it to the end, giving 2, 5, 1.
  const std::vector<u8> expected = ObjectiveBytes()
                                       .U32(5)
                                       .U32(3)
                                       .Record(1, 0, B, 2).U32(2).Record(0, 0, S, 3).Record(0, 1, T, 4)
                                       .Record(0, 1, NONE, 5).U32(0)
                                       .Record(0, 0, A, 1).U32(0)
                                       .data;
  const std::vector<u8> saved = SavedState(objectives, OBJECTIVE_MANAGER_CHUNK);
  EXPECT_EQ(saved, expected);

  CountingObjectives loaded(&shared);
  // An objective that the load must replace, not merge with the saved ones.
  loaded.StartObjective(99);
  ChunkFile file(OBJECTIVE_MANAGER_CHUNK, saved);
  // Taken after the start above, which itself fires the hook, so the difference measures the load
  // alone.
  const u32 changes = loaded.changes;
  ASSERT_EQ(loaded.LoadState(file.chunk), 0);
  EXPECT_EQ(loaded.changes, changes + 1);
  EXPECT_EQ(SavedState(loaded, OBJECTIVE_MANAGER_CHUNK), expected);
  EXPECT_EQ(loaded.GetCurrentObjective(), A);
  loaded.StartObjective(77);  // the counter goes on from the saved one
  // The new objective is appended after the three loaded ones, at index 3, and takes serial 5 + 1
  // = 6. A counter restarted by the load would hand out serials already in use.
  EXPECT_EQ(loaded.GetObjective(3)->m_nSerial, 6u);
}

// Cuts chunks short, overstates their counts or gives a flag another value than 0 or 1. A refusal
// must leave the earlier objectives untouched, so the saved bytes are compared after each attempt.
TEST_F(ObjectiveManagerTest, DamagedChunksChangeNothing) {
  // A sound chunk: counter 2, one objective A, and one sub-objective S under it. It is loaded at
  // the end to show that refused loads don't block a later one.
  const ObjectiveBytes good = ObjectiveBytes().U32(2).U32(1).Record(0, 0, A, 1).U32(1).Record(0, 0, S, 2);
  struct Case {
    const char* what;
    std::vector<u8> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"no count", ObjectiveBytes().U32(1).data},
      {"count beyond the bytes", ObjectiveBytes().U32(1).U32(0x10000000).data},
      {"record cut short", ObjectiveBytes().U32(1).U32(1).U8(0).U8(0).U32(A).data},
      {"sub-objective count beyond the bytes", ObjectiveBytes().U32(1).U32(1).Record(0, 0, A, 1).U32(0xFFFFFFFF).data},
      {"sub-objective cut short", ObjectiveBytes().U32(2).U32(1).Record(0, 0, A, 1).U32(2).Record(0, 0, S, 2).data},
      {"implicit flag not 0 or 1", ObjectiveBytes().U32(1).U32(1).Record(2, 0, A, 1).U32(0).data},
      {"done flag not 0 or 1", ObjectiveBytes().U32(2).U32(1).Record(0, 0, A, 1).U32(1).Record(0, 7, S, 2).data},
  };
  objectives.StartObjective(B);
  objectives.StartSubObjective(B, T);
  const std::vector<u8> before = SavedState(objectives, OBJECTIVE_MANAGER_CHUNK);
  for (const Case& c : cases) {
    ChunkFile file(OBJECTIVE_MANAGER_CHUNK, c.bytes);
    EXPECT_EQ(objectives.LoadState(file.chunk), ERR_FAILED) << c.what;
    EXPECT_EQ(SavedState(objectives, OBJECTIVE_MANAGER_CHUNK), before) << c.what;
  }
  ChunkFile file(OBJECTIVE_MANAGER_CHUNK, good.data);
  EXPECT_EQ(objectives.LoadState(file.chunk), 0);
  // S is the unfinished sub-objective of A, so this answer shows that the loaded state has taken
  // the place of B and T.
  EXPECT_EQ(objectives.GetCurrentObjective(), S);
}

}  // namespace
