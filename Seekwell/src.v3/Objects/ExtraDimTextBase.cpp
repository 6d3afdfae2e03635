// CExtraDimTextBase: layout, drawing, pointer handling and the stream record.
#include "Objects/ExtraDimTextBase.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "Managers/ExtraTextManager.h"
#include "Objects/Cursors.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

// Language rows whose texts have no break points between words (Japanese, Chinese, Korean,
// Thai): their rows break wherever the width ends.
bool WrapsAnywhere(u32 language) { return language == 5 || language == 6 || language == 7 || language == 12; }

// Bytes of the smallest line record: a null string record and thirteen words.
constexpr u32 kMinLineBytes = 4 + 13 * 4;
// The most a centred block may grow to, in characters, before its rows are left uncentred.
constexpr size_t kMaxCentredChars = 1u << 22;

// What the layout takes from the strings manager.
struct BreakRules {
  // The defaults here stand when RulesOf finds no strings manager, so a text can still be wrapped
  // without the tables.
  wchar lineBreak = u'|';  // the placeholder that stands for a line break in the tables
  wchar wordBreak = u' ';  // the break character of the wrap (0: break anywhere)
  wchar fill = u' ';       // what pads centred rows
  const wchar* noBreakAfter = nullptr;
  const wchar* noBreakBefore = nullptr;
};

// Answers the defaults unless the world is a CManagedWorld with a strings manager. The
// dynamic_cast on a null world gives null, so one test covers both cases.
BreakRules RulesOf(CSharedInfos* s) {
  BreakRules rules;
  auto* world = s ? dynamic_cast<CManagedWorld*>(s->m_pWorld) : nullptr;
  const CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  if (!strings) return rules;
  rules.lineBreak = strings->SymbolFor(u'|');
  rules.fill = strings->SymbolFor(u' ');
  // Needs rules.fill from the line before: a language that breaks at words uses the same symbol to
  // break rows and to pad them.
  rules.wordBreak = WrapsAnywhere(strings->m_nLanguage) ? 0 : rules.fill;
  rules.noBreakAfter = strings->m_szOpeningPunctuation;
  rules.noBreakBefore = strings->m_szClosingPunctuation;
  return rules;
}

// Counts breaks plus one: an empty text is one row, and "a\n" is two, the second of them empty.
// WrapBlock and Layout rely on this when they compare row counts.
u32 CountRows(const std::u16string& text) {
  u32 rows = 1;
  for (wchar c : text) rows += c == u'\n';
  return rows;
}

// The width handed to the wrap: whole units within its 16-bit range.
u16 WrapWidth(f32 width) {
  // The negated test also sends NaN to 0. The upper bound is tested before the cast, because
  // converting an out-of-range float to u16 is undefined; 319.8 becomes 319.
  if (!(width > 0.0f)) return 0;
  return width >= 65535.0f ? 65535 : static_cast<u16>(width);
}

// Wraps the text to the width at scale (sx, sy); rows centred when asked. The buffer grows as
// the text needs it: a wrap at most doubles the text, and the centring pads rows with fill
// characters as far as the widest row.
std::u16string WrapBlock(CLumenFont* font, const std::u16string& text, f32 sx, f32 sy, f32 width, bool centre,
                         const BreakRules& rules) {
  // The two extra units leave room for a terminator even when the text is empty: 5 characters get
  // a buffer of 12.
  std::u16string out(2 * text.size() + 2, u'\0');
  const u32 length = font->WrapText(sx, sy, text.c_str(), out.data(), static_cast<u32>(out.size()), WrapWidth(width),
                                    rules.wordBreak, rules.noBreakAfter, rules.noBreakBefore, 0);
  // Drops the unused tail of the buffer. A reported length that reaches the buffer's size is cut
  // to one unit less, so the result stays inside what was allocated.
  out.resize(length < out.size() ? length : out.size() - 1);
  if (!centre || out.empty()) return out;
  const u32 rows = CountRows(out);
  // Each failed try gives four times the room: a block of 100 characters tries 816, then 3264, and
  // so on up to the cap. A block above 524286 characters starts beyond the cap and is returned
  // uncentred.
  for (size_t capacity = 8 * out.size() + 16; capacity <= kMaxCentredChars; capacity *= 4) {
    // Every try starts from a fresh copy, because CenterLines works in place and a try that ran
    // short has already changed its buffer.
    std::u16string centred(out);
    centred.resize(capacity, u'\0');
    // A failure of the font is not fatal: the wrapped but uncentred block is still usable.
    if (font->CenterLines(centred.data(), static_cast<u32>(capacity), sx, sy, rules.fill, u'\n') < 0) return out;
    centred.resize(UtilsStrLenW(centred.c_str()));
    // A row dropped for want of room: more room.
    if (CountRows(centred) >= rows || (out.back() == u'\n' && CountRows(centred) + 1 >= rows)) return centred;
  }
  // No capacity up to the cap kept all the rows, so complete uncentred text is preferred to
  // centred text with rows lost.
  return out;
}

