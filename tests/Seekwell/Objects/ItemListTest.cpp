// Item lists and object lists, and the objects manager's lookups by name, by reference and by
// point, against a game world of three objects: "hall" (lamp, rug, key, "a@b"), "desk" (pen,
// key) and "Hall" (no items), with item groups of every shape.
#include <string>
#include <vector>

#include "Objects/ItemListIterator.h"
#include "Managers/Groups.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/GroupsWriter.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"

namespace {

// Groups by name; each member is {skip, object, element}.
class TestGroups : public CItemListGroups {
 public:
  i32 FindGroup(const char* name, u32 length) const override {
    for (u32 i = 0; i < names.size(); ++i) {
      if (names[i] == std::string(name, length)) return static_cast<i32>(i);
    }
    return -1;
  }
  u32 GetMemberCount(i32 group) const override { return static_cast<u32>(members[group].size()); }
  const GroupMember* GetMember(i32 group, u32 member) const override {
    return member < members[group].size() ? &members[group][member] : nullptr;
  }
  std::vector<std::string> names = {"pair", "some", "none", "empty", "bad"};
  std::vector<std::vector<GroupMember>> members = {
      {{0, nullptr, 0, 1}, {0, nullptr, 1, 0}},
      {{1, nullptr, 0, 0}, {0, nullptr, 1, 1}, {1, nullptr, 0, 2}},
      {{1, nullptr, 0, 0}, {1, nullptr, 1, 0}},
      {},
      {{0, nullptr, 7, 0}, {0, nullptr, 0, 99}, {0, nullptr, 0, 2}},
  };
};

// An object whose pick answers a fixed result and notes that it was asked.
class PickProbe : public CObjectsBase {
 public:
  PickProbe(CSharedInfos* shared, u32 index, i32 result, std::vector<u32>* asked)
      : CObjectsBase(shared, index, 0), m_result(result), m_asked(asked) {}
  i32 PickElement(f32, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    m_asked->push_back(m_nIndex);
    if (m_result >= 0) pick->m_nObject = m_nIndex;
    return m_result;
  }
  i32 m_result;
  std::vector<u32>* m_asked;
};

class ItemListTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"hall", {"lamp", "rug", "key", "a@b"}}, {"desk", {"pen", "key"}}, {"Hall", {}}};
    std::vector<PackerEntry> files;
    for (u32 i = 0; i < table.size(); ++i) {
      ObjectDescription desc = SimpleObject(static_cast<u32>(table[i].second.size()), table[i].first);
      for (u32 k = 0; k < desc.items.size(); ++k) desc.items[k].name = table[i].second[k];
      for (PackerEntry& file : ObjectFiles(i, desc)) files.push_back(std::move(file));
    }
    UsePacker(std::move(files));
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 3;
    for (u32 i = 0; i < 3; ++i) {
      CObjectsBase* object = MakeObject(i);
      ASSERT_EQ(ReadElementFile(object, i), 0);
      manager.m_ppObjects[i] = object;
    }
    ASSERT_EQ(manager.BuildNameIndex(), 0);
    world.m_pObjectsManager = &manager;
  }
  void TearDown() override {
    for (u32 i = 0; i < manager.m_nObjectCount; ++i) manager.m_ppObjects[i] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // "object:element" per item found, with ":*" for prefix 1, joined by spaces.
  std::string Walk(const char* text, u32 caller = 0, const CItemListGroups* withGroups = nullptr) {
    std::string found;
    ItemListIterator it;
    u32 steps = 0;
    for (ItemListBegin(&it, &manager, withGroups ? withGroups : &groups, text, caller); !it.m_bEnd && steps < 100;
         ItemListNext(&it), ++steps) {
      if (!found.empty()) found += ' ';
      found += std::to_string(it.m_nObject) + ":" + std::to_string(it.m_nElement) + (it.m_nPrefix ? ":*" : "");
    }
    return found;
  }

  CObjectsManager manager{world.m_pSharedInfos};
  TestGroups groups;
};

