// A level switch under a memory budget that holds one level: the level left gives its model
// back and the level entered loads its own (render and collision meshes of 100 items, element
// sounds, its chapter script), opens (its dependency event), starts and is laid out, with the
// focus events of both. Each turn goes to the other level. With the argument 100 each level
// declares 99 more objects of one item each in its dependency event: 100 objects go and 100
// come at each switch.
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
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptManager.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/MeshWriter.h"
#include "SeekData/ObjectWriter.h"
#include "SeekData/PackerWriter.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kItems = 100;
constexpr u32 kLevelSize = 1000;
constexpr u32 kCompanionSize = 10;

ObjectDescription Level(const std::string& name, u32 items, u32 size) {
  ObjectDescription object;
  object.name = name;
  object.memorySize = size;
  object.chapters = {1};
  object.positions = {{0.0f, 0.0f, 0.0f, ""}};
  for (u32 k = 0; k < items; ++k) {
    ObjectItemDesc item;
    item.name = "item_";
    item.name += std::to_string(k);
    item.drawIndex = k;
    item.width = 32.0f;
    item.height = 32.0f;
    item.positions = {{10.0f * static_cast<f32>(k % 10), 10.0f * static_cast<f32>(k / 10), 0.0f, ""}};
    item.rotations = {{0.0f, ""}};
    item.scales = {{1.0f, ""}};
    object.items.push_back(item);
  }
  return object;
}

std::string CompanionName(u32 level, u32 k) { return "dep_" + std::to_string(level) + "_" + std::to_string(k); }

// Two levels (objects 0 and 1), each with companions - 1 objects of its own (from index 2 on),
// in a packer written once in a temporary folder removed at exit.
std::vector<PackerEntry> SwitchEntries(u32 companions) {
  std::vector<ConstructObject> objects;
  for (u32 i = 0; i < 2 * companions; ++i) objects.push_back({513, i, 0});
  std::vector<PackerEntry> entries = ConstructionEntries(objects);
  const std::string body = "var shown = 0;\nfunction OnStart() { return 1; }\nfunction OnShow() { shown = shown + 1; return 1; }\n";
  const auto add = [&entries](u32 index, const ObjectDescription& object, const std::string& script) {
    entries.push_back({ObjectFileName(index, ".raw"), WriteObjectFile(object)});
    entries.push_back({ObjectFileName(index, ".obj.3dx"), BuildMesh3dx(MakeItemMesh(object))});
    entries.push_back({ObjectFileName(index, ".col.3dx"), BuildMesh3dx(MakeItemMesh(object))});
    entries.push_back({ObjectFileName(index, ".0.script"), BytesOf(script)});
  };
  for (u32 i = 0; i < 2; ++i) {
    std::string names;
    for (u32 k = 1; k < companions; ++k) {
      if (k > 1) names += ',';
      names += CompanionName(i, k);
    }
    const std::string dependencies = names.empty() ? "" : "function OnDepedencies() { setObjectDependencies(\"" + names + "\"); return 1; }\n";
    add(i, Level("level_" + std::to_string(i), kItems, kLevelSize), body + dependencies);
    for (u32 k = 1; k < companions; ++k) add(2 + i * (companions - 1) + k - 1, Level(CompanionName(i, k), 1, kCompanionSize), body);
  }
  return entries;
}

void BM_SwitchLevelReleasingTheOther(benchmark::State& state) {
  const u32 companions = static_cast<u32>(state.range(0));
  const TempPacker packer(SwitchEntries(companions));
  CSeekwellWorld world;
  C3DMath math;
  CSharedInfos* s = world.m_pSharedInfos;
  world.m_p3DMath = s->m_p3DMath = &math;
  s->m_nVirtualWidth = 1024;
  s->m_nVirtualHeight = 768;
  auto* engine = new C3DEngineNULL(s);
  world.m_p3DEngine = engine;
  engine->Load(nullptr);
  CCommandManager commands(s);
  CScriptManager scripts(s);
  CChaptersManager chapters(s);
  CObjectsManager objects(s);
  CSharedInfosEx* ex = s->m_pSharedInfosEx;
  UtilsStrCopyW(ex->m_szRawFolder, UTILS_PATH_MAX, UtilsUtf8ToUtf16(kRawFolder).c_str());
  ex->m_pGameServices = &world;
  ex->m_pCommandManager = &commands;
  ex->m_pScriptManager = &scripts;
  UtilsStrCopyA(world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA), "Seekwell");
  world.m_nAppFlags = 0x42422;
  world.m_pChaptersManager = &chapters;
  world.m_pObjectsManager = &objects;
  bool ok = OpenResPacker(&s->m_packer, packer.Path().c_str(), 0) >= 0 && LoadResPackerDichotomy(&s->m_packer, nullptr) >= 0;
  s->m_pfnOpenPacked = OpenResPackerEntry;
  ok = ok && scripts.Load() >= 0 && world.LoadRelease() >= 0;
  if (!ok) state.SkipWithError("the construction did not load");
  // Room for one level: entering one releases the other.
  objects.m_nMemoryBudget = kLevelSize + (companions - 1) * kCompanionSize;
  u32 level = 0;
  for (auto _ : state) {
    if (!ok) break;
    if (objects.OpenLevel(level, 0, nullptr) < 0 || objects.SwitchLevel(static_cast<i32>(level), 0, 1) < 0) {
      state.SkipWithError("the switch failed");
      break;
    }
    if (objects.m_nLoadedCount != companions) state.SkipWithError("both levels stayed loaded");
    level ^= 1;
  }
  world.m_pChaptersManager = nullptr;
  world.m_pObjectsManager = nullptr;
  objects.Release();
  chapters.Release();
  scripts.Release();
  commands.Release();
  CloseResPacker(&s->m_packer);
  engine->Release();
  delete engine;
  world.m_p3DEngine = nullptr;
  world.m_p3DMath = s->m_p3DMath = nullptr;
}
BENCHMARK(BM_SwitchLevelReleasingTheOther)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
