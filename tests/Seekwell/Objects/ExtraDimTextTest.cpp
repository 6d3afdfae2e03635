// Texts drawn on items: layout (wrap, shrink, pages, alignment), arrows and clicks, the counting
// number, the string lookup and the stream record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Objects/Cursors.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/CursorTable.h"
#include "Seekwell/Objects/ExtraDimTextFixture.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

class ExtraDimText : public ::testing::Test {
 protected:
  void SetUp() override {
    s = world.m_pSharedInfos;
    s->m_dFrameFactor = 1.0;
    CSharedInfosEx* ex = s->m_pSharedInfosEx;
    ex->m_fTextScale = 1.0f;
    ex->m_fScaleX = ex->m_fScaleY = 1.0f;
    buttons.m_fButtonWidth = 20.0f;
    buttons.m_fButtonHeight = 10.0f;
    world.m_pExtraTextManager = &buttons;
    CObjectsBase::InitElementRecord(&element);
  }
  void TearDown() override {
    world.m_pExtraTextManager = nullptr;
    if (world.m_pStringsManager) {
      world.m_pStringsManager->Release();
      delete world.m_pStringsManager;
      world.m_pStringsManager = nullptr;
    }
  }
  // Lays the text out in the rectangle with characters 10 x 20.
  i32 Lay(CExtraDimTextBase& text, const std::u16string& words, u32 mode, u32 alignment, f32 left, f32 top, f32 right,
          f32 bottom, const f32 size[2] = nullptr, f32* extent = nullptr) {
    static const f32 kSize[2] = {10.0f, 20.0f};
    f32 rect[4] = {left, top, right, bottom};
    return text.Layout(words.c_str(), alignment, 0, 0, mode, &font, size ? size : kSize, rect, &element, extent);
  }
  static std::u16string Text(const CExtraDimTextBase& text, u32 line) { return text.GetLine(line)->m_szText; }

  CSeekwellWorld world;
  CSharedInfos* s = nullptr;
  MonoFont font{world.m_pSharedInfos};
  RecordingButtons buttons{world.m_pSharedInfos};
  ElementInfo element{};
};

// Wrap, then as it is, shrunk or cut into pages by mode; a block that fits its rectangle
// exactly is neither.
TEST_F(ExtraDimText, LayoutByMode) {
  struct Case {
    const char* what;
    std::u16string text;
    u32 mode;
    f32 right, bottom;
    std::vector<std::u16string> lines;
    f32 factor;
  } cases[] = {
      {"fits", u"AAAA BBBB", 1, 100, 100, {u"AAAA BBBB"}, 1.0f},
      {"wrapped, exact height", u"AAAA BBBB CCCC", 1, 40, 60, {u"AAAA\nBBBB\nCCCC"}, 1.0f},
      {"exact height, pages", u"AAAA BBBB CCCC", 5, 40, 60, {u"AAAA\nBBBB\nCCCC"}, 1.0f},
      {"too tall, shrunk", u"AAAA BBBB CCCC", 1, 40, 30, {u"AAAA\nBBBB\nCCCC"}, 0.5f},
      {"too tall, shrunk in mode 4", u"AAAA BBBB CCCC", 4, 40, 30, {u"AAAA\nBBBB\nCCCC"}, 0.5f},
      {"too tall, left as it is", u"AAAA BBBB CCCC", 0, 40, 30, {u"AAAA\nBBBB\nCCCC"}, 1.0f},
      {"seven rows, three a page", u"A B C D E F G", 5, 10, 60, {u"A\nB\nC", u"D\nE\nF", u"G"}, 1.0f},
      {"placeholder breaks", u"AB|CD", 1, 100, 100, {u"AB\nCD"}, 1.0f},
  };
  for (const Case& c : cases) {
    CExtraDimTextString text(s);
    ASSERT_EQ(Lay(text, c.text, c.mode, 0, 0, 0, c.right, c.bottom), 0) << c.what;
    ASSERT_EQ(text.m_nLineCount, c.lines.size()) << c.what;
    for (u32 i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(Text(text, i), c.lines[i]) << c.what;
      EXPECT_EQ(text.GetLine(i)->m_fFactor, c.factor) << c.what;
    }
    EXPECT_EQ(text.m_nMode, c.mode);
  }
  // Three rows of 20.5 in a page of 61: three whole rows fit, so the block stays one line.
  CExtraDimTextString text(s);
  const f32 tall[2] = {10.0f, 20.5f};
  ASSERT_EQ(Lay(text, u"A B C", 5, 0, 0, 0, 10, 61, tall), 0);
  ASSERT_EQ(text.m_nLineCount, 1u);
  EXPECT_EQ(Text(text, 0), u"A\nB\nC");
}

