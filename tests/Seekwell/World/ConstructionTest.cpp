// The level construction (header, chapters, object table, factory), the name index and the
// entry into a level, read with the game's own reader from packers the generator writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Managers/ChaptersManager.h"
#include "Managers/CommandManager.h"
#include "Eases/FadeItemEase.h"
#include "Managers/FadeManager.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptManager.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/MeshWriter.h"
#include "SeekData/ObjectWriter.h"
#include "SeekData/PackerWriter.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "tools/TestFolder.h"

namespace {

// Has to match the folder the fixtures copy into m_szRawFolder and the path spelled out in
// ReadTable; a packer entry under another name would not be the one those reads ask for.
constexpr char kConstructEntry[] = "_raw.full.Win32/_construct.raw";

// An object that records what the objects manager asks of it, in one log shared by all.
class ConstructedObject : public CObjectsBase {
 public:
  // Copies the name, terminator included, into memory from the game's allocator, because the
  // object frees it itself with UTILS_FREE. The name must not be null. The log is only borrowed
  // and has to outlive the object.
  ConstructedObject(CSharedInfos* s, u32 index, u32 type, const char* name, std::vector<std::string>* log)
      : CObjectsBase(s, index, 0), m_log(log) {
    m_nType = type;
    m_pTypeInfo = FindObjectType(type);
    const size_t length = std::strlen(name);
    m_szName = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(length + 1)));
    std::memcpy(m_szName, name, length + 1);
  }
  // Clearing the pointer matters because the base destructor runs after this one and would
  // otherwise still see the freed name.
  ~ConstructedObject() override {
    UTILS_FREE(m_szName);
    m_szName = nullptr;
  }

  void Record(const std::string& what) { m_log->push_back(std::string(m_szName) + ":" + what); }
  // Logs the event before running the hook, so whatever a hook triggers appears after its own
  // event. Only events 0 and 1 have hooks, and an empty hook is skipped. Each event reports
  // success.
  i32 RunScriptEvent(u32 event) override {
    Record("event " + std::to_string(event));
    if (event == 0 && onDependencies) onDependencies();
    if (event == 1 && onStart) onStart();
    return 0;
  }
  // Sets the chapter but logs nothing, so the expected logs hold only events, reloads, updates and
  // draws.
  i32 LoadReleaseScripts(u32 chapter, u8) override {
    m_nLoadedChapter = static_cast<i32>(chapter);
    return 0;
  }
  // Sets the flag without telling the world through OnObjectLoaded. Tests that count loaded models
  // make those calls themselves.
  i32 LoadReleaseModel(u32) override {
    m_bModelLoaded = 1;
    return 0;
  }
  i32 ReloadElementInfos() override {
    Record("reload");
    return 0;
  }
  i32 Resize() override { return 0; }
  void Update() override { Record("update"); }
  void Draw() override { Record("draw"); }

  // The tests' hooks capture locals by reference, so events 0 and 1 must not reach an object once
  // the test body has returned.
  std::function<void()> onDependencies;
  std::function<void()> onStart;

 private:
  std::vector<std::string>* m_log;
};

// Stands in for the game and keeps just the last world state asked for; -1 means that none was
// set.
class StateServices : public CGameServices {
 public:
  void SetWorldState(u32 state) override { worldState = static_cast<i32>(state); }
  i32 worldState = -1;
};

