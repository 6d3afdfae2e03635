// The main menu object: its keys, the lists it makes from the world, the flag and icon sheets
// with their counts, the main screen's elements, the cursor, and the layout in the popup's text
// box (nothing laid out without the popup or its item reference).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Kest/ScriptStatus.h"
#include "Managers/PopupManager.h"
#include "Managers/SurroundManager.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "Profiles/ProfileManager.h"
#include "Seekwell/CursorTable.h"
#include "Seekwell/LevelHarness.h"
#include "Seekwell/Objects/ExtraDimTextFixture.h"
#include "Seekwell/ObjectsFixture.h"
#include "Seekwell/OverlayPictures.h"
#include "World/SeekwellWorld.h"

namespace {

// The menu's elements, in the order of its element file.
enum : u32 {
  kPlay,
  kContinue,
  kOptions,
  kExtras,
  kExit,
  kButton1,
  kButton2,
  kButton3,
  kButton4,
  kButton5,
  kFrame,
  kFacebook,
  kFacebookPublish,
  kTwitter,
  kGameCenter,
  kMenuElements
};
const char* const kMenuNames[] = {"play", "continue", "options", "extras", "exit",   "b1", "b2", "b3",
                                  "b4",   "b5",       "frame",   "fb",     "fb_pub", "tw", "gc"};
const char* const kMenuKeys[] = {"menu_text_play",
                                 "menu_text_continue",
                                 "menu_text_options",
                                 "menu_text_extras",
                                 "menu_text_exit",
                                 "menu_button_01",
                                 "menu_button_02",
                                 "menu_button_03",
                                 "menu_button_04",
                                 "menu_button_05",
                                 "menu_button_parent",
                                 "menu_button_facebook",
                                 "menu_button_facebook_publish",
                                 "menu_button_twitter",
                                 "menu_button_gamecenter"};
// The popup's elements.
enum : u32 { kBackground, kClose = 5, kItemRef = 6, kPopupElements };

const char* const kSliceFiles[] = {"btn_left.png",      "btn_body.png",        "btn_right.png",  "dlg_up_left.png",
                                   "dlg_up.png",        "dlg_up_right.png",    "dlg_left.png",   "dlg_body.png",
                                   "dlg_right.png",     "dlg_bottom_left.png", "dlg_bottom.png", "dlg_bottom_right.png",
                                   "buttons.langs.png", "buttons.profiles.png"};

// Picks the element the test names (none: -1).
template <class Base>
class Picking : public Base {
 public:
  Picking(CSharedInfos* s, u32 index) : Base(s, index, 0) {}
  i32 PickElement(f32, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (picked < 0) return ERR_FAILED;
    *pick = {this->m_nIndex, static_cast<u32>(picked), 0, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  i32 picked = -1;
};
using TestMenu = Picking<CObjectsInterfaceMenu>;
using TestPopups = Picking<CObjectsInterfacePopups>;

std::vector<f32> Coords(const vec3& v) { return {v.x, v.y, v.z}; }
std::vector<f32> Coords(const vec2& v) { return {v.x, v.y}; }

class SilentAudio : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return nullptr; }
};

class MainMenu : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UseDesignViews();
    ObjectDescription menu = SimpleObject(0, "menu");
    for (u32 i = 0; i < kMenuElements; ++i)
      menu.items.push_back(
          QuadItem(kMenuNames[i], 100.0f * static_cast<f32>(i % 5), 100.0f * static_cast<f32>(i / 5), 80.0f, 40.0f, i));
    ObjectDescription popup = SimpleObject(0, "popup");
    for (u32 i = 0; i < kPopupElements; ++i)
      popup.items.push_back(QuadItem("p" + std::to_string(i), 0.0f, 0.0f, 40.0f, 40.0f, i));
    popup.items[kItemRef] = QuadItem("ref", 512.0f, 384.0f, 400.0f, 300.0f, kItemRef);
    std::vector<PackerEntry> files = ObjectFiles(0, menu);
    for (PackerEntry& file : ObjectFiles(1, popup)) files.push_back(std::move(file));
    for (const char* name : kSliceFiles) files.push_back(WhitePicture(name, 16));
    UsePacker(std::move(files));
    UseParameters("");

    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    manager.m_nObjectCount = 2;
    world.m_pObjectsManager = &manager;
    world.m_pProfileManager = &profiles;
    world.m_pCursors = &cursors;
    FillCursorTable(&cursors, {u"arrow", u"clickable"});
    world.m_pFont = &font;
    ex->m_fonts.menuSize = {10.0f, 20.0f};
    ex->m_fTextScale = 1.0f;
    strings = new CStringsManager(s);
    world.m_pStringsManager = strings;
    ASSERT_EQ(strings->Load(), 0);
    Languages(1);
    Profiles(1, 0);
  }
  void TearDown() override {
    for (u32 i = 0; i < manager.m_nObjectCount; ++i) manager.m_ppObjects[i] = nullptr;
    world.m_pObjectsManager = nullptr;
    world.m_pProfileManager = nullptr;
    world.m_pCursors = nullptr;
    world.m_pMusicManager = nullptr;
    world.m_pAudioEngine = nullptr;
    world.m_pSurroundManager = nullptr;
    cursors.Release();
    profiles.Release();
    for (auto& object : objects) object->Release();
    objects.clear();
    world.m_pFont = nullptr;
    strings->Release();
    delete strings;
    world.m_pStringsManager = nullptr;
    s->m_pParametersApp = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }
  void UseParameters(const std::string& lines) {
    text = "[MENU_DIALOG]\n" + lines;
    params = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                      static_cast<u32>(text.size()), 0);
    s->m_pParametersApp = params.get();
  }
  // count languages available: rows 0, 3, 6...
  void Languages(u32 count) {
    for (u32 row = 0; row < LANGUAGE_COUNT; ++row)
      strings->m_abLanguageAvailable[row] = row % 3 == 0 && row / 3 < count;
    strings->m_nLanguageCount = static_cast<u8>(count);
  }
  void Profiles(u32 count, i32 current) {
    profiles.Release();
    profiles.m_pRecords = static_cast<ProfileRecord*>(UTILS_CALLOC(count, sizeof(ProfileRecord)));
    profiles.m_nCount = count;
    profiles.m_nCurrent = current;
  }
  void UseAudio() {
    world.m_pMusicManager = &music;
    world.m_pAudioEngine = &audio;
    world.m_pSurroundManager = &surround;
  }
  // The menu as object 0 and, with popup, the popups object "popup" as object 1; loaded, their
  // element files read. Load's answer in *loaded.
  TestMenu* MakeMenu(bool popup = true, i32* loaded = nullptr) {
    objects.push_back(std::make_unique<TestMenu>(s, 0));
    auto* menu = static_cast<TestMenu*>(objects.back().get());
    manager.m_ppObjects[0] = menu;
    const i32 result = menu->Load();
    if (loaded)
      *loaded = result;
    else
      EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadElementFile(menu, 0), 0);
    if (popup) {
      objects.push_back(std::make_unique<TestPopups>(s, 1));
      m_popup = static_cast<TestPopups*>(objects.back().get());
      manager.m_ppObjects[1] = m_popup;
      EXPECT_EQ(m_popup->Load(), 0);
      EXPECT_EQ(ReadElementFile(m_popup, 1), 0);
      m_popup->m_nCloseButton = kClose;
      m_popup->m_nItemRef = kItemRef;
    }
    return menu;
  }
  static void SetKeys(CObjectsInterfaceMenu* menu) {
    for (u32 i = 0; i < kMenuElements; ++i)
      ASSERT_EQ(menu->LoadEventsFromParam(kMenuKeys[i], kMenuNames[i]), SCRIPT_DONE);
  }
  static std::vector<u32> Ids(const CMenuItemList& list) {
    std::vector<u32> ids;
    for (u32 i = 0; i < list.m_nCount; ++i) ids.push_back(list.m_pItems[i].nTextId);
    return ids;
  }
  static bool Shown(CObjectsBase* menu, u32 item) {
    const ElementInfo* e = menu->GetElement(item);
    return !e->m_bFrozen && !e->m_bNoDraw && !e->m_bNoCursor && (e->m_nState & ITEM_CLICKABLE) &&
           !(e->m_nState & ITEM_CONSUMED);
  }
  static bool Hidden(CObjectsBase* menu, u32 item) {
    const ElementInfo* e = menu->GetElement(item);
    return e->m_bFrozen && e->m_bNoDraw && e->m_bNoCursor && (e->m_nState & ITEM_CONSUMED);
  }

  std::string text;
  std::unique_ptr<CUtilsParametersStatic> params;
  CObjectsManager manager{world.m_pSharedInfos};
  CProfileManager profiles{world.m_pSharedInfos};
  CCursors cursors{world.m_pSharedInfos};
  MonoFont font{world.m_pSharedInfos};
  CStringsManager* strings = nullptr;
  CMusicManager music{world.m_pSharedInfos};
  SilentAudio audio{world.m_pSharedInfos};
  RecordingSurround surround{world.m_pSharedInfos};
  TestPopups* m_popup = nullptr;
};