// The size starts at zero, so it is defined even if the font writes nothing into it.
vec3 Measure(CLumenFont* font, const std::u16string& text, f32 sx, f32 sy) {
  vec3 size{0.0f, 0.0f, 0.0f};
  font->MeasureText(&size, text.c_str(), sx, sy);
  return size;
}

}  // namespace

CExtraDimTextBase::CExtraDimTextBase(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CExtraDimTextBase::~CExtraDimTextBase() { CExtraDimTextBase::Release(); }

// Records the error and answers the same code, so that a failing allocation can be reported in a
// single return statement.
i32 CExtraDimTextBase::OutOfMemory() {
  if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
  return ERR_OUT_OF_MEMORY;
}

// Leaves m_pFont and the view alone, but puts the mode back to arrows. Code that wants another
// mode must therefore set it after this call, as TakeLines does.
i32 CExtraDimTextBase::Release() {
  for (u32 i = 0; i < m_nLineCount; ++i) {
    // The string goes before its record, which holds the pointer to it.
    UTILS_FREE(m_ppLines[i]->m_szText);
    UTILS_FREE(m_ppLines[i]);
  }
  UTILS_FREE(m_ppLines);
  m_ppLines = nullptr;
  m_nLineCount = 0;
  m_nCurrent = 0;
  m_nMode = EXTRA_MODE_ARROWS;
  return 0;
}

// Makes all three allocations before it touches the object, so a failure leaves the present lines,
// their count and their order as they were.
i32 CExtraDimTextBase::AddLine(const wchar* text, u32 alignment, u8 flags, u32 value, const f32* size,
                               const f32* position, const f32* rect, f32 factor) {
  const u32 length = text ? UtilsStrLenW(text) : 0;
  auto* line = static_cast<ExtraDimTextLine*>(UTILS_CALLOC(1, sizeof(ExtraDimTextLine)));
  if (!line) return OutOfMemory();
  line->m_szText = static_cast<wchar*>(UTILS_ALLOC((length + 1) * sizeof(wchar)));
  auto** lines = static_cast<ExtraDimTextLine**>(UTILS_ALLOC((m_nLineCount + 1) * sizeof(ExtraDimTextLine*)));
  if (!line->m_szText || !lines) {
    // Either of the two may be the one that failed; the other has to be given back together with
    // the record.
    UTILS_FREE(lines);
    UTILS_FREE(line->m_szText);
    UTILS_FREE(line);
    return OutOfMemory();
  }
  for (u32 i = 0; i < length; ++i) line->m_szText[i] = text[i];
  line->m_szText[length] = 0;
  // A null size means scale 1, since 0 would make the text vanish; a null position or rectangle
  // means zeros.
  for (u32 i = 0; i < 2; ++i) line->m_vSize[i] = size ? size[i] : 1.0f;
  for (u32 i = 0; i < 3; ++i) line->m_vPosition[i] = position ? position[i] : 0.0f;
  for (u32 i = 0; i < 4; ++i) line->m_rcRect[i] = rect ? rect[i] : 0.0f;
  line->m_fFactor = factor;
  line->m_nAlignment = alignment;
  line->m_nFlags = flags;
  line->m_nValue = value;
  // Only the pointers move to the longer array. The records keep their addresses, so a pointer
  // from GetLine outlives further calls of AddLine, until the lines are released.
  for (u32 i = 0; i < m_nLineCount; ++i) lines[i] = m_ppLines[i];
  lines[m_nLineCount] = line;
  UTILS_FREE(m_ppLines);
  m_ppLines = lines;
  ++m_nLineCount;
  return 0;
}

// ---- Layout ----

void CExtraDimTextBase::SetView(const f32* view) {
  // A view that is not a plain, finite scale and move is no view.
  m_bView = view && std::isfinite(view[0]) && std::isfinite(view[5]) && std::isfinite(view[12]) &&
            std::isfinite(view[13]) && view[0] > 0.0f && view[5] > 0.0f;
  // The old numbers stay in m_vView, but ScreenX and ScreenY don't read them while m_bView is
  // false.
  if (!m_bView) return;
  // Elements 0 and 5 are the diagonal's scales; 12 and 13 are the translation in the last row.
  m_vView[0] = view[0], m_vView[1] = view[5], m_vView[2] = view[12], m_vView[3] = view[13];
}

// The view replaces the world's scale and is not combined with it. With scale 2 and translation
// 10, x = 50 comes to 110. With neither a view nor the extended infos, x passes unchanged.
f32 CExtraDimTextBase::ScreenX(f32 x) const {
  if (m_bView) return x * m_vView[0] + m_vView[2];
  const CSharedInfosEx* ex = m_pSharedInfos ? m_pSharedInfos->m_pSharedInfosEx : nullptr;
  return ex ? x * ex->m_fScaleX : x;
}

f32 CExtraDimTextBase::ScreenY(f32 y) const {
  if (m_bView) return y * m_vView[1] + m_vView[3];
  const CSharedInfosEx* ex = m_pSharedInfos ? m_pSharedInfos->m_pSharedInfosEx : nullptr;
  return ex ? y * ex->m_fScaleY : y;
}

// Appends to the lines already there, so a caller that wants to replace the text must release it
// first. The mode and the font are stored before the arguments are checked, and so change even
// when the answer is ERR_FAILED.
i32 CExtraDimTextBase::Layout(const wchar* text, u32 alignment, u32 flags, u32 value, u32 mode, CLumenFont* font,
                              const f32* size, f32* rect, const ElementInfo* element, f32* extent) {
  m_nMode = mode;
  m_pFont = font;
  CSharedInfos* s = m_pSharedInfos;
  const CSharedInfosEx* ex = s ? s->m_pSharedInfosEx : nullptr;
  if (!font || !ex || !size || !rect) return ERR_FAILED;
  const BreakRules rules = RulesOf(s);
  std::u16string source = text ? text : u"";
  // Done before wrapping, so that the wrap and the row counts see real breaks: with '|' as the
  // symbol, "a|b" is two rows.
  for (wchar& c : source) {
    if (c == rules.lineBreak) c = u'\n';
  }
  // Shifts both edges of an axis by screen minus design, which keeps the size: design 100 and
  // screen 80 move the rectangle 20 to the left. The caller's array is changed, so passing it
  // again with the same element shifts it twice.
  if (element) {
    rect[0] -= element->m_vFitDesign[0] - element->m_vFitScreen[0];
    rect[2] -= element->m_vFitDesign[0] - element->m_vFitScreen[0];
    rect[1] -= element->m_vFitDesign[1] - element->m_vFitScreen[1];
    rect[3] -= element->m_vFitDesign[1] - element->m_vFitScreen[1];
  }
  const f32 x0 = ScreenX(rect[0]), y0 = ScreenY(rect[1]);
  // Taken as the difference of two converted edges, so the translation of a view cancels out and
  // just its scale is left.
  const f32 width = ScreenX(rect[2]) - x0, height = ScreenY(rect[3]) - y0;
  const f32 sx = ex->m_fTextScale * size[0], sy = ex->m_fTextScale * size[1];
  const bool centreRows = alignment == 2 || alignment == 4;
  // The smallest positive float, not zero: the extent stays above zero even for an empty text.
  f32 widest = FLT_MIN, tallest = FLT_MIN;

  // Places a block of measured size and appends it.
  auto place = [&](const std::u16string& block, const vec3& measured, f32 factor) {
    // The block starts at the left top corner, and the alignment adds part of the free space. In a
    // width of 300, a block 100 wide moves by 200 for code 5 and by 100 for codes 1, 3 and 4.
    f32 position[3] = {x0, y0, 0.0f};
    if (alignment == 5) position[0] += width - measured.x;
    if (alignment == 1 || alignment == 3 || alignment == 4) position[0] += (width - measured.x) * 0.5f;
    if (alignment == 3 || alignment == 4) position[1] += (height - measured.y) * 0.5f;
    if (measured.x > widest) widest = measured.x;
    if (measured.y > tallest) tallest = measured.y;
    // The position is stored in screen units, but rect stays in design units, because the pointer
    // tests compare against it.
    const i32 added = AddLine(block.c_str(), alignment, static_cast<u8>(flags), value, size, position, rect, factor);
    return added == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : added < 0 ? ERR_FAILED : 0;
  };

  std::u16string block = WrapBlock(font, source, sx, sy, width, centreRows, rules);
  const vec3 measured = Measure(font, block, sx, sy);
  i32 result = 0;
  // A height of zero or less can't be paged or divided into a useful factor, so such a block is
  // placed as it is.
  if (measured.y > height && mode != EXTRA_MODE_PLAIN && height > 0.0f) {
    if (mode == EXTRA_MODE_PAGES) {
      // Whole rows per page, at least one, so that every page takes a row and the cutting ends.
      const f32 rowHeight = std::trunc(sy);
      // A row is taken as the whole part of the vertical scale: height 100 and sy 24.6 give 100 /
      // 24, so 4 rows per page. When sy is below 1, the height itself stands in as the row count
      // and no division takes place.
      const f32 rows = rowHeight >= 1.0f ? std::trunc(height) / rowHeight : std::trunc(height);
      const u32 rowsPerPage = rows >= 1.0f ? (rows < 4294967295.0f ? static_cast<u32>(rows) : 0xFFFFFFFFu) : 1;
      // A block can measure too tall and still have few enough rows; it then falls through and is
      // placed whole.
      if (CountRows(block) > rowsPerPage) {
        size_t start = 0;
        // The test admits start equal to the size, so a break at the very end still yields a last,
        // empty page. With 2 rows per page, "a\nb\nc" becomes "a\nb" and "c"; the break between
        // two pages belongs to neither.
        while (start <= block.size() && result == 0) {
          size_t end = start;
          for (u32 breaks = 0; end < block.size(); ++end) {
            if (block[end] == u'\n' && ++breaks == rowsPerPage) break;
          }
          const std::u16string page = block.substr(start, end - start);
          result = place(page, Measure(font, page, sx, sy), 1.0f);
          // Leaves before start is moved past the end, where substr would throw.
          if (end >= block.size()) break;
          start = end + 1;
        }
        if (extent) extent[0] = widest, extent[1] = tallest, extent[2] = 0.0f;
        return result;
      }
    } else {
      // Shrunk until it fits: wrapped again at the smaller scale.
      const f32 factor = height / measured.y;
      // Height 50 for a block of 100 gives factor 0.5. At that scale more characters fit in a row,
      // so the new block may have fewer rows and end up shorter than the rectangle; no second
      // correction follows.
      block = WrapBlock(font, source, sx * factor, sy * factor, width, centreRows, rules);
      result = place(block, Measure(font, block, sx * factor, sy * factor), factor);
      if (extent) extent[0] = widest, extent[1] = tallest, extent[2] = 0.0f;
      return result;
    }
  }
  result = place(block, measured, 1.0f);
  if (extent) extent[0] = widest, extent[1] = tallest, extent[2] = 0.0f;
  return result;
}

// ---- Drawing ----

void CExtraDimTextBase::DrawLine(const ExtraDimTextLine* line, u32 colour, const f32* offset) {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!m_pFont || !ex) return;
  const f32 point[3] = {m_pSharedInfos->m_fMouseX, m_pSharedInfos->m_fMouseY, 0.0f};
  // The stored size is the caller's, without the shrink, so the factor must be applied here for
  // the drawn text to match what Layout measured.
  const f32 scale = ex->m_fTextScale * line->m_fFactor;
  vec3 end;
  m_pFont->DrawText(&end, line->m_szText, line->m_vPosition[0] + (offset ? offset[0] : 0.0f),
                    line->m_vPosition[1] + (offset ? offset[1] : 0.0f), line->m_vPosition[2] + (offset ? offset[2] : 0.0f),
                    (line->m_nFlags & EXTRA_LINE_HOVER) ? TEXT_HOVER : 0, colour, scale * line->m_vSize[0],
                    scale * line->m_vSize[1], point, nullptr, 0);
}