// A world with real chapters and objects managers but no renderer or script manager. Tests either
// read a generated construction from a packer or put ConstructedObject instances straight into the
// objects manager.
class ConstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    s = m_world.m_pSharedInfos;
    UtilsStrCopyW(s->m_pSharedInfosEx->m_szRawFolder, UTILS_PATH_MAX, u"_raw.full.Win32/");
    s->m_pSharedInfosEx->m_pGameServices = &m_services;
    // The signature a raw file must carry; HeaderErrorsLeaveTheirTextAndCode changes its last
    // letter to have the file refused.
    UtilsStrCopyA(m_world.m_szRawSignatureA, sizeof(m_world.m_szRawSignatureA), "Seekwell");
    m_world.m_nAppFlags = 0x42422;
    m_world.m_pChaptersManager = &m_chapters;
    m_world.m_pObjectsManager = &m_objects;
    // The smallest construction that is accepted: chapter 1 opens object 0, and object 0 is a
    // level of type 513. The failure cases each change one thing in a copy of it, so a refusal can
    // be put down to that change.
    m_good.chapters = {{1, 0}};
    m_good.objects = {{513, 0, 0}};
  }
  void TearDown() override {
    // The managers are members declared after m_world and so are destroyed before it. The world
    // must not keep pointers to them until its own destructor runs.
    m_world.m_pChaptersManager = nullptr;
    m_world.m_pObjectsManager = nullptr;
    // Has to happen here and not in the destructors: m_log is declared last and so destroyed
    // first, while the installed objects still point to it.
    m_objects.Release();
    CloseResPacker(&s->m_packer);
  }

  // The world's packer holds these entries.
  void UsePacker(std::vector<PackerEntry> entries) {
    Bytes packer;
    ASSERT_TRUE(BuildPacker(std::move(entries), &packer));
    // Tests call this once per case and write the same data.pak each time, so the packer opened
    // for the previous case is closed before its file is replaced.
    CloseResPacker(&s->m_packer);
    m_folder.Write("data.pak", packer);
    ASSERT_EQ(OpenResPacker(&s->m_packer, m_folder.WidePath("data.pak").c_str(), 0), 0);
    s->m_pfnOpenPacked = OpenResPackerEntry;
  }
  // The construction alone, read up to its object table.
  i32 ReadTable(const Bytes& construction) {
    UsePacker({{kConstructEntry, construction}});
    // 478 is the raw version asked for; a file written with 477 is refused in
    // HeaderErrorsLeaveTheirTextAndCode.
    CUtilsStream* stream = m_world.OpenRawStream(u"_raw.full.Win32/_construct.raw", 478, "Seekwell", 0);
    if (!stream) return ERR_FAILED;
    const i32 result = m_world.ReadConstruction(stream);
    // The stream belongs to the caller, so it is closed and deleted whether the construction was
    // accepted or refused.
    stream->Close();
    delete stream;
    return result;
  }
  // Objects put straight into the manager, as the object table would create them.
  std::vector<ConstructedObject*> Install(const std::vector<std::pair<u32, const char*>>& objects) {
    std::vector<ConstructedObject*> made;
    // The array goes to the manager, which is released in TearDown. Call Install once per test,
    // since a second call would replace the pointer without releasing the first table.
    m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(static_cast<u32>(objects.size()), sizeof(void*)));
    m_objects.m_nObjectCount = static_cast<u32>(objects.size());
    for (u32 i = 0; i < objects.size(); ++i) {
      // The index given to the object is its position in the table, the same rule ReadConstruction
      // enforces on a file.
      made.push_back(new ConstructedObject(s, i, objects[i].first, objects[i].second, &m_log));
      // The manager keeps the object; the returned vector only lends pointers for hooks and
      // checks.
      m_objects.m_ppObjects[i] = made.back();
    }
    return made;
  }

  TestFolder m_folder;
  CSeekwellWorld m_world;
  CSharedInfos* s = nullptr;
  StateServices m_services;
  // Both managers are built from the shared infos of m_world, so they must stay declared after it.
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  ConstructDescription m_good;
  std::vector<std::string> m_log;
};

