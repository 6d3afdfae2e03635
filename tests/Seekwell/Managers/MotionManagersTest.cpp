// The position, rotation and scaling managers on a headless game world: one object with a
// position table and three items with position and scale tables, and a command table whose
// completions are recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "World/GameServices.h"
#include "Seekwell/ManagerWorld.h"
#include "Managers/MotionSlots.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Eases/PositionEase.h"
#include "Managers/PositionManager.h"
#include "Managers/RotationManager.h"
#include "Eases/ScalingItemEase.h"
#include "Managers/ScalingManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/TimerManager.h"

namespace {

// Checks how motions are added, stepped, stopped, saved and restored by the three managers. The
// fixture plugs them into one world and fills the position and scale tables; a test then sets an
// item's current row, adds a motion through a manager, and lets Frames or a removal bring it to
// its end. Results are read back from the slots, the items' rows and handles, and the recorded
// completions. For save states, MotionBytes composes a chunk by hand, ChunkFile presents it to
// LoadState, and SavedMotions gives the bytes to compare.
constexpr u32 kMotionItems = 3;
// Passed in place of an item index when the motion belongs to the object as a whole. It is no item
// index, so the tests sort it out before calling Item with an element.
constexpr u32 kObjectItself = EASE_OBJECT_ITSELF;

// Stands in for the game services and keeps the object index of a completed command, in order of
// arrival. Comparing the whole vector shows both that a waiter resumed and that it did so once.
class ObjectRecorder : public CGameServices {
 public:
  i32 OnCommandCompleted(u32 objectIndex, const CommandHandle&, u32, u32, u32) override {
    completions.push_back(objectIndex);
    return 0;
  }
  std::vector<u32> completions;
};

// Builds a chunk payload field by field. The append methods return the same builder, so a payload
// can be written as one chained expression on a temporary and its data copied out before that
// temporary dies.
struct MotionBytes {
  MotionBytes& U32(u32 v) { return Raw(&v, 4); }
  MotionBytes& U8(u8 v) { return Raw(&v, 1); }
  MotionBytes& F32(f32 v) { return Raw(&v, 4); }
  // Writes the length with the terminating zero counted, then a byte 1, then the characters and
  // the zero. "linear" therefore gives length 7 and takes 4 + 1 + 7 = 12 bytes.
  MotionBytes& Text(const char* s) {
    const u32 n = static_cast<u32>(std::strlen(s)) + 1;
    U32(n).U8(1);
    return Raw(s, n);
  }
  // A move record: object, element, done, t, value, speed, delta, curve name.
  MotionBytes& Move(u32 object, u32 element, f32 dx, const char* curve = "linear") {
    // Describes an unfinished move whose displacement lies on the first axis alone; the other two
    // components are 0. With the default curve the record takes 4 + 4 + 1 + 6 * 4 + 12 = 45 bytes.
    // The kind word before it and the target row after it are left to the caller.
    return U32(object).U32(element).U8(0).F32(1.0f).F32(0.0f).F32(0.5f).F32(dx).F32(0.0f).F32(0.0f).Text(curve);
  }
  // A scaling record: object, element, done, t, value, speed, amplitude, curve name.
  MotionBytes& Scaling(u32 object, u32 element, f32 amplitude, const char* curve = "linear") {
    // Differs from Move in carrying one amplitude where a move has three delta components, so with
    // the default curve it is 8 bytes shorter, 37 in all.
    return U32(object).U32(element).U8(0).F32(1.0f).F32(0.0f).F32(0.5f).F32(amplitude).Text(curve);
  }
  // Copies the bytes as they lie in memory, so numbers go in with the byte order of the machine.
  // The bytes are copied before the call returns, which lets U32, U8 and F32 pass the address of
  // their own parameter.
  MotionBytes& Raw(const void* p, size_t n) {
    data.insert(data.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  std::vector<u8> data;
};

// Turns a manager's whole state into bytes, so that two states can be compared with a plain vector
// comparison, before and after a load or between two managers.
template <class Manager>
std::vector<u8> SavedMotions(Manager& manager, u32 id) {
  return SavedState(manager, id);
}

// Builds a position table with y twice x and z at 0. A displacement between two rows keeps that
// ratio: from x 10 to x 20 it is 10 on the first axis and 20 on the second, so a mixed-up axis
// shows. The array is allocated with UTILS_CALLOC and handed to the object or item that stores it.
ConstructPosition* Rows(std::initializer_list<f32> xs) {
  auto* rows = static_cast<ConstructPosition*>(UTILS_CALLOC(xs.size(), sizeof(ConstructPosition)));
  u32 i = 0;
  for (f32 x : xs) rows[i++] = {x, 2.0f * x, 0.0f, nullptr};
  return rows;
}

// The completions are recorded by waiting object alone.
class MotionManagersTest : public ::testing::Test, protected ManagerWorld<ObjectRecorder> {
 protected:
  // Connects the managers to the world, builds the object with its tables, and loads the managers
  // last. A failed Load stops the test here, since ASSERT_EQ in SetUp keeps the test body from
  // running.
  void SetUp() override {
    AttachWorld(1);
    m_world.m_pPositionManager = &m_moves;
    m_world.m_pScalingManager = &m_scalings;
    m_world.m_pRotationManager = &m_rotations;
    m_object = new ManagedTestObject(s, 0);
    // The rows are out of order on purpose of the arithmetic: going from row 2 to row 1 gives 1 -
    // 3 = -2, which differs from the result for any item's table.
    m_object->m_pConstructPositions = Rows({5.0f, 1.0f, 3.0f});
    m_object->m_nConstructPositionCount = 3;
    PlaceObject(m_object, kMotionItems);
    for (u32 i = 0; i < kMotionItems; ++i) {
      ElementInfo* e = Item(i);
      // Row 0 holds 7, but a move treats an item's point 0 as the origin. Going from row 0 to row
      // 1 must give 10; reading the stored value would give 3, so the 7 exposes such a mistake.
      e->m_pPositions = Rows({7.0f, 10.0f, 20.0f});
      e->m_nPositionCount = 3;
      e->m_pScales = static_cast<NamedValue*>(UTILS_CALLOC(3, sizeof(NamedValue)));
      // Entry 0 is read like the other scale entries, unlike point 0 of the positions. From entry
      // 1 to entry 0 the change is 1 - 2 = -1.
      e->m_pScales[0].m_fValue = 1.0f;
      e->m_pScales[1].m_fValue = 2.0f;
      e->m_pScales[2].m_fValue = 0.5f;
      e->m_nScaleCount = 3;
    }
    ASSERT_EQ(m_moves.Load(), 0);
    ASSERT_EQ(m_scalings.Load(), 0);
    ASSERT_EQ(m_rotations.Load(), 0);
  }
  // Releases the managers while the world is still attached, and checks that the position manager
  // has dropped its command list. The world's pointers are cleared last because the managers are
  // members of this fixture and are destroyed before the base class that holds the world.
  void TearDown() override {
    EXPECT_EQ(m_moves.Release(), 0);
    EXPECT_EQ(m_scalings.Release(), 0);
    EXPECT_EQ(m_rotations.Release(), 0);
    EXPECT_EQ(m_moves.m_pCommands, nullptr);
    DetachWorld();
    m_world.m_pPositionManager = nullptr;
    m_world.m_pScalingManager = nullptr;
    m_world.m_pRotationManager = nullptr;
  }
  ElementInfo* Item(u32 i) { return m_object->GetElement(i); }
  // Registers a command that stays pending and returns its handle, which a test can then put on a
  // manager's waiting list. Its completion arrives in the recorder as object 0.
  CommandHandle Waiting() {
    CommandHandle handle{};
    EXPECT_EQ(m_commands.AddCommand(0, 3, 0, 77, 77, 0, &handle), 0);
    return handle;
  }
  // Steps the three managers together, once per frame. A motion of 0.1f takes 3 such frames and
  // one of 0.4f takes 12, counted with the step a move makes when it is added.
  void Frames(u32 n) {
    for (u32 i = 0; i < n; ++i) {
      m_moves.Update();
      m_rotations.Update();
      m_scalings.Update();
    }
  }

  // The managers take their shared infos from m_world, which is ready by then because base classes
  // are constructed before members.
  CPositionManager m_moves{m_world.m_pSharedInfos};
  CScalingManager m_scalings{m_world.m_pSharedInfos};
  CRotationManager m_rotations{m_world.m_pSharedInfos};
  ManagedTestObject* m_object = nullptr;
};

// Names must match exactly: a capital letter or a trailing space gives -1. Both managers are
// asked, as they must agree on the index of a name that a saved chunk may contain.
TEST_F(MotionManagersTest, EasingNames) {
  struct Case {
    const char* name;
    i32 index;
  } cases[] = {{"none", 0},      {"linear", 1},     {"inEaseOutQuad", 4}, {"outBounce", 17}, {"inBounce", 18},
               {"inEaseOutElastic", 25}, {"Linear", -1}, {"linear ", -1}, {"", -1}, {nullptr, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(CPositionManager::GetEaseIndex(c.name), c.index);
    EXPECT_EQ(CScalingManager::GetEaseIndex(c.name), c.index);
    // "none" is a known name with index 0 but has no function behind it. A caller can't take a
    // null function as proof that the name is unknown; the index or GetEaseName tells the two
    // apart.
    const bool hasCurve = c.index > 0;
    EXPECT_EQ(CPositionManager::GetEaseFunction(c.name) != nullptr, hasCurve);
    EXPECT_EQ(CScalingManager::GetEaseName(c.name) != nullptr, c.index >= 0);
    if (c.index >= 0) {
      EXPECT_STREQ(CPositionManager::GetEaseName(c.name), c.name);
    }
  }
}

// The displacement is the target row minus the current row, with an item's point 0 taken as zero.
// From row 1 to row 2 that is 20 - 10 = 10, and from row 2 back to point 0 it is 0 - 20 = -20.
// Rows, easing indexes and items out of range are refused. A move to the row already occupied is
// accepted with displacement 0.
TEST_F(MotionManagersTest, AddMoveTakesTheDisplacementBetweenPoints) {
  struct Case {
    const char* what;
    u32 element;
    u32 current;
    u32 target;
    i32 ease;
    f32 dx;  // 0 handle when NaN
  } cases[] = {
      {"item to a row", 0, 1, 2, 1, 10.0f},
      {"item back to point 0, the origin", 1, 2, 0, 1, -20.0f},
      {"item from point 0", 2, 0, 1, 5, 10.0f},
      {"item to its current row", 0, 1, 1, 1, 0.0f},
      {"object itself", kObjectItself, 2, 1, 1, -2.0f},
      {"target beyond the table", 0, 0, 3, 1, std::numeric_limits<f32>::quiet_NaN()},
      {"current row beyond the table", 0, 3, 1, 1, std::numeric_limits<f32>::quiet_NaN()},
      {"easing row -1", 0, 0, 1, -1, std::numeric_limits<f32>::quiet_NaN()},
      {"easing row 26", 0, 0, 1, 26, std::numeric_limits<f32>::quiet_NaN()},
      {"item beyond the items", kMotionItems, 0, 1, 1, std::numeric_limits<f32>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Finds the field from which AddMove takes its starting row. The object has its own field, and
    // an index past the items has none, so it stays null and is not written.
    u32* current = c.element == kObjectItself ? &m_object->m_nCurrentConstructPosition
                   : c.element < kMotionItems      ? &Item(c.element)->m_nCurrentPosition
                                             : nullptr;
    if (current) *current = c.current;
    const u32 handle = m_moves.AddMove(c.target, c.ease, 1.0f, 0, c.element);
    // NaN is the one value unequal to itself, so this picks the cases in which AddMove must
    // refuse. Handle 0 means no motion, which is why slot handles start at 1.
    if (c.dx != c.dx) {
      EXPECT_EQ(handle, 0u);
      continue;
    }
    // The handle is 1 in each accepted case because the previous one freed slot 1 with Remove.
    ASSERT_EQ(handle, 1u);
    const CPositionEase* move = m_moves.GetMove(1);
    EXPECT_EQ(move->m_vDelta[0], c.dx);
    EXPECT_EQ(move->m_vDelta[1], 2.0f * c.dx);
    EXPECT_EQ(move->m_nTargetRow, c.target);
    EXPECT_EQ(m_moves.m_nActive, 1u);
    EXPECT_EQ(m_moves.Remove(1), 0);
    EXPECT_EQ(*current, c.target);  // a stopped move ends on its row
    EXPECT_EQ(m_moves.m_nActive, 0u);
  }
}

// Runs two moves of different length beside one waiting command. The command may resume when the
// last active move ends, not when some slot becomes free, so the recorder is checked at each
// stage.
TEST_F(MotionManagersTest, SlotsAreReusedAndWaitersResumeWhenNoMotionRuns) {
  CommandHandle waiter = Waiting();
  ASSERT_EQ(m_moves.AddCommand(&waiter), 0);
  // A move takes its first step when it is added.
  ASSERT_EQ(m_moves.AddMove(1, 1, 0.1f, 0, 0), 1u);   // 3 frames
  ASSERT_EQ(m_moves.AddMove(2, 1, 0.4f, 0, 1), 2u);   // 12 frames
  // The handle is stored on the item by hand here, so that the end of the move can be seen to
  // clear it.
  Item(1)->m_nMoveHandle = 2;
  EXPECT_EQ(m_moves.Remove(3), 0);  // beyond the slots: nothing
  Frames(3);
  EXPECT_EQ(m_moves.GetMove(1), nullptr);
  EXPECT_EQ(Item(0)->m_nCurrentPosition, 1u);
  EXPECT_TRUE(m_recorder.completions.empty());  // the other move still runs
  EXPECT_EQ(m_moves.Remove(1), 0);               // an empty slot: nothing
  EXPECT_EQ(m_moves.m_nActive, 1u);
  // The freed slot is taken again, with the same handle.
  ASSERT_EQ(m_moves.AddMove(2, 0, 0.1f, 0, 2), 1u);
  // The reused slot's short move ends within these frames, while the 12-frame move has had 3 + 8 =
  // 11 updates and is still under way.
  Frames(8);
  EXPECT_TRUE(m_recorder.completions.empty());
  EXPECT_EQ(m_moves.m_nActive, 1u);
  // While a move runs, its progress sits in the offset and the item's current row is not yet the
  // target. At the end the row changes and the offset returns to 0, as checked below.
  EXPECT_NE(Item(1)->m_vMoveOffset[0], 0.0f);
  // The limit of 30 frames turns a move that doesn't end into a failed check rather than an
  // endless loop. The recorder is examined before each step, so a waiter resumed too early is
  // caught on the following pass.
  for (u32 frame = 0; frame < 30 && m_moves.m_nActive; ++frame) {
    EXPECT_TRUE(m_recorder.completions.empty());
    Frames(1);
  }
  EXPECT_EQ(m_moves.m_nActive, 0u);
  // Ended moves lower the active count but leave the slots in place. Two slots served three moves.
  EXPECT_EQ(m_moves.m_nSlots, 2u);
  EXPECT_EQ(Item(1)->m_nCurrentPosition, 2u);
  EXPECT_EQ(Item(1)->m_nMoveHandle, 0u);
  EXPECT_EQ(Item(1)->m_vMoveOffset[0], 0.0f);
  EXPECT_EQ(m_recorder.completions, (std::vector<u32>{0}));
}

// The change is the target entry minus the current one: 2 - 1 = 1 going up, 0.5 - 2 = -1.5 going
// down. Either index beyond the three entries gives handle 0, and so does the object itself, which
// has no scale table.
TEST_F(MotionManagersTest, AddScalingTakesTheChangeBetweenEntries) {
  struct Case {
    const char* what;
    u32 element, current, target;
    f32 change;  // 0 handle when NaN
  } cases[] = {
      {"up", 0, 0, 1, 1.0f},
      {"to entry 0, an ordinary entry", 1, 1, 0, -1.0f},
      {"down", 2, 1, 2, -1.5f},
      {"target beyond the table", 0, 0, 3, std::numeric_limits<f32>::quiet_NaN()},
      {"current beyond the table", 0, 7, 1, std::numeric_limits<f32>::quiet_NaN()},
      {"the object itself has no scale", kObjectItself, 0, 1, std::numeric_limits<f32>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps kObjectItself away from Item, which takes an item index.
    if (c.element < kMotionItems) Item(c.element)->m_nCurrentScale = c.current;
    const u32 handle = m_scalings.AddScaling(c.target, 1, 0.1f, 0, c.element);
    if (c.change != c.change) {
      EXPECT_EQ(handle, 0u);
      continue;
    }
    ASSERT_EQ(handle, 1u);
    EXPECT_EQ(m_scalings.GetScaling(1)->m_fAmplitude, c.change);
    Item(c.element)->m_nScaleHandle = 1;
    // A motion of 0.1f lasts 3 frames, so 4 frames bring it past its end and free slot 1 for the
    // next case.
    Frames(4);
    EXPECT_EQ(m_scalings.GetScaling(1), nullptr);
    EXPECT_EQ(Item(c.element)->m_nCurrentScale, c.target);
    EXPECT_EQ(Item(c.element)->m_nScaleHandle, 0u);
  }
}

// AddRotation hands out increasing numbers without holding a motion. Removing handle 2 or
// everything doesn't make a number available again, so the next one after 3 is 4. The waiter still
// has to resume, or a script waiting for a rotation would hang.
TEST_F(MotionManagersTest, RotationsOnlyCountHandles) {
  CommandHandle waiter = Waiting();
  ASSERT_EQ(m_rotations.AddCommand(&waiter), 0);
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 0), 1u);
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 1), 2u);
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 2), 3u);
  // No motion is held: removing, removing all and updating touch no slot.
  EXPECT_EQ(m_rotations.Remove(2), 0);
  m_rotations.RemoveAll();
  m_rotations.Update();
  EXPECT_EQ(m_recorder.completions, (std::vector<u32>{0}));
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 0), 4u);
  const std::vector<u8> saved = SavedMotions(m_rotations, ROTATION_MANAGER_CHUNK);
  // With no waiter left, the state is a single zero, the count of the command list. The handle
  // counter is not part of it, so loading this state starts the numbering again at 1.
  EXPECT_EQ(saved, (MotionBytes{}.U32(0).data));
  ChunkFile file(ROTATION_MANAGER_CHUNK, saved);
  ASSERT_EQ(m_rotations.LoadState(file.chunk), 0);
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 0), 1u);
  // Release followed by Load also restarts the numbering, and leaves the manager loaded for
  // TearDown.
  EXPECT_EQ(m_rotations.Release(), 0);
  EXPECT_EQ(m_rotations.Load(), 0);
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 0), 1u);
}

