// Measuring, alignment, hit testing and drawing. The quads of a batch are written straight into
// the object's vertex storage and kept there for the next draw of the same batch; nothing is
// allocated while drawing.
#include <bit>
#include <cmath>
#include <cstring>

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// Zero counts as positive.
f32 SignOf(f32 v) { return v < 0.0f ? -1.0f : 1.0f; }

// Red, green and blue bytes that are not 0 become 0xFF; alpha is kept.
u32 HoverColour(u32 colour) {
  // Shifts 0, 8 and 16 leave out the alpha byte: 0x80400010 becomes 0x80FF00FF.
  for (u32 shift = 0; shift < 24; shift += 8) {
    if ((colour >> shift) & 0xFF) colour |= 0xFFu << shift;
  }
  return colour;
}

// A batch's shape carries its floats as bit patterns, and WriteQuads casts them back unchanged, so
// a kept batch can be written again from exactly the same values.
u32 Bits(f32 value) { return std::bit_cast<u32>(value); }

}  // namespace

// Gives the widest line and the height of all lines. The height starts at one line, so null or
// empty text still measures lineHeight, and two newlines at lineHeight 20 give 60. Negative sizes
// give negative results.
vec3* CLumenFont::MeasureText(vec3* out, const wchar* text, f32 size, f32 lineHeight) {
  f32 height = lineHeight, line = 0.0f, widest = 0.0f;
  // Widths are added up as positive numbers so that the search for the widest line also works for
  // a negative size; the sign is put back at the end.
  const f32 scale = std::fabs(size);
  for (const wchar* c = text; c && *c; ++c) {
    if (*c == 10) {
      height += lineHeight;
      line = 0.0f;
      continue;
    }
    if (*c == 13) continue;
    const GlyphRect* rect;
    const f32 factor = GlyphFactor(*c, &rect);
    if (!rect) continue;
    line += factor * scale;
    if (line > widest) widest = line;
  }
  *out = vec3{SignOf(size) * widest, SignOf(lineHeight) * std::fabs(height), 0.0f};
  return out;
}

vec3* CLumenFont::AlignText(vec3* out, f32 x, f32 y, f32 z, u32 flags, const vec3* size) {
  *out = vec3{x, y, z};
  // Rotated text runs along the screen's height, so the two screen sizes change places.
  const bool rotated = flags & TEXT_ROTATED;
  const f32 w = rotated ? m_pSharedInfos->m_nVirtualHeight : m_pSharedInfos->m_nVirtualWidth;
  const f32 h = rotated ? m_pSharedInfos->m_nVirtualWidth : m_pSharedInfos->m_nVirtualHeight;
  // For these objects the two plain centring flags are the only ones that count; the screen size
  // plays no part.
  if (m_p3DObject && (m_p3DObject->m_nCreationFlags & FONT_KIND_LIT)) {
    if (flags & TEXT_CENTER_X) out->x = x - size->x * 0.5f;
    if (flags & TEXT_CENTER_Y) out->y = y - size->y * 0.5f;
    return out;
  }
  // The first flag set wins on each axis. On a screen 640 wide with text 100 wide, centring on the
  // screen starts at 270 + x, and placing from the right at 540 + x.
  if (flags & TEXT_CENTER_X) {
    out->x = x - size->x * 0.5f;
  } else if (flags & TEXT_CENTER_SCREEN_X) {
    out->x = (w - size->x) * 0.5f + x;
  } else if (flags & TEXT_FROM_RIGHT) {
    out->x = w - (size->x - size->z) + x;
  }
  if (flags & TEXT_CENTER_Y) {
    out->y = y - size->y * 0.5f;
  } else if (flags & TEXT_CENTER_SCREEN_Y) {
    out->y = (h - size->y) * 0.5f + y;
  }
  return out;
}

