// Fuzz target: the objective manager's profile state (chunk 220000) from any bytes. Whatever
// loads must save and load back to the same bytes; then scripts start, stop and reorder
// objectives and sub-objectives, and the current objective must always be one of them.
#include <cstdint>
#include <vector>

#include "FuzzChunk.h"
#include "FuzzSeed.h"
#include "Managers/ObjectiveManager.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

struct World {
  CSharedInfos shared{};
  CObjectiveManager objectives{&shared};
};

// Whether the key is that of an objective or sub-objective of the manager.
bool Holds(CObjectiveManager& o, u32 key) {
  for (u32 i = 0; i < o.GetObjectiveCount(); ++i) {
    const ObjectiveRecord* r = o.GetObjective(i);
    if (r->m_nKey == key) return true;
    if (!r->m_pSubObjectives) continue;
    for (void* s = r->m_pSubObjectives->GetFirst(); s; s = r->m_pSubObjectives->GetNext()) {
      if (static_cast<ObjectiveRecord*>(s)->m_nKey == key) return true;
    }
  }
  return false;
}

std::vector<u8> Seed() {
  World w;
  w.objectives.StartObjective(1);
  w.objectives.StartSubObjective(2, 3);
  w.objectives.StopSubObjective(2, 4);
  w.objectives.StopObjective(OBJECTIVE_NO_TEXT);
  w.objectives.PutObjectiveToTop(1);
  return FuzzChunk::SavedState(OBJECTIVE_MANAGER_CHUNK, w.objectives).Data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  World w;
  FuzzChunk input = FuzzChunk::FromBytes(OBJECTIVE_MANAGER_CHUNK, data, size);
  if (w.objectives.LoadState(input.chunk) != 0) return 0;
  FuzzChunk first = FuzzChunk::SavedState(OBJECTIVE_MANAGER_CHUNK, w.objectives);
  World again;
  if (again.objectives.LoadState(first.chunk) != 0) __builtin_trap();
  if (FuzzChunk::SavedState(OBJECTIVE_MANAGER_CHUNK, again.objectives).Data() != first.Data()) __builtin_trap();

  // A few script calls with keys taken from the input.
  for (size_t i = 0; i + 2 < size && i < 64; i += 3) {
    const u32 key = data[i + 1] & 7, sub = data[i + 2] & 7;
    switch (data[i] % 6) {
      case 0: w.objectives.StartObjective(key); break;
      case 1: w.objectives.StopObjective(key); break;
      case 2: w.objectives.PutObjectiveToTop(key); break;
      case 3: w.objectives.StartSubObjective(key, sub); break;
      case 4: w.objectives.StopSubObjective(key, sub); break;
      default: w.objectives.PutSubObjectiveToTop(key, sub); break;
    }
    const u32 current = w.objectives.GetCurrentObjective();
    if (current != OBJECTIVE_NO_TEXT && !Holds(w.objectives, current)) __builtin_trap();
  }
  w.objectives.Release();
  return 0;
}
