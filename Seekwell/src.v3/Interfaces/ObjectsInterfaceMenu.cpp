// CObjectsInterfaceMenu: the main menu's keys, its load and release, its layout in the popup's
// text rectangle, the main screen's elements and the cursor.
#include "Interfaces/ObjectsInterfaceMenu.h"

#include <algorithm>
#include <cstring>

#include "Interfaces/3DObjectMenuButton.h"
#include "Interfaces/3DObjectMenuDialog.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Kest/ScriptStatus.h"
#include "Managers/PopupManager.h"
#include "Managers/SurroundManager.h"
#include "Objects/Cursors.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kSheetRenderFlags = 0x20c29;
// The sheets' texture: load flags and format.
constexpr u32 kSheetTextureFlags = 1;
constexpr u32 kSheetTextureFormat = 100;

// A shown social button takes clicks and nothing else.
constexpr u32 kShownOffFlags = ITEM_CONSUMED | ITEM_ROTATABLE | ITEM_DRAG_AND_DROP | ITEM_DRAGGABLE;

// The three display bytes: matrix update, draw and cursor suppressed (1) or not (0).
void SetDisplay(ElementInfo* e, u8 frozen, u8 noDraw, u8 noCursor) {
  e->m_bFrozen = frozen;
  e->m_bNoDraw = noDraw;
  e->m_bNoCursor = noCursor;
}

