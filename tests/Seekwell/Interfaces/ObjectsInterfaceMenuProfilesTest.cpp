// The main menu's profile screens: the name typed one character per frame, the accepted name
// trimmed and checked, the reserved debug names, the delete confirmation, the profile list's
// rows, and the games started from them.
#include <filesystem>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Managers/ChaptersManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Profiles/ProfileManager.h"
#include "Seekwell/ManagerWorld.h"
#include "World/Transitions.h"
#include "tools/TestFolder.h"

namespace {

// Counts the layouts the profile screens ask for.
class ProfilesMenu : public CObjectsInterfaceMenu {
 public:
  using CObjectsInterfaceMenu::CObjectsInterfaceMenu;
  i32 Resize() override {
    ++resizes;
    return 0;
  }
  int resizes = 0;
};

// Symbols of the charset font in the tests: character c is code c + 0x100.
constexpr u16 kCodeShift = 0x100;

class MenuProfiles : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    setenv("APPDATA", m_folder.Path("user").c_str(), 1);
    AttachWorld(2);
    for (u32 i = 0; i < 2; ++i) PlaceObject(new EnterableTestObject(s, i), 0, i == 0 ? "menu" : "study");
    ASSERT_EQ(m_objects.BuildNameIndex(), 0);
    UtilsStrCopyW(m_world.m_szRawSignature, u"SIG");
    m_chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(1, sizeof(ChapterRow)));
    m_chapters.m_pChapters[0] = {100, 1};
    m_chapters.m_nChapterCount = 1;
    m_world.m_pChaptersManager = &m_chapters;
    m_world.m_pProfileManager = &m_profiles;
    m_profiles.m_parts.chapters = &m_chapters;
    Slots(3);

    m_world.m_pStringsManager = new CStringsManager(s);
    ASSERT_EQ(m_world.m_pStringsManager->Load(), 0);
    CStringsRaw* table = m_world.m_pStringsManager->m_pStrings;
    table->Append(u"Level", -1);  // a level string before the commons
    for (u32 id = 0; id < 56; ++id) table->Append(Commons(id).c_str(), -1);
    m_world.m_pStringsManager->m_nCommonsCount = 56;
    m_world.m_pFont = new CLumenFont(s);
    m_world.m_pFont->m_nType = FONT_TYPE_GLYPH;
    m_world.m_pTransitions = new CTransitions(s, nullptr);
    m_world.m_nWorldState = WORLD_STATE_GAME;
  }
  void TearDown() override {
    delete m_world.m_pTransitions;
    m_world.m_pTransitions = nullptr;
    delete m_world.m_pFont;
    m_world.m_pFont = nullptr;
    m_world.m_pStringsManager->Release();
    delete m_world.m_pStringsManager;
    m_world.m_pStringsManager = nullptr;
    m_profiles.Release();
    m_chapters.Release();
    m_world.m_pChaptersManager = nullptr;
    m_world.m_pProfileManager = nullptr;
    DetachWorld();
    unsetenv("APPDATA");
  }
  static std::u16string Commons(u32 id) {
    switch (id) {
      case 12: return u"Empty";
      case 13: return u"Played";
      case 53: return u"Profile 1";
      case 54: return u"Profile 2";
      case 55: return u"Profile 3";
      default: return u"c" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
    }
  }
  // count empty slots, slot 0 current.
  void Slots(u32 count) {
    m_profiles.m_nCount = count;
    m_profiles.m_nCurrent = 0;
    ASSERT_EQ(m_profiles.LoadProfiles(), 0);
  }
  // A slot in use with a name (none: nullptr), playing or not.
  ProfileRecord& Used(u32 n, const char16_t* name, u8 playing = 0) {
    ProfileRecord& r = m_profiles.m_pRecords[n];
    if (name) EXPECT_EQ(m_profiles.RenameProfile(n, name), 0);
    r.m_bUsed = 1;
    r.m_bPlaying = playing;
    return r;
  }
  std::u16string Name(u32 n) {
    const wchar* name = m_profiles.GetProfile(n)->m_szName;
    return name ? name : u"(none)";
  }
  // The charset font, its symbols c + 0x100 over the ASCII range, and its commons in symbols.
  void UseCharsetFont() {
    CStringsManager* strings = m_world.m_pStringsManager;
    strings->m_pSymbols = static_cast<u16*>(UTILS_ALLOC(128 * sizeof(u16)));
    for (u16 c = 0; c < 128; ++c) strings->m_pSymbols[c] = c + kCodeShift;
    strings->m_nSymbolCount = 128;
    for (u32 id = 0; id < 56; ++id) strings->m_pStrings->Replace(Symbols(Commons(id)).c_str(), 1 + id);
    m_world.m_pFont->m_nType = FONT_TYPE_CHARSET;
  }
  static std::u16string Symbols(std::u16string text) {
    for (char16_t& c : text) c = static_cast<char16_t>(c + kCodeShift);
    return text;
  }

  TestFolder m_folder;
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
  CProfileManager m_profiles{m_world.m_pSharedInfos};
  ProfilesMenu m_menu{m_world.m_pSharedInfos, 0, 0};
};