u8 CLumenFont::HitTestText(const wchar* text, const vec3* size, u32 flags, vec3* position, const f32* point,
                           u16 screenHeight) {
  (void)text;
  // Widens the box above and below by three quarters of its height: 15 on each side for a text 20
  // high.
  const f32 e = (flags & TEXT_TALL_HIT) ? 0.75f * size->y : 0.0f;
  const f32 qx = point[0], qy = point[1];
  bool hit;
  if (flags & TEXT_ROTATED) {
    // Undoes the turn made in WriteQuads, which puts y on the screen's x and screenHeight - x on
    // its y.
    const f32 turned = static_cast<f32>(screenHeight) - qy;
    hit = position->y - e < qx && qx < position->y + size->y + e && position->x < turned &&
          turned < position->x + size->x;
  } else {
    hit = position->x < qx && qx < position->x + size->x && position->y - e < qy && qy < position->y + size->y + e;
  }
  if (!hit) return 0;
  // A hit is also marked in the position's z; a miss leaves z alone. Points exactly on an edge are
  // misses.
  position->z = 1.0f;
  return 1;
}

u8 CLumenFont::IsPointOverText(const wchar* text, f32 x, f32 y, f32 z, u32 flags, u32 colour, f32 size,
                               f32 lineHeight, const f32* point, const void* extra, u32 stride) {
  (void)colour, (void)extra, (void)stride;
  flags &= 0xFFFF;
  // Without any of the low 16 flags the answer is no, whereas DrawText still tests the point in
  // that case.
  if (!flags || !point) return 0;
  vec3 measured, pen;
  MeasureText(&measured, text, size, lineHeight);
  AlignText(&pen, x, y, z, flags, &measured);
  return HitTestText(text, &measured, flags, &pen, point, m_pSharedInfos->m_nVirtualHeight);
}

vec3* CLumenFont::DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32 z, u32 flags, u32 colour, f32 size,
                           f32 lineHeight, const f32* point, const void* extra, u32 stride) {
  flags &= 0xFFFF;
  f32 hit = 0.0f;
  vec3 pen{x, y, z};
  if (flags) {
    vec3 measured;
    MeasureText(&measured, text, size, lineHeight);
    AlignText(&pen, x, y, z, flags, &measured);
    // Tested before the mirroring below, while position and size still describe the box with
    // positive extents.
    if (point && HitTestText(text, &measured, flags, &pen, point, m_pSharedInfos->m_nVirtualHeight)) {
      if (flags & TEXT_HOVER) colour = HoverColour(colour);
      hit = 1.0f;
    }
    // Negative steps from the opposite corner make the mirrored text fill the same box.
    if (flags & TEXT_MIRRORED) {
      size = -size;
      lineHeight = -lineHeight;
      pen.x += measured.x;
      pen.y += measured.y;
    }
  } else if (point) {
    vec3 measured;
    MeasureText(&measured, text, size, lineHeight);
    if (HitTestText(text, &measured, 0, &pen, point, m_pSharedInfos->m_nVirtualHeight)) hit = 1.0f;
  }
  // Puts x on the middle of a pixel: 10.7 becomes 10.5. Every newline returns to this x.
  pen.x = std::floor(pen.x) + 0.5f;
  const f32 lineStart = pen.x;
  if (!m_p3DObject || !text) {
    *out = vec3{pen.x, pen.y + lineHeight, hit};
    return out;
  }
  m_pPendingText = text;
  // The colour goes to the object, and the vertices are written in white. A colour change alone
  // therefore still finds the kept batch.
  m_p3DObject->SetColor(colour);
  // One pass per batch: RenderText builds it, moves the pen and sets m_pPendingText to what is
  // left, or to null at the end, and RenderBatch draws it.
  while (m_pPendingText) {
    m_pBatchText = m_pPendingText;
    RenderText(&pen, m_pPendingText, lineStart, pen.x, pen.y, pen.z, flags, 0xFFFFFFFF, size, lineHeight, nullptr,
               extra, stride);
    // The same extra pointer is RenderText's inflate table or RenderBatch's transform; the flags
    // decide which.
    RenderBatch(flags, extra, stride);
  }
  *out = vec3{pen.x, pen.y, hit};
  return out;
}