// Picks the button numbers first, with -1 for no button. Modes other than arrows and pages leave
// both at -1 and draw nothing.
void CExtraDimTextBase::DrawArrows(const ExtraDimTextLine* line, u32 alpha, u32 buttonFlag) {
  CExtraTextManager* buttons = WorldExtraTextManager(m_pSharedInfos);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!buttons || !ex) return;
  i32 left = -1, right = -1;
  if (m_nMode == EXTRA_MODE_PAGES) {
    left = 2, right = 3;
  } else if (m_nMode == EXTRA_MODE_ARROWS && m_nLineCount >= 2) {
    // Of three lines, the first shows just the right arrow, the second both and the third just the
    // left.
    if (m_nCurrent != 0) left = 1;
    if (m_nCurrent + 1 != m_nLineCount) right = 0;
  }
  const f32 bw = buttons->m_fButtonWidth, bh = buttons->m_fButtonHeight;
  const f32* r = line->m_rcRect;
  // Positions are worked out in design units and converted last: a bottom edge of 200 and a button
  // height of 40 give 220, half a button below the rectangle.
  const f32 y = ScreenY(bh * 0.5f + r[3]);
  if (left >= 0) {
    const f32 at[3] = {ScreenX(bw * 0.5f + r[0] + bw), y, 0.0f};
    buttons->DrawButton(static_cast<u32>(left), at, alpha, buttonFlag != 0);
  }
  if (right >= 0) {
    const f32 at[3] = {ScreenX(r[2] - bw * 0.5f - bw), y, 0.0f};
    buttons->DrawButton(static_cast<u32>(right), at, alpha, buttonFlag != 0);
  }
}

