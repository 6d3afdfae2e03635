// The game object base: construction, Load, Release, Update, the animation stops and the item
// effects.
#include "Managers/CommandList.h"
#include "Managers/EffectManager.h"
#include "Seekwell/ObjectsFixture.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Script/ScriptBaseKest.h"

namespace {

// Takes game objects through their life: each is constructed, loaded, given items, updated,
// stopped and released, with its fields and the managers it uses checked after each step. Tests
// that need items install the packer's files first, then make the object, then read its element
// file; only then does GetElement have rows to work on. The command table, script manager and
// world belong to the fixture and are shared by the objects of a test, so releasing one object
// must leave the entries of another as they were.
class ObjectsBaseTest : public ObjectsFixture {};

TEST_F(ObjectsBaseTest, ConstructionGivesEveryFieldItsInitialValue) {
  TestObject object(s, 5, kTestLevelType);
  EXPECT_EQ(object.m_pSharedInfos, s);
  EXPECT_EQ(object.m_nIndex, 5u);
  EXPECT_EQ(object.m_nConstructId, 0u);
  EXPECT_EQ(object.m_nMouseMode, 1u);
  EXPECT_EQ(object.m_bHidden, 1);
  // OR-ing the flags gives 0 only when all three are 0.
  EXPECT_EQ(object.m_bShown | object.m_bScriptActive | object.m_bModelLoaded, 0);
  EXPECT_EQ(object.m_nMinElementId, -1);
  EXPECT_EQ(object.m_nMaxElementId, -1);
  EXPECT_EQ(object.m_fAlpha, 1.0f);
  EXPECT_EQ(object.m_fBrightness, 1.0f);
  EXPECT_EQ(object.m_nPressedElement, -1);
  EXPECT_EQ(object.m_nTurnedElement, -1);
  EXPECT_EQ(object.m_nRunState, 0u);
  EXPECT_EQ(object.m_nLoadedChapter, -1);
  EXPECT_EQ(object.m_pMesh, nullptr);
  EXPECT_TRUE(object.m_listSounds.IsEmpty());
  // The unhandled operations of the table.
  EXPECT_EQ(object.OnTwoPointMove(0, 0, 1, 1), ERR_FAILED);
  EXPECT_EQ(object.OnTwoPointUp(0, 0, 0), ERR_FAILED);
  EXPECT_EQ(object.OnItemUsed(0), ERR_FAILED);
  EXPECT_EQ(object.OnWaitForEvent("finished", nullptr), ERR_FAILED);
  // Unlike the operations above, these two report success on a plain object.
  EXPECT_EQ(object.CheckParameters(), 0);
  EXPECT_EQ(object.Reserved(), 0);
}

TEST_F(ObjectsBaseTest, LoadMarksLevelsAndInterfacesAndBuildsTheObject) {
  // The packer holds no files here, so what the loop checks is built by Load without any object
  // data.
  UsePacker({});
  services.chapters = 4;
  struct Case {
    u32 type;
    u8 notInterface;
  };
  // In hex the types are 0x101, 0x104 and 0x10C against 0x201 and 0x20D; the flag is expected to
  // be 0 in the first group and 1 in the second.
  const Case cases[] = {{257, 0}, {260, 0}, {268, 0}, {513, 1}, {525, 1}};
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CObjectsBase* object = MakeObject(index++, c.type);
    EXPECT_EQ(object->m_bNotInterface, c.notInterface);
    ASSERT_NE(object->m_pTypeInfo, nullptr);
    EXPECT_EQ(object->m_pTypeInfo->m_nType, c.type);
    ASSERT_NE(object->m_pMesh, nullptr);
    ASSERT_NE(object->m_pCollisionMesh, nullptr);
    EXPECT_EQ(object->m_pMesh->m_nRenderFlags, 0x20C29u);
    EXPECT_EQ(object->m_pCollisionMesh->m_nRenderFlags, 0x24429u);
    ASSERT_NE(object->m_pScript, nullptr);
    EXPECT_EQ(object->m_pScript->m_nObjectIndex, object->m_nIndex);
    EXPECT_EQ(object->m_hLevelChange.kind, 1u);
    EXPECT_EQ(object->m_hScriptResume.kind, 3u);
    // Two commands of one object need different serials, because a handle is matched to its record
    // by serial.
    EXPECT_NE(object->m_hScriptResume.serial, object->m_hLevelChange.serial);
    // The array has one entry for each chapter that the services report, 4 here, which makes index
    // 3 the last valid one.
    ASSERT_EQ(object->m_nChapterScriptCount, 4u);
    EXPECT_EQ(object->m_pChapterScripts[3], 0);
    EXPECT_NE(object->m_pEffects, nullptr);
    // The unnamed base position, found as "default".
    ASSERT_EQ(object->m_nConstructPositionCount, 1u);
    EXPECT_EQ(object->m_pConstructPositions[0].m_szName, nullptr);
    // Adding doubles as a lookup: a name that is already there returns its row, here 0, and the
    // count stays at 1.
    EXPECT_EQ(object->AddConstructPosition("default"), 0u);
    EXPECT_EQ(object->m_nConstructPositionCount, 1u);
  }
  // Each object has its two permanent commands.
  EXPECT_EQ(commands.m_nRecords, 2u * std::size(cases));
}

