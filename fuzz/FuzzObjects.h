// A headless world in which a game object reads its files from memory: a managed world on the
// "NULL" renderer whose object files come from a table of named blocks (the memory resource
// mode), made fresh for every input.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "World/SharedInfosEx.h"

namespace fuzz {

class ObjectsWorld : public CManagedWorld {
 public:
  void Initialize(u32) override {}
  i32 LoadOptions(const wchar*, const wchar*, u32, u32, u32) override { return ERR_FAILED; }
  i32 SaveOptions() override { return 0; }
  i32 OnPointerDown(f32, f32, u32) override { return 0; }
  i32 OnPointerMove(f32, f32, u32) override { return 0; }
  i32 OnPointerUp(f32, f32, u32) override { return 0; }
  i32 OnTwoPointUp() override { return 0; }
  i32 OnTwoPointMove() override { return 0; }
  i32 OnWheel(f32) override { return 0; }
};

class Object : public CObjectsBase {
 public:
  Object(CSharedInfos* shared) : CObjectsBase(shared, 0, 0) { m_nType = 513; }
};

// The blocks the memory lookup answers with, by wide name.
inline std::map<std::u16string, std::vector<u8>>& Files() {
  static std::map<std::u16string, std::vector<u8>> files;
  return files;
}

struct ObjectsHeadless {
  ObjectsWorld world;
  C3DMath math;
  CSharedInfosEx ex{};
  C3DEngineNULL* engine;
  CSharedInfos* s;
  ObjectsHeadless() {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = s->m_nRealWidth = 800;
    s->m_nVirtualHeight = s->m_nRealHeight = 600;
    s->m_dFrameFactor = 1.7;
    s->m_pSharedInfosEx = &ex;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
    // Object files and textures from memory.
    world.m_nAppFlags = (world.m_nAppFlags & ~0xFFu) | 0x11u;
    s->m_pfnFindStatic = [](const wchar* name, MemoryResource* out) -> i32 {
      auto it = Files().find(name);
      if (it == Files().end()) return ERR_FAILED;
      out->pAddress = it->second.data();
      out->nSize = static_cast<u32>(it->second.size());
      return 0;
    };
  }
  ~ObjectsHeadless() {
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = s->m_p3DMath = nullptr;
    s->m_pSharedInfosEx = nullptr;
  }
};

// An object, loaded, with `items` blank items named "item0".., its name index and its waiter
// arrays; released and deleted with this.
struct ObjectWithItems {
  CObjectsBase* object;
  ObjectWithItems(CObjectsBase* made, u32 items) : object(made) {
    object->Load();
    object->m_pElements = object->AllocElements(items);
    object->m_nElementCount = items;
    for (u32 i = 0; i < items; ++i) {
      object->InitElement(i);
      ElementInfo* e = object->GetElement(i);
      e->m_nEntry = i;
      e->m_szName = UtilsStrDupA(("item" + std::to_string(i)).c_str(), 0);
    }
    object->BuildElementNameIndex();
    object->AllocWaiterArrays();
  }
  ~ObjectWithItems() {
    object->Release();
    delete object;
  }
  ObjectWithItems(const ObjectWithItems&) = delete;
  ObjectWithItems& operator=(const ObjectWithItems&) = delete;
};

// The object's chunk of a profile as the game writes it: its state, then its items' states.
inline std::vector<u8> SaveObjectChunk(CObjectsBase* object) {
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr);
  if (!chunk || object->SaveState(&tree, chunk) != 0 || object->SaveElementsToProfile(&tree, chunk) != 0 ||
      !tree.Write()) {
    __builtin_trap();
  }
  return std::vector<u8>(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
}

// Bytes read back as an object's chunk; the loader's answer.
inline i32 LoadObjectChunk(CObjectsBase* object, const u8* data, size_t size) {
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  stream.Open();
  if (size) stream.Write(data, 1, static_cast<u32>(size));
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  if (!chunk) return ERR_FAILED;
  const i32 result = object->LoadState(chunk);
  return result < 0 ? result : object->LoadElementsFromProfile(chunk);
}

// The class a seed is written for: SEEKWELL_FUZZ_SEED_CLASS, 0 without it.
inline u32 SeedClass(u32 classes) {
  const char* kind = std::getenv("SEEKWELL_FUZZ_SEED_CLASS");
  return kind ? static_cast<u32>(std::atoi(kind)) % classes : 0;
}

// An input of the targets that pick a class by their first byte: that byte, then the object's chunk.
inline std::vector<u8> ClassInput(u32 kind, CObjectsBase* object) {
  std::vector<u8> input = {static_cast<u8>(kind)};
  const std::vector<u8> saved = SaveObjectChunk(object);
  input.insert(input.end(), saved.begin(), saved.end());
  return input;
}

// The first byte picks the class, the rest is loaded into an object of it (made by
// `make(shared, kind)`, with `items` blank items); whatever loads must save, load into a fresh
// object and save again to the same bytes.
template <class Make>
void RoundTripClassInput(CSharedInfos* shared, const uint8_t* data, size_t size, u32 classes, u32 items, Make make) {
  if (size < 1 || size > 1 << 20) return;
  const u32 kind = data[0] % classes;
  ObjectWithItems first(make(shared, kind), items);
  if (LoadObjectChunk(first.object, data + 1, size - 1) != 0) return;
  const std::vector<u8> saved = SaveObjectChunk(first.object);
  ObjectWithItems second(make(shared, kind), items);
  if (LoadObjectChunk(second.object, saved.data(), saved.size()) != 0) __builtin_trap();
  if (SaveObjectChunk(second.object) != saved) __builtin_trap();
}

}  // namespace fuzz