// Saves both managers, loads the bytes into a second pair, and saves again. Equal bytes show that
// nothing was lost; the checks after that cover what must be rebuilt on loading, such as the curve
// functions and the target rows.
TEST_F(MotionManagersTest, StatesRoundTripWithTheirTargetRows) {
  Item(0)->m_nCurrentPosition = 1;
  ASSERT_EQ(m_moves.AddMove(2, 0, 1.0f, 0, 0), 1u);  // "none" moves as "linear"
  ASSERT_EQ(m_moves.AddMove(0, 17, 1.0f, 0, 1), 2u);
  ASSERT_EQ(m_moves.AddMove(1, 3, 1.0f, 0, kObjectItself), 3u);
  // Empties the middle slot. The third move must come back with handle 3, because items and
  // scripts refer to motions by handle; closing the gap would make those handles point at another
  // motion.
  ASSERT_EQ(m_moves.Remove(2), 0);
  CommandHandle waiter = Waiting();
  ASSERT_EQ(m_moves.AddCommand(&waiter), 0);
  ASSERT_EQ(m_scalings.AddScaling(2, 20, 1.0f, 0, 2), 1u);

  const std::vector<u8> moves = SavedMotions(m_moves, POSITION_MANAGER_CHUNK);
  const std::vector<u8> scalings = SavedMotions(m_scalings, SCALING_MANAGER_CHUNK);
  // The second pair shares the world and its objects with the fixture's managers, so both pairs
  // act on the same items.
  CPositionManager loadedMoves(s);
  CScalingManager loadedScalings(s);
  ChunkFile movesFile(POSITION_MANAGER_CHUNK, moves);
  ChunkFile scalingsFile(SCALING_MANAGER_CHUNK, scalings);
  ASSERT_EQ(loadedMoves.LoadState(movesFile.chunk), 0);
  ASSERT_EQ(loadedScalings.LoadState(scalingsFile.chunk), 0);
  EXPECT_EQ(SavedMotions(loadedMoves, POSITION_MANAGER_CHUNK), moves);
  EXPECT_EQ(SavedMotions(loadedScalings, SCALING_MANAGER_CHUNK), scalings);
  EXPECT_EQ(loadedMoves.m_nSlots, 3u);
  EXPECT_EQ(loadedMoves.m_nActive, 2u);
  EXPECT_EQ(loadedMoves.GetMove(2), nullptr);
  EXPECT_EQ(loadedMoves.m_pCommands->m_nHandles, 1u);
  EXPECT_STREQ(loadedMoves.GetMove(1)->m_szEaseName, "linear");
  // Easing index 3 was saved by its curve name and must lead back to the same function.
  EXPECT_EQ(loadedMoves.GetMove(3)->m_pEase, CPositionManager::GetEaseFunction("outQuad"));
  // The restored motions end on the rows they were going to.
  EXPECT_EQ(loadedMoves.GetMove(1)->m_nTargetRow, 2u);
  EXPECT_EQ(loadedMoves.GetMove(3)->m_nTargetRow, 1u);
  EXPECT_EQ(loadedScalings.GetScaling(1)->m_nTargetRow, 2u);
  EXPECT_EQ(loadedScalings.GetScaling(1)->m_pEase, CScalingManager::GetEaseFunction("inBack"));
  // The originals are stopped without the restored ones seeing it.
  m_moves.RemoveAll();
  m_scalings.RemoveAll();
  loadedMoves.RemoveAll();
  loadedScalings.RemoveAll();
  EXPECT_EQ(Item(2)->m_nCurrentScale, 2u);
  // TearDown releases the fixture's own managers, so this pair is released here.
  loadedMoves.Release();
  loadedScalings.Release();
}