TEST_F(ItemListTest, ListsNameTheirItems) {
  const std::string all = "0:0 0:1 0:2 0:3";
  struct Case {
    const char* text;
    std::string items;
  } cases[] = {
      // Every item of the caller; nothing after the star is read.
      {"*", all},
      {"*,@desk@pen,rug", all},
      {"* rug", all},
      // Spaces after a comma are skipped, before it they belong to the name.
      {"rug, key", "0:1 0:2"},
      {"rug ,key", "0:2"},
      {" rug", ""},
      // Empty tokens name nothing.
      {"rug,,key,", "0:1 0:2"},
      {",rug", "0:1"},
      {",,", ""},
      {"", ""},
      {"*rug,key", "0:1:* 0:2"},
      {"lamp,nothing,pen,rug", "0:0 0:1"},
      // Objects by number (from 1), with three digits and the second '@'.
      {"@OBJ002@key", "1:1"},
      {"@OBJ001@a@b", "0:3"},
      {"@OBJ000@key", ""},
      {"@OBJ004@key", ""},
      {"@OBJ999@key", ""},
      {"@OBJ0x2@key", ""},
      {"@OBJ002", ""},
      {"@OBJ002@", ""},
      // Objects by name: exact bytes, the item name runs to the end of the token.
      {"@desk@pen,lamp", "1:0 0:0"},
      {"@nowhere@pen,lamp", "0:0"},
      {"@desk,rug", "0:1"},
      {"@@pen", ""},
      {"@hall@a@b", "0:3"},
      {"@Hall@lamp,@hall@lamp", "0:0"},
      {"*@desk@key", "1:1:*"},
      // Groups: members in order, skipped members left out, unknown groups skipped.
      {"@GP@pair,rug", "0:1 1:0 0:1"},
      {"*@GP@pair", "0:1:* 1:0:*"},
      {"@GP@some", "1:1"},
      {"@GP@none,rug", "0:1"},
      {"@GP@unknown,rug", "0:1"},
      {"@GP@bad", "0:2"},
      // An empty group ends the list.
      {"rug,@GP@empty,key", "0:1"},
      // A star met later in the list starts over on every item of the caller.
      {"rug,*", "0:1 " + all},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(Walk(text.data()), c.items) << c.text;
    EXPECT_EQ(text, c.text);
  }
  // The caller decides where plain names and the star look.
  EXPECT_EQ(Walk("key,lamp", 1), "1:1");
  EXPECT_EQ(Walk("*", 1), "1:0 1:1");
  EXPECT_EQ(Walk("*", 2), "");
  EXPECT_EQ(Walk("*", 9), "");
  // Without groups a group token names nothing; without the objects manager nothing is found.
  TestGroups none;
  none.names.clear();
  EXPECT_EQ(Walk("@GP@pair,rug", 0, &none), "0:1");
  ItemListIterator it;
  ItemListBegin(&it, &manager, nullptr, "@GP@pair,rug", 0);
  EXPECT_EQ(it.m_nElement, 1);
  ItemListNext(&it);
  EXPECT_EQ(it.m_bEnd, 1);
  ItemListBegin(&it, static_cast<CObjectsManager*>(nullptr), nullptr, "*", 0);
  EXPECT_EQ(it.m_bEnd, 1);
  ItemListBegin(&it, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(it.m_bEnd, 1);
  // The world's objects manager serves the lists of the game objects.
  ItemListBegin(&it, s, "key", 1);
  EXPECT_EQ(it.m_bEnd, 0);
  EXPECT_EQ(it.m_nObject, 1);
  EXPECT_EQ(it.m_nElement, 1);
}

// Script lists reach the world's item groups, read from a group file: "@GP@" names them.
TEST_F(ItemListTest, WorldListsWalkTheWorldsItemGroups) {
  GroupFileDescription file;
  file.groups = {{"tools", {"@desk@pen", "@hall@key"}}, {"rugs", {"@hall@rug"}}};
  const Bytes bytes = WriteGroupFile(file);
  constexpr u32 kHeaderBytes = 15;
  CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<u8*>(bytes.data()) + kHeaderBytes,
                            static_cast<u32>(bytes.size() - kHeaderBytes), nullptr);
  stream.Open();
  CGroups worldGroups(s);
  ASSERT_EQ(worldGroups.ReadGroups(&stream, &manager), 0);
  world.m_pGroups = &worldGroups;
  std::string found;
  ItemListIterator it;
  for (ItemListBegin(&it, s, "@GP@tools, lamp, @GP@rugs, @GP@none", 0); !it.m_bEnd; ItemListNext(&it)) {
    found += std::to_string(it.m_nObject) + ":" + std::to_string(it.m_nElement) + " ";
  }
  world.m_pGroups = nullptr;
  EXPECT_EQ(found, "1:0 0:2 0:0 0:1 ");
}

