// CPopupManager: everything the game says to the player in a box over the scene.
//
// - A text popup: a text of the string table shown with the popups interface object, cut into
//   sections ('#') and pages, revealed letter by letter while a section shows a label group
//   ("\L=group\" at its head), closed by the last next action, Escape, the world's skip or a
//   level entry. While it is open (m_szText not null) the world sends every pointer event here.
// - A narrator line: a text that begins with "\narrator\"; it fades in over the top band,
//   stays for "NARRATOR_TIME_SEC" seconds and fades out. Nobody waits for it.
// - A message popup: a text shown on behalf of an owner object (m_nMessageOwner, -1 none) in
//   the message elements of the popups interface, with one of the owner's items drawn in it.
//
// Scripts wait for a text or message popup through the command handles of m_pCommands
// (AddCommand): closing either popup completes every handle; replacing the text of an open
// popup completes none. The state is profile chunk 70000 (sub-chunks 70001 to 70004).
//
// Layout, markup and drawing are in PopupManager_Layout.cpp, the saved state in
// PopupManager_Save.cpp. Text positions inside m_szText and m_szPage are kept as pointers; a
// cut (the section separator or the reveal position) holds a NUL with the character it hides
// saved beside it.
#pragma once

#include <string>
#include <vector>

#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/Types.h"

class CCommandList;
class CLumenFont;
class CObjectsBase;
class CObjectsInterfacePopups;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
class C3DTexture;
struct CommandHandle;
struct ElementInfo;
struct LabelGroup;

constexpr u32 POPUP_MANAGER_CHUNK = 70000;
constexpr u32 POPUP_TEXT_CHUNK = 70001;
constexpr u32 POPUP_NARRATOR_CHUNK = 70002;
constexpr u32 POPUP_MESSAGE_CHUNK = 70003;
constexpr u32 POPUP_GROUPS_CHUNK = 70004;

// Characters of the narrator prefix "\narrator\".
constexpr u32 POPUP_NARRATOR_PREFIX_LENGTH = 10;
// The text shown for a string index beyond the table.
constexpr wchar POPUP_MISSING_STRING[] = u"MISSING STRING !!!";

// The text popup's and the message's fade states.
enum PopupFadeState : u32 {
  POPUP_FADE_IN = 0,
  POPUP_FADE_SHOWN = 1,
  POPUP_FADE_OUT = 2,
  POPUP_FADE_GONE = 3,
};

class CPopupManager;
class CObjectsBase;

// The box of an item of a popups object on the screen, {left, top, right, bottom}, in which a
// message shows its item: its hit rectangle row (else its own rectangle), moved by its fit
// displacement and brought to the screen by the item's view matrix, as the item is drawn; items
// of kinds 7 and 21 moved up by the fit's bottom offset.
void PopupElementBox(CObjectsBase* object, u32 item, f32 box[4]);

// A tag of the tag block: its key ("L=", "A="), the key as displayed text carries it (decoded
// through the symbol table for a charset font) and the handler given the tag's value.
struct PopupTagHandler {
  std::u16string m_szKey;
  std::u16string m_szDisplayed;
  u32 m_nLength;
  i32 (CPopupManager::*m_pfnHandler)(const wchar* value);
};

struct ShownLabelGroup {
  u32 m_nGroup;
  u8 m_bEmphasised;
};

// A picture file used by elements of the labels interface: the texture of the first element
// that carries it, and how many shown label items use it now.
struct LabelImage {
  C3DTexture* m_pTexture;
  u32 m_nUsers;
};

// What a page layout needs of a font and a box, so that the cutting can be tried alone.
struct PopupPageBox {
  CLumenFont* font;
  f32 charWidth, charHeight;  // font size and line height, already scaled
  u16 maxWidth;
  u32 maxHeight;
  bool centreLines;
  wchar space;                // the displayed space: the break and fill character
  const wchar* noBreakAfter;  // may be null
  const wchar* noBreakBefore;
};

// Cuts text into the pages of a box: each page is prefix followed by as much of the text as
// fits the box's lines, wrapped at spaces (and centred line by line when asked). At least one
// page; every page but the first starts in the text strictly after the previous one, also when
// the wrapping breaks inside a word or the prefix alone fills a page.
std::vector<std::u16string> PopupPaginate(const PopupPageBox& box, const std::u16string& prefix, const wchar* text);

