// The item and label groups of the construction's group files, read through the world from its
// packer against the objects "hall" (lamp, rug, key) and "labels" (face, hand): every member
// resolved, every damaged file refused whole, a missing or foreign file a game without groups;
// and the halving search over the sorted index.
#include <algorithm>
#include <string>
#include <vector>

#include "Managers/Groups.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/GroupsWriter.h"
#include "Seekwell/ObjectsFixture.h"
#include "World/SeekwellWorld.h"

namespace {

// Builds group files in memory from descriptions and checks what the readers make of them. A
// description goes through WriteGroupFile into the packer, the world opens it under its signature,
// and LoadGroups or LoadLabels turns each "@object@item" text into an object and element index. A
// group's number is its place in the file; names are looked up through a separate index sorted by
// name. The search tests skip the packer and read the body straight from a memory stream, so they
// need no objects.
constexpr u32 kHeaderBytes = 15;  // u16 version, u32 length, "Seekwell" and its zero

// The sound file that the damage cases start from. In file order the groups are shelf, floor,
// empty, so the index sorted by name is 2, 1, 0. The last group has no members, which is allowed.
GroupFileDescription ItemGroups() {
  GroupFileDescription d;
  d.groups = {{"shelf", {"@hall@lamp", "@labels@hand"}}, {"floor", {"@hall@rug"}}, {"empty", {}}};
  return d;
}

// The first group names label item 1 and marker 0. The second gives neither, and both read back as
// GROUP_LABEL_NONE. Its members come from two objects, so a labels group is not tied to the labels
// object.
GroupFileDescription LabelGroups() {
  GroupFileDescription d;
  d.kind = GroupFileKind::Labels;
  d.groups = {{"portrait", {"@labels@face"}, 1, 0}, {"plain", {"@labels@hand", "@hall@key"}}};
  return d;
}

// Overwrites four bytes with the word, lowest byte first: 0x10000000 becomes 00 00 00 10. The
// bytes are taken by value, so the caller's file stays whole. The position is not checked and must
// leave room for four bytes.
Bytes Patched(Bytes bytes, u32 at, u32 word) {
  for (u32 i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(word >> (8 * i));
  return bytes;
}

class GroupFiles : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  // The packer has to hold the object files before the elements are read, and the elements have to
  // be read before the name index is built, since members are resolved by those names. The place
  // in the table gives the indices used below: hall is object 0 and labels object 1, key is
  // element 2 and hand element 1.
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {{"hall", {"lamp", "rug", "key"}},
                                                                                {"labels", {"face", "hand"}}};
    for (u32 i = 0; i < table.size(); ++i) {
      ObjectDescription desc = SimpleObject(static_cast<u32>(table[i].second.size()), table[i].first);
      for (u32 k = 0; k < desc.items.size(); ++k) desc.items[k].name = table[i].second[k];
      for (PackerEntry& file : ObjectFiles(i, desc)) m_files.push_back(std::move(file));
    }
    UsePacker(m_files);
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 2;
    for (u32 i = 0; i < 2; ++i) {
      CObjectsBase* object = MakeObject(i);
      ASSERT_EQ(ReadElementFile(object, i), 0);
      manager.m_ppObjects[i] = object;
    }
    ASSERT_EQ(manager.BuildNameIndex(), 0);
    manager.m_nLabelsObject = 1;
    world.m_pObjectsManager = &manager;
    // Construction files (the group files among them) from the packer, under this signature.
    world.m_nAppFlags = (world.m_nAppFlags & ~0xF000u) | 0x2000u;
    // The signature must equal the one in the group files, or the opener treats them as missing.
    // Its eight letters and zero are also part of the 15 header bytes.
    UtilsStrCopyA(world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA), "Seekwell");
  }
  // The object pointers are taken out of the manager before its Release so that it cannot release
  // objects belonging to the base fixture, whose TearDown runs last.
  void TearDown() override {
    for (u32 i = 0; i < manager.m_nObjectCount; ++i) manager.m_ppObjects[i] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // The packer holds this group file (none when empty) beside the object files.
  void UseGroupFile(const wchar* name, const Bytes& bytes) {
    // Starting from a copy of the object files drops the group file of an earlier call. The error
    // text is cleared so that a message seen later comes from the load that follows.
    std::vector<PackerEntry> files = m_files;
    if (!bytes.empty()) files.push_back({UtilsUtf16ToUtf8(name), bytes});
    UsePacker(std::move(files));
    s->m_szLastError[0] = 0;
  }

  std::vector<PackerEntry> m_files;
  CObjectsManager manager{world.m_pSharedInfos};
};

