// CObjectsInterfaceMenu: the main menu (type 257), the screen the game starts on: its buttons,
// its dialogs (options, languages, profiles, credits) and the quit confirmation.
#pragma once

#include <string>

#include "Interfaces/3DObjectMenuMesh.h"
#include "Interfaces/MenuItemList.h"
#include "Interfaces/ObjectsInterface.h"

class C3DObject;
class C3DObjectMenuButton;
class C3DObjectMenuDialog;
class CExtraDimTextString;
class CObjectsInterfacePopups;
class CProfileManager;
class CSeekwellWorld;
class CStringsManager;
class CUtilsStream;
struct ResPacker;
struct ProfileRecord;

// Units of text one credits file may hold; a credits buffer has one unit more, so that the
// text is always terminated.
constexpr u32 CREDITS_TEXT_MAX = 4096;

// Reads one credits file from the stream's position: a string-table header (u8 character size
// 2, u32 unit count n, u8 offset width 2, u32 entry count, not used), then the n units of the
// text into buffer (CREDITS_TEXT_MAX + 1 units), terminated after them. In the first n - 1
// units every 0 (the separator between entries) and every `bar` (the code of '|') become line
// feeds. n = 0 gives an empty text. 0, or ERR_FAILED for a short read, another size or width,
// or n beyond CREDITS_TEXT_MAX (*tooBig then set); the buffer then holds no text.
i32 ReadCreditsText(CUtilsStream* stream, wchar* buffer, wchar bar, bool* tooBig);

// The main menu's state word (m_nMenuState): the screen it shows.
constexpr u32 MENU_STATE_MAIN = 0;
constexpr u32 MENU_STATE_PROFILES = 1;         // the profile list
constexpr u32 MENU_STATE_NEW_PROFILE = 2;      // the profile-name entry
constexpr u32 MENU_STATE_OPTIONS = 3;
constexpr u32 MENU_STATE_LANGUAGES = 4;        // the language picker
constexpr u32 MENU_STATE_CREDITS = 5;
constexpr u32 MENU_STATE_EXIT = 14;            // the quit confirmation
constexpr u32 MENU_STATE_DELETE_PROFILE = 15;  // the delete-profile confirmation
// States 6 to 13 show no screen of their own: the main screen's elements stay hidden and the
// popup's close button leads back to the main screen.

// What moves the menu from one screen to another (MenuTransitionTarget).
enum MenuEvent : u32 {
  MENU_EVENT_CLOSE,           // the popup's close button
  MENU_EVENT_PLAY_NEW,        // play, no profile in use yet: a name for the first slot
  MENU_EVENT_PLAY_CHOOSE,     // play, profiles to choose from
  MENU_EVENT_OPTIONS,
  MENU_EVENT_EXIT,
  MENU_EVENT_WEB_PAGE,        // the world was asked to open a web page
  MENU_EVENT_LANGUAGES,
  MENU_EVENT_CREDITS,         // the credits were built
  MENU_EVENT_DELETE_PROFILE,  // the options' delete item, or a slot's delete icon
  MENU_EVENT_LANGUAGE,        // a language was chosen
  MENU_EVENT_NO,              // the quit confirmation's no
  MENU_EVENT_NAME,            // a slot not in use, or a slot's rename icon: the name entry
  MENU_EVENT_PLAYING,         // a profile's game started
  MENU_EVENT_BACK,            // the name entry's cancel, a refused name, a renamed game in progress
  MENU_EVENT_ANSWERED,        // the delete confirmation answered
};

// The screen the menu goes to from the screen `from` on event, -1 when the event leaves it
// where it is. The delete confirmation leads back to the options rather than to the profile
// list when there is one profile only (profileCount).
i32 MenuTransitionTarget(u32 from, MenuEvent event, u32 profileCount);

