// CMenuItemList: the main menu's item lists, their layout and the rules their screens share.
#include "Interfaces/MenuItemList.h"

#include <algorithm>

#include "Interfaces/3DObjectMenuButton.h"
#include "Objects/Cursors.h"
#include "Objects/ExtraDimTextString.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SharedInfosEx.h"

namespace {
constexpr u8 kCommons = 1;

// The menu font's extent of a text at the list's full size.
vec3 MeasureMenuText(const MenuFont& font, const wchar* text) {
  // Stays zero without a font, so Layout still runs and gives rows without height.
  vec3 extent = {0.0f, 0.0f, 0.0f};
  if (font.pFont) font.pFont->MeasureText(&extent, text, font.fWidth, font.fHeight);
  return extent;
}
}  // namespace

// A null font pointer tells the caller that there is nothing to draw with. The size is computed
// anew on each call, whereas Layout stores its measures, so a changed text scale needs a new
// Layout.
MenuFont MenuFontOf(CSharedInfos* s) {
  MenuFont font = {nullptr, 0.0f, 0.0f, 0xFFFFFFFF};
  auto* world = s ? dynamic_cast<CManagedWorld*>(s->m_pWorld) : nullptr;
  const CSharedInfosEx* ex = s ? s->m_pSharedInfosEx : nullptr;
  if (!world || !ex) return font;
  font.pFont = world->m_pFont;
  font.fWidth = ex->m_fonts.menuSize.fWidth * ex->m_fTextScale;
  font.fHeight = ex->m_fonts.menuSize.fHeight * ex->m_fTextScale;
  font.nColor = ex->m_fonts.nMenuColor;
  return font;
}

