// A headless game world for the managers' state targets: a game world with its extension
// block, a command manager, game services that ignore completions, and an objects manager
// whose table the target fills with objects made in memory.
#pragma once

#include "Managers/CommandManager.h"
#include "FuzzChunk.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace fuzz {

struct SilentServices : CGameServices {
  i32 OnCommandCompleted(u32, const CommandHandle&, u32, u32, u32) override { return 0; }
};

struct GameWorld {
  CSeekwellWorld world;
  CSharedInfos* shared = world.m_pSharedInfos;
  CObjectsManager objects{shared};
  CCommandManager commands{shared};
  SilentServices services;

  // Links the command manager, the services and the objects manager into the world, with a
  // table of that many (empty) places.
  explicit GameWorld(u32 objectCount) {
    shared->m_dFrameFactor = 1.0;
    shared->m_pSharedInfosEx->m_pCommandManager = &commands;
    shared->m_pSharedInfosEx->m_pGameServices = &services;
    world.m_pObjectsManager = &objects;
    objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(objectCount, sizeof(void*)));
    if (!objects.m_ppObjects) __builtin_trap();
    objects.m_nObjectCount = objectCount;
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // Puts the object at its index of the table with items item records, each initialised.
  void Place(CObjectsBase* object, u32 items) {
    objects.m_ppObjects[object->m_nIndex] = object;
    object->m_pElements = object->AllocElements(items);
    if (!object->m_pElements) __builtin_trap();
    object->m_nElementCount = items;
    for (u32 i = 0; i < items; ++i) CObjectsBase::InitElementRecord(object->GetElement(i));
  }

  // Releases the command manager and the objects (the target releases its managers first)
  // and unlinks them from the world.
  void Detach() {
    commands.Release();
    objects.Release();
    world.m_pObjectsManager = nullptr;
    shared->m_pSharedInfosEx->m_pCommandManager = nullptr;
    shared->m_pSharedInfosEx->m_pGameServices = nullptr;
  }
};

// Loads the input as chunk id into the manager (a member of World) of w: false when it is
// refused. What loads must save, load into the manager of a fresh World and save again to the
// same bytes.
template <class World, class Manager>
bool LoadsAndRoundTrips(World& w, Manager World::*manager, u32 id, const u8* data, size_t size) {
  FuzzChunk input = FuzzChunk::FromBytes(id, data, size);
  if ((w.*manager).LoadState(input.chunk) != 0) return false;
  FuzzChunk first = FuzzChunk::SavedState(id, w.*manager);
  World again;
  if ((again.*manager).LoadState(first.chunk) != 0) __builtin_trap();
  if (FuzzChunk::SavedState(id, again.*manager).Data() != first.Data()) __builtin_trap();
  return true;
}

}  // namespace fuzz
