// CObjectsInterfaceMenu: the main menu (type 257), the screen the game starts on: its buttons,
// its dialogs (options, languages, profiles, credits) and the quit confirmation.
#pragma once

#include "Interfaces/ObjectsInterface.h"

class CExtraDimTextString;
class CObjectsInterfacePopups;
class CUtilsStream;
struct ResPacker;

// The main menu's state word.
constexpr u32 MENU_STATE_OPTIONS = 3;
constexpr u32 MENU_STATE_CREDITS = 5;
constexpr u32 MENU_STATE_EXIT = 14;  // the quit confirmation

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

class CObjectsInterfaceMenu : public CObjectsInterface {
 public:
  CObjectsInterfaceMenu(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 257;
  }
  ~CObjectsInterfaceMenu() override;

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

  u32 m_nMenuState = 0;         // the screen the menu shows (MENU_STATE_*)
  i32 m_nPopupObject = -1;      // the popups object framing the dialogs, -1 none
  CExtraDimTextString* m_pCreditsText = nullptr;  // owned
  f32 m_vCreditsExtent[3] = {};  // width, height, depth of the laid-out credits
  f32 m_fCreditsScroll = 0.0f;   // vertical offset of the credits text

 private:
  // The popups object with a valid item reference element, or null.
  CObjectsInterfacePopups* CreditsPopup();
};
