// The script functions that act on whole objects, run from a real object script: level and
// chapter requests, the shown and locked flags, dependencies and the exported globals of
// another object's script.
#include <string>
#include <vector>

#include "Managers/CommandList.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptStatus.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Script/ScriptBaseKest.h"
#include "World/SeekwellWorld.h"

namespace {

// The hall calls the functions; the cellar is what they act on; the labels interface serves
// every level.
const char kHall[] =
    "export var n = 0; export var f = 0.0; export var t = \"\";\n"
    "function chapter(c) { _onChapterLoad(c); return 1; }\n"
    "function over() { _onGameOver(); return 1; }\n"
    "function goCellar() { onObjectLoad(\"nowhere,cellar\"); return 1; }\n"
    "function goSelf() { onObjectLoad(\"hall\"); return 1; }\n"
    "function goAndBack() { _onObjectLoad(\"cellar\"); return 1; }\n"
    "function deps(list) { setObjectDependencies(list); return 1; }\n"
    "function scripts(list) { setScriptDependencies(list); return 1; }\n"
    "function flags() { setObjectsHideAndLock(\"cellar,hall\"); setObjectsShow(\"cellar\"); return 1; }\n"
    "function globals() {\n"
    "  setObjectLong(\"cellar\", \"lit\", 5); setObjectFloat(\"cellar\", \"depth\", 2.5);\n"
    "  setObjectString(\"cellar\", \"note\", \"lit\");\n"
    "  n = getObjectLong(\"cellar\", \"lit\"); f = getObjectFloat(\"cellar\", \"depth\");\n"
    "  t = getObjectString(\"cellar\", \"note\");\n"
    "  return 1;\n"
    "}\n"
    "function hidden() { n = getObjectLong(\"cellar\", \"secret\"); return 1; }\n";
const char kCellar[] =
    "export var lit = 0; export var depth = 1.0; export var note = \"dark\"; export var declared = 0;\n"
    "var secret = 3;\n"
    "function OnDepedencies() { declared = declared + 1; return 1; }\n";

// Records the level changes asked for.
class RequestServices : public ObjectsTestServices {
 public:
  i32 RequestLevelChange(u32 index, u32 chapter, u8 resume) override {
    requests.push_back(std::to_string(static_cast<i32>(index)) + "/" + std::to_string(static_cast<i32>(chapter)) + "/" +
                       std::to_string(resume));
    return 0;
  }
  void SetWorldState(u32 state) override { worldState = static_cast<i32>(state); }
  i32 OnGameOver() override {
    requests.push_back("game over");
    return gameOver;
  }
  std::vector<std::string> requests;
  i32 gameOver = 0;
  i32 worldState = -1;
};

class FlowFunctions : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    ex->m_pGameServices = &requests;
    requests.chapters = 2;
    std::vector<PackerEntry> files;
    const char* names[] = {"hall", "cellar", "labels"};
    const char* scriptsOf[] = {kHall, kCellar, ""};
    for (u32 i = 0; i < 3; ++i) {
      for (PackerEntry& file : ObjectFiles(i, SimpleObject(1, names[i]), nullptr, {scriptsOf[i]})) files.push_back(file);
    }
    UsePacker(std::move(files));
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 3;
    const u32 types[] = {kTestLevelType, kTestLevelType, 258};
    for (u32 i = 0; i < 3; ++i) {
      CObjectsBase* object = MakeObject(i, types[i]);
      object->m_pTypeInfo = FindObjectType(types[i]);
      ASSERT_EQ(ReadElementFile(object, i), 0);
      manager.m_ppObjects[i] = object;
    }
    ASSERT_EQ(manager.BuildNameIndex(), 0);
    world.m_pObjectsManager = &manager;
    hall = manager.m_ppObjects[0];
    cellar = manager.m_ppObjects[1];
    ASSERT_EQ(hall->LoadReleaseScripts(0, 0), 0);
    hall->m_bScriptActive = 1;
  }
  void TearDown() override {
    for (u32 i = 0; i < manager.m_nObjectCount; ++i) manager.m_ppObjects[i] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  i32 Run(const char* function, const char* text = nullptr) {
    // The first word is the result's.
    ScriptWord words[2] = {0, ScriptWordFromString(text ? text : "")};
    return hall->CallScriptFunction(function, 0x0FFFFFDF, 0, text ? words : nullptr, text ? ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_STRING) : 0);
  }
  i32 RunInt(const char* function, u32 value) {
    ScriptWord words[2] = {0, static_cast<ScriptWord>(value)};
    return hall->CallScriptFunction(function, 0x0FFFFFDF, 0, words, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG));
  }
  static u32 Long(CObjectsBase* object, const char* name) {
    u32 value = 0xDEAD;
    EXPECT_EQ(object->m_pScript->GetGlobalLong(name, &value), 0) << name;
    return value;
  }

  RequestServices requests;
  CObjectsManager manager{world.m_pSharedInfos};
  CObjectsBase* hall = nullptr;
  CObjectsBase* cellar = nullptr;
};

