// The main menu's dialog screens, one frame each: the objects manager's update and draw of the
// menu (its elements, then the popup object's dialog frame and the screen's list: check boxes
// and flags from the sheets, texts with DejaVu Sans at the menu size, the hover tests against
// the pointer, which is over no item), through the headless renderer. The options show every
// line (music, sounds, delete profile, fullscreen, languages, credits); the language picker
// lists 17 languages; the profile list 3 profiles in use. The main screen's frame is the
// reference. Menu and popup object are read from element files and meshes in a packer, their
// pictures are small white squares.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchFontWorld.h"
#include "BenchRawFiles.h"
#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Kest/ScriptStatus.h"
#include "Managers/SurroundManager.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"
#include "SeekData/ImageWriter.h"
#include "SeekData/MeshWriter.h"
#include "SeekData/ObjectWriter.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kMenuIndex = 0;
constexpr u32 kPopupIndex = 1;

// The menu's elements: a full-screen background, then one per key of the main screen.
struct MenuElement {
  const char* name;
  const char* key;  // null: no key names it
  f32 x, y, w, h;
};
const MenuElement kMenuElements[] = {
    {"background", nullptr, 512, 384, 1024, 768},
    {"play", "menu_text_play", 512, 300, 200, 50},
    {"continue", "menu_text_continue", 512, 300, 200, 50},
    {"options", "menu_text_options", 512, 400, 200, 50},
    {"extras", "menu_text_extras", 512, 500, 200, 50},
    {"exit", "menu_text_exit", 512, 500, 200, 50},
    {"button_1", "menu_button_01", 512, 300, 260, 70},
    {"button_2", "menu_button_02", 512, 400, 260, 70},
    {"button_3", "menu_button_03", 512, 500, 260, 70},
    {"button_4", "menu_button_04", 512, 600, 260, 70},
    {"button_5", "menu_button_05", 512, 700, 260, 70},
    {"frame", "menu_button_parent", 512, 400, 320, 360},
    {"facebook", "menu_button_facebook", 900, 720, 48, 48},
    {"facebook_publish", "menu_button_facebook_publish", 900, 660, 48, 48},
    {"twitter", "menu_button_twitter", 960, 720, 48, 48},
    {"gamecenter", "menu_button_gamecenter", 960, 660, 48, 48},
};
// The popup object's elements; the dialog frame is its panel and close button, the lists are
// laid out in the box of its message reference (600 x 400).
const MenuElement kPopupElements[] = {
    {"panel", "popup_background", 512, 384, 720, 520},
    {"band_up", "popup_band_up", 512, 160, 720, 40},
    {"band_down", "popup_band_down", 512, 608, 720, 40},
    {"prev", "popup_click_prev", 200, 600, 48, 48},
    {"next", "popup_click_next", 824, 600, 48, 48},
    {"close", "popup_message_close_button", 850, 146, 48, 48},
    {"message_ref", "popup_message_item_ref", 512, 384, 600, 400},
};
// The button and dialog slices and the flag and icon sheets, at the names the menu asks for by
// default.
const char* const kPictures[] = {"btn_left.png",       "btn_body.png",         "btn_right.png",
                                 "dlg_up_left.png",    "dlg_up.png",           "dlg_up_right.png",
                                 "dlg_left.png",       "dlg_body.png",         "dlg_right.png",
                                 "dlg_bottom_left.png", "dlg_bottom.png",      "dlg_bottom_right.png",
                                 "buttons.langs.png",  "buttons.profiles.png"};

