// Model memory across level switches: the least recently used models go first, within the
// memory budget and the cap on loaded levels, and a model that does not fit lowers the budget.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "World/GameServices.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kSceneLevel = 513;
constexpr u32 kListInterface = 267;

// An object whose model is only a size: loading counts it, releasing uncounts it and logs it.
class SizedObject : public CObjectsBase {
 public:
  SizedObject(CSharedInfos* s, CObjectsManager* objects, u32 index, u32 type, u32 size, std::vector<std::string>* log)
      : CObjectsBase(s, index, 0), m_objects(objects), m_log(log) {
    m_nType = type;
    m_pTypeInfo = FindObjectType(type);
    m_nMemorySize = size;
    const std::string name = "o" + std::to_string(index);
    m_szName = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(name.size() + 1)));
    std::memcpy(m_szName, name.c_str(), name.size() + 1);
  }
  ~SizedObject() override {
    UTILS_FREE(m_szName);
    m_szName = nullptr;
  }
  i32 LoadReleaseModel(u32) override {
    if (failures) {
      --failures;
      m_pSharedInfos->m_nLastError = failure;
      m_log->push_back("fail " + std::string(m_szName));
      return ERR_FAILED;
    }
    m_bModelLoaded = 1;
    m_objects->OnObjectLoaded(this);
    return 0;
  }
  i32 ReleaseModel(bool) override {
    if (!m_bModelLoaded) return 0;
    m_bModelLoaded = 0;
    m_objects->OnObjectReleased(this);
    m_log->push_back("release " + std::string(m_szName));
    return 0;
  }
  i32 RunScriptEvent(u32 event) override {
    if (event == 1) ++starts;
    return event == 1 ? startResult : 0;
  }
  i32 LoadReleaseScripts(u32, u8) override { return 0; }
  i32 Resize() override { return 0; }

  u32 failures = 0;
  u32 failure = 0x80000009;
  u32 starts = 0;
  i32 startResult = 0;

 private:
  CObjectsManager* m_objects;
  std::vector<std::string>* m_log;
};

class ModelMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    s = m_world.m_pSharedInfos;
    s->m_pSharedInfosEx->m_pGameServices = &m_services;
    m_world.m_pObjectsManager = &m_objects;
  }
  void TearDown() override {
    m_world.m_pObjectsManager = nullptr;
    m_objects.Release();
  }
  // Objects of these types and sizes, put into the manager.
  void Install(const std::vector<std::pair<u32, u32>>& objects) {
    m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(static_cast<u32>(objects.size()), sizeof(void*)));
    m_objects.m_nObjectCount = static_cast<u32>(objects.size());
    for (u32 i = 0; i < objects.size(); ++i) {
      o.push_back(new SizedObject(s, &m_objects, i, objects[i].first, objects[i].second, &m_log));
      m_objects.m_ppObjects[i] = o.back();
    }
  }
  // Loads the models in this order: the first loaded ends least recently used.
  void LoadModels(const std::vector<u32>& order) {
    for (u32 i : order) ASSERT_EQ(o[i]->LoadReleaseModel(i), 0);
    m_log.clear();
  }
  // Makes object i the only running one and switches to it.
  i32 SwitchTo(u32 i, u8 startGame = 0) {
    for (SizedObject* object : o) object->m_bScriptActive = 0;
    o[i]->m_bScriptActive = 1;
    return m_objects.SwitchLevel(static_cast<i32>(i), startGame, 0);
  }

  CSeekwellWorld m_world;
  CSharedInfos* s = nullptr;
  CGameServices m_services;
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  std::vector<SizedObject*> o;
  std::vector<std::string> m_log;
};