TEST_F(ExtraDimText, AlignmentPlacesTheBlock) {
  struct Case {
    u32 alignment;
    f32 x, y;
  } cases[] = {{0, 10, 20}, {1, 50, 20}, {2, 10, 20}, {3, 50, 60}, {4, 50, 60}, {5, 90, 20}, {9, 10, 20}};
  for (const Case& c : cases) {
    CExtraDimTextString text(s);
    f32 extent[3] = {};
    ASSERT_EQ(Lay(text, u"AB", 1, c.alignment, 10, 20, 110, 120, nullptr, extent), 0);
    EXPECT_EQ(text.GetLine(0)->m_vPosition[0], c.x) << c.alignment;
    EXPECT_EQ(text.GetLine(0)->m_vPosition[1], c.y) << c.alignment;
    EXPECT_EQ(text.GetCurrentAlignment(), c.alignment);
    EXPECT_EQ(extent[0], 20.0f);
    EXPECT_EQ(extent[1], 20.0f);
  }
  // The item's fit correction moves the rectangle, in place.
  element.m_vFitScreen[0] = 5.0f, element.m_vFitDesign[0] = 2.0f;
  element.m_vFitScreen[1] = 1.0f, element.m_vFitDesign[1] = 4.0f;
  CExtraDimTextString text(s);
  f32 rect[4] = {10, 20, 110, 120};
  const f32 size[2] = {10.0f, 20.0f};
  ASSERT_EQ(text.Layout(u"AB", 0, 0, 0, 1, &font, size, rect, &element, nullptr), 0);
  EXPECT_EQ(rect[0], 13.0f);
  EXPECT_EQ(rect[1], 17.0f);
  EXPECT_EQ(rect[2], 113.0f);
  EXPECT_EQ(rect[3], 117.0f);
  EXPECT_EQ(text.GetLine(0)->m_vPosition[0], 13.0f);
  // Rows centred inside the block for alignments 2 and 4.
  CExtraDimTextString centred(s);
  ASSERT_EQ(Lay(centred, u"AAAA BB", 1, 2, 0, 0, 40, 100), 0);
  EXPECT_EQ(Text(centred, 0), u"AAAA\n BB");
}

// Rows narrower than a unit, or pages lower than a row, still give every page a row: the
// cutting always ends and nothing divides by zero. A rectangle of no height keeps the block.
TEST_F(ExtraDimText, LayoutAlwaysMovesOn) {
  const f32 thin[2] = {10.0f, 0.5f};
  CExtraDimTextString a(s);
  ASSERT_EQ(Lay(a, u"A B C D", 5, 0, 0, 0, 10, 1, thin), 0);
  EXPECT_EQ(a.m_nLineCount, 4u);
  CExtraDimTextString b(s);
  ASSERT_EQ(Lay(b, u"A B C D", 5, 0, 0, 0, 10, 5), 0);
  EXPECT_EQ(b.m_nLineCount, 4u);
  EXPECT_EQ(Text(b, 3), u"D");
  for (u32 mode : {1u, 5u}) {
    CExtraDimTextString flat(s);
    ASSERT_EQ(Lay(flat, u"A B C D", mode, 0, 0, 0, 10, 0), 0);
    ASSERT_EQ(flat.m_nLineCount, 1u);
    EXPECT_EQ(flat.GetLine(0)->m_fFactor, 1.0f);
  }
}