// The commons texts the screens show, by string id; the others are "-". The language names are
// written in letters the screen font has.
std::vector<std::u16string> CommonsTexts() {
  std::vector<std::u16string> texts(MENU_TEXT_CANCEL + 1, u"-");
  texts[MENU_TEXT_SLOT_NOT_IN_USE] = u"Empty slot";
  texts[MENU_TEXT_PLAY_TIME] = u"Play time:";
  texts[MENU_TEXT_NAME_FIELD] = u"Your name:";
  texts[MENU_TEXT_MUSIC] = u"Music";
  texts[MENU_TEXT_SOUNDS] = u"Sounds";
  texts[MENU_TEXT_LANGUAGES] = u"Languages";
  texts[MENU_TEXT_CREDITS] = u"Credits";
  texts[MENU_TEXT_FULLSCREEN] = u"Full screen";
  for (u32 slot = 0; slot < 3; ++slot)
    texts[MENU_TEXT_DEFAULT_NAME + slot] = u"Player " + std::u16string(1, static_cast<char16_t>(u'1' + slot));
  texts[MENU_TEXT_NAME_TITLE] = u"Who is playing?";
  texts[MENU_TEXT_QUIT] = u"Do you really want to quit?";
  texts[MENU_TEXT_DELETE_PROFILE] = u"Delete the profile";
  texts[MENU_TEXT_YES] = u"Yes";
  texts[MENU_TEXT_NO] = u"No";
  const char16_t* const languages[LANGUAGE_COUNT] = {
      u"English",    u"Français",   u"Español",          u"Deutsch",
      u"Italiano",   u"Nihongo",    u"Zhongwen",         u"Hangugeo",
      u"Русский",    u"Nederlands", u"Português",        u"Svenska",
      u"Phasa Thai", u"Tiếng Việt", u"Bahasa Indonesia", u"Português do Brasil",
      u"Türkçe"};
  for (u32 row = 0; row < LANGUAGE_COUNT; ++row) texts[MENU_TEXT_LANGUAGE + row] = languages[row];
  texts[MENU_TEXT_OK] = u"OK";
  texts[MENU_TEXT_CANCEL] = u"Cancel";
  return texts;
}

ObjectDescription Interface(const std::string& name, const MenuElement* elements, u32 count) {
  ObjectDescription object;
  object.name = name;
  object.chapters = {1};
  object.positions = {{0.0f, 0.0f, 0.0f, ""}};
  for (u32 i = 0; i < count; ++i) {
    const MenuElement& e = elements[i];
    ObjectItemDesc item;
    item.name = e.name;
    item.drawIndex = i;
    item.width = e.w;
    item.height = e.h;
    item.design = {-e.w * 0.5f, -e.h * 0.5f, e.w * 0.5f, e.h * 0.5f};
    item.positions = {{e.x, e.y, 0.0f, ""}};
    item.rotations = {{0.0f, ""}};
    item.scales = {{1.0f, ""}};
    object.items.push_back(item);
  }
  return object;
}

PackerEntry WhitePicture(const std::string& name) {
  const u8 white[4] = {255, 255, 255, 255};
  Bytes png;
  EncodePNG(DrawSolid(16, 16, 4, white), PngOptions{}, &png);
  return {name, png};
}

// The element files and meshes of the menu and its popup object, the slice and sheet pictures.
std::vector<PackerEntry> MenuEntries() {
  std::vector<PackerEntry> entries;
  const auto add = [&entries](u32 index, const ObjectDescription& object) {
    entries.push_back({ObjectFileName(index, ".raw"), WriteObjectFile(object)});
    entries.push_back({ObjectFileName(index, ".obj.3dx"), BuildMesh3dx(MakeItemMesh(object))});
    entries.push_back({ObjectFileName(index, ".col.3dx"), BuildMesh3dx(MakeItemMesh(object))});
  };
  add(kMenuIndex, Interface("menu", kMenuElements, std::size(kMenuElements)));
  add(kPopupIndex, Interface("popup", kPopupElements, std::size(kPopupElements)));
  for (const char* name : kPictures) entries.push_back(WhitePicture(name));
  return entries;
}

class SilentAudio : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return nullptr; }
};

// The game world of the menu: strings, profiles, music and sounds present, and the objects
// manager holding the menu (shown) and its popup object, both loaded from the packer and laid
// out on the design screen. ok says whether all of it loaded.
struct MenuBenchWorld : BenchFontWorld {
  TempPacker packer{MenuEntries()};
  std::string parameters = "[MENU_DIALOG]\n";
  CUtilsParametersStatic app{reinterpret_cast<const u8*>(parameters.data()), static_cast<u32>(parameters.size()), 0};
  CStringsManager strings{s};
  CProfileManager profiles{s};
  CMusicManager music{s};
  SilentAudio audio{s};
  CSurroundManager surround{s};
  CObjectsManager objects{s};
  CObjectsInterfaceMenu* menu = nullptr;
  CObjectsInterfacePopups* popup = nullptr;
  bool ok = false;