// MOTION_SLOT_EASE marks a record that ends with its curve name, with the next word already
// belonging to the command list. Reading a target row there would shift the rest of the chunk. The
// move's target row comes out as 0.
TEST_F(MotionManagersTest, RecordsWithoutTheTargetRowStillLoad) {
  ChunkFile moves(POSITION_MANAGER_CHUNK, MotionBytes{}.U32(1).U32(1).U32(MOTION_SLOT_EASE).Move(0, 1, 4.0f).U32(0).data);
  ChunkFile scalings(SCALING_MANAGER_CHUNK,
                     MotionBytes{}.U32(1).U32(1).U32(MOTION_SLOT_EASE).Scaling(0, 1, 0.5f).U32(0).data);
  ASSERT_EQ(m_moves.LoadState(moves.chunk), 0);
  ASSERT_EQ(m_scalings.LoadState(scalings.chunk), 0);
  EXPECT_EQ(m_moves.GetMove(1)->m_vDelta[0], 4.0f);
  EXPECT_EQ(m_moves.GetMove(1)->m_nTargetRow, 0u);
  EXPECT_EQ(m_scalings.GetScaling(1)->m_fAmplitude, 0.5f);
}

// The saved chunks byte for byte, as the game has always written them: a profile saved by an
// older build must read back, and one saved now must read in it.
TEST_F(MotionManagersTest, SavedChunksKeepTheirLayout) {
  CommandHandle waiter = Waiting();
  Item(0)->m_nCurrentPosition = 1;
  ASSERT_EQ(m_moves.AddMove(2, 17, 1.0f, 0, 0), 1u);
  ASSERT_EQ(m_moves.AddMove(0, 1, 0.5f, 0, 1), 2u);
  ASSERT_EQ(m_moves.AddMove(1, 3, 2.0f, 0, kObjectItself), 3u);
  ASSERT_EQ(m_moves.Remove(2), 0);
  ASSERT_EQ(m_moves.AddCommand(&waiter), 0);
  ASSERT_EQ(m_scalings.AddScaling(2, 20, 1.0f, 0, 2), 1u);
  ASSERT_EQ(m_scalings.AddScaling(1, 0, 0.25f, 0, 1), 2u);
  // Here the first slot is the empty one, and the remaining scaling must still be written as the
  // second.
  ASSERT_EQ(m_scalings.Remove(1), 0);
  ASSERT_EQ(m_scalings.AddCommand(&waiter), 0);
  ASSERT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 0), 1u);
  ASSERT_EQ(m_rotations.AddCommand(&waiter), 0);
  // Writes the high half of a byte before the low half, so 0x2a becomes "2a". The comma keeps both
  // appends in the loop's single statement. Comparing text makes a mismatch readable in the test
  // output.
  auto hex = [](const std::vector<u8>& bytes) {
    std::string text;
    for (u8 b : bytes) text += "0123456789abcdef"[b >> 4], text += "0123456789abcdef"[b & 15];
    return text;
  };
  // Adjacent string literals join into one, so the breaks between the fields are for the reader
  // and don't enter the comparison.
  const struct {
    const char* what;
    std::vector<u8> saved;
    const char* expected;
  } cases[] = {
      // Active and slot counts; per slot its kind word, the ease's record and the target row;
      // then the command list (one waiting script).
      {"position", SavedMotions(m_moves, POSITION_MANAGER_CHUNK),
       "02000000" "03000000"
       "02000000" "00000000" "00000000" "00" "7777773f" "c0cb6d3c" "0000803f" "00002041" "0000a041" "00000000"
       "0a000000" "01" "6f7574426f756e636500" "02000000"
       "00000000"
       "02000000" "00000000" "ffffffff" "00" "bcbb7b3f" "00a09139" "0000003f" "0000803f" "00000040" "00000000"
       "08000000" "01" "6f75745175616400" "01000000"
       "01000000" "00000000" "03000000" "01000000" "4d000000" "00000000"},
      {"scaling", SavedMotions(m_scalings, SCALING_MANAGER_CHUNK),
       "01000000" "02000000"
       "00000000"
       "02000000" "00000000" "01000000" "00" "dedd5d3f" "8888083e" "00008040" "0000803f"
       "07000000" "01" "6c696e65617200" "01000000"
       "01000000" "00000000" "03000000" "01000000" "4d000000" "00000000"},
      // The command list alone.
      {"rotation", SavedMotions(m_rotations, ROTATION_MANAGER_CHUNK),
       "01000000" "00000000" "03000000" "01000000" "4d000000" "00000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hex(c.saved), c.expected);
  }
}