// A long text with centred rows in a narrow box: however much the rows grow, every character
// stays (the work buffer follows the text).
TEST_F(ExtraDimText, LongCentredTextKeepsEveryCharacter) {
  std::u16string words;
  for (u32 i = 0; i < 1500; ++i) words += i % 7 ? u"A " : u"AAAAAAAA ";
  CExtraDimTextString text(s);
  ASSERT_EQ(Lay(text, words, 1, 4, 0, 0, 80, 100000), 0);
  const std::u16string laid = Text(text, 0);
  EXPECT_EQ(std::count(laid.begin(), laid.end(), u'A'), std::count(words.begin(), words.end(), u'A'));
}

// Mode 1, three lines: the right arrow steps forward until the last line, the left one back;
// a click on a clickable line shows the next (the last wraps to the first).
TEST_F(ExtraDimText, ArrowsStepThroughTheLines) {
  CExtraDimTextString text(s);
  const f32 size[2] = {10, 20}, position[3] = {0, 0, 0}, rect[4] = {0, 0, 200, 100};
  for (u32 i = 0; i < 3; ++i) {
    ASSERT_EQ(text.AddLine(u"line", 0, i == 2 ? EXTRA_LINE_CLICKABLE : 0, 0, size, position, rect, 1.0f), 0);
  }
  text.m_nMode = EXTRA_MODE_ARROWS;
  text.m_pFont = &font;
  auto drawnButtons = [&]() {
    buttons.drawn.clear();
    text.Draw(0x80FFFFFF, nullptr, 1);
    std::vector<u32> entries;
    for (const auto& b : buttons.drawn) entries.push_back(b.entry);
    return entries;
  };
  EXPECT_EQ(drawnButtons(), std::vector<u32>({0}));
  // Right button centre: ((right - bw / 2 - bw), bh / 2 + bottom); alpha from the colour.
  EXPECT_EQ(buttons.drawn[0].x, 170.0f);
  EXPECT_EQ(buttons.drawn[0].y, 105.0f);
  EXPECT_EQ(buttons.drawn[0].alpha, 0x80u);
  EXPECT_TRUE(text.HasNavigation());
  EXPECT_EQ(text.OnClick(100, 50, 0), ERR_FAILED);  // the first line is not clickable
  EXPECT_EQ(text.OnClick(190, 100, 0), 0);
  EXPECT_EQ(text.m_nCurrent, 1u);
  EXPECT_EQ(drawnButtons(), std::vector<u32>({1, 0}));
  EXPECT_EQ(buttons.drawn[0].x, 30.0f);  // left: bw / 2 + left + bw
  EXPECT_EQ(text.OnClick(190, 100, 0), 0);
  EXPECT_EQ(text.m_nCurrent, 2u);
  EXPECT_EQ(drawnButtons(), std::vector<u32>({1}));
  EXPECT_EQ(text.OnHover(190, 100, 0), ERR_FAILED);  // no right arrow on the last line
  EXPECT_EQ(text.OnHover(10, 100, 0), 0);
  EXPECT_EQ(text.OnClick(100, 50, 0), 0);
  EXPECT_EQ(text.m_nCurrent, 0u);
  ASSERT_EQ(font.drawn.size(), 3u);
  EXPECT_EQ(font.drawn.back().colour, 0x80FFFFFFu);
  EXPECT_EQ(text.OnClick(10, 100, 0), ERR_FAILED);  // no left arrow on the first line
}

