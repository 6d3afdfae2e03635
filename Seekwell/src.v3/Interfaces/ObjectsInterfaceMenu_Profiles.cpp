// CObjectsInterfaceMenu: the profile screens and the profile-name entry. Names are typed one
// character per frame from a fixed set, kept in the font's form while typed (symbols for a
// charset font) and stored in characters.
#include "Interfaces/ObjectsInterfaceMenu.h"

#include <cmath>
#include <string>

#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// The names that turn the debug mode on; the second also completes the profile's game.
constexpr wchar kDebugName[] = u"zoveruzoz";
constexpr wchar kDebugCompletedName[] = u"zoveruzoz*";

// The symbol table, when the menu's font is the charset font (its texts are symbols).
const CStringsManager* CharsetSymbols(CSharedInfos* shared) {
  auto* world = dynamic_cast<CSeekwellWorld*>(shared->m_pWorld);
  if (!world || !world->m_pFont || world->m_pFont->m_nType != FONT_TYPE_CHARSET) return nullptr;
  return world->m_pStringsManager;
}

// Commons string id; "MISSING COMMONS STRING !!!" beyond the commons.
const wchar* CommonsText(CSharedInfos* shared, u32 id) { return LookUpTableString(shared, id, 1); }

// Symbols to characters (decode's reverse) of a copy; the text itself without a table.
std::u16string Encoded(const CStringsManager* symbols, const wchar* text) {
  std::u16string copy = text;
  if (symbols) symbols->EncodeSymbols(copy.data());
  return copy;
}

std::u16string Decoded(const CStringsManager* symbols, const wchar* text) {
  std::u16string copy = text;
  if (symbols) symbols->DecodeSymbols(copy.data());
  return copy;
}

}  // namespace

i32 CObjectsInterfaceMenu::OnProfileNameChar(u8 maxLength, const wchar* accepted) {
  const u16 c = m_pSharedInfos->m_wLastChar;
  if (c == 0 || !accepted) return ERR_FAILED;
  const u32 length = UtilsStrLenW(m_szProfileName);
  if (c == 8 || c == 127) {
    if (length > 0) m_szProfileName[length - 1] = 0;
    return ERR_FAILED;
  }
  if (c == 10 || c == 13) return 0;
  if (length >= maxLength || length + 1 >= MENU_PROFILE_NAME_SIZE || !accepted[0]) return ERR_FAILED;
  bool known = false;
  for (const wchar* a = accepted; *a && !known; ++a) known = *a == c;
  if (!known) return ERR_FAILED;
  const CStringsManager* symbols = CharsetSymbols(m_pSharedInfos);
  m_szProfileName[length] = symbols ? symbols->SymbolFor(c) : c;
  m_szProfileName[length + 1] = 0;
  return ERR_FAILED;
}

i32 CObjectsInterfaceMenu::ApplyProfileName(const wchar* name) {
  CSeekwellWorld* world = GameWorld();
  CProfileManager* profiles = world ? world->m_pProfileManager : nullptr;
  ProfileRecord* record = profiles ? profiles->GetCurrentProfile() : nullptr;
  // The name goes to the current profile: without one (-1 while a game resumes) it is refused.
  if (!record || !name) return ERR_FAILED;
  const u32 current = static_cast<u32>(profiles->m_nCurrent);
  const CStringsManager* symbols = CharsetSymbols(m_pSharedInfos);
  std::u16string text = Encoded(symbols, name);
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return 0;  // blank: nothing changes
  text = text.substr(first, text.find_last_not_of(u' ') - first + 1);

  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const bool debug = text == kDebugName;
  const bool completed = text == kDebugCompletedName;
  if (debug || completed) {
    // Debug mode, and no saving for the rest of the run; the profile keeps its name.
    ex->m_bDebugMode = 1;
    ex->m_bDebugNoSave = 1;
    if (completed) {
      PlayTime& time = record->m_PlayTime;
      time.m_nHours = 11;
      time.m_nMinutes = 21;
      time.m_fUnits = 1680.0f;  // 56 seconds
      profiles->OnGameCompleted(current, 0);
    }
    world->SetWorldState(world->m_nWorldState, TRANSITION_DOUBLE_SQUARES, 0);
    return completed ? ERR_FAILED : 0;
  }
  // The slot's default name is what the list shows without a name: it is not stored. It is
  // compared in characters, as the typed name is.
  if (text == Encoded(symbols, CommonsText(m_pSharedInfos, MENU_TEXT_DEFAULT_NAME + current))) return 0;
  return profiles->RenameProfile(current, text.c_str()) < 0 ? ERR_FAILED : 0;
}