// The commons texts of the menu's screens.
enum MenuText : u32 {
  MENU_TEXT_SLOT_NOT_IN_USE = 12,
  MENU_TEXT_PLAY_TIME = 13,  // the label before a profile's play time
  MENU_TEXT_NAME_FIELD = 40,
  MENU_TEXT_MUSIC = 41,
  MENU_TEXT_SOUNDS = 44,
  MENU_TEXT_LANGUAGES = 48,
  MENU_TEXT_CREDITS = 49,
  MENU_TEXT_FULLSCREEN = 52,
  MENU_TEXT_DEFAULT_NAME = 53,  // + slot
  MENU_TEXT_NAME_TITLE = 57,
  MENU_TEXT_QUIT = 58,
  MENU_TEXT_DELETE_PROFILE = 59,
  MENU_TEXT_YES = 70,
  MENU_TEXT_NO = 71,
  MENU_TEXT_LANGUAGE = 74,  // + language row
  MENU_TEXT_OK = 109,
  MENU_TEXT_CANCEL = 110,
};

// The characters a profile name is typed from, and its length at most.
constexpr wchar MENU_PROFILE_NAME_CHARACTERS[] = u" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr u8 MENU_PROFILE_NAME_MAX = 12;
constexpr u32 MENU_PROFILE_NAME_SIZE = 260;

// Cells of the profile-icon sheet.
constexpr u32 MENU_ICON_UNCHECKED = 0;  // not the current profile (or a slot not in use)
constexpr u32 MENU_ICON_CHECKED = 1;    // the current profile
constexpr u32 MENU_ICON_DELETE = 2;
constexpr u32 MENU_ICON_RENAME = 3;

// What one slot of the profile list shows; the drawing places it.
struct MenuProfileRow {
  u32 nIcon = MENU_ICON_UNCHECKED;  // the profile icon: checked for the current slot in use
  u8 bInUse = 0;                    // a slot in use also shows the rename and delete icons
  // The profile's name, or its slot's default name (commons 53 + slot) while it has none; the
  // text of a slot not in use (commons 12). In the font's form: symbols for a charset font.
  std::u16string sText;
  // Below the name of a slot in use: commons 13, a space and the play time "(hh:mm:ss)".
  std::u16string sPlayTime;
};

// The flags of the language sheet (one quad per language row) and its quad count.
constexpr u32 MENU_SHEET_CREATION_FLAGS = 0x28011;
constexpr u32 MENU_LANGUAGE_FLAGS = 17;
// The profile screens draw cells 0 to 3 of the profile-icon sheet.
constexpr u32 MENU_PROFILE_ICONS = 4;

class CObjectsInterfaceMenu : public CObjectsInterface {
 public:
  CObjectsInterfaceMenu(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 257;
  }
  ~CObjectsInterfaceMenu() override;

  // ---- Object (ObjectsInterfaceMenu.cpp) ----
  // The base load, the dialog and button meshes, the language-flag and profile-icon sheets and
  // the item lists made from the world (profiles, audio, window, languages). ERR_FAILED (a sheet
  // with fewer than 1 line or cell, a profile sheet of fewer than 4 cells, a missing texture),
  // or ERR_OUT_OF_MEMORY (also the world's last error).
  i32 Load() override;
  // Gives back the meshes, the sheets, the lists and the credits, then the base release.
  i32 Release() override;
  // The popup object first (once), the base, then every list in the popup's text rectangle;
  // the credits are built again while they show.
  i32 Resize() override;
  // The main screen's elements: all hidden, then the social buttons and, on the main screen,
  // the play (or continue), options and exit texts on buttons 1 to 3 inside the frame.
  void Update() override;
  // The clickable cursor over the main texts (main screen) or the popup's close button (other
  // screens); otherwise the base choice.
  i32 UpdateCursor(f32 x, f32 y, PickRecord* pick) override;
  // 0 when the popup object and the play and exit texts are set, else ERR_FAILED.
  i32 CheckParameters() override;
  // "menu_popup_name" names a popups object (type 259); every other key names an element of
  // the menu. SCRIPT_DONE, or ERR_FAILED for an unknown name or key.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // -1 the default click sound, 0 the negative one, n the menu's item click sound n.
  virtual void PlayMenuSound(i32 sound);
  // The popup's text rectangle, where the lists and the credits are laid out: the box in which
  // the popup manager shows a message's item. 0, or ERR_FAILED (corners unchanged) without the
  // popup object or its item reference.
  virtual i32 GetPopupTextRect(vec3* topLeft, vec3* bottomRight);
  // The popups object, or null.
  CObjectsInterfacePopups* Popup();

