// The main menu object: its keys, the lists it makes from the world, the flag and icon sheets
// with their counts, the main screen's elements, the cursor, and the layout in the popup's text
// box (nothing laid out without the popup or its item reference).
#include "Seekwell/Interfaces/MainMenuFixture.h"

namespace {

using namespace main_menu_test;

// A fresh menu has no keys, so its parameter check fails. It passes only once the element keys and
// the popup have been set, and fails again as soon as one of them is lost.
TEST_F(MainMenu, KeysNameElementsAndThePopupsObject) {
  TestMenu* menu = MakeMenu();
  EXPECT_EQ(menu->CheckParameters(), ERR_FAILED);
  // The order must match kMenuKeys, because the loop below uses one index for the key and for the
  // field it should fill. Inserting a key in one table alone would compare the wrong members.
  i32* const fields[] = {&menu->m_nTextPlay,         &menu->m_nTextContinue,     &menu->m_nTextOptions,
                         &menu->m_nTextExtras,       &menu->m_nTextExit,         &menu->m_aButtons[0],
                         &menu->m_aButtons[1],       &menu->m_aButtons[2],       &menu->m_aButtons[3],
                         &menu->m_aButtons[4],       &menu->m_nButtonParent,     &menu->m_aSocialButtons[0],
                         &menu->m_aSocialButtons[1], &menu->m_aSocialButtons[2], &menu->m_aSocialButtons[3]};
  for (u32 i = 0; i < kMenuElements; ++i) {
    // Each key takes an element of the menu, in reverse order so that no index is a default.
    const u32 element = kMenuElements - 1 - i;
    EXPECT_EQ(menu->LoadEventsFromParam(kMenuKeys[i], kMenuNames[element]), SCRIPT_DONE) << kMenuKeys[i];
    EXPECT_EQ(*fields[i], static_cast<i32>(element)) << kMenuKeys[i];
    // A name that no element has is refused, and the index stored just before must survive the
    // refusal, which is why the field is read a second time.
    EXPECT_EQ(menu->LoadEventsFromParam(kMenuKeys[i], "nothing"), ERR_FAILED) << kMenuKeys[i];
    EXPECT_EQ(*fields[i], static_cast<i32>(element)) << kMenuKeys[i];
  }
  EXPECT_EQ(menu->LoadEventsFromParam("menu_text_other", "play"), ERR_FAILED);
  // The element keys are in place by now, so what still makes the check fail is the popup.
  EXPECT_EQ(menu->CheckParameters(), ERR_FAILED);
  // The popup is searched among the popups objects only.
  EXPECT_EQ(menu->LoadEventsFromParam("menu_popup_name", "menu"), ERR_FAILED);
  EXPECT_EQ(menu->LoadEventsFromParam("menu_popup_name", "other"), ERR_FAILED);
  EXPECT_EQ(menu->m_nPopupObject, -1);
  EXPECT_EQ(menu->LoadEventsFromParam("menu_popup_name", "popup"), SCRIPT_DONE);
  EXPECT_EQ(menu->m_nPopupObject, 1);
  EXPECT_EQ(menu->CheckParameters(), 0);
  // One text index back at -1 is enough to fail the check, even with the popup found.
  menu->m_nTextExit = -1;
  EXPECT_EQ(menu->CheckParameters(), ERR_FAILED);
}

// The lists are filled while MakeMenu runs, so volumes, window mode, profiles and languages have
// to be set before it. A later change to the world would not show in the lists compared here.
TEST_F(MainMenu, ListsFollowTheAudioTheProfilesAndTheLanguages) {
  struct Case {
    bool audio;
    u32 profiles;
    u32 languages;
    std::vector<u32> options;
    std::vector<u32> languageIds;
  };
  // The eight rows are the combinations of three switches. Ids 52 and 49 are in each row; audio
  // puts 41 and 44 in front, a single profile adds 59, and a second language adds 48 before 49 and
  // fills the language list. So no audio, one profile and two languages give 59, 52, 48, 49.
  const Case cases[] = {
      {false, 1, 1, {59, 52, 49}, {}},
      {false, 1, 2, {59, 52, 48, 49}, {74, 77}},
      {false, 3, 1, {52, 49}, {}},
      {false, 3, 2, {52, 48, 49}, {74, 77}},
      {true, 1, 1, {41, 44, 59, 52, 49}, {}},
      {true, 1, 2, {41, 44, 59, 52, 48, 49}, {74, 77}},
      {true, 3, 1, {41, 44, 52, 49}, {}},
      {true, 3, 2, {41, 44, 52, 48, 49}, {74, 77}},
  };
  // Music off, sounds on, a window: the music and fullscreen switches show their alternates.
  ex->m_fMusicsVolume = 0.0f;
  ex->m_fSoundsVolume = 0.5f;
  s->m_bFullscreen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "audio " << c.audio << ", " << c.profiles << " profiles, " << c.languages
                                    << " languages");
    if (c.audio) UseAudio();
    Profiles(c.profiles, 0);
    Languages(c.languages);
    TestMenu* menu = MakeMenu(false);
    EXPECT_EQ(Ids(menu->m_OptionItems), c.options);
    EXPECT_EQ(Ids(menu->m_LanguageItems), c.languageIds);
    for (u32 i = 0; i < menu->m_OptionItems.m_nCount; ++i) {
      const MenuItem& item = menu->m_OptionItems.m_pItems[i];
      // Music at volume 0 sets the alternate of 41 and the window that of 52, while sounds at 0.5
      // leave 44 on its normal face.
      EXPECT_EQ(item.bAlternate, item.nTextId == 41 || item.nTextId == 52) << item.nTextId;
      // The three switches carry their own id as the alternate text, so the alternate differs by
      // the flag and not by the id. Other options have 0.
      EXPECT_EQ(item.nAltTextId, item.nTextId == 41 || item.nTextId == 44 || item.nTextId == 52 ? item.nTextId : 0u);
    }
    ASSERT_EQ(menu->m_ProfileItems.m_nCount, c.profiles);
    for (u32 n = 0; n < c.profiles; ++n) {
      // Profile texts are numbered in sequence from 53, so three profiles give 53, 54 and 55, with
      // the same alternate, 12, for each.
      EXPECT_EQ(menu->m_ProfileItems.m_pItems[n].nTextId, 53 + n);
      EXPECT_EQ(menu->m_ProfileItems.m_pItems[n].nAltTextId, 12u);
    }
    EXPECT_EQ(Ids(menu->m_NameItems), (std::vector<u32>{57, 40, 109, 110}));
    EXPECT_EQ(Ids(menu->m_ConfirmItems), (std::vector<u32>{58, 70, 71}));
    EXPECT_EQ(menu->m_ConfirmItems.m_pItems[0].nAltTextId, 59u);
    EXPECT_EQ(menu->Release(), 0);
    EXPECT_EQ(menu->m_OptionItems.m_nCount, 0u);
    EXPECT_EQ(menu->m_pLanguageMesh, nullptr);
    EXPECT_EQ(menu->m_pDialogMesh, nullptr);
    // The managers are taken out of the world again so that the audio flag of the next row alone
    // decides whether there is sound.
    world.m_pMusicManager = nullptr;
    world.m_pAudioEngine = nullptr;
    world.m_pSurroundManager = nullptr;
  }
}

