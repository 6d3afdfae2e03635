// The profile manager: slots, play time, the save file's bytes and order, saving that never
// loses the previous file, and damaged save files refused without harm.
#include <gtest/gtest.h>

#include "Orvane3D/Random.h"
#include "OrvaneUtils/ObjectTypes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Managers/ChaptersManager.h"
#include "Managers/ToolboxManager.h"
#include "Seekwell/ManagerWorld.h"
#include "World/OptionsFile.h"
#include "World/UserFolder.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"
#include "SeekData/Bytes.h"
#include "tools/TestFolder.h"

namespace {

// Little-endian byte builder for the expected files.
struct Out {
  std::vector<u8> b;
  Out& u8_(u32 v) { b.push_back(static_cast<u8>(v)); return *this; }
  Out& u16_(u32 v) { return u8_(v).u8_(v >> 8); }
  Out& u32_(u32 v) { return u16_(v).u16_(v >> 16); }
  Out& f32_(f32 v) { u32 w; std::memcpy(&w, &v, 4); return u32_(w); }
  Out& text(const char* s, bool inverted) {
    const u32 n = static_cast<u32>(std::strlen(s)) + 1;
    u32_(n).u8_(1);
    for (u32 i = 0; i < n; ++i) u8_(inverted && i + 1 < n ? ~static_cast<u8>(s[i]) : static_cast<u8>(s[i]));
    return *this;
  }
  // Inverted records keep their terminator zero.
  Out& wide(const char* s) {  // inverted wide record of an ASCII text
    const u32 n = static_cast<u32>(std::strlen(s)) + 1;
    u32_(n).u8_(2);
    for (u32 i = 0; i < n; ++i) u16_(i + 1 < n ? ~static_cast<u32>(static_cast<u8>(s[i])) & 0xFFFF : 0);
    return *this;
  }
};

// A top-level chunk at position pos with the data.
std::vector<u8> Chunk(u32 pos, u32 id, const std::vector<u8>& data) {
  Out o;
  o.u32_(pos).u32_(pos).u32_(id).u32_(20 + static_cast<u32>(data.size())).u32_(static_cast<u32>(data.size()));
  o.b.insert(o.b.end(), data.begin(), data.end());
  return o.b;
}

std::vector<u8> ReadAll(const std::string& path) {
  std::vector<u8> bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    u8 buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
  }
  return bytes;
}

void WriteAll(const std::string& path, const std::vector<u8>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// The ids of the top-level chunks of a file, in order.
std::vector<u32> TopIds(const std::vector<u8>& bytes) {
  u8* block = static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(bytes.size())));
  std::memcpy(block, bytes.data(), bytes.size());
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_OWNED, block, static_cast<u32>(bytes.size()), nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  std::vector<u32> ids;
  for (CUtilsStreamChunk* c = tree.ReadFirst(); c; c = tree.ReadNext()) ids.push_back(c->GetId());
  return ids;
}

// An object whose saved state is empty (or, with fail set, cannot be written): the profile's
// own layout is tested apart from the objects' records.
class SavedObject : public EnterableTestObject {
 public:
  using EnterableTestObject::EnterableTestObject;
  i32 LoadState(CUtilsStreamChunk*) override {
    ++loads;
    return 0;
  }
  i32 SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk*) override { return fail ? ERR_FAILED : 0; }
  i32 LoadElementFromProfile(CUtilsStreamChunk*, ElementInfo*) override { return 0; }
  i32 SaveElementToProfile(CUtilsStreamChunkTree*, CUtilsStreamChunk*, ElementInfo*) override { return 0; }
  bool fail = false;
  int loads = 0;
};

class ProfileManagerTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    AttachWorld(2);
    for (u32 i = 0; i < 2; ++i) PlaceObject(new SavedObject(s, i), 0, i == 0 ? "menu" : "study");
    ASSERT_EQ(m_objects.BuildNameIndex(), 0);
    ASSERT_EQ(m_commands.Load(), 0);
    UtilsStrCopyA(m_world.m_szRawSignatureA, sizeof(m_world.m_szRawSignatureA), "SIG");
    ex->m_nConstructionId = 0x12345678;
    m_chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(2, sizeof(ChapterRow)));
    m_chapters.m_pChapters[0] = {100, 0};
    m_chapters.m_pChapters[1] = {200, 1};
    m_chapters.m_nChapterCount = 2;
    m_chapters.m_nCurrentChapter = 1;
    m_world.m_pChaptersManager = &m_chapters;
    m_world.m_pProfileManager = &m_profiles;
    m_profiles.m_parts.objects = &m_objects;
    m_profiles.m_parts.chapters = &m_chapters;
    m_profiles.m_parts.commands = &m_commands;
    setenv("APPDATA", m_folder.Path("user").c_str(), 1);
    UtilsStrCopyW(m_world.m_szRawSignature, u"SIG");
    m_profiles.m_nCount = 3;
    ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  }
  void TearDown() override {
    m_profiles.Release();
    m_chapters.Release();
    m_world.m_pChaptersManager = nullptr;
    m_world.m_pProfileManager = nullptr;
    unsetenv("APPDATA");
    DetachWorld();
  }
  // A used, playing, changed profile in slot n.
  ProfileRecord& Playing(u32 n, const char16_t* name) {
    ProfileRecord& r = m_profiles.m_pRecords[n];
    EXPECT_EQ(m_profiles.RenameProfile(n, name), 0);
    r.m_bUsed = r.m_bPlaying = r.m_bDirty = 1;
    r.m_nLevel = 1;
    r.m_nChapter = 1;
    // The level played has started: a save of it can be resumed.
    m_objects.m_ppObjects[1]->m_nRunState = 1;
    return r;
  }
  std::string SavePath(u32 n) { return m_folder.Path("user/Seekwell SIG/SIG.v3.profile_full_" + std::to_string(n) + ".sav"); }

  TestFolder m_folder;
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
  CProfileManager m_profiles{m_world.m_pSharedInfos};
};