// Prepares one batch for RenderBatch and does not draw it. Returns where the pen stands
// afterwards.
vec3* CLumenFont::RenderText(vec3* out, const wchar* text, f32 lineStartX, f32 x, f32 y, f32 z, u32 flags,
                             u32 colour, f32 size, f32 lineHeight, const f32* point, const void* table, u32 stride) {
  (void)z;
  m_pPendingText = text;
  if (!m_p3DObject || !text) {
    m_pPendingText = nullptr;
    *out = vec3{x, y + lineHeight, 0.0f};
    return out;
  }
  if (colour >> 24) {
    m_p3DObject->m_nRenderFlags |= RENDER_ALPHA_BLEND;
  } else {
    m_p3DObject->m_nRenderFlags &= ~RENDER_ALPHA_BLEND;
  }
  if (point && (flags & TEXT_HOVER)) {
    vec3 measured, at{x, y, z};
    MeasureText(&measured, text, size, lineHeight);
    if (HitTestText(text, &measured, flags, &at, point, m_pSharedInfos->m_nVirtualHeight)) colour = HoverColour(colour);
  }
  // The text is counted no further than one character past a batch: a long text drawn in many
  // batches is not read to its end for each.
  u32 n = 0;
  while (n <= m_nMaxCharsPerRender && text[n]) ++n;
  // A text of exactly m_nMaxCharsPerRender characters is not cut; one more character makes n
  // exceed the limit.
  const bool cut = n > m_nMaxCharsPerRender;
  if (cut) n = m_nMaxCharsPerRender;
  m_pPendingText = cut ? text + n : nullptr;
  const bool rotated = flags & TEXT_ROTATED;
  const bool inflate = (flags & TEXT_INFLATE) && table;
  const f32 screenHeight = m_pSharedInfos->m_nVirtualHeight;
  const BatchShape shape{n, cut, Bits(lineStartX), Bits(x), Bits(y), Bits(size), Bits(lineHeight), rotated, colour,
                         Bits(screenHeight)};
  // The table's contents are not part of the shape, so inflated batches are neither looked up nor
  // kept.
  if (BuiltBatch* kept = inflate ? nullptr : FindBuiltBatch(shape, text)) {
    kept->bReused = true;
    ShowBatch(kept->nFirstVertex, m_builtCounts.data() + kept->nCountsStart);
    // The states Update(1) applies after a batch is written.
    m_p3DObject->ApplyStates();
    *out = kept->end;
    return out;
  }
  // Taken before PlaceBatch, which may itself move kept batches and write their quads again.
  m_p3DObject->LockIndices();
  const u32 first = PlaceBatch(shape);
  u32* counts = PageVertexCounts();
  *out = WriteQuads(shape, text, first, inflate ? table : nullptr, stride, counts);
  ShowBatch(first, counts);
  m_p3DObject->Update(1);
  if (!inflate) KeepBatch(shape, text, first, counts, *out);
  return out;
}