TEST_F(GroupFiles, ItemGroupsResolveEveryMember) {
  UseGroupFile(ITEMS_GROUPS_FILE, WriteGroupFile(ItemGroups()));
  CGroups groups(s);
  ASSERT_EQ(groups.LoadGroups(), 0);
  EXPECT_EQ(groups.m_bLoaded, 1);
  ASSERT_EQ(groups.m_nGroupCount, 3u);
  EXPECT_STREQ(groups.m_pGroups[0].m_szName, "shelf");
  ASSERT_EQ(groups.m_pGroups[0].m_nMemberCount, 2u);
  // "@labels@hand" resolves to object 1, element 1. The skip flag and the extra pointer do not
  // come from this file and start out empty.
  const GroupMember& hand = groups.m_pGroups[0].m_pMembers[1];
  EXPECT_EQ(hand.m_nObject, 1u);
  EXPECT_EQ(hand.m_nElement, 1u);
  EXPECT_EQ(hand.m_bSkip, 0);
  EXPECT_EQ(hand.m_pExtra, nullptr);
  EXPECT_EQ(groups.m_pGroups[1].m_pMembers[0].m_nElement, 1u);
  EXPECT_EQ(groups.m_pGroups[2].m_nMemberCount, 0u);
  EXPECT_EQ(groups.FindGroup("floor"), 1);
  EXPECT_EQ(groups.FindGroup("empty"), 2);
  EXPECT_EQ(groups.FindGroup("Floor"), -1);
  EXPECT_EQ(groups.Release(), 0);
  EXPECT_EQ(groups.m_nGroupCount, 0u);
  EXPECT_EQ(groups.m_pSortedIndex, nullptr);
}

// No file, another signature and an older raw version all count as loaded with no groups and
// return 0. A damaged file differs in both: it returns an error and stays unloaded.
TEST_F(GroupFiles, AMissingOrForeignFileIsAGameWithoutGroups) {
  GroupFileDescription other = ItemGroups();
  other.signature = "Another";
  GroupFileDescription older = ItemGroups();
  older.rawVersion = 19;
  for (const Bytes& bytes : {Bytes(), WriteGroupFile(other), WriteGroupFile(older)}) {
    SCOPED_TRACE(bytes.size());
    UseGroupFile(ITEMS_GROUPS_FILE, bytes);
    CGroups groups(s);
    EXPECT_EQ(groups.LoadGroups(), 0);
    EXPECT_EQ(groups.m_bLoaded, 1);
    EXPECT_EQ(groups.m_nGroupCount, 0u);
    EXPECT_EQ(groups.FindGroup("shelf"), -1);
  }
}