TEST_F(ProfileManagerTest, HeaderChunksAreWrittenByteForByteInTheirOrder) {
  ProfileRecord& r = Playing(0, u"Ann");
  r.m_nCompletions = 2;
  r.m_nFlags = PROFILE_FLAG_NO_TUTORIAL;
  r.m_PlayTime = {45.5f, 3, 1, 0};
  r.m_SaveDate = {5, 6, 7, 8, 9, 2026};
  r.m_bMarked = 1;
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  EXPECT_EQ(r.m_bDirty, 0);
  EXPECT_EQ(r.m_bSaved, 1);

  std::vector<std::vector<u8>> data = {
      Out().u32_(200).u32_(243).u32_(0x00030034).u32_(478).u32_(0x12345678).u8_(1).u8_(2).b,
      Out().text("SIG", false).b,
      Out().text("WIN32", false).b,
      Out().wide("Ann").b,
      Out().u32_(1).u32_(1).u32_(2).u32_(1).u32_(200).b,
      Out().u8_(1).u32_(2).u32_(1).b,
      Out().f32_(45.5f).u8_(3).u8_(1).u32_(0).b,
      Out().u8_(5).u8_(6).u8_(7).u16_(8).u8_(9).u16_(2026).b,
      Out().u8_(1).u8_(0).b,
  };
  const u32 ids[] = {10001, 10003, 10004, 10005, 10002, 10006, 10007, 10008, 10009};
  std::vector<u8> expected;
  for (u32 i = 0; i < 9; ++i) {
    const auto chunk = Chunk(static_cast<u32>(expected.size()), ids[i], data[i]);
    expected.insert(expected.end(), chunk.begin(), chunk.end());
  }
  const std::vector<u8> file = ReadAll(SavePath(0));
  ASSERT_GE(file.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(file[i], expected[i]) << "at byte " << i;

  const std::vector<u32> order = {10001, 10003, 10004, 10005, 10002, 10006, 10007, 10008, 10009, 150000,
                                  20000, 20000, 40000, 50000, 60000, 70000, 80000, 90000, 100000, 110000,
                                  120000, 130000, 140000, 160000, 170000, 180000, 210000, 220000, 190000, 260000,
                                  230000, 240000};
  EXPECT_EQ(TopIds(file), order);
}

TEST_F(ProfileManagerTest, SlotsCountAndCurrentIndexStayInRange) {
  struct Case {
    const char* text;
    i32 current;
    u32 wantCount;
    i32 wantCurrent;
  } cases[] = {{"[PROFILES]\nPROFILES_COUNT=3\n", 5, 3, 2},
               {"[PROFILES]\nPROFILES_COUNT=0\n", 0, 0, -1},
               {"[PROFILES]\nPROFILES_COUNT=-4\n", 0, 0, -1},
               {"", 0, 1, 0}};
  CUtilsParameters* kept = s->m_pParametersApp;
  for (const Case& c : cases) {
    CUtilsParametersStatic app(reinterpret_cast<const u8*>(c.text), static_cast<u32>(std::strlen(c.text)), 0);
    s->m_pParametersApp = &app;
    CProfileManager profiles(s);
    profiles.m_nCurrent = c.current;
    EXPECT_EQ(profiles.Load(), 0);
    s->m_pParametersApp = kept;
    EXPECT_EQ(profiles.m_nCount, c.wantCount);
    EXPECT_EQ(profiles.m_nCurrent, c.wantCurrent);
    EXPECT_EQ(profiles.LoadProfiles(), 0);
    EXPECT_TRUE(profiles.IsEmpty());
    EXPECT_EQ(profiles.GetCurrentProfile(), c.wantCurrent >= 0 ? profiles.GetProfile(0) + c.wantCurrent : nullptr);
    profiles.SetCurrentProfile(7);  // out of range: refused
    EXPECT_EQ(profiles.m_nCurrent, c.wantCurrent);
  }
}

TEST_F(ProfileManagerTest, PlayTimeCountsMinutesAndFormatsAsThePlayerSeesIt) {
  ProfileRecord& r = Playing(0, u"Ann");
  m_profiles.SetCurrentProfile(0);
  s->m_dFrameFactor = 1800.0;
  m_profiles.UpdatePlayTime();
  EXPECT_EQ(r.m_PlayTime.m_nMinutes, 1);
  EXPECT_EQ(r.m_PlayTime.m_fUnits, 0.0f);
  s->m_dFrameFactor = 1800.0 * 60 * 24 + 30.0;  // one day and a second in one frame
  m_profiles.UpdatePlayTime();
  EXPECT_EQ(r.m_PlayTime.m_nDays, 1u);
  EXPECT_EQ(r.m_PlayTime.m_nMinutes, 1);
  EXPECT_FLOAT_EQ(r.m_PlayTime.m_fUnits, 30.0f);

  struct Case {
    u8 playing;
    PlayTime time;
    const char16_t* shown;
  } cases[] = {
      {1, {0.0f, 0, 0, 0}, u"(00:00:01)"},
      {1, {1795.0f, 59, 0, 0}, u"(01:00:00)"},
      {0, {1795.0f, 59, 0, 0}, u"(00:59:59)"},
      {0, {0.0f, 0, 1, 1}, u"(01:00:00)"},
  };
  for (const Case& c : cases) {
    r.m_bPlaying = c.playing;
    r.m_PlayTime = r.m_CompletionTime = c.time;
    wchar out[32];
    m_profiles.FormatPlayTime(0, out);
    EXPECT_EQ(std::u16string(out), c.shown);
  }
}

TEST_F(ProfileManagerTest, SavedGameRoundTripsThroughHeaderScanAndFullLoad) {
  ProfileRecord& r = Playing(1, u"Bea");
  r.m_nCompletions = 4;
  r.m_PlayTime = {12.0f, 7, 2, 3};
  r.m_bSpare = 9;
  ASSERT_EQ(m_profiles.SaveGame(1), 0);
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  const ProfileRecord& scanned = *m_profiles.GetProfile(1);
  EXPECT_EQ(scanned.m_bUsed, 1);
  EXPECT_EQ(scanned.m_bSaved, 1);
  EXPECT_EQ(scanned.m_bLoadFailed, 0);
  EXPECT_EQ(std::u16string(scanned.m_szName), u"Bea");
  EXPECT_EQ(scanned.m_nCompletions, 4u);
  EXPECT_EQ(scanned.m_PlayTime.m_nDays, 3u);
  EXPECT_EQ(scanned.m_bSpare, 9);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bUsed, 0);
  EXPECT_EQ(m_profiles.LoadGame(1), 0);
  EXPECT_EQ(m_profiles.GetProfile(1)->m_nLevel, 1u);

  // Another construction: the slot stays used, marked load-failed, with its chapter.
  ex->m_nConstructionId = 7;
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(m_profiles.GetProfile(1)->m_bUsed, 1);
  EXPECT_EQ(m_profiles.GetProfile(1)->m_bLoadFailed, 1);
  EXPECT_EQ(m_profiles.GetProfile(1)->m_nChapter, 1u);
  EXPECT_EQ(m_profiles.LoadGame(1), static_cast<i32>(0x00010000u | PROFILE_INCOMPATIBLE));
}