// Each frame's character edits the name: the accepted set, 12 characters at most, Backspace
// and delete, Enter or line feed to accept; no character, no set or an empty set change nothing.
TEST_F(MenuProfiles, TheNameTakesTheCharacterOfEachFrame) {
  const wchar* set = MENU_PROFILE_NAME_CHARACTERS;
  struct Case {
    const char16_t* before;
    u16 c;
    const wchar* accepted;
    i32 answer;
    const char16_t* after;
  };
  const Case cases[] = {
      {u"Al", 'i', set, ERR_FAILED, u"Ali"},
      {u"Al", ' ', set, ERR_FAILED, u"Al "},
      {u"Al", '7', set, ERR_FAILED, u"Al7"},
      {u"Al", 0, set, ERR_FAILED, u"Al"},
      {u"Al", 'i', nullptr, ERR_FAILED, u"Al"},
      {u"Al", 'i', u"", ERR_FAILED, u"Al"},
      {u"Al", 0xE9, set, ERR_FAILED, u"Al"},
      {u"Al", '_', set, ERR_FAILED, u"Al"},
      {u"Al", '*', set, ERR_FAILED, u"Al"},
      {u"Al", 8, set, ERR_FAILED, u"A"},
      {u"Al", 127, set, ERR_FAILED, u"A"},
      {u"", 8, set, ERR_FAILED, u""},
      {u"Al", 13, set, 0, u"Al"},
      {u"Al", 10, set, 0, u"Al"},
      {u"", 13, set, 0, u""},
      {u"", 13, nullptr, ERR_FAILED, u""},
      {u"ABCDEFGHIJK", 'L', set, ERR_FAILED, u"ABCDEFGHIJKL"},
      {u"ABCDEFGHIJKL", 'M', set, ERR_FAILED, u"ABCDEFGHIJKL"},
      {u"ABCDEFGHIJKL", 8, set, ERR_FAILED, u"ABCDEFGHIJK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << c.c << " after " << std::u16string(c.before).size());
    UtilsStrCopyW(m_menu.m_szProfileName, c.before);
    s->m_wLastChar = c.c;
    EXPECT_EQ(m_menu.OnProfileNameChar(MENU_PROFILE_NAME_MAX, c.accepted), c.answer);
    EXPECT_EQ(std::u16string(m_menu.m_szProfileName), c.after);
  }
  // A charset font's name is typed in its symbols.
  UseCharsetFont();
  m_menu.m_szProfileName[0] = 0;
  for (u16 c : std::vector<u16>{'B', 'o', 8, 'e', 'a'}) {
    s->m_wLastChar = c;
    m_menu.OnProfileNameChar(MENU_PROFILE_NAME_MAX, set);
  }
  EXPECT_EQ(std::u16string(m_menu.m_szProfileName), Symbols(u"Bea"));
}

// An accepted name loses the spaces around it; a blank one and the slot's own default name
// change nothing (and the game starts); a name another profile bears is refused and leads back
// to the list; a game in progress renamed goes back to the list. Without a current profile
// nothing is named.
TEST_F(MenuProfiles, AcceptedNamesAreTrimmedAndMustBeFree) {
  Used(1, u"Bea");
  struct Case {
    const char16_t* typed;
    u8 playing;
    i32 answer;
    u32 state;
    const char16_t* stored;
  };
  const Case cases[] = {
      {u"  Ann  ", 0, 0, MENU_STATE_MAIN, u"Ann"},
      {u"   ", 0, 0, MENU_STATE_MAIN, u"(none)"},
      {u"Profile 1", 0, 0, MENU_STATE_MAIN, u"(none)"},
      {u"Profile 2", 0, 0, MENU_STATE_MAIN, u"Profile 2"},  // another slot's default name
      {u"Bea", 0, ERR_FAILED, MENU_STATE_PROFILES, u"(none)"},
      {u" Bea", 0, ERR_FAILED, MENU_STATE_PROFILES, u"(none)"},
      {u"ZOVERUZOZ", 0, 0, MENU_STATE_MAIN, u"ZOVERUZOZ"},
      {u"Ann", 1, 0, MENU_STATE_PROFILES, u"Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    m_profiles.DeleteProfile(0);
    ProfileRecord& record = m_profiles.m_pRecords[0];
    record.m_bPlaying = c.playing;
    record.m_bUsed = c.playing;
    m_menu.m_nMenuState = MENU_STATE_PROFILES;
    m_menu.StartProfileName(0);
    UtilsStrCopyW(m_menu.m_szProfileName, c.typed);
    const int resizes = m_menu.resizes;
    EXPECT_EQ(m_menu.AcceptProfileName(&record), c.answer);
    EXPECT_EQ(m_menu.m_nMenuState, c.state);
    EXPECT_EQ(Name(0), c.stored);
    EXPECT_EQ(m_menu.resizes, resizes + (c.answer == 0 ? 1 : 0));
    // A game started is a new game of slot 0.
    EXPECT_EQ(record.m_bPlaying, c.playing || c.state == MENU_STATE_MAIN ? 1 : 0);
    EXPECT_EQ(ex->m_bDebugMode, 0);
  }
  EXPECT_EQ(Name(1), u"Bea");

  // A name in the charset font's symbols is stored in characters; the default name compares in
  // characters too.
  UseCharsetFont();
  m_profiles.DeleteProfile(0);
  EXPECT_EQ(m_menu.ApplyProfileName(Symbols(u" Profile 1 ").c_str()), 0);
  EXPECT_EQ(Name(0), u"(none)");
  EXPECT_EQ(m_menu.ApplyProfileName(Symbols(u"Carla ").c_str()), 0);
  EXPECT_EQ(Name(0), u"Carla");

  // No current profile (a game being resumed): nothing is named.
  m_profiles.SetCurrentProfile(-1);
  EXPECT_EQ(m_menu.ApplyProfileName(u"Dora"), ERR_FAILED);
  EXPECT_EQ(Name(0), u"Carla");
}

// "zoveruzoz" turns the debug mode and the no-save switch on and enters the world's state again
// through the double squares, the profile keeping its name; "zoveruzoz*" also completes the
// profile's game at 11:21:56 (its days kept, nothing saved) and answers a failure.
TEST_F(MenuProfiles, TheReservedNamesTurnTheDebugModeOn) {
  ProfileRecord& record = Used(0, u"Ann", 1);
  record.m_PlayTime = {12.0f, 5, 2, 3};
  EXPECT_EQ(m_menu.ApplyProfileName(u" zoveruzoz "), 0);
  EXPECT_EQ(ex->m_bDebugMode, 1);
  EXPECT_EQ(ex->m_bDebugNoSave, 1);
  EXPECT_EQ(m_world.m_nWorldState, WORLD_STATE_GAME);
  EXPECT_EQ(m_world.m_pTransitions->m_nTransition, TRANSITION_DOUBLE_SQUARES);
  EXPECT_EQ(Name(0), u"Ann");
  EXPECT_EQ(record.m_bPlaying, 1);

  ex->m_bDebugMode = ex->m_bDebugNoSave = 0;
  m_world.m_pTransitions->m_nTransition = 0;
  record.m_bDirty = 1;
  m_menu.m_nMenuState = MENU_STATE_NEW_PROFILE;
  UtilsStrCopyW(m_menu.m_szProfileName, u"zoveruzoz*");
  EXPECT_EQ(m_menu.AcceptProfileName(&record), ERR_FAILED);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_PROFILES);
  EXPECT_EQ(ex->m_bDebugMode, 1);
  EXPECT_EQ(ex->m_bDebugNoSave, 1);
  EXPECT_EQ(m_world.m_pTransitions->m_nTransition, TRANSITION_DOUBLE_SQUARES);
  EXPECT_EQ(Name(0), u"Ann");
  EXPECT_EQ(record.m_bPlaying, 0);
  EXPECT_EQ(record.m_nCompletions, 1u);
  EXPECT_EQ(record.m_CompletionTime.m_nHours, 11);
  EXPECT_EQ(record.m_CompletionTime.m_nMinutes, 21);
  EXPECT_EQ(record.m_CompletionTime.m_fUnits, 1680.0f);
  EXPECT_EQ(record.m_CompletionTime.m_nDays, 3u);
  wchar time[16];
  m_profiles.FormatPlayTime(0, time);
  EXPECT_EQ(std::u16string(time), u"(11:21:56)");
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path("user/Seekwell SIG/SIG.v3.profile_full_0.sav")));
}