TEST_F(ObjectsBaseTest, LoadTwiceMakesNothingTwice) {
  UsePacker({});
  CObjectsBase* object = MakeObject(0);
  // These are noted before the second Load; anything rebuilt would show as another pointer or a
  // higher entry count.
  C3DObject* mesh = object->m_pMesh;
  CScriptBaseKest* holder = object->m_pScript;
  const u32 entries = scripts.GetEntryCount();
  EXPECT_EQ(object->Load(), 0);
  EXPECT_EQ(object->m_pMesh, mesh);
  EXPECT_EQ(object->m_pScript, holder);
  EXPECT_EQ(scripts.GetEntryCount(), entries);
  EXPECT_EQ(commands.m_nRecords, 2u);
  EXPECT_EQ(object->m_nConstructPositionCount, 1u);
}

TEST_F(ObjectsBaseTest, LoadFailsWhenTheEngineCannotMakeTheMeshes) {
  world.m_p3DEngine = nullptr;
  // Made directly instead of through MakeObject, so that the result of the failing Load can be
  // checked here.
  TestObject object(s, 0, kTestLevelType);
  EXPECT_EQ(object.Load(), ERR_FAILED);
  // Release has to cope with an object whose Load stopped partway.
  EXPECT_EQ(object.Release(), 0);
  world.m_p3DEngine = engine;
}

TEST_F(ObjectsBaseTest, ReleaseFreesEverythingAndCanRunTwice) {
  // Items, a loaded model and an extra construct position are set up first, so that Release has
  // arrays to free and not just null pointers.
  UsePacker(ObjectFiles(0, SimpleObject(3)));
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  ASSERT_EQ(object->LoadReleaseModel(0), 0);
  object->AddConstructPosition("two words");
  // The second pass meets an object that is already empty: it must return 0 again and free nothing
  // a second time.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(object->m_pScript, nullptr);
    EXPECT_EQ(object->m_pMesh, nullptr);
    EXPECT_EQ(object->m_pCollisionMesh, nullptr);
    EXPECT_EQ(object->m_pEffects, nullptr);
    EXPECT_EQ(object->m_pElements, nullptr);
    EXPECT_EQ(object->m_szName, nullptr);
    EXPECT_EQ(object->m_pRects, nullptr);
    EXPECT_EQ(object->m_pConstructPositions, nullptr);
    EXPECT_EQ(object->m_pChapterScripts, nullptr);
    EXPECT_TRUE(object->m_listSounds.IsEmpty());
    // The counts go with their arrays: nothing can walk freed rows.
    EXPECT_EQ(object->m_nElementCount + object->m_nRectCount + object->m_nConstructPositionCount, 0u);
  }
}

TEST_F(ObjectsBaseTest, ReleaseFreesThePermanentCommandsOfTheObjectOnly) {
  UsePacker({});
  CObjectsBase* released = MakeObject(0);
  CObjectsBase* kept = MakeObject(1);
  // Copied before the release, which zeroes the handles in the object itself.
  const CommandHandle handles[] = {released->m_hLevelChange, released->m_hScriptResume};
  const CommandHandle others[] = {kept->m_hLevelChange, kept->m_hScriptResume};
  EXPECT_EQ(released->Release(), 0);
  EXPECT_EQ(released->Release(), 0);
  // Serial 0 marks a free record, while a live one carries the serial of its handle.
  for (const CommandHandle& handle : handles) EXPECT_EQ(commands.m_pRecords[handle.recordIndex].serial, 0u);
  for (const CommandHandle& handle : others) EXPECT_EQ(commands.m_pRecords[handle.recordIndex].serial, handle.serial);
  EXPECT_EQ(released->m_hLevelChange.serial | released->m_hScriptResume.serial, 0u);
  // Loaded again, the object makes its commands again.
  ASSERT_EQ(released->Load(), 0);
  for (const CommandHandle* handle : {&released->m_hLevelChange, &released->m_hScriptResume}) {
    ASSERT_NE(handle->serial, 0u);
    EXPECT_EQ(commands.m_pRecords[handle->recordIndex].serial, handle->serial);
  }
  // A record that holds another command by now is left to it.
  const CommandHandle stale = released->m_hLevelChange;
  // Freeing the record by hand lets the next AddCommand take the same slot under a new serial. The
  // object still holds the old handle, so its index matches but its serial does not.
  commands.FreeRecord(stale.recordIndex);
  CommandHandle other;
  ASSERT_EQ(commands.AddCommand(7, 3, 0, 5, 0, 0, &other), 0);
  // Without this reuse of the slot the check after Release would prove nothing.
  ASSERT_EQ(other.recordIndex, stale.recordIndex);
  EXPECT_EQ(released->Release(), 0);
  EXPECT_EQ(commands.m_pRecords[other.recordIndex].serial, other.serial);
  // Without a command manager the handles are only forgotten.
  ex->m_pCommandManager = nullptr;
  EXPECT_EQ(kept->Release(), 0);
  // The manager is put back before the records are read: they still carry their serials, although
  // the object has dropped its handles.
  ex->m_pCommandManager = &commands;
  EXPECT_EQ(kept->m_hLevelChange.serial | kept->m_hScriptResume.serial, 0u);
  for (const CommandHandle& handle : others) EXPECT_EQ(commands.m_pRecords[handle.recordIndex].serial, handle.serial);
}