// The random sources come back with the game (the screen effects' and the world's, which deals
// the puzzles), but only once the game is shown: the draws of the load in between leave the
// saved sequences where they were, and a save taken in between keeps them. A damaged source
// refuses the save.
TEST_F(ProfileManagerTest, TheRandomSourcesComeBackWithTheGame) {
  Playing(0, u"Ann");
  RandomSourceSeed(&ex->m_effectRandom, 42);
  UtilsRandomSeed(s, 43);
  for (int i = 0; i < 3; ++i) RandomSourceNext(&ex->m_effectRandom), UtilsRandom(s);
  const RandomSource saved = ex->m_effectRandom;
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const u32 next = RandomSourceNext(&ex->m_effectRandom);
  const u32 nextDeal = UtilsRandom(s);

  for (const bool savedAgain : {false, true}) {
    SCOPED_TRACE(savedAgain ? "saved again before it was shown" : "resumed");
    RandomSourceSeed(&ex->m_effectRandom, 7);
    UtilsRandomSeed(s, 8);
    ASSERT_EQ(m_profiles.LoadGame(0), 0);
    RandomSourceNext(&ex->m_effectRandom), UtilsRandom(s);  // draws of the load
    if (savedAgain) {
      ASSERT_EQ(m_profiles.SaveGame(0), 0);
      ASSERT_EQ(m_profiles.LoadGame(0), 0);
    }
    m_profiles.ResumeRandomSource();
    EXPECT_EQ(ex->m_effectRandom.nIndex, saved.nIndex);
    EXPECT_EQ(RandomSourceNext(&ex->m_effectRandom), next);
    EXPECT_EQ(UtilsRandom(s), nextDeal);
    m_profiles.ResumeRandomSource();  // taken up once
    EXPECT_NE(ex->m_effectRandom.nIndex, saved.nIndex);
    EXPECT_NE(UtilsRandom(s), nextDeal);
  }

  // The world's source is the last chunk: its index, then the 624 words of its state.
  const std::vector<u8> good = ReadAll(SavePath(0));
  const size_t index = good.size() - 4 * 625;
  for (const auto& [what, bytes] : std::vector<std::pair<const char*, std::vector<u8>>>{
           {"index past the state", [&] {
              std::vector<u8> b = good;
              b[index] = 113, b[index + 1] = 2;  // 625
              return b;
            }()},
           {"a state of zeros", [&] {
              std::vector<u8> b = good;
              std::fill_n(b.begin() + static_cast<long>(index) + 4, 4 * 624, 0);
              return b;
            }()}}) {
    SCOPED_TRACE(what);
    WriteAll(SavePath(0), bytes);
    EXPECT_LT(m_profiles.LoadGame(0), 0);
  }
}

// A game saved at a door (a level change under way) goes through it again when resumed, once;
// a game saved elsewhere, or a save that cannot be read, leaves no door pending. A door that
// names no level of the game (the menu, an object past the table, a chapter past the rows) is
// refused with its save.
TEST_F(ProfileManagerTest, AGameSavedAtADoorGoesThroughItWhenResumed) {
  m_objects.m_ppObjects[0]->m_nType = OBJECT_TYPE_MAIN_MENU;
  Playing(0, u"Ann");
  m_profiles.m_nSavingLevel = 1;
  m_profiles.m_nSavingChapter = 0;
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  m_profiles.m_nSavingLevel = m_profiles.m_nSavingChapter = -1;
  i32 level = -1, chapter = -1;
  EXPECT_FALSE(m_profiles.TakeLevelChange(&level, &chapter)) << "nothing pending before the load";
  ASSERT_EQ(m_profiles.LoadGame(0), 0);
  ASSERT_TRUE(m_profiles.TakeLevelChange(&level, &chapter));
  EXPECT_EQ(level, 1);
  EXPECT_EQ(chapter, 0);
  EXPECT_FALSE(m_profiles.TakeLevelChange(&level, &chapter)) << "taken once";
  // Resumed and saved again before it went through, the game still has the door to go through.
  ASSERT_EQ(m_profiles.LoadGame(0), 0);
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  ASSERT_EQ(m_profiles.LoadGame(0), 0);
  level = chapter = -1;
  EXPECT_TRUE(m_profiles.TakeLevelChange(&level, &chapter));
  EXPECT_EQ(level, 1);

  // The chunk is the last one: its two words.
  const std::vector<u8> good = ReadAll(SavePath(0));
  const size_t at = good.size() - 8;
  ASSERT_EQ(UtilsReadU32(good.data() + at - UTILS_CHUNK_HEADER_SIZE + 8), 250000u);
  const struct {
    const char* what;
    i32 level, chapter;
  } damaged[] = {{"the main menu", 0, -1}, {"no such object", 2, -1}, {"no such chapter", -1, 2},
                 {"nowhere", -1, -1}, {"a negative chapter", 1, -5}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    std::vector<u8> bytes = good;
    std::memcpy(bytes.data() + at, &d.level, 4);
    std::memcpy(bytes.data() + at + 4, &d.chapter, 4);
    WriteAll(SavePath(0), bytes);
    EXPECT_LT(m_profiles.LoadGame(0), 0);
    EXPECT_FALSE(m_profiles.TakeLevelChange(&level, &chapter));
  }
  // A save taken elsewhere resumes where it was.
  ProfileRecord& r = Playing(0, u"Ann");
  r.m_bDirty = 1;
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  ASSERT_EQ(m_profiles.LoadGame(0), 0);
  EXPECT_FALSE(m_profiles.TakeLevelChange(&level, &chapter));
}