void CExtraDimTextBase::Draw(u32 colour, const f32* offset, u32 buttonFlag) {
  if (!m_nLineCount) return;
  if (m_nMode == EXTRA_MODE_ALL) {
    for (u32 i = 0; i < m_nLineCount; ++i) DrawLine(m_ppLines[i], colour, offset);
    return;
  }
  // An index past the end shows the first line without being corrected here; OnClick and OnHover
  // do reset it.
  const ExtraDimTextLine* line = m_ppLines[m_nCurrent < m_nLineCount ? m_nCurrent : 0];
  // The arrows go first, so the text lies over them. Their alpha is the top byte of the colour:
  // 0x80FFFFFF gives 0x80.
  DrawArrows(line, colour >> 24, buttonFlag);
  DrawLine(line, colour, offset);
}

// ---- Pointer ----

namespace {
// The comparisons are strict, so a point on an edge is outside and an empty rectangle contains
// nothing. The point must be in the design units of m_rcRect.
bool InRect(const ExtraDimTextLine* line, f32 x, f32 y) {
  const f32* r = line->m_rcRect;
  return r[0] < x && x < r[2] && r[1] < y && y < r[3];
}
}  // namespace

// The box is two button widths wide and reaches one button height above and below the bottom edge.
// With left 100, bottom 200 and a button of 30 x 40 it spans x 100 to 160 and y 160 to 240.
// Without the manager it is empty and takes no click.
bool CExtraDimTextBase::InLeftBox(const ExtraDimTextLine* line, f32 x, f32 y) const {
  CExtraTextManager* buttons = WorldExtraTextManager(m_pSharedInfos);
  const f32 bw = buttons ? buttons->m_fButtonWidth : 0.0f, bh = buttons ? buttons->m_fButtonHeight : 0.0f;
  const f32* r = line->m_rcRect;
  return r[0] < x && x < r[0] + 2.0f * bw && r[3] - bh < y && y < r[3] + bh;
}