// What a click answers by mode: the arrow boxes (modes 0 and 5, the owner turns the page), a
// clickable line's value (mode 4); nothing on a text without lines.
TEST_F(ExtraDimText, ClicksByMode) {
  const f32 size[2] = {10, 20}, position[3] = {0, 0, 0}, top[4] = {0, 0, 200, 50}, low[4] = {0, 50, 200, 100};
  CExtraDimTextString empty(s);
  for (u32 mode : {0u, 1u, 4u, 5u}) {
    empty.m_nMode = mode;
    EXPECT_EQ(empty.OnClick(10, 50, 0), ERR_FAILED);
    EXPECT_EQ(empty.OnHover(10, 50, 0), ERR_FAILED);
  }
  for (u32 mode : {0u, 5u}) {
    CExtraDimTextString text(s);
    ASSERT_EQ(text.AddLine(u"a", 0, 0, 0, size, position, low, 1.0f), 0);
    text.m_nMode = mode;
    EXPECT_EQ(text.OnClick(10, 100, 0), 1);
    EXPECT_EQ(text.OnClick(190, 100, 0), 2);
    EXPECT_EQ(text.OnClick(100, 100, 0), ERR_FAILED);
    EXPECT_EQ(text.OnClick(10, 111, 0), ERR_FAILED);  // below the box
  }
  CExtraDimTextString all(s);
  ASSERT_EQ(all.AddLine(u"a", 0, 0, 7, size, position, top, 1.0f), 0);
  ASSERT_EQ(all.AddLine(u"b", 0, EXTRA_LINE_CLICKABLE | EXTRA_LINE_HOVER, 9, size, position, low, 1.0f), 0);
  all.m_nMode = EXTRA_MODE_ALL;
  EXPECT_EQ(all.OnClick(100, 25, 0), ERR_FAILED);
  EXPECT_EQ(all.OnClick(100, 75, 0), 9);
  EXPECT_EQ(all.OnClick(0, 75, 0), ERR_FAILED);  // edges are outside
  EXPECT_EQ(all.OnHover(100, 75, 0), 0);
  all.m_pFont = &font;
  all.Draw(0xFF000000, nullptr, 0);
  ASSERT_EQ(font.drawn.size(), 2u);
  EXPECT_EQ(font.drawn[0].flags, 0u);
  EXPECT_EQ(font.drawn[1].flags, TEXT_HOVER);
  EXPECT_TRUE(buttons.drawn.empty());
}