// A load must accept a chunk whole or leave the manager as it was. Each case is tried on managers
// with a running motion and a waiter, and their saved bytes must stay the same afterwards.
TEST_F(MotionManagersTest, DamagedStatesAreRefusedAndChangeNothing) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  // With this kind word, a target row follows the record.
  constexpr u32 kRow = MOTION_SLOT_EASE_ROW;
  // A sound chunk with one motion reads: active count 1, slot count 1, kRow, the record, target
  // row 1, command count 0. The cases depart from that. With an active count of 2, for instance,
  // one motion and one empty slot don't add up. For scalings, the unknown curve is "none", which
  // has an index but is refused as a saved curve.
  struct Case {
    const char* what;
    MotionBytes moves;
    MotionBytes scalings;
  } cases[] = {
      {"empty", MotionBytes{}, MotionBytes{}},
      {"slot count beyond the bytes", MotionBytes{}.U32(0).U32(0x40000000), MotionBytes{}.U32(0).U32(0x40000000)},
      {"unknown kind", MotionBytes{}.U32(1).U32(1).U32(3).Move(0, 1, 1.0f).U32(1).U32(0),
       MotionBytes{}.U32(1).U32(1).U32(3).Scaling(0, 1, 1.0f).U32(1).U32(0)},
      {"active count above the motions", MotionBytes{}.U32(2).U32(2).U32(kRow).Move(0, 1, 1.0f).U32(1).U32(0).U32(0),
       MotionBytes{}.U32(2).U32(2).U32(kRow).Scaling(0, 1, 1.0f).U32(1).U32(0).U32(0)},
      {"active count below the motions", MotionBytes{}.U32(0).U32(1).U32(kRow).Move(0, 1, 1.0f).U32(1).U32(0),
       MotionBytes{}.U32(0).U32(1).U32(kRow).Scaling(0, 1, 1.0f).U32(1).U32(0)},
      {"target row missing", MotionBytes{}.U32(1).U32(1).U32(kRow).Move(0, 1, 1.0f),
       MotionBytes{}.U32(1).U32(1).U32(kRow).Scaling(0, 1, 1.0f)},
      {"target row beyond the table", MotionBytes{}.U32(1).U32(1).U32(kRow).Move(0, 1, 1.0f).U32(3).U32(0),
       MotionBytes{}.U32(1).U32(1).U32(kRow).Scaling(0, 1, 1.0f).U32(3).U32(0)},
      {"object beyond the objects", MotionBytes{}.U32(1).U32(1).U32(kRow).Move(1, 1, 1.0f).U32(1).U32(0),
       MotionBytes{}.U32(1).U32(1).U32(kRow).Scaling(1, 1, 1.0f).U32(1).U32(0)},
      {"change not a number", MotionBytes{}.U32(1).U32(1).U32(kRow).Move(0, 1, nan).U32(1).U32(0),
       MotionBytes{}.U32(1).U32(1).U32(kRow).Scaling(0, 1, nan).U32(1).U32(0)},
      {"unknown curve", MotionBytes{}.U32(1).U32(1).U32(kRow).Move(0, 1, 1.0f, "wobble").U32(1).U32(0),
       MotionBytes{}.U32(1).U32(1).U32(kRow).Scaling(0, 1, 1.0f, "none").U32(1).U32(0)},
      {"no command list", MotionBytes{}.U32(1).U32(1).U32(kRow).Move(0, 1, 1.0f).U32(1),
       MotionBytes{}.U32(1).U32(1).U32(kRow).Scaling(0, 1, 1.0f).U32(1)},
  };
  // The motions are long and no frame is run, so a difference in the saved bytes can come from a
  // load alone.
  ASSERT_EQ(m_moves.AddMove(2, 1, 10.0f, 0, 0), 1u);
  ASSERT_EQ(m_scalings.AddScaling(1, 1, 10.0f, 0, 0), 1u);
  CommandHandle waiter = Waiting();
  ASSERT_EQ(m_moves.AddCommand(&waiter), 0);
  ASSERT_EQ(m_scalings.AddCommand(&waiter), 0);
  const std::vector<u8> moves = SavedMotions(m_moves, POSITION_MANAGER_CHUNK);
  const std::vector<u8> scalings = SavedMotions(m_scalings, SCALING_MANAGER_CHUNK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChunkFile movesFile(POSITION_MANAGER_CHUNK, c.moves.data);
    ChunkFile scalingsFile(SCALING_MANAGER_CHUNK, c.scalings.data);
    // Where ChunkFile yields no chunk there is nothing to load, but the state is still compared
    // below.
    if (movesFile.chunk) {
      EXPECT_EQ(m_moves.LoadState(movesFile.chunk), ERR_FAILED);
    }
    if (scalingsFile.chunk) {
      EXPECT_EQ(m_scalings.LoadState(scalingsFile.chunk), ERR_FAILED);
    }
    EXPECT_EQ(SavedMotions(m_moves, POSITION_MANAGER_CHUNK), moves);
    EXPECT_EQ(SavedMotions(m_scalings, SCALING_MANAGER_CHUNK), scalings);
  }
  // Announces 1000 waiting commands and supplies none. After the refusal the next handle is 2, so
  // the counter survived; an accepted load would have restarted it at 1.
  ChunkFile rotations(ROTATION_MANAGER_CHUNK, MotionBytes{}.U32(1000).data);
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 0), 1u);
  EXPECT_EQ(m_rotations.LoadState(rotations.chunk), ERR_FAILED);
  EXPECT_EQ(m_rotations.AddRotation(1, 1.0f, 0, 0), 2u);
}