  MenuBenchWorld(u32 profileCount, u32 state) {
    CSharedInfosEx* ex = s->m_pSharedInfosEx;
    for (f32* m : {ex->m_mSceneView, ex->m_mScreenView, ex->m_mUiScale}) math.Identity(m);
    for (f32& scale : ex->m_vUiScale) scale = 1.0f;
    ex->m_xfFit[2] = ex->m_xfFit[3] = 1.0f;
    ex->m_fTextScale = 1.0f;
    // The game's default menu font: 60 x 60, white.
    ex->m_fonts.menuSize = {60.0f, 60.0f};
    ex->m_fonts.nMenuColor = 0xFFFFFFFFu;
    UtilsStrCopyW(ex->m_szRawFolder, UTILS_PATH_MAX, UtilsUtf8ToUtf16(kRawFolder).c_str());
    // Objects and textures from the packer.
    world.m_nAppFlags = (world.m_nAppFlags & ~0xFFu) | 0x22u;
    s->m_pParametersApp = &app;
    const bool opened = OpenResPacker(&s->m_packer, packer.Path().c_str(), 0) >= 0 &&
                        LoadResPackerDichotomy(&s->m_packer, nullptr) >= 0;
    s->m_pfnOpenPacked = OpenResPackerEntry;

    UseStrings();
    UseProfiles(profileCount);
    world.m_pMusicManager = &music;
    world.m_pAudioEngine = &audio;
    world.m_pSurroundManager = &surround;
    world.m_pObjectsManager = &objects;
    objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(void*)));
    objects.m_nObjectCount = 2;
    popup = new CObjectsInterfacePopups(s, kPopupIndex, 0);
    objects.m_ppObjects[kPopupIndex] = popup;
    menu = new CObjectsInterfaceMenu(s, kMenuIndex, 0);
    objects.m_ppObjects[kMenuIndex] = menu;
    ok = opened && LoadObject(popup, kPopupElements, std::size(kPopupElements)) &&
         popup->LoadEventsFromParam("popup_message_items", "panel,close") == SCRIPT_DONE &&
         LoadObject(menu, kMenuElements, std::size(kMenuElements)) &&
         menu->LoadEventsFromParam("menu_popup_name", "popup") == SCRIPT_DONE && menu->CheckParameters() == 0;
    menu->m_bShown = menu->m_bScriptActive = 1;
    objects.m_listFocus.AddTail(menu, false);
    menu->m_nMenuState = state;
    ok = ok && menu->Resize() == 0;
  }
  ~MenuBenchWorld() {
    objects.m_listFocus.RemoveAll();
    objects.Release();
    world.m_pObjectsManager = nullptr;
    world.m_pSurroundManager = nullptr;
    world.m_pAudioEngine = nullptr;
    world.m_pMusicManager = nullptr;
    world.m_pProfileManager = nullptr;
    world.m_pStringsManager = nullptr;
    CloseResPacker(&s->m_packer);
    s->m_pParametersApp = nullptr;
  }

  // The commons table alone, every language available.
  void UseStrings() {
    strings.m_pStrings = new CStringsRaw(s);
    for (const std::u16string& text : CommonsTexts()) strings.m_pStrings->Append(text.c_str(), -1);
    strings.m_nCommonsCount = strings.m_pStrings->GetCount();
    for (u8& available : strings.m_abLanguageAvailable) available = 1;
    strings.m_nLanguageCount = LANGUAGE_COUNT;
    strings.m_nLanguage = 0;
    world.m_pStringsManager = &strings;
  }

  // count profiles in use, named, with a game under way; the first one is the current one.
  void UseProfiles(u32 count) {
    const char16_t* const names[] = {u"Alice", u"Bartholomew", u"Chloe"};
    profiles.m_pRecords = static_cast<ProfileRecord*>(UTILS_CALLOC(count, sizeof(ProfileRecord)));
    profiles.m_nCount = count;
    profiles.m_nCurrent = 0;
    for (u32 n = 0; n < count; ++n) {
      ProfileRecord& record = profiles.m_pRecords[n];
      record.m_bUsed = record.m_bPlaying = 1;
      const std::u16string name = names[n % std::size(names)];
      record.m_szName = static_cast<wchar*>(UTILS_CALLOC(name.size() + 1, sizeof(wchar)));
      for (size_t i = 0; i < name.size(); ++i) record.m_szName[i] = name[i];
      record.m_PlayTime = {120.0f, static_cast<u8>(7 * n + 3), static_cast<u8>(n + 1), 0};
    }
    world.m_pProfileManager = &profiles;
  }

  // Loads the object, reads its element file and meshes and names its elements by their keys.
  static bool LoadObject(CObjectsBase* object, const MenuElement* elements, u32 count) {
    const std::u16string name = UtilsUtf8ToUtf16(ObjectFileName(object->m_nIndex, ".raw"));
    if (object->Load() < 0 || object->LoadElementInfosFromRaw(name.c_str()) < 0 ||
        object->LoadReleaseModel(object->m_nIndex) < 0)
      return false;
    for (u32 i = 0; i < count; ++i)
      if (elements[i].key && object->LoadEventsFromParam(elements[i].key, elements[i].name) != SCRIPT_DONE)
        return false;
    return true;
  }
};

