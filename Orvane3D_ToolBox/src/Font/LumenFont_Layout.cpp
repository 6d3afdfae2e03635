// Wrapping, centring and truncation: glyphs are measured exactly as MeasureText measures them.
#include <vector>

#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

bool InList(const wchar* list, wchar c) {
  // The terminator never matches, so Wrap can pass the character after the last one without a test
  // of its own.
  if (!list || !c) return false;
  for (; *list; ++list) {
    if (*list == c) return true;
  }
  return false;
}

// Longest text CenterLines takes: its work copy holds a separator, the text and the
// terminator in 4096 characters.
constexpr u32 kCenterTextMax = 4094;

}  // namespace

u32 CLumenFont::WrapText(f32 size, f32 lineHeight, const wchar* source, wchar* destination, u32 capacity,
                         u16 maxWidth, wchar breakChar, const wchar* noBreakAfter, const wchar* noBreakBefore, u8 keep) {
  (void)lineHeight;
  // With dropMissing off, codes without a glyph stay in the text and add no width.
  return Wrap(size, source, destination, capacity, maxWidth, breakChar, noBreakAfter, noBreakBefore, keep, false);
}

// Copies source to destination, replacing the last allowed break character of a line that grows
// too wide by a newline. Returns the characters written, without the terminator. With glyphs 10
// wide and maxWidth 30, "ab cd" reaches 40 at 'c' and becomes "ab", newline, "cd".
u32 CLumenFont::Wrap(f32 size, const wchar* source, wchar* destination, u32 capacity, u16 maxWidth, wchar breakChar,
                     const wchar* noBreakAfter, const wchar* noBreakBefore, u8 keep, bool dropMissing) {
  if (!destination || capacity == 0) return 0;
  // One place is held back for the terminator, so output that runs out of room is still
  // terminated.
  const u32 limit = capacity - 1;
  u32 si = 0, di = 0;
  if (!source) {
    destination[0] = 0;
    return 0;
  }
  f32 width = 0.0f;
  bool hasBreak = false, lineEmpty = true;
  u32 breakSource = 0, breakDestination = 0;
  while (source[si] && di < limit) {
    const wchar c = source[si];
    if (c == 10) {
      destination[di++] = c;
      ++si;
      width = 0.0f;
      // Forgotten at a newline, so that a later wrap cannot go back into a finished line.
      hasBreak = false;
      lineEmpty = true;
      continue;
    }
    if (dropMissing && (c >> 8) >= PageCount()) {
      ++si;
      continue;
    }
    if (c == breakChar) {
      // Unless keep is set, a break character that ends the text is not copied.
      if (!keep && !source[si + 1]) break;
      // A break is refused when the next character is in noBreakBefore or the previous one in
      // noBreakAfter. The character is then copied like any other.
      const bool blockedAfter = InList(noBreakBefore, source[si + 1]);
      const bool blockedBefore = si > 0 && InList(noBreakAfter, source[si - 1]);
      if (!blockedAfter && !blockedBefore) {
        hasBreak = true;
        breakSource = si;
        breakDestination = di;
      }
    }
    const GlyphRect* rect;
    width += GlyphFactor(c, &rect) * size;
    // A character wider than the whole width at the start of a line stands alone on it, so
    // that the wrapping always moves on.
    if (width <= maxWidth || lineEmpty) {
      destination[di++] = c;
      ++si;
      lineEmpty = false;
      continue;
    }
    // Goes back to the break, so the characters after it are measured again on the new line.
    // Without a break, the current character is not consumed and opens the next line.
    if (hasBreak) {
      di = breakDestination;
      si = breakSource + 1;
    }
    destination[di++] = 10;
    width = 0.0f;
    hasBreak = false;
    lineEmpty = true;
  }
  destination[di] = 0;
  return di;
}

// Pads each piece on the left with fill characters to centre it against the widest. Returns the
// number of pieces found, even if some did not fit, 1 for an empty text and -1 for unusable input.
i32 CLumenFont::CenterLines(wchar* text, u32 capacity, f32 size, f32 lineHeight, wchar fill, wchar separator) {
  if (!text || capacity == 0) return -1;
  u32 length = UtilsStrLenW(text);
  if (length == 0) return 1;
  if (text[length - 1] == separator) text[--length] = 0;
  if (length > kCenterTextMax) return -1;

  const wchar fillText[2] = {fill, 0};
  vec3 measured;
  const f32 fillWidth = MeasureText(&measured, fillText, size, lineHeight)->x;

  struct Piece {
    u32 start, length;
    f32 width;
  };
  std::vector<Piece> pieces;
  std::vector<wchar> work(text, text + length + 1);
  f32 widest = 0.0f;
  for (u32 start = 0;;) {
    u32 end = start;
    while (end < length && work[end] != separator) ++end;
    const wchar kept = work[end];
    // The separator is swapped for a terminator while this piece is measured, then put back.
    work[end] = 0;
    const f32 width = MeasureText(&measured, &work[start], size, lineHeight)->x;
    work[end] = kept;
    pieces.push_back(Piece{start, end - start, width});
    if (width > widest) widest = width;
    if (end >= length) break;
    start = end + 1;
  }

  for (u32 i = 0; i < capacity; ++i) text[i] = 0;
  u32 out = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    u32 pad = 0;
    if (piece.width != widest && fillWidth > 0.0f) {
      // Any padding beyond the capacity stops the output anyway; huge or infinite widths from
      // damaged glyph data are clamped before the conversion.
      const f32 cells = (widest - piece.width) / fillWidth;
      // The negated comparison also catches NaN, which takes the full capacity. With widest 100, a
      // piece of 40 and a fill of 10, cells is 6 and the padding 3.
      pad = !(cells < static_cast<f32>(capacity) * 2.0f) ? capacity : static_cast<u32>(cells) / 2;
    }
    const bool last = i + 1 == pieces.size();
    // Room for the padding, the piece, its separator and the terminator.
    if (static_cast<u64>(out) + pad + piece.length + (last ? 0 : 1) + 1 > capacity) break;
    for (u32 k = 0; k < pad; ++k) text[out++] = fill;
    for (u32 k = 0; k < piece.length; ++k) text[out++] = work[piece.start + k];
    if (!last) text[out++] = separator;
  }
  text[out < capacity ? out : capacity - 1] = 0;
  return static_cast<i32>(pieces.size());
}

u8 CLumenFont::TruncateText(f32 size, wchar* text, u16 maxWidth) {
  if (!text) return 0;
  f32 width = 0.0f;
  for (u32 i = 0; text[i]; ++i) {
    const GlyphRect* rect;
    // Newlines do not reset the width: the whole text is measured as one line. With glyphs 10 wide
    // and maxWidth 25, the third character is cut.
    width += GlyphFactor(text[i], &rect) * size;
    if (width > maxWidth) {
      text[i] = 0;
      return 1;
    }
  }
  return 0;
}
