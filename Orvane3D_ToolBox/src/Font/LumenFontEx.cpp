/*
 * Extends the font to many pages of 256 codes, loaded from a charset file or copied from another
 * such font. Init makes the 3D object alone; the tables and the geometry wait for a charset, as
 * the page count is not known before. Both loading and copying build a complete new set of tables
 * first and then swap it in, so running out of memory leaves the current font in place. The page
 * count also caps the batch size, because all pages share one 16-bit index range.
 */
#include "Orvane3D_ToolBox/LumenFontEx.h"

#include <cstring>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/GlyphFile.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// The batch size for a page count under the 16-bit index limit; 0 when it would be under 128.
u32 BatchLimit(u32 pages, u32 maxChars) {
  // The product is taken in 64 bits so that it cannot wrap. With 4 pages and 5000 characters it is
  // 120000, so the batch drops to 10922 / 4 = 2730, which makes 65520. At 86 pages the quotient is
  // 127, too small to accept.
  if (static_cast<u64>(pages) * maxChars * 6 > 65535) maxChars = 10922 / pages;
  return maxChars < CHARSET_MIN_CHARS_PER_RENDER ? 0 : maxChars;
}

// Fresh page records, counters, glyph table and sheet records for pages; all or nothing.
struct PageTables {
  CharsetPage* pages = nullptr;
  u32* counts = nullptr;
  GlyphRect* glyphs = nullptr;
  GlyphSheetInfo* sheets = nullptr;
  // May return false with some of the blocks made; Free handles that. The zeroing matters, as Free
  // tells by a null pCharacters that a page has no characters yet.
  bool Allocate(u32 count) {
    pages = static_cast<CharsetPage*>(UTILS_CALLOC(count, sizeof(CharsetPage)));
    counts = static_cast<u32*>(UTILS_CALLOC(count, sizeof(u32)));
    glyphs = static_cast<GlyphRect*>(UTILS_CALLOC(count * 256, sizeof(GlyphRect)));
    sheets = static_cast<GlyphSheetInfo*>(UTILS_CALLOC(count, sizeof(GlyphSheetInfo)));
    return pages && counts && glyphs && sheets;
  }
  bool CopyCharacters(u32 page, const wchar* characters, u32 count) {
    pages[page].nCharacterCount = count;
    // An empty page keeps its null pointer, and its count of 0 stops DecodeCharset from reading
    // it.
    if (!count) return true;
    pages[page].pCharacters = static_cast<wchar*>(UTILS_ALLOC(count * sizeof(wchar)));
    if (!pages[page].pCharacters) return false;
    std::memcpy(pages[page].pCharacters, characters, count * sizeof(wchar));
    return true;
  }
  // The count must be the one given to Allocate, since it bounds the walk over the page records.
  void Free(u32 count) {
    for (u32 p = 0; pages && p < count; ++p) {
      if (pages[p].pCharacters) UTILS_FREE(pages[p].pCharacters);
    }
    if (pages) UTILS_FREE(pages);
    if (counts) UTILS_FREE(counts);
    if (glyphs) UTILS_FREE(glyphs);
    if (sheets) UTILS_FREE(sheets);
    *this = PageTables{};
  }
};

}  // namespace

CLumenFontEx::~CLumenFontEx() {
  if (m_pPages) UTILS_FREE(m_pPages);
  if (m_pPageVertexCounts) UTILS_FREE(m_pPageVertexCounts);
}

void CLumenFontEx::FreePages() {
  // The characters go before the array that points to them, and the count is reset last because
  // this loop depends on it.
  for (u32 p = 0; m_pPages && p < m_nPageCount; ++p) {
    if (m_pPages[p].pCharacters) UTILS_FREE(m_pPages[p].pCharacters);
  }
  if (m_pPages) UTILS_FREE(m_pPages);
  if (m_pPageVertexCounts) UTILS_FREE(m_pPageVertexCounts);
  m_pPages = nullptr;
  m_pPageVertexCounts = nullptr;
  m_nPageCount = 0;
}