TEST_F(ItemListTest, ObjectListsNameObjects) {
  struct Case {
    const char* text;
    std::string objects;
  } cases[] = {
      {"hall, *desk,nowhere,Hall", "0 1:* 2"},
      {",,desk,", "1"},
      {"hall ,desk", "1"},
      {"", ""},
      {"*", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::string found;
    ObjectListIterator it;
    for (ObjectListBegin(&it, s, text.data(), 0); !it.m_bEnd; ObjectListNext(&it)) {
      if (!found.empty()) found += ' ';
      found += std::to_string(it.m_nObject) + (it.m_nPrefix ? ":*" : "");
    }
    EXPECT_EQ(found, c.objects) << c.text;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ItemListTest, TokensAndNames) {
  const char* cursor = "consumed, hidden,,none ,";
  std::vector<std::string> tokens;
  ListToken token;
  while (ItemListNextToken(&cursor, &token)) tokens.emplace_back(token.m_pText, token.m_nLength);
  EXPECT_EQ(tokens, (std::vector<std::string>{"consumed", "hidden", "none "}));
  cursor = nullptr;
  EXPECT_FALSE(ItemListNextToken(&cursor, &token));
  EXPECT_TRUE(ListTokenIs({"hidden,", 6}, "hidden"));
  EXPECT_FALSE(ListTokenIs({"hidden,", 6}, "hidde"));
  EXPECT_FALSE(ListTokenIs({"hidden,", 6}, "hiddens"));

  // By the element-name index made when the file was read, and by a walk without it; items of
  // one name answer the first of them.
  CObjectsBase* hall = manager.GetObject(0);
  ASSERT_NE(hall->m_pElementNameIndex, nullptr);
  EXPECT_EQ(std::vector<u32>(hall->m_pElementNameIndex, hall->m_pElementNameIndex + 4), (std::vector<u32>{3, 2, 0, 1}));
  const std::pair<const char*, i32> items[] = {{"lamp", 0}, {"a@b", 3}, {"rug", 1}, {"key", 2}, {"Lamp", -1},
                                               {"a", -1},   {"z", -1},   {"", -1},    {nullptr, -1}};
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1) hall->m_nElementNameCount = 0;
    if (pass == 2) {
      // The rug borrows the key's name (the names live in the items' row blocks).
      char* rug = hall->GetElement(1)->m_szName;
      hall->GetElement(1)->m_szName = hall->GetElement(2)->m_szName;
      ASSERT_EQ(hall->BuildElementNameIndex(), 0);
      EXPECT_EQ(hall->FindItemByName("key"), 1);
      EXPECT_EQ(hall->FindItemByName("rug"), -1);
      hall->GetElement(1)->m_szName = rug;
      continue;
    }
    for (const auto& [name, index] : items) EXPECT_EQ(hall->FindItemByName(name), index) << (name ? name : "null");
  }
  EXPECT_EQ(manager.GetObject(2)->FindItemByName("lamp"), -1);
  EXPECT_EQ(manager.FindObjectByName("desk,", 4), 1);
  EXPECT_EQ(manager.FindObjectByName("des", 3), -1);
}

