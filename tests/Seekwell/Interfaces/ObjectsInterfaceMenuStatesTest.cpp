// The main menu's screens: the table of moves between them, the main screen's clicks, the
// options with their switches, the language picker, the confirmations, the profile list and the
// name entry, each acting on the frame's left-button release and taking it.
#include "Seekwell/Interfaces/MainMenuFixture.h"

namespace {

using namespace main_menu_test;

TEST(MenuStateTable, EveryMoveOfTheMenu) {
  struct Case {
    u32 from;
    MenuEvent event;
    u32 profiles;
    i32 to;
  };
  const Case cases[] = {
      {MENU_STATE_MAIN, MENU_EVENT_PLAY_NEW, 3, MENU_STATE_NEW_PROFILE},
      {MENU_STATE_MAIN, MENU_EVENT_PLAY_CHOOSE, 3, MENU_STATE_PROFILES},
      {MENU_STATE_MAIN, MENU_EVENT_OPTIONS, 3, MENU_STATE_OPTIONS},
      {MENU_STATE_MAIN, MENU_EVENT_EXIT, 3, MENU_STATE_EXIT},
      {MENU_STATE_MAIN, MENU_EVENT_WEB_PAGE, 3, MENU_STATE_EXIT},
      {MENU_STATE_CREDITS, MENU_EVENT_WEB_PAGE, 3, MENU_STATE_EXIT},
      {MENU_STATE_PROFILES, MENU_EVENT_CLOSE, 3, MENU_STATE_MAIN},
      {MENU_STATE_OPTIONS, MENU_EVENT_CLOSE, 3, MENU_STATE_MAIN},
      {MENU_STATE_EXIT, MENU_EVENT_CLOSE, 3, MENU_STATE_MAIN},
      {6, MENU_EVENT_CLOSE, 3, MENU_STATE_MAIN},
      {13, MENU_EVENT_CLOSE, 3, MENU_STATE_MAIN},
      {MENU_STATE_NEW_PROFILE, MENU_EVENT_CLOSE, 3, MENU_STATE_PROFILES},
      {MENU_STATE_LANGUAGES, MENU_EVENT_CLOSE, 3, MENU_STATE_OPTIONS},
      {MENU_STATE_CREDITS, MENU_EVENT_CLOSE, 3, MENU_STATE_OPTIONS},
      {MENU_STATE_DELETE_PROFILE, MENU_EVENT_CLOSE, 3, MENU_STATE_PROFILES},
      {MENU_STATE_DELETE_PROFILE, MENU_EVENT_CLOSE, 1, MENU_STATE_OPTIONS},
      {MENU_STATE_OPTIONS, MENU_EVENT_LANGUAGES, 3, MENU_STATE_LANGUAGES},
      {MENU_STATE_OPTIONS, MENU_EVENT_CREDITS, 3, MENU_STATE_CREDITS},
      {MENU_STATE_OPTIONS, MENU_EVENT_DELETE_PROFILE, 1, MENU_STATE_DELETE_PROFILE},
      {MENU_STATE_LANGUAGES, MENU_EVENT_LANGUAGE, 3, MENU_STATE_OPTIONS},
      {MENU_STATE_EXIT, MENU_EVENT_NO, 3, MENU_STATE_MAIN},
      {MENU_STATE_PROFILES, MENU_EVENT_NAME, 3, MENU_STATE_NEW_PROFILE},
      {MENU_STATE_PROFILES, MENU_EVENT_PLAYING, 3, MENU_STATE_MAIN},
      {MENU_STATE_PROFILES, MENU_EVENT_DELETE_PROFILE, 3, MENU_STATE_DELETE_PROFILE},
      {MENU_STATE_NEW_PROFILE, MENU_EVENT_PLAYING, 3, MENU_STATE_MAIN},
      {MENU_STATE_NEW_PROFILE, MENU_EVENT_BACK, 3, MENU_STATE_PROFILES},
      {MENU_STATE_DELETE_PROFILE, MENU_EVENT_ANSWERED, 3, MENU_STATE_PROFILES},
      {MENU_STATE_DELETE_PROFILE, MENU_EVENT_ANSWERED, 1, MENU_STATE_OPTIONS},
      // Events a screen does not have leave it where it is.
      {MENU_STATE_MAIN, MENU_EVENT_LANGUAGE, 3, -1},
      {MENU_STATE_MAIN, MENU_EVENT_NO, 3, -1},
      {MENU_STATE_OPTIONS, MENU_EVENT_OPTIONS, 3, -1},
      {MENU_STATE_EXIT, MENU_EVENT_LANGUAGES, 3, -1},
      {MENU_STATE_OPTIONS, MENU_EVENT_ANSWERED, 1, -1},
      {MENU_STATE_PROFILES, MENU_EVENT_BACK, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << ", event " << c.event << ", " << c.profiles
                                    << " profiles");
    EXPECT_EQ(MenuTransitionTarget(c.from, c.event, c.profiles), c.to);
  }
}

class MenuScreens : public MainMenu {
 protected:
  // A laid-out menu with its keys and its popup, in state.
  TestMenu* Screen(u32 state) {
    TestMenu* menu = MakeMenu(true);
    SetKeys(menu);
    EXPECT_EQ(menu->LoadEventsFromParam("menu_popup_name", "popup"), SCRIPT_DONE);
    EXPECT_EQ(menu->Resize(), 0);
    menu->m_nMenuState = state;
    return menu;
  }
  // One drawn frame with the pointer at (x, y), released there or not. Whether the release was
  // taken.
  bool Frame(CObjectsInterfaceMenu* menu, f32 x, f32 y, bool release) {
    s->m_fMouseX = x;
    s->m_fMouseY = y;
    s->m_bMouseLeftUp = release ? 1 : 0;
    font.drawn.clear();
    menu->Draw();
    return release && s->m_bMouseLeftUp == 0;
  }
  // A release on the item: on its line, just below its top.
  bool ClickItem(CObjectsInterfaceMenu* menu, const MenuItem& item) { return Frame(menu, item.fX, item.fY + 1.0f, true); }
  const MenuItem* Item(const CMenuItemList& list, u32 id) {
    for (u32 i = 0; i < list.m_nCount; ++i)
      if (list.m_pItems[i].nTextId == id) return &list.m_pItems[i];
    ADD_FAILURE() << "no item " << id;
    return nullptr;
  }
  bool Drew(const std::u16string& text) {
    for (const auto& d : font.drawn)
      if (d.text == text) return true;
    return false;
  }
};

// Play opens the name entry while no profile is in use (first slot, name cleared), else the
// profile list; with one slot it starts that slot's game at once. Options and exit open their
// screens. A screen that opens does not take the same release again; without the dialog frame
// no screen opens.
TEST_F(MenuScreens, TheMainScreenOpensTheScreensItNames) {
  struct Case {
    const char* what;
    u32 element;
    u32 slots;
    bool inUse;
    bool popup;
    u32 state;
  };
  const Case cases[] = {
      {"play, nobody yet", kPlay, 3, false, true, MENU_STATE_NEW_PROFILE},
      {"play, a profile", kPlay, 3, true, true, MENU_STATE_PROFILES},
      {"continue, a profile", kContinue, 3, true, true, MENU_STATE_PROFILES},
      {"play, one slot", kPlay, 1, false, true, MENU_STATE_MAIN},
      {"options", kOptions, 3, true, true, MENU_STATE_OPTIONS},
      {"exit", kExit, 3, true, true, MENU_STATE_EXIT},
      {"a button", kButton1, 3, true, true, MENU_STATE_MAIN},
      {"options without the frame", kOptions, 3, true, false, MENU_STATE_MAIN},
      {"play without the frame", kPlay, 3, false, false, MENU_STATE_MAIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Profiles(c.slots, 2 % c.slots);
    if (c.inUse) profiles.m_pRecords[0].m_bUsed = 1;
    TestMenu* menu = Screen(MENU_STATE_MAIN);
    if (!c.popup) menu->m_nPopupObject = -1;
    UtilsStrCopyW(menu->m_szProfileName, u"old");
    menu->picked = static_cast<i32>(c.element);
    s->m_bMouseLeftUp = 1;
    EXPECT_EQ(menu->OnClick(10.0f, 10.0f, 0), 0);
    EXPECT_EQ(menu->m_nMenuState, c.state);
    EXPECT_EQ(s->m_bMouseLeftUp, c.state == MENU_STATE_MAIN ? 1 : 0);
    if (c.state == MENU_STATE_NEW_PROFILE) {
      EXPECT_EQ(profiles.m_nCurrent, 0);
      EXPECT_EQ(menu->m_szProfileName[0], 0);
    }
    // A release away from where the press was picks nothing.
    menu->m_nMenuState = MENU_STATE_MAIN;
    menu->pressedToo = false;
    EXPECT_EQ(menu->OnClick(10.0f, 10.0f, 0), 0);
    EXPECT_EQ(menu->m_nMenuState, MENU_STATE_MAIN);
    EXPECT_EQ(menu->Release(), 0);
    EXPECT_EQ(m_popup->Release(), 0);
  }
}

// A social button asks the world for its page: the menu goes to the quit confirmation.
TEST_F(MenuScreens, ASocialButtonAsksToQuitWithItsPage) {
  UtilsStrCopyW(ex->m_szTwitterUrl, u"https://example.org/lamplight");
  TestMenu* menu = Screen(MENU_STATE_MAIN);
  manager.m_nStartLevel = 0;
  menu->picked = kTwitter;
  menu->OnClick(10.0f, 10.0f, 0);
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_EXIT);
  EXPECT_EQ(std::u16string(ex->m_szPendingUrl), u"https://example.org/lamplight");
  ex->m_szPendingUrl[0] = 0;
}

// The popup's close button leaves each dialog the table's way; the credits are let go.
TEST_F(MenuScreens, TheCloseButtonLeavesEachDialog) {
  TestMenu* menu = Screen(MENU_STATE_EXIT);
  m_popup->picked = kClose;
  menu->OnClick(10.0f, 10.0f, 0);
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_MAIN);
  menu->m_nMenuState = MENU_STATE_LANGUAGES;
  menu->OnClick(10.0f, 10.0f, 0);
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_OPTIONS);
  menu->m_nMenuState = MENU_STATE_CREDITS;
  menu->m_fCreditsScroll = 5.0f;
  menu->OnClick(10.0f, 10.0f, 0);
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_OPTIONS);
  EXPECT_EQ(menu->m_fCreditsScroll, 0.0f);
  // Anywhere else nothing changes.
  m_popup->picked = kBackground;
  menu->OnClick(10.0f, 10.0f, 0);
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_OPTIONS);
}

