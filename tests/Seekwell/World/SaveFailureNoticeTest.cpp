// A save that fails is told to the player in a message popup of the current level, with the
// system's reason, once for a reason repeated until a save succeeds; the game plays on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Managers/ChaptersManager.h"
#include "Managers/PopupManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"
#include "Seekwell/Managers/PopupWorld.h"
#include "World/SeekwellWorld.h"
#include "tools/TestFolder.h"

namespace {

// The popup world of the popup manager's tests (level 0, popups interface 1) playing profile
// slot 0, whose saves go to a temporary player folder.
class SaveFailureNotice : public PopupWorld {
 protected:
  void SetUp() override {
    PopupWorld::SetUp();
    ASSERT_TRUE(m_folder.IsValid());
    setenv("APPDATA", m_folder.Path("user").c_str(), 1);
    UtilsStrCopyW(m_world.m_szRawSignature, u"SIG");
    m_chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(1, sizeof(ChapterRow)));
    m_chapters.m_pChapters[0] = {0, 0};
    m_chapters.m_nChapterCount = 1;
    m_world.m_pChaptersManager = &m_chapters;
    m_world.m_pProfileManager = &m_profiles;
    m_profiles.m_parts.objects = &m_objects;
    m_profiles.m_parts.chapters = &m_chapters;
    m_profiles.m_nCount = 1;
    ASSERT_EQ(m_profiles.LoadProfiles(), 0);
    ASSERT_EQ(m_profiles.RenameProfile(0, u"Ann"), 0);
    ProfileRecord& record = *m_profiles.GetProfile(0);
    record.m_bUsed = record.m_bPlaying = 1;
    m_profiles.SetCurrentProfile(0);
    m_level->m_nRunState = 1;
    m_objects.m_bGameEntered = 1;
    m_popupsObject->m_bModelLoaded = 1;
    m_popupsObject->GetElement(3)->m_rcDesign[2] = 1000.0f;
    AddText("save_failed", u"The game could not be saved:");
    m_world.m_nWorldState = WORLD_STATE_GAME;
  }
  void TearDown() override {
    m_profiles.Release();
    m_chapters.Release();
    m_world.m_pChaptersManager = nullptr;
    m_world.m_pProfileManager = nullptr;
    unsetenv("APPDATA");
    PopupWorld::TearDown();
  }

  // A level change's save of the changed game; with fail, a folder stands where the save's
  // temporary file goes: it can be neither made nor removed.
  i32 Save(bool fail) {
    const std::string blocker = m_folder.Path("user/Seekwell SIG/SIG.v3.profile_full_0.sav.tmp/inside");
    std::error_code error;
    if (fail) {
      std::filesystem::create_directories(blocker, error);
    } else {
      std::filesystem::remove_all(std::filesystem::path(blocker).parent_path(), error);
    }
    m_profiles.GetProfile(0)->m_bDirty = 1;
    return m_world.SaveCurrentProfile();
  }
  // One game frame of the world, with Escape released when asked; ERR_FAILED ends the run.
  i32 GameFrame(bool escape = false) {
    s->m_abKeyUp[WorldKeyCode(VK_ESCAPE)] = escape;
    const i32 result = m_world.Update();
    s->m_abKeyUp[WorldKeyCode(VK_ESCAPE)] = 0;
    return result;
  }
  std::u16string Message() const { return m_popups.m_szMessage ? std::u16string(m_popups.m_szMessage) : u"<none>"; }

  TestFolder m_folder;
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
  CProfileManager m_profiles{m_world.m_pSharedInfos};
};

const std::u16string kNotice = u"The game could not be saved: " + UtilsUtf8ToUtf16(std::strerror(EISDIR));