  // ---- Screens (ObjectsInterfaceMenu_States.cpp) ----
  // The menu's elements, then the screen of the state: every screen but the main one over the
  // popup's dialog frame, with its list; items act on the frame's left-button release, which
  // the acting item takes.
  void Draw() override;
  // The main screen: the play (or continue), options and exit texts and the social buttons,
  // picked under both the press and the release. The other screens: the popup's close button.
  // Always 0.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // Moves to MenuTransitionTarget's screen; false (state unchanged) when the table has none.
  bool TakeTransition(MenuEvent event);

  // ---- Credits (ObjectsInterfaceMenu_Credits.cpp) ----
  // While the credits show, a press takes nothing (0) and a release on the popup's close
  // button goes back to the options (0); otherwise the base operations.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  // Builds the credits of language row `language`: the main credits file (from the external
  // packer, then from anywhere), the platform's extra file when there is one, and the display
  // information lines, laid out in the popup's item reference area. 0; ERR_FAILED without the
  // popup, its item reference or the main file, or when the layout fails; ERR_OUT_OF_MEMORY
  // (also the world's last error).
  virtual i32 LoadCreditsText(u32 language);
  // Reads the credits file at path into buffer (CREDITS_TEXT_MAX + 1 units, cleared first);
  // with a packer only the external packer is searched. 0 or ERR_FAILED.
  virtual i32 OnLoadCreditsTextEx(const wchar* path, wchar* buffer, ResPacker* packer);
  // Zeroes the extent and the scroll, releases and deletes the text. 0.
  virtual i32 ReleaseCreditsText();
  // One frame of the credits: with the popup's mask element drawn into the depth buffer, the
  // text rises 2 units per frame unit (plus the drag step), starts again at 1.1 x height below
  // the area's top once it has passed half the area above it, and shows only inside the mask.
  // height: the height of the popup's text rectangle. Nothing without a mask element.
  void DrawCredits(f32 height);
  // The version line at the bottom left: "v 3,052 [build] (0xLANG) RENDERER".
  void DrawVersionLine();
  // The version line's text (decoded for the charset font) into out.
  void FormatVersionLine(wchar* out, u32 capacity);

  // ---- Profile screens and profile-name entry (ObjectsInterfaceMenu_Profiles.cpp) ----
  // The menu's own operations take their sound and their click consumption from the caller
  // (the screen that took the click); each sets the state word as its screen leads.

  // Edits m_szProfileName with the character typed this frame (the world's m_wLastChar):
  // Backspace (8) or delete (127) removes the last character; a character of accepted is
  // appended while the name is shorter than maxLength (in symbols for a charset font). 0 only
  // when the name is accepted (line feed 10 or carriage return 13); ERR_FAILED otherwise: no
  // character, no accepted set, a character outside it, a full or an empty name, every edit.
  virtual i32 OnProfileNameChar(u8 maxLength, const wchar* accepted);
  // Gives an accepted name (in the font's form) to the current profile, without the spaces
  // around it; a blank name changes nothing, and the slot's own default name is not stored.
  // Two reserved names name nothing: both turn the debug mode on and saving off and enter the
  // world's state again with the double-squares transition; "zoveruzoz*" first completes the
  // profile's game at a play time of 11:21:56 (not saved). 0, or ERR_FAILED without a current
  // profile, for a name another profile bears or that cannot be stored, and for "zoveruzoz*".
  virtual i32 ApplyProfileName(const wchar* name);