bool CExtraDimTextBase::InRightBox(const ExtraDimTextLine* line, f32 x, f32 y) const {
  CExtraTextManager* buttons = WorldExtraTextManager(m_pSharedInfos);
  const f32 bw = buttons ? buttons->m_fButtonWidth : 0.0f, bh = buttons ? buttons->m_fButtonHeight : 0.0f;
  const f32* r = line->m_rcRect;
  return r[2] - 2.0f * bw < x && x < r[2] && r[3] - bh < y && y < r[3] + bh;
}

i32 CExtraDimTextBase::OnClick(f32 x, f32 y, u32 flags) {
  (void)flags;
  if (!m_nLineCount) return ERR_FAILED;
  if (m_nMode == EXTRA_MODE_ALL) {
    // Where blocks overlap, the one added first takes the click.
    for (u32 i = 0; i < m_nLineCount; ++i) {
      if ((m_ppLines[i]->m_nFlags & EXTRA_LINE_CLICKABLE) && InRect(m_ppLines[i], x, y))
        return static_cast<i32>(m_ppLines[i]->m_nValue);
    }
    return ERR_FAILED;
  }
  if (m_nCurrent >= m_nLineCount) m_nCurrent = 0;
  const ExtraDimTextLine* line = m_ppLines[m_nCurrent];
  // These modes report the side and leave m_nCurrent alone.
  if (m_nMode == EXTRA_MODE_PLAIN || m_nMode == EXTRA_MODE_PAGES) {
    if (InLeftBox(line, x, y)) return 1;
    if (InRightBox(line, x, y)) return 2;
    return ERR_FAILED;
  }
  const bool last = m_nCurrent + 1 == m_nLineCount;
  // The arrow boxes are tested before the block, because their upper halves lie inside its
  // rectangle; the other way round, a click on the left arrow could step forward.
  if (!last && InRightBox(line, x, y)) {
    m_nCurrent = (m_nCurrent + 1) % m_nLineCount;
    return 0;
  }
  if (m_nCurrent != 0 && InLeftBox(line, x, y)) {
    m_nCurrent = (m_nCurrent - 1) % m_nLineCount;
    return 0;
  }
  if ((line->m_nFlags & EXTRA_LINE_CLICKABLE) && InRect(line, x, y)) {
    // Unlike the arrows, a click on the block wraps round: from the last of three lines, (2 + 1) %
    // 3 goes back to the first. A single line stays at 0 and still answers 0.
    m_nCurrent = (m_nCurrent + 1) % m_nLineCount;
    return 0;
  }
  return ERR_FAILED;
}

