// A headless world in which game objects load: a managed world on the "NULL" renderer, the
// game's extension block with a command manager, a script manager and a double of the game
// services, and a packer (the object-file source) holding what each test puts in it. Objects
// are made with MakeObject; their files come from the generator (ObjectFiles).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Managers/CommandManager.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptManager.h"
#include "SeekData/MeshWriter.h"
#include "SeekData/ObjectWriter.h"
#include "SeekData/PackerWriter.h"
#include "World/SharedInfosEx.h"
#include "tools/TestFolder.h"

// The managed world's game operations, none of which the objects use.
class ObjectsTestWorld : public CManagedWorld {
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

// What the world answers the objects: chapters, the current level, and the model accounting.
class ObjectsTestServices : public CGameServices {
 public:
  u32 GetChapterCount() override { return chapters; }
  u32 GetCurrentChapter() override { return currentChapter; }
  bool IsCurrentLevel(u32 index) override { return static_cast<i32>(index) == currentLevel; }
  void OnObjectLoaded(CObjectsBase*) override { ++loaded; }
  void OnObjectReleased(CObjectsBase*) override { ++released; }

  u32 chapters = 1;
  u32 currentChapter = 0;
  i32 currentLevel = -1;
  u32 loaded = 0;
  u32 released = 0;
};

// A game object of a given type id, as the factory's classes set it.
class TestObject : public CObjectsBase {
 public:
  TestObject(CSharedInfos* shared, u32 index, u32 type) : CObjectsBase(shared, index, 0) { m_nType = type; }
};

// A small object: items named "item0".., each 100 x 50, one script for chapter 0.
inline ObjectDescription SimpleObject(u32 items, const std::string& name = "room") {
  ObjectDescription object;
  object.name = name;
  object.chapters = {1};
  for (u32 i = 0; i < items; ++i) {
    ObjectItemDesc item;
    item.name = "item" + std::to_string(i);
    item.drawIndex = i;
    item.width = 100.0f;
    item.height = 50.0f;
    item.positions = {{10.0f * static_cast<f32>(i), 0.0f, 0.0f, ""}};
    item.rotations = {{0.0f, ""}};
    item.scales = {{1.0f, ""}};
    object.items.push_back(item);
  }
  object.positions = {{0.0f, 0.0f, 0.0f, ""}};
  return object;
}

// One item of an object description: a w x h quad centred on (x, y), drawn at position `draw`.
inline ObjectItemDesc QuadItem(const std::string& name, f32 x, f32 y, f32 w, f32 h, u32 draw) {
  ObjectItemDesc item;
  item.name = name;
  item.drawIndex = draw;
  item.width = w;
  item.height = h;
  item.design = {-w * 0.5f, -h * 0.5f, w * 0.5f, h * 0.5f};
  item.positions = {{x, y, 0.0f, ""}};
  item.rotations = {{0.0f, ""}};
  item.scales = {{1.0f, ""}};
  return item;
}

constexpr u32 kTestLevelType = 513;      // exploration scene
constexpr u32 kTestInterfaceType = 257;  // main menu

// A script function of a game object called as a script would, with text arguments.
inline i32 CallHostFunction(CObjectsBase* object, i32 (CObjectsBase::*function)(ScriptHostCall*),
                            const std::vector<const char*>& texts, u32 callRecord = 0) {
  std::vector<ScriptWord> words;
  for (const char* text : texts) words.push_back(ScriptWordFromString(text));
  ScriptHostCall call{};
  call.callRecord = callRecord;
  call.args = words.data();
  call.argCount = static_cast<u32>(words.size());
  return (object->*function)(&call);
}

// World: the managed world the objects live in (a game world where a test needs its managers).
template <class World>
class ObjectsFixtureOf : public ::testing::Test {
 protected:
  static constexpr const char* kRawFolder = "_raw.full.Win32/";

  void SetUp() override {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    ASSERT_EQ(engine->Load(nullptr), 0);
    // Objects and textures from the packer.
    world.m_nAppFlags = (world.m_nAppFlags & ~0xFFu) | 0x22u;
    // A game world brings its own block; it gets it back in TearDown to free it.
    worldEx = s->m_pSharedInfosEx;
    s->m_pSharedInfosEx = ex.get();
    UtilsStrCopyW(ex->m_szRawFolder, UTILS_PATH_MAX, u"_raw.full.Win32/");
    ex->m_pGameServices = &services;
    ex->m_pCommandManager = &commands;
    ex->m_pScriptManager = &scripts;
    ResetEffectCycles(&ex->m_stormCycle, &ex->m_pulseCycle);
    UtilsRandomSeed(s, 1234);
  }

