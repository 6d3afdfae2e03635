/*
 * Drives the command table and the command lists against fake game services that count completions
 * and answer with a result the test chooses. Adding a command fills a table record and gives back
 * a handle with the record's index and serial. Completing goes from the handle to that record, and
 * reaches the services only while the two still match. A list stores such handles and completes
 * them through the same table, so a record freed or reused in between is passed over.
 */
#include <vector>

#include "Seekwell/ScriptWorldFixture.h"

namespace {

class Commands : public ScriptWorldFixture {
 protected:
  void SetUp() override {
    ScriptWorldFixture::SetUp();
    m_services.objects = {{"a"}, {"b"}};
  }
  // Adds a command of kind 3, the kind that the tests clear and invalidate by; the wait id doubles
  // as the handle's word.
  CommandHandle Add(u32 object, u32 subKind, u32 waitId) {
    CommandHandle handle{};
    EXPECT_EQ(m_commands.AddCommand(object, 3, subKind, waitId, waitId, 0, &handle), 0);
    return handle;
  }
};

TEST_F(Commands, CompletingTwiceCompletesOnce) {
  const CommandHandle handle = Add(0, 0, 7);
  EXPECT_EQ(m_commands.CompleteCommand(handle, 0, 0, 0), 0);
  EXPECT_EQ(m_commands.CompleteCommand(handle, 0, 0, 0), 0);
  EXPECT_EQ(m_services.completions, 1u);
}

TEST_F(Commands, StaleMismatchedAndFailingHandles) {
  const CommandHandle first = Add(0, 0, 1);
  Add(0, 0, 2);
  m_commands.ClearCommands(0, 3, 0, 2);  // frees record 1 only
  const CommandHandle other = Add(0, 1, 3);
  // The record is the same but the serial is now 3, not 2, which is how an old handle to record 1
  // is told from the new one.
  EXPECT_EQ(other.recordIndex, 1u) << "a free record is reused";
  EXPECT_EQ(m_commands.CompleteCommand(first, 1, 0, 0), 0) << "another sub-kind";
  EXPECT_EQ(m_services.completions, 0u);
  m_services.objects[0].completionAnswer = ERR_FAILED;
  EXPECT_EQ(m_commands.CompleteCommand(first, 0, 0, 0), ERR_FAILED);
  EXPECT_NE(m_commands.m_pRecords[first.recordIndex].serial, 0u) << "kept pending";
  m_services.objects[0].completionAnswer = 0;
  EXPECT_EQ(m_commands.CompleteCommand(first, 0, 0, 0), 0);
  CommandHandle stale = other;
  stale.serial += 100;
  EXPECT_EQ(m_commands.CompleteCommand(stale, 1, 0, 0), 0);
  // The refused attempt and the later success count; the stale handle, serial 103 against 3,
  // returns 0 without reaching the services.
  EXPECT_EQ(m_services.completions, 2u);
}

// However a record was freed, the next command takes the last free record but 0, as a scan of
// the whole table finds it, and a new record when there is none.
TEST_F(Commands, AddTakesTheLastFreeRecordHoweverItWasFreed) {
  std::vector<CommandHandle> handles;
  for (u32 i = 0; i < 40; ++i) handles.push_back(Add(0, 0, 100 + i));
  auto expectReuse = [&](const char* how) {
    // Asked before adding, as the add takes the record. 0 means none is free, so the new record's
    // index is then the old count.
    const u32 expected = m_commands.FindFreeRecord(0);
    const u32 records = m_commands.m_nRecords;
    const CommandHandle added = Add(0, 0, 1000);
    EXPECT_EQ(added.recordIndex, expected ? expected : records) << how;
    handles.push_back(added);
  };
  m_commands.FreeRecord(0);
  expectReuse("record 0 is not reused");
  m_commands.FreeRecord(7);
  m_commands.FreeRecord(30);
  expectReuse("the higher of two");
  expectReuse("then the lower");
  // Wait id 112 belongs to record 12, as the ids started at 100.
  m_commands.ClearCommands(0, 3, 0, 112);
  expectReuse("cleared");
  EXPECT_EQ(m_commands.CompleteCommand(handles[20], 0, 0, 0), 0);
  expectReuse("completed");
  Add(0, 0, 1);
  EXPECT_EQ(m_commands.CancelLastCommand(), 0);
  expectReuse("cancelled");
  m_commands.FreeRecord(m_commands.m_nRecords);
  expectReuse("an index beyond the table frees nothing");
  // Freed in the order 3, last, 10, so that neither the newest nor the oldest freed record is the
  // right answer: the last comes first, then 10, then 3.
  m_commands.FreeRecord(3);
  m_commands.FreeRecord(m_commands.m_nRecords - 1);
  m_commands.FreeRecord(10);
  expectReuse("the last record");
  expectReuse("below it");
  expectReuse("the lowest");
  expectReuse("none left");
}

TEST_F(Commands, PermanentCommandsStayAndSerialsWrap) {
  const CommandHandle permanent = Add(1, 1, COMMAND_PERMANENT);
  EXPECT_EQ(m_commands.CompleteCommand(permanent, 1, 0, 0), 0);
  EXPECT_EQ(m_commands.CompleteCommand(permanent, 1, 0, 0), 0);
  EXPECT_EQ(m_services.completions, 2u);
  m_commands.m_nNextSerial = 0xFFFFFFFF;
  EXPECT_EQ(Add(0, 0, 1).serial, 0xFFFFFFFFu);
  // The serial after 0xFFFFFFFF is 1, because 0 marks a free record.
  EXPECT_EQ(Add(0, 0, 1).serial, 1u);
  EXPECT_EQ(m_commands.CancelLastCommand(), 0);
  // Only one command can be taken back; the one added before it stays.
  EXPECT_EQ(m_commands.CancelLastCommand(), ERR_FAILED);
}

TEST_F(Commands, ListKeepsOnlyFailuresAndLaterHandles) {
  CCommandList list(m_shared.get());
  const CommandHandle a = Add(0, 0, 1), b = Add(1, 0, 2);
  EXPECT_EQ(list.Add(a), 0);
  // A handle already in the list is accepted but not stored again.
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(b), 0);
  EXPECT_EQ(list.m_nHandles, 2u);
  m_services.objects[1].completionAnswer = ERR_FAILED;
  EXPECT_EQ(list.CompleteAll(0, 0, 0), 0);
  ASSERT_EQ(list.m_nHandles, 1u);
  EXPECT_EQ(list.m_pHandles[0].recordIndex, b.recordIndex);
  // Object 1 still answers with a failure, so the handle would stay if the services were asked.
  list.InvalidateKind(3);
  EXPECT_EQ(list.CompleteAll(0, 0, 0), 0);
  EXPECT_EQ(list.m_nHandles, 0u) << "an invalidated handle leaves without effect";
  EXPECT_EQ(list.CompleteAll(0, 0, 0), 0);
}