i32 CExtraDimTextBase::OnHover(f32 x, f32 y, u32 flags) {
  (void)flags;
  if (!m_nLineCount) return ERR_FAILED;
  bool target = false;
  if (m_nMode == EXTRA_MODE_ALL) {
    for (u32 i = 0; i < m_nLineCount && !target; ++i) {
      target = (m_ppLines[i]->m_nFlags & EXTRA_LINE_HOVER) && InRect(m_ppLines[i], x, y);
    }
  } else {
    if (m_nCurrent >= m_nLineCount) m_nCurrent = 0;
    const ExtraDimTextLine* line = m_ppLines[m_nCurrent];
    if (m_nMode == EXTRA_MODE_PLAIN || m_nMode == EXTRA_MODE_PAGES) {
      target = InLeftBox(line, x, y) || InRightBox(line, x, y);
    } else {
      // The same conditions as in OnClick, so the cursor changes over an arrow box just when a
      // click there would step.
      target = (m_nCurrent + 1 != m_nLineCount && InRightBox(line, x, y)) || (m_nCurrent != 0 && InLeftBox(line, x, y));
      // With several lines in arrow mode the whole rectangle counts, whatever the line's flags.
      if (!target && m_nMode == EXTRA_MODE_ARROWS && m_nLineCount >= 2) target = InRect(line, x, y);
      if (!target && m_nMode == 3) target = (line->m_nFlags & EXTRA_LINE_HOVER) && InRect(line, x, y);
    }
  }
  if (!target) return ERR_FAILED;
  // Without cursors the answer is still 0: it tells that something was hit, not that the cursor
  // changed.
  if (CCursors* cursors = WorldCursors(m_pSharedInfos)) cursors->SetCursor(u"clickable");
  return 0;
}

bool CExtraDimTextBase::HasNavigation() const {
  // A text without lines has nothing to step through (its "last line" would be line -1).
  if (m_nLineCount == 0) return false;
  if (m_nMode == EXTRA_MODE_PAGES) return true;
  // False just for a single line with index 0.
  return !(m_nCurrent == 0 && m_nCurrent + 1 == m_nLineCount);
}

u32 CExtraDimTextBase::GetCurrentAlignment() const {
  if (!m_ppLines || !m_nLineCount) return EXTRA_NO_ALIGNMENT;
  return m_ppLines[m_nCurrent < m_nLineCount ? m_nCurrent : 0]->m_nAlignment;
}

// ---- Stream record ----

namespace {
// Bytes are written lowest first by shifting, so the record doesn't depend on the byte order of
// the machine.
bool WriteU32(CUtilsStreamChunk* chunk, u32 value) {
  u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                 static_cast<u8>(value >> 24)};
  return chunk->Write(bytes, 1, 4);
}
bool WriteF32(CUtilsStreamChunk* chunk, f32 value) {
  u32 bits;
  static_assert(sizeof(bits) == sizeof(value));
  // Copies the bits unchanged, so a float comes back from ReadF32 exactly as it was.
  __builtin_memcpy(&bits, &value, 4);
  return WriteU32(chunk, bits);
}
bool ReadU32(CUtilsStreamChunk* chunk, u32* value) {
  u8 bytes[4];
  if (!chunk->Read(bytes, 1, 4)) return false;
  *value = UtilsReadU32(bytes);
  return true;
}
bool ReadF32(CUtilsStreamChunk* chunk, f32* value) {
  u32 bits;
  if (!ReadU32(chunk, &bits)) return false;
  __builtin_memcpy(value, &bits, 4);
  return true;
}
}  // namespace