// Runs LoadRelease on one world for all cases. The result, text and code together tell the
// failures apart: a wrong raw version has its own text, a wrong signature leaves the text empty,
// and a wrong construction version gives ERR_INVALID_DATA with a code.
TEST_F(ConstructionTest, HeaderErrorsLeaveTheirTextAndCode) {
  struct Case {
    const char* name;
    std::function<Bytes(ConstructDescription)> file;  // nothing: no entry at all
    i32 result;
    const wchar* text;
    u32 lastError;
  };
  const Case cases[] = {
      {"missing", nullptr, ERR_FAILED, RAW_TEXT_MISSING, 0},
      {"raw version 477",
       [](ConstructDescription d) {
         d.rawVersion = 477;
         return WriteConstruction(d);
       },
       ERR_FAILED, RAW_TEXT_VERSION, 0},
      {"signature one byte off",
       [](ConstructDescription d) {
         // Same length as the right signature, so only the comparison of its letters can refuse
         // the file.
         d.signature = "Seekwelm";
         return WriteConstruction(d);
       },
       ERR_FAILED, u"", 0},
      {"construction version 477",
       [](ConstructDescription d) {
         // This version is stored in the construction's body, apart from the raw version in front
         // of the signature, and is checked separately with a different result.
         d.version = 477;
         return WriteConstruction(d);
       },
       ERR_INVALID_DATA, RAW_TEXT_MISSING, 0x80000003},
      {"ends inside the identifier",
       [](ConstructDescription d) {
         Bytes b = WriteConstruction(d);
         // Cuts the file at byte 21. The construction version takes bytes 15 to 18 and the
         // identifier starts at 19, so only two of its four bytes are left.
         b.resize(6 + 9 + 4 + 2);
         return b;
       },
       ERR_FAILED, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file) {
      UsePacker({{kConstructEntry, c.file(m_good)}});
    } else {
      // The packer itself opens normally; it just has no construction entry.
      UsePacker({{"other.raw", {}}});
    }
    // The error text and code live in the shared infos and would carry over from the previous
    // case.
    s->m_szLastError[0] = 0;
    s->m_nLastError = 0;
    EXPECT_EQ(m_world.LoadRelease(), c.result);
    EXPECT_EQ(std::u16string(s->m_szLastError), std::u16string(c.text));
    EXPECT_EQ(s->m_nLastError, c.lastError);
    // A refused header must leave both managers empty, which also lets the next case start from
    // the same state.
    EXPECT_EQ(m_chapters.m_nChapterCount, 0u);
    EXPECT_EQ(m_objects.m_ppObjects, nullptr);
  }
}

TEST_F(ConstructionTest, FileModeNamesTheFileUnderTheDataPath) {
  m_good.constructionId = 42;
  m_good.objects[0].type = 999;  // refused once the header words are stored
  m_folder.Write("data/_raw.full.Win32/_construct.raw", WriteConstruction(m_good));
  // The data path ends in a slash, and the raw folder and file name are put after it.
  UtilsStrCopyW(s->m_szDataPath, UTILS_PATH_MAX, UtilsUtf8ToUtf16(m_folder.Path("data/")).c_str());
  // Differs from the fixture's value by 0x4000 in place of 0x2000. With it the world reads the
  // file from disk, and no packer is opened in this test.
  m_world.m_nAppFlags = 0x44422;
  EXPECT_EQ(m_world.LoadRelease(), ERR_FAILED);
  // ERR_FAILED alone would also fit a file that was not found. The stored 42 shows that the file
  // was opened and its header read.
  EXPECT_EQ(s->m_pSharedInfosEx->m_nConstructionId, 42u);
}

// Reads a full table whose numbers differ from each other, so that swapped fields show up: the
// third object has type 514, index 2 and construct id 8. Of the special object words, only the
// start level and the labels object are set here, and the effects interface stays OBJECT_NONE.
TEST_F(ConstructionTest, HeaderWordsChaptersAndObjectTable) {
  ConstructDescription d;
  d.constructionId = 52;
  d.constructValue = 9;
  d.chapters = {{10, 1}, {20, 2}};
  d.objects = {{257, 0, 0}, {513, 1, 7}, {514, 2, 8}, {258, 3, 0}};
  d.objectIndices[0] = 0;
  d.objectIndices[1] = 3;
  ASSERT_EQ(ReadTable(WriteConstruction(d)), 0);
  EXPECT_EQ(s->m_pSharedInfosEx->m_nConstructionId, 52u);
  EXPECT_EQ(s->m_pSharedInfosEx->m_nConstructValue, 9u);
  ASSERT_EQ(m_chapters.m_nChapterCount, 2u);
  EXPECT_EQ(m_chapters.m_pChapters[1].m_nId, 20u);
  EXPECT_EQ(m_chapters.m_pChapters[1].m_nLevel, 2u);
  ASSERT_EQ(m_objects.m_nObjectCount, 4u);
  EXPECT_EQ(m_objects.m_nStartLevel, 0u);
  EXPECT_EQ(m_objects.m_nLabelsObject, 3u);
  EXPECT_EQ(m_objects.m_nEffectsInterface, OBJECT_NONE);
  EXPECT_EQ(m_objects.m_ppObjects[2]->m_nType, 514u);
  EXPECT_EQ(m_objects.m_ppObjects[2]->m_nIndex, 2u);
  EXPECT_EQ(m_objects.m_ppObjects[2]->m_nConstructId, 8u);
}