  // The name entry's acceptance of m_szProfileName: a refused name goes back to the profile
  // list; otherwise the menu is laid out again, and the renaming of a game in progress goes
  // back to the list (taken: the current profile's record when the frame began, may be null)
  // while a new profile's game starts, the menu then on its main screen (in the name entry
  // still when the game cannot start). 0, or ERR_FAILED when the name was refused or the game
  // did not start.
  i32 AcceptProfileName(const ProfileRecord* taken);
  // The name entry for the slot (a new profile, or the renaming of one): the slot becomes the
  // current profile and the name starts empty. event: what leads there (MENU_EVENT_PLAY_NEW
  // from the main screen).
  void StartProfileName(u32 slot, MenuEvent event = MENU_EVENT_NAME);
  // A click on a slot's name: the slot becomes the current profile; a slot not in use asks for
  // a name, one in use starts or resumes its game (then the main screen). 0, or ERR_FAILED when
  // the game did not start or the slot does not exist.
  i32 ChooseProfile(u32 slot);
  // A click on a slot's delete icon: the slot becomes the current profile and the menu asks
  // whether to delete it.
  void AskDeleteProfile(u32 slot);
  // The delete confirmation's answer: yes deletes the current profile (when there is one);
  // either answer leads back to the profile list, or to the options when there is one slot
  // only, and the menu lays itself out again.
  void ConfirmDeleteProfile(u8 yes);
  // Starts or resumes the current profile's game (the objects manager's PlayProfile, not as a
  // new game). Its answer; ERR_FAILED without an objects manager.
  i32 PlayCurrentProfile();
  // What the profile list shows for the slot. 0, or ERR_FAILED (row unchanged) for a slot out
  // of range or without a profile manager.
  i32 GetProfileRow(u32 slot, MenuProfileRow* row);
  // The profile list and the name entry, each frame over the dialog frame.
  void DrawProfiles();
  void DrawNameEntry();

  u32 m_nMenuState = MENU_STATE_MAIN;  // the screen the menu shows (MENU_STATE_*)
  i32 m_nPopupObject = -1;             // the popups object framing the dialogs, -1 none
  // Elements of the main screen, -1 when their key was not set.
  i32 m_nTextPlay = -1;
  i32 m_nTextContinue = -1;
  i32 m_nTextOptions = -1;
  i32 m_nTextExtras = -1;
  i32 m_nTextExit = -1;
  i32 m_aButtons[5] = {-1, -1, -1, -1, -1};
  i32 m_nButtonParent = -1;                   // the frame around the buttons
  i32 m_aSocialButtons[4] = {-1, -1, -1, -1};  // facebook, facebook publish, twitter, game center
  C3DObject* m_pLanguageMesh = nullptr;       // quad k: the flag of language row k
  C3DObject* m_pProfileMesh = nullptr;        // MENU_ICON_* cells
  C3DObjectMenuDialog* m_pDialogMesh = nullptr;  // owned
  MenuSliceSettings m_DialogSettings;
  C3DObjectMenuButton* m_pButtonMesh = nullptr;  // owned
  MenuSliceSettings m_ButtonSettings;
  CMenuItemList m_ProfileItems;
  CMenuItemList m_NameItems;
  CMenuItemList m_OptionItems;
  CMenuItemList m_LanguageItems;
  CMenuItemList m_ConfirmItems;
  // The name being typed (name entry), in the font's form.
  wchar m_szProfileName[MENU_PROFILE_NAME_SIZE] = {};
  CExtraDimTextString* m_pCreditsText = nullptr;  // owned
  f32 m_vCreditsExtent[3] = {};                   // width, height, depth of the laid-out credits
  f32 m_fCreditsScroll = 0.0f;                    // vertical offset of the credits text

 private:
  CSeekwellWorld* GameWorld() const;
  CProfileManager* Profiles() const;
  CStringsManager* Strings() const;
  // The popups object with a valid item reference element, or null: without it no dialog
  // draws or takes anything.
  CObjectsInterfacePopups* CreditsPopup();
  // Screens (ObjectsInterfaceMenu_States.cpp).
  void ClickMainScreen(f32 x, f32 y);
  void DrawDialogFrame();
  void DrawOptions();
  void ChooseOption(MenuItem* item);
  void DrawLanguages();
  // The quit confirmation, or the delete confirmation (deleting).
  void DrawConfirmation(bool deleting);
  void DrawCreditsScreen();
  // Cell of a sheet as a square of half side s centred at (x, y), in colour.
  void DrawSheetCell(C3DObject* sheet, u32 cell, f32 x, f32 y, f32 s, u32 colour);
  // The element field a key of LoadEventsFromParam names, null for another key.
  i32* ElementField(const char* key);
  // The language-flag / profile-icon sheet; the item lists.
  i32 LoadLanguageSheet();
  i32 LoadProfileSheet();
  i32 AllocateItemLists();
  // Every list in the rectangle.
  i32 LayoutItemLists(const vec3& topLeft, const vec3& bottomRight);
};
