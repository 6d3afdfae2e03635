// Fuzz target: the saved states of the timer, rotation, position and scaling managers (chunks
// 120000, 90000, 100000, 110000) from any bytes; the first byte picks the manager, the rest is
// the chunk. The world is headless: one object with a position table and three items with
// position and scale tables. Whatever loads must save and load back to the same bytes, and
// running it for a few frames, stopping motions and removing them all must stay inside the
// slots, the tables and the objects.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "FuzzChunk.h"
#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Managers/PositionManager.h"
#include "Managers/RotationManager.h"
#include "Managers/ScalingManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/TimerManager.h"
#include "Eases/VectorEase.h"

namespace {

constexpr u32 kItems = 3;
// Every position and scale table here has this many rows, so a current-row index is valid from 0
// to 2; the checks at the end rely on that.
constexpr u32 kRows = 3;

// Takes the place of an object with a running script: calls from the managers end here, and only
// their arguments are checked.
class FuzzObject : public CObjectsBase {
 public:
  FuzzObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) {
    m_nType = 513;
    m_bScriptActive = 1;
  }
  i32 CallScriptFunction(const char* name, u32, u8, ScriptWord* args, u32) override {
    // When arguments are passed, the second must hold a string; a null there means the caller
    // built the call wrongly.
    if (!name || (args && !ScriptWordString(args[1]))) __builtin_trap();
    return 0;
  }
  i32 ResumeScriptCall(u32, u32, u8, ScriptWord*, u32) override { return 0; }
};

// Each call allocates a separate table, so the object and its items never share rows. The first
// field tells the rows apart: 0, 1, 2.
ConstructPosition* Rows() {
  auto* rows = static_cast<ConstructPosition*>(UTILS_CALLOC(kRows, sizeof(ConstructPosition)));
  if (!rows) __builtin_trap();
  for (u32 i = 0; i < kRows; ++i) rows[i] = {static_cast<f32>(i), 1.0f, 0.0f, nullptr};
  return rows;
}

// The managers are members built on the base's shared infos, so they are constructed after the
// base and destroyed before it.
struct World : fuzz::GameWorld {
  CTimerManager timers{shared};
  CPositionManager moves{shared};
  CRotationManager rotations{shared};
  CScalingManager scalings{shared};
  CObjectsBase* object = nullptr;

  World() : GameWorld(1) {
    world.m_pTimerManager = &timers;
    world.m_pPositionManager = &moves;
    world.m_pRotationManager = &rotations;
    world.m_pScalingManager = &scalings;
    object = new FuzzObject(shared, 0);
    object->m_pConstructPositions = Rows();
    object->m_nConstructPositionCount = kRows;
    Place(object, kItems);
    for (u32 i = 0; i < kItems; ++i) {
      ElementInfo* e = object->GetElement(i);
      e->m_pPositions = Rows();
      e->m_nPositionCount = kRows;
      e->m_pScales = static_cast<NamedValue*>(UTILS_CALLOC(kRows, sizeof(NamedValue)));
      if (!e->m_pScales) __builtin_trap();
      // Rows get the scales 1, 2 and 3.
      for (u32 k = 0; k < kRows; ++k) e->m_pScales[k].m_fValue = 1.0f + static_cast<f32>(k);
      e->m_nScaleCount = kRows;
    }
    if (timers.Load() != 0 || moves.Load() != 0 || rotations.Load() != 0 || scalings.Load() != 0) __builtin_trap();
  }
  ~World() {
    moves.Release();
    rotations.Release();
    scalings.Release();
    timers.Release();
    Detach();
    // The base part outlives the manager members, so its pointers to them are cleared before they
    // are destroyed.
    world.m_pTimerManager = nullptr;
    world.m_pPositionManager = nullptr;
    world.m_pRotationManager = nullptr;
    world.m_pScalingManager = nullptr;
  }
};

// Indexed by the picker, in the same order as the cases of Save and Load; change all three
// together.
constexpr u32 kIds[] = {TIMER_MANAGER_CHUNK, ROTATION_MANAGER_CHUNK, POSITION_MANAGER_CHUNK, SCALING_MANAGER_CHUNK};