// Each case must be refused with the same text and code, whether the fault lies in a count, a
// type, an index or a reference to another object.
TEST_F(ConstructionTest, DamagedTablesAreRefusedBeforeAnyObjectIsMade) {
  struct Case {
    const char* name;
    std::function<void(ConstructDescription&)> damage;
    std::function<void(Bytes&)> bytes;  // applied after writing, when set
  };
  // The writer takes its counts from the vectors, so a false count can only be poked in
  // afterwards. The chapter count is at 6 + 9 + 12 = 27, after three four-byte words. The object
  // count is at 27 + 4 + 8 = 39, past that count and the single eight-byte chapter row of m_good.
  const Case cases[] = {
      {"no chapter", [](ConstructDescription& d) { d.chapters.clear(); }, nullptr},
      {"more chapters than bytes", nullptr, [](Bytes& b) { PokeU32(b, 6 + 9 + 12, 100000); }},
      {"more objects than bytes", nullptr, [](Bytes& b) { PokeU32(b, 6 + 9 + 12 + 4 + 8, 0x20000000); }},
      {"type 266", [](ConstructDescription& d) { d.objects[0].type = 266; }, nullptr},
      {"type 512", [](ConstructDescription& d) { d.objects[0].type = 512; }, nullptr},
      {"type 999", [](ConstructDescription& d) { d.objects[0].type = 999; }, nullptr},
      {"object index not its position", [](ConstructDescription& d) { d.objects[0].index = 1; }, nullptr},
      {"start level beyond the objects", [](ConstructDescription& d) { d.objectIndices[0] = 1; }, nullptr},
      {"popups word naming a level", [](ConstructDescription& d) { d.objectIndices[2] = 0; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstructDescription d = m_good;
    // The description is changed before writing and the bytes after it; a null function leaves
    // that stage alone.
    if (c.damage) c.damage(d);
    Bytes file = WriteConstruction(d);
    if (c.bytes) c.bytes(file);
    s->m_szLastError[0] = 0;
    EXPECT_EQ(ReadTable(file), ERR_FAILED);
    EXPECT_EQ(std::u16string(s->m_szLastError), std::u16string(RAW_TEXT_MISSING));
    EXPECT_EQ(s->m_nLastError, 0x80000003u);
    // The checks have to come before the table is allocated. A null table and a zero count also
    // keep this manager usable for the next case.
    EXPECT_EQ(m_objects.m_ppObjects, nullptr);
    EXPECT_EQ(m_objects.m_nObjectCount, 0u);
  }
  // A chapter that opens no object of the table is found once the table is read.
  m_good.chapters[0].level = 1;
  // With one object the only level a chapter can name is 0, so 1 is out of range. By now the
  // object table has been read, which is why the empty-table checks above are not repeated.
  EXPECT_EQ(ReadTable(WriteConstruction(m_good)), ERR_FAILED);
  EXPECT_EQ(s->m_nLastError, 0x80000003u);
}

// Walks the game's own type table, so a type added there without a matching case in the factory
// fails here.
TEST_F(ConstructionTest, FactoryMakesEveryTypeOfTheTable) {
  for (const CObjectTypeInfo& row : g_aObjectTypes) {
    SCOPED_TRACE(row.m_nType);
    CObjectsBase* object = m_objects.CreateObject(&row, 5, 77);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_nType, row.m_nType);
    EXPECT_EQ(object->m_nIndex, 5u);
    EXPECT_EQ(object->m_nConstructId, 77u);
    // CreateObject does not enter the object in the manager's table; the caller owns it.
    delete object;
  }
  // Type 266 gets a row built by hand. Having a row is not enough: the factory returns null for
  // it, as it does for a null row.
  const CObjectTypeInfo base(266, u"ITF", 0, 0, 0, u"BASE", u"");
  EXPECT_EQ(m_objects.CreateObject(&base, 0, 0), nullptr);
  EXPECT_EQ(m_objects.CreateObject(nullptr, 0, 0), nullptr);
}

// Order is by byte value, so capital Z (0x5A) comes before a (0x61). The names sort as Z, a, b, c,
// which stand at positions 3, 1, 0 and 2.
TEST_F(ConstructionTest, NameIndexSortsBytesAndFindsByHalving) {
  Install({{513, "b"}, {513, "a"}, {513, "c"}, {513, "Z"}});
  ASSERT_EQ(m_objects.BuildNameIndex(), 0);
  EXPECT_EQ(std::vector<u32>(m_objects.m_pNameIndex, m_objects.m_pNameIndex + 4), (std::vector<u32>{3, 1, 0, 2}));
  // The names not found fall on both sides of the index: "0" and the empty name sort before Z, "d"
  // and "z" after c. "z" also shows that case counts. Null is answered with -1 too.
  const std::pair<const char*, i32> lookups[] = {{"a", 1}, {"b", 0}, {"c", 2}, {"Z", 3}, {"z", -1}, {"d", -1},
                                                 {"0", -1}, {"", -1},  {nullptr, -1}};
  // The answer is the object's position in the table and not its rank in the index: "b" is third
  // in order but is object 0.
  for (const auto& [name, index] : lookups) EXPECT_EQ(m_objects.FindObjectByName(name), index) << (name ? name : "null");
}

TEST_F(ConstructionTest, NameIndexRefusesTwinsAndEmptyTables) {
  // No objects are installed yet, and an empty table is reported as an error instead of giving an
  // empty index.
  EXPECT_EQ(m_objects.BuildNameIndex(), ERR_OUT_OF_MEMORY);
  EXPECT_EQ(s->m_nLastError, 0x80000002u);
  Install({{513, "hall"}, {257, "menu"}, {513, "hall"}});
  // Two objects named "hall" would make a lookup by name ambiguous, so no index is kept at all.
  // Even the unique "menu" is then not found.
  EXPECT_EQ(m_objects.BuildNameIndex(), ERR_INVALID_DATA);
  EXPECT_EQ(m_objects.m_pNameIndex, nullptr);
  EXPECT_EQ(m_objects.FindObjectByName("menu"), -1);
}

// Follows a level change from the request to the entry, first within the current chapter and then
// into a new one. The log gives the exact order of the calls on the objects.
TEST_F(ConstructionTest, RequestThenEnterTheLevel) {
  std::vector<ConstructedObject*> o = Install({{257, "menu"}, {513, "hall"}, {267, "toolbar"}});
  m_chapters.m_nChapterCount = 1;
  m_chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(1, sizeof(ChapterRow)));
  // Chapter id 1 opens object 1, the hall.
  m_chapters.m_pChapters[0] = {1, 1};
  // The hall declares the toolbar it needs.
  o[1]->onDependencies = [&] { o[2]->m_bScriptActive = 1; };

  // -1 stands for no particular level or chapter, and the last argument asks for a game start. The
  // request is only stored and announced through the world state; no level is entered yet.
  EXPECT_EQ(m_objects.RequestLevelChange(-1, -1, 1), 0);
  EXPECT_EQ(m_objects.m_nRequestedLevel, -1);
  EXPECT_EQ(m_objects.m_nRequestedChapter, -1);
  EXPECT_EQ(m_objects.m_bStartGame, 1);
  EXPECT_EQ(m_services.worldState, 6);
  // Taken back by hand so that the entry below is an ordinary level change.
  m_objects.m_bStartGame = 0;

  // No level requested: the current chapter's.
  ASSERT_EQ(m_objects.EnterLevel(), 0);
  EXPECT_EQ(m_objects.m_pCurrentLevel, o[1]);
  EXPECT_EQ(m_objects.m_nRequestedLevel, -1);
  // Event 0 goes to the level alone and comes first, because its hook decides which interfaces are
  // needed. The toolbar gets events 1, 3 and 4 only after the hall has had all of its own. There
  // is no reload, as the chapter stays the same.
  EXPECT_EQ(m_log, (std::vector<std::string>{"hall:event 0", "hall:event 1", "hall:event 3", "hall:event 4",
                                             "toolbar:event 1", "toolbar:event 3", "toolbar:event 4"}));
  // The menu was not declared by the hall, so it ends up hidden.
  EXPECT_EQ(o[0]->m_bShown, 0);
  EXPECT_EQ(o[0]->m_bHidden, 1);
  EXPECT_EQ(o[2]->m_bShown, 1);
  EXPECT_EQ(o[2]->m_nRunState, 1u);

  // Levels first, interfaces after: drawn and updated in that order, the menu not at all.
  m_log.clear();
  m_objects.Update();
  m_objects.Draw();
  EXPECT_EQ(m_log, (std::vector<std::string>{"hall:update", "toolbar:update", "hall:draw", "toolbar:draw"}));

  // A new chapter resets the objects' element data before the level opens.
  m_log.clear();
  // With no current chapter, entering chapter 0 counts as a change of chapter.
  m_chapters.m_nCurrentChapter = CHAPTER_NONE;
  // A requested level takes precedence: the chapter's own level is 1, yet the menu at position 0
  // is entered.
  m_objects.m_nRequestedLevel = 0;
  ASSERT_EQ(m_objects.EnterLevel(), 0);
  EXPECT_EQ(m_chapters.m_nCurrentChapter, 0u);
  // Every object is reloaded in table order before the first event. The menu declares nothing, so
  // the hall and toolbar are no longer needed, and they get event 5 after the menu has started.
  EXPECT_EQ(m_log, (std::vector<std::string>{"menu:reload", "hall:reload", "toolbar:reload", "menu:event 0",
                                             "menu:event 1", "menu:event 3", "menu:event 4", "hall:event 5",
                                             "toolbar:event 5"}));
  EXPECT_EQ(m_objects.m_pCurrentLevel, o[0]);
  EXPECT_EQ(o[1]->m_bShown, 0);
}