// One sheet: lines x cells textured quads over the squares (-1, -1)..(1, 1), cell k (line
// k / cells, column k % cells) on entry k; entries beyond the cells stay empty (nothing drawn).
C3DObject* MakeSheet(CSharedInfos* s, u32 entries, u32 lines, u32 cells, const wchar* key, const wchar* def) {
  C3DEngine* engine = EngineOf(s);
  if (!engine) return nullptr;
  C3DObject* sheet = engine->CreateObject(MENU_SHEET_CREATION_FLAGS, kSheetRenderFlags);
  if (!sheet) return nullptr;
  // From here on a failure hands the object back to the engine, so the caller gets a complete
  // sheet or null.
  if (sheet->InitConstruct(entries, 4 * entries, 4 * entries) < 0) {
    engine->ReleaseObject(sheet);
    return nullptr;
  }
  sheet->LockIndices();
  sheet->ResetIndices();
  const f32 fl = static_cast<f32>(lines), fc = static_cast<f32>(cells);
  for (u32 k = 0; k < entries; ++k) {
    sheet->SetIndexSequence(4 * k, 4);
    // Surplus entries get zero vertices and indices but still exist, so an entry number below the
    // entry count stays valid even when the texture has fewer cells.
    if (k >= lines * cells) {
      sheet->SetEntry(k, 4 * k, 0, 4 * k, 0, 0, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
      continue;
    }
    const f32 u0 = static_cast<f32>(k % cells) / fc, u1 = static_cast<f32>(k % cells + 1) / fc;
    const f32 v0 = static_cast<f32>(k / cells) / fl, v1 = static_cast<f32>(k / cells + 1) / fl;
    // The corners go in zigzag order because a strip builds its second triangle from the last
    // three vertices: 0-1-2 and 1-2-3 share the diagonal and fill the square. Walking around the
    // edge instead would leave a gap.
    sheet->SetVertex(4 * k + 0, -1.0f, -1.0f, 0.0f, 0xFFFFFFFF, u0, v0);
    sheet->SetVertex(4 * k + 1, 1.0f, -1.0f, 0.0f, 0xFFFFFFFF, u1, v0);
    sheet->SetVertex(4 * k + 2, -1.0f, 1.0f, 0.0f, 0xFFFFFFFF, u0, v1);
    sheet->SetVertex(4 * k + 3, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, u1, v1);
    sheet->SetEntry(k, 4 * k, 4, 4 * k, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  }
  sheet->Update(1);
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  // A world of another type has no resource flags to read, so the texture is then loaded with mode
  // 0.
  const u8 mode = world ? ResourceModeTextures(world->m_nAppFlags) : 0;
  if (AutoLoad3DObjectTextureFromParam(mode, sheet, kSheetTextureFlags, kSheetTextureFormat, 0, MENU_DIALOG_SECTION, key, def,
                                       s->m_pParametersApp, s) < 0) {
    engine->ReleaseObject(sheet);
    return nullptr;
  }
  return sheet;
}

// A sheet's line and cell counts; false when either is below 1 or the cells are too many.
bool SheetCounts(CSharedInfos* s, const wchar* linesKey, i32 linesDefault, const wchar* cellsKey, i32 cellsDefault,
                 u32* lines, u32* cells) {
  CUtilsParameters* app = s->m_pParametersApp;
  // Without application parameters the defaults stand in for the configured counts.
  const i32 l = app ? app->GetInt(MENU_DIALOG_SECTION, linesKey, linesDefault) : linesDefault;
  const i32 c = app ? app->GetInt(MENU_DIALOG_SECTION, cellsKey, cellsDefault) : cellsDefault;
  // 4 vertices a cell stay far below any index limit.
  constexpr i32 kMaxCells = 1024;
  // Each count is limited before the product is formed, so l * c is at most 1024 x 1024 = 1048576
  // and cannot overflow. 64 lines of 32 cells pass the single limits but fail on the product,
  // 2048. On false the outputs keep their old values.
  if (l < 1 || c < 1 || l > kMaxCells || c > kMaxCells || l * c > kMaxCells) return false;
  *lines = static_cast<u32>(l);
  *cells = static_cast<u32>(c);
  return true;
}

// Takes the address of the member so that it can be nulled: a second call, as when the destructor
// follows Release, then does nothing.
void ReleaseSheet(CSharedInfos* s, C3DObject** sheet) {
  if (*sheet)
    if (C3DEngine* engine = EngineOf(s)) engine->ReleaseObject(*sheet);
  *sheet = nullptr;
}

}  // namespace

// Repeats the freeing done in Release for an object destroyed without it. After a Release the
// pointers are null and the deletes have no effect.
CObjectsInterfaceMenu::~CObjectsInterfaceMenu() {
  delete m_pDialogMesh;
  delete m_pButtonMesh;
  ReleaseSheet(m_pSharedInfos, &m_pLanguageMesh);
  ReleaseSheet(m_pSharedInfos, &m_pProfileMesh);
  ReleaseCreditsText();
}

CSeekwellWorld* CObjectsInterfaceMenu::GameWorld() const {
  return dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
}

// Null when the world is of another type or has no profile manager; the callers here treat that as
// having no profiles.
CProfileManager* CObjectsInterfaceMenu::Profiles() const {
  CSeekwellWorld* world = GameWorld();
  return world ? world->m_pProfileManager : nullptr;
}

CStringsManager* CObjectsInterfaceMenu::Strings() const {
  CSeekwellWorld* world = GameWorld();
  return world ? world->m_pStringsManager : nullptr;
}

// Looks the popup up by its index on each call instead of keeping a pointer. Null covers an unset
// index, no objects manager and an object of another class, so each caller tests it.
CObjectsInterfacePopups* CObjectsInterfaceMenu::Popup() {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  if (!objects || m_nPopupObject < 0) return nullptr;
  return dynamic_cast<CObjectsInterfacePopups*>(objects->GetObject(static_cast<u32>(m_nPopupObject)));
}

// ---- Keys ----

i32* CObjectsInterfaceMenu::ElementField(const char* key) {
  // The table holds addresses of this object's own members, so it is built per call and cannot be
  // a shared static. A new key needs a row here, and its field belongs in the list that Update
  // hides.
  const struct {
    const char* key;
    i32* field;
  } rows[] = {
      {"menu_text_play", &m_nTextPlay},
      {"menu_text_continue", &m_nTextContinue},
      {"menu_text_options", &m_nTextOptions},
      {"menu_text_extras", &m_nTextExtras},
      {"menu_text_exit", &m_nTextExit},
      {"menu_button_01", &m_aButtons[0]},
      {"menu_button_02", &m_aButtons[1]},
      {"menu_button_03", &m_aButtons[2]},
      {"menu_button_04", &m_aButtons[3]},
      {"menu_button_05", &m_aButtons[4]},
      {"menu_button_parent", &m_nButtonParent},
      {"menu_button_facebook", &m_aSocialButtons[0]},
      {"menu_button_facebook_publish", &m_aSocialButtons[1]},
      {"menu_button_twitter", &m_aSocialButtons[2]},
      {"menu_button_gamecenter", &m_aSocialButtons[3]},
  };
  for (const auto& row : rows) {
    if (std::strcmp(key, row.key) == 0) return row.field;
  }
  return nullptr;
}

i32 CObjectsInterfaceMenu::LoadEventsFromParam(const char* key, const char* value) {
  if (!key || !value) return ERR_FAILED;
  // This key comes first because its value names another object, of type 259, and not an element
  // of this one; the element search below would reject it.
  if (std::strcmp(key, "menu_popup_name") == 0) {
    CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
    const i32 popup = objects ? objects->FindObjectByTypeAndName(value, 259) : -1;
    if (popup < 0) return ERR_FAILED;
    m_nPopupObject = popup;
    return SCRIPT_DONE;
  }
  // Both the element and the key must be known before the field is written, so a failed call
  // leaves an earlier setting in place.
  const i32 element = FindItemByName(value);
  if (element < 0) return ERR_FAILED;
  i32* field = ElementField(key);
  if (!field) return ERR_FAILED;
  *field = element;
  return SCRIPT_DONE;
}

i32 CObjectsInterfaceMenu::CheckParameters() {
  // The other elements are optional: Update tests their indices before it touches them.
  return m_nPopupObject < 0 || m_nTextPlay < 0 || m_nTextExit < 0 ? ERR_FAILED : 0;
}

void CObjectsInterfaceMenu::PlayMenuSound(i32 sound) {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return;
  // -1 asks for the default click and 0 for the negative one. Other values are passed on as an
  // item number of this object, so item 0 cannot be asked for here.
  if (sound == -1) {
    sounds->PlayDefaultClickSound();
  } else if (sound == 0) {
    sounds->PlayNegativeClickSound();
  } else {
    sounds->PlayItemClickSound(m_nIndex, static_cast<u32>(sound));
  }
}

// ---- Load and release ----

i32 CObjectsInterfaceMenu::LoadLanguageSheet() {
  u32 lines = 0, cells = 0;
  // The key ending in ROW_COUNT gives the cells within one line, not a number of lines. The
  // defaults make 4 x 8 = 32 cells.
  if (!SheetCounts(m_pSharedInfos, u"BUTTONS_LANGS_TEXTURE_LINE_COUNT", 4, u"BUTTONS_LANGS_TEXTURE_ROW_COUNT", 8,
                   &lines, &cells))
    return ERR_FAILED;
  // The entry count is fixed at MENU_LANGUAGE_FLAGS whatever the texture's division: missing cells
  // become empty entries, and cells beyond that count are not used.
  m_pLanguageMesh = MakeSheet(m_pSharedInfos, MENU_LANGUAGE_FLAGS, lines, cells, u"BUTTONS_LANGS_TEXTURE_FILE_NAME",
                              u"buttons.langs.png");
  return m_pLanguageMesh ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceMenu::LoadProfileSheet() {
  u32 lines = 0, cells = 0;
  // Unlike the language sheet, this one gets exactly one entry per cell, so a division with fewer
  // cells than there are profile icons is refused. The default of 2 x 2 gives four entries.
  if (!SheetCounts(m_pSharedInfos, u"BUTTONS_PROFILES_TEXTURE_LINE_COUNT", 2, u"BUTTONS_PROFILES_TEXTURE_ROW_COUNT", 2,
                   &lines, &cells) ||
      lines * cells < MENU_PROFILE_ICONS)
    return ERR_FAILED;
  m_pProfileMesh = MakeSheet(m_pSharedInfos, lines * cells, lines, cells, u"BUTTONS_PROFILES_TEXTURE_FILE_NAME",
                             u"buttons.profiles.png");
  return m_pProfileMesh ? 0 : ERR_FAILED;
}

// Builds the five lists of the dialogs from what the world offers at load time. The first failing
// allocation ends the method with its own code; lists already built stay in their members until
// Release frees them.
i32 CObjectsInterfaceMenu::AllocateItemLists() {
  CSharedInfos* s = m_pSharedInfos;
  CSeekwellWorld* world = GameWorld();
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  CProfileManager* profiles = Profiles();
  const u32 profileCount = profiles ? profiles->m_nCount : 0;

  MenuItemDef profileDefs[PROFILES_MAX] = {};
  // The count comes from the profile manager while the array has PROFILES_MAX places, hence the
  // cap. With no profiles the list is allocated with zero rows.
  const u32 rows = std::min<u32>(profileCount, PROFILES_MAX);
  // Row n takes the text id MENU_TEXT_DEFAULT_NAME + n, so these ids must stay consecutive for
  // PROFILES_MAX rows.
  for (u32 n = 0; n < rows; ++n) profileDefs[n] = {MENU_TEXT_DEFAULT_NAME + n, MENU_TEXT_SLOT_NOT_IN_USE, MENU_ITEM_TEXT};
  if (const i32 r = m_ProfileItems.Allocate(s, profileDefs, rows); r < 0) return r;

  const MenuItemDef nameDefs[] = {{MENU_TEXT_NAME_TITLE, 0, MENU_ITEM_TEXT},
                                  {MENU_TEXT_NAME_FIELD, 0, MENU_ITEM_TEXT},
                                  {MENU_TEXT_OK, 0, MENU_ITEM_LEFT_BUTTON},
                                  {MENU_TEXT_CANCEL, 0, MENU_ITEM_RIGHT_BUTTON}};
  if (const i32 r = m_NameItems.Allocate(s, nameDefs, 4); r < 0) return r;

  // The options, with the alternate flag of each switch that is off.
  MenuItemDef optionDefs[6] = {};
  // off runs parallel to optionDefs, so a switch writes its flag before options++ moves on. Six
  // places are just enough: music, sounds, delete, fullscreen, languages and credits. A further
  // option needs both arrays enlarged.
  u8 off[6] = {};
  u32 options = 0;
  if (world && world->m_pMusicManager) {
    // A volume of exactly 0 counts as off. Without the extended infos the switch shows as on.
    off[options] = ex && ex->m_fMusicsVolume == 0.0f;
    optionDefs[options++] = {MENU_TEXT_MUSIC, MENU_TEXT_MUSIC, MENU_ITEM_TEXT};
  }
  if (world && world->m_pAudioEngine && world->m_pSurroundManager) {
    off[options] = ex && ex->m_fSoundsVolume == 0.0f;
    optionDefs[options++] = {MENU_TEXT_SOUNDS, MENU_TEXT_SOUNDS, MENU_ITEM_TEXT};
  }
  // Offered with exactly one profile; with none or several the row is left out and the later
  // options move up.
  if (profileCount == 1) optionDefs[options++] = {MENU_TEXT_DELETE_PROFILE, 0, MENU_ITEM_TEXT};
  off[options] = s->m_bFullscreen == 0;
  optionDefs[options++] = {MENU_TEXT_FULLSCREEN, MENU_TEXT_FULLSCREEN, MENU_ITEM_TEXT};
  const CStringsManager* strings = Strings();
  // One language leaves nothing to choose. The flag also guards the strings pointer in the
  // language loop below, which does not run when it is false.
  const bool languages = strings && strings->m_nLanguageCount > 1;
  if (languages) optionDefs[options++] = {MENU_TEXT_LANGUAGES, 0, MENU_ITEM_TEXT};
  optionDefs[options++] = {MENU_TEXT_CREDITS, 0, MENU_ITEM_TEXT};
  if (const i32 r = m_OptionItems.Allocate(s, optionDefs, options); r < 0) return r;
  // The flags can be set only now, because Allocate creates the items they belong to.
  for (u32 i = 0; i < options; ++i) m_OptionItems.m_pItems[i].bAlternate = off[i];

  MenuItemDef languageDefs[LANGUAGE_COUNT] = {};
  u32 languageRows = 0;
  // The text id keeps the language number although unavailable languages are skipped: with 0 and 2
  // available, list rows 0 and 1 carry MENU_TEXT_LANGUAGE + 0 and + 2. A list row is therefore not
  // a language number.
  for (u32 row = 0; languages && row < LANGUAGE_COUNT && row < MENU_LANGUAGE_FLAGS; ++row)
    if (strings->m_abLanguageAvailable[row]) languageDefs[languageRows++] = {MENU_TEXT_LANGUAGE + row, 0, MENU_ITEM_TEXT};
  if (const i32 r = m_LanguageItems.Allocate(s, languageDefs, languageRows); r < 0) return r;

  // One list serves two questions: the title is the quit text, with the delete text as its
  // alternate.
  const MenuItemDef confirmDefs[] = {{MENU_TEXT_QUIT, MENU_TEXT_DELETE_PROFILE, MENU_ITEM_TEXT},
                                     {MENU_TEXT_YES, 0, MENU_ITEM_LEFT_BUTTON},
                                     {MENU_TEXT_NO, 0, MENU_ITEM_RIGHT_BUTTON}};
  return m_ConfirmItems.Allocate(s, confirmDefs, 3);
}

// A failure part way leaves the finished pieces in their members, where Release or the destructor
// finds them. Running out of memory for the two meshes and the codes of the item lists reach the
// caller unchanged; other failures become ERR_FAILED.
i32 CObjectsInterfaceMenu::Load() {
  if (CObjectsInterface::Load() < 0) return ERR_FAILED;
  m_pDialogMesh = new (std::nothrow) C3DObjectMenuDialog(m_pSharedInfos);
  m_pButtonMesh = new (std::nothrow) C3DObjectMenuButton(m_pSharedInfos);
  if (!m_pDialogMesh || !m_pButtonMesh) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (LoadMenuMesh(m_pDialogMesh, C3DObjectMenuDialog::kSlices, &m_DialogSettings) < 0) return ERR_FAILED;
  if (LoadMenuMesh(m_pButtonMesh, C3DObjectMenuButton::kSlices, &m_ButtonSettings) < 0) return ERR_FAILED;
  if (LoadLanguageSheet() < 0 || LoadProfileSheet() < 0) return ERR_FAILED;
  return AllocateItemLists();
}

// Frees the menu's own resources and nulls the mesh pointers before the base release, so the
// destructor can run afterwards without freeing them twice.
i32 CObjectsInterfaceMenu::Release() {
  delete m_pDialogMesh;
  m_pDialogMesh = nullptr;
  delete m_pButtonMesh;
  m_pButtonMesh = nullptr;
  ReleaseSheet(m_pSharedInfos, &m_pLanguageMesh);
  ReleaseSheet(m_pSharedInfos, &m_pProfileMesh);
  for (CMenuItemList* list : {&m_ProfileItems, &m_NameItems, &m_OptionItems, &m_LanguageItems, &m_ConfirmItems})
    list->Free();
  ReleaseCreditsText();
  return CObjectsInterface::Release();
}

// ---- Layout ----

i32 CObjectsInterfaceMenu::GetPopupTextRect(vec3* topLeft, vec3* bottomRight) {
  CObjectsInterfacePopups* popup = CreditsPopup();
  if (!popup) return ERR_FAILED;
  f32 box[4];
  // The box holds left, top, right, bottom in that order, as the two corners below take it. When
  // there is no popup the outputs are not written.
  PopupElementBox(popup, popup->m_nItemRef, box);
  *topLeft = {box[0], box[1], 0.0f};
  *bottomRight = {box[2], box[3], 0.0f};
  return 0;
}

i32 CObjectsInterfaceMenu::LayoutItemLists(const vec3& topLeft, const vec3& bottomRight) {
  CSharedInfos* s = m_pSharedInfos;
  const MenuFont font = MenuFontOf(s);
  // The profile rows are at least as wide as the widest name.
  f32 widest = 1.0f;
  CProfileManager* profiles = Profiles();
  // Without a font nothing can be measured, and the minimum width stays at 1.
  for (u32 n = 0; profiles && font.pFont && n < profiles->m_nCount; ++n) {
    const ProfileRecord* record = profiles->GetProfile(n);
    // Rows without a name would add nothing to the width, so they are not measured.
    if (!record || !record->m_szName || !record->m_szName[0]) continue;
    vec3 extent = {1.0f, 1.0f, 0.0f};
    font.pFont->MeasureText(&extent, record->m_szName, font.fWidth, font.fHeight);
    widest = std::max(widest, extent.x);
  }
  // The margins scale with the character width: at a width of 10 the profile rows get 40, options
  // and languages 20, and the name and confirm dialogs none.
  const f32 character = font.fWidth;
  const struct {
    CMenuItemList* list;
    f32 margin;
    f32 minWidth;
  } lists[] = {
      {&m_ProfileItems, 4.0f * character, widest},
      {&m_NameItems, 0.0f, 1.0f},
      {&m_OptionItems, 2.0f * character, 1.0f},
      {&m_LanguageItems, 2.0f * character, 1.0f},
      {&m_ConfirmItems, 0.0f, 1.0f},
  };
  for (const auto& l : lists) {
    if (l.list->Layout(s, topLeft, bottomRight, l.margin, l.minWidth) < 0) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsInterfaceMenu::Resize() {
  CObjectsInterfacePopups* popup = Popup();
  // The popup has to be resized first, since the lists are laid out in its text rectangle.
  // m_bResized avoids a second pass when the popup has already had its turn.
  if (popup && !popup->m_bResized && popup->Resize() < 0) return ERR_FAILED;
  if (CObjectsInterface::Resize() < 0) return ERR_FAILED;
  vec3 topLeft, bottomRight;
  // A missing text rectangle is no error, the lists just keep their layout; a layout that fails
  // with a valid rectangle is.
  if (GetPopupTextRect(&topLeft, &bottomRight) == 0 && LayoutItemLists(topLeft, bottomRight) < 0) return ERR_FAILED;
  // The fullscreen switch follows the window, whichever way its mode changed (Alt+Enter too).
  for (u32 i = 0; i < m_OptionItems.m_nCount; ++i) {
    if (m_OptionItems.m_pItems[i].nTextId == MENU_TEXT_FULLSCREEN)
      m_OptionItems.m_pItems[i].bAlternate = m_pSharedInfos->m_bFullscreen == 0;
  }
  // The credits text is dropped at each resize and built again only while the credits are on
  // screen.
  ReleaseCreditsText();
  if (m_nMenuState == MENU_STATE_CREDITS) {
    const CStringsManager* strings = Strings();
    const u32 language = strings ? strings->m_nLanguage : 0;
    // Language 0 is the fallback when the current language has no credits that load; the resize
    // fails only if both attempts do.
    if (LoadCreditsText(language) < 0 && LoadCreditsText(0) < 0) return ERR_FAILED;
  }
  return 0;
}

// ---- Main screen ----

void CObjectsInterfaceMenu::Update() {
  CObjectsInterface::Update();
  if (!m_pElements) return;
  // Each frame starts by hiding all the named elements, and the code below then shows what the
  // current state needs. Nothing has to be undone when the state changes, but an element left out
  // of this list would stay as it was.
  const i32 named[] = {m_nTextPlay,         m_nTextContinue,     m_nTextOptions,     m_nTextExtras,
                       m_nTextExit,         m_aButtons[0],       m_aButtons[1],      m_aButtons[2],
                       m_aButtons[3],       m_aButtons[4],       m_nButtonParent,    m_aSocialButtons[0],
                       m_aSocialButtons[1], m_aSocialButtons[2], m_aSocialButtons[3]};
  for (i32 item : named) {
    if (item < 0 || static_cast<u32>(item) >= m_nElementCount) continue;
    ElementInfo* e = GetElement(static_cast<u32>(item));
    SetDisplay(e, 1, 1, 1);
    // Hidden elements are also marked consumed. Show clears that mark again, while the buttons
    // behind the texts keep it.
    e->m_nState |= ITEM_CONSUMED;
  }
  if (m_nMenuState != MENU_STATE_MAIN) return;
  // The dialog frame shows under the dialogs only: on the main screen its buttons are off, so
  // that the pointer finds nothing where they stood (the frame object lies in the pointer's way
  // like any shown object).
  if (CObjectsInterfacePopups* frame = Popup()) frame->EnableButtons(false, false, false);
  auto valid = [this](i32 item) { return item >= 0 && static_cast<u32>(item) < m_nElementCount; };
  auto show = [this, &valid](i32 item) {
    if (!valid(item)) return;
    ElementInfo* e = GetElement(static_cast<u32>(item));
    SetDisplay(e, 0, 0, 0);
    e->m_nState = (e->m_nState & ~kShownOffFlags) | ITEM_CLICKABLE;
  };
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // Two of the four social buttons can appear: index 1 (publish) and index 3 (gamecenter) are
  // never shown here and stay hidden.
  if (ex && ex->m_bShowWebLinks) {
    if (ex->m_bFacebookEnabled) show(m_aSocialButtons[0]);
    if (ex->m_bTwitterEnabled) show(m_aSocialButtons[2]);
  }
  // The texts need the parent element and at least one of Play and Exit. The test on the parent
  // also covers the last statement, which uses its index without another check. The social buttons
  // above do not depend on it.
  if ((!valid(m_nTextPlay) && !valid(m_nTextExit)) || !valid(m_nButtonParent)) return;
  // A text on its button: the button drawn (never picked), the text aligned to it and shown.
  auto place = [this, &valid, &show](i32 text, i32 button) {
    // Without its button a text stays hidden, as it has nothing to be aligned to; without its text
    // the button is still drawn.
    if (!valid(button)) return;
    SetDisplay(GetElement(static_cast<u32>(button)), 0, 0, 0);
    if (!valid(text)) return;
    AlignElementToAnchor(static_cast<u32>(text), static_cast<u32>(button));
    show(text);
  };
  // A profile's game goes on only when it is the single profile; no current profile is no game.
  CProfileManager* profiles = Profiles();
  // The current index is tested first, so that a negative one is not passed on as a request for a
  // profile.
  const ProfileRecord* current = profiles && profiles->m_nCurrent >= 0 ? profiles->GetCurrentProfile() : nullptr;
  // With two profiles the first text is Play even if the current one has a game running. With a
  // single profile, a game whose load failed counts as one to continue too.
  const bool goesOn = profiles && profiles->m_nCount == 1 && current && (current->m_bPlaying || current->m_bLoadFailed);
  // Play and Continue share the first button, so one of them remains hidden. The fourth and fifth
  // buttons and the Extras text get no place and stay hidden as well.
  place(goesOn ? m_nTextContinue : m_nTextPlay, m_aButtons[0]);
  place(m_nTextOptions, m_aButtons[1]);
  place(m_nTextExit, m_aButtons[2]);
  // The parent is drawn with its cursor suppressed, and it keeps the consumed mark from the loop
  // above.
  SetDisplay(GetElement(static_cast<u32>(m_nButtonParent)), 0, 0, 1);
}

i32 CObjectsInterfaceMenu::UpdateCursor(f32 x, f32 y, PickRecord* pick) {
  if (!pick) return ERR_FAILED;
  CCursors* cursors = WorldCursors(m_pSharedInfos);
  if (m_nMenuState == MENU_STATE_MAIN) {
    // The pick runs on a copy, so that a miss hands the caller's record unchanged to the base
    // class at the end.
    PickRecord over = *pick;
    if (PickElement(x, y, &over, 0.0f, -1, nullptr, nullptr) == 0) {
      const i32 element = static_cast<i32>(over.m_nElement);
      for (i32 text : {m_nTextPlay, m_nTextContinue, m_nTextOptions, m_nTextExit}) {
        // An unset text is -1, which an element number of 0xFFFFFFFF would equal after the cast;
        // the sign test rules that match out.
        if (text < 0 || text != element) continue;
        if (cursors) cursors->SetCursor(u"clickable");
        return 0;
      }
    }
  } else if (CObjectsInterfacePopups* popup = Popup()) {
    PickRecord over = *pick;
    // Outside the main screen the popup's close button is the one element handled here. Returning
    // 0 ends the search even when there is no cursor object to set.
    if (popup->PickElement(x, y, &over, 0.0f, -1, nullptr, nullptr) == 0 && over.m_nElement == popup->m_nCloseButton) {
      if (cursors) cursors->SetCursor(u"clickable");
      return 0;
    }
  }
  // Reached when nothing above matched, so the usual cursor rules apply to the rest, the social
  // buttons included.
  return CObjectsInterface::UpdateCursor(x, y, pick);
}