// Each damaged file is refused: the slot stays empty and a full load fails, without a crash.
TEST_F(ProfileManagerTest, DamagedSaveFilesAreRefused) {
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> good = ReadAll(SavePath(0));
  ASSERT_GT(good.size(), 200u);
  // Offsets into the good file: 10001's data at 20, 10005's record starts at 20+22+20+9+20+11+20.
  const size_t name = 20 + 22 + 20 + 9 + 20 + 11 + 20;
  const size_t place = name + 13 + 20;
  struct Case {
    const char* what;
    std::vector<u8> bytes;
  };
  auto patched = [&](size_t at, std::vector<u8> with) {
    std::vector<u8> b = good;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"truncated", std::vector<u8>(good.begin(), good.begin() + 100)},
      {"cut in the last chunk", std::vector<u8>(good.begin(), good.end() - 3)},
      {"format version", patched(20, {201, 0, 0, 0})},
      {"signature", patched(20 + 22 + 20 + 5, {'X'})},
      {"name character size", patched(name + 4, {3})},
      {"name too long", patched(name, {0, 0, 1, 0})},
      {"chapter count", patched(place + 8, {3})},
      {"current chapter", patched(place + 12, {2})},
      {"chapter out of range", patched(place + 4, {5})},
      {"level out of range", patched(place, {9})},
      {"chunk size", patched(4 * 3, {0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(SavePath(0), c.bytes);
    ASSERT_EQ(m_profiles.LoadProfiles(), 0);
    EXPECT_EQ(m_profiles.GetProfile(0)->m_bUsed, 0);
    EXPECT_LT(m_profiles.LoadGame(0), 0);
  }
}

TEST_F(ProfileManagerTest, FailedSaveKeepsThePreviousFile) {
  ProfileRecord& r = Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> before = ReadAll(SavePath(0));

  // The temporary file cannot be made: the save fails, the old file stays, the profile stays dirty.
  r.m_nCompletions = 5;
  r.m_bDirty = 1;
  std::filesystem::create_directory(SavePath(0) + ".tmp");
  EXPECT_LT(m_profiles.SaveGame(0), 0);
  EXPECT_EQ(ReadAll(SavePath(0)), before);
  EXPECT_EQ(r.m_bDirty, 1);
  std::filesystem::remove(SavePath(0) + ".tmp");

  // An object whose state cannot be written fails the save before anything is written.
  static_cast<SavedObject*>(m_objects.m_ppObjects[1])->fail = true;
  EXPECT_LT(m_profiles.SaveGame(0), 0);
  EXPECT_EQ(ReadAll(SavePath(0)), before);
  static_cast<SavedObject*>(m_objects.m_ppObjects[1])->fail = false;

  // No chapter to record fails before anything is written.
  m_chapters.m_nCurrentChapter = CHAPTER_NONE;
  r.m_nChapter = 9;
  EXPECT_LT(m_profiles.SaveGame(0), 0);
  EXPECT_EQ(ReadAll(SavePath(0)), before);
  r.m_nChapter = 1;
  EXPECT_EQ(m_profiles.SaveGame(0), 0);  // no chapter chosen yet: the profile's own is written
  EXPECT_NE(ReadAll(SavePath(0)), before);
}

TEST_F(ProfileManagerTest, RenameDeleteAndMarkKeepTheFileConsistent) {
  Playing(0, u"Ann");
  Playing(1, u"Bea");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> before = ReadAll(SavePath(0));
  EXPECT_EQ(m_profiles.RenameProfile(0, u"Bea"), ERR_FAILED);
  EXPECT_EQ(m_profiles.RenameProfile(0, u"Ann"), 0);
  EXPECT_EQ(ReadAll(SavePath(0)), before);
  EXPECT_EQ(m_profiles.RenameProfile(0, u"Carla"), 0);
  std::vector<u32> ids = TopIds(ReadAll(SavePath(0)));
  EXPECT_EQ(ids, TopIds(before));
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(std::u16string(m_profiles.GetProfile(0)->m_szName), u"Carla");
  EXPECT_EQ(m_profiles.GetProfile(0)->m_nLevel, 1u);

  // Marking with a save writes even when no play time passed.
  EXPECT_EQ(m_profiles.MarkProfile(0, 1), 0);
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bMarked, 1);

  EXPECT_EQ(m_profiles.DeleteProfile(0), 0);
  EXPECT_TRUE(ReadAll(SavePath(0)).empty());
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bUsed, 0);
}

// Renaming rewrites the save file through its temporary file: when that cannot be made, the
// file and the profile both keep the old name.
TEST_F(ProfileManagerTest, ARenameThatCannotBeWrittenKeepsTheOldName) {
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> before = ReadAll(SavePath(0));
  std::filesystem::create_directories(SavePath(0) + ".tmp/inside");
  EXPECT_EQ(m_profiles.RenameProfile(0, u"Carla"), ERR_FAILED);
  EXPECT_EQ(std::u16string(m_profiles.GetProfile(0)->m_szName), u"Ann");
  EXPECT_EQ(ReadAll(SavePath(0)), before);
  std::filesystem::remove_all(SavePath(0) + ".tmp");
  EXPECT_EQ(m_profiles.RenameProfile(0, u"Carla"), 0);
  EXPECT_FALSE(std::filesystem::exists(SavePath(0) + ".tmp"));
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(std::u16string(m_profiles.GetProfile(0)->m_szName), u"Carla");
}

TEST_F(ProfileManagerTest, GameStartResumesOrRestartsAndGameOverCompletes) {
  ProfileRecord& r = m_profiles.m_pRecords[0];
  m_profiles.SetCurrentProfile(0);
  m_objects.m_nStartLevel = 0;

  // Not playing: a new game at chapter 0 even when asked to resume.
  EXPECT_EQ(m_objects.PlayProfile(0), 0);
  EXPECT_EQ(r.m_bPlaying, 1);
  EXPECT_EQ(r.m_nChapter, 0u);
  EXPECT_EQ(m_objects.m_nRequestedLevel, 0);
  EXPECT_EQ(m_objects.m_nRequestedProfile, -1);
  EXPECT_EQ(m_chapters.m_nCurrentChapter, CHAPTER_NONE);

  // Playing: resumed at its chapter; the profile waits with the objects manager.
  r.m_nChapter = 1;
  r.m_nLevel = 1;
  m_chapters.m_nCurrentChapter = 0;
  EXPECT_EQ(m_objects.PlayProfile(0), 0);
  EXPECT_EQ(m_objects.m_nRequestedChapter, 1);
  EXPECT_EQ(m_objects.m_nRequestedProfile, 0);
  EXPECT_EQ(m_profiles.m_nCurrent, -1);

  // A saved game that no longer fits restarts its own chapter.
  m_profiles.SetCurrentProfile(0);
  r.m_bLoadFailed = 1;
  EXPECT_EQ(m_objects.PlayProfile(0), 0);
  EXPECT_EQ(r.m_nLevel, 1u);
  EXPECT_EQ(m_objects.m_nRequestedChapter, 1);

  // A saved chapter outside the table is not resumed.
  r.m_bLoadFailed = 0;
  r.m_nChapter = 7;
  EXPECT_EQ(m_objects.PlayProfile(0), ERR_FAILED);

  r.m_nChapter = 1;
  r.m_PlayTime = {0.0f, 5, 0, 0};
  // The game over a script asks for reaches the objects manager through the world.
  EXPECT_EQ(m_world.OnGameOver(), 0);
  EXPECT_EQ(r.m_bPlaying, 0);
  EXPECT_EQ(r.m_nCompletions, 1u);
  EXPECT_EQ(r.m_nLevel, 0u);
  EXPECT_EQ(r.m_CompletionTime.m_nMinutes, 5);
  EXPECT_EQ(m_objects.m_nRequestedLevel, 0);
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_nCompletions, 1u);
  // The completed game's time is shown again after the restart.
  wchar shown[16];
  m_profiles.FormatPlayTime(0, shown);
  EXPECT_EQ(std::u16string(shown), u"(00:05:00)");
}