TEST_F(ConstructionTest, TheWorldAnswersForTheCurrentLevelAndCountsModels) {
  std::vector<ConstructedObject*> o = Install({{257, "menu"}, {513, "hall"}});
  o[0]->m_nMemorySize = 300;
  o[1]->m_nMemorySize = 500;
  // OpenLevel prepares the level and SwitchLevel then makes it current; the tests that skip
  // EnterLevel make both calls in this order.
  ASSERT_EQ(m_objects.OpenLevel(1, 0, nullptr), 0);
  ASSERT_EQ(m_objects.SwitchLevel(1, 0, 0), 0);
  EXPECT_TRUE(m_world.IsCurrentLevel(1));
  EXPECT_FALSE(m_world.IsCurrentLevel(0));
  // 7 is beyond the two installed objects and is answered with false.
  EXPECT_FALSE(m_world.IsCurrentLevel(7));

  // Each call adds the object's m_nMemorySize, 300 + 500 = 800. Only the hall counts as a loaded
  // level; the menu, type 257, does not.
  m_world.OnObjectLoaded(o[0]);
  m_world.OnObjectLoaded(o[1]);
  EXPECT_EQ(m_objects.m_listLoaded.GetFirst(), o[1]);  // most recently used first
  EXPECT_EQ(m_objects.m_nLoadedSize, 800u);
  EXPECT_EQ(m_objects.m_nLoadedLevels, 1u);
  m_world.OnObjectReleased(o[1]);
  EXPECT_EQ(m_objects.m_nLoadedSize, 300u);
  EXPECT_EQ(m_objects.m_nLoadedLevels, 0u);
  EXPECT_EQ(m_objects.m_nLoadedCount, 1u);
  EXPECT_EQ(m_objects.m_listLoaded.GetCount(), 2u);  // released models stay in the list
  // A model released twice leaves the counters at 0, not wrapped round.
  m_world.OnObjectReleased(o[0]);
  // The size is already 0 here. Taking off another 300 would wrap the unsigned total to
  // 4294966996.
  m_world.OnObjectReleased(o[0]);
  EXPECT_EQ(m_objects.m_nLoadedSize, 0u);
  EXPECT_EQ(m_objects.m_nLoadedCount, 0u);
}