TEST_F(GroupFiles, DamagedFilesAreRefusedWhole) {
  const Bytes good = WriteGroupFile(ItemGroups());
  // Each case changes a fresh description and has it written anew, so lengths and counts still fit
  // and the one change is the only damage.
  auto with = [](auto change) {
    GroupFileDescription d = ItemGroups();
    change(d);
    return WriteGroupFile(d);
  };
  struct Case {
    const char* what;
    Bytes bytes;
    i32 result;
  };
  // The two patched positions follow the layout. The group count comes after the header and the
  // second version word, at 15 + 4 = 19. The first group's member count comes after both words,
  // the name length and the five letters of "shelf", at 15 + 8 + 4 + 5 = 32. Among the sorted
  // indices, 3 is past the three groups, and 0, 1, 2 would put shelf before floor.
  const Case cases[] = {
      {"one member names no item", with([](auto& d) { d.groups[1].members.push_back("@hall@chair"); }), ERR_FAILED},
      {"one member names no object", with([](auto& d) { d.groups[0].members[0] = "@attic@lamp"; }), ERR_FAILED},
      {"one member without its second @", with([](auto& d) { d.groups[0].members[1] = "@hall"; }), ERR_FAILED},
      {"one member empty", with([](auto& d) { d.groups[0].members[1] = ""; }), ERR_FAILED},
      {"second version word", with([](auto& d) { d.version = 21; }), ERR_FAILED},
      {"cut short", Bytes(good.begin(), good.end() - 2), ERR_FAILED},
      {"name over 4096 bytes", with([](auto& d) { d.groups[1].name = std::string(4097, 'n'); }), ERR_INVALID_DATA},
      {"member over 4096 bytes", with([](auto& d) { d.groups[1].members[0] = "@hall@" + std::string(4090, 'r'); }),
       ERR_INVALID_DATA},
      {"sorted index past the groups", with([](auto& d) { d.sortedIndex = std::vector<u32>{2, 1, 3}; }),
       ERR_INVALID_DATA},
      {"sorted index out of order", with([](auto& d) { d.sortedIndex = std::vector<u32>{0, 1, 2}; }),
       ERR_INVALID_DATA},
      {"sorted index naming a group twice", with([](auto& d) { d.sortedIndex = std::vector<u32>{2, 2, 1}; }),
       ERR_INVALID_DATA},
      {"group count the file cannot hold", Patched(good, kHeaderBytes + 4, 0x10000000), ERR_INVALID_DATA},
      {"member count the file cannot hold", Patched(good, kHeaderBytes + 8 + 4 + 5, 0x10000000), ERR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseGroupFile(ITEMS_GROUPS_FILE, c.bytes);
    CGroups groups(s);
    EXPECT_EQ(groups.LoadGroups(), c.result);
    // Nothing of a refused file is kept, even when the groups before the damage were sound, and
    // the same message is left for either result code.
    EXPECT_EQ(groups.m_bLoaded, 0);
    EXPECT_EQ(groups.m_nGroupCount, 0u);
    EXPECT_EQ(groups.m_pGroups, nullptr);
    EXPECT_EQ(groups.m_pSortedIndex, nullptr);
    EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), "Invalid construction,\na new construction must be made");
  }
}

TEST_F(GroupFiles, LabelItemsAreItemsOfTheLabelsObject) {
  struct Case {
    u32 labelsObject;
    u32 labelItem;
    i32 result;
  };
  // The labels object has two items, so 1 is the last valid label item and 2 is one too many. With
  // no labels object even item 0 is refused, while a group without a label item still loads.
  const Case cases[] = {{1, 1, 0},
                        {1, GROUP_LABEL_NONE, 0},
                        {1, 2, ERR_INVALID_DATA},
                        {OBJECT_NONE, GROUP_LABEL_NONE, 0},
                        {OBJECT_NONE, 0, ERR_INVALID_DATA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labelItem);
    manager.m_nLabelsObject = c.labelsObject;
    GroupFileDescription d = LabelGroups();
    d.groups[0].labelItem = c.labelItem;
    UseGroupFile(LABELS_GROUPS_FILE, WriteGroupFile(d));
    CLabels labels(s);
    EXPECT_EQ(labels.LoadLabels(), c.result);
    if (c.result < 0) {
      EXPECT_EQ(labels.m_nGroupCount, 0u);
      continue;
    }
    ASSERT_EQ(labels.m_nGroupCount, 2u);
    EXPECT_EQ(labels.m_pGroups[0].m_nLabelItem, c.labelItem);
    EXPECT_EQ(labels.m_pGroups[0].m_nLabelMarker, 0u);
    EXPECT_EQ(labels.m_pGroups[1].m_nLabelItem, GROUP_LABEL_NONE);
    EXPECT_EQ(labels.m_pGroups[1].m_nLabelMarker, GROUP_LABEL_NONE);
    // The second member is "@hall@key", the third item of object 0.
    EXPECT_EQ(labels.m_pGroups[1].m_pMembers[1].m_nObject, 0u);
    EXPECT_EQ(labels.m_pGroups[1].m_pMembers[1].m_nElement, 2u);
    EXPECT_EQ(labels.FindLabel("portrait"), 0);
    EXPECT_EQ(labels.FindGroup("plain"), 1);
  }
  // A labels file is no items file: the items reader takes its label words for counts.
  UseGroupFile(ITEMS_GROUPS_FILE, WriteGroupFile(LabelGroups()));
  CGroups groups(s);
  EXPECT_LT(groups.LoadGroups(), 0);
}