TEST_F(MainMenu, KeysNameElementsAndThePopupsObject) {
  TestMenu* menu = MakeMenu();
  EXPECT_EQ(menu->CheckParameters(), ERR_FAILED);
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
    EXPECT_EQ(menu->LoadEventsFromParam(kMenuKeys[i], "nothing"), ERR_FAILED) << kMenuKeys[i];
    EXPECT_EQ(*fields[i], static_cast<i32>(element)) << kMenuKeys[i];
  }
  EXPECT_EQ(menu->LoadEventsFromParam("menu_text_other", "play"), ERR_FAILED);
  EXPECT_EQ(menu->CheckParameters(), ERR_FAILED);
  // The popup is searched among the popups objects only.
  EXPECT_EQ(menu->LoadEventsFromParam("menu_popup_name", "menu"), ERR_FAILED);
  EXPECT_EQ(menu->LoadEventsFromParam("menu_popup_name", "other"), ERR_FAILED);
  EXPECT_EQ(menu->m_nPopupObject, -1);
  EXPECT_EQ(menu->LoadEventsFromParam("menu_popup_name", "popup"), SCRIPT_DONE);
  EXPECT_EQ(menu->m_nPopupObject, 1);
  EXPECT_EQ(menu->CheckParameters(), 0);
  menu->m_nTextExit = -1;
  EXPECT_EQ(menu->CheckParameters(), ERR_FAILED);
}