// Entering the level a game start asked for makes its profile current: a saved game is loaded
// over objects that were not started, a game never saved starts its objects afresh, and the
// level entered is recorded where the game resumes.
TEST_F(ProfileManagerTest, EnteringTheLevelResumesTheRequestedProfile) {
  auto* study = static_cast<SavedObject*>(m_objects.m_ppObjects[1]);
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  ProfileRecord& bob = Playing(1, u"Bob");
  bob.m_nChapter = 0;
  m_objects.m_nStartLevel = 0;

  m_profiles.SetCurrentProfile(0);
  ASSERT_EQ(m_objects.PlayProfile(0), 0);
  ASSERT_EQ(m_objects.EnterLevel(), 0);
  EXPECT_EQ(m_profiles.m_nCurrent, 0);
  EXPECT_EQ(m_objects.m_pCurrentLevel, study);
  EXPECT_EQ(study->m_nRunState, 0) << "resumed, not started";
  EXPECT_EQ(study->loads, 1);

  // The next game finds the level's model released (a game start frees every idle model).
  study->m_bModelLoaded = 0;
  m_profiles.SetCurrentProfile(1);
  ASSERT_EQ(m_objects.PlayProfile(0), 0);
  ASSERT_EQ(m_objects.EnterLevel(), 0);
  EXPECT_EQ(m_profiles.m_nCurrent, 1);
  EXPECT_EQ(study->m_nRunState, 1) << "a game never saved starts afresh";
  EXPECT_EQ(study->loads, 1);
  EXPECT_EQ(bob.m_nLevel, 1u);
  EXPECT_EQ(bob.m_nChapter, 0u);
  // Another level: the record follows, and the next save must write the new place.
  bob.m_bDirty = 0;
  ASSERT_EQ(m_objects.SwitchLevel(0, 0, 0), 0);
  EXPECT_EQ(bob.m_nLevel, 0u);
  EXPECT_EQ(bob.m_bDirty, 1);
}

}  // namespace

namespace {

// Real game objects: an item found and a level's flashlight come back from the saved game,
// and a saved object whose name the construction no longer has is passed over.
TEST_F(ProfileManagerTest, ObjectStateRoundTripsThroughTheSaveFile) {
  for (u32 i = 0; i < 2; ++i) {
    delete m_objects.m_ppObjects[i];
    PlaceObject(new ManagedTestObject(s, i, i == 0 ? 257 : 513), 2, i == 0 ? "menu" : "study", {"key", "drawer"});
  }
  CObjectsBase* study = m_objects.m_ppObjects[1];
  study->GetElement(0)->m_nState = ITEM_CLICKABLE | ITEM_CONSUMED;
  study->m_nLevelFlags = LevelFlagFlashlight;
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);

  study->GetElement(0)->m_nState = ITEM_CLICKABLE;
  study->m_nLevelFlags = 0;
  ASSERT_EQ(m_profiles.LoadGame(0), 0);
  EXPECT_EQ(study->GetElement(0)->m_nState, ITEM_CLICKABLE | ITEM_CONSUMED);
  EXPECT_EQ(study->m_nLevelFlags, static_cast<u32>(LevelFlagFlashlight));

  // The study renamed in a newer construction: its saved state is skipped, not an error.
  UTILS_FREE(study->m_szName);
  study->m_szName = UtilsStrDupA("attic", 0);
  ASSERT_EQ(m_objects.BuildNameIndex(), 0);
  study->GetElement(0)->m_nState = ITEM_CLICKABLE;
  EXPECT_EQ(m_profiles.LoadGame(0), 0);
  EXPECT_EQ(study->GetElement(0)->m_nState, static_cast<u32>(ITEM_CLICKABLE));
}

