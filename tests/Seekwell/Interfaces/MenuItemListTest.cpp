// The main menu's item lists: the layout of a list in its rectangle (scale, gaps, buttons
// sharing a row, shrunk lists staying inside), the texts by commons id, and the rules the
// screens share for drawing an item, hitting a button and taking a click.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Interfaces/3DObjectMenuButton.h"
#include "Interfaces/MenuItemList.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "Seekwell/CursorTable.h"
#include "Seekwell/ObjectsFixture.h"
#include "Seekwell/Objects/ExtraDimTextFixture.h"
#include "World/SeekwellWorld.h"

namespace {

// The monospace font (every character `size` wide, one row `lineHeight` high), which also
// reports the pointer over the texts the test names.
class HoverFont : public MonoFont {
 public:
  using MonoFont::MonoFont;
  vec3* DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32 z, u32 flags, u32 colour, f32 size, f32 lineHeight,
                 const f32* point, const void* extra, u32 stride) override {
    MonoFont::DrawText(out, text, x, y, z, flags, colour, size, lineHeight, point, extra, stride);
    pointers.push_back({point ? point[0] : -1.0f, point ? point[1] : -1.0f});
    out->z = over.count(text) ? 1.0f : 0.0f;
    return out;
  }
  std::set<std::u16string> over;
  std::vector<std::pair<f32, f32>> pointers;
};

// Commons ids 0..5 of the test's table.
enum : u32 { kYes = 0, kNo = 1, kQuestion = 2, kLongQuestion = 3, kOn = 4, kOff = 5, kMissing = 40 };

class MenuItems : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    world.m_pCursors = &cursors;
    FillCursorTable(&cursors, {u"arrow", u"clickable"});
    world.m_pFont = &font;
    ex->m_fonts.menuSize = {10.0f, 20.0f};
    ex->m_fonts.nMenuColor = 0xFFEEDDCC;
    ex->m_fTextScale = 1.0f;
    strings = new CStringsManager(s);
    world.m_pStringsManager = strings;
    ASSERT_EQ(strings->Load(), 0);
    // One level string, then the commons.
    for (const char16_t* t : {u"Level", u"Yes", u"No", u"Quit?", u"Quit the game now?", u"On", u"Music off"})
      ASSERT_GE(strings->m_pStrings->Append(t, -1), 0);
    strings->m_nCommonsCount = 6;
  }
  void TearDown() override {
    world.m_pFont = nullptr;
    world.m_pCursors = nullptr;
    cursors.Release();
    strings->Release();
    delete strings;
    world.m_pStringsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }
  void Lay(CMenuItemList* list, const std::vector<MenuItemDef>& defs, vec3 topLeft, vec3 bottomRight, f32 margin,
           f32 minWidth = 1.0f) {
    ASSERT_EQ(list->Allocate(s, defs.data(), static_cast<u32>(defs.size())), 0);
    ASSERT_EQ(list->Layout(s, topLeft, bottomRight, margin, minWidth), 0);
  }

  HoverFont font{world.m_pSharedInfos};
  CStringsManager* strings = nullptr;
  CCursors cursors{world.m_pSharedInfos};
};

TEST_F(MenuItems, TextsComeFromTheCommonsById) {
  CMenuItemList list;
  Lay(&list, {{kQuestion, kLongQuestion, MENU_ITEM_TEXT}, {kMissing, 0, MENU_ITEM_TEXT}}, {0, 0, 0}, {1000, 500, 0}, 0);
  EXPECT_EQ(std::u16string(list.m_pItems[0].szText), u"Quit?");
  EXPECT_EQ(std::u16string(list.m_pItems[0].szAltText), u"Quit the game now?");
  // A missing commons id is shown, measured and laid out like any text.
  EXPECT_EQ(std::u16string(list.m_pItems[1].szText), u"MISSING COMMONS STRING !!!");
  EXPECT_EQ(list.m_pItems[1].fTextWidth, 260.0f);
  EXPECT_EQ(list.m_pItems[1].szAltText, nullptr);
  // The shown text and the action follow the alternate flag.
  MenuItem& item = list.m_pItems[0];
  EXPECT_EQ(std::u16string(MenuItemText(item)), u"Quit?");
  EXPECT_EQ(MenuItemAction(item), kQuestion);
  item.bAlternate = 1;
  EXPECT_EQ(std::u16string(MenuItemText(item)), u"Quit the game now?");
  EXPECT_EQ(MenuItemAction(item), kLongQuestion);
}

