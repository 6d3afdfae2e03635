// Fuzz target: the command table and a command list from any bytes, as a profile holds them.
// The first word splits the rest into the table's chunk data and a list record. Whatever
// loads must save and load back to the same state, and completing, adding and cancelling
// commands on it must stay inside the table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "FuzzChunk.h"
#include "FuzzSeed.h"
#include "World/GameServices.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SharedInfosEx.h"

namespace {


// Every other completion succeeds, so that records are both freed and kept.
struct Services : CGameServices {
  u32 calls = 0;
  i32 OnCommandCompleted(u32, const CommandHandle&, u32, u32, u32) override { return (calls++ & 1) ? ERR_FAILED : 0; }
};

struct World {
  std::unique_ptr<CSharedInfos> shared = std::make_unique<CSharedInfos>();
  std::unique_ptr<CSharedInfosEx> ex = std::make_unique<CSharedInfosEx>();
  Services services;
  CCommandManager commands{shared.get()};
  World() {
    shared->m_pSharedInfosEx = ex.get();
    ex->m_pGameServices = &services;
    ex->m_pCommandManager = &commands;
  }
};

FuzzChunk FromBytes(const u8* data, u32 size) { return FuzzChunk::FromBytes(COMMAND_MANAGER_CHUNK, data, size); }

template <class T>
FuzzChunk Saved(T& saver) {
  return FuzzChunk::SavedState(COMMAND_MANAGER_CHUNK, saver);
}

// What was loaded saves, loads into a fresh instance and saves again to the same bytes.
template <class T>
void MustRoundTrip(T& loaded, CSharedInfos* shared) {
  FuzzChunk first = Saved(loaded);
  T again(shared);
  if (again.LoadState(first.chunk) != 0) __builtin_trap();
  if (Saved(again).Data() != first.Data()) __builtin_trap();
}

std::vector<u8> Seed() {
  World world;
  CCommandList list(world.shared.get());
  CommandHandle handle{};
  world.commands.AddCommand(0, 1, 1, COMMAND_PERMANENT, 0, 0, &handle);
  list.Add(handle);
  world.commands.AddCommand(1, 3, 1, COMMAND_PERMANENT, 0, 0, &handle);
  world.commands.AddCommand(2, 3, 0, 4, 4, 0, &handle);
  list.Add(handle);
  world.commands.AddCommand(2, 2, 1, 5, 5, 0, &handle);
  list.Add(handle);
  world.commands.ClearCommands(2, 3, 0, 4);
  list.InvalidateKind(1);
  const std::vector<u8> table = Saved(world.commands).Data(), handles = Saved(list).Data();
  std::vector<u8> seed(4);
  for (u32 i = 0; i < 4; ++i) seed[i] = static_cast<u8>(table.size() >> (8 * i));
  seed.insert(seed.end(), table.begin(), table.end());
  seed.insert(seed.end(), handles.begin(), handles.end());
  return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 1 << 20) return 0;
  const u32 rest = static_cast<u32>(size - 4);
  u32 split;
  std::memcpy(&split, data, 4);
  split %= rest + 1;
  World world;
  CCommandList list(world.shared.get());
  FuzzChunk table = FromBytes(data + 4, split);
  FuzzChunk record = FromBytes(data + 4 + split, rest - split);
  if (world.commands.LoadState(table.chunk) == 0) MustRoundTrip(world.commands, world.shared.get());
  if (list.LoadState(record.chunk) == 0) MustRoundTrip(list, world.shared.get());
  // The loaded handles against the loaded table: completions, then new and cancelled commands.
  list.CompleteAll(0, 1, 2);
  list.CompleteAll(1, 1, 2);
  CommandHandle handle{};
  for (u32 i = 0; i < 3; ++i) {
    if (world.commands.AddCommand(i, 3, i & 1, i, i, 0, &handle) == 0) list.Add(handle);
  }
  world.commands.CancelLastCommand();
  world.commands.CancelLastCommand();
  list.CompleteAll(1, 0, 0);
  MustRoundTrip(world.commands, world.shared.get());
  MustRoundTrip(list, world.shared.get());
  return 0;
}
