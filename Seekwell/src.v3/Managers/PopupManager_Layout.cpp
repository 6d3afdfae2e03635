// CPopupManager: the markup of popup texts, the cutting of sections into pages, the reveal, the
// message and narrator layouts, and the drawing of the popups.
//
// Markup: '#' separates sections; a section may open with a tag block "\tag,tag\" whose tags
// "L=group" (show a label group) and "A=..." (ignored) are compared in displayed codes; '|' is a
// line break (taken in as a line feed); a text that begins with "\narrator\" is a narrator line.
#include <cmath>
#include <cstring>

#include "Interfaces/ObjectsInterfacePopups.h"
#include "Managers/Groups.h"
#include "Managers/PopupManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr wchar kLineFeed = 10;
constexpr wchar kSpace = 32;
// Characters a tag value holds at most (the world's shared text buffer less its terminator).
constexpr u32 kTagValueMax = 4095;
// DrawText flags: centred on the point both ways; the same with a shadow.
constexpr u32 kPopupCentred = TEXT_CENTER_X | TEXT_CENTER_Y;
constexpr u32 kCentredShadow = TEXT_SHADOW | TEXT_CENTER_X | TEXT_CENTER_Y;

struct Box {
  f32 left, top, right, bottom;
  f32 Width() const { return right - left; }
  f32 Height() const { return bottom - top; }
};

f32 FitScale(f32 scale) { return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f; }

// The item's box on the screen: its text rectangle (or hit rectangle) row, else its own
// rectangle, moved by its fit displacement and brought to the screen as the item itself is
// drawn, through its view matrix. (The screen fit of each axis would part the text from its
// panel on a window of another shape than the design's: the interface is drawn at one scale
// for both axes.) messageRule moves items of kinds 7 and 21 up by the fit's bottom offset.
Box ElementBox(CObjectsBase* object, u32 item, bool hitRect, bool messageRule) {
  const ElementInfo* e = object->GetElement(item);
  const i32 row = hitRect ? e->m_nHitRect : e->m_nTextBox;
  f32 r[4] = {e->m_rcDesign[0], e->m_rcDesign[1], e->m_rcDesign[2], e->m_rcDesign[3]};
  if (row >= 0 && static_cast<u32>(row) < object->m_nRectCount && object->m_pRects) {
    const HitRect& rect = object->m_pRects[row];
    r[0] = rect.m_fLeft, r[1] = rect.m_fTop, r[2] = rect.m_fRight, r[3] = rect.m_fBottom;
  }
  const CSharedInfosEx* ex = object->m_pSharedInfos->m_pSharedInfosEx;
  const f32* view = object->GetElementViewMatrix(item);
  const f32 sx = FitScale(view[0]), sy = FitScale(view[5]);
  const f32 dx = e->m_vFitScreen[0] - e->m_vFitDesign[0], dy = e->m_vFitScreen[1] - e->m_vFitDesign[1];
  Box box{(r[0] + dx) * sx + view[12], (r[1] + dy) * sy + view[13], (r[2] + dx) * sx + view[12],
          (r[3] + dy) * sy + view[13]};
  if (messageRule && ex && (e->m_nKind == 7 || e->m_nKind == 21)) {
    box.top -= ex->m_vOverflow[1] * FitScale(ex->m_fScaleY);
    box.bottom -= ex->m_vOverflow[1] * FitScale(ex->m_fScaleY);
  }
  return box;
}

// The offset of a text of size (w, h) in a box of size (W, H) for an alignment code.
void AlignOffset(u32 align, f32 W, f32 H, f32 w, f32 h, f32* offset) {
  offset[0] = offset[1] = offset[2] = 0.0f;
  if (align >= 1 && align <= 4) offset[0] = W / 2 - w / 2;
  if (align == 3 || align == 4) offset[1] = H / 2 - h / 2;
  if (align == 5) offset[0] = W - w;
}

