// The main menu test fixture: a menu object and its popups object made from element files in
// memory, with white slice pictures, a monospaced font, the strings, profiles and audio the
// tests choose.
#pragma once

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

namespace main_menu_test {

// The menu's elements, in the order of its element file.
enum : u32 {
  // The values are element indexes and also index kMenuNames and kMenuKeys, so the three lists
  // must keep the same order. A new element goes before kMenuElements, which is their length.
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
// SetKeys pairs entry i with kMenuNames[i]; for instance "menu_button_parent" names the element
// "frame".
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
  // The pointer position is ignored: the answer is whatever `picked` holds, reported under this
  // object's own index.
  i32 PickElement(f32, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (picked < 0) return ERR_FAILED;
    *pick = {this->m_nIndex, static_cast<u32>(picked), 0, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  // The element picked was also under the press, unless the test says otherwise.
  i32 HitTestPick(f32, f32, PickRecord* pick) override {
    // The sign is tested before the cast, since -1 would turn into 0xFFFFFFFF and could match a
    // record holding that value.
    return pressedToo && picked >= 0 && pick && pick->m_nElement == static_cast<u32>(picked) ? 0 : ERR_FAILED;
  }
  i32 picked = -1;
  bool pressedToo = true;
};
using TestMenu = Picking<CObjectsInterfaceMenu>;
using TestPopups = Picking<CObjectsInterfacePopups>;

// Vectors of floats can be compared whole, and a failed check prints all the coordinates.
inline std::vector<f32> Coords(const vec3& v) { return {v.x, v.y, v.z}; }
inline std::vector<f32> Coords(const vec2& v) { return {v.x, v.y}; }

// A monospaced font that records what it draws and reports the pointer over a text (flag
// 0x400) inside the text's box: 0x1 centres it across, 0x2 down.
class PointingFont : public MonoFont {
 public:
  using MonoFont::MonoFont;
  // x and y are kept as the caller passed them, before any centring.
  struct Drawn {
    std::u16string text;
    f32 x, y;
    u32 flags, colour;
  };
  // The result holds the right edge, the bottom edge and 1 in z when the pointer is over the text.
  // A 40 by 20 text at (100, 50) with flags 0x403 covers 80 to 120 by 40 to 60; a point at (80,
  // 60) counts, as the edges belong to the box, and gives {120, 60, 1}.
  vec3* DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32, u32 flags, u32 colour, f32 size, f32 lineHeight,
                 const f32* point, const void*, u32) override {
    vec3 extent{};
    MeasureText(&extent, text, size, lineHeight);
    const f32 left = (flags & 1) ? x - extent.x / 2 : x, top = (flags & 2) ? y - extent.y / 2 : y;
    const bool over = point && (flags & 0x400) && point[0] >= left && point[0] <= left + extent.x &&
                      point[1] >= top && point[1] <= top + extent.y;
    // A null text is recorded as an empty one, because a string cannot be built from null.
    drawn.push_back({text ? text : u"", x, y, flags, colour});
    *out = {left + extent.x, top + extent.y, over ? 1.0f : 0.0f};
    return out;
  }
  std::vector<Drawn> drawn;
};

// Gives no audio object for any request, so the code under test runs with an audio engine present
// but nothing to play.
class SilentAudio : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return nullptr; }
};