// A level's start may use an interface it declared that comes after it in the construction (the
// cellar's list along the bottom): every needed model is loaded before the first start, also
// when none of them was loaded before (a game resumed before the list was ever shown).
TEST_F(ConstructionTest, EveryNeededModelIsLoadedBeforeTheLevelStarts) {
  std::vector<ConstructedObject*> o = Install({{513, "hall"}, {513, "cellar"}, {267, "toolbar"}});
  o[1]->onDependencies = [&] { o[2]->m_bScriptActive = 1; };
  bool toolbarLoaded = false;
  // Looks at the toolbar's flag during the cellar's event 1, the moment at which a level's start
  // script could first use the interface.
  o[1]->onStart = [&] { toolbarLoaded = o[2]->m_bModelLoaded != 0; };
  ASSERT_EQ(m_objects.OpenLevel(1, 0, nullptr), 0);
  ASSERT_EQ(m_objects.SwitchLevel(1, 0, 1), 0);
  EXPECT_TRUE(toolbarLoaded);
  // The toolbar's first event comes after all of the cellar's, so its model cannot wait for its
  // own turn to be loaded.
  EXPECT_EQ(m_log, (std::vector<std::string>{"cellar:event 0", "cellar:event 1", "cellar:event 3", "cellar:event 4",
                                             "toolbar:event 1", "toolbar:event 3", "toolbar:event 4"}));
  EXPECT_EQ(o[1]->m_nRunState, 1u);
  EXPECT_EQ(o[2]->m_nRunState, 1u);
}