// A game larger than the blocks a save file is written and read in: its chunks cross the
// blocks' bounds (the study's is larger than a block), the file holds the bytes of the game's
// chunks written whole, and every item comes back. A chunk damaged past the first block refuses
// the file at its byte; an object that cannot be saved after a block was written keeps the old
// file, and no temporary file is left.
TEST_F(ProfileManagerTest, AGameLargerThanABlockIsSavedAndLoadedThroughBlocks) {
  constexpr u32 kBlock = 0x40000;
  const u32 items[] = {400, 2400, 10};
  std::vector<std::string> names;
  for (u32 i = 0; i < 2400; ++i) names.push_back("item_" + std::to_string(i));
  std::vector<const char*> pointers;
  for (const std::string& name : names) pointers.push_back(name.c_str());
  // The game's own objects (their items read where they lie), and a third that can fail.
  for (u32 i = 0; i < 2; ++i) delete m_objects.m_ppObjects[i];
  UTILS_FREE(m_objects.m_ppObjects);
  m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(CObjectsBase*)));
  m_objects.m_nObjectCount = 3;
  for (u32 i = 0; i < 3; ++i) {
    CObjectsBase* object = i < 2 ? new CObjectsBase(s, i, 0) : new SavedObject(s, i);
    object->m_nType = i == 0 ? 257 : 513;
    PlaceObject(object, items[i], i == 0 ? "menu" : i == 1 ? "study" : "attic", pointers);
    ASSERT_EQ(object->BuildElementNameIndex(), 0);
    for (u32 e = 0; e < items[i]; ++e) object->GetElement(e)->m_nState = e % 3 ? ITEM_CLICKABLE : ITEM_CONSUMED;
  }
  ASSERT_EQ(m_objects.BuildNameIndex(), 0);
  ProfileRecord& r = Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> saved = ReadAll(SavePath(0));
  ASSERT_GT(saved.size(), 2 * kBlock);
  {
    CUtilsStreamChunkTree whole(nullptr, nullptr);
    ASSERT_EQ(m_profiles.WriteChunks(&r, &whole), 0);
    u32 size = 0;
    const u8* bytes = whole.GetFileBytes(&size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(std::vector<u8>(bytes, bytes + size) == saved) << "the file is not the game's chunks";
  }

  for (u32 i = 0; i < 2; ++i)
    for (u32 e = 0; e < items[i]; ++e) m_objects.m_ppObjects[i]->GetElement(e)->m_nState = 0;
  ASSERT_EQ(m_profiles.LoadGame(0), 0) << m_profiles.m_sRefusal;
  for (u32 i = 0; i < 2; ++i) {
    for (u32 e = 0; e < items[i]; ++e) {
      ASSERT_EQ(m_objects.m_ppObjects[i]->GetElement(e)->m_nState, static_cast<u32>(e % 3 ? ITEM_CLICKABLE : ITEM_CONSUMED))
          << "object " << i << ", item " << e;
    }
  }

  // The attic's chunk lies past the first block; its header is damaged.
  u32 attic = 0;
  for (u32 at = 0, objects = 0; at < saved.size() && !attic; at += UtilsReadU32(&saved[at + 12]))
    if (UtilsReadU32(&saved[at + 8]) == 20000 && ++objects == 3) attic = at;
  ASSERT_GT(attic, kBlock);
  std::vector<u8> damaged = saved;
  damaged[attic] ^= 1;
  WriteAll(SavePath(0), damaged);
  EXPECT_LT(m_profiles.LoadGame(0), 0);
  EXPECT_EQ(m_profiles.m_sRefusal,
            "damaged chunk at byte " + std::to_string(attic) + " of " + std::to_string(saved.size()));

  // The refused file is not even moved aside by a save that fails.
  WriteAll(SavePath(0), saved);
  r.m_bDirty = 1;
  static_cast<SavedObject*>(m_objects.m_ppObjects[2])->fail = true;
  EXPECT_LT(m_profiles.SaveGame(0), 0);
  EXPECT_TRUE(ReadAll(SavePath(0)) == saved);
  EXPECT_FALSE(std::filesystem::exists(SavePath(0) + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists(SavePath(0) + ".damaged-1"));
}

// A header damaged inside an object's chunk refuses the file at the byte of that chunk, as a
// damaged chunk is refused, whether the loader walks to the header (an item, an item's
// modifiers, the object's messages) or never goes there (the menu's items, which a read of the
// slots passes over, or those of an object no longer in the game).
TEST_F(ProfileManagerTest, AHeaderDamagedInsideAnObjectRefusesTheFile) {
  for (u32 i = 0; i < 2; ++i) {
    delete m_objects.m_ppObjects[i];
    CObjectsBase* object = new CObjectsBase(s, i, 0);
    object->m_nType = i == 0 ? 257 : 513;
    PlaceObject(object, 3, i == 0 ? "menu" : "study", {"key", "drawer", "lamp"});
    ASSERT_EQ(object->BuildElementNameIndex(), 0);
  }
  ASSERT_EQ(m_objects.BuildNameIndex(), 0);
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> saved = ReadAll(SavePath(0));
  auto word = [&saved](u32 at) { return UtilsReadU32(&saved[at]); };
  // The top-level chunks of the objects, and the children of a chunk, by position.
  std::vector<u32> objects;
  for (u32 at = 0; at < saved.size(); at += word(at + 12))
    if (word(at + 8) == 20000) objects.push_back(at);
  ASSERT_EQ(objects.size(), 2u);
  auto children = [&](u32 at, u32 id) {
    std::vector<u32> found;
    for (u32 c = at + 20 + word(at + 16); c < at + word(at + 12); c += word(c + 12))
      if (word(c + 8) == id) found.push_back(c);
    return found;
  };
  const u32 study = objects[1];
  const std::vector<u32> items = children(study, ELEMENT_STATE_CHUNK);
  ASSERT_EQ(items.size(), 3u);
  const struct Case {
    const char* what;
    u32 object;
    u32 at;  // the header word changed
  } cases[] = {
      {"an item's position", study, items[1]},
      {"an item's size", study, items[2] + 12},
      {"an item's modifiers", study, children(items[0], ELEMENT_MODIFIERS_CHUNK).at(0)},
      {"the last modifiers' size", study, children(items[2], ELEMENT_MODIFIERS_CHUNK).at(0) + 12},
      {"the object's messages", study, children(study, OBJECT_MESSAGES_CHUNK).at(0) + 4},
      {"the menu's item", objects[0], children(objects[0], ELEMENT_STATE_CHUNK).at(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> damaged = saved;
    damaged[c.at] ^= 1;
    WriteAll(SavePath(0), damaged);
    const std::string refusal =
        "damaged chunk at byte " + std::to_string(c.object) + " of " + std::to_string(saved.size());
    ASSERT_EQ(m_profiles.LoadProfiles(), 0);
    EXPECT_EQ(m_profiles.GetProfile(0)->m_bUsed, 0);
    EXPECT_LT(m_profiles.LoadGame(0), 0);
    EXPECT_EQ(m_profiles.m_sRefusal, refusal);
    // The study renamed in a newer construction: its chunk is passed over, and refused all the same.
    UTILS_FREE(m_objects.m_ppObjects[1]->m_szName);
    m_objects.m_ppObjects[1]->m_szName = UtilsStrDupA("attic", 0);
    ASSERT_EQ(m_objects.BuildNameIndex(), 0);
    EXPECT_LT(m_profiles.LoadGame(0), 0);
    EXPECT_EQ(m_profiles.m_sRefusal, refusal);
    UTILS_FREE(m_objects.m_ppObjects[1]->m_szName);
    m_objects.m_ppObjects[1]->m_szName = UtilsStrDupA("study", 0);
    ASSERT_EQ(m_objects.BuildNameIndex(), 0);
  }
}

// A game in progress whose level has not started (its start failed) is not saved: the save
// taken before stays the one to resume. A file that holds such a game all the same (written by
// hand) cannot be resumed: the slot stays the player's and the game starts afresh in the saved
// chapter, as for a save of another construction. Once started, the game saves and resumes.
TEST_F(ProfileManagerTest, AGameWhoseLevelHasNotStartedIsNeitherSavedNorResumed) {
  for (u32 i = 0; i < 2; ++i) {
    delete m_objects.m_ppObjects[i];
    PlaceObject(new ManagedTestObject(s, i, i == 0 ? 257 : 513), 2, i == 0 ? "menu" : "study", {"key", "drawer"});
  }
  ProfileRecord& r = Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  Bytes good;
  ASSERT_TRUE(ReadFileBytes(SavePath(0), &good));
  r.m_bDirty = 1;
  m_objects.m_ppObjects[1]->m_nRunState = 0;
  EXPECT_EQ(m_profiles.SaveGame(0), 0);
  Bytes kept;
  ASSERT_TRUE(ReadFileBytes(SavePath(0), &kept));
  EXPECT_EQ(kept, good);
  EXPECT_EQ(r.m_bDirty, 1) << "the next save writes the game";

  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  stream.Open();
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    ASSERT_EQ(m_profiles.WriteChunks(&r, &tree), 0);
    ASSERT_TRUE(tree.Write());
  }
  ASSERT_TRUE(WriteFileBytes(SavePath(0), Bytes(stream.GetBlock(), stream.GetBlock() + stream.GetSize())));
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  const ProfileRecord* read = m_profiles.GetProfile(0);
  EXPECT_EQ(read->m_bUsed, 1);
  EXPECT_EQ(read->m_bSaved, 0);
  EXPECT_EQ(read->m_bLoadFailed, 1);
  EXPECT_EQ(read->m_nChapter, 1u);
}

}  // namespace

namespace {

// A profile that cannot be saved does not keep the options from being saved, and the failure
// is reported; the profile stays changed for the next try.
TEST_F(ProfileManagerTest, SaveAllTriesOptionsAndProfileBoth) {
  ProfileRecord& r = Playing(0, u"Ann");
  m_profiles.SetCurrentProfile(0);
  // A game whose level was not entered yet is not saved: the save on disk stays as it was.
  EXPECT_EQ(m_world.SaveAll(), 0);
  EXPECT_FALSE(std::filesystem::exists(SavePath(0)));
  EXPECT_EQ(r.m_bDirty, 1);
  m_objects.m_bGameEntered = 1;
  m_profiles.m_parts.chapters = nullptr;
  EXPECT_EQ(m_world.SaveAll(), ERR_FAILED);
  EXPECT_TRUE(std::filesystem::exists(m_folder.Path("user/Seekwell SIG/SIG.v3.options.sav")));
  EXPECT_EQ(r.m_bDirty, 1);
  m_profiles.m_parts.chapters = &m_chapters;
  EXPECT_EQ(m_world.SaveAll(), 0);
  EXPECT_EQ(r.m_bDirty, 0);

  // The options keep the profile played last for the next start.
  m_profiles.SetCurrentProfile(2);
  EXPECT_EQ(m_world.SaveAll(), 0);
  StoredOptions options;
  ASSERT_EQ(ReadOptionsFile(UtilsUtf8ToUtf16(m_folder.Path("user/Seekwell SIG/SIG.v3.options.sav")).c_str(), &options), 0);
  EXPECT_EQ(options.nProfileIndex, 2u);
}

// A save made for another construction cannot be played, but its slot keeps the player's name.
TEST_F(ProfileManagerTest, ASaveOfAnotherConstructionKeepsItsName) {
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  ex->m_nConstructionId = 0x87654321;
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  const ProfileRecord* r = m_profiles.GetProfile(0);
  EXPECT_EQ(r->m_bLoadFailed, 1);
  ASSERT_NE(r->m_szName, nullptr);
  EXPECT_EQ(std::u16string(r->m_szName), u"Ann");
}

}  // namespace

namespace {

std::string ReadLog(const std::string& path) {
  const std::vector<u8> bytes = ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

// A save file the game refuses is never written over: the first write to its slot moves it
// aside (its bytes and its permissions kept, an earlier one never replaced), and the log says
// why it was refused and where it went.
TEST_F(ProfileManagerTest, ARefusedSaveIsKeptAsideBeforeTheSlotIsWrittenAgain) {
  const std::string log = m_folder.Path("game.log");
  UtilsStrCopyW(s->m_szLogPath, UtilsUtf8ToUtf16(log).c_str());
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> good = ReadAll(SavePath(0));
  std::vector<u8> flipped = good;
  flipped[20 + 22 + 20 + 9 + 20 + 4] ^= 0xFF;  // the character size of the platform record
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    u32 constructionId;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"truncated", std::vector<u8>(good.begin(), good.begin() + 100), 0x12345678, "damaged chunk at byte"},
      {"byte flipped", flipped, 0x12345678, "chunk 10004: damaged platform record"},
      {"another construction", good, 0x87654321, "chunk 10002: saved for construction id 305419896"},
  };
  u32 kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ex->m_nConstructionId = 0x12345678;
    WriteAll(SavePath(0), c.bytes);
    chmod(SavePath(0).c_str(), 0640);
    ex->m_nConstructionId = c.constructionId;
    ASSERT_EQ(m_profiles.LoadProfiles(), 0);
    EXPECT_EQ(m_profiles.GetProfile(0)->m_bRefused, 1);
    EXPECT_NE(ReadLog(log).find("# CProfileManager: profile 0 refused"), std::string::npos);
    EXPECT_NE(ReadLog(log).find(c.reason), std::string::npos) << ReadLog(log);
    // The game starts afresh in the slot and reaches the next door.
    Playing(0, u"Ann");
    ASSERT_EQ(m_profiles.SaveGame(0), 0);
    const std::string aside = SavePath(0) + ".damaged-" + std::to_string(++kept);
    EXPECT_EQ(ReadAll(aside), c.bytes);
    struct stat info {};
    ASSERT_EQ(stat(aside.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(ReadLog(log).find("is kept as \"" + aside + "\""), std::string::npos);
    EXPECT_EQ(m_profiles.GetProfile(0)->m_bRefused, 0);
    // The next save writes over the fresh game only.
    m_profiles.GetProfile(0)->m_bDirty = 1;
    ASSERT_EQ(m_profiles.SaveGame(0), 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath(0) + ".damaged-" + std::to_string(kept + 1)));
  }
  // Every file kept so far is still there, untouched.
  EXPECT_EQ(ReadAll(SavePath(0) + ".damaged-1"), cases[0].bytes);
  EXPECT_EQ(ReadAll(SavePath(0) + ".damaged-2"), cases[1].bytes);
  s->m_szLogPath[0] = 0;
}

// A save that passes the slot scan but whose game cannot be restored is refused by the full
// load, and a deletion of a slot whose file was refused keeps that file too; a missing or
// empty file is an empty slot, not a refusal.
TEST_F(ProfileManagerTest, AFullLoadThatFailsRefusesTheSave) {
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  std::vector<u8> bytes = ReadAll(SavePath(0));
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  ASSERT_EQ(m_profiles.GetProfile(0)->m_bRefused, 0);
  // A script chunk added at the end names an object the construction does not have.
  const std::vector<u8> extra = Chunk(static_cast<u32>(bytes.size()), 30001, Out().u32_(9).b);
  bytes.insert(bytes.end(), extra.begin(), extra.end());
  WriteAll(SavePath(0), bytes);
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bRefused, 0) << "the scan reads the header only";
  EXPECT_LT(m_profiles.LoadGame(0), 0);
  EXPECT_EQ(m_profiles.m_sRefusal, "chunk 30001: a script state of no object of the construction");
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bRefused, 1);
  EXPECT_EQ(m_profiles.DeleteProfile(0), 0);
  EXPECT_EQ(ReadAll(SavePath(0) + ".damaged-1"), bytes);
  EXPECT_TRUE(ReadAll(SavePath(0)).empty());

  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bRefused, 0);
  EXPECT_EQ(m_profiles.GetProfile(1)->m_bRefused, 0);
  EXPECT_TRUE(m_profiles.m_sRefusal.empty());
}

