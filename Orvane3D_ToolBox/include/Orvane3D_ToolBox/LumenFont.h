// CLumenFont: the engine's text font. Every glyph lives in one texture, the glyph sheet; a table
// gives for each character code the rectangle of its glyph in that sheet. Text is drawn as one
// screen-space quad (six vertices) per character through one 3D object that carries the sheet,
// in batches of at most m_nMaxCharsPerRender characters.
//
// Built batches: the object's vertex storage (each page's range of m_nMaxCharsPerRender quads)
// keeps the batches written since it was last full, one after another, and the font remembers
// what shaped each: its characters, pen, line start, sizes, vertex colour, rotation and the
// screen height. A batch asked for again exactly so is drawn from where it lies, so a text that
// did not change writes no vertex and the renderer uploads nothing. A new batch goes after the
// kept ones. When it does not fit (or the font keeps kMaxBuiltBatches, or twice a batch's worth
// of characters), the batches drawn again since they were written are written anew from the
// start of the storage and the others forgotten, as are those in whose place a later batch was
// written: a text that changes from frame to frame (a line revealed letter by letter) fills the
// storage with batches no longer shown, and the texts drawn unchanged beside it keep their place
// without being written on the frames after. Should the new batch still not fit, every kept
// batch is forgotten and it starts the storage again. Batches with an inflation table are
// written but not kept: the table is read through a pointer whose contents may change. The
// glyph table, the sheet records and the geometry shape the quads too: whatever changes them
// forgets the kept batches (ForgetBuiltBatches).
//
// A font is made from a TrueType face rasterised into a sheet of its own, from a sheet image
// plus a binary glyph file, or from a sheet image plus a glyph description (parameter text).
// CLumenFontEx (LumenFontEx.h) adds pages of 256 codes, each with its own sheet.
//
// Calling order: construct -> Init -> one loader (or Load from another font) -> drawing and
// layout -> Release -> delete. Release must run before deletion (it gives the object back).
//
// Loading never damages a usable font: every loader reads and checks its whole input first and
// changes the glyph table, the sheet record and the texture only once everything was accepted.
//
// Glyph width: a glyph drawn at size s is (uRight - uLeft) x sheet width / reference size x s
// wide; the line height is both the height of every quad and the distance between lines.
// Positions are virtual-screen units, y downwards.
#pragma once

#include <vector>

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;
class C3DObject;
class C3DTexture;
class CUtilsParameters;
class CUtilsStream;
struct FT_FaceRec_;

// TextFlags: the flag word of DrawText; only the low 16 bits are read.
constexpr u32 TEXT_CENTER_X = 0x1;         // x is the text's horizontal centre
constexpr u32 TEXT_CENTER_Y = 0x2;         // y is the text's vertical centre
constexpr u32 TEXT_CENTER_SCREEN_X = 0x4;  // centred on the screen width; x is an offset
constexpr u32 TEXT_CENTER_SCREEN_Y = 0x8;  // centred on the screen height; y is an offset
constexpr u32 TEXT_FROM_RIGHT = 0x10;      // x is measured from the right edge of the screen
constexpr u32 TEXT_ROTATED = 0x20;         // layout point (X, Y) drawn at (Y, screen height - X)
constexpr u32 TEXT_MIRRORED = 0x40;        // turned half a turn in place
constexpr u32 TEXT_INFLATE = 0x80;         // extra is an inflation table: (dx, dy) per code
constexpr u32 TEXT_SHADOW = 0x100;         // a black copy 2 units off, drawn first
constexpr u32 TEXT_TALL_HIT = 0x200;       // hit rectangle 0.75 x height taller each side
constexpr u32 TEXT_HOVER = 0x400;          // non-zero r, g, b become 0xFF under the point
constexpr u32 TEXT_ROTATE_Z = 0x800;       // extra points at an f32 angle about z
constexpr u32 TEXT_MATRIX = 0x1000;        // extra points at a 4x4 f32 matrix