i32 Save(World& w, u32 which, CUtilsStreamChunkTree* tree, CUtilsStreamChunk* c) {
  switch (which) {
    case 0: return w.timers.SaveState(tree, c);
    case 1: return w.rotations.SaveState(tree, c);
    case 2: return w.moves.SaveState(tree, c);
    default: return w.scalings.SaveState(tree, c);
  }
}

i32 Load(World& w, u32 which, CUtilsStreamChunk* c) {
  switch (which) {
    case 0: return w.timers.LoadState(c);
    case 1: return w.rotations.LoadState(c);
    case 2: return w.moves.LoadState(c);
    default: return w.scalings.LoadState(c);
  }
}

FuzzChunk Saved(World& w, u32 which) {
  // The managers report success as 0, while the callback answers with a bool.
  return FuzzChunk(kIds[which], [&](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* c) {
    return Save(w, which, tree, c) == 0;
  });
}

// A move of each kind, a scaling, two timers and a waiting script: the position state.
std::vector<u8> Seed() {
  World w;
  // The item keeps the returned handle, which ties it to its move in the saved state.
  w.object->GetElement(0)->m_nMoveHandle = w.moves.AddMove(2, 17, 1.0f, 0, 0);
  w.object->m_nMoveHandle = w.moves.AddMove(1, 0, 0.5f, 0, EASE_OBJECT_ITSELF);
  CommandHandle handle{};
  if (w.commands.AddCommand(0, 3, 0, 7, 7, 0, &handle) == 0) w.moves.AddCommand(&handle);
  // The picker byte: 2 selects the position manager, matching the chunk saved below.
  std::vector<u8> seed = {2};
  const std::vector<u8> data = Saved(w, 2).Data();
  seed.insert(seed.end(), data.begin(), data.end());
  return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  // For example, a first byte of 6 gives 2, the position manager.
  const u32 which = data[0] % 4;
  // A new world for each input, so no motion or timer carries over from the one before.
  World w;
  FuzzChunk input = FuzzChunk::FromBytes(kIds[which], data + 1, size - 1);
  // Refusing the bytes is a valid outcome; the world's destructor still releases the managers.
  if (Load(w, which, input.chunk) != 0) return 0;
  FuzzChunk first = Saved(w, which);
  {
    World again;
    if (Load(again, which, first.chunk) != 0) __builtin_trap();
    // Two saves are compared, not a save with the input, so loading may normalise what it reads.
    if (Saved(again, which).Data() != first.Data()) __builtin_trap();
  }
  // The active count must equal the number of occupied slots straight after loading, before any
  // frame changes them.
  u32 running = 0;
  for (u32 i = 0; i < w.moves.m_nSlots; ++i) running += w.moves.m_ppAnims[i] ? 1 : 0;
  if (running != w.moves.m_nActive) __builtin_trap();
  running = 0;
  for (u32 i = 0; i < w.scalings.m_nSlots; ++i) running += w.scalings.m_ppAnims[i] ? 1 : 0;
  if (running != w.scalings.m_nActive) __builtin_trap();

  for (u32 frame = 0; frame < 8; ++frame) {
    w.timers.Countdown();
    w.moves.Update();
    w.rotations.Update();
    w.scalings.Update();
  }
  for (u32 i = 0; i < kItems; ++i) {
    ElementInfo* e = w.object->GetElement(i);
    // Items 0, 1 and 2 get handles 1, 2 and 3 whatever was loaded, so a stop may meet a handle
    // that belongs to no motion or to another target's.
    e->m_nMoveHandle = i + 1;
    e->m_nScaleHandle = i + 1;
    w.object->StopElementMove(i);
    w.object->StopElementScaling(i);
    if (e->m_nCurrentPosition >= kRows || e->m_nCurrentScale >= kRows) __builtin_trap();
  }
  // Handle 1 was already used to stop item 0, so this also tries a repeated stop.
  w.object->m_nMoveHandle = 1;
  w.object->StopObjectMove();
  // Index 0 is the world's only object, which is why no timer may be left afterwards.
  w.timers.KillObjectTimers(0);
  w.moves.RemoveAll();
  w.scalings.RemoveAll();
  if (w.moves.m_nActive != 0 || w.scalings.m_nActive != 0 || w.timers.Count() != 0) __builtin_trap();
  if (w.object->m_nCurrentConstructPosition >= kRows) __builtin_trap();
  return 0;
}