// A whole non-negative value below 2^16 (the width WrapText takes), 0 for anything else.
u16 ToU16(f32 value) { return std::isfinite(value) && value > 0.0f ? static_cast<u16>(value < 65535.0f ? value : 65535.0f) : 0; }
u32 ToU32(f32 value) { return std::isfinite(value) && value > 0.0f ? static_cast<u32>(value < 4.0e9f ? value : 4.0e9f) : 0; }

u32 Length(const wchar* text) { return static_cast<u32>(std::char_traits<wchar>::length(text)); }

wchar* Copy(const std::u16string& text) {
  auto* copy = static_cast<wchar*>(UTILS_ALLOC((text.size() + 1) * sizeof(wchar)));
  if (copy) std::char_traits<wchar>::copy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Pads the lines of text so that they look centred (the font's CenterLines, which takes at most
// 4094 characters: a longer text stays as it is).
void CentreLines(CLumenFont* font, std::u16string* text, f32 w, f32 h, wchar space) {
  std::vector<wchar> buffer(text->size() * 8 + 2, 0);
  std::char_traits<wchar>::copy(buffer.data(), text->c_str(), text->size() + 1);
  if (font->CenterLines(buffer.data(), static_cast<u32>(buffer.size()), w, h, space, kLineFeed) >= 0)
    text->assign(buffer.data());
}

// For each line feed of the wrapped text, the position in the source right after it: WrapText
// turns a space at a break into a line feed and inserts one in front of a character that does
// not fit.
std::vector<size_t> LineEnds(const std::u16string& wrapped, const std::u16string& source, wchar space) {
  std::vector<size_t> ends;
  size_t j = 0;
  for (size_t d = 0; d < wrapped.size(); ++d) {
    const wchar c = wrapped[d];
    if (c != kLineFeed) {
      if (j < source.size()) ++j;
      continue;
    }
    const wchar s = j < source.size() ? source[j] : 0;
    const bool consumed = s == kLineFeed || (s == space && !(d + 1 < wrapped.size() && wrapped[d + 1] == space));
    if (consumed) ++j;
    ends.push_back(j);
  }
  return ends;
}

}  // namespace

void PopupElementBox(CObjectsBase* object, u32 item, f32 box[4]) {
  const Box b = ElementBox(object, item, true, true);
  box[0] = b.left, box[1] = b.top, box[2] = b.right, box[3] = b.bottom;
}

std::vector<std::u16string> PopupPaginate(const PopupPageBox& box, const std::u16string& prefix, const wchar* text) {
  std::vector<std::u16string> pages;
  const std::u16string all = text ? text : u"";
  // Lines per page: at least one, also for a box lower than a line or a line height below 1.
  const u16 lineHeight = static_cast<u16>(ToU32(box.charHeight) > 0xFFFF ? 0xFFFF : ToU32(box.charHeight));
  const u16 height = static_cast<u16>(box.maxHeight > 0xFFFF ? 0xFFFF : box.maxHeight);
  u32 linesPerPage = lineHeight ? height / lineHeight : height;
  if (linesPerPage == 0) linesPerPage = 1;
  size_t p = 0;
  for (;;) {
    const std::u16string source = prefix + all.substr(p);
    std::u16string wrapped;
    if (box.font) {
      std::vector<wchar> buffer(source.size() * 2 + 2, 0);
      box.font->WrapText(box.charWidth, box.charHeight, source.c_str(), buffer.data(), static_cast<u32>(buffer.size()),
                         box.maxWidth, box.space, box.noBreakAfter, box.noBreakBefore, 0);
      wrapped.assign(buffer.data());
    } else {
      wrapped = source;
    }
    const std::vector<size_t> ends = LineEnds(wrapped, source, box.space);
    size_t next = all.size();
    if (ends.size() + 1 > linesPerPage) {
      // The page ends at its last line's line feed; a page whose lines are all prefix takes
      // lines until one brings text, so every page moves on.
      size_t k = linesPerPage - 1;
      while (k < ends.size() && ends[k] <= prefix.size()) ++k;
      if (k < ends.size()) {
        size_t cut = 0;
        for (size_t d = 0, seen = 0; d < wrapped.size(); ++d) {
          if (wrapped[d] == kLineFeed && seen++ == k) {
            cut = d;
            break;
          }
        }
        wrapped.resize(cut);
        next = p + (ends[k] - prefix.size());
      }
    }
    if (box.centreLines && box.font) CentreLines(box.font, &wrapped, box.charWidth, box.charHeight, box.space);
    pages.push_back(std::move(wrapped));
    if (next >= all.size()) break;
    p = next;
  }
  return pages;
}

// ---- Sections and pages --------------------------------------------------------------------------

void CPopupManager::RestoreSectionEnd() {
  if (m_pSectionEnd && *m_pSectionEnd == 0) *m_pSectionEnd = m_cSectionEnd;
}

void CPopupManager::RestoreReveal() {
  if (m_pReveal) *m_pReveal = m_cReveal;
}

void CPopupManager::StartReveal(u32 shown) {
  m_pReveal = nullptr;
  if (m_nLabelGroup == -1 || !m_szPage) return;
  const u32 length = Length(m_szPage);
  // shown: 0 all hidden, 1 the first character, anything else the whole page.
  const u32 at = shown == 0 ? 0 : shown == 1 ? (length ? 1 : 0) : length;
  m_pReveal = m_szPage + at;
  m_cReveal = *m_pReveal;
  *m_pReveal = 0;
  m_fRevealClock = 0.0f;
}

void CPopupManager::UpdatePreviousButton() {
  CObjectsInterfacePopups* popups = PopupsObject();
  if (!popups || popups->m_nPrevButton >= popups->m_nElementCount || !popups->m_pElements) return;
  ElementInfo* button = popups->GetElement(popups->m_nPrevButton);
  if (m_pSection == m_szText && m_nPage == 0) {
    button->m_fAlpha = 0.0f;
    button->m_nState |= ITEM_HIDDEN | ITEM_CONSUMED;
  } else {
    button->m_fAlpha = 1.0f;
    button->m_nState &= ~(ITEM_HIDDEN | ITEM_DRAGGABLE | ITEM_DRAG_AND_DROP | ITEM_ROTATABLE | ITEM_CONSUMED);
    button->m_nState |= ITEM_CLICKABLE;
  }
}

bool CPopupManager::NextPage(wchar* after, bool keep) {
  if (!m_szText) return true;
  if (m_pReveal && !keep) {
    RestoreReveal();
    m_pReveal = nullptr;
    StartLabelAnimations(0);
    return false;
  }
  if (m_nPage + 1 < m_nPageCount) {
    RestoreReveal();
    m_pReveal = nullptr;
    ++m_nPage;
    RestoreSectionEnd();
    UTILS_FREE(m_szPage);
    m_szPage = Copy(m_ppPages[m_nPage]);
    StartReveal(0);
    UpdatePreviousButton();
    return false;
  }
  return LayoutFrom(after, keep);
}

PopupPageBox CPopupManager::PageBox(const ElementInfo* layout) const {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  CSeekwellWorld* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  PopupPageBox box{};
  box.font = Font();
  box.charWidth = ex->m_fonts.popupSize.fWidth * ex->m_fTextScale;
  box.charHeight = ex->m_fonts.popupSize.fHeight * ex->m_fTextScale;
  box.space = Symbol(' ');
  box.noBreakAfter = strings ? strings->m_szOpeningPunctuation : nullptr;
  box.noBreakBefore = strings ? strings->m_szClosingPunctuation : nullptr;
  const f32 border = ex->m_fonts.fPopupTextSizeBorder;
  box.maxWidth = ToU16(m_pSharedInfos->m_nVirtualWidth * border);
  box.maxHeight = ToU32(m_pSharedInfos->m_nVirtualHeight * border);
  (void)layout;
  return box;
}

bool CPopupManager::LayoutFrom(wchar* after, bool keep) {
  RestoreReveal();
  m_pReveal = nullptr;
  UTILS_FREE(m_szPage);
  m_szPage = nullptr;
  RestoreSectionEnd();
  const wchar hash = Symbol('#');
  wchar* section = m_szText;
  if (after) {
    wchar* separator = after;
    while (*separator && *separator != hash) ++separator;
    if (!*separator) return true;
    section = separator + 1;
  }
  m_pSection = section;
  FreePages();
  ClearLabelGroups();
  HideLabelElements();
  // The pictures are counted down before the section's own groups count theirs in again: a
  // picture stays loaded through three further sections that do not show it.
  CountImagesDown();
  // The section ends at the next separator, cut for the layout.
  m_pSectionEnd = nullptr;
  for (wchar* c = section; *c; ++c) {
    if (*c == hash) {
      m_pSectionEnd = c;
      m_cSectionEnd = *c;
      *c = 0;
      break;
    }
  }
  // The tag block "\tag,tag\" at the head of the section.
  const wchar* body = section;
  const wchar backslash = Symbol('\\'), comma = Symbol(',');
  if (*section == backslash) {
    const wchar* close = section + 1;
    while (*close && *close != backslash) ++close;
    if (*close) {
      CSeekwellWorld* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
      CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
      const bool charset = strings && world->m_pFont && world->m_pFont->m_nType == FONT_TYPE_CHARSET;
      for (const wchar* tag = section + 1; tag < close;) {
        const wchar* end = tag;
        while (end < close && *end != comma) ++end;
        for (const PopupTagHandler& handler : m_aTagHandlers) {
          const u32 n = handler.m_nLength;
          if (static_cast<u32>(end - tag) < n || std::char_traits<wchar>::compare(tag, handler.m_szDisplayed.c_str(), n) != 0)
            continue;
          std::u16string value(tag + n, end);
          if (value.size() > kTagValueMax) value.resize(kTagValueMax);
          if (charset) strings->EncodeSymbols(value.data());
          (this->*handler.m_pfnHandler)(value.c_str());
          break;
        }
        tag = end < close ? end + 1 : close;
      }
      body = close + 1;
    }
  }

  // The box: the label group's layout item, else most of the screen.
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  PopupPageBox box = PageBox(nullptr);
  std::u16string prefix;
  u32 align = 0;
  Box layoutBox{0, 0, 0, 0};
  const LabelGroup* group = Group(m_nLabelGroup);
  CObjectsBase* labels = LabelsObject();
  if (group && labels && labels->m_pElements && group->m_nLabelItem < labels->m_nElementCount) {
    const ElementInfo* item = labels->GetElement(group->m_nLabelItem);
    if (group->m_nLabelMarker != 0xFFFFFFFFu && item->m_nId != -1) {
      prefix = TakeText(static_cast<u32>(item->m_nId));
      if (ex->m_bSmallScreen) {
        for (wchar& c : prefix) c = c == kLineFeed ? box.space : c;
      }
    }
    align = item->m_nTextAlign;
    box.centreLines = align == 2 || align == 4;
    layoutBox = ElementBox(labels, group->m_nLabelItem, false, false);
    box.maxWidth = ToU16(layoutBox.Width());
    box.maxHeight = ToU32(layoutBox.Height());
  }
  const std::vector<std::u16string> pages = PopupPaginate(box, prefix, body);
  m_ppPages = static_cast<wchar**>(UTILS_CALLOC(pages.size(), sizeof(wchar*)));
  if (m_ppPages) {
    for (const std::u16string& page : pages) {
      if (!(m_ppPages[m_nPageCount] = Copy(page))) break;
      ++m_nPageCount;
    }
  }
  m_vTextOffset[0] = m_vTextOffset[1] = m_vTextOffset[2] = 0.0f;
  if (m_nPageCount) {
    m_szPage = Copy(m_ppPages[0]);
    if (m_szPage && box.font) {
      vec3 size;
      box.font->MeasureText(&size, m_szPage, box.charWidth, box.charHeight);
      AlignOffset(align, layoutBox.Width(), layoutBox.Height(), size.x, size.y, m_vTextOffset);
    }
  }
  RestoreSectionEnd();
  StartReveal(keep ? 2 : 1);
  UpdatePreviousButton();
  return false;
}

bool CPopupManager::PreviousPage() {
  if (!m_szText) return true;
  if (m_nPage > 0) {
    RestoreReveal();
    m_pReveal = nullptr;
    --m_nPage;
    RestoreSectionEnd();
    UTILS_FREE(m_szPage);
    m_szPage = Copy(m_ppPages[m_nPage]);
    StartReveal(2);
    UpdatePreviousButton();
    return false;
  }
  if (!m_pSection || m_pSection == m_szText) return true;
  // The separator in front of the current section, and the one in front of the section before.
  const wchar hash = Symbol('#');
  wchar* before = nullptr;
  for (wchar* c = m_pSection - 1; c > m_szText;) {
    --c;
    if (*c == hash) {
      before = c;
      break;
    }
  }
  LayoutFrom(before, true);
  return false;
}

// The current section laid out again on its first page, fully shown (a resize keeps the
// player where they are).
i32 CPopupManager::RelayoutText() {
  if (!m_szText) return 0;
  FreePages();
  LayoutFrom(m_pSection == m_szText || !m_pSection ? nullptr : m_pSection - 1, true);
  return 0;
}

// ---- Reveal --------------------------------------------------------------------------------------

void CPopupManager::UpdateReveal(f32 t) {
  if (!m_pReveal) return;
  m_fRevealClock += 2.0f * t;
  if (!(m_fRevealClock > 1.0f)) return;
  m_fRevealClock = 0.0f;
  if (m_cReveal == 0) {
    m_pReveal = nullptr;
    StartLabelAnimations(0);
    return;
  }
  RestoreReveal();
  wchar* candidate = m_pReveal + 1;
  if (candidate[0] == kSpace && candidate[1] == kSpace) {
    while (*candidate == kSpace) ++candidate;
  }
  if (*candidate == 0) {
    m_pReveal = nullptr;
    StartLabelAnimations(0);
    return;
  }
  m_pReveal = candidate;
  m_cReveal = *candidate;
  *candidate = 0;
}

// ---- Message and narrator ------------------------------------------------------------------------

i32 CPopupManager::LayoutMessage(u32 stringIndex) {
  m_nMessageIndex = static_cast<i32>(stringIndex);
  std::u16string text = TakeText(stringIndex);
  if (!m_szMessageDetail.empty()) text += Symbol(' ') + m_szMessageDetail;
  UTILS_FREE(m_szMessage);
  m_szMessage = nullptr;
  m_vMessageOffset[0] = m_vMessageOffset[1] = m_vMessageOffset[2] = 0.0f;
  CObjectsInterfacePopups* popups = PopupsObject();
  CLumenFont* font = Font();
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const f32 w = ex->m_fonts.messageSize.fWidth * ex->m_fTextScale, h = ex->m_fonts.messageSize.fHeight * ex->m_fTextScale;
  u32 align = 0;
  Box box{0, 0, 0, 0};
  if (popups && popups->m_nItemRef < popups->m_nElementCount && popups->m_pElements) {
    align = popups->GetElement(popups->m_nItemRef)->m_nTextAlign;
    if (align == 4 && m_nMessageItem != -1) align = 2;
    box = ElementBox(popups, popups->m_nItemRef, false, true);
  }
  std::u16string wrapped = text;
  if (font) {
    CSeekwellWorld* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
    CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
    std::vector<wchar> buffer(text.size() * 2 + 2, 0);
    font->WrapText(w, h, text.c_str(), buffer.data(), static_cast<u32>(buffer.size()), ToU16(box.Width()), Symbol(' '),
                   strings ? strings->m_szOpeningPunctuation : nullptr,
                   strings ? strings->m_szClosingPunctuation : nullptr, 0);
    wrapped.assign(buffer.data());
    if (align == 2 || align == 4) CentreLines(font, &wrapped, w, h, Symbol(' '));
  }
  if (!(m_szMessage = Copy(wrapped))) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  if (font) {
    vec3 size;
    font->MeasureText(&size, m_szMessage, w, h);
    AlignOffset(align, box.Width(), box.Height(), size.x, size.y, m_vMessageOffset);
  }
  return 0;
}

i32 CPopupManager::SetNarratorText(u32 stringIndex) {
  m_nNarratorIndex = static_cast<i32>(stringIndex);
  const std::u16string text = TakeText(stringIndex);
  // The string may have changed since the index was kept (another language, a profile): one
  // that no longer begins with the prefix is no narrator line.
  if (text.size() < POPUP_NARRATOR_PREFIX_LENGTH || text.compare(0, POPUP_NARRATOR_PREFIX_LENGTH, m_szNarratorPrefix) != 0) {
    StopNarrator();
    m_nNarratorIndex = -1;
    return ERR_FAILED;
  }
  const std::u16string line = text.substr(POPUP_NARRATOR_PREFIX_LENGTH);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  std::u16string wrapped = line;
  if (CLumenFont* font = Font()) {
    CSeekwellWorld* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
    CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
    std::vector<wchar> buffer(line.size() * 2 + 2, 0);
    font->WrapText(ex->m_fonts.narratorSize.fWidth * ex->m_fTextScale, ex->m_fonts.narratorSize.fHeight * ex->m_fTextScale,
                   line.c_str(), buffer.data(), static_cast<u32>(buffer.size()),
                   ToU16(m_pSharedInfos->m_nVirtualWidth * ex->m_fonts.fPopupTextSizeBorder), Symbol(' '),
                   strings ? strings->m_szOpeningPunctuation : nullptr,
                   strings ? strings->m_szClosingPunctuation : nullptr, 0);
    wrapped.assign(buffer.data());
  }
  wchar* copy = Copy(wrapped);
  if (!copy) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  UTILS_FREE(m_szNarrator);
  m_szNarrator = copy;
  return 0;
}

// ---- Drawing -------------------------------------------------------------------------------------

namespace {

void DrawItem(CObjectsBase* object, u32 item, f32 alpha) {
  if (object && object->m_pElements && item < object->m_nElementCount) object->UpdateAndDrawElement(item, alpha);
}

u32 WithAlpha(u32 colour, f32 fade) {
  const f32 a = fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade;
  return (colour & 0x00FFFFFFu) | (static_cast<u32>(a * 255.0f) << 24);
}

}  // namespace

void CPopupManager::Draw() {
  CObjectsInterfacePopups* popups = PopupsObject();
  if (!popups) return;
  CLumenFont* font = Font();
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const f32 screenW = m_pSharedInfos->m_nVirtualWidth, screenH = m_pSharedInfos->m_nVirtualHeight;
  vec3 end;
  if (m_szNarrator && popups->m_nBandUp < popups->m_nElementCount) {
    DrawItem(popups, popups->m_nBandUp, m_fNarratorFade);
    const f32* m = popups->GetElement(popups->m_nBandUp)->m_mFinal;
    const FontSize& size = ex->m_fonts.narratorSize;
    if (font)
      font->DrawText(&end, m_szNarrator, m[12], m[13], 0.0f, kPopupCentred, WithAlpha(ex->m_fonts.nNarratorColor, m_fNarratorFade),
                     size.fWidth * ex->m_fTextScale, size.fHeight * ex->m_fTextScale, nullptr, nullptr, 0);
  }
  if (!m_szText || popups->m_nBackground >= popups->m_nElementCount) return;
  popups->EnableButtons(true, true, false);
  DrawItem(popups, popups->m_nBackground, 1.0f);
  const bool firstPage = m_pSection == m_szText && m_nPage == 0;
  const LabelGroup* group = Group(m_nLabelGroup);
  CObjectsBase* labels = LabelsObject();
  f32 x = screenW * 0.5f, y = screenH * 0.5f, z = 0.0f;
  u32 flags = kCentredShadow;
  if (group && labels) {
    labels->ResetDrawStates(true);
    labels->DrawElements(1);
    DrawItem(popups, popups->m_nBandDown, 1.0f);
    labels->DrawElements(2);
    if (labels->m_pElements && group->m_nLabelItem < labels->m_nElementCount) {
      const Box box = ElementBox(labels, group->m_nLabelItem, false, false);
      x = box.left + m_vTextOffset[0], y = box.top + m_vTextOffset[1], z = m_vTextOffset[2];
      flags = 0;
    }
  } else {
    DrawItem(popups, popups->m_nBandDown, 1.0f);
  }
  DrawItem(popups, popups->m_nNextButton, 1.0f);
  if (!firstPage) DrawItem(popups, popups->m_nPrevButton, 1.0f);
  if (m_szPage && font) {
    const FontSize& size = ex->m_fonts.popupSize;
    font->DrawText(&end, m_szPage, x, y, z, flags, ex->m_fonts.nPopupColor, size.fWidth * ex->m_fTextScale,
                   size.fHeight * ex->m_fTextScale, nullptr, nullptr, 0);
  }
}

void CPopupManager::DrawOverObject(u32 objectIndex) {
  if (m_nMessageOwner == -1 || objectIndex != static_cast<u32>(m_nMessageOwner)) return;
  CObjectsInterfacePopups* popups = PopupsObject();
  CObjectsBase* owner = ObjectAt(m_nMessageOwner);
  if (!popups || !owner) return;
  popups->EnableButtons(false, false, true);
  for (u32 i = 0; i < popups->m_nItemCount; ++i) DrawItem(popups, popups->m_pItems[i], m_fMessageFade);
  const bool hasRef = popups->m_pElements && popups->m_nItemRef < popups->m_nElementCount;
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (hasRef && m_nMessageItem >= 0 && static_cast<u32>(m_nMessageItem) < owner->m_nElementCount && owner->m_pElements) {
    const Box box = ElementBox(popups, popups->m_nItemRef, true, true);
    const u32 item = static_cast<u32>(m_nMessageItem);
    ElementInfo* element = owner->GetElement(item);
    // The item is drawn a second time inside the message; its own place in the scene, where the
    // pointer finds it, is put back afterwards.
    f32 sceneFinal[16];
    std::memcpy(sceneFinal, element->m_mFinal, sizeof(sceneFinal));
    owner->UpdateElementMatrix(item, 1.0f, true);
    // Final = local x the interface's base matrix, placed at the box's centre, 0.9 of its size.
    const f32* a = element->m_mLocal;
    const f32* b = ex->m_mUiScale;
    f32 product[16];
    for (u32 r = 0; r < 4; ++r) {
      for (u32 c = 0; c < 4; ++c) {
        product[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
      }
    }
    for (u32 r = 0; r < 3; ++r) {
      for (u32 c = 0; c < 3; ++c) product[r * 4 + c] *= 0.9f;
    }
    product[12] = box.left + box.Width() / 2;
    product[13] = box.top + box.Height() / 2;
    product[14] = 0.0f;
    std::memcpy(element->m_mFinal, product, sizeof(product));
    owner->DrawElement(item);
    std::memcpy(element->m_mFinal, sceneFinal, sizeof(sceneFinal));
  }
  CLumenFont* font = Font();
  if (hasRef && m_szMessage && font) {
    const Box box = ElementBox(popups, popups->m_nItemRef, false, true);
    const FontSize& size = ex->m_fonts.messageSize;
    vec3 end;
    font->DrawText(&end, m_szMessage, box.left + m_vMessageOffset[0], box.top + m_vMessageOffset[1], m_vMessageOffset[2], 0,
                   ex->m_fonts.nMessageColor, size.fWidth * ex->m_fTextScale, size.fHeight * ex->m_fTextScale, nullptr,
                   nullptr, 0);
  }
}