// Entering a new chapter (or starting a game) resets the level managers: no fade runs on.
TEST_F(ConstructionTest, NoFadeSurvivesTheLevelManagersReset) {
  Install({{513, "hall"}, {513, "cellar"}});
  CFadeManager fades(s);
  ASSERT_EQ(fades.Load(), 0);
  m_world.m_pFadeManager = &fades;
  // Built by hand in place of started fades. The array and the fade in it pass to the fade
  // manager, which is released at the end.
  fades.m_ppFades = static_cast<CItemEase**>(UTILS_CALLOC(2, sizeof(CItemEase*)));
  ASSERT_NE(fades.m_ppFades, nullptr);
  fades.m_nSlots = 2;
  // Put in the second slot with the first left null, so the reset has to get past an empty slot.
  // GetFade counts from 1, so this fade is number 2.
  fades.m_ppFades[1] = new CFadeItemEase(s, FADE_EASE_FADE, 0, 0, 1.0f, 0);
  fades.m_nActive = 1;
  ASSERT_EQ(m_objects.ResetLevelManagers(), 0);
  EXPECT_EQ(fades.m_nActive, 0u);
  EXPECT_EQ(fades.GetFade(2), nullptr);
  // The reset removes the fades but keeps the slot array for later ones.
  EXPECT_EQ(fades.m_nSlots, 2u);
  // The manager is a local of this test, so the world must drop its pointer before the manager
  // goes out of scope.
  m_world.m_pFadeManager = nullptr;
  fades.Release();
}

// A level marked as an alternate view can declare another level as needed. Both are then shown,
// and the one beneath is marked covered.
TEST_F(ConstructionTest, CloseUpCoversTheLevelBeneath) {
  std::vector<ConstructedObject*> o = Install({{513, "hall"}, {513, "drawer"}});
  o[1]->m_bAlternateView = 1;
  o[1]->onDependencies = [&] { o[0]->m_bScriptActive = 1; };
  ASSERT_EQ(m_objects.OpenLevel(1, 0, nullptr), 0);
  ASSERT_EQ(m_objects.SwitchLevel(1, 0, 1), 0);
  // The focus list runs from the bottom up, the hall first and the drawer over it. GetNext
  // continues from the preceding GetFirst, so the two calls must stay in this order.
  EXPECT_EQ(m_objects.m_listFocus.GetFirst(), o[0]);
  EXPECT_EQ(m_objects.m_listFocus.GetNext(), o[1]);
  EXPECT_EQ(o[0]->m_bShown, 1);
  EXPECT_EQ(o[0]->m_bCovered, 1);
  EXPECT_EQ(o[1]->m_bCovered, 0);
  // With two objects installed, 2 is just past the end and -1 just before the start; both calls
  // check their index.
  EXPECT_EQ(m_objects.OpenLevel(2, 0, nullptr), ERR_FAILED);
  EXPECT_EQ(m_objects.SwitchLevel(-1, 0, 1), ERR_FAILED);
}

