// CObjectsInterfaceMenu: the menu's screens. One state word says what the menu shows; the main
// screen is made of the menu's own elements and answers clicks, every other screen is drawn
// over the popup object that frames the dialogs, and its items act on the frame's left-button
// release. The moves between screens are one table.
#include "Interfaces/ObjectsInterfaceMenu.h"

#include "Interfaces/3DObjectMenuButton.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Managers/SurroundManager.h"
#include "Objects/Cursors.h"
#include "Objects/ItemFunctionSupport.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// Any state: a row that holds whatever the screen is.
constexpr u32 kAnyState = 0xFFFFFFFFu;
// A row's target when there is one profile only, else its target.
constexpr i32 kSameTarget = -1;

struct MenuTransition {
  u32 nFrom;
  MenuEvent nEvent;
  i32 nTo;
  i32 nToWithOneProfile;
};

// The first row that matches the state and the event decides.
constexpr MenuTransition kTransitions[] = {
    {MENU_STATE_MAIN, MENU_EVENT_PLAY_NEW, MENU_STATE_NEW_PROFILE, kSameTarget},
    {MENU_STATE_MAIN, MENU_EVENT_PLAY_CHOOSE, MENU_STATE_PROFILES, kSameTarget},
    {MENU_STATE_MAIN, MENU_EVENT_OPTIONS, MENU_STATE_OPTIONS, kSameTarget},
    {MENU_STATE_MAIN, MENU_EVENT_EXIT, MENU_STATE_EXIT, kSameTarget},
    {kAnyState, MENU_EVENT_WEB_PAGE, MENU_STATE_EXIT, kSameTarget},
    {MENU_STATE_NEW_PROFILE, MENU_EVENT_CLOSE, MENU_STATE_PROFILES, kSameTarget},
    {MENU_STATE_LANGUAGES, MENU_EVENT_CLOSE, MENU_STATE_OPTIONS, kSameTarget},
    {MENU_STATE_CREDITS, MENU_EVENT_CLOSE, MENU_STATE_OPTIONS, kSameTarget},
    {MENU_STATE_DELETE_PROFILE, MENU_EVENT_CLOSE, MENU_STATE_PROFILES, MENU_STATE_OPTIONS},
    // The profile list, the options, the quit confirmation and the unused states 6 to 13.
    {kAnyState, MENU_EVENT_CLOSE, MENU_STATE_MAIN, kSameTarget},
    {MENU_STATE_OPTIONS, MENU_EVENT_LANGUAGES, MENU_STATE_LANGUAGES, kSameTarget},
    {MENU_STATE_OPTIONS, MENU_EVENT_CREDITS, MENU_STATE_CREDITS, kSameTarget},
    {MENU_STATE_OPTIONS, MENU_EVENT_DELETE_PROFILE, MENU_STATE_DELETE_PROFILE, kSameTarget},
    {MENU_STATE_LANGUAGES, MENU_EVENT_LANGUAGE, MENU_STATE_OPTIONS, kSameTarget},
    {MENU_STATE_EXIT, MENU_EVENT_NO, MENU_STATE_MAIN, kSameTarget},
    {MENU_STATE_PROFILES, MENU_EVENT_NAME, MENU_STATE_NEW_PROFILE, kSameTarget},
    {MENU_STATE_PROFILES, MENU_EVENT_PLAYING, MENU_STATE_MAIN, kSameTarget},
    {MENU_STATE_PROFILES, MENU_EVENT_DELETE_PROFILE, MENU_STATE_DELETE_PROFILE, kSameTarget},
    {MENU_STATE_NEW_PROFILE, MENU_EVENT_PLAYING, MENU_STATE_MAIN, kSameTarget},
    {MENU_STATE_NEW_PROFILE, MENU_EVENT_BACK, MENU_STATE_PROFILES, kSameTarget},
    {MENU_STATE_DELETE_PROFILE, MENU_EVENT_ANSWERED, MENU_STATE_PROFILES, MENU_STATE_OPTIONS},
};

// Texts are drawn centred on their position (0x3 centres both ways, 0x400 reports the pointer
// over the text, 0x401 centres horizontally).
constexpr u32 kMenuCentred = 0x3;
constexpr u32 kCentredPointed = 0x403;
constexpr u32 kCentredAcrossPointed = 0x401;

// The flag of a language not in use is dimmed.
constexpr u32 kCurrentFlagColour = 0xFFFFFFFF;
constexpr u32 kOtherFlagColour = 0xFFBFBFBF;