// Writes six vertices per visible glyph and counts them per page. Apart from the inflate table,
// the result depends on the shape, the characters and the glyph tables alone, which lets
// KeepReusedBatches write a batch again elsewhere.
vec3 CLumenFont::WriteQuads(const BatchShape& shape, const wchar* text, u32 first, const void* table, u32 stride,
                            u32* counts) {
  const f32 lineStartX = std::bit_cast<f32>(shape.nLineStartX), size = std::bit_cast<f32>(shape.nSize),
            lineHeight = std::bit_cast<f32>(shape.nLineHeight), screenHeight = std::bit_cast<f32>(shape.nScreenHeight);
  f32 x = std::bit_cast<f32>(shape.nX), y = std::bit_cast<f32>(shape.nY);
  const bool rotated = shape.nRotated != 0;
  const u32 pages = PageCount();
  const u32 perPage = m_nMaxCharsPerRender * 6;
  for (u32 p = 0; p < pages; ++p) counts[p] = 0;
  for (u32 i = 0; i < shape.nLength; ++i) {
    const wchar c = text[i];
    if (c == 10) {
      y += lineHeight;
      x = lineStartX;
      continue;
    }
    if (c == 13) continue;
    const GlyphRect* rect;
    const f32 w = GlyphFactor(c, &rect) * size;
    // Skips missing glyphs before their page is used as an index into counts.
    if (!rect) continue;
    f32 left = x, right = x + w, top = y, bottom = y + lineHeight;
    if (table) {
      f32 d[2];
      std::memcpy(d, static_cast<const u8*>(table) + static_cast<size_t>(c) * stride, sizeof(d));
      // The pair is swapped for rotated text so that the first value still widens the quad along
      // the screen's x. The pen's advance is not affected.
      const f32 along = rotated ? d[1] : d[0], across = rotated ? d[0] : d[1];
      left -= along;
      right += along;
      top -= across;
      bottom += across;
    }
    const f32 corners[6][4] = {{left, top, rect->uLeft, rect->vTop},       {right, top, rect->uRight, rect->vTop},
                               {left, bottom, rect->uLeft, rect->vBottom}, {left, bottom, rect->uLeft, rect->vBottom},
                               {right, top, rect->uRight, rect->vTop},     {right, bottom, rect->uRight, rect->vBottom}};
    const u32 page = c >> 8;
    // Each page has its own stretch of the storage, and a batch starts at the same offset in all
    // of them. With perPage 600, first 12 and one glyph already on page 1, the next one there
    // starts at 618.
    const u32 base = page * perPage + first + counts[page];
    for (u32 v = 0; v < 6; ++v) {
      const f32 px = rotated ? corners[v][1] : corners[v][0];
      const f32 py = rotated ? screenHeight - corners[v][0] : corners[v][1];
      m_p3DObject->SetVertex(base + v, px, py, 0.0f, shape.nColour, corners[v][2], corners[v][3]);
    }
    counts[page] += 6;
    x += w;
  }
  // A cut batch leaves the pen where the next one must go on; a finished text moves it down a
  // line.
  return shape.bCut ? vec3{x, y, 0.0f} : vec3{x, y + lineHeight, 0.0f};
}

// ---- Built batches ---------------------------------------------------------------------------

void CLumenFont::ForgetBuiltBatches() {
  // Clearing a vector keeps its capacity, so the room reserved in BuildGeometry stays available.
  m_builtBatches.clear();
  m_builtText.clear();
  m_builtCounts.clear();
  m_nBuiltVertices = 0;
}

CLumenFont::BuiltBatch* CLumenFont::FindBuiltBatch(const BatchShape& shape, const wchar* text) {
  for (BuiltBatch& batch : m_builtBatches) {
    // The shapes are compared first: they include the length, so memcmp runs over texts of equal
    // length.
    if (batch.shape == shape &&
        std::memcmp(m_builtText.data() + batch.nTextStart, text, size_t{shape.nLength} * sizeof(wchar)) == 0) {
      return &batch;
    }
  }
  return nullptr;
}

bool CLumenFont::BatchFits(u32 length) const {
  // Counts six vertices for each character, as if all were visible and on one page. With a limit
  // of 100 characters and 540 vertices in use, 10 more fit and 11 do not. The text limit matches
  // the reserve.
  return u64{m_nBuiltVertices} + u64{length} * 6 <= u64{m_nMaxCharsPerRender} * 6 &&
         m_builtBatches.size() < kMaxBuiltBatches && m_builtText.size() + length <= size_t{2} * m_nMaxCharsPerRender;
}

u32 CLumenFont::PlaceBatch(const BatchShape& shape) {
  // A text written where a kept one starts takes its place on the screen (a line revealed a
  // letter further, a counter's next number): the one before is dropped when the storage fills,
  // unless it is drawn again.
  for (BuiltBatch& batch : m_builtBatches) {
    if (batch.shape.SamePlace(shape)) batch.bReused = false;
  }
  // Batches that were drawn again are spared first; if that frees too little, all go. A batch is
  // no longer than m_nMaxCharsPerRender, so it fits in the emptied storage.
  if (!BatchFits(shape.nLength)) KeepReusedBatches();
  if (!BatchFits(shape.nLength)) ForgetBuiltBatches();
  return m_nBuiltVertices;
}