TEST_F(MainMenu, MenuSoundsAreTheClickSounds) {
  UseAudio();
  TestMenu* menu = MakeMenu(false);
  // The value picks the sound: -1 gives the default one, 0 the negative one, and 3 is passed on as
  // the number of an item sound. The recorded calls must keep this order.
  for (i32 sound : {-1, 0, 3}) menu->PlayMenuSound(sound);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"default:0:", "negative:0:", "item:0:3"}));
  // Without a surround manager the call has to return quietly. Nothing is compared afterwards;
  // getting past the call is the test.
  world.m_pSurroundManager = nullptr;
  menu->PlayMenuSound(-1);
}

// A count below 1 is refused for either sheet. The profile sheet must also hold four icons, so 1 x
// 3 = 3 cells fail and 1 x 4 = 4 pass, whereas a language sheet of a single cell is accepted. A
// texture file that cannot be found fails the load as well.
TEST_F(MainMenu, SheetCountsBelowOneOrTooFewIconsAreRefused) {
  struct Case {
    const char* lines;
    i32 result;
  };
  const Case cases[] = {
      {"BUTTONS_LANGS_TEXTURE_LINE_COUNT=0\n", ERR_FAILED},
      {"BUTTONS_LANGS_TEXTURE_ROW_COUNT=0\n", ERR_FAILED},
      {"BUTTONS_LANGS_TEXTURE_ROW_COUNT=-3\n", ERR_FAILED},
      {"BUTTONS_PROFILES_TEXTURE_LINE_COUNT=0\n", ERR_FAILED},
      {"BUTTONS_PROFILES_TEXTURE_ROW_COUNT=0\n", ERR_FAILED},
      {"BUTTONS_PROFILES_TEXTURE_LINE_COUNT=1\nBUTTONS_PROFILES_TEXTURE_ROW_COUNT=3\n", ERR_FAILED},
      {"BUTTONS_PROFILES_TEXTURE_LINE_COUNT=3\nBUTTONS_PROFILES_TEXTURE_ROW_COUNT=1\n", ERR_FAILED},
      {"BUTTONS_PROFILES_TEXTURE_LINE_COUNT=1\nBUTTONS_PROFILES_TEXTURE_ROW_COUNT=4\n", 0},
      {"BUTTONS_LANGS_TEXTURE_LINE_COUNT=1\nBUTTONS_LANGS_TEXTURE_ROW_COUNT=1\n", 0},
      {"BUTTONS_LANGS_TEXTURE_FILE_NAME=missing.png\n", ERR_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    UseParameters(c.lines);
    i32 loaded = 0;
    TestMenu* menu = MakeMenu(false, &loaded);
    EXPECT_EQ(loaded, c.result);
    // Release must succeed after a refused load too, when the menu may be only partly built.
    EXPECT_EQ(menu->Release(), 0);
  }
}

// The language mesh has MENU_LANGUAGE_FLAGS entries whatever the size of the sheet. Sixteen cells
// serve entries 0 to 15, and entry 16 stays in the mesh without geometry, so that a language's
// index still finds its own entry.
TEST_F(MainMenu, AFourByFourFlagSheetLeavesTheLastLanguageWithoutAFlag) {
  UseParameters("BUTTONS_LANGS_TEXTURE_LINE_COUNT=4\nBUTTONS_LANGS_TEXTURE_ROW_COUNT=4\n");
  TestMenu* menu = MakeMenu(false);
  C3DObject* sheet = menu->m_pLanguageMesh;
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->m_nEntryCount, MENU_LANGUAGE_FLAGS);
  // The counts start at 9, a value neither entry has, so the zeros below must have been written by
  // the call.
  u32 vertices = 9, primitives = 9;
  sheet->GetEntryFields(16, nullptr, &vertices, nullptr, nullptr, &primitives, nullptr, nullptr, nullptr);
  EXPECT_EQ(vertices, 0u);
  EXPECT_EQ(primitives, 0u);
  sheet->GetEntryFields(15, nullptr, &vertices, nullptr, nullptr, &primitives, nullptr, nullptr, nullptr);
  EXPECT_EQ(vertices, 4u);
  EXPECT_EQ(primitives, 2u);
  // Cell 6: line 1, column 2; cell 15 the last.
  vec2 uv{};
  EXPECT_EQ(Coords(*sheet->GetVertexUV(&uv, 4 * 6)), (std::vector<f32>{0.5f, 0.25f}));
  EXPECT_EQ(Coords(*sheet->GetVertexUV(&uv, 4 * 6 + 3)), (std::vector<f32>{0.75f, 0.5f}));
  EXPECT_EQ(Coords(*sheet->GetVertexUV(&uv, 4 * 15 + 3)), (std::vector<f32>{1.0f, 1.0f}));
  vec3 corner{};
  // The position does not move with the cell: the quad of the last cell also starts at -1, -1, and
  // only the texture coordinates tell the flags apart.
  EXPECT_EQ(Coords(*sheet->GetVertexPosition(&corner, 4 * 15)), (std::vector<f32>{-1.0f, -1.0f, 0.0f}));
  // The whole sheet is drawn once, between the start and end of a scene, to run the empty entry
  // through rendering too.
  ASSERT_EQ(engine->BeginScene(), 0);
  sheet->Render();
  engine->EndScene();
  // The default profile sheet: 2 x 2 icons.
  EXPECT_EQ(menu->m_pProfileMesh->m_nEntryCount, 4u);
}

