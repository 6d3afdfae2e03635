// A save file the game refuses is refused by `seekdata check` for the same reason: the checker
// runs the game's own profile reader over every chunk, the managers' states and the screen
// effects' random source included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managers/ChaptersManager.h"
#include "Managers/PopupManager.h"
#include "Managers/TutoManager.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"
#include "SeekData/Bytes.h"
#include "SeekData/Check.h"
#include "SeekData/StateCheck.h"
#include "Seekwell/ManagerWorld.h"
#include "tools/TestFolder.h"

namespace {

constexpr u32 kChunkHeaderBytes = 20;
constexpr u32 kRandomChunk = 230000;

// Where the data of the file's top-level chunk of that id starts, and its length; npos when the
// file has none.
size_t ChunkData(const Bytes& file, u32 id, u32* length) {
  for (size_t at = 0; at + kChunkHeaderBytes <= file.size();) {
    const u32 total = PeekU32(file, at + 12);
    if (PeekU32(file, at + 8) == id) {
      *length = PeekU32(file, at + 16);
      return at + kChunkHeaderBytes;
    }
    if (total < kChunkHeaderBytes) break;
    at += total;
  }
  return std::string::npos;
}

// A saved game written by the game's own writer, over the managers the checker reads without a
// world: two objects (the menu and the level played) and the screen effects' random source.
class ProfileCheckTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    AttachWorld(2);
    PlaceObject(new EnterableTestObject(s, 0), 1, "hall", {"door"});
    PlaceObject(new EnterableTestObject(s, 1), 2, "study", {"drawer", "key"});
    ASSERT_EQ(m_objects.BuildNameIndex(), 0);
    ASSERT_EQ(m_commands.Load(), 0);
    UtilsStrCopyA(m_world.m_szRawSignatureA, sizeof(m_world.m_szRawSignatureA), "SIG");
    UtilsStrCopyW(m_world.m_szRawSignature, u"SIG");
    ex->m_nConstructionId = 42;
    m_chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(2, sizeof(ChapterRow)));
    m_chapters.m_pChapters[0] = {100, 0};
    m_chapters.m_pChapters[1] = {200, 1};
    m_chapters.m_nChapterCount = 2;
    m_chapters.m_nCurrentChapter = 1;
    m_world.m_pChaptersManager = &m_chapters;
    m_world.m_pProfileManager = &m_profiles;
    // The game's managers as a world without a construction has them: the popups and the
    // tutorial save only once loaded.
    ASSERT_EQ(m_popups.Load(), 0);
    ASSERT_EQ(m_tuto.Load(), 0);
    m_profiles.m_parts = m_managers.Parts();
    m_profiles.m_parts.popups = &m_popups;
    m_profiles.m_parts.tuto = &m_tuto;
    m_profiles.m_parts.objects = &m_objects;
    m_profiles.m_parts.chapters = &m_chapters;
    m_profiles.m_parts.commands = &m_commands;
    setenv("APPDATA", m_folder.Path("user").c_str(), 1);
    m_profiles.m_nCount = 1;
    ASSERT_EQ(m_profiles.LoadProfiles(), 0);
    RandomSourceSeed(&ex->m_effectRandom, 42);

    ProfileRecord& r = m_profiles.m_pRecords[0];
    ASSERT_EQ(m_profiles.RenameProfile(0, u"Ann"), 0);
    r.m_bUsed = r.m_bPlaying = r.m_bDirty = 1;
    r.m_nLevel = 1;
    r.m_nChapter = 1;
    m_objects.m_ppObjects[1]->m_nRunState = 1;
    ASSERT_EQ(m_profiles.SaveGame(0), 0);
    ASSERT_TRUE(ReadFileBytes(SavePath(), &m_good));
  }
  void TearDown() override {
    m_profiles.Release();
    m_popups.Release();
    m_tuto.Release();
    m_chapters.Release();
    m_world.m_pChaptersManager = nullptr;
    m_world.m_pProfileManager = nullptr;
    unsetenv("APPDATA");
    DetachWorld();
  }
  std::string SavePath() { return m_folder.Path("user/Seekwell SIG/SIG.v3.profile_full_0.sav"); }

  TestFolder m_folder;
  WorldlessManagers m_managers;
  CPopupManager m_popups{m_world.m_pSharedInfos};
  CTutoManager m_tuto{m_world.m_pSharedInfos};
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
  CProfileManager m_profiles{m_world.m_pSharedInfos};
  Bytes m_good;
};

TEST_F(ProfileCheckTest, ADamagedChunkIsRefusedByTheCheckerForTheGamesReason) {
  bool ok = false;
  const std::string line = CheckFile(SavePath(), &ok);
  ASSERT_TRUE(ok) << line;
  ASSERT_EQ(m_profiles.LoadGame(0), 0);

  u32 length = 0;
  const size_t random = ChunkData(m_good, kRandomChunk, &length);
  ASSERT_EQ(length, 2500u);
  // The world's source follows it, empty in a save taken away from a door.
  ASSERT_EQ(random + length + kChunkHeaderBytes, m_good.size()) << "the effects' source, then an empty one";
  u32 fadeLength = 0;
  const size_t fades = ChunkData(m_good, 130000, &fadeLength);
  ASSERT_NE(fades, std::string::npos);
  u32 objectiveLength = 0;
  const size_t objectives = ChunkData(m_good, 220000, &objectiveLength);
  ASSERT_NE(objectives, std::string::npos);

  struct Case {
    const char* what;
    Bytes bytes;
    const char* refusal;  // the game's reason
  };
  const auto patched = [this](size_t at, u32 word) {
    Bytes b = m_good;
    PokeU32(b, at, word);
    return b;
  };
  const std::vector<Case> cases = {
      {"the random source cut from 2,500 to 108 bytes",
       [&] {
         Bytes b(m_good.begin(), m_good.begin() + static_cast<long>(random) + 108);
         PokeU32(b, random - kChunkHeaderBytes + 12, kChunkHeaderBytes + 108);
         PokeU32(b, random - kChunkHeaderBytes + 16, 108);
         return b;
       }(),
       "chunk 230000: the screen effects' random source cannot be restored"},
      {"the random source's index past its state", patched(random, 625),
       "chunk 230000: the screen effects' random source cannot be restored"},
      {"a fade count beyond the chunk", patched(fades, 0x7FFFFFFF),
       "chunk 130000: the saved state of its manager cannot be restored"},
      {"an objective count beyond the chunk", patched(objectives + 4, 0x7FFFFFFF),
       "chunk 220000: the saved state of its manager cannot be restored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(SavePath(), c.bytes));
    EXPECT_LT(m_profiles.LoadGame(0), 0);
    EXPECT_EQ(m_profiles.m_sRefusal, c.refusal);
    EXPECT_EQ(CheckFile(SavePath(), &ok),
              SavePath() + ": profile: error: refused by the game's reader: " + std::string(c.refusal));
    EXPECT_FALSE(ok);
  }
}

}  // namespace