i32 CObjectsInterfaceMenu::AcceptProfileName(const ProfileRecord* taken) {
  if (ApplyProfileName(m_szProfileName) < 0) {
    TakeTransition(MENU_EVENT_BACK);
    return ERR_FAILED;
  }
  Resize();
  // A game in progress was renamed from the list: back to it.
  if (taken && taken->m_bPlaying) {
    TakeTransition(MENU_EVENT_BACK);
    return 0;
  }
  if (PlayCurrentProfile() < 0) return ERR_FAILED;
  TakeTransition(MENU_EVENT_PLAYING);
  return 0;
}

void CObjectsInterfaceMenu::StartProfileName(u32 slot, MenuEvent event) {
  if (CProfileManager* profiles = Profiles()) profiles->SetCurrentProfile(static_cast<i32>(slot));
  TakeTransition(event);
  m_szProfileName[0] = 0;
}

i32 CObjectsInterfaceMenu::ChooseProfile(u32 slot) {
  CProfileManager* profiles = Profiles();
  const ProfileRecord* record = profiles ? profiles->GetProfile(slot) : nullptr;
  if (!record) return ERR_FAILED;
  if (!record->m_bUsed) {
    StartProfileName(slot);
    return 0;
  }
  profiles->SetCurrentProfile(static_cast<i32>(slot));
  if (PlayCurrentProfile() < 0) return ERR_FAILED;
  TakeTransition(MENU_EVENT_PLAYING);
  return 0;
}

void CObjectsInterfaceMenu::AskDeleteProfile(u32 slot) {
  if (CProfileManager* profiles = Profiles()) profiles->SetCurrentProfile(static_cast<i32>(slot));
  TakeTransition(MENU_EVENT_DELETE_PROFILE);
}

void CObjectsInterfaceMenu::ConfirmDeleteProfile(u8 yes) {
  CProfileManager* profiles = Profiles();
  if (yes && profiles && profiles->m_nCurrent != -1) profiles->DeleteProfile(static_cast<u32>(profiles->m_nCurrent));
  TakeTransition(MENU_EVENT_ANSWERED);
  Resize();
}

i32 CObjectsInterfaceMenu::PlayCurrentProfile() {
  CSeekwellWorld* world = GameWorld();
  CObjectsManager* objects = world ? world->m_pObjectsManager : nullptr;
  return objects ? objects->PlayProfile(0) : ERR_FAILED;
}

i32 CObjectsInterfaceMenu::GetProfileRow(u32 slot, MenuProfileRow* row) {
  CProfileManager* profiles = Profiles();
  const ProfileRecord* record = profiles ? profiles->GetProfile(slot) : nullptr;
  if (!record || !row) return ERR_FAILED;
  const CStringsManager* symbols = CharsetSymbols(m_pSharedInfos);
  row->bInUse = record->m_bUsed;
  row->nIcon = record->m_bUsed && profiles->m_nCurrent == static_cast<i32>(slot) ? MENU_ICON_CHECKED : MENU_ICON_UNCHECKED;
  row->sPlayTime.clear();
  if (!record->m_bUsed) {
    row->sText = CommonsText(m_pSharedInfos, MENU_TEXT_SLOT_NOT_IN_USE);
    return 0;
  }
  if (record->m_szName && record->m_szName[0])
    row->sText = Decoded(symbols, record->m_szName);
  else
    row->sText = CommonsText(m_pSharedInfos, MENU_TEXT_DEFAULT_NAME + slot);
  // The play time is made of characters: a charset font shows it through the symbol table, as
  // it does the space before it.
  wchar time[16];
  profiles->FormatPlayTime(slot, time);
  CSeekwellWorld* world = GameWorld();
  const CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  row->sPlayTime = CommonsText(m_pSharedInfos, MENU_TEXT_PLAY_TIME);
  row->sPlayTime += strings ? strings->SymbolFor(u' ') : u' ';
  row->sPlayTime += Decoded(symbols, time);
  return 0;
}

// ---- Drawing ----