// The first button carries the continue text when there is exactly one profile, it is the current
// one, and it is either in progress or has a saved game that failed to load. Otherwise it carries
// the play text. Without the button frame none of the main texts is shown.
TEST_F(MainMenu, TheMainScreenShowsItsTextsOnTheirButtons) {
  struct Case {
    const char* what;
    bool frame;
    u32 profiles;
    i32 current;
    u8 playing, loadFailed;
    i32 first;  // the text on button 1, -1 none
  };
  const Case cases[] = {
      {"no frame", false, 1, 0, 1, 0, -1},
      {"one profile in progress", true, 1, 0, 1, 0, kContinue},
      {"one profile whose saved game was refused", true, 1, 0, 0, 1, kContinue},
      {"one profile not playing", true, 1, 0, 0, 0, kPlay},
      {"two profiles, one in progress", true, 2, 0, 1, 0, kPlay},
      {"no current profile", true, 1, -1, 1, 0, kPlay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Profiles(c.profiles, c.current);
    profiles.m_pRecords[0].m_bUsed = 1;
    profiles.m_pRecords[0].m_bPlaying = c.playing;
    profiles.m_pRecords[0].m_bLoadFailed = c.loadFailed;
    TestMenu* menu = MakeMenu(false);
    SetKeys(menu);
    if (!c.frame) menu->m_nButtonParent = -1;
    menu->Update();
    // At most one of the two texts may show. With -1 as the expected text neither id matches, so
    // both must be absent.
    for (u32 text : {kPlay, kContinue}) EXPECT_EQ(Shown(menu, text), static_cast<i32>(text) == c.first) << text;
    EXPECT_EQ(Shown(menu, kOptions), c.frame);
    EXPECT_EQ(Shown(menu, kExit), c.frame);
    if (c.first >= 0) {
      vec3 text{}, button{};
      menu->GetElementWorldPosition(&text, static_cast<u32>(c.first));
      menu->GetElementWorldPosition(&button, kButton1);
      // Texts are moved onto their buttons, so the world positions must be equal: play or continue
      // on the first button, exit on the third.
      EXPECT_EQ(Coords(text), Coords(button));
      menu->GetElementWorldPosition(&text, kExit);
      menu->GetElementWorldPosition(&button, kButton3);
      EXPECT_EQ(Coords(text), Coords(button));
    }
    // The buttons and the frame are drawn but never picked.
    for (u32 b : {kButton1, kButton2, kButton3, kFrame}) {
      const ElementInfo* e = menu->GetElement(b);
      if (!c.frame) continue;
      EXPECT_EQ(e->m_bNoDraw, 0) << b;
      // Only the frame is closed to the cursor by this flag. The buttons leave it at 0 and have
      // the consumed state instead, like the frame.
      EXPECT_EQ(e->m_bNoCursor, b == kFrame ? 1 : 0) << b;
      EXPECT_TRUE(e->m_nState & ITEM_CONSUMED) << b;
    }
    for (u32 item : {kExtras, kButton4, kButton5, kFacebook, kFacebookPublish, kTwitter, kGameCenter})
      EXPECT_TRUE(Hidden(menu, item)) << item;
    // Another screen hides them all.
    menu->m_nMenuState = MENU_STATE_OPTIONS;
    menu->Update();
    // When the menu has no index for the frame it cannot hide that element, so the frame is left
    // out of the check in that case.
    for (u32 item = 0; item < kMenuElements; ++item)
      if (c.frame || item != kFrame) EXPECT_TRUE(Hidden(menu, item)) << item;
    EXPECT_EQ(menu->Release(), 0);
  }
}

// The web links setting gates both networks: with links off, neither button shows even though both
// networks are enabled. The publish and game center buttons stay hidden in each case.
TEST_F(MainMenu, SocialButtonsFollowTheExternalSettings) {
  struct Case {
    u8 links, facebook, twitter;
  };
  const Case cases[] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    ex->m_bShowWebLinks = c.links;
    ex->m_bFacebookEnabled = c.facebook;
    ex->m_bTwitterEnabled = c.twitter;
    TestMenu* menu = MakeMenu(false);
    SetKeys(menu);
    // These states are set beforehand so that the update has something to clear when it shows the
    // button.
    menu->GetElement(kFacebook)->m_nState |= ITEM_DRAGGABLE | ITEM_ROTATABLE;
    menu->Update();
    EXPECT_EQ(Shown(menu, kFacebook), c.links && c.facebook);
    EXPECT_EQ(Shown(menu, kTwitter), c.links && c.twitter);
    // The bit test binds tighter than the logical operators, so the states must be gone only in
    // the cases where the button shows; for a hidden button the expression is false anyway.
    EXPECT_FALSE(menu->GetElement(kFacebook)->m_nState & (ITEM_DRAGGABLE | ITEM_ROTATABLE) && c.links && c.facebook);
    EXPECT_TRUE(Hidden(menu, kFacebookPublish));
    EXPECT_TRUE(Hidden(menu, kGameCenter));
    EXPECT_EQ(menu->Release(), 0);
  }
}