TEST_F(MainMenu, ListsFollowTheAudioTheProfilesAndTheLanguages) {
  struct Case {
    bool audio;
    u32 profiles;
    u32 languages;
    std::vector<u32> options;
    std::vector<u32> languageIds;
  };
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
      EXPECT_EQ(item.bAlternate, item.nTextId == 41 || item.nTextId == 52) << item.nTextId;
      EXPECT_EQ(item.nAltTextId, item.nTextId == 41 || item.nTextId == 44 || item.nTextId == 52 ? item.nTextId : 0u);
    }
    ASSERT_EQ(menu->m_ProfileItems.m_nCount, c.profiles);
    for (u32 n = 0; n < c.profiles; ++n) {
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
    world.m_pMusicManager = nullptr;
    world.m_pAudioEngine = nullptr;
    world.m_pSurroundManager = nullptr;
  }
}

TEST_F(MainMenu, MenuSoundsAreTheClickSounds) {
  UseAudio();
  TestMenu* menu = MakeMenu(false);
  for (i32 sound : {-1, 0, 3}) menu->PlayMenuSound(sound);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"default:0:", "negative:0:", "item:0:3"}));
  world.m_pSurroundManager = nullptr;
  menu->PlayMenuSound(-1);
}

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
    EXPECT_EQ(menu->Release(), 0);
  }
}