class CPopupManager : public CWorldElement {
 public:
  explicit CPopupManager(CSharedInfos* sharedInfos);
  ~CPopupManager() override;

  // ---- CWorldElement ----
  // Section "NARRATOR" ("NARRATOR_FADE_RATIO_SPEED" 0.075, "NARRATOR_TIME_SEC" 5.0 x 30), the
  // narrator prefix and tag keys in displayed codes, the command list. 0; ERR_FAILED when the
  // list's Load fails; ERR_OUT_OF_MEMORY (also the world's last error) without a list.
  i32 Load() override;
  // Frees every text, page, group and image record, releases and deletes the command list. 0.
  i32 Release() override;
  // Lays the open text popup, the message and the narrator line out again. 0 or ERR_FAILED.
  i32 Resize() override;
  // The narrator's fade, the text popup's fade, reveal and keys (Space advances, Escape
  // closes), the message's fade and keys; the popups and labels interfaces shown only while
  // they have something to show. Nothing without a popups interface object.
  void Update() override;
  // The narrator line and the text popup (the message is drawn by DrawOverObject).
  void Draw() override;
  // The press goes to the popups interface object: 0 when it takes it, else ERR_FAILED.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  // A release after a press the interface took goes to it; else the button under it acts:
  // next, previous, close; a click outside the buttons advances the text and sounds negative.
  // ERR_FAILED when the release was not for an open popup (negative sound).
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;

  // Draws the message popup when objectIndex is its owner.
  virtual void DrawOverObject(u32 objectIndex);
  // Chunk 70000. Everything is read and checked first (offsets inside the saved texts, fade
  // states, the page number, groups, owner and item when the world can tell); a refused chunk
  // changes nothing: ERR_FAILED, ERR_OUT_OF_MEMORY. Pages are not laid out again.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // ---- Opening and closing ----
  // Opens the extra text of that name. ERR_FAILED for an unknown name or a refused open.
  i32 ShowPopupTextByName(const char* name);
  // Opens extra text number (string index number + the extra-text base). A narrator text is
  // shown as the narrator line and answers ERR_FAILED (nothing to wait for). ERR_FAILED also
  // without a popups interface object or when the index does not fit. Replacing an open text
  // completes no waiting script. 0.
  i32 ShowPopupText(u32 number);
  // Opens a message for the owner object with one of its items (by name, may be unknown).
  // detail, when given, follows the text after a space (a system's reason: narrow text, shown
  // as it is). ERR_FAILED for an unknown owner or text name, a missing popups interface object
  // or a failed layout: the message is then closed (owner -1), nothing half-open. 0.
  i32 ShowPopupMessage(u32 ownerIndex, const char* textName, const char* itemName, const char* detail = nullptr);
  // Close the popup and complete every waiting script (transition: a fade of the screen).
  i32 CloseTextPopup(bool transition);
  i32 CloseMessage(bool transition);
  i32 StopNarrator();
  i32 ClearLabelGroups();
  // After a level is entered: the shown groups' items laid out and their pictures loaded.
  i32 ReloadLabelGroupImages();
  // The picture bookkeeping of the labels interface object (called when its model loads).
  i32 IndexLabelImages();
  // The label images' tables go; none indexed.
  void FreeLabelImages();
  // The element's label image is in use for the next sections; its picture is loaded when it is
  // not yet. ERR_FAILED when the load fails.
  i32 UseLabelImage(u32 element, u32 image, C3DTexture* texture);
  i32 AddCommand(const CommandHandle* handle);

  // ---- Layout (PopupManager_Layout.cpp) ----
  // The next page or section (after: the current section, null for the first). true when the
  // text has no further section. A running reveal is finished first (keep: lay out fully shown).
  bool NextPage(wchar* after, bool keep);
  // The previous page, or the previous section's first page fully shown. true at the start.
  bool PreviousPage();
  i32 RelayoutText();
  // The message's text: the string, then m_szMessageDetail after a space when there is one.
  i32 LayoutMessage(u32 stringIndex);
  // The narrator line from a string that begins with the prefix; a string that does not stops
  // the narrator and answers ERR_FAILED.
  i32 SetNarratorText(u32 stringIndex);
  // One step of the reveal clock (t: frame factor).
  void UpdateReveal(f32 t);