TEST_F(MainMenu, TheCursorIsClickableOverTheMainTextsAndTheCloseButton) {
  struct Case {
    const char* what;
    u32 state;
    bool popup;
    i32 menuPicked, popupPicked;
    bool clickable;
  };
  // On the main screen the menu's own pick decides, and only its texts count. On another screen
  // the popup's pick decides, so the play text under the background gives nothing, and a close
  // button counts only while the menu knows its popup.
  const Case cases[] = {
      {"play", MENU_STATE_MAIN, true, kPlay, -1, true},
      {"exit", MENU_STATE_MAIN, true, kExit, -1, true},
      {"a button", MENU_STATE_MAIN, true, kButton1, -1, false},
      {"nothing", MENU_STATE_MAIN, true, -1, -1, false},
      {"close", MENU_STATE_OPTIONS, true, kPlay, kClose, true},
      {"the background", MENU_STATE_OPTIONS, true, kPlay, kBackground, false},
      {"no popup", MENU_STATE_OPTIONS, false, kPlay, kClose, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMenu* menu = MakeMenu(true);
    SetKeys(menu);
    menu->m_nPopupObject = c.popup ? 1 : -1;
    menu->m_nMenuState = c.state;
    menu->Update();
    menu->picked = c.menuPicked;
    m_popup->picked = c.popupPicked;
    // The request is reset for each case, otherwise a clickable cursor from the row before would
    // pass for a new one.
    cursors.m_nRequested = -1;
    PickRecord pick = {0xFFFFFFFFu, 0xFFFFFFFFu, -1, 0.0f, 0.0f, 0.0f};
    const i32 answer = menu->UpdateCursor(10.0f, 10.0f, &pick);
    EXPECT_EQ(cursors.m_nRequested == 1, c.clickable);
    if (c.clickable) EXPECT_EQ(answer, 0);
    EXPECT_EQ(menu->Release(), 0);
    EXPECT_EQ(m_popup->Release(), 0);
  }
}

TEST_F(MainMenu, ListsAreLaidOutInThePopupsTextBoxOnly) {
  // Two languages are needed here: with one the language list is empty, and the check below that
  // each list has items would stop the test.
  Languages(2);
  TestMenu* menu = MakeMenu(true);
  // Without the popup, or without its item reference, nothing is laid out and nothing fails.
  for (u32 ref : {static_cast<u32>(kItemRef), 0xFFFFFFFFu}) {
    // The first pass has the item reference but no popup, the second the popup but no reference,
    // so each missing part is tried alone.
    menu->m_nPopupObject = ref == kItemRef ? -1 : 1;
    m_popup->m_nItemRef = ref;
    // The sevens show that a refused call leaves the caller's top left corner as it was.
    vec3 topLeft{7, 7, 7}, bottomRight{7, 7, 7};
    EXPECT_EQ(menu->GetPopupTextRect(&topLeft, &bottomRight), ERR_FAILED);
    EXPECT_EQ(Coords(topLeft), (std::vector<f32>{7, 7, 7}));
    EXPECT_EQ(menu->Resize(), 0);
    EXPECT_EQ(menu->m_OptionItems.m_pItems[0].szText, nullptr);
  }
  menu->m_nPopupObject = 1;
  m_popup->m_nItemRef = kItemRef;
  // The flag is cleared first, so finding it at 1 later proves that resizing the menu also resized
  // the popup.
  m_popup->m_bResized = 0;
  vec3 topLeft{}, bottomRight{};
  ASSERT_EQ(menu->GetPopupTextRect(&topLeft, &bottomRight), 0);
  f32 box[4];
  PopupElementBox(m_popup, kItemRef, box);
  EXPECT_EQ(Coords(topLeft), (std::vector<f32>{box[0], box[1], 0.0f}));
  EXPECT_EQ(Coords(bottomRight), (std::vector<f32>{box[2], box[3], 0.0f}));
  EXPECT_EQ(bottomRight.x - topLeft.x, 400.0f);
  EXPECT_EQ(bottomRight.y - topLeft.y, 300.0f);
  EXPECT_EQ(menu->Resize(), 0);
  EXPECT_EQ(m_popup->m_bResized, 1);
  for (CMenuItemList* list : {&menu->m_ProfileItems, &menu->m_NameItems, &menu->m_OptionItems, &menu->m_LanguageItems,
                              &menu->m_ConfirmItems}) {
    ASSERT_GT(list->m_nCount, 0u);
    for (u32 i = 0; i < list->m_nCount; ++i) {
      const MenuItem& item = list->m_pItems[i];
      EXPECT_NE(item.szText, nullptr);
      // The bounds are on each item's position, not on the extent of its text, which is not
      // compared here.
      EXPECT_GE(item.fX, topLeft.x);
      EXPECT_LE(item.fX, bottomRight.x);
      EXPECT_GE(item.fY, topLeft.y);
      EXPECT_LE(item.fY, bottomRight.y);
    }
  }
  // The credits are built again only while they show: here without a credits file, which fails.
  menu->m_nMenuState = MENU_STATE_CREDITS;
  EXPECT_EQ(menu->Resize(), ERR_FAILED);
  menu->m_nMenuState = MENU_STATE_OPTIONS;
  // The failed credits leave the menu usable: back on the options screen the same object resizes
  // without an error.
  EXPECT_EQ(menu->Resize(), 0);
}

}  // namespace