bool IsDialogState(u32 state) { return state != MENU_STATE_MAIN && (state < 6 || state > 13); }

// The menu colour with the alpha byte a.
u32 ColourWithAlpha(u32 colour, u32 a) { return (colour & 0x00FFFFFFu) | (a << 24); }

}  // namespace

i32 MenuTransitionTarget(u32 from, MenuEvent event, u32 profileCount) {
  for (const MenuTransition& row : kTransitions) {
    if (row.nEvent != event || (row.nFrom != kAnyState && row.nFrom != from)) continue;
    return profileCount == 1 && row.nToWithOneProfile != kSameTarget ? row.nToWithOneProfile : row.nTo;
  }
  return -1;
}

bool CObjectsInterfaceMenu::TakeTransition(MenuEvent event) {
  const CProfileManager* profiles = Profiles();
  const i32 to = MenuTransitionTarget(m_nMenuState, event, profiles ? profiles->m_nCount : 0);
  if (to < 0) return false;
  m_nMenuState = static_cast<u32>(to);
  return true;
}

// ---- Main screen ----

i32 CObjectsInterfaceMenu::OnClick(f32 x, f32 y, u8 flag) {
  (void)flag;
  if (m_nMenuState == MENU_STATE_MAIN) {
    ClickMainScreen(x, y);
    return 0;
  }
  CObjectsInterfacePopups* popup = CreditsPopup();
  if (!popup || popup->HitTestButtons(x, y, 0, 0) != POPUP_BUTTON_CLOSE) return 0;
  if (m_nMenuState == MENU_STATE_CREDITS) ReleaseCreditsText();
  TakeTransition(MENU_EVENT_CLOSE);
  PlayMenuSound(0);
  // The screen left behind took the click: the next one must not see it again.
  m_pSharedInfos->m_bMouseLeftUp = 0;
  return 0;
}

void CObjectsInterfaceMenu::ClickMainScreen(f32 x, f32 y) {
  CSharedInfos* s = m_pSharedInfos;
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) != 0) return;
  PickRecord press = pick;
  if (HitTestPick(s->m_fMouseDownX, s->m_fMouseDownY, &press) != 0) return;
  const i32 element = static_cast<i32>(pick.m_nElement);
  // The element's own click sound; its 0 names the default click.
  const u32 sound = GetElement(pick.m_nElement)->m_nClickSound;
  const i32 elementSound = sound == 0 ? -1 : static_cast<i32>(sound);
  // Without the dialog frame no dialog opens (a game still starts).
  const bool dialogs = CreditsPopup() != nullptr;
  CProfileManager* profiles = Profiles();
  bool moved = false;
  if (element == m_nTextPlay || element == m_nTextContinue) {
    PlayMenuSound(elementSound);
    if (profiles && profiles->m_nCount == 1) {
      PlayCurrentProfile();
    } else if (dialogs && profiles && profiles->IsEmpty()) {
      StartProfileName(0, MENU_EVENT_PLAY_NEW);
      moved = true;
    } else if (dialogs) {
      moved = TakeTransition(MENU_EVENT_PLAY_CHOOSE);
    }
  } else if (element == m_nTextOptions || element == m_nTextExit) {
    PlayMenuSound(elementSound);
    if (dialogs) moved = TakeTransition(element == m_nTextOptions ? MENU_EVENT_OPTIONS : MENU_EVENT_EXIT);
  } else if (element == m_aSocialButtons[0] || element == m_aSocialButtons[2]) {
    PlayMenuSound(elementSound);
    const CSharedInfosEx* ex = s->m_pSharedInfosEx;
    if (CSeekwellWorld* world = GameWorld(); world && ex)
      world->OpenURL(element == m_aSocialButtons[0] ? ex->m_szFacebookUrl : ex->m_szTwitterUrl);
  }
  // The dialog that opens must not take the same release.
  if (moved) s->m_bMouseLeftUp = 0;
}

// ---- Screens ----