i32 CLumenFontEx::Init(u32 type, u32 kindFlags, u32 maxChars) { return MakeObject(type, kindFlags, maxChars); }

i32 CLumenFontEx::Release() {
  CLumenFont::Release();
  FreePages();
  return ERR_OK;
}

i32 CLumenFontEx::MakeFontCharsetFromAddress(const u8* data, u32 size) {
  if (!data) return ERR_FAILED;
  // The cast is there for the stream's parameter type; the stream is opened for reading.
  CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<u8*>(data), size, nullptr);
  return LoadFrom(&stream);
}

i32 CLumenFontEx::LoadFontCharsetFromPacker(ResPacker* packer) {
  if (!packer) return ERR_FAILED;
  CUtilsStreamPacker stream(UTILS_STREAM_READ, packer);
  return LoadFrom(&stream);
}

i32 CLumenFontEx::LoadFontCharsetFromFile(const wchar* path) {
  if (!path) return ERR_FAILED;
  CUtilsStreamFile stream(UTILS_STREAM_READ, path);
  return LoadFrom(&stream);
}

// Closes the stream whether or not the reading worked; a stream that failed to open is not closed.
i32 CLumenFontEx::LoadFrom(CUtilsStream* stream) {
  if (stream->Open() < 0) return ERR_FAILED;
  const i32 result = LoadFontCharsetFromStream(stream);
  stream->Close();
  return result;
}

// Init must have made the 3D object first. The file is read whole and the new tables are filled
// before the old ones are freed, so a bad file or a failed allocation does not disturb the font in
// use.
i32 CLumenFontEx::LoadFontCharsetFromStream(CUtilsStream* stream) {
  if (!stream || !m_p3DObject) return ERR_FAILED;
  CharsetData data;
  if (ReadCharsetFile(stream, &data) < 0) return ERR_FAILED;
  const u32 pages = static_cast<u32>(data.pages.size());
  const u32 batch = BatchLimit(pages, m_nMaxCharsPerRender);
  if (!batch) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CLumenFontEx::LoadFontCharsetFromStream failed! m_nMaxCharsPerRender=%d\n",
             10922 / pages);
    return ERR_FAILED;
  }
  PageTables tables;
  bool made = tables.Allocate(pages);
  for (u32 p = 0; made && p < pages; ++p) {
    tables.pages[p].nScriptBits = data.pages[p].nScriptBits;
    tables.pages[p].nSecondWord = data.pages[p].nSecondWord;
    made = tables.CopyCharacters(p, data.pages[p].characters.data(), static_cast<u32>(data.pages[p].characters.size()));
  }
  if (!made) {
    tables.Free(pages);
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // Both copies rely on ReadCharsetFile having filled 256 rectangles and one sheet record for each
  // page.
  std::memcpy(tables.glyphs, data.rects.data(), pages * 256 * sizeof(GlyphRect));
  std::memcpy(tables.sheets, data.sheets.data(), pages * sizeof(GlyphSheetInfo));

  FreePages();
  if (m_pGlyphs) UTILS_FREE(m_pGlyphs);
  if (m_pSheetInfo) UTILS_FREE(m_pSheetInfo);
  m_pPages = tables.pages;
  m_pPageVertexCounts = tables.counts;
  m_pGlyphs = tables.glyphs;
  m_pSheetInfo = tables.sheets;
  m_nPageCount = pages;
  m_nTextureCount = data.nTextureCount;
  // The capped size replaces the one given to Init, so a later load starts from it.
  m_nMaxCharsPerRender = batch;
  m_p3DObject->Release();
  // Must follow the new page count and batch size, as BuildGeometry sizes the object from them. It
  // also drops the kept batches, which belong to the old glyphs.
  return BuildGeometry() < 0 ? ERR_FAILED : ERR_OK;
}

