// CMenuItemList: one list of the main menu's dialog screens (profiles, name entry, options,
// languages, confirmations): text lines and buttons laid out in one rectangle, the text area of
// the menu's popup object. Each MenuItem names its text by a commons string id, which is also
// its action code; Layout fills texts, sizes and positions again at each resize, so that the
// texts follow the language and the screen size.
//
// The shared draw and hit rules of the screens are the free functions below: the shown text and
// the action of an item, drawing an item's text with the menu font (which reports the pointer
// over it), drawing a button behind its text, the button hit box, and taking a click (which
// consumes the frame's left-button release so that no later item or layer sees it).
#pragma once

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class CLumenFont;
class C3DObjectMenuButton;
struct MenuSliceSettings;

enum MenuItemKind : u32 {
  MENU_ITEM_TEXT = 0,
  MENU_ITEM_LEFT_BUTTON = 1,   // shares its row with the item after it
  MENU_ITEM_RIGHT_BUTTON = 2,
};

struct MenuItem {
  u8 bAlternate;               // 1: shows the alternate text and acts with the alternate id
  u32 nTextId;                 // commons string id, also the action code
  const wchar* szText;         // borrowed from the string table by Layout
  u32 nAltTextId;              // 0: none
  const wchar* szAltText;      // borrowed from the string table by Layout
  u32 nKind;                   // MenuItemKind
  f32 fX, fY, fZ;              // centre in virtual screen units (y: the row's top)
  f32 fScale;                  // text scale of the list
  f32 fTextWidth, fTextHeight;  // measured text (height: the larger of text and alternate text)
  f32 fListWidth;              // widest text of the list
  f32 fButtonWidth, fButtonHeight;  // widest and tallest text of the list's buttons, at least 1
};

// What a list is made of: text id, alternate id, kind.
struct MenuItemDef {
  u32 nTextId;
  u32 nAltTextId;
  u32 nKind;
};

// The menu font: the world's main font at the menu size ("MENU_FONT_SIZE_WIDTH/HEIGHT" times the
// screen-fit text scale) and the menu colour. font is null when the world has none.
struct MenuFont {
  CLumenFont* pFont;
  f32 fWidth;
  f32 fHeight;
  u32 nColor;
};
MenuFont MenuFontOf(CSharedInfos* sharedInfos);

class CMenuItemList {
 public:
  CMenuItemList() = default;
  ~CMenuItemList() { Free(); }
  CMenuItemList(const CMenuItemList&) = delete;
  CMenuItemList& operator=(const CMenuItemList&) = delete;

  // Replaces the list by count zeroed records with the ids and kinds of defs. 0, or
  // ERR_OUT_OF_MEMORY (also the world's last error; the list is then empty).
  i32 Allocate(CSharedInfos* sharedInfos, const MenuItemDef* defs, u32 count);
  // Frees the records (the texts are the string table's); the list becomes empty. 0.
  i32 Free();

  // Looks every text up and measures it with the menu font, then places the items in the
  // rectangle topLeft..bottomRight: text lines centred, a left button at 0.2 and a right button
  // at 0.8 of the width (a left button shares its row with the next item), rows from the top
  // separated by equal gaps. With a margin the scale shrinks to fit the widest text plus two
  // menu characters in the width and the rows in the height; without one the scale stays 1 and
  // rows that do not fit run past the bottom. Rows advance by their scaled heights, so that a
  // shrunk list stays inside the rectangle. 0 (also for an empty list).
  i32 Layout(CSharedInfos* sharedInfos, const vec3& topLeft, const vec3& bottomRight, f32 margin, f32 minWidth);

  MenuItem* m_pItems = nullptr;
  u32 m_nCount = 0;
};

// The text an item shows: its alternate text when the flag is set, else its text.
const wchar* MenuItemText(const MenuItem& item);
// The action of an item: its alternate id when the flag is set, else its text id.
u32 MenuItemAction(const MenuItem& item);

// Draws text at (x, y, z) with the menu font at the item's scale, the flag word (0x403, 0x401,
// 0x400 or 0x3) and the colour, against the pointer of this frame. Whether the font reports
// the pointer over the drawn text; false without a font.
bool DrawMenuItemText(CSharedInfos* sharedInfos, const MenuItem& item, const wchar* text, f32 x, f32 y, f32 z,
                      u32 flags, u32 colour);
// Draws the button behind a button item: height h = button height x height ratio, width
// 2h + button width x width ratio, end width h, white, the repeat setting, at the item's
// position. The item scale does not apply.
void DrawMenuItemButton(C3DObjectMenuButton* button, const MenuItem& item, const MenuSliceSettings& settings);
// Whether the pointer (px, py) is on a button item: over its text (overText, the font's report)
// or strictly inside x +- button width / 2 and y +- button height / 2.
bool IsOverMenuButton(const MenuItem& item, bool overText, f32 px, f32 py);
// A hovered item asks for the "clickable" cursor; when the left button was released this frame
// the release is taken (cleared) and the answer is true. False when not hovered.
bool TakeMenuItemClick(CSharedInfos* sharedInfos, bool hovered);