void CObjectsInterfaceMenu::Draw() {
  CObjectsInterface::Draw();
  if (!IsDialogState(m_nMenuState) || !CreditsPopup()) return;
  DrawDialogFrame();
  switch (m_nMenuState) {
    case MENU_STATE_PROFILES:
      DrawProfiles();
      break;
    case MENU_STATE_NEW_PROFILE:
      DrawNameEntry();
      break;
    case MENU_STATE_OPTIONS:
      DrawOptions();
      break;
    case MENU_STATE_LANGUAGES:
      DrawLanguages();
      break;
    case MENU_STATE_CREDITS:
      DrawCreditsScreen();
      break;
    case MENU_STATE_EXIT:
      DrawConfirmation(false);
      break;
    case MENU_STATE_DELETE_PROFILE:
      DrawConfirmation(true);
      break;
    default:
      break;
  }
}

void CObjectsInterfaceMenu::DrawDialogFrame() {
  CObjectsInterfacePopups* popup = Popup();
  // The quit confirmation keeps the close button as the previous screen left it.
  if (m_nMenuState == MENU_STATE_PROFILES || m_nMenuState == MENU_STATE_NEW_PROFILE ||
      m_nMenuState == MENU_STATE_OPTIONS)
    popup->EnableButtons(false, false, true);
  for (u32 i = 0; popup->m_pItems && i < popup->m_nItemCount; ++i) {
    if (popup->m_pItems[i] < popup->m_nElementCount) popup->UpdateAndDrawElement(popup->m_pItems[i], 1.0f);
  }
}

void CObjectsInterfaceMenu::DrawSheetCell(C3DObject* sheet, u32 cell, f32 x, f32 y, f32 s, u32 colour) {
  if (!sheet || cell >= sheet->m_nEntryCount) return;
  sheet->Identity();
  sheet->Scale(s);
  sheet->SetPosition(x, y, 0.0f);
  sheet->SetColor(colour);
  sheet->RenderEntry(cell);
}

void CObjectsInterfaceMenu::DrawOptions() {
  const CSharedInfos* s = m_pSharedInfos;
  const MenuFont font = MenuFontOf(m_pSharedInfos);
  const f32 px = s->m_fMouseX, py = s->m_fMouseY;
  for (u32 i = 0; i < m_OptionItems.m_nCount; ++i) {
    MenuItem& item = m_OptionItems.m_pItems[i];
    const u32 action = MenuItemAction(item);
    const bool checkBox = action == MENU_TEXT_MUSIC || action == MENU_TEXT_SOUNDS || action == MENU_TEXT_FULLSCREEN;
    const f32 size = 0.5f * font.fHeight * item.fScale;
    const f32 iconX = item.fX - 0.5f * item.fListWidth * item.fScale - 1.5f * size, iconY = item.fY + size;
    if (checkBox)
      DrawSheetCell(m_pProfileMesh, item.bAlternate ? MENU_ICON_UNCHECKED : MENU_ICON_CHECKED, iconX, iconY, size,
                    0xFFFFFFFF);
    bool hovered = DrawMenuItemText(m_pSharedInfos, item, MenuItemText(item), item.fX, item.fY, item.fZ,
                                    kCentredAcrossPointed, font.nColor);
    if (checkBox && !hovered) {
      const f32 half = 0.5f * item.fListWidth;
      const bool onLine = px > item.fX - half && px <= item.fX + half && py >= item.fY && py <= item.fY + 2.0f * size;
      const bool onIcon = px > iconX - size && px <= iconX + size && py > iconY - size && py <= iconY + size;
      hovered = onLine || onIcon;
    }
    if (TakeMenuItemClick(m_pSharedInfos, hovered)) ChooseOption(&item);
  }
}

void CObjectsInterfaceMenu::ChooseOption(MenuItem* item) {
  CSeekwellWorld* world = GameWorld();
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const f32 volume = item->bAlternate ? 1.0f : 0.0f;  // the switch was off: on at full volume
  switch (MenuItemAction(*item)) {
    case MENU_TEXT_MUSIC:
      // Muting stops the music, unmuting starts it again.
      if (world && world->m_pMusicManager) {
        world->m_pMusicManager->m_fVolume = volume;
        world->m_pMusicManager->SetVolume(-1.0f, 1);
      }
      if (ex) ex->m_fMusicsVolume = volume;
      item->bAlternate ^= 1;
      PlayMenuSound(0);
      break;
    case MENU_TEXT_SOUNDS:
      if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->SetVolume(volume);
      if (ex) ex->m_fSoundsVolume = volume;
      item->bAlternate ^= 1;
      // Switched off, the confirmation would not be heard.
      if (volume != 0.0f) PlayMenuSound(0);
      break;
    case MENU_TEXT_FULLSCREEN:
      PlayMenuSound(0);
      // The window is replaced once this frame is presented.
      if (world) world->RequestDisplayMode(m_pSharedInfos->m_bFullscreen ? 0 : 1);
      item->bAlternate ^= 1;
      break;
    case MENU_TEXT_LANGUAGES:
      PlayMenuSound(0);
      TakeTransition(MENU_EVENT_LANGUAGES);
      break;
    case MENU_TEXT_CREDITS: {
      const CStringsManager* strings = Strings();
      if (LoadCreditsText(strings ? strings->m_nLanguage : 0) < 0 && LoadCreditsText(0) < 0) break;
      TakeTransition(MENU_EVENT_CREDITS);
      PlayMenuSound(0);
      break;
    }
    case MENU_TEXT_DELETE_PROFILE:
      TakeTransition(MENU_EVENT_DELETE_PROFILE);
      PlayMenuSound(0);
      break;
    default:
      break;
  }
}