void CObjectsInterfaceMenu::DrawProfiles() {
  CProfileManager* profiles = Profiles();
  if (!profiles) return;
  const MenuFont font = MenuFontOf(m_pSharedInfos);
  const f32 px = m_pSharedInfos->m_fMouseX, py = m_pSharedInfos->m_fMouseY;
  const u32 colour = font.nColor;
  for (u32 n = 0; n < m_ProfileItems.m_nCount; ++n) {
    const MenuItem& item = m_ProfileItems.m_pItems[n];
    MenuProfileRow row;
    if (GetProfileRow(n, &row) < 0) continue;
    const f32 s = 0.5f * font.fHeight * item.fScale;
    const f32 half = 0.5f * item.fListWidth * item.fScale;
    const f32 left = item.fX - half;
    const f32 iconY = item.fY + s;
    DrawSheetCell(m_pProfileMesh, row.nIcon, left - 1.5f * s, iconY, s, 0xFFFFFFFF);
    const f32 renameX = item.fX + half + 1.5f * s, deleteX = item.fX + half + 3.5f * s;
    DrawMenuItemText(m_pSharedInfos, item, row.sText.c_str(), left, item.fY, 0.0f, 0x400, colour);
    if (row.bInUse) {
      DrawSheetCell(m_pProfileMesh, MENU_ICON_RENAME, renameX, iconY, s, 0xFFFFFFFF);
      DrawSheetCell(m_pProfileMesh, MENU_ICON_DELETE, deleteX, iconY, s, 0xFFFFFFFF);
      MenuItem small = item;
      small.fScale = 0.65f * item.fScale;
      DrawMenuItemText(m_pSharedInfos, small, row.sPlayTime.c_str(), left, item.fY + 2.0f * s, 0.0f, 0x400, colour);
    }
    const bool onName = px > left - 2.0f * s && px < left + item.fListWidth * item.fScale && py > item.fY &&
                        py < item.fY + 4.0f * s;
    auto onIcon = [&](f32 cx) { return std::fabs(px - cx) < s && std::fabs(py - iconY) < s; };
    if (TakeMenuItemClick(m_pSharedInfos, onName)) {
      PlayMenuSound(0);
      ChooseProfile(n);
    } else if (row.bInUse && TakeMenuItemClick(m_pSharedInfos, onIcon(deleteX))) {
      AskDeleteProfile(n);
      PlayMenuSound(0);
    } else if (row.bInUse && TakeMenuItemClick(m_pSharedInfos, onIcon(renameX))) {
      StartProfileName(n);
      PlayMenuSound(0);
    }
    // A slot's action may have left the list.
    if (m_nMenuState != MENU_STATE_PROFILES) return;
  }
}

void CObjectsInterfaceMenu::DrawNameEntry() {
  CProfileManager* profiles = Profiles();
  const ProfileRecord* taken = profiles && profiles->m_nCurrent >= 0 ? profiles->GetCurrentProfile() : nullptr;
  const MenuFont font = MenuFontOf(m_pSharedInfos);
  const f32 px = m_pSharedInfos->m_fMouseX, py = m_pSharedInfos->m_fMouseY;
  const CStringsManager* strings = Strings();
  // The typed name and its "_" cursor, in the font's form.
  std::u16string field = m_szProfileName;
  field += strings ? strings->SymbolFor(u'_') : u'_';
  bool accept = false;
  for (u32 i = 0; i < m_NameItems.m_nCount; ++i) {
    const MenuItem& item = m_NameItems.m_pItems[i];
    if (item.nKind == MENU_ITEM_LEFT_BUTTON || item.nKind == MENU_ITEM_RIGHT_BUTTON)
      DrawMenuItemButton(m_pButtonMesh, item, m_ButtonSettings);
    const wchar* text = item.nTextId == MENU_TEXT_NAME_FIELD ? field.c_str() : item.szText;
    const bool overText = DrawMenuItemText(m_pSharedInfos, item, text, item.fX, item.fY, item.fZ, 0x403, font.nColor);
    if (!TakeMenuItemClick(m_pSharedInfos, IsOverMenuButton(item, overText, px, py))) continue;
    if (item.nTextId == MENU_TEXT_OK || item.nTextId == MENU_TEXT_YES) {
      accept = true;
    } else if (item.nTextId == MENU_TEXT_CANCEL || item.nTextId == MENU_TEXT_NO) {
      PlayMenuSound(0);
      TakeTransition(MENU_EVENT_BACK);
      return;
    }
  }
  if (OnProfileNameChar(MENU_PROFILE_NAME_MAX, MENU_PROFILE_NAME_CHARACTERS) == 0) accept = true;
  if (!accept) return;
  AcceptProfileName(taken);
  PlayMenuSound(0);
}