TEST_F(ItemListTest, ObjectReferencesAndTypes) {
  struct Case {
    const char* reference;
    i32 result;
    u32 object, item;
  } cases[] = {
      {"@desk@key", 0, 1, 1},
      {"@hall@a@b", 0, 0, 3},
      {"@hall@", ERR_FAILED, 0, 0},
      {"@@key", ERR_FAILED, 0, 0},
      {"@desk", ERR_FAILED, 0, 0},
      {"desk@key", ERR_FAILED, 0, 0},
      {"@DESK@key", ERR_FAILED, 0, 0},
      {"@Hall@lamp", ERR_FAILED, 0, 0},
      {"@desk@lamp", ERR_FAILED, 0, 0},
      {"", ERR_FAILED, 0, 0},
  };
  for (const Case& c : cases) {
    u32 object = 77, item = 77;
    EXPECT_EQ(manager.ParseObjectReference(c.reference, &object, &item), c.result) << c.reference;
    EXPECT_EQ(object, c.result == 0 ? c.object : 77u) << c.reference;
    EXPECT_EQ(item, c.result == 0 ? c.item : 77u) << c.reference;
  }
  u32 object = 0, item = 0;
  EXPECT_EQ(manager.ParseObjectReference(nullptr, &object, &item), ERR_FAILED);
  const std::string longName = "@hall@" + std::string(256, 'k');
  EXPECT_EQ(manager.ParseObjectReference(longName.c_str(), &object, &item), ERR_FAILED);

  manager.GetObject(1)->m_nType = 259;
  manager.GetObject(2)->m_nType = 259;
  EXPECT_EQ(manager.FindObjectByTypeAndName(nullptr, 259), 1);
  EXPECT_EQ(manager.FindObjectByTypeAndName("Hall", 259), 2);
  EXPECT_EQ(manager.FindObjectByTypeAndName("hall", 259), -1);
  EXPECT_EQ(manager.FindObjectByTypeAndName(nullptr, 260), -1);
}

TEST_F(ItemListTest, PickAsksTheTopmostFirst) {
  std::vector<u32> asked;
  PickProbe level(s, 10, -1, &asked), focus(s, 11, 0, &asked), popup(s, 12, -1, &asked), toolbar(s, 13, 2, &asked);
  PickRecord record{};
  EXPECT_EQ(manager.PickInFocus(1.0f, 2.0f, &record, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
  // Levels first, interfaces after them, the focus object last of its kind.
  for (CObjectsBase* object : {static_cast<CObjectsBase*>(&level), static_cast<CObjectsBase*>(&focus),
                               static_cast<CObjectsBase*>(&toolbar), static_cast<CObjectsBase*>(&popup)}) {
    manager.m_listFocus.AddTail(object, false);
  }
  EXPECT_EQ(manager.PickInFocus(1.0f, 2.0f, &record, 0.0f, -1, nullptr, nullptr), 0);
  EXPECT_EQ(asked, (std::vector<u32>{12, 13}));
  EXPECT_EQ(record.m_nObject, 13u);
  toolbar.m_result = -1;
  asked.clear();
  EXPECT_EQ(manager.PickInFocus(1.0f, 2.0f, &record, 0.0f, -1, nullptr, nullptr), 0);
  EXPECT_EQ(asked, (std::vector<u32>{12, 13, 11}));
  EXPECT_EQ(record.m_nObject, 11u);
  focus.m_result = -1;
  EXPECT_EQ(manager.PickInFocus(1.0f, 2.0f, &record, 0.0f, -1, nullptr, nullptr), ERR_FAILED);
  manager.m_listFocus.RemoveAll();
}

}  // namespace