// SetUp prepares the files and managers but makes no menu. A test first adjusts languages,
// profiles, parameters or audio, then calls MakeMenu, and SetKeys after that if it needs the
// menu's elements bound to their keys.
class MainMenu : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UseDesignViews();
    ObjectDescription menu = SimpleObject(0, "menu");
    // Five elements to a row, 100 units apart: kButton3 is 7, so it stands at x 200, y 100. At 80
    // by 40 the quads cannot overlap.
    for (u32 i = 0; i < kMenuElements; ++i)
      menu.items.push_back(
          QuadItem(kMenuNames[i], 100.0f * static_cast<f32>(i % 5), 100.0f * static_cast<f32>(i / 5), 80.0f, 40.0f, i));
    ObjectDescription popup = SimpleObject(0, "popup");
    for (u32 i = 0; i < kPopupElements; ++i)
      popup.items.push_back(QuadItem("p" + std::to_string(i), 0.0f, 0.0f, 40.0f, 40.0f, i));
    // The other popup elements share one place and size; this one gets its own so that a placement
    // taken from it can be told apart.
    popup.items[kItemRef] = QuadItem("ref", 512.0f, 384.0f, 400.0f, 300.0f, kItemRef);
    std::vector<PackerEntry> files = ObjectFiles(0, menu);
    // The number is the object's index, and it must match the index MakeMenu gives the popups
    // object and its element file.
    for (PackerEntry& file : ObjectFiles(1, popup)) files.push_back(std::move(file));
    for (const char* name : kSliceFiles) files.push_back(WhitePicture(name, 16));
    UsePacker(std::move(files));
    UseParameters("");

    // Both slots start as null and stay so until MakeMenu fills them; without a popup, slot 1
    // remains null.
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
    // Set after Load, so that the test's choice of languages is the one that stands.
    Languages(1);
    Profiles(1, 0);
  }
  void TearDown() override {
    // The objects belong to the `objects` list, so the manager's slots are emptied before those
    // objects are released and destroyed.
    for (u32 i = 0; i < manager.m_nObjectCount; ++i) manager.m_ppObjects[i] = nullptr;
    world.m_pObjectsManager = nullptr;
    world.m_pProfileManager = nullptr;
    world.m_pCursors = nullptr;
    world.m_pMusicManager = nullptr;
    world.m_pAudioEngine = nullptr;
    world.m_pSurroundManager = nullptr;
    cursors.Release();
    profiles.Release();
    // The objects go while the font, strings and parameters are still in place; those are taken
    // away afterwards.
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
    // A count of 2 marks rows 0 and 3. The count must not exceed the number of rows divisible by
    // 3, or m_nLanguageCount would be higher than the rows marked.
    for (u32 row = 0; row < LANGUAGE_COUNT; ++row)
      strings->m_abLanguageAvailable[row] = row % 3 == 0 && row / 3 < count;
    strings->m_nLanguageCount = static_cast<u8>(count);
  }
  void Profiles(u32 count, i32 current) {
    // The old records are released first, because the pointer to them is overwritten next. The new
    // ones start zeroed, and `current` is stored unchecked.
    profiles.Release();
    profiles.m_pRecords = static_cast<ProfileRecord*>(UTILS_CALLOC(count, sizeof(ProfileRecord)));
    profiles.m_nCount = count;
    profiles.m_nCurrent = current;
  }
  // Optional and to be called before the code that needs sound; TearDown clears these three
  // pointers in any case.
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
    // A caller that passes `loaded` judges the result itself, so a test can expect Load to fail;
    // the element file is read either way.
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
      // Set by hand once the elements have been read, as both values are indexes into them.
      m_popup->m_nCloseButton = kClose;
      m_popup->m_nItemRef = kItemRef;
    }
    return menu;
  }
  // A failed ASSERT leaves this function but not the test that called it.
  static void SetKeys(CObjectsInterfaceMenu* menu) {
    for (u32 i = 0; i < kMenuElements; ++i)
      ASSERT_EQ(menu->LoadEventsFromParam(kMenuKeys[i], kMenuNames[i]), SCRIPT_DONE);
  }
  static std::vector<u32> Ids(const CMenuItemList& list) {
    std::vector<u32> ids;
    for (u32 i = 0; i < list.m_nCount; ++i) ids.push_back(list.m_pItems[i].nTextId);
    return ids;
  }
  // Not the opposite of Hidden: an element that is frozen but still drawn is neither, so a test
  // should ask for the state it means.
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
  // These members read the world's shared infos while the fixture is being constructed, so the
  // base class must have set that pointer before SetUp runs.
  CObjectsManager manager{world.m_pSharedInfos};
  CProfileManager profiles{world.m_pSharedInfos};
  CCursors cursors{world.m_pSharedInfos};
  PointingFont font{world.m_pSharedInfos};
  CStringsManager* strings = nullptr;
  CMusicManager music{world.m_pSharedInfos};
  SilentAudio audio{world.m_pSharedInfos};
  RecordingSurround surround{world.m_pSharedInfos};
  // Not an owner: it points into `objects`, and stays null when MakeMenu is called without a
  // popup.
  TestPopups* m_popup = nullptr;
};

}  // namespace main_menu_test