i32 CLumenFontEx::SetPageTextures(C3DTexture** textures, u32 count) {
  // A null array is accepted when count is 0.
  if (!m_p3DObject || count > m_nTextureCount || count > m_nPageCount || (count && !textures)) return ERR_FAILED;
  for (u32 i = 0; i < count; ++i) m_p3DObject->SetEntryTexture(textures[i], i, 0);
  return ERR_OK;
}

// Turns page codes back into characters, in place. Code 0x0105 becomes the character at index 5 of
// page 1; a code outside the pages or past a page's count stays as it is.
void CLumenFontEx::DecodeCharset(wchar* text) {
  for (; text && *text; ++text) {
    const u32 page = *text >> 8, index = *text & 0xFF;
    if (page < m_nPageCount && index < m_pPages[page].nCharacterCount) *text = m_pPages[page].pCharacters[index];
  }
}

u32 CLumenFontEx::WrapCharsetText(f32 size, f32 lineHeight, const wchar* source, wchar* destination, u32 capacity,
                                  u16 maxWidth, wchar breakChar, const wchar* noBreakAfter,
                                  const wchar* noBreakBefore) {
  (void)lineHeight;
  // Calls Wrap with dropMissing set, so codes of pages the font lacks are left out of the result.
  // With keep at 0, a break character that ends the text is left out too.
  return Wrap(size, source, destination, capacity, maxWidth, breakChar, noBreakAfter, noBreakBefore, 0, true);
}

i32 CLumenFontEx::Load(CLumenFont* source, u32 maxChars) {
  // A font without page records cannot be the source, so a plain CLumenFont is refused here.
  auto* from = dynamic_cast<CLumenFontEx*>(source);
  if (!from || !from->m_p3DObject || !from->m_pPages || !from->m_nPageCount) return ERR_FAILED;
  const u32 pages = from->m_nPageCount;
  const u32 batch = BatchLimit(pages, maxChars);
  if (!batch) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CLumenFontEx::Load failed! m_nMaxCharsPerRender=%d\n", 10922 / pages);
    return ERR_FAILED;
  }
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  C3DObject* object =
      engine ? engine->CreateObject(from->m_p3DObject->m_nCreationFlags, from->m_p3DObject->m_nRenderFlags) : nullptr;
  if (!object) return ERR_FAILED;
  PageTables tables;
  bool made = tables.Allocate(pages);
  for (u32 p = 0; made && p < pages; ++p) {
    tables.pages[p] = from->m_pPages[p];
    // Cleared before CopyCharacters, which can fail: otherwise Free would release the source
    // font's characters.
    tables.pages[p].pCharacters = nullptr;
    made = tables.CopyCharacters(p, from->m_pPages[p].pCharacters, from->m_pPages[p].nCharacterCount);
  }
  if (!made) {
    tables.Free(pages);
    engine->ReleaseObject(object);
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  std::memcpy(tables.glyphs, from->m_pGlyphs, pages * 256 * sizeof(GlyphRect));
  std::memcpy(tables.sheets, from->m_pSheetInfo, pages * sizeof(GlyphSheetInfo));
  // From here on the font changes; everything that could run out of memory in this method's own
  // allocations is done.
  if (m_p3DObject) engine->ReleaseObject(m_p3DObject);
  FreePages();
  if (m_pGlyphs) UTILS_FREE(m_pGlyphs);
  if (m_pSheetInfo) UTILS_FREE(m_pSheetInfo);
  m_p3DObject = object;
  m_nType = from->m_nType;
  m_nCullMode = from->m_nCullMode;
  m_pPages = tables.pages;
  m_pPageVertexCounts = tables.counts;
  m_pGlyphs = tables.glyphs;
  m_pSheetInfo = tables.sheets;
  m_nPageCount = pages;
  m_nTextureCount = from->m_nTextureCount;
  m_nMaxCharsPerRender = batch;
  if (BuildGeometry() < 0) return ERR_FAILED;
  // The entries are there once BuildGeometry has run. Both fonts then refer to the same textures.
  for (u32 p = 0; p < pages; ++p) object->SetEntryTexture(from->GetPageTexture(p), p, 0);
  return ERR_OK;
}