void CLumenFont::KeepReusedBatches() {
  const u32 pages = PageCount();
  u32 kept = 0, textEnd = 0, countsEnd = 0, vertices = 0;
  // Each batch moves towards the start, never past one still to be moved: the characters and
  // counts are moved in place and the quads written again from them.
  for (const BuiltBatch& batch : m_builtBatches) {
    if (!batch.bReused) continue;
    // Copied, because the write to m_builtBatches below may land on the entry being read.
    BuiltBatch moved = batch;
    std::memmove(m_builtText.data() + textEnd, m_builtText.data() + batch.nTextStart,
                 size_t{batch.shape.nLength} * sizeof(wchar));
    moved.nTextStart = textEnd;
    moved.nFirstVertex = vertices;
    moved.nCountsStart = countsEnd;
    // A batch must be drawn again to survive the next clearing.
    moved.bReused = false;
    u32* counts = m_builtCounts.data() + countsEnd;
    WriteQuads(moved.shape, m_builtText.data() + textEnd, vertices, nullptr, 0, counts);
    u32 used = 0;
    for (u32 p = 0; p < pages; ++p) used = counts[p] > used ? counts[p] : used;
    m_builtBatches[kept++] = moved;
    textEnd += batch.shape.nLength;
    countsEnd += pages;
    // The next batch starts at one offset for all pages, so the fullest page decides how far it
    // moves.
    vertices += used;
  }
  m_builtBatches.resize(kept);
  m_builtText.resize(textEnd);
  m_builtCounts.resize(countsEnd);
  m_nBuiltVertices = vertices;
}

void CLumenFont::KeepBatch(const BatchShape& shape, const wchar* text, u32 firstVertex, const u32* counts,
                           const vec3& end) {
  const u32 pages = PageCount();
  u32 used = 0;
  // With 12 vertices on page 0 and 30 on page 1, the batch takes up 30 on both.
  for (u32 p = 0; p < pages; ++p) used = counts[p] > used ? counts[p] : used;
  // The text and count positions are the vector sizes before the appends below, so this record
  // must be made first.
  m_builtBatches.push_back(BuiltBatch{shape, static_cast<u32>(m_builtText.size()), firstVertex,
                                      static_cast<u32>(m_builtCounts.size()), end, false});
  m_builtText.insert(m_builtText.end(), text, text + shape.nLength);
  m_builtCounts.insert(m_builtCounts.end(), counts, counts + pages);
  m_nBuiltVertices = firstVertex + used;
}

void CLumenFont::ShowBatch(u32 firstVertex, const u32* counts) {
  const u32 perPage = m_nMaxCharsPerRender * 6;
  for (u32 p = 0; p < PageCount(); ++p) {
    // The batch is chosen by the vertex offset, while the indices are used from the start of the
    // page's run. A page without glyphs gets counts of 0. Three vertices make one triangle.
    m_p3DObject->SetEntry(p, p * perPage + firstVertex, counts[p], p * perPage, counts[p], counts[p] / 3, 1,
                          m_nCullMode, -1);
  }
}

void CLumenFont::RenderBatch(u32 flags, const void* transform, u32 ignored) {
  (void)ignored;
  if (!m_p3DObject) return;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  f32* m = m_p3DObject->ResetMatrixPointer();
  auto place = [&]() {
    math->Identity(m);
    // With the rotation flag, transform points to a single float; with the matrix flag, to 16
    // floats. Rotation wins if both are set.
    if ((flags & TEXT_ROTATE_Z) && transform) {
      f32 angle;
      std::memcpy(&angle, transform, sizeof(angle));
      math->RotateZ(m, angle);
    } else if ((flags & TEXT_MATRIX) && transform) {
      std::memcpy(m, transform, 16 * sizeof(f32));
    }
  };
  // The shadow is drawn first so that the text comes over it. It keeps the text's alpha with black
  // as its colour, and the object's own colour is put back afterwards.
  if (flags & TEXT_SHADOW) {
    place();
    math->Translate(m, 2.0f, (flags & TEXT_ROTATED) ? -2.0f : 2.0f, 0.0f);
    const u32 colour = m_p3DObject->m_nColor;
    m_p3DObject->SetColor(colour & 0xFF000000);
    m_p3DObject->Render();
    m_p3DObject->SetColor(colour);
  }
  // Sets the matrix anew, because the shadow's offset is still in it.
  place();
  m_p3DObject->Render();
  m_pBatchText = nullptr;
}