// The whole load of a construction and its objects' element files, in a game world on the
// headless renderer.
class ConstructionLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    s = m_world.m_pSharedInfos;
    // The world and the shared infos each hold a pointer to the maths object, and TearDown clears
    // both.
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    ASSERT_EQ(m_engine->Load(nullptr), 0);
    CSharedInfosEx* ex = s->m_pSharedInfosEx;
    UtilsStrCopyW(ex->m_szRawFolder, UTILS_PATH_MAX, u"_raw.full.Win32/");
    ex->m_pGameServices = &m_world;
    ex->m_pCommandManager = &m_commands;
    ex->m_pScriptManager = &m_scripts;
    UtilsStrCopyA(m_world.m_szRawSignatureA, sizeof(m_world.m_szRawSignatureA), "Seekwell");
    m_world.m_nAppFlags = 0x42422;
    m_world.m_pChaptersManager = &m_chapters;
    m_world.m_pObjectsManager = &m_objects;
  }
  void TearDown() override {
    m_world.m_pChaptersManager = nullptr;
    m_world.m_pObjectsManager = nullptr;
    // Runs backwards through what the load built up: objects first, then scripts and commands,
    // then the packer, and the engine last.
    m_objects.Release();
    m_scripts.Release();
    m_commands.Release();
    CloseResPacker(&s->m_packer);
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = s->m_p3DMath = nullptr;
  }
  // A packer with the construction, the main script and an element file per name (none for
  // an empty name), the script manager loaded over it.
  void UsePacker(const ConstructDescription& construction, const std::vector<std::string>& names) {
    std::vector<PackerEntry> entries = {{kConstructEntry, WriteConstruction(construction)},
                                        {"_raw.full.Win32/_main.script", BytesOf("function main() { }\n")}};
    for (u32 i = 0; i < names.size(); ++i) {
      // Skips the file but not the number, so the later files keep the position of their object.
      if (names[i].empty()) continue;
      ObjectDescription object;
      object.name = names[i];
      object.chapters = {1};
      // The file at position i gets i + 1 items, so an object's element count tells which file it
      // read.
      object.items.resize(i + 1);
      for (u32 k = 0; k <= i; ++k) object.items[k].name = "item" + std::to_string(k);
      entries.push_back({"_raw.full.Win32/_object_" + std::to_string(i) + ".raw", WriteObjectFile(object)});
    }
    Bytes packer;
    ASSERT_TRUE(BuildPacker(std::move(entries), &packer));
    m_folder.Write("data.pak", packer);
    ASSERT_EQ(OpenResPacker(&s->m_packer, m_folder.WidePath("data.pak").c_str(), 0), 0);
    s->m_pfnOpenPacked = OpenResPackerEntry;
    // Has to follow the opening of the packer, since the main script is one of its entries.
    ASSERT_EQ(m_scripts.Load(), 0);
  }

  TestFolder m_folder;
  CSeekwellWorld m_world;
  C3DMath m_math;
  CSharedInfos* s = nullptr;
  C3DEngineNULL* m_engine = nullptr;
  CCommandManager m_commands{m_world.m_pSharedInfos};
  CScriptManager m_scripts{m_world.m_pSharedInfos};
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
  CObjectsManager m_objects{m_world.m_pSharedInfos};
};

TEST_F(ConstructionLoadTest, EachObjectReadsTheElementFileOfItsPosition) {
  ConstructDescription d;
  d.chapters = {{1, 0}};
  // An interface between two levels (one whose load needs no picture of its own).
  d.objects = {{513, 0, 0}, {261, 1, 0}, {514, 2, 0}};
  UsePacker(d, {"hall", "score", "attic"});
  ASSERT_EQ(m_world.LoadRelease(), 0);
  // Objects 0, 1 and 2 must have 1, 2 and 3 elements. An object that read its neighbour's file
  // would show a different count.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(m_objects.m_ppObjects[i]->m_nElementCount, i + 1);
  // The construction table holds no names, so a lookup succeeds only if the names from the element
  // files were in place before the index was built.
  EXPECT_EQ(m_objects.FindObjectByName("attic"), 2);
  EXPECT_EQ(m_objects.FindObjectByName("hall"), 0);
  EXPECT_EQ(m_objects.FindObjectByName("score"), 1);
}

TEST_F(ConstructionLoadTest, AMissingElementFileFailsTheLoad) {
  ConstructDescription d;
  d.chapters = {{1, 0}};
  d.objects = {{513, 0, 0}, {513, 1, 0}};
  UsePacker(d, {"hall", ""});
  EXPECT_EQ(m_world.LoadRelease(), ERR_FAILED);
  // The second object's file is absent, so the load ends before a name index exists.
  EXPECT_EQ(m_objects.m_pNameIndex, nullptr);
}

TEST_F(ConstructionLoadTest, TwinNamesFailTheLoad) {
  ConstructDescription d;
  d.chapters = {{1, 0}};
  d.objects = {{513, 0, 0}, {513, 1, 0}};
  UsePacker(d, {"hall", "hall"});
  // BuildNameIndex answers twins with ERR_INVALID_DATA, but LoadRelease reports ERR_FAILED for the
  // whole load, with the reason left in m_nLastError.
  EXPECT_EQ(m_world.LoadRelease(), ERR_FAILED);
  EXPECT_EQ(s->m_nLastError, 0x80000003u);
  EXPECT_EQ(m_objects.m_pNameIndex, nullptr);
}

}  // namespace