// One frame per iteration on the screen menuState with that many profiles; list: the list the
// screen shows (null for the main screen), which must hold that many lines.
void MenuFrames(benchmark::State& state, u32 menuState, u32 profiles, CMenuItemList CObjectsInterfaceMenu::*list,
                u32 lines) {
  MenuBenchWorld w(profiles, menuState);
  if (!w.fontLoaded) state.SkipWithError("DejaVu Sans did not load");
  if (!w.ok) state.SkipWithError("the menu did not load");
  if (list && (w.menu->*list).m_nCount != lines) state.SkipWithError("the list does not hold every line");
  CSharedInfos* s = w.s;
  // The pointer rests in the top-left corner, over the background only; nothing is released.
  s->m_fMouseX = s->m_fMouseDownX = 8.0f;
  s->m_fMouseY = s->m_fMouseDownY = 8.0f;
  s->m_bMouseLeftUp = 0;
  DeviceBlockNULL* device = DeviceNULL(s);
  for (auto _ : state) {
    w.engine->BeginScene();
    w.objects.Update();
    w.objects.Draw();
    w.engine->EndScene();
    if (w.menu->m_nMenuState != menuState) {
      state.SkipWithError("the frame left the screen");
      break;
    }
  }
  // The last frame's draws and triangles (two a glyph).
  if (device) {
    u64 triangles = 0;
    for (const DrawRecordNULL& draw : device->drawLog) triangles += draw.nPrimitiveCount;
    state.counters["draws"] = static_cast<double>(device->drawLog.size());
    state.counters["triangles"] = static_cast<double>(triangles);
  }
  state.counters["lines"] = lines;
}

void BM_MenuOptionsFrame(benchmark::State& state) {
  MenuFrames(state, MENU_STATE_OPTIONS, 1, &CObjectsInterfaceMenu::m_OptionItems, 6);
}
BENCHMARK(BM_MenuOptionsFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuLanguagesFrame(benchmark::State& state) {
  MenuFrames(state, MENU_STATE_LANGUAGES, 1, &CObjectsInterfaceMenu::m_LanguageItems, LANGUAGE_COUNT);
}
BENCHMARK(BM_MenuLanguagesFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuProfilesFrame(benchmark::State& state) {
  MenuFrames(state, MENU_STATE_PROFILES, 3, &CObjectsInterfaceMenu::m_ProfileItems, 3);
}
BENCHMARK(BM_MenuProfilesFrame)->Unit(benchmark::kMicrosecond);

// The reference: the main screen, its texts on their buttons, no dialog.
void BM_MenuMainFrame(benchmark::State& state) { MenuFrames(state, MENU_STATE_MAIN, 1, nullptr, 0); }
BENCHMARK(BM_MenuMainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