// Music and sounds switch their volumes between 0 and full (muting the sounds plays no
// confirmation), fullscreen asks the world for the other mode after the frame, and the other
// options open their screens. A credits text that cannot be built keeps the options.
TEST_F(MenuScreens, OptionsSwitchAndOpen) {
  UseAudio();
  ex->m_fMusicsVolume = ex->m_fSoundsVolume = 1.0f;
  Profiles(1, 0);
  Languages(2);
  s->m_bFullscreen = 0;
  TestMenu* menu = Screen(MENU_STATE_OPTIONS);
  const CMenuItemList& options = menu->m_OptionItems;

  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_MUSIC)));
  EXPECT_EQ(music.m_fVolume, 0.0f);
  EXPECT_EQ(Item(options, MENU_TEXT_MUSIC)->bAlternate, 1);
  EXPECT_EQ(cursors.m_nRequested, 1);
  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_MUSIC)));
  EXPECT_EQ(music.m_fVolume, 1.0f);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"negative:0:", "negative:0:"}));

  surround.calls.clear();
  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_SOUNDS)));
  EXPECT_EQ(surround.m_fVolume, 0.0f);
  EXPECT_TRUE(surround.calls.empty());
  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_SOUNDS)));
  EXPECT_EQ(surround.m_fVolume, 1.0f);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"negative:0:"}));

  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_FULLSCREEN)));
  EXPECT_EQ(world.m_nRequestedFullscreen, 1);
  EXPECT_EQ(s->m_bFullscreen, 0);  // not inside the frame
  EXPECT_EQ(Item(options, MENU_TEXT_FULLSCREEN)->bAlternate, 0);
  world.m_nRequestedFullscreen = -1;

  // The check box: the icon square left of the text takes the click too.
  const MenuItem& music = *Item(options, MENU_TEXT_MUSIC);
  const f32 size = 0.5f * 20.0f * music.fScale;
  EXPECT_TRUE(Frame(menu, music.fX - 0.5f * music.fListWidth * music.fScale - 1.5f * size, music.fY + size, true));
  EXPECT_FALSE(Frame(menu, 0.0f, 0.0f, true));  // outside every item

  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_CREDITS)));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_OPTIONS);
  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_LANGUAGES)));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_LANGUAGES);
  menu->m_nMenuState = MENU_STATE_OPTIONS;
  EXPECT_TRUE(ClickItem(menu, *Item(options, MENU_TEXT_DELETE_PROFILE)));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_DELETE_PROFILE);
}