// The delete confirmation: yes deletes the current profile; either answer goes back to the
// profile list, or to the options with a single slot, and lays the menu out again.
TEST_F(MenuProfiles, DeletingAProfileGoesBackToWhereItWasAsked) {
  Used(0, u"Ann");
  Used(1, u"Bea");
  m_menu.m_nMenuState = MENU_STATE_PROFILES;
  m_menu.AskDeleteProfile(1);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_DELETE_PROFILE);
  EXPECT_EQ(m_profiles.m_nCurrent, 1);
  m_menu.ConfirmDeleteProfile(0);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_PROFILES);
  EXPECT_EQ(Name(1), u"Bea");
  m_menu.AskDeleteProfile(1);
  m_menu.ConfirmDeleteProfile(1);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_PROFILES);
  EXPECT_EQ(m_profiles.GetProfile(1)->m_bUsed, 0);
  EXPECT_EQ(Name(1), u"(none)");
  EXPECT_EQ(Name(0), u"Ann");
  EXPECT_EQ(m_menu.resizes, 2);

  // Without a current profile nothing is deleted.
  m_profiles.SetCurrentProfile(-1);
  m_menu.ConfirmDeleteProfile(1);
  EXPECT_EQ(Name(0), u"Ann");

  // One slot: asked from the options, back to the options.
  Slots(1);
  Used(0, u"Ann");
  m_menu.m_nMenuState = MENU_STATE_OPTIONS;
  m_menu.AskDeleteProfile(0);
  m_menu.ConfirmDeleteProfile(1);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_OPTIONS);
  EXPECT_EQ(m_profiles.GetProfile(0)->m_bUsed, 0);
  m_menu.ConfirmDeleteProfile(0);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_OPTIONS);
}

