// CExtraDimTextBase: a block of text laid out inside a rectangle of the virtual screen and drawn
// over a game item: an item's caption or counter, a tutorial bubble's text. The block is wrapped
// to the rectangle's width, then drawn as it is, shrunk until it fits the rectangle's height, or
// cut into pages. A text holds several such blocks ("lines"); by its mode it shows all of them or
// one at a time, with arrow buttons (the extra text manager's sprite) to step between them.
//
// Modes (what a block taller than its rectangle becomes; what is shown; arrows):
//   0    left as it is           the current line  none
//   1    shrunk to fit           the current line  previous / next while there are more lines
//   2, 3 shrunk to fit           the current line  none
//   4    shrunk to fit           every line        none
//   5    cut into pages          the current line  always: previous page / next page
//
// Alignment codes: 0 left top; 1 centred top; 2 left top, rows centred; 3 centred in both;
// 4 centred in both, rows centred; 5 right top; any other: left top.
//
// CExtraDimTextString (a string of the string tables) and CExtraDimTextNumber (a counting
// number) derive from it; an item owns at most one of each (CObjectsBase::SetElementText and
// SetElementNumber).
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

class CLumenFont;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct CSharedInfos;
struct ElementInfo;

// Line flags (low byte only).
constexpr u32 EXTRA_LINE_CLICKABLE = 0x1;  // a click on the block answers its value
constexpr u32 EXTRA_LINE_HOVER = 0x2;      // reacts to hovering; drawn in the font's hover style

// Modes of a text.
constexpr u32 EXTRA_MODE_PLAIN = 0;
constexpr u32 EXTRA_MODE_ARROWS = 1;
constexpr u32 EXTRA_MODE_ALL = 4;
constexpr u32 EXTRA_MODE_PAGES = 5;

// GetCurrentAlignment of a text without lines.
constexpr u32 EXTRA_NO_ALIGNMENT = 6;

// One laid-out block.
struct ExtraDimTextLine {
  wchar* m_szText;        // owned; '\n' between the wrapped rows
  f32 m_vSize[2];         // character scale x, y (times the text scale when measured or drawn)
  f32 m_vPosition[3];     // where the block is drawn
  f32 m_rcRect[4];        // left, top, right, bottom the block was laid out in (pointer tests)
  f32 m_fFactor;          // 1.0, or the shrink factor
  u32 m_nAlignment;
  u32 m_nFlags;           // EXTRA_LINE_*
  u32 m_nValue;           // what a click on the block answers
};

class CExtraDimTextBase : public CRootObject {
 public:
  explicit CExtraDimTextBase(CSharedInfos* sharedInfos);
  ~CExtraDimTextBase() override;

  // The view the owner's item is drawn through (a 4 x 4 matrix of which the x and y scales and
  // translations are kept; null: none). The rectangles are in the item's design units; with a
  // view they come to the screen as the item does, without one each axis takes the world's
  // screen scale (m_fScaleX, m_fScaleY), which parts the text from an item drawn at one scale
  // for both axes on a screen of another shape than the design's.
  void SetView(const f32* view);

  // Lays the text out in rect (moved in place by the item's fit correction; element required)
  // and appends the resulting line, or one line per page in mode 5. extent (may be null)
  // receives the largest width and height laid out. 0; ERR_FAILED without a font or when a
  // line cannot be added; ERR_OUT_OF_MEMORY (also the world's last error).
  virtual i32 Layout(const wchar* text, u32 alignment, u32 flags, u32 value, u32 mode, CLumenFont* font,
                     const f32* size, f32* rect, const ElementInfo* element, f32* extent);
  // Frees every line; count and current 0, mode 1. 0.
  virtual i32 Release();
  // Per-frame step: nothing here.
  virtual void Update() {}
  // Draws the lines of the mode with their arrows; offset (x, y, z, may be null) moves every
  // line; buttonFlag is handed to the extra text manager's DrawButton.
  virtual void Draw(u32 colour, const f32* offset, u32 buttonFlag);
  // Pointer over the text at (x, y): over something that reacts (an arrow, a line that takes
  // clicks or hovering) it asks the world's cursors for "clickable" and answers 0; else
  // ERR_FAILED.
  virtual i32 OnHover(f32 x, f32 y, u32 flags);
  // A click at (x, y): a line's value (mode 4), 1 or 2 for the left or right arrow box (modes 0
  // and 5: the owner turns the page), 0 after stepping to another line (modes 1 to 3), else
  // ERR_FAILED.
  virtual i32 OnClick(f32 x, f32 y, u32 flags);
  // The stream record: u32 mode, u32 line count, then per line the text (inverted wide string
  // record), f32 size x, y, position x, y, z, rect left, top, right, bottom, factor, u32
  // alignment, flags, value. The current line and the font are not part of it. Loading checks
  // every line against the bytes of the chunk and replaces the lines only when all were read:
  // ERR_FAILED for a short or damaged record, ERR_OUT_OF_MEMORY (also the world's last error).
  virtual i32 LoadFromStream(CUtilsStreamChunk* chunk);
  virtual i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);
  virtual bool IsEmpty() const { return m_nLineCount == 0; }
  // Whether the text shows arrows that step through it: never without lines; always in mode
  // 5; otherwise unless its only line is shown.
  virtual bool HasNavigation() const;
  // The alignment of the current line; EXTRA_NO_ALIGNMENT without lines.
  virtual u32 GetCurrentAlignment() const;
  // Appends a copy of the text with these values. 0, or ERR_OUT_OF_MEMORY (also the world's
  // last error).
  virtual i32 AddLine(const wchar* text, u32 alignment, u8 flags, u32 value, const f32* size, const f32* position,
                      const f32* rect, f32 factor);

  const ExtraDimTextLine* GetLine(u32 i) const { return i < m_nLineCount ? m_ppLines[i] : nullptr; }

  CSharedInfos* m_pSharedInfos;
  u32 m_nMode = EXTRA_MODE_ARROWS;
  CLumenFont* m_pFont = nullptr;  // not owned
  ExtraDimTextLine** m_ppLines = nullptr;
  u32 m_nLineCount = 0;
  u32 m_nCurrent = 0;

 protected:
  // The lines' part of the record. ReadLines reads the mode and the lines into `into` (a text
  // without lines); TakeLines then gives them to this text in place of its own.
  i32 ReadLines(CUtilsStreamChunk* chunk, CExtraDimTextBase* into);
  void TakeLines(CExtraDimTextBase* from);
  i32 WriteLines(CUtilsStreamChunk* chunk);

 private:
  void DrawLine(const ExtraDimTextLine* line, u32 colour, const f32* offset);
  void DrawArrows(const ExtraDimTextLine* line, u32 alpha, u32 buttonFlag);
  bool InLeftBox(const ExtraDimTextLine* line, f32 x, f32 y) const;
  bool InRightBox(const ExtraDimTextLine* line, f32 x, f32 y) const;
  i32 OutOfMemory();
  // A design point on the screen, through the view when there is one.
  f32 ScreenX(f32 x) const;
  f32 ScreenY(f32 y) const;

  bool m_bView = false;
  f32 m_vView[4] = {1.0f, 1.0f, 0.0f, 0.0f};  // scale x, scale y, translation x, translation y
};