// Font types (m_nType).
constexpr u32 FONT_TYPE_TRUETYPE = 0;
constexpr u32 FONT_TYPE_GLYPH = 1;
constexpr u32 FONT_TYPE_CHARSET = 2;
constexpr u32 FONT_TYPE_NONE = 3;

// Kind flags of Init: 0x1 screen object, 0x2 lit object; cull 0x4 none, 0x10 mode 2, 0x8 mode 1.
constexpr u32 FONT_KIND_SCREEN = 0x1;
constexpr u32 FONT_KIND_LIT = 0x2;

constexpr u32 FONT_OBJECT_SCREEN_FLAGS = 0x28010;
constexpr u32 FONT_OBJECT_LIT_FLAGS = 0x28002;
constexpr u32 FONT_RENDER_FLAGS = 0x20c29;
constexpr u32 FONT_TEXTURE_FLAGS = 1;
constexpr u32 FONT_TEXTURE_OPTIONS = 0x52;

// Glyph file: u16 version 2, 256 rectangles for codes 32..287, u8 reference size, 3 reserved
// bytes, f32 sheet width, f32 sheet height; 4110 bytes, little-endian.
constexpr u16 GLYPH_FILE_VERSION = 2;
constexpr u32 GLYPH_FILE_SIZE = 4110;
constexpr u32 GLYPH_FILE_FIRST_CODE = 32;
constexpr u32 GLYPH_RECORD_COUNT = 256;
constexpr u32 GLYPH_SHEET_WIDTH = 1024;

// Texture coordinates of one glyph (v grows downwards, 0 at the top of the sheet). Four zeros:
// no glyph (skipped when measuring and drawing, does not advance the pen).
struct GlyphRect {
  f32 uLeft, vTop, uRight, vBottom;
};

// The sheet a table of rectangles was made for: reference pixel size and sheet size in pixels.
struct GlyphSheetInfo {
  u8 nRefSize;
  f32 fWidth;
  f32 fHeight;
};

class CLumenFont : public CRootObject {
 public:
  // Type 3 (none), nothing allocated, cull mode 1, 1024 characters per batch.
  explicit CLumenFont(CSharedInfos* sharedInfos);
  // Frees the tables still held; does not touch the object (Release gives it back).
  ~CLumenFont() override;

  // ---- Life ---------------------------------------------------------------------------------
  // 1: a second user of an already loaded font's sheets with its own batch size: an object
  // with the source's flags, copies of its tables, its textures shared. ERR_FAILED when no
  // object can be made or the source is not loaded (nothing changes).
  virtual i32 Load(CLumenFont* source, u32 maxChars);
  // 2: type, batch size, the object (kind flags: FONT_KIND_SCREEN or FONT_KIND_LIT) with room
  // for maxChars quads, cull mode from the kind flags, zeroed tables. ERR_TEXTURE_CREATE (also
  // in m_nLastError) when no object is made; ERR_OUT_OF_MEMORY for the tables.
  virtual i32 Init(u32 type, u32 kindFlags, u32 maxChars);
  // 3: the object back to the engine, the tables freed. 0.
  virtual i32 Release();