// Stops motions through the object, which must look up the stored handle, end the motion in the
// manager and clear the handle. The two moves get handles 1 and 2, while the scaling has its own
// numbering.
TEST_F(MotionManagersTest, StoppingAnItemsMotionRemovesItFromItsManager) {
  Item(0)->m_nMoveHandle = m_moves.AddMove(1, 1, 1.0f, 0, 0);
  Item(1)->m_nScaleHandle = m_scalings.AddScaling(1, 1, 1.0f, 0, 1);
  m_object->m_nMoveHandle = m_moves.AddMove(2, 1, 1.0f, 0, kObjectItself);
  ASSERT_EQ(m_moves.m_nActive, 2u);
  // A handle whose slot runs another item's motion is only cleared.
  Item(2)->m_nMoveHandle = 1;
  m_object->StopElementMove(2);
  EXPECT_EQ(m_moves.m_nActive, 2u);
  EXPECT_EQ(Item(2)->m_nMoveHandle, 0u);
  m_object->StopElementMove(0);
  m_object->StopElementScaling(1);
  m_object->StopObjectMove();
  EXPECT_EQ(m_moves.m_nActive, 0u);
  EXPECT_EQ(m_scalings.m_nActive, 0u);
  EXPECT_EQ(Item(0)->m_nMoveHandle, 0u);
  EXPECT_EQ(Item(1)->m_fScaleOffset, 0.0f);
  EXPECT_EQ(m_object->m_nMoveHandle, 0u);
}

// The reset ends motions as a removal does: item 0 lands on its target row 1, and the slot stays
// allocated with nothing active in it.
TEST_F(MotionManagersTest, ResetLevelManagersEndsEveryMotionAndTimer) {
  CTimerManager timers(s);
  // The timer manager is a local variable, so the world must let go of it before the test returns.
  // The last line of the test does that.
  m_world.m_pTimerManager = &timers;
  ASSERT_EQ(timers.AddTimer("f", nullptr, 0, 0, 5.0f, 0, 0), 0);
  ASSERT_EQ(m_moves.AddMove(1, 1, 1.0f, 0, 0), 1u);
  ASSERT_EQ(m_scalings.AddScaling(1, 1, 1.0f, 0, 0), 1u);
  EXPECT_EQ(m_objects.ResetLevelManagers(), 0);
  EXPECT_EQ(m_moves.m_nActive, 0u);
  EXPECT_EQ(m_moves.m_nSlots, 1u);
  EXPECT_EQ(m_scalings.m_nActive, 0u);
  EXPECT_EQ(timers.Count(), 0u);
  EXPECT_EQ(Item(0)->m_nCurrentPosition, 1u);
  m_world.m_pTimerManager = nullptr;
}

}  // namespace