// The pointer over what reacts asks for the hand: an arrow box, the current line of several in
// mode 1, a hover line in modes 3 and 4. Elsewhere the cursor is left to the caller.
TEST_F(ExtraDimText, APointerOverWhatReactsAsksForTheHand) {
  auto* cursors = new CCursors(s);
  world.m_pCursors = cursors;
  FillCursorTable(cursors, {u"arrow", u"clickable"});
  const f32 size[2] = {10, 20}, position[3] = {0, 0, 0}, top[4] = {0, 0, 200, 50}, low[4] = {0, 50, 200, 100};
  const struct {
    const char* name;
    u32 mode, lines, flags;
    f32 x, y;
    i32 request;
  } cases[] = {
      {"mode 0, left arrow box", 0, 1, 0, 10, 100, 1},
      {"mode 5, right arrow box", 5, 1, 0, 190, 100, 1},
      {"mode 0, the line itself", 0, 1, 0, 100, 75, -1},
      {"mode 1, right arrow of the first of two", 1, 2, 0, 190, 100, 1},
      {"mode 1, the current line of two", 1, 2, 0, 100, 75, 1},
      {"mode 1, a single line", 1, 1, 0, 100, 75, -1},
      {"mode 3, a hover line", 3, 1, EXTRA_LINE_HOVER, 100, 75, 1},
      {"mode 3, a line without hover", 3, 1, 0, 100, 75, -1},
      {"mode 4, a hover line", 4, 1, EXTRA_LINE_HOVER, 100, 75, 1},
      {"mode 4, beside it", 4, 1, EXTRA_LINE_HOVER, 100, 25, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CExtraDimTextString text(s);
    for (u32 i = 0; i < c.lines; ++i) ASSERT_EQ(text.AddLine(u"a", 0, c.flags, 0, size, position, low, 1.0f), 0);
    if (c.mode == EXTRA_MODE_ALL) ASSERT_EQ(text.AddLine(u"b", 0, 0, 0, size, position, top, 1.0f), 0);
    text.m_nMode = c.mode;
    cursors->m_nRequested = -1;
    EXPECT_EQ(text.OnHover(c.x, c.y, 0), c.request == 1 ? 0 : ERR_FAILED);
    EXPECT_EQ(cursors->m_nRequested, c.request);
  }
  world.m_pCursors = nullptr;
  delete cursors;
}

// Navigation: none without lines (not even in the paged mode), nor for a single line shown.
TEST_F(ExtraDimText, NavigationNeedsMoreThanOneLine) {
  const f32 size[2] = {10, 20}, position[3] = {0, 0, 0}, rect[4] = {0, 0, 200, 100};
  CExtraDimTextString text(s);
  for (u32 mode : {0u, 1u, 5u}) {
    text.m_nMode = mode;
    EXPECT_FALSE(text.HasNavigation()) << mode;
    EXPECT_EQ(text.GetCurrentAlignment(), EXTRA_NO_ALIGNMENT);
  }
  ASSERT_EQ(text.AddLine(u"a", 3, 0, 0, size, position, rect, 1.0f), 0);
  text.m_nMode = 1;
  EXPECT_FALSE(text.HasNavigation());
  text.m_nMode = 5;
  EXPECT_TRUE(text.HasNavigation());
  ASSERT_EQ(text.AddLine(u"b", 4, 0, 0, size, position, rect, 1.0f), 0);
  text.m_nMode = 1;
  EXPECT_TRUE(text.HasNavigation());
  EXPECT_EQ(text.GetCurrentAlignment(), 3u);
  text.Release();
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(text.m_nMode, 1u);
}

// The number counts from the previous target to the new one over seconds x 30 frame units.
TEST_F(ExtraDimText, NumbersCountToTheirValue) {
  const f32 size[2] = {10, 20};
  struct Case {
    u32 from, to;
    i32 delta;
  } cases[] = {{2, 5, 3}, {5, 2, -3}, {0, 1000, 1000}};
  for (const Case& c : cases) {
    CExtraDimTextNumber number(s);
    f32 rect[4] = {0, 0, 100, 100};
    ASSERT_EQ(number.SetValue(c.from, 0.0f, 0, 0, 0, 1, &font, size, rect, &element, nullptr), 0);
    f32 again[4] = {0, 0, 100, 100};
    ASSERT_EQ(number.SetValue(c.to, 1.0f, 0, 0, 0, 1, &font, size, again, &element, nullptr), 0);
    EXPECT_EQ(number.m_nDelta, c.delta);
    EXPECT_EQ(Text(number, 0), std::u16string(u"") + (c.to == 5 ? u"5" : c.to == 2 ? u"2" : u"1000"));
    const i64 low = std::min(c.from, c.to), high = std::max(c.from, c.to);
    for (u32 frame = 0; frame < 31; ++frame) {
      number.Update();
      if (number.m_bDirty) {
        f32 box[4] = {0, 0, 100, 100};
        ASSERT_EQ(number.Refresh(0, 0, 0, 1, &font, size, box, &element, nullptr), 0);
      }
      EXPECT_GE(static_cast<i64>(number.m_nShown), low);
      EXPECT_LE(static_cast<i64>(number.m_nShown), high);
    }
    EXPECT_EQ(number.m_nShown, c.to);
    EXPECT_EQ(number.m_fRemaining, 0.0f);
    EXPECT_EQ(std::u16string(number.GetLine(0)->m_szText), std::u16string(Text(number, 0)));
  }
  // No time: laid out at once; the count changes nothing.
  CExtraDimTextNumber number(s);
  f32 rect[4] = {0, 0, 100, 100};
  ASSERT_EQ(number.SetValue(7, 0.0f, 0, 0, 0, 1, &font, size, rect, &element, nullptr), 0);
  number.Update();
  EXPECT_EQ(number.m_fRemaining, 0.0f);
  EXPECT_EQ(number.m_nShown, 0xFFFFFFFFu);
  EXPECT_EQ(number.m_bDirty, 0);
  EXPECT_EQ(Text(number, 0), u"7");
}

// Level ids and common ids select their part of the table; ids beyond it show the missing
// texts, laid out like any other.
TEST_F(ExtraDimText, StringsByIdAndTable) {
  auto* strings = new CStringsManager(s);
  world.m_pStringsManager = strings;
  ASSERT_EQ(strings->Load(), 0);
  for (const char16_t* t : {u"Menu", u"Game", u"OK"}) ASSERT_GE(strings->m_pStrings->Append(t, -1), 0);
  strings->m_nCommonsCount = 1;
  struct Case {
    u32 id;
    u8 commons;
    std::u16string text;
  } cases[] = {{0, 0, u"Menu"},
               {1, 0, u"Game"},
               {2, 0, u"MISSING STRING !!!"},
               {0, 1, u"OK"},
               {1, 1, u"MISSING COMMONS STRING !!!"},
               {EXTRA_NO_STRING, 0, u"MISSING STRING !!!"}};
  for (const Case& c : cases) {
    CExtraDimTextString text(s);
    f32 rect[4] = {0, 0, 1000, 100};
    const f32 size[2] = {10, 20};
    ASSERT_EQ(text.SetText(c.id, c.commons, 0, 0, 0, 4, &font, size, rect, &element, nullptr), 0);
    EXPECT_EQ(Text(text, 0), c.text);
    EXPECT_EQ(text.m_nStringId, c.id);
    EXPECT_EQ(text.m_bCommons, c.commons);
  }
  // Bands of the rectangle, stacked from the top.
  CExtraDimTextString lines(s);
  const ExtraDimTextEntry entries[] = {{0, 0, 0, 0.25f, 0, 1}, {0, 1, 0, 0.75f, EXTRA_LINE_CLICKABLE, 2}};
  const f32 rect[4] = {0, 0, 100, 100}, size[2] = {10, 20};
  ASSERT_EQ(lines.SetLines(entries, 2, 4, &font, size, rect, &element, nullptr), 0);
  ASSERT_EQ(lines.m_nLineCount, 2u);
  EXPECT_EQ(lines.GetLine(1)->m_rcRect[1], 25.0f);
  EXPECT_EQ(lines.GetLine(1)->m_rcRect[3], 100.0f);
  EXPECT_EQ(lines.OnClick(50, 50, 0), 2);
}

// The record keeps the lines, the mode, the string and the count's target; the line shown and
// the count in progress are not part of it.
TEST_F(ExtraDimText, TheRecordRoundTrips) {
  CExtraDimTextString paged(s);
  ASSERT_EQ(Lay(paged, u"A B C D E F G", 5, 3, 0, 0, 10, 60), 0);
  paged.m_nStringId = 12, paged.m_bCommons = 1;
  paged.m_nCurrent = 1;
  CExtraDimTextNumber counting(s);
  const f32 size[2] = {10, 20};
  f32 rect[4] = {0, 0, 100, 100};
  ASSERT_EQ(counting.SetValue(40, 1.0f, 1, 0, 0, 1, &font, size, rect, &element, nullptr), 0);
  counting.Update();

  auto saved = [](CExtraDimTextBase& text) {
    CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
    stream.Open();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(210000, nullptr);
    EXPECT_EQ(text.SaveToStream(&tree, chunk), 0);
    EXPECT_TRUE(tree.Write());
    const u8* block = stream.GetBlock() + UTILS_CHUNK_HEADER_SIZE;
    return std::vector<u8>(block, block + (stream.GetSize() - UTILS_CHUNK_HEADER_SIZE));
  };
  const std::vector<u8> pagedBytes = saved(paged), countingBytes = saved(counting);

  CExtraDimTextString pagedBack(s);
  ChunkFile pagedFile(210000, pagedBytes);
  ASSERT_EQ(pagedBack.LoadFromStream(pagedFile.chunk), 0);
  EXPECT_EQ(pagedBack.m_nMode, 5u);
  ASSERT_EQ(pagedBack.m_nLineCount, 3u);
  for (u32 i = 0; i < 3; ++i) {
    const ExtraDimTextLine *a = paged.GetLine(i), *b = pagedBack.GetLine(i);
    EXPECT_EQ(std::u16string(a->m_szText), std::u16string(b->m_szText));
    EXPECT_EQ(0, std::memcmp(a->m_vSize, b->m_vSize, sizeof(f32) * 10));
    EXPECT_EQ(a->m_nAlignment, b->m_nAlignment);
  }
  EXPECT_EQ(pagedBack.m_nCurrent, 0u);
  EXPECT_EQ(pagedBack.m_nStringId, 12u);
  EXPECT_EQ(pagedBack.m_bCommons, 1);
  EXPECT_EQ(saved(pagedBack), pagedBytes);

  CExtraDimTextNumber countingBack(s);
  ChunkFile countingFile(210000, countingBytes);
  ASSERT_EQ(countingBack.LoadFromStream(countingFile.chunk), 0);
  EXPECT_EQ(countingBack.m_nTarget, 40u);
  EXPECT_EQ(countingBack.m_fRemaining, 0.0f);
  EXPECT_EQ(Text(countingBack, 0), u"40");
  EXPECT_EQ(saved(countingBack), countingBytes);
}

// A damaged record is refused and leaves the text as it was: counts beyond the chunk are not
// allocated for.
TEST_F(ExtraDimText, DamagedRecordsChangeNothing) {
  CExtraDimTextString text(s);
  ASSERT_EQ(Lay(text, u"kept", 1, 0, 0, 0, 100, 100), 0);
  std::vector<u8> one;
  {
    CExtraDimTextString source(s);
    ASSERT_EQ(Lay(source, u"AB", 1, 0, 0, 0, 100, 100), 0);
    CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
    stream.Open();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(1, nullptr);
    ASSERT_EQ(source.SaveToStream(&tree, chunk), 0);
    ASSERT_TRUE(tree.Write());
    one.assign(stream.GetBlock() + UTILS_CHUNK_HEADER_SIZE, stream.GetBlock() + stream.GetSize());
  }
  std::vector<u8> manyLines = one;
  manyLines[4] = 0xFF, manyLines[5] = 0xFF, manyLines[6] = 0xFF, manyLines[7] = 0x0F;
  std::vector<u8> longString = one;
  longString[8] = 0xFF, longString[9] = 0xFF, longString[10] = 0x0F;
  std::vector<u8> shortRecord(one.begin(), one.end() - 3);
  std::vector<u8> wideFlags = one;
  const size_t flagsAt = one.size() - 5 - 8;  // before the value, the string id and the table
  wideFlags[flagsAt + 1] = 1;
  std::vector<u8> badTable = one;
  badTable.back() = 2;
  for (const auto& bytes : {manyLines, longString, shortRecord, wideFlags, badTable}) {
    ChunkFile file(1, bytes);
    EXPECT_EQ(text.LoadFromStream(file.chunk), ERR_FAILED);
  }
  ASSERT_EQ(text.m_nLineCount, 1u);
  EXPECT_EQ(Text(text, 0), u"kept");
  ChunkFile good(1, one);
  EXPECT_EQ(text.LoadFromStream(good.chunk), 0);
  EXPECT_EQ(Text(text, 0), u"AB");
}

}  // namespace