TEST_F(FlowFunctions, ChapterAndLevelRequests) {
  // Chapters count from 1, and 0 means the first too; the call waits for the change.
  struct Case {
    u32 chapter;
    bool refused;
    const char* request;
  } cases[] = {{0, false, "-1/0/0"}, {1, false, "-1/0/0"}, {2, false, "-1/1/0"}, {3, true, nullptr}, {0xFFFFFFFF, false, "-1/0/0"}};
  for (const Case& c : cases) {
    requests.requests.clear();
    const i32 result = RunInt("chapter", c.chapter);
    if (c.refused) {
      EXPECT_TRUE(ScriptFailed(result)) << c.chapter;
      EXPECT_TRUE(requests.requests.empty());
    } else {
      EXPECT_EQ(result, SCRIPT_SUSPEND) << c.chapter;
      EXPECT_EQ(requests.requests, std::vector<std::string>{c.request}) << c.chapter;
    }
  }

  // The game over waits for the change it asks for, unless it is refused.
  requests.requests.clear();
  EXPECT_EQ(Run("over"), SCRIPT_SUSPEND);
  requests.gameOver = ERR_FAILED;
  EXPECT_TRUE(ScriptFailed(Run("over")));
  EXPECT_EQ(requests.requests, (std::vector<std::string>{"game over", "game over"}));

  // The first known object of the list; the calling object itself is refused.
  requests.requests.clear();
  EXPECT_EQ(Run("goCellar"), 0);
  EXPECT_EQ(requests.requests, std::vector<std::string>{"1/-1/0"});
  EXPECT_TRUE(ScriptFailed(Run("goSelf")));
  EXPECT_EQ(requests.requests.size(), 1u);

  // The waiting form resumes when the hall is shown again: it waits among its loaded waiters.
  ASSERT_EQ(commands.Load(), 0);
  EXPECT_EQ(Run("goAndBack"), SCRIPT_SUSPEND);
  ASSERT_NE(hall->m_pLoadedWaiters, nullptr);
  EXPECT_EQ(hall->m_pLoadedWaiters->m_nHandles, 1u);
  EXPECT_EQ(requests.requests.size(), 2u);
}

// The game world passes a chapter change on with the level already requested.
TEST_F(FlowFunctions, TheWorldKeepsTheRequestedLevelOnAChapterChange) {
  manager.m_nRequestedLevel = 1;
  EXPECT_EQ(world.RequestLevelChange(0xFFFFFFFF, 1, 0), 0);
  EXPECT_EQ(manager.m_nRequestedLevel, 1);
  EXPECT_EQ(manager.m_nRequestedChapter, 1);
  EXPECT_EQ(requests.worldState, 6);
  EXPECT_EQ(world.RequestLevelChange(3, 0xFFFFFFFF, 0), ERR_FAILED);
  EXPECT_EQ(world.GetRequestedLevel(), 1);
  EXPECT_EQ(world.GetChapterCount(), 0u);  // no chapters manager in this world
}

TEST_F(FlowFunctions, ShownAndLockedFlags) {
  cellar->m_bShown = 0;
  cellar->m_bHidden = 0;
  hall->m_bShown = 1;
  hall->m_bHidden = 0;
  EXPECT_EQ(Run("flags"), 0);
  EXPECT_EQ(cellar->m_bShown, 1);
  EXPECT_EQ(cellar->m_bHidden, 1);
  EXPECT_EQ(hall->m_bShown, 0);
  EXPECT_EQ(hall->m_bHidden, 1);
}

TEST_F(FlowFunctions, DependenciesBringObjectsToLifeOnce) {
  // A starred name marks the dependency optional; its scripts load and declare their own.
  EXPECT_EQ(Run("deps", "*cellar,hall"), 0);
  EXPECT_EQ(cellar->m_bScriptActive, 1);
  EXPECT_EQ(cellar->m_nDependencyMark, 1u);
  EXPECT_EQ(Long(cellar, "declared"), 1u);
  // Already running: nothing again.
  EXPECT_EQ(Run("deps", "cellar"), 0);
  EXPECT_EQ(Long(cellar, "declared"), 1u);
  EXPECT_EQ(cellar->m_nDependencyMark, 1u);
  // An interface that serves every level cannot be taken over, nor its scripts loaded.
  EXPECT_TRUE(ScriptFailed(Run("deps", "labels")));
  EXPECT_EQ(manager.m_ppObjects[2]->m_bScriptActive, 0);
  EXPECT_TRUE(ScriptFailed(Run("scripts", "labels")));
}

TEST_F(FlowFunctions, ScriptDependenciesOnlyLoadTheScripts) {
  EXPECT_EQ(Run("scripts", "cellar"), 0);
  EXPECT_EQ(cellar->m_pScript->m_bLoaded, 1);
  EXPECT_EQ(cellar->m_bScriptActive, 0);
  EXPECT_EQ(Long(cellar, "declared"), 0u);
}

TEST_F(FlowFunctions, GlobalsOfAnotherScript) {
  // Without a loaded script the other object has no globals.
  EXPECT_TRUE(ScriptFailed(Run("globals")));
  ASSERT_EQ(cellar->LoadReleaseScripts(0, 0), 0);
  EXPECT_EQ(Run("globals"), 0);
  EXPECT_EQ(Long(hall, "n"), 5u);
  f32 depth = 0.0f;
  EXPECT_EQ(hall->m_pScript->GetGlobalFloat("f", &depth), 0);
  EXPECT_EQ(depth, 2.5f);
  const char* text = nullptr;
  EXPECT_EQ(hall->m_pScript->GetGlobalString("t", &text), 0);
  EXPECT_STREQ(text, "lit");
  // A variable the other script does not export.
  EXPECT_TRUE(ScriptFailed(Run("hidden")));
}

}  // namespace