// The order of the fields must stay the same as in ReadLines, and kMinLineBytes must follow any
// change to it. A failure midway leaves the part already written in the chunk.
i32 CExtraDimTextBase::WriteLines(CUtilsStreamChunk* chunk) {
  if (!chunk || !WriteU32(chunk, m_nMode) || !WriteU32(chunk, m_nLineCount)) return ERR_FAILED;
  for (u32 i = 0; i < m_nLineCount; ++i) {
    const ExtraDimTextLine* line = m_ppLines[i];
    bool ok = chunk->WriteStringW(line->m_szText, true);
    for (f32 v : {line->m_vSize[0], line->m_vSize[1], line->m_vPosition[0], line->m_vPosition[1],
                  line->m_vPosition[2], line->m_rcRect[0], line->m_rcRect[1], line->m_rcRect[2], line->m_rcRect[3],
                  line->m_fFactor})
      ok = ok && WriteF32(chunk, v);
    ok = ok && WriteU32(chunk, line->m_nAlignment) && WriteU32(chunk, line->m_nFlags) && WriteU32(chunk, line->m_nValue);
    if (!ok) return ERR_FAILED;
  }
  return 0;
}

i32 CExtraDimTextBase::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  return WriteLines(chunk);
}

// A line needs at least 56 bytes, so a count of 10 is refused in a chunk below 560. On failure
// `into` may hold some lines; LoadFromStream passes a temporary whose destructor frees them.
i32 CExtraDimTextBase::ReadLines(CUtilsStreamChunk* chunk, CExtraDimTextBase* into) {
  u32 mode = 0, count = 0;
  if (!chunk || !ReadU32(chunk, &mode) || !ReadU32(chunk, &count)) return ERR_FAILED;
  // Every line takes at least its smallest record: a count the chunk cannot hold is damage.
  if (static_cast<u64>(count) * kMinLineBytes > chunk->GetDataLength()) return ERR_FAILED;
  for (u32 i = 0; i < count; ++i) {
    wchar* text = nullptr;
    if (!chunk->ReadStringW(&text, true)) return ERR_FAILED;
    f32 values[10];
    u32 words[3];
    bool ok = true;
    for (f32& v : values) ok = ok && ReadF32(chunk, &v);
    for (u32& w : words) ok = ok && ReadU32(chunk, &w);
    // Only the low byte of the flags is ever set.
    ok = ok && words[1] <= 0xFF;
    // The ten floats lie in stream order: 0 and 1 size, 2 to 4 position, 5 to 8 rectangle, 9
    // factor.
    const i32 added = ok ? into->AddLine(text ? text : u"", words[0], static_cast<u8>(words[1]), words[2], values,
                                         values + 2, values + 5, values[9])
                         : ERR_FAILED;
    // AddLine has made its own copy, so the string is freed here on success and failure alike,
    // before the early return.
    UTILS_FREE(text);
    if (added < 0) return added;
  }
  into->m_nMode = mode;
  return 0;
}

void CExtraDimTextBase::TakeLines(CExtraDimTextBase* from) {
  // Named with its class so that a derived Release doesn't run and reset more than the lines. It
  // also sets the current line to 0.
  CExtraDimTextBase::Release();
  m_nMode = from->m_nMode;
  m_ppLines = from->m_ppLines;
  m_nLineCount = from->m_nLineCount;
  // The source must forget the array, or its destructor would free the lines that now belong to
  // this text.
  from->m_ppLines = nullptr;
  from->m_nLineCount = 0;
}

// Reads into a temporary, so a failed load leaves this text untouched. The font is not set by
// loading: DrawLine draws nothing until Layout has supplied one.
i32 CExtraDimTextBase::LoadFromStream(CUtilsStreamChunk* chunk) {
  CExtraDimTextBase loaded(m_pSharedInfos);
  const i32 read = ReadLines(chunk, &loaded);
  if (read < 0) return read;
  TakeLines(&loaded);
  return 0;
}