  // Identity scene, screen and interface views with unit scales: screen and design units agree.
  void UseDesignViews() {
    math.Identity(ex->m_mSceneView);
    math.Identity(ex->m_mScreenView);
    math.Identity(ex->m_mUiScale);
    for (u32 i = 0; i < 3; ++i) ex->m_vUiScale[i] = 1.0f;
    ex->m_xfFit[2] = ex->m_xfFit[3] = 1.0f;
  }

  void TearDown() override {
    for (auto& object : objects) object->Release();
    objects.clear();
    scripts.Release();
    commands.Release();
    CloseResPacker(&s->m_packer);
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = s->m_p3DMath = nullptr;
    s->m_pSharedInfosEx = worldEx;
  }

  // The packer of the given entries (names under kRawFolder are the object files) becomes the
  // world's, with a main script, and the script manager loads.
  void UsePacker(std::vector<PackerEntry> entries) {
    entries.push_back(Text(std::string(kRawFolder) + "_main.script", "function main() { }\n"));
    Bytes packer;
    ASSERT_TRUE(BuildPacker(std::move(entries), &packer));
    const std::string path = folder.Write("objects.pak", packer);
    CloseResPacker(&s->m_packer);
    ASSERT_EQ(OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(path).c_str(), 0), 0);
    s->m_pfnOpenPacked = OpenResPackerEntry;
    if (!scripts.GetMainScript()) {
      ASSERT_EQ(scripts.Load(), 0);
    }
  }

  static PackerEntry Text(const std::string& name, const std::string& text) {
    return {name, Bytes(text.begin(), text.end())};
  }
  static std::string FileName(u32 index, const char* suffix) {
    return std::string(kRawFolder) + "_object_" + std::to_string(index) + suffix;
  }
  // The element file, both meshes (one quad per item) and, when given, the modifier file and
  // the chapter scripts of object index.
  static std::vector<PackerEntry> ObjectFiles(u32 index, const ObjectDescription& object,
                                              const std::vector<ModifierSlots>* modifiers = nullptr,
                                              const std::vector<std::string>& scripts = {}) {
    std::vector<PackerEntry> files = {{FileName(index, ".raw"), WriteObjectFile(object)},
                                      {FileName(index, ".obj.3dx"), BuildMesh3dx(MakeItemMesh(object))},
                                      {FileName(index, ".col.3dx"), BuildMesh3dx(MakeItemMesh(object))}};
    if (modifiers) files.push_back({FileName(index, ".ani.raw"), BuildModifierFile(*modifiers)});
    for (u32 chapter = 0; chapter < scripts.size(); ++chapter) {
      if (scripts[chapter].empty()) continue;
      files.push_back(Text(FileName(index, ("." + std::to_string(chapter) + ".script").c_str()), scripts[chapter]));
    }
    return files;
  }

  // A loaded object (Load answered 0) of that index and type, released by the fixture.
  CObjectsBase* MakeObject(u32 index, u32 type = kTestLevelType) {
    objects.push_back(std::make_unique<TestObject>(s, index, type));
    CObjectsBase* object = objects.back().get();
    EXPECT_EQ(object->Load(), 0);
    return object;
  }
  // Reads object index's element file into the object.
  i32 ReadElementFile(CObjectsBase* object, u32 index) {
    const std::u16string name = UtilsUtf8ToUtf16(FileName(index, ".raw"));
    return object->LoadElementInfosFromRaw(name.c_str());
  }

  TestFolder folder;
  World world;
  CSharedInfosEx* worldEx = nullptr;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngineNULL* engine = nullptr;
  std::unique_ptr<CSharedInfosEx> ex = std::make_unique<CSharedInfosEx>();
  ObjectsTestServices services;
  CCommandManager commands{world.m_pSharedInfos};
  CScriptManager scripts{world.m_pSharedInfos};
  std::vector<std::unique_ptr<CObjectsBase>> objects;
};

using ObjectsFixture = ObjectsFixtureOf<ObjectsTestWorld>;
