// The objective functions of object scripts: each name becomes its key and the call goes to the
// world's objective manager; a name the world does not know, or a world without the manager,
// stops the script at the call.
#include <gtest/gtest.h>

#include "Managers/ChaptersManager.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptStatus.h"
#include "Managers/ObjectiveManager.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"

namespace {

class ObjectiveFunctions : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UsePacker(ObjectFiles(0, SimpleObject(1)));
    object = MakeObject(0);
    world.m_pObjectiveManager = &objectives;
  }
  void TearDown() override {
    world.m_pObjectiveManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }
  // Calls the function with the names as its arguments.
  i32 Call(i32 (CObjectsBase::*function)(ScriptHostCall*), const char* first, const char* second = "") {
    ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString(first), ScriptWordFromString(second)};
    ScriptHostCall call{};
    call.args = words;
    call.argCount = 2;
    return (object->*function)(&call);
  }

  CObjectiveManager objectives{s};
  CObjectsBase* object = nullptr;
};

TEST_F(ObjectiveFunctions, EmptyNamesReachTheManagerUnknownNamesStop) {
  EXPECT_EQ(Call(&CObjectsBase::startObjective, ""), SCRIPT_DONE);
  EXPECT_EQ(Call(&CObjectsBase::startSubObjective, "", ""), SCRIPT_DONE);
  EXPECT_EQ(Call(&CObjectsBase::stopSubObjective, "", ""), SCRIPT_DONE);
  EXPECT_EQ(Call(&CObjectsBase::putSubObjectiveToTop, "", ""), SCRIPT_DONE);
  EXPECT_EQ(Call(&CObjectsBase::putObjectiveToTop, ""), SCRIPT_DONE);
  EXPECT_EQ(Call(&CObjectsBase::stopObjective, ""), SCRIPT_DONE);
  ASSERT_EQ(objectives.GetObjectiveCount(), 1u);
  const ObjectiveRecord* record = objectives.GetObjective(0);
  EXPECT_EQ(record->m_nKey, OBJECTIVE_NO_TEXT);
  EXPECT_EQ(record->m_bDone, 1);
  ASSERT_NE(record->m_pSubObjectives, nullptr);
  EXPECT_EQ(record->m_pSubObjectives->GetCount(), 1u);

  const auto before = objectives.m_nSerialCounter;
  EXPECT_EQ(Call(&CObjectsBase::startObjective, "find the key"), ERR_FAILED);
  EXPECT_EQ(Call(&CObjectsBase::startSubObjective, "", "open the drawer"), ERR_FAILED);
  EXPECT_EQ(objectives.m_nSerialCounter, before);

  objectives.Release();
  EXPECT_EQ(Call(&CObjectsBase::putObjectiveToTop, ""), ERR_FAILED);  // the manager refuses: none
  world.m_pObjectiveManager = nullptr;
  EXPECT_EQ(Call(&CObjectsBase::startObjective, ""), ERR_FAILED);
}

// Entering a level of the first chapter afresh starts without objectives; other chapters keep them.
TEST_F(ObjectiveFunctions, FirstChapterStartsWithoutObjectives) {
  CChaptersManager chapters(s);
  chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(2, sizeof(ChapterRow)));
  ASSERT_NE(chapters.m_pChapters, nullptr);
  chapters.m_nChapterCount = 2;
  CObjectsManager manager(s);
  world.m_pChaptersManager = &chapters;
  world.m_pObjectsManager = &manager;
  ASSERT_EQ(objectives.StartObjective(5), 0);
  chapters.m_nCurrentChapter = 1;
  EXPECT_EQ(manager.ResetLevelManagers(), 0);
  EXPECT_EQ(objectives.GetCurrentObjective(), 5u);
  chapters.m_nCurrentChapter = 0;
  EXPECT_EQ(manager.ResetLevelManagers(), 0);
  EXPECT_EQ(objectives.GetObjectiveCount(), 0u);
  world.m_pObjectsManager = nullptr;
  world.m_pChaptersManager = nullptr;
}

}  // namespace