TEST_F(ObjectsBaseTest, UpdateRunsOnRunOnce) {
  UsePacker({});
  CObjectsBase* level = MakeObject(0, kTestLevelType);
  // Only state 1 moves on: one Update takes it to 2, a second leaves it at 2, and 0 stays 0.
  level->m_nRunState = 1;
  level->Update();
  EXPECT_EQ(level->m_nRunState, 2u);
  level->Update();
  EXPECT_EQ(level->m_nRunState, 2u);
  level->m_nRunState = 0;
  level->Update();
  EXPECT_EQ(level->m_nRunState, 0u);
}

TEST_F(ObjectsBaseTest, StopsClearTheHandlesAndOffsetsTheyStop) {
  UsePacker(ObjectFiles(0, SimpleObject(1)));
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  ElementInfo* e = object->GetElement(0);
  // The handles are made-up numbers with no started movement behind them. A nonzero handle is what
  // makes a stop act, so each one is set together with the offset it guards.
  object->m_nMoveHandle = 3;
  object->m_vMoveOffset[1] = 5.0f;
  e->m_nFadeHandle = 1;
  e->m_nMoveHandle = 2;
  e->m_vMoveOffset[0] = 1.0f;
  e->m_nRotationHandle = 4;
  e->m_fRotationOffset = 0.5f;
  e->m_nScaleHandle = 6;
  e->m_fScaleOffset = 0.25f;
  object->StopObjectMove();
  object->StopElementFade(0);
  object->StopElementMove(0);
  object->StopElementRotation(0);
  object->StopElementScaling(0);
  EXPECT_EQ(object->m_nMoveHandle + e->m_nFadeHandle + e->m_nMoveHandle + e->m_nRotationHandle + e->m_nScaleHandle, 0u);
  EXPECT_EQ(object->m_vMoveOffset[1], 0.0f);
  EXPECT_EQ(e->m_vMoveOffset[0], 0.0f);
  EXPECT_EQ(e->m_fRotationOffset, 0.0f);
  EXPECT_EQ(e->m_fScaleOffset, 0.0f);
  // Without a handle an offset is left alone.
  e->m_fScaleOffset = 2.0f;
  // The first stop already zeroed the scale handle, so this call has nothing to stop and 2.0
  // survives.
  object->StopElementScaling(0);
  EXPECT_EQ(e->m_fScaleOffset, 2.0f);
}