TEST_F(ModelMemory, BudgetTargetsReleaseTheLeastRecentlyUsedFirst) {
  struct Case {
    const char* what;
    u32 budget;
    u32 pending;
    u8 startGame;
    std::vector<std::string> log;
  } cases[] = {
      // 800 loaded, 200 more would pass 900: down to 700.
      {"room under the budget", 900, 200, 0, {"release o0"}},
      {"fits already", 1000, 200, 0, {}},
      // A pending model larger than the budget leaves no room: every idle model goes.
      {"pending beyond the budget", 900, 1000, 0, {"release o0", "release o1", "release o2"}},
      {"a game starts", 0xFFFFFFFF, 200, 1, {"release o0", "release o1", "release o2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    o.clear();
    m_objects.Release();
    Install({{kSceneLevel, 200}, {kSceneLevel, 300}, {kListInterface, 300}, {kSceneLevel, c.pending}});
    LoadModels({0, 1, 2});
    m_objects.m_nMemoryBudget = c.budget;
    ASSERT_EQ(SwitchTo(3, c.startGame), 0);
    std::vector<std::string> expected = c.log;
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(o[3]->m_bModelLoaded, 1);
  }
}

TEST_F(ModelMemory, NoMoreThanSixLevelsStayLoaded) {
  Install({{kSceneLevel, 1}, {kSceneLevel, 1}, {kSceneLevel, 1}, {kSceneLevel, 1}, {kSceneLevel, 1}, {kSceneLevel, 1}, {kListInterface, 1}, {kSceneLevel, 1},
           {kSceneLevel, 1}});
  // Seven levels and an interface loaded, o6 (the interface) least recently used.
  LoadModels({6, 1, 0, 2, 3, 4, 5, 7});
  ASSERT_EQ(SwitchTo(8), 0);
  // Every idle model met counts, a level or not, until six levels are left.
  EXPECT_EQ(m_log, (std::vector<std::string>{"release o6", "release o1"}));
  EXPECT_EQ(m_objects.m_nLoadedLevels, 7u);  // six kept, then the new one
}

TEST_F(ModelMemory, AModelThatDoesNotFitLowersTheBudget) {
  Install({{kSceneLevel, 300}, {kSceneLevel, 300}, {kSceneLevel, 100}});
  LoadModels({0, 1});
  o[2]->failures = 1;
  // No budget, 600 loaded: the budget becomes 400, and 400 - 100 is the room to make.
  ASSERT_EQ(SwitchTo(2), 0);
  EXPECT_EQ(m_objects.m_nMemoryBudget, 400u);
  EXPECT_EQ(m_log, (std::vector<std::string>{"fail o2", "release o0"}));
  EXPECT_EQ(m_objects.m_nLoadedSize, 400u);

  // A budget of 1 goes to 0, and the next failure ends the switch.
  m_objects.m_nMemoryBudget = 1;
  ASSERT_EQ(o[2]->ReleaseModel(false), 0);
  o[2]->failures = 2;
  EXPECT_EQ(SwitchTo(2), ERR_FAILED);
  EXPECT_EQ(m_objects.m_nMemoryBudget, 0u);

  // Any other failure ends it at once.
  m_objects.m_nMemoryBudget = 0xFFFFFFFF;
  o[2]->failures = 1;
  o[2]->failure = 0x80000001;
  EXPECT_EQ(SwitchTo(2), ERR_FAILED);
  EXPECT_EQ(m_objects.m_nMemoryBudget, 0xFFFFFFFFu);
}

TEST_F(ModelMemory, OptionalDependenciesGoWithoutTheirModelAndGoFirst) {
  Install({{kSceneLevel, 500}, {kListInterface, 300}, {kListInterface, 100}});
  // An optional dependency that cannot load does not stop the switch.
  o[1]->failures = 1;
  o[1]->m_nDependencyMark = 1;
  o[0]->m_bScriptActive = o[1]->m_bScriptActive = 1;
  ASSERT_EQ(m_objects.SwitchLevel(0, 0, 0), 0);
  EXPECT_EQ(o[1]->m_bModelLoaded, 0);
  EXPECT_EQ(o[1]->m_bShown, 1);

  // Loaded and running, it is the first running model to go when idle ones are not enough.
  ASSERT_EQ(o[1]->LoadReleaseModel(1), 0);
  m_log.clear();
  m_objects.m_nMemoryBudget = 850;
  o[2]->m_bScriptActive = 1;
  ASSERT_EQ(m_objects.SwitchLevel(0, 0, 0), 0);
  EXPECT_EQ(m_log, (std::vector<std::string>{"release o1"}));
  EXPECT_EQ(o[2]->m_bModelLoaded, 1);
}

// A close-up that is not the focus waits for its model; the focus cannot.
TEST_F(ModelMemory, ACloseUpBeneathTheFocusMayWaitForItsModel) {
  Install({{kSceneLevel, 100}, {kSceneLevel, 100}});
  o[1]->m_bAlternateView = 1;
  o[1]->failures = 1;
  o[0]->m_bScriptActive = o[1]->m_bScriptActive = 1;
  ASSERT_EQ(m_objects.SwitchLevel(0, 0, 0), 0);
  EXPECT_EQ(o[1]->m_bModelLoaded, 0);
  o[1]->failures = 3;
  m_objects.m_nMemoryBudget = 0;
  EXPECT_EQ(m_objects.SwitchLevel(1, 0, 0), ERR_FAILED);
}

// A start that waits (a level waiting for its game's events) has started: the level is not
// started a second time when it is switched to again. A start that fails is tried again.
TEST_F(ModelMemory, AStartThatWaitsIsNotRunTwice) {
  Install({{kSceneLevel, 1}, {kSceneLevel, 1}});
  o[0]->startResult = SCRIPT_SUSPEND;
  o[1]->startResult = ERR_FAILED;
  for (u32 round = 0; round < 2; ++round) {
    for (u32 i = 0; i < 2; ++i) {
      ASSERT_EQ(o[i]->ReleaseModel(false), 0);
      for (SizedObject* object : o) object->m_bScriptActive = 0;
      o[i]->m_bScriptActive = 1;
      ASSERT_EQ(m_objects.SwitchLevel(static_cast<i32>(i), 0, 1), 0);
    }
  }
  EXPECT_EQ(o[0]->starts, 1u);
  EXPECT_EQ(o[0]->m_nRunState, 1u);
  EXPECT_EQ(o[1]->starts, 2u);
  EXPECT_EQ(o[1]->m_nRunState, 0u);
}

// An object loaded on demand (a popup or toolbox interface) starts unless its start fails; the
// caller goes on either way.
TEST_F(ModelMemory, AnObjectLoadedOnDemandStarts) {
  const std::pair<i32, u32> cases[] = {{0, 1}, {SCRIPT_SUSPEND, 1}, {ERR_FAILED, 0}};
  Install({{kListInterface, 1}});
  for (const auto& [start, runState] : cases) {
    o[0]->startResult = start;
    o[0]->m_nRunState = 0;
    EXPECT_EQ(m_objects.LoadObject(0, 0), 0) << start;
    EXPECT_EQ(o[0]->m_nRunState, runState) << start;
  }
  EXPECT_EQ(o[0]->starts, 3u);
  EXPECT_EQ(m_objects.LoadObject(1, 0), ERR_FAILED);
}

}  // namespace
