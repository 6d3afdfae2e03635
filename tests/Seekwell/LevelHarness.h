// The level harness: a level object of any class read from generated files, with named items
// (rectangle, position, click sound), in a headless game world that records what the level asks
// of the flashlight and the surround manager, with a recording mesh for the levels that draw
// their own geometry and a seeded random source. The services route completed commands to the
// levels and keep their scripts active, so "finished" and the other waits run end to end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Objects/Flashlight.h"
#include "Kest/ScriptStatus.h"
#include "Kest/ScriptHost.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsLevel.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Script/ScriptBaseKest.h"
#include "World/SeekwellWorld.h"
#include "Managers/SurroundManager.h"

// A flashlight that counts its frames (Reset is counted by the level, see RecordingLevel).
class RecordingFlashlight : public CFlashlight {
 public:
  using CFlashlight::CFlashlight;
  void Update() override { ++updates; }
  void Draw() override { ++draws; }
  u32 updates = 0, draws = 0;
};

// A surround manager that records the sounds asked for, as "operation:object:name".
class RecordingSurround : public CSurroundManager {
 public:
  using CSurroundManager::CSurroundManager;
  i32 PlayNullClickSound() override { return Record("null", 0, ""); }
  i32 PlayDefaultClickSound() override { return Record("default", 0, ""); }
  i32 PlayNegativeClickSound() override { return Record("negative", 0, ""); }
  i32 PlayAbuseClickSound() override { return Record("abuse", 0, ""); }
  i32 PlaySound(u32 object, const char* name) override { return Record("play", object, name); }
  i32 PlayItemClickSound(u32 object, u32 position) override {
    return Record("item", object, std::to_string(position).c_str());
  }
  i32 PlaySoundIndex(i32 sound) override { return Record("index", 0, std::to_string(sound).c_str()); }
  i32 Record(const char* operation, u32 object, const char* name) {
    calls.push_back(std::string(operation) + ":" + std::to_string(object) + ":" + (name ? name : ""));
    return 0;
  }
  std::vector<std::string> calls;
};

// A mesh that records the entries drawn and the colour each was drawn with.
class RecordingMesh : public C3DObject {
 public:
  using C3DObject::C3DObject;
  void RenderEntry(u32 entry) override { drawn.push_back({entry, m_nColor}); }
  struct Drawn {
    u32 entry;
    u32 color;
  };
  std::vector<Drawn> drawn;
};

// Any level class, with the flashlight resets counted.
template <class Level>
class RecordingLevel : public Level {
 public:
  RecordingLevel(CSharedInfos* shared, u32 index) : Level(shared, index, 0) {}
  void ResetFlashlight() override {
    ++flashlightResets;
    Level::ResetFlashlight();
  }
  u32 flashlightResets = 0;
};

// The services: levels' scripts are active, completed commands reach the level objects.
class LevelServices : public ObjectsTestServices {
 public:
  bool IsObjectScriptActive(u32) override { return true; }
  i32 OnCommandCompleted(u32 index, const CommandHandle& handle, u32 subKind, u32 a, u32 b) override {
    ++completions;
    for (CObjectsBase* object : *levels) {
      if (object->m_nIndex == index) return object->OnCommandCompleted(&handle, subKind, a, b);
    }
    return ERR_FAILED;
  }
  std::vector<CObjectsBase*>* levels = nullptr;
  u32 completions = 0;
};

// An item of a level: its name, its design rectangle (left, top, right, bottom, relative to its
// position), its position and its click sound.
struct LevelItem {
  std::string name;
  f32 left, top, right, bottom;
  f32 x = 0.0f, y = 0.0f;
  u32 clickSound = 0;
};

class LevelHarness : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UseDesignViews();
    levelServices.levels = &levelObjects;
    ex->m_pGameServices = &levelServices;
    world.m_pFlashlight = &flashlight;
    world.m_pSurroundManager = &surround;
    Seed(1234);
  }
  void TearDown() override {
    world.m_pFlashlight = nullptr;
    world.m_pSurroundManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  void Seed(u32 seed) { UtilsRandomSeed(s, seed); }

  static ObjectDescription Items(const std::vector<LevelItem>& items, const std::string& name = "level") {
    ObjectDescription object;
    object.name = name;
    object.chapters = {1};
    for (u32 i = 0; i < items.size(); ++i) {
      ObjectItemDesc item;
      item.name = items[i].name;
      item.drawIndex = i;
      item.width = items[i].right - items[i].left;
      item.height = items[i].bottom - items[i].top;
      item.design = {items[i].left, items[i].top, items[i].right, items[i].bottom};
      item.positions = {{items[i].x, items[i].y, 0.0f, ""}};
      item.rotations = {{0.0f, ""}};
      item.scales = {{1.0f, ""}};
      object.items.push_back(item);
    }
    object.positions = {{0.0f, 0.0f, 0.0f, ""}};
    return object;
  }

  // A level of class Level at object index `index`, from the items and the chapter 0 script
  // (none when empty): loaded and its element file read; started when it has a script.
  template <class Level>
  RecordingLevel<Level>* MakeLevel(u32 index, const std::vector<LevelItem>& items, const std::string& script = "") {
    std::vector<PackerEntry> files = ObjectFiles(index, Items(items), nullptr, {script});
    packed.insert(packed.end(), files.begin(), files.end());
    UsePacker(packed);
    auto level = std::make_unique<RecordingLevel<Level>>(s, index);
    RecordingLevel<Level>* raw = level.get();
    objects.push_back(std::move(level));
    levelObjects.push_back(raw);
    EXPECT_EQ(raw->Load(), 0);
    EXPECT_EQ(ReadElementFile(raw, index), 0);
    for (u32 i = 0; i < items.size() && i < raw->m_nElementCount; ++i) {
      raw->GetElement(i)->m_nClickSound = items[i].clickSound;
    }
    if (!script.empty()) {
      EXPECT_EQ(raw->LoadAndStart(0), 0);
    }
    return raw;
  }

  // The item's world matrix after the last frame.
  static const f32* WorldMatrix(CObjectsBase* level, u32 item) { return level->GetElement(item)->m_mFinal; }

  // One frame of the world as the level sees it: pending script resumes, then the level's
  // update and drawing. The entries drawn by the NULL device, in order.
  std::vector<u32> Frame(CObjectsBase* level) {
    scripts.Update();
    engine->BeginScene();
    level->Update();
    level->Draw();
    std::vector<u32> order;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) order.push_back(r.nEntry);
    return order;
  }

  // A script global of the level.
  static u32 Global(CObjectsBase* level, const char* name) {
    u32 value = 0xDEAD;
    EXPECT_EQ(level->m_pScript->GetGlobalLong(name, &value), 0);
    return value;
  }

  // A script function of the level called as its script would, with text arguments.
  static i32 Call(CObjectsBase* level, i32 (CObjectsBase::*function)(ScriptHostCall*),
                  const std::vector<const char*>& texts, u32 callRecord = 0) {
    return CallHostFunction(level, function, texts, callRecord);
  }

  RecordingFlashlight flashlight{world.m_pSharedInfos};
  RecordingSurround surround{world.m_pSharedInfos};
  LevelServices levelServices;
  std::vector<CObjectsBase*> levelObjects;
  std::vector<PackerEntry> packed;
};