// Two items under one release: the first in list order takes it, the second never sees it.
TEST_F(MenuScreens, OneReleaseActsOnce) {
  UseAudio();
  ex->m_fMusicsVolume = ex->m_fSoundsVolume = 1.0f;
  TestMenu* menu = Screen(MENU_STATE_OPTIONS);
  MenuItem* items = menu->m_OptionItems.m_pItems;
  ASSERT_EQ(items[0].nTextId, MENU_TEXT_MUSIC);
  ASSERT_EQ(items[1].nTextId, MENU_TEXT_SOUNDS);
  items[1].fX = items[0].fX;
  items[1].fY = items[0].fY;
  EXPECT_TRUE(ClickItem(menu, items[0]));
  EXPECT_EQ(items[0].bAlternate, 1);
  EXPECT_EQ(items[1].bAlternate, 0);
}

// The current language's flag and name are bright, the others dimmed; choosing the current one
// goes back to the options without reloading, another one asks the world for it.
TEST_F(MenuScreens, TheLanguagePickerSwitchesTheLanguage) {
  Languages(2);  // rows 0 and 3
  TestMenu* menu = Screen(MENU_STATE_LANGUAGES);
  const u32 stateBefore = world.m_nWorldState;
  const MenuItem& english = menu->m_LanguageItems.m_pItems[0];
  const MenuItem& other = menu->m_LanguageItems.m_pItems[1];
  const f32 size = 0.5f * 20.0f * other.fScale;
  EXPECT_FALSE(Frame(menu, 0.0f, 0.0f, false));
  ASSERT_EQ(font.drawn.size(), 2u);
  EXPECT_EQ(font.drawn[0].colour >> 24, 0xFFu);
  EXPECT_EQ(font.drawn[1].colour >> 24, 0xBFu);
  EXPECT_EQ(font.drawn[1].x, other.fX + 0.75f * size);

  EXPECT_TRUE(Frame(menu, english.fX, english.fY + 1.0f, true));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_OPTIONS);
  EXPECT_EQ(world.m_nWorldState, stateBefore);

  menu->m_nMenuState = MENU_STATE_LANGUAGES;
  EXPECT_TRUE(Frame(menu, other.fX + 0.75f * size, other.fY + 1.0f, true));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_OPTIONS);
  EXPECT_EQ(world.m_nPendingLanguage, 3u);
  EXPECT_EQ(world.m_nWorldState, WORLD_STATE_LANGUAGE);
}