  // ---- State ----
  u8 m_bPointerTaken = 0;
  PopupTagHandler m_aTagHandlers[2];
  std::u16string m_szNarratorPrefix;

  wchar* m_szText = nullptr;
  wchar* m_pSection = nullptr;
  wchar* m_pSectionEnd = nullptr;
  wchar m_cSectionEnd = 0;
  wchar* m_szPage = nullptr;
  i32 m_nTextIndex = -1;
  f32 m_vTextOffset[3] = {};
  wchar** m_ppPages = nullptr;
  u32 m_nPageCount = 0;
  u32 m_nPage = 0;
  f32 m_fRevealClock = 0.0f;
  wchar* m_pReveal = nullptr;
  wchar m_cReveal = 0;
  u32 m_nFadeState = POPUP_FADE_IN;
  f32 m_fFade = 0.0f;

  ShownLabelGroup* m_pShownGroups = nullptr;
  u32 m_nShownGroupCount = 0;
  i32 m_nLabelGroup = -1;
  u32 m_nLabelElementCount = 0;
  u8* m_pImageCountdown = nullptr;
  i32* m_pImageOfElement = nullptr;
  LabelImage* m_pImages = nullptr;
  u32 m_nImageCount = 0;

  i32 m_nMessageOwner = -1;
  i32 m_nMessageItem = -1;
  u32 m_nMessageState = POPUP_FADE_IN;
  f32 m_fMessageFade = 0.0f;
  wchar* m_szMessage = nullptr;
  f32 m_vMessageOffset[3] = {};
  i32 m_nMessageIndex = -1;
  // The detail the open message shows after its text, in displayed codes, kept for a new
  // layout; not part of the saved state (a loaded message shows the text saved with it).
  std::u16string m_szMessageDetail;

  u8 m_bNarratorRising = 1;
  f32 m_fNarratorFade = 0.0f;
  f32 m_fNarratorSpeed = 1.0f;
  f32 m_fNarratorHold = 0.0f;
  f32 m_fNarratorLeft = 0.0f;
  wchar* m_szNarrator = nullptr;
  i32 m_nNarratorIndex = -1;

  CCommandList* m_pCommands = nullptr;

  // ---- Helpers shared by the files of the class ----
  // The world's parts; each null when absent.
  CObjectsInterfacePopups* PopupsObject() const;
  CObjectsBase* LabelsObject() const;
  CObjectsBase* ObjectAt(i32 index) const;
  CLumenFont* Font() const;
  // The label group record of an index, null when it is not one.
  const LabelGroup* Group(i32 index) const;
  // A copy of a string of the table ("MISSING STRING !!!" beyond it) with '|' as line feeds.
  std::u16string TakeText(u32 stringIndex) const;
  // The displayed code of an ASCII character (the symbol table's, else the character).
  wchar Symbol(char c) const;
  // Frees the text popup's texts and pages.
  void DiscardText();
  void FreePages();
  // Puts the characters the section cut and the reveal hide back in place.
  void RestoreSectionEnd();
  void RestoreReveal();
  // Steps of CloseTextPopup shared with CloseMessage: transition, completion, pulse, click.
  void FinishClose(bool transition);
  i32 OnTagLabelGroup(const wchar* value);
  i32 OnTagIgnored(const wchar* value);
  void StartLabelAnimations(u32 mode);
  void CountImagesDown();
  void HideLabelElements();
  // Shows one label item and counts its picture in (load: the picture is loaded when needed).
  i32 ShowLabelItem(u32 object, u32 element);
  void PlayNegativeSound();
  // Steps of NextPage from the choice of the section on: the section after the first
  // separator from after (the first for null) laid out on its first page. true when there is
  // no such section.
  bool LayoutFrom(wchar* after, bool keep);
  // The layout box of an item of the section's label group, or the whole screen.
  PopupPageBox PageBox(const ElementInfo* layout) const;
  // The previous button hidden on the first page of the first section, shown elsewhere.
  void UpdatePreviousButton();
  // Starts the reveal of m_szPage: all hidden, the first character shown, or all shown.
  void StartReveal(u32 shown);
  void StepFade(u32* state, f32* value, f32 t);
};

// The world's popup manager, or null.
CPopupManager* WorldPopupManager(CSharedInfos* sharedInfos);