  // ---- Drawing (LumenFont_Text.cpp) --------------------------------------------------------
  // 4: draws the text in batches; out = (end x, end y, 1.0 when the point is over the text).
  // extra: inflation table (TEXT_INFLATE, stride bytes per code, covering every code below the
  // glyph table size), angle (TEXT_ROTATE_Z) or matrix (TEXT_MATRIX); these are exclusive.
  virtual vec3* DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32 z, u32 flags, u32 colour, f32 size,
                         f32 lineHeight, const f32* point, const void* extra, u32 stride);
  // 5: fills the object with one batch of the text (or finds it kept there, see above); out =
  // the pen after the batch (one line below after the last batch).
  virtual vec3* RenderText(vec3* out, const wchar* text, f32 lineStartX, f32 x, f32 y, f32 z, u32 flags,
                           u32 colour, f32 size, f32 lineHeight, const f32* point, const void* table, u32 stride);
  // 6: draws the batch (a shadow pass first with TEXT_SHADOW).
  virtual void RenderBatch(u32 flags, const void* transform, u32 ignored);

  // ---- Sheet image plus glyph description (LumenFont_Glyphs.cpp) ----------------------------
  // 7 to 9: the sheet texture and the rectangles of the description's grid. ERR_FAILED when
  // NB_COL or NB_ROW is 0 or above 256 (before anything is loaded) or the texture fails. The
  // sheet record becomes {cell height in pixels, texture width, texture height}.
  virtual i32 MakeTextureFromAddress(CUtilsParameters* description, const wchar* name, const u8* data, u32 size);
  virtual i32 LoadTextureFromPacker(CUtilsParameters* description, ResPacker* packer);
  virtual i32 LoadTextureFromFile(CUtilsParameters* description, const wchar* path);

  // ---- TrueType (LumenFont_TrueType.cpp) ----------------------------------------------------
  // 10 to 12: rasterise the face at characterSize pixels into a 1024-wide sheet; each
  // rectangle is the advance plus spaceSize wide. ERR_FAILED for a face FreeType refuses, a
  // face that is not scalable and horizontal, a size whose sheet does not fit, or a texture
  // failure (the font then keeps what it had).
  virtual i32 MakeFontTTFFromAddress(const wchar* name, const u8* data, u32 size, u8 characterSize, u8 spaceSize);
  virtual i32 LoadFontTTFFromPacker(ResPacker* packer, u8 characterSize, u8 spaceSize);
  virtual i32 LoadFontTTFFromFile(const wchar* path, u8 characterSize, u8 spaceSize);
  // 13: writes "%s.1024x%d.%d.%d.glyph" and ".png" beside the TrueType file (path, sheet
  // height, sizes). Sets only the sheet record. 0, or ERR_FAILED.
  virtual i32 ExportGlyphs(const wchar* path, u8 characterSize, u8 spaceSize);

  // ---- Sheet image plus glyph file (LumenFont_Glyphs.cpp) -----------------------------------
  // 14: texture, then (only on success) the glyph file of exactly 4110 bytes. ERR_FAILED.
  virtual i32 MakeFontGlyphFromAddress(const u8* textureData, u32 textureSize, const u8* glyphData, u32 glyphSize);
  virtual i32 MakeGlyphTextureFromAddress(const u8* data, u32 size);
  virtual i32 MakeGlyphsFromAddress(const u8* data, u32 size);
  // 17: each half only when its packer is given; (null, null) is 0 and changes nothing.
  virtual i32 LoadFontGlyphFromPacker(ResPacker* texturePacker, ResPacker* glyphPacker);
  virtual i32 LoadGlyphTextureFromPacker(ResPacker* packer);
  virtual i32 LoadGlyphsFromPacker(ResPacker* packer);
  virtual i32 LoadFontGlyphFromFile(const wchar* texturePath, const wchar* glyphPath);
  virtual i32 LoadGlyphTextureFromFile(const wchar* path);
  virtual i32 LoadGlyphsFromFile(const wchar* path);

  // ---- Measuring and layout (LumenFont_Text.cpp, LumenFont_Layout.cpp) ----------------------
  // 23: (sign(s) x widest line, sign(h) x lines x h, 0).
  virtual vec3* MeasureText(vec3* out, const wchar* text, f32 size, f32 lineHeight);
  // 24: the start position of a text of the measured size for the alignment flags.
  virtual vec3* AlignText(vec3* out, f32 x, f32 y, f32 z, u32 flags, const vec3* size);
  // 25: pads the separator-delimited pieces with fill characters so that they look centred
  // when drawn left-aligned. The number of pieces, or -1 (text over 4094 characters, no
  // memory). Never writes beyond capacity characters (terminator included).
  virtual i32 CenterLines(wchar* text, u32 capacity, f32 size, f32 lineHeight, wchar fill, wchar separator);
  // 26: copies source to destination with line feeds so that no line is wider than maxWidth:
  // at the last break point (breakChar not followed by a no-break-before character nor preceded
  // by a no-break-after one), else in front of the first character that does not fit; a
  // character wider than the whole width stands alone on its line. keep 0 drops a break
  // character that ends the text. Never writes more than capacity characters (terminator
  // included; capacity 0 writes nothing). The destination's length.
  virtual u32 WrapText(f32 size, f32 lineHeight, const wchar* source, wchar* destination, u32 capacity,
                       u16 maxWidth, wchar breakChar, const wchar* noBreakAfter, const wchar* noBreakBefore, u8 keep);
  // 27: cuts the text in front of the first character that makes it wider than maxWidth; 1
  // when cut.
  virtual u8 TruncateText(f32 size, wchar* text, u16 maxWidth);
  // 28: whether the point is over the text as DrawText would place it; flags 0 never hit.
  virtual u8 IsPointOverText(const wchar* text, f32 x, f32 y, f32 z, u32 flags, u32 colour, f32 size,
                             f32 lineHeight, const f32* point, const void* extra, u32 stride);
  // 29: the stage-0 texture of the object's entry (null without one).
  virtual C3DTexture* GetPageTexture(u32 entry);
  // 30: the glyph file after its version: 256 rectangles, the sheet record. The whole file is
  // read and checked (reference size not 0, sheet sizes positive and finite, rectangles finite)
  // before the font changes. ERR_FAILED.
  virtual i32 LoadGlyphsFromStream(CUtilsStream* stream);

  // ---- Non-virtual --------------------------------------------------------------------------
  // Copies the rectangle into the table for a code the table holds; other codes are ignored.
  // The kept batches are forgotten.
  void SetGlyph(u16 code, const GlyphRect* rect);
  // Forgets the batches kept in the object's vertex storage: the next batches are written anew.
  // The font calls it whenever its tables or geometry change; code that writes m_pGlyphs or
  // m_pSheetInfo itself calls it before the next draw.
  void ForgetBuiltBatches();
  // Sets the largest pixel size whose scaled bounding-box height does not exceed height
  // pixels, and returns it; 0 when the face has no usable box or would need a pixel size above
  // four times the height (a damaged face).
  static u32 FitPixelSize(FT_FaceRec_* face, u8 height);
  // Rectangles of the description's grid cells into the glyph table. 0.
  i32 ParseGlyphDescription(CUtilsParameters* description, f32 cellWidth, f32 cellHeight);
  // Reads a description's NB_COL and NB_ROW (default 16, low 16 bits); false when either is 0
  // or above 256.
  static bool DescriptionGrid(CUtilsParameters* description, u16* columns, u16* rows);
  // Calls visit for every character key of a glyph description with its code.
  static void VisitDescriptionKeys(void (*visit)(void* context, u16 code, const wchar* key), void* context);
  // Whether point lies strictly inside the text's box at position (turned back with
  // TEXT_ROTATED); on a hit position->z = 1 and the result is 1.
  u8 HitTestText(const wchar* text, const vec3* size, u32 flags, vec3* position, const f32* point, u16 screenHeight);

  CSharedInfos* m_pSharedInfos;
  u32 m_nType = FONT_TYPE_NONE;
  GlyphRect* m_pGlyphs = nullptr;
  GlyphSheetInfo* m_pSheetInfo = nullptr;
  const wchar* m_pBatchText = nullptr;
  const wchar* m_pPendingText = nullptr;
  u32 m_nCullMode = 1;
  u32 m_nMaxCharsPerRender = 1024;
  C3DObject* m_p3DObject = nullptr;

 protected:
  // Number of pages (sheets and object entries) and the codes the glyph table holds.
  virtual u32 PageCount() const { return 1; }
  u32 GlyphCount() const { return PageCount() * 256; }
  // Width factor of a code (glyph width at size 1), 0 for no glyph; *rect receives the
  // rectangle (null for no glyph).
  f32 GlyphFactor(u32 code, const GlyphRect** rect) const;
  // Vertex counters of the pages for the batch in progress.
  virtual u32* PageVertexCounts() { return &m_nVertexCount; }
  // Init's first steps: type, batch size, the object and the cull mode.
  i32 MakeObject(u32 type, u32 kindFlags, u32 maxChars);
  // Builds the object's geometry: entries = pages, each page m_nMaxCharsPerRender quads.
  i32 BuildGeometry();
  // Places a texture on the object's entry stage 0; the replaced one goes back to the engine.
  void PlaceTexture(C3DTexture* texture, u32 entry);
  // Page 0's sheet record (there is one); the kept batches are forgotten.
  void SetFirstSheet(const GlyphSheetInfo& sheet);
  // The wrapping shared with the charset font: dropMissing removes codes without glyph pages.
  u32 Wrap(f32 size, const wchar* source, wchar* destination, u32 capacity, u16 maxWidth, wchar breakChar,
           const wchar* noBreakAfter, const wchar* noBreakBefore, u8 keep, bool dropMissing);
  // The sheet record and rectangles of a description-loaded sheet (see loaders 7 to 9).
  i32 FinishDescription(CUtilsParameters* description, u16 columns, u16 rows);

 private:
  // Everything besides the characters and the font's tables that shapes a batch's quads, floats
  // by their bits.
  struct BatchShape {
    u32 nLength;       // characters of the batch
    u32 bCut;          // 1: the text goes on after the batch
    u32 nLineStartX, nX, nY, nSize, nLineHeight;
    u32 nRotated;      // TEXT_ROTATED of the flags
    u32 nColour;       // the vertex colour
    u32 nScreenHeight;
    bool operator==(const BatchShape&) const = default;
    // Whether the other starts at the same place, drawn at the same size and turn.
    bool SamePlace(const BatchShape& o) const {
      return nX == o.nX && nY == o.nY && nLineStartX == o.nLineStartX && nSize == o.nSize &&
             nLineHeight == o.nLineHeight && nRotated == o.nRotated && nScreenHeight == o.nScreenHeight;
    }
  };
  // A kept batch: its shape, its characters (in m_builtText), the first vertex of its quads in
  // each page's range, its quad vertices per page (PageCount() words in m_builtCounts) and the
  // pen after it.
  struct BuiltBatch {
    BatchShape shape;
    u32 nTextStart;
    u32 nFirstVertex;
    u32 nCountsStart;
    vec3 end;
    // Drawn again since it was written (or last moved), and since a later batch was written at
    // its place.
    bool bReused;
  };
  static constexpr u32 kMaxBuiltBatches = 128;

  i32 LoadGlyphsFrom(CUtilsStream* stream);
  i32 MakeTrueTypeFont(const u8* data, u32 size, const wchar* path, u8 characterSize, u8 spaceSize);
  // The kept batch of this shape and these characters; null when there is none.
  BuiltBatch* FindBuiltBatch(const BatchShape& shape, const wchar* text);
  // Whether a new batch of `length` characters fits after the kept ones.
  bool BatchFits(u32 length) const;
  // The first vertex, in each page's range, for a new batch of that shape: after the kept
  // batches, after those drawn again once the others are dropped for want of room, or 0 once
  // every one is forgotten.
  u32 PlaceBatch(const BatchShape& shape);
  // Keeps only the batches drawn again since they were written, their quads written anew one
  // after another from the start of each page's range; each is then counted as not drawn again.
  void KeepReusedBatches();
  // Writes the quads of the batch of that shape (its characters from text) from firstVertex of
  // each page's range, inflated by the table's offsets (a row of stride bytes per character)
  // unless it is null; counts (PageCount() words) gets its vertices per page. Answers the pen
  // after it.
  vec3 WriteQuads(const BatchShape& shape, const wchar* text, u32 firstVertex, const void* table, u32 stride,
                  u32* counts);
  // Keeps the batch just written at firstVertex (PlaceBatch made room for it).
  void KeepBatch(const BatchShape& shape, const wchar* text, u32 firstVertex, const u32* counts, const vec3& end);
  // The entries draw the batch whose quads start at firstVertex of each page's range.
  void ShowBatch(u32 firstVertex, const u32* counts);
  u32 m_nVertexCount = 0;
  std::vector<BuiltBatch> m_builtBatches;
  std::vector<wchar> m_builtText;
  std::vector<u32> m_builtCounts;
  u32 m_nBuiltVertices = 0;  // the first vertex after the kept batches, in each page's range
};