// A save file longer than any save the game reads (a sparse file here) is refused as too large,
// with that reason rather than a read error, and kept aside like any other refused file.
TEST_F(ProfileManagerTest, ASaveFileTooLargeIsRefusedAsTooLarge) {
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  std::filesystem::resize_file(SavePath(0), 0x80000000ull);
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bRefused, 1);
  EXPECT_LT(m_profiles.LoadGame(0), 0);
  EXPECT_EQ(m_profiles.m_sRefusal, "cannot be read: " + SystemErrorText(EFBIG));
}

// A temporary save file a crash left is removed at the next start; one planted as a link is
// removed, not followed: the file it names, outside the player's folder, stays as it was.
TEST_F(ProfileManagerTest, TemporaryFilesAreNeverFollowedAndStaleOnesGo) {
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  WriteAll(SavePath(1) + ".tmp", {1, 2, 3});
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  EXPECT_FALSE(std::filesystem::exists(SavePath(1) + ".tmp"));

  const std::string outside = m_folder.Path("outside.txt");
  WriteAll(outside, {'k', 'e', 'e', 'p'});
  for (const std::string& path : {SavePath(0), m_folder.Path("user/Seekwell SIG/SIG.v3.options.sav")}) {
    SCOPED_TRACE(path);
    std::filesystem::create_symlink(outside, path + ".tmp");
    Playing(0, u"Ann");
    m_profiles.SetCurrentProfile(0);
    m_objects.m_bGameEntered = 1;
    EXPECT_EQ(m_world.SaveAll(), 0);
    EXPECT_EQ(ReadAll(outside), (std::vector<u8>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::is_symlink(path + ".tmp"));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_GT(ReadAll(path).size(), 4u);
  }
}

// A save that cannot be written keeps the old file, and its reason, the system's, is kept for
// the interface and logged.
TEST_F(ProfileManagerTest, AFailedSaveKeepsAndLogsTheSystemsReason) {
  const std::string log = m_folder.Path("game.log");
  UtilsStrCopyW(s->m_szLogPath, UtilsUtf8ToUtf16(log).c_str());
  Playing(0, u"Ann");
  m_profiles.SetCurrentProfile(0);
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> before = ReadAll(SavePath(0));
  // A folder where the temporary file goes, holding a file: it cannot be made, nor removed.
  std::filesystem::create_directories(SavePath(0) + ".tmp/inside");
  ProfileRecord& r = *m_profiles.GetProfile(0);
  r.m_bDirty = 1;
  m_objects.m_bGameEntered = 1;
  EXPECT_EQ(m_world.SaveAll(), ERR_FAILED);
  EXPECT_EQ(ReadAll(SavePath(0)), before);
  EXPECT_EQ(m_profiles.m_nSaveError, EISDIR);
  EXPECT_EQ(m_profiles.m_sSaveError, std::strerror(EISDIR));
  EXPECT_NE(ReadLog(log).find(std::string("# CProfileManager::SaveGame failed! profile 0: ") + std::strerror(EISDIR)),
            std::string::npos)
      << ReadLog(log);
  std::filesystem::remove_all(SavePath(0) + ".tmp");
  EXPECT_EQ(m_world.SaveAll(), 0);
  EXPECT_EQ(m_profiles.m_nSaveError, 0);
  EXPECT_TRUE(m_profiles.m_sSaveError.empty());
  s->m_szLogPath[0] = 0;
}

}  // namespace