// Completions that add to the list or release it while the list is being completed.
TEST_F(Commands, ListCompletionIsReentrant) {
  struct Reentrant : FakeServices {
    CCommandList* list = nullptr;
    CCommandManager* commands = nullptr;
    bool release = false;
    i32 OnCommandCompleted(u32, const CommandHandle&, u32, u32, u32) override {
      // Frees the handles while CompleteAll is still working through them, so the pass must not go
      // on using the old array.
      if (release) return list->Release();
      CommandHandle added{};
      commands->AddCommand(0, 3, 0, 9, 9, 0, &added);
      list->Add(added);
      return 0;
    }
  } services;
  services.objects = {{"a"}};
  m_ex->m_pGameServices = &services;
  CCommandList list(m_shared.get());
  services.list = &list;
  services.commands = &m_commands;
  list.Add(Add(0, 0, 1));
  EXPECT_EQ(list.CompleteAll(0, 0, 0), 0);
  // The first handle has left. Had the pass also taken the added one, each completion would add
  // another and it would not end.
  ASSERT_EQ(list.m_nHandles, 1u) << "the handle added during the pass waits for the next";
  services.release = true;
  EXPECT_EQ(list.CompleteAll(0, 0, 0), 0);
  EXPECT_EQ(list.m_nHandles, 0u);
}

}  // namespace