void CObjectsInterfaceMenu::DrawLanguages() {
  const MenuFont font = MenuFontOf(m_pSharedInfos);
  const CStringsManager* strings = Strings();
  const u32 current = strings ? strings->m_nLanguage : 0;
  i32 chosen = -1;
  for (u32 i = 0; i < m_LanguageItems.m_nCount; ++i) {
    const MenuItem& item = m_LanguageItems.m_pItems[i];
    const u32 row = item.nTextId - MENU_TEXT_LANGUAGE;
    const f32 size = 0.5f * font.fHeight * item.fScale;
    DrawSheetCell(m_pLanguageMesh, row, item.fX - 0.5f * item.fListWidth * item.fScale - 0.75f * size, item.fY + size,
                  size, row == current ? kCurrentFlagColour : kOtherFlagColour);
    const bool hovered = DrawMenuItemText(m_pSharedInfos, item, item.szText, item.fX + 0.75f * size, item.fY, item.fZ,
                                          kCentredAcrossPointed, ColourWithAlpha(font.nColor, row == current ? 0xFF : 0xBF));
    if (TakeMenuItemClick(m_pSharedInfos, hovered)) chosen = static_cast<i32>(row);
  }
  if (chosen < 0) return;
  PlayMenuSound(0);
  // The same language changes nothing; another one is loaded in the next frames.
  if (CSeekwellWorld* world = GameWorld()) world->ChangeLanguage(static_cast<u32>(chosen));
  TakeTransition(MENU_EVENT_LANGUAGE);
}

void CObjectsInterfaceMenu::DrawConfirmation(bool deleting) {
  const MenuFont font = MenuFontOf(m_pSharedInfos);
  const f32 px = m_pSharedInfos->m_fMouseX, py = m_pSharedInfos->m_fMouseY;
  for (u32 i = 0; i < m_ConfirmItems.m_nCount; ++i) {
    const MenuItem& item = m_ConfirmItems.m_pItems[i];
    const bool button = item.nKind == MENU_ITEM_LEFT_BUTTON || item.nKind == MENU_ITEM_RIGHT_BUTTON;
    if (!button) {
      // The question: the delete confirmation asks its own.
      DrawMenuItemText(m_pSharedInfos, item, deleting ? item.szAltText : item.szText, item.fX, item.fY, item.fZ,
                       kMenuCentred, font.nColor);
      continue;
    }
    DrawMenuItemButton(m_pButtonMesh, item, m_ButtonSettings);
    const bool overText = DrawMenuItemText(m_pSharedInfos, item, item.szText, item.fX, item.fY, item.fZ,
                                           kCentredPointed, font.nColor);
    const bool yes = item.nTextId == MENU_TEXT_YES;
    if (!yes && item.nTextId != MENU_TEXT_NO) continue;
    if (!TakeMenuItemClick(m_pSharedInfos, IsOverMenuButton(item, overText, px, py))) continue;
    if (deleting) {
      ConfirmDeleteProfile(yes ? 1 : 0);
    } else if (yes) {
      // The world's next update ends the run (options and profile are saved on the way out).
      if (CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx) ex->m_bExitRequested = 1;
    } else {
      TakeTransition(MENU_EVENT_NO);
    }
    PlayMenuSound(0);
  }
}

void CObjectsInterfaceMenu::DrawCreditsScreen() {
  vec3 topLeft, bottomRight;
  if (GetPopupTextRect(&topLeft, &bottomRight) < 0) return;
  DrawCredits(bottomRight.y - topLeft.y);
  DrawVersionLine();
}