TEST_F(ObjectsBaseTest, ItemEffects) {
  UsePacker(ObjectFiles(0, SimpleObject(2)));
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  CEffectManager* effects = object->m_pEffects;
  ElementInfo* e = object->GetElement(0);

  EXPECT_EQ(object->SetElementEffect(0, 4), 0);
  const u32 handle = e->m_nEffectHandle;
  EXPECT_NE(handle, 0u);
  EXPECT_NE(e->m_pEffectRecord, nullptr);
  EXPECT_EQ(effects->GetPulseCount(), 1u);
  // The same kind again changes nothing, not even the handle.
  EXPECT_EQ(object->SetElementEffect(0, 4), 0);
  EXPECT_EQ(e->m_nEffectHandle, handle);
  EXPECT_EQ(effects->GetEffectCount(), 1u);
  // Another kind replaces the effect; kind 0 removes it and adds none.
  EXPECT_EQ(object->SetElementEffect(0, 2), 0);
  EXPECT_EQ(effects->GetEffectCount(), 1u);
  // Kind 2 counts as an effect but not as a pulsing one: replacing kind 4 keeps the effect count
  // at 1 and takes the pulse count from 1 to 0.
  EXPECT_EQ(effects->GetPulseCount(), 0u);
  EXPECT_EQ(object->SetElementEffect(0, 0), 0);
  EXPECT_EQ(e->m_nEffectHandle, 0u);
  EXPECT_EQ(e->m_nEffectKind, 0u);
  EXPECT_EQ(effects->GetEffectCount(), 0u);

  // The shared pulse restarts only when the object has pulsing effects: it is the whole game's.
  object->SetElementEffect(0, 2);
  // The object has only a kind 2 effect at this point, so the call leaves the shared phase at 0.
  object->RestartEffectPulse();
  EXPECT_EQ(WorldPulseCycle(s)->nPhase, 0u);
  // A kind 4 effect on the other item gives the object a pulse. Update then moves the position but
  // not the phase, so the later step from 0 to 1 comes from RestartEffectPulse alone.
  object->SetElementEffect(1, 4);
  s->m_dFrameFactor = 3.0;
  object->Update();
  EXPECT_GT(WorldPulseCycle(s)->fPosition, 0.0f);
  EXPECT_EQ(WorldPulseCycle(s)->nPhase, 0u);
  object->RestartEffectPulse();
  EXPECT_EQ(WorldPulseCycle(s)->nPhase, 1u);
}

TEST_F(ObjectsBaseTest, ConstructPositionsAndTheElementIdRange) {
  UsePacker(ObjectFiles(0, SimpleObject(3)));
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  // A spaced name is stored with '_' and found again as given, so asking twice adds one row.
  const u32 row = object->AddConstructPosition("two words");
  EXPECT_STREQ(object->m_pConstructPositions[row].m_szName, "two_words");
  EXPECT_EQ(object->AddConstructPosition("two words"), row);
  EXPECT_EQ(object->AddConstructPosition("two_words"), row);
  EXPECT_EQ(object->m_nConstructPositionCount, row + 1);
  EXPECT_EQ(object->AddConstructPosition("default"), 0u) << "row 0 has no name";
  EXPECT_EQ(object->AddConstructPosition("Two words"), row + 1) << "case counts";
  // Item rows: none on an item out of range, -1 for an unknown name.
  EXPECT_EQ(object->FindElementConstructPosition(0, "default"), 0);
  EXPECT_EQ(object->FindElementConstructPosition(0, "nowhere"), -1);
  // With three items, 3 is the first index past the end. 0xFFFFFFFF would be -1 if compared as
  // signed, and must be refused as well.
  EXPECT_EQ(object->FindElementConstructPosition(3, "default"), -1);
  EXPECT_EQ(object->FindElementConstructPosition(0xFFFFFFFFu, "default"), -1);

  // No item has been given an id yet, so both ends of the range stay at -1.
  object->UpdateElementIdRange();
  EXPECT_EQ(object->m_nMinElementId, -1);
  EXPECT_EQ(object->m_nMaxElementId, -1);
  // The larger id goes to the earlier item, and item 1 gets none: the range is 4 to 12 whatever
  // the item order, and the item without an id does not widen it.
  object->GetElement(0)->m_nId = 12;
  object->GetElement(2)->m_nId = 4;
  object->UpdateElementIdRange();
  EXPECT_EQ(object->m_nMinElementId, 4);
  EXPECT_EQ(object->m_nMaxElementId, 12);
}

TEST_F(ObjectsBaseTest, WaiterArraysFollowTheItemCount) {
  // Two files are packed: file 0 with two items and file 1 with five, both read into the same
  // object below.
  UsePacker([] {
    std::vector<PackerEntry> files = ObjectsFixture::ObjectFiles(0, SimpleObject(2));
    files.push_back({ObjectsFixture::FileName(1, ".raw"), WriteObjectFile(SimpleObject(5))});
    return files;
  }());
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  CommandHandle handle{};
  // The list is put straight into the slot of item 1 and the test never deletes it; from here it
  // is the object's to dispose of.
  object->m_ppItemClickedWaiters[1] = new CCommandList(s);
  ASSERT_EQ(object->m_ppItemClickedWaiters[1]->Add(handle), 0);
  // A file of more items: arrays of the new size (no list reaches past them).
  ASSERT_EQ(ReadElementFile(object, 1), 0);
  EXPECT_EQ(object->m_nWaiterArrayCount, 5u);
  // Slot 1 is empty too: the list of the former item 1 is not carried over to the new item with
  // the same index.
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(object->m_ppItemClickedWaiters[i], nullptr);
}

}  // namespace