// Groups of these names, without members, read from the file's body.
void ReadNames(const std::vector<std::string>& names, CGroups* groups) {
  GroupFileDescription d;
  for (const std::string& name : names) d.groups.push_back({name, {}});
  const Bytes bytes = WriteGroupFile(d);
  // ReadGroups expects the stream to stand at the body, so the header is skipped by address and
  // left out of the length. The stream reads from the local bytes, which must live until the call
  // returns.
  CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<u8*>(bytes.data()) + kHeaderBytes,
                            static_cast<u32>(bytes.size() - kHeaderBytes), nullptr);
  stream.Open();
  EXPECT_EQ(groups->ReadGroups(&stream, nullptr), 0);
}

TEST(GroupSearch, HalvingSearchFindsEveryNameAndNoOther) {
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  {
    CGroups abc(s);
    ReadNames({"a", "b", "c"}, &abc);
    EXPECT_EQ(abc.FindGroup("c"), 2);
    EXPECT_EQ(abc.FindGroup("bb"), -1);
    EXPECT_EQ(abc.FindGroup("A"), -1);
    EXPECT_EQ(abc.FindGroup(""), -1);
    // The length limits the comparison to the first letter, so "cc" is looked up as "c".
    EXPECT_EQ(abc.FindGroup("cc", 1), 2);  // a token of a list, not terminated
  }
  {
    CGroups none(s);
    ReadNames({}, &none);
    // With no groups the arrays stay null, so the search has to stop before it touches them.
    EXPECT_EQ(none.m_pGroups, nullptr);
    EXPECT_EQ(none.m_pSortedIndex, nullptr);
    EXPECT_EQ(none.FindGroup("a"), -1);
  }
  // Every size up to 12, names given out of order: each is found, the names between them not.
  const std::vector<std::string> pool = {"kitchen", "Attic", "b", "\xE9t\xE9", "a", "hall", "zz",
                                         "ab",      "door",  "0", "key",          "m"};
  // Growing the list one name at a time gives the halving both odd and even ranges. The names mix
  // capitals, a digit and bytes above 0x7F, so the search must order bytes the same way as the
  // writer that sorted the index.
  for (u32 count = 1; count <= pool.size(); ++count) {
    SCOPED_TRACE(count);
    const std::vector<std::string> names(pool.begin(), pool.begin() + count);
    CGroups groups(s);
    ReadNames(names, &groups);
    for (u32 i = 0; i < count; ++i) {
      // The result is the place in the file and not the rank in the sorted index.
      EXPECT_EQ(groups.FindGroup(names[i].c_str()), static_cast<i32>(i)) << names[i];
      // A name with "~" added or its last letter removed sorts close to the real one, which is
      // where an error of one step in the halving would show.
      for (const std::string& absent : {names[i] + "~", names[i].substr(0, names[i].size() - 1)}) {
        // A shortened name can itself be in the list: "ab" without its last letter is "a".
        if (std::find(names.begin(), names.end(), absent) != names.end()) continue;
        EXPECT_EQ(groups.FindGroup(absent.c_str()), -1) << absent;
      }
    }
  }
}

}  // namespace