// Each slot's row: the text of a slot not in use; a name, or the default name while it has
// none, with the play time below; the checked icon for the current slot in use only. A charset
// font gets its symbols.
TEST_F(MenuProfiles, TheListShowsEverySlot) {
  ProfileRecord& ann = Used(0, u"Ann", 1);
  ann.m_PlayTime = {150.0f, 2, 1, 0};
  Used(2, nullptr);
  struct Case {
    u32 slot;
    u32 icon;
    u8 inUse;
    std::u16string text, time;
  };
  const Case cases[] = {
      {0, MENU_ICON_CHECKED, 1, u"Ann", u"Played (01:02:06)"},
      {1, MENU_ICON_UNCHECKED, 0, u"Empty", u""},
      {2, MENU_ICON_UNCHECKED, 1, u"Profile 3", u"Played (00:00:00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    MenuProfileRow row;
    ASSERT_EQ(m_menu.GetProfileRow(c.slot, &row), 0);
    EXPECT_EQ(row.nIcon, c.icon);
    EXPECT_EQ(row.bInUse, c.inUse);
    EXPECT_EQ(row.sText, c.text);
    EXPECT_EQ(row.sPlayTime, c.time);
  }
  MenuProfileRow row;
  EXPECT_EQ(m_menu.GetProfileRow(3, &row), ERR_FAILED);
  m_profiles.SetCurrentProfile(2);
  ASSERT_EQ(m_menu.GetProfileRow(0, &row), 0);
  EXPECT_EQ(row.nIcon, MENU_ICON_UNCHECKED);
  ASSERT_EQ(m_menu.GetProfileRow(2, &row), 0);
  EXPECT_EQ(row.nIcon, MENU_ICON_CHECKED);
  // No current profile: no slot is checked.
  m_profiles.SetCurrentProfile(-1);
  for (u32 n = 0; n < 3; ++n) {
    ASSERT_EQ(m_menu.GetProfileRow(n, &row), 0);
    EXPECT_EQ(row.nIcon, MENU_ICON_UNCHECKED);
  }

  UseCharsetFont();
  ASSERT_EQ(m_menu.GetProfileRow(0, &row), 0);
  EXPECT_EQ(row.sText, Symbols(u"Ann"));
  EXPECT_EQ(row.sPlayTime, Symbols(u"Played (01:02:06)"));
  ASSERT_EQ(m_menu.GetProfileRow(1, &row), 0);
  EXPECT_EQ(row.sText, Symbols(u"Empty"));
}

// A slot's name clicked: a slot not in use asks for a name (emptied), one in use starts or
// resumes its game and the menu goes back to its main screen; a game that cannot start keeps
// the list. Renaming asks for a name for that slot.
TEST_F(MenuProfiles, ChoosingASlotNamesItOrPlaysIt) {
  Used(1, u"Bea", 0);
  m_menu.m_nMenuState = MENU_STATE_PROFILES;
  UtilsStrCopyW(m_menu.m_szProfileName, u"old");
  EXPECT_EQ(m_menu.ChooseProfile(2), 0);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_NEW_PROFILE);
  EXPECT_EQ(m_profiles.m_nCurrent, 2);
  EXPECT_EQ(m_menu.m_szProfileName[0], 0);

  m_menu.m_nMenuState = MENU_STATE_PROFILES;
  EXPECT_EQ(m_menu.ChooseProfile(1), 0);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_MAIN);
  EXPECT_EQ(m_profiles.m_nCurrent, 1);
  EXPECT_EQ(m_profiles.GetProfile(1)->m_bPlaying, 1);
  EXPECT_EQ(m_objects.m_nRequestedChapter, 0);

  // Without a chapter no game starts.
  m_chapters.m_nChapterCount = 0;
  m_menu.m_nMenuState = MENU_STATE_PROFILES;
  EXPECT_EQ(m_menu.ChooseProfile(1), ERR_FAILED);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_PROFILES);
  EXPECT_EQ(m_menu.ChooseProfile(7), ERR_FAILED);

  UtilsStrCopyW(m_menu.m_szProfileName, u"old");
  m_menu.StartProfileName(1);
  EXPECT_EQ(m_menu.m_nMenuState, MENU_STATE_NEW_PROFILE);
  EXPECT_EQ(m_profiles.m_nCurrent, 1);
  EXPECT_EQ(m_menu.m_szProfileName[0], 0);
}

}  // namespace