TEST_F(MainMenu, AFourByFourFlagSheetLeavesTheLastLanguageWithoutAFlag) {
  UseParameters("BUTTONS_LANGS_TEXTURE_LINE_COUNT=4\nBUTTONS_LANGS_TEXTURE_ROW_COUNT=4\n");
  TestMenu* menu = MakeMenu(false);
  C3DObject* sheet = menu->m_pLanguageMesh;
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->m_nEntryCount, MENU_LANGUAGE_FLAGS);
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
  EXPECT_EQ(Coords(*sheet->GetVertexPosition(&corner, 4 * 15)), (std::vector<f32>{-1.0f, -1.0f, 0.0f}));
  ASSERT_EQ(engine->BeginScene(), 0);
  sheet->Render();
  engine->EndScene();
  // The default profile sheet: 2 x 2 icons.
  EXPECT_EQ(menu->m_pProfileMesh->m_nEntryCount, 4u);
}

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
    for (u32 text : {kPlay, kContinue}) EXPECT_EQ(Shown(menu, text), static_cast<i32>(text) == c.first) << text;
    EXPECT_EQ(Shown(menu, kOptions), c.frame);
    EXPECT_EQ(Shown(menu, kExit), c.frame);
    if (c.first >= 0) {
      vec3 text{}, button{};
      menu->GetElementWorldPosition(&text, static_cast<u32>(c.first));
      menu->GetElementWorldPosition(&button, kButton1);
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
      EXPECT_EQ(e->m_bNoCursor, b == kFrame ? 1 : 0) << b;
      EXPECT_TRUE(e->m_nState & ITEM_CONSUMED) << b;
    }
    for (u32 item : {kExtras, kButton4, kButton5, kFacebook, kFacebookPublish, kTwitter, kGameCenter})
      EXPECT_TRUE(Hidden(menu, item)) << item;
    // Another screen hides them all.
    menu->m_nMenuState = MENU_STATE_OPTIONS;
    menu->Update();
    for (u32 item = 0; item < kMenuElements; ++item)
      if (c.frame || item != kFrame) EXPECT_TRUE(Hidden(menu, item)) << item;
    EXPECT_EQ(menu->Release(), 0);
  }
}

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
    menu->GetElement(kFacebook)->m_nState |= ITEM_DRAGGABLE | ITEM_ROTATABLE;
    menu->Update();
    EXPECT_EQ(Shown(menu, kFacebook), c.links && c.facebook);
    EXPECT_EQ(Shown(menu, kTwitter), c.links && c.twitter);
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
  Languages(2);
  TestMenu* menu = MakeMenu(true);
  // Without the popup, or without its item reference, nothing is laid out and nothing fails.
  for (u32 ref : {static_cast<u32>(kItemRef), 0xFFFFFFFFu}) {
    menu->m_nPopupObject = ref == kItemRef ? -1 : 1;
    m_popup->m_nItemRef = ref;
    vec3 topLeft{7, 7, 7}, bottomRight{7, 7, 7};
    EXPECT_EQ(menu->GetPopupTextRect(&topLeft, &bottomRight), ERR_FAILED);
    EXPECT_EQ(Coords(topLeft), (std::vector<f32>{7, 7, 7}));
    EXPECT_EQ(menu->Resize(), 0);
    EXPECT_EQ(menu->m_OptionItems.m_pItems[0].szText, nullptr);
  }
  menu->m_nPopupObject = 1;
  m_popup->m_nItemRef = kItemRef;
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
  EXPECT_EQ(menu->Resize(), 0);
}

}  // namespace