// The old list is freed first, so a failure or a count of 0 leaves the list empty. Zeroed items
// have null texts until Layout looks them up.
i32 CMenuItemList::Allocate(CSharedInfos* s, const MenuItemDef* defs, u32 count) {
  Free();
  if (count == 0) return 0;
  auto* items = static_cast<MenuItem*>(UTILS_CALLOC(count, sizeof(MenuItem)));
  if (!items) {
    if (s) s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  for (u32 i = 0; i < count; ++i) {
    items[i].nTextId = defs[i].nTextId;
    items[i].nAltTextId = defs[i].nAltTextId;
    items[i].nKind = defs[i].nKind;
  }
  m_pItems = items;
  m_nCount = count;
  return 0;
}

i32 CMenuItemList::Free() {
  if (m_pItems) UTILS_FREE(m_pItems);
  m_pItems = nullptr;
  m_nCount = 0;
  return 0;
}

// Works in two passes: the first looks up and measures the texts, the second places the rows,
// because scale and gap depend on the totals of all items.
i32 CMenuItemList::Layout(CSharedInfos* s, const vec3& topLeft, const vec3& bottomRight, f32 margin, f32 minWidth) {
  const MenuFont font = MenuFontOf(s);
  f32 widest = minWidth, buttonWidth = 1.0f, buttonHeight = 1.0f, totalHeight = 0.0f;
  u32 lines = 0;
  for (u32 i = 0; i < m_nCount; ++i) {
    MenuItem& item = m_pItems[i];
    const bool button = item.nKind == MENU_ITEM_LEFT_BUTTON || item.nKind == MENU_ITEM_RIGHT_BUTTON;
    item.szText = LookUpTableString(s, item.nTextId, kCommons);
    const vec3 text = MeasureMenuText(font, item.szText);
    item.fTextWidth = text.x;
    item.fTextHeight = text.y;
    f32 w = text.x;
    item.szAltText = nullptr;
    if (item.nAltTextId != 0) {
      item.szAltText = LookUpTableString(s, item.nAltTextId, kCommons);
      const vec3 alternate = MeasureMenuText(font, item.szAltText);
      // The taller of the two texts sets the row height, so switching an item to its alternate
      // text does not move the rows.
      item.fTextHeight = std::max(item.fTextHeight, alternate.y);
      w = std::max(w, alternate.x);
    }
    widest = std::max(widest, w);
    if (button) {
      buttonWidth = std::max(buttonWidth, w);
      buttonHeight = std::max(buttonHeight, item.fTextHeight);
    }
    // A left and a right button share a line, so only the left one of the pair is counted.
    if (item.nKind != MENU_ITEM_RIGHT_BUTTON) ++lines;
    totalHeight += item.fTextHeight;
  }
  for (u32 i = 0; i < m_nCount; ++i) {
    m_pItems[i].fListWidth = widest;
    m_pItems[i].fButtonWidth = buttonWidth;
    m_pItems[i].fButtonHeight = buttonHeight;
  }

  const f32 W = bottomRight.x - topLeft.x, H = bottomRight.y - topLeft.y;
  f32 scale = 1.0f;
  // A margin of 0 turns shrinking off and keeps the scale at 1.
  if (margin != 0.0f) {
    const f32 room = 2.0f * font.fWidth + widest;
    // With a widest text of 400, a font width of 20, a margin of 50 and W = 300, the room is 440
    // and the scale about 0.68.
    if (W < widest + margin && room > 0.0f) scale = W / room;
    if (H < scale * totalHeight && totalHeight > 0.0f) scale = scale * H / totalHeight;
    // Needed because the width test can hold while W exceeds the room: widest 400, font width 10,
    // margin 50 and W = 430 would give 430 / 420, which enlarges the text.
    scale = std::min(scale, 1.0f);
  }
  // The rows take their drawn (scaled) heights, so that a shrunk list fits the rectangle.
  const f32 drawnHeight = scale * totalHeight;
  // The spare height is split evenly above, between and below the lines. Three rows of 40 in a
  // height of 300 leave 180, so the gap is 45 and the rows start at 45, 130 and 215. A list that
  // does not fit gets no gap.
  const f32 gap = drawnHeight < H ? (H - drawnHeight) / static_cast<f32>(lines + 1) : 0.0f;
  f32 acc = gap;
  for (u32 i = 0; i < m_nCount; ++i) {
    MenuItem& item = m_pItems[i];
    const f32 share = item.nKind == MENU_ITEM_LEFT_BUTTON ? 0.2f : item.nKind == MENU_ITEM_RIGHT_BUTTON ? 0.8f : 0.5f;
    item.fX = topLeft.x + share * W;
    item.fY = topLeft.y + acc;
    item.fZ = 0.0f;
    item.fScale = scale;
    // A left button does not advance the position, so the item after it lands on the same line;
    // its right button therefore has to follow it directly in the list.
    if (item.nKind != MENU_ITEM_LEFT_BUTTON) acc += scale * item.fTextHeight + gap;
  }
  return 0;
}

const wchar* MenuItemText(const MenuItem& item) { return item.bAlternate ? item.szAltText : item.szText; }

// The text id doubles as the action id, and both follow bAlternate, so the action always belongs
// to the text being shown.
u32 MenuItemAction(const MenuItem& item) { return item.bAlternate ? item.nAltTextId : item.nTextId; }

bool DrawMenuItemText(CSharedInfos* s, const MenuItem& item, const wchar* text, f32 x, f32 y, f32 z, u32 flags,
                      u32 colour) {
  const MenuFont font = MenuFontOf(s);
  if (!font.pFont || !text) return false;
  const f32 pointer[2] = {s->m_fMouseX, s->m_fMouseY};
  vec3 end = {0.0f, 0.0f, 0.0f};
  font.pFont->DrawText(&end, text, x, y, z, flags, colour, font.fWidth * item.fScale, font.fHeight * item.fScale,
                       pointer, nullptr, 0);
  // The answer comes from the z that DrawText leaves in its output, which starts at 0.
  return end.z != 0.0f;
}

void DrawMenuItemButton(C3DObjectMenuButton* button, const MenuItem& item, const MenuSliceSettings& settings) {
  if (!button) return;
  const f32 h = item.fButtonHeight * settings.fHeightRatio;
  // The ends are as wide as the button is high. A measured height of 40 with ratio 1.5 gives h =
  // 60, and a text width of 200 with ratio 1 gives 320 in all, leaving 200 for the body.
  const f32 width = 2.0f * h + item.fButtonWidth * settings.fWidthRatio;
  button->SetSize(width, h, h, 0xFFFFFFFF, settings.bRepeat);
  button->SetPosition(item.fX, item.fY, item.fZ);
  button->Draw();
}

bool IsOverMenuButton(const MenuItem& item, bool overText, f32 px, f32 py) {
  if (overText) return true;
  // The box is centred on the item and its border does not count: at x 100 with a button width of
  // 40, the pointer must lie above 80 and below 120.
  const f32 halfWidth = item.fButtonWidth / 2, halfHeight = item.fButtonHeight / 2;
  return px > item.fX - halfWidth && px < item.fX + halfWidth && py > item.fY - halfHeight &&
         py < item.fY + halfHeight;
}

bool TakeMenuItemClick(CSharedInfos* s, bool hovered) {
  if (!hovered) return false;
  if (CCursors* cursors = WorldCursors(s)) cursors->SetCursor(u"clickable");
  if (!s->m_bMouseLeftUp) return false;
  // The release is used up here, so an item tested later in the same frame cannot take the same
  // click.
  s->m_bMouseLeftUp = 0;
  return true;
}