TEST_F(MenuItems, LayoutPlacesTheRows) {
  struct Expect {
    f32 x, y, scale;
  };
  struct Case {
    const char* name;
    std::vector<MenuItemDef> defs;
    vec3 topLeft, bottomRight;
    f32 margin, textScale;
    std::vector<Expect> items;
    f32 listWidth, buttonWidth, buttonHeight;
  };
  const Case cases[] = {
      // Text, left button, right button in 300 units: x 150, 60, 240; the buttons share a row.
      // Two lines of 20: gap (200 - 60) / 3.
      {"buttons share a row",
       {{kQuestion, 0, MENU_ITEM_TEXT}, {kYes, 0, MENU_ITEM_LEFT_BUTTON}, {kNo, 0, MENU_ITEM_RIGHT_BUTTON}},
       {0, 0, 0}, {300, 200, 0}, 0, 1.0f,
       {{150, 140.0f / 3, 1}, {60, 2 * 140.0f / 3 + 20, 1}, {240, 2 * 140.0f / 3 + 20, 1}},
       50, 30, 20},
      // Taller than the rectangle without a margin: gap 0, scale 1, rows run past the bottom.
      {"too tall, no margin",
       {{kYes, 0, MENU_ITEM_TEXT}, {kNo, 0, MENU_ITEM_TEXT}, {kOn, 0, MENU_ITEM_TEXT}},
       {10, 100, 0}, {310, 130, 0}, 0, 1.0f,
       {{160, 100, 1}, {160, 120, 1}, {160, 140, 1}},
       30, 1, 1},
      // With a margin the scale makes the rows fit: 0.5 x 60 = 30, and they advance by their
      // scaled heights, the last one ending at the bottom.
      {"too tall, margin",
       {{kYes, 0, MENU_ITEM_TEXT}, {kNo, 0, MENU_ITEM_TEXT}, {kOn, 0, MENU_ITEM_TEXT}},
       {10, 100, 0}, {310, 130, 0}, 20, 1.0f,
       {{160, 100, 0.5f}, {160, 110, 0.5f}, {160, 120, 0.5f}},
       30, 1, 1},
      // Narrower than the widest text plus the margin: scale = W / (2 character widths +
      // widest) = 100 / 200; the rows then fit with gaps (200 - 20) / 3.
      {"too wide, margin",
       {{kLongQuestion, 0, MENU_ITEM_TEXT}, {kYes, 0, MENU_ITEM_TEXT}},
       {0, 0, 0}, {100, 200, 0}, 20, 1.0f,
       {{50, 60, 0.5f}, {50, 130, 0.5f}},
       180, 1, 1},
      // The font sizes follow the screen-fit text scale; an alternate text wider than the text
      // widens the list and the buttons.
      {"alternate text and text scale",
       {{kOn, kOff, MENU_ITEM_TEXT}, {kYes, kLongQuestion, MENU_ITEM_RIGHT_BUTTON}},
       {0, 0, 0}, {400, 100, 0}, 0, 0.5f,
       {{200, 40, 1}, {320, 90, 1}},
       90, 90, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ex->m_fTextScale = c.textScale;
    CMenuItemList list;
    Lay(&list, c.defs, c.topLeft, c.bottomRight, c.margin);
    ASSERT_EQ(list.m_nCount, c.items.size());
    for (u32 i = 0; i < list.m_nCount; ++i) {
      const MenuItem& item = list.m_pItems[i];
      EXPECT_FLOAT_EQ(item.fX, c.items[i].x) << i;
      EXPECT_FLOAT_EQ(item.fY, c.items[i].y) << i;
      EXPECT_EQ(item.fZ, 0.0f) << i;
      EXPECT_FLOAT_EQ(item.fScale, c.items[i].scale) << i;
      EXPECT_EQ(item.fListWidth, c.listWidth) << i;
      EXPECT_EQ(item.fButtonWidth, c.buttonWidth) << i;
      EXPECT_EQ(item.fButtonHeight, c.buttonHeight) << i;
    }
  }
}

TEST_F(MenuItems, AShrunkListStaysInItsRectangle) {
  CMenuItemList list;
  std::vector<MenuItemDef> defs(7, {kYes, 0, MENU_ITEM_TEXT});
  Lay(&list, defs, {0, 50, 0}, {500, 120, 0}, 20);
  const MenuItem& last = list.m_pItems[6];
  EXPECT_LT(last.fScale, 1.0f);
  EXPECT_LE(last.fY + last.fScale * last.fTextHeight, 120.0f + 1e-3f);
}

TEST_F(MenuItems, EmptyListsAndFreeing) {
  CMenuItemList list;
  EXPECT_EQ(list.Allocate(s, nullptr, 0), 0);
  EXPECT_EQ(list.Layout(s, {0, 0, 0}, {100, 100, 0}, 10, 1), 0);
  EXPECT_EQ(list.m_pItems, nullptr);
  const MenuItemDef defs[] = {{kQuestion, kLongQuestion, MENU_ITEM_TEXT}, {kNo, 0, MENU_ITEM_RIGHT_BUTTON}};
  ASSERT_EQ(list.Allocate(s, defs, 2), 0);
  EXPECT_EQ(list.m_nCount, 2u);
  EXPECT_EQ(list.m_pItems[1].nTextId, kNo);
  EXPECT_EQ(list.m_pItems[1].nKind, u32{MENU_ITEM_RIGHT_BUTTON});
  EXPECT_EQ(list.m_pItems[0].nAltTextId, kLongQuestion);
  EXPECT_EQ(list.m_pItems[0].bAlternate, 0);
  EXPECT_EQ(list.m_pItems[0].szText, nullptr);
  EXPECT_EQ(list.Free(), 0);
  EXPECT_EQ(list.m_pItems, nullptr);
  EXPECT_EQ(list.m_nCount, 0u);
}

TEST_F(MenuItems, TextsDrawWithTheMenuFontAtTheItemScale) {
  CMenuItemList list;
  Lay(&list, {{kQuestion, 0, MENU_ITEM_TEXT}}, {0, 0, 0}, {300, 200, 0}, 0);
  MenuItem& item = list.m_pItems[0];
  item.fScale = 0.5f;
  ex->m_fTextScale = 2.0f;
  s->m_fMouseX = 33.0f;
  s->m_fMouseY = 44.0f;
  font.over = {u"Quit?"};
  EXPECT_TRUE(DrawMenuItemText(s, item, MenuItemText(item), 1, 2, 3, 0x401, 0xFF112233));
  EXPECT_FALSE(DrawMenuItemText(s, item, u"elsewhere", 1, 2, 3, 0x403, 0xFF112233));
  ASSERT_EQ(font.drawn.size(), 2u);
  EXPECT_EQ(font.drawn[0].text, u"Quit?");
  EXPECT_EQ(font.drawn[0].flags, 0x401u);
  EXPECT_EQ(font.drawn[0].colour, 0xFF112233u);
  EXPECT_EQ(font.drawn[0].size, 10.0f);  // 10 x 2 x 0.5
  EXPECT_EQ(font.drawn[0].lineHeight, 20.0f);
  EXPECT_EQ(font.pointers[0], std::make_pair(33.0f, 44.0f));
  world.m_pFont = nullptr;
  EXPECT_FALSE(DrawMenuItemText(s, item, u"Quit?", 1, 2, 3, 0x401, 0));
}

TEST_F(MenuItems, TheButtonHitBoxIsOpen) {
  MenuItem item{};
  item.fX = 100, item.fY = 50, item.fButtonWidth = 40, item.fButtonHeight = 20;
  struct Case {
    bool overText;
    f32 px, py;
    bool hit;
  };
  const Case cases[] = {{false, 100, 50, true},   {false, 80.5f, 41, true}, {false, 80, 50, false},
                        {false, 120, 50, false},  {false, 100, 40, false},  {false, 100, 60, false},
                        {true, 500, 500, true},   {false, 119.9f, 59.9f, true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsOverMenuButton(item, c.overText, c.px, c.py), c.hit) << c.overText << " " << c.px << ", " << c.py;
}

TEST_F(MenuItems, AButtonIsDrawnBehindItsItemAtTheListsButtonSize) {
  C3DObjectMenuButton button(s);
  C3DTexture* none[3] = {};
  ASSERT_EQ(button.BuildMesh(none), 0);
  MenuItem item{};
  item.fX = 300, item.fY = 200, item.fZ = 0, item.fScale = 0.25f;
  item.fButtonWidth = 90, item.fButtonHeight = 20;
  MenuSliceSettings settings;
  settings.fWidthRatio = 2.0f;
  settings.fHeightRatio = 1.5f;
  DrawMenuItemButton(&button, item, settings);
  // h = 20 x 1.5 = 30, width = 2 x 30 + 90 x 2 = 240; the ends are h wide; the item scale does
  // not apply.
  EXPECT_EQ(button.m_fWidth, 240.0f);
  EXPECT_EQ(button.m_fHeight, 30.0f);
  vec3 p{};
  button.m_pObject->GetVertexPosition(&p, 1);
  EXPECT_EQ(p.x, -90.0f);
  EXPECT_EQ(p.y, -15.0f);
  EXPECT_EQ(button.m_pMatrix[12], 300.0f);
  EXPECT_EQ(button.m_pMatrix[13], 200.0f);
}

// One release over two overlapping hovered items: the first in list order takes it, clearing the
// release, so the second sees none; an item not hovered leaves the release alone. A hovered item
// asks for the "clickable" cursor, released or not.
TEST_F(MenuItems, AReleaseIsTakenOnce) {
  struct Case {
    bool released;
    std::vector<bool> hovered, taken;
    bool left;
  };
  const Case cases[] = {{true, {true, true}, {true, false}, false},
                        {true, {false, true}, {false, true}, false},
                        {true, {false, false}, {false, false}, true},
                        {false, {true, true}, {false, false}, false}};
  for (const Case& c : cases) {
    s->m_bMouseLeftUp = c.released ? 1 : 0;
    cursors.m_nRequested = -1;
    std::vector<bool> taken;
    for (const bool hovered : c.hovered) taken.push_back(TakeMenuItemClick(s, hovered));
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(s->m_bMouseLeftUp != 0, c.left);
    EXPECT_EQ(cursors.m_nRequested, c.hovered[0] || c.hovered[1] ? 1 : -1);
  }
}

}  // namespace