TEST_F(SaveFailureNotice, IsToldOnceForAReasonUntilASaveSucceedsAndPlayGoesOn) {
  struct Step {
    const char* what;
    bool fail;
    bool told;
  };
  const Step steps[] = {
      {"a failed save is told", true, true},
      {"the same reason again is not", true, false},
      {"nor a third time", true, false},
      {"a save that succeeds tells nothing", false, false},
      {"after it the same failure is told again", true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    m_popupsObject->events.clear();
    EXPECT_EQ(Save(step.fail), step.fail ? ERR_FAILED : 0);
    ASSERT_EQ(GameFrame(), 0);
    EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_GAME);
    if (!step.told) {
      EXPECT_EQ(m_popups.m_nMessageOwner, -1);
      continue;
    }
    EXPECT_EQ(m_popups.m_nMessageOwner, 0) << "shown over the current level";
    EXPECT_EQ(m_popups.m_nMessageItem, -1);
    EXPECT_EQ(Message(), kNotice);
    EXPECT_EQ(m_popupsObject->events, (std::vector<u32>{SCRIPT_EVENT_FOCUS, SCRIPT_EVENT_SHOW}));
    // The level goes on behind it; the message closes as any message does.
    ASSERT_EQ(GameFrame(), 0);
    EXPECT_EQ(m_popups.m_nMessageOwner, 0);
    ASSERT_EQ(GameFrame(true), 0);
    EXPECT_EQ(m_popups.m_nMessageOwner, -1);
    EXPECT_EQ(m_popupsObject->events, (std::vector<u32>{SCRIPT_EVENT_FOCUS, SCRIPT_EVENT_SHOW, SCRIPT_EVENT_HIDE}));
  }
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bDirty, 1) << "the next level change tries again";
}

// An open popup of the scene is read first; the notice waits for it, keeps its reason through a
// resize, and goes when a save succeeds before it was shown.
TEST_F(SaveFailureNotice, WaitsForTheScenesPopupAndKeepsItsReasonThroughAResize) {
  AddText("welcome", u"welcome");
  AddText("found", u"found it");
  for (const char* open : {"text", "message"}) {
    SCOPED_TRACE(open);
    if (std::strcmp(open, "text") == 0) {
      ASSERT_EQ(m_popups.ShowPopupTextByName("welcome"), 0);
    } else {
      ASSERT_EQ(m_popups.ShowPopupMessage(0, "found", "key"), 0);
    }
    ASSERT_EQ(Save(true), ERR_FAILED);
    ASSERT_EQ(GameFrame(), 0);
    EXPECT_NE(Message(), kNotice);
    ASSERT_EQ(GameFrame(true), 0);  // Escape closes the scene's popup
    ASSERT_EQ(GameFrame(), 0);
    EXPECT_EQ(Message(), kNotice);
    ASSERT_EQ(m_popups.Resize(), 0);
    EXPECT_EQ(Message(), kNotice);
    ASSERT_EQ(GameFrame(true), 0);
    ASSERT_EQ(Save(false), 0);
  }
  // A failure still waiting when a save succeeds is no news any more.
  ASSERT_EQ(m_popups.ShowPopupTextByName("welcome"), 0);
  ASSERT_EQ(Save(true), ERR_FAILED);
  ASSERT_EQ(GameFrame(), 0);
  ASSERT_EQ(Save(false), 0);
  ASSERT_EQ(GameFrame(true), 0);
  ASSERT_EQ(GameFrame(), 0);
  EXPECT_EQ(m_popups.m_nMessageOwner, -1);
}

// Without a game level or a loaded popups interface only the log tells; the player, never
// told, is told at the next failure in a level.
TEST_F(SaveFailureNotice, WithoutAPopupsInterfaceOnlyTheLogTells) {
  const auto failAndLook = [&] {
    EXPECT_EQ(Save(true), ERR_FAILED);
    EXPECT_EQ(GameFrame(), 0);
    return m_popups.m_nMessageOwner != -1;
  };
  m_level->m_nType = OBJECT_TYPE_MAIN_MENU;
  EXPECT_FALSE(failAndLook()) << "the title screen";
  m_level->m_nType = 513;
  m_popupsObject->m_bModelLoaded = 0;
  EXPECT_FALSE(failAndLook()) << "a popups interface not loaded";
  EXPECT_TRUE(m_popupsObject->events.empty());
  m_popupsObject->m_bModelLoaded = 1;
  EXPECT_TRUE(failAndLook());
  EXPECT_EQ(Message(), kNotice);
}

}  // namespace