namespace {

// A restored object that the game's parameter check refuses.
class UncheckedObject : public SavedObject {
 public:
  using SavedObject::SavedObject;
  i32 LoadState(CUtilsStreamChunk* chunk) override {
    m_nRunState = 1;
    return SavedObject::LoadState(chunk);
  }
  i32 CheckParameters() override { return ERR_FAILED; }
};

// A saved game whose objects load but whose restored state fails the game's check is refused
// as well: the fresh start does not write over it.
TEST_F(ProfileManagerTest, ARestoredStateTheGameRejectsRefusesTheSave) {
  const std::string log = m_folder.Path("game.log");
  UtilsStrCopyW(s->m_szLogPath, UtilsUtf8ToUtf16(log).c_str());
  delete m_objects.m_ppObjects[1];
  PlaceObject(new UncheckedObject(s, 1), 0, "study");
  ASSERT_EQ(m_objects.BuildNameIndex(), 0);
  m_objects.m_nStartLevel = 0;
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  const std::vector<u8> saved = ReadAll(SavePath(0));
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  m_profiles.SetCurrentProfile(0);
  ASSERT_EQ(m_objects.PlayProfile(0), 0);
  EXPECT_EQ(m_objects.EnterLevel(), ERR_FAILED);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bRefused, 1);
  EXPECT_NE(ReadLog(log).find("the restored object \"study\" fails its parameter check"), std::string::npos)
      << ReadLog(log);
  Playing(0, u"Ann");
  ASSERT_EQ(m_profiles.SaveGame(0), 0);
  EXPECT_EQ(ReadAll(SavePath(0) + ".damaged-1"), saved);
  s->m_szLogPath[0] = 0;
}

// A toolbox window whose own saved state is empty, like SavedObject's.
class SavedWindow : public CObjectsInterfaceToolbox {
 public:
  SavedWindow(CSharedInfos* shared, u32 index) : CObjectsInterfaceToolbox(shared, index, 0) {}
  i32 LoadState(CUtilsStreamChunk*) override { return 0; }
  i32 SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk*) override { return 0; }
  i32 RunScriptEvent(u32) override { return 0; }
};

// A game saved while the toolbox is open over the level comes back with the toolbox open over
// it and the script that waits for the toolbox still waiting.
TEST_F(ProfileManagerTest, AnOpenToolboxRoundTripsThroughTheSaveFile) {
  delete m_objects.m_ppObjects[0];
  PlaceObject(new SavedWindow(s, 0), 0, "menu");
  m_objects.m_nToolboxObject = 0;
  CToolboxManager toolbox(s);
  ASSERT_EQ(toolbox.Load(), 0);
  m_world.m_pToolboxManager = &toolbox;
  m_profiles.m_parts.toolbox = &toolbox;
  ASSERT_EQ(toolbox.Start(1, 0), 0);
  toolbox.m_fFade = 0.75f;
  CommandHandle waiting{};
  ASSERT_EQ(m_commands.AddCommand(1, 3, 0, 9, 9, 0, &waiting), 0);
  ASSERT_EQ(toolbox.AddCommand(&waiting), 0);
  Playing(1, u"Bea");
  ASSERT_EQ(m_profiles.SaveGame(1), 0);

  // The level left: the toolbox closes and its script goes on.
  EXPECT_EQ(toolbox.Close(false), 0);
  EXPECT_EQ(m_recorder.completions.size(), 1u);
  ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  ASSERT_EQ(m_profiles.LoadGame(1), 0);
  EXPECT_EQ(toolbox.m_nOwner, 1);
  EXPECT_EQ(toolbox.m_fFade, 0.75f);
  ASSERT_EQ(toolbox.m_pCommands->m_nHandles, 1u);
  EXPECT_EQ(toolbox.m_pCommands->m_pHandles[0].word1, 9u);
  // Its close resumes the restored script.
  EXPECT_EQ(toolbox.Close(false), 0);
  EXPECT_EQ(m_recorder.completions.size(), 2u);
  m_profiles.m_parts.toolbox = nullptr;
  m_world.m_pToolboxManager = nullptr;
  toolbox.Release();
}

}  // namespace
