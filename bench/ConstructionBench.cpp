// Loading the level construction of a game of 200 objects with their element files from a
// packer (header, chapters, object table, factory, every object's Load and element file, the
// name index), against reading the same entries' bytes through the same packer streams. The
// goal is a load within twice the reading.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchRawFiles.h"
#include "Managers/ChaptersManager.h"
#include "Managers/CommandManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptManager.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/ObjectWriter.h"
#include "SeekData/PackerWriter.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kObjects = 200;
constexpr u32 kItemsPerObject = 12;

// A scene object as the editor writes them: named items with a position, a rotation, a scale
// and an animation each.
Bytes SceneObject(u32 index) {
  ObjectDescription object;
  object.name = "object_" + std::to_string(index);
  object.chapters = {1};
  object.positions = {{0.0f, 0.0f, 0.0f, ""}};
  for (u32 k = 0; k < kItemsPerObject; ++k) {
    ObjectItemDesc item;
    item.name = "item_";
    item.name += std::to_string(k);
    item.drawIndex = k;
    item.width = 64.0f;
    item.height = 48.0f;
    item.positions = {{10.0f * static_cast<f32>(k), 5.0f, 0.0f, ""}, {0.0f, 0.0f, 0.0f, "shelf"}};
    item.rotations = {{0.0f, ""}};
    item.scales = {{1.0f, ""}};
    item.animations = {{0, 0, 1.0f, 0, 10, "idle"}};
    object.items.push_back(item);
  }
  return WriteObjectFile(object);
}

// The packer of the game, written once for the whole run in a temporary folder removed at exit.
std::vector<PackerEntry> GameEntries() {
  std::vector<ConstructObject> objects;
  for (u32 i = 0; i < kObjects; ++i) objects.push_back({i % 3 == 2 ? 514u : 513u, i, 0});
  std::vector<PackerEntry> entries = ConstructionEntries(objects);
  for (u32 i = 0; i < kObjects; ++i) entries.push_back({ObjectFileName(i, ".raw"), SceneObject(i)});
  return entries;
}

class GamePacker : public TempPacker {
 public:
  GamePacker() : TempPacker(GameEntries()) {
    m_names.push_back(UtilsUtf8ToUtf16(RawName("_construct.raw")));
    for (u32 i = 0; i < kObjects; ++i) m_names.push_back(UtilsUtf8ToUtf16(ObjectFileName(i, ".raw")));
  }
  // The construction and every element file.
  const std::vector<std::u16string>& Names() const { return m_names; }

 private:
  std::vector<std::u16string> m_names;
};

const GamePacker& Packer() {
  static const GamePacker packer;
  return packer;
}

// A game world on the headless renderer reading the packer, with the managers the objects use.
class BenchWorld {
 public:
  BenchWorld() {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
    CSharedInfosEx* ex = s->m_pSharedInfosEx;
    UtilsStrCopyW(ex->m_szRawFolder, UTILS_PATH_MAX, UtilsUtf8ToUtf16(kRawFolder).c_str());
    ex->m_pGameServices = &world;
    ex->m_pCommandManager = &commands;
    ex->m_pScriptManager = &scripts;
    UtilsStrCopyA(world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA), "Seekwell");
    world.m_nAppFlags = 0x42422;
    ok = OpenResPacker(&s->m_packer, Packer().Path().c_str(), 0) >= 0 && LoadResPackerDichotomy(&s->m_packer, nullptr) >= 0;
    s->m_pfnOpenPacked = OpenResPackerEntry;
    ok = ok && scripts.Load() >= 0;
  }
  ~BenchWorld() {
    scripts.Release();
    commands.Release();
    CloseResPacker(&s->m_packer);
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = s->m_p3DMath = nullptr;
  }

  CSeekwellWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngineNULL* engine = nullptr;
  CCommandManager commands{world.m_pSharedInfos};
  CScriptManager scripts{world.m_pSharedInfos};
  bool ok = false;
};

void BM_LoadConstruction(benchmark::State& state) {
  BenchWorld bench;
  if (!bench.ok) return state.SkipWithError("no packer");
  for (auto _ : state) {
    CChaptersManager chapters(bench.s);
    CObjectsManager objects(bench.s);
    bench.world.m_pChaptersManager = &chapters;
    bench.world.m_pObjectsManager = &objects;
    if (bench.world.LoadRelease() < 0) state.SkipWithError("the construction did not load");
    state.PauseTiming();
    bench.world.m_pChaptersManager = nullptr;
    bench.world.m_pObjectsManager = nullptr;
    objects.Release();
    // A run loads its construction once, into an empty command table: the objects free their
    // commands, and the world then releases its command manager.
    bench.commands.Release();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadConstruction)->Unit(benchmark::kMillisecond);

// The reference: the same entries opened by name through the same streams, read whole.
void BM_ReadSameBytes(benchmark::State& state) {
  BenchWorld bench;
  if (!bench.ok) return state.SkipWithError("no packer");
  std::vector<u8> buffer;
  for (auto _ : state) {
    u64 total = 0;
    for (const std::u16string& name : Packer().Names()) {
      CUtilsStream* stream = bench.world.OpenStream(name.c_str(), 0);
      if (!stream) return state.SkipWithError("missing entry");
      buffer.resize(static_cast<size_t>(stream->GetBytesLeft()));
      if (!buffer.empty() && !stream->Read(buffer.data(), 1, static_cast<u32>(buffer.size())))
        state.SkipWithError("short entry");
      total += buffer.size();
      stream->Close();
      delete stream;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