// Yes quits (through the world's next update), no goes back; the delete confirmation asks its
// own question and deletes the current profile.
TEST_F(MenuScreens, ConfirmationsAnswerYesOrNo) {
  Profiles(3, 1);
  profiles.m_pRecords[1].m_bUsed = 1;
  TestMenu* menu = Screen(MENU_STATE_EXIT);
  const MenuItem& yes = *Item(menu->m_ConfirmItems, MENU_TEXT_YES);
  const MenuItem& no = *Item(menu->m_ConfirmItems, MENU_TEXT_NO);
  EXPECT_TRUE(Frame(menu, no.fX, no.fY, true));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_MAIN);
  EXPECT_EQ(ex->m_bExitRequested, 0);
  menu->m_nMenuState = MENU_STATE_EXIT;
  EXPECT_TRUE(Frame(menu, yes.fX, yes.fY, true));
  EXPECT_EQ(ex->m_bExitRequested, 1);
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_EXIT);
  ex->m_bExitRequested = 0;
  const MenuItem& question = menu->m_ConfirmItems.m_pItems[0];
  EXPECT_TRUE(Drew(question.szText));

  menu->m_nMenuState = MENU_STATE_DELETE_PROFILE;
  EXPECT_FALSE(Frame(menu, 0.0f, 0.0f, false));
  EXPECT_EQ(font.drawn[0].text, std::u16string(question.szAltText));
  EXPECT_TRUE(Frame(menu, yes.fX, yes.fY, true));
  EXPECT_EQ(profiles.m_pRecords[1].m_bUsed, 0);
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_PROFILES);
}

// Without the popup or its item reference the dialogs draw and take nothing.
TEST_F(MenuScreens, NoFrameNoDialog) {
  UseAudio();
  ex->m_fMusicsVolume = 1.0f;
  TestMenu* menu = Screen(MENU_STATE_OPTIONS);
  const MenuItem music = *Item(menu->m_OptionItems, MENU_TEXT_MUSIC);
  m_popup->m_nItemRef = 0xFFFFFFFFu;
  EXPECT_FALSE(ClickItem(menu, music));
  EXPECT_TRUE(font.drawn.empty());
  menu->m_nPopupObject = -1;
  EXPECT_FALSE(ClickItem(menu, music));
  EXPECT_EQ(menu->m_OptionItems.m_pItems[0].bAlternate, 0);
}

// The profile list: a slot not in use asks for a name; the icons of a slot in use delete or
// rename it. The name entry shows the typed name with its cursor, takes one character a frame,
// and its cancel button goes back to the list.
TEST_F(MenuScreens, ProfileListAndNameEntry) {
  Profiles(3, 0);
  profiles.m_pRecords[1].m_bUsed = 1;
  TestMenu* menu = Screen(MENU_STATE_PROFILES);
  const MenuItem& empty = menu->m_ProfileItems.m_pItems[2];
  const MenuItem& used = menu->m_ProfileItems.m_pItems[1];
  const f32 size = 0.5f * 20.0f * used.fScale;
  const f32 half = 0.5f * used.fListWidth * used.fScale;
  EXPECT_TRUE(Frame(menu, empty.fX, empty.fY + size, true));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_NEW_PROFILE);
  EXPECT_EQ(profiles.m_nCurrent, 2);

  menu->m_nMenuState = MENU_STATE_PROFILES;
  EXPECT_TRUE(Frame(menu, used.fX + half + 3.5f * size, used.fY + size, true));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_DELETE_PROFILE);
  EXPECT_EQ(profiles.m_nCurrent, 1);
  menu->m_nMenuState = MENU_STATE_PROFILES;
  EXPECT_TRUE(Frame(menu, used.fX + half + 1.5f * size, used.fY + size, true));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_NEW_PROFILE);

  for (u16 c : {u'B', u'e', u'!', u'a'}) {
    s->m_wLastChar = c;
    Frame(menu, 0.0f, 0.0f, false);
  }
  s->m_wLastChar = 0;
  EXPECT_EQ(std::u16string(menu->m_szProfileName), u"Bea");
  Frame(menu, 0.0f, 0.0f, false);
  EXPECT_TRUE(Drew(u"Bea_"));
  const MenuItem& cancel = *Item(menu->m_NameItems, MENU_TEXT_CANCEL);
  EXPECT_TRUE(Frame(menu, cancel.fX, cancel.fY, true));
  EXPECT_EQ(menu->m_nMenuState, MENU_STATE_PROFILES);
  EXPECT_EQ(profiles.m_pRecords[1].m_szName, nullptr);
}

}  // namespace
