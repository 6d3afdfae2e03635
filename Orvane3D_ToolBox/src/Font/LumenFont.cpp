/*
 * Sets up and holds what a font drawn from texture sheets needs: a 3D object with room for a batch
 * of quads, a table of glyph rectangles and the sheet records that turn rectangles into widths.
 * Init or Load comes first, because setting glyphs without those tables does nothing.
 * BuildGeometry sizes the object from the page count and the batch size. Changes to geometry,
 * glyphs or sheet sizes also drop the kept batches, whose quads were worked out from the old
 * values. Measuring, wrapping and drawing all take their widths from GlyphFactor.
 */
#include "Orvane3D_ToolBox/LumenFont.h"

#include <cstring>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

CLumenFont::CLumenFont(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CLumenFont::~CLumenFont() {
  if (m_pGlyphs) UtilsFree(m_pGlyphs, __FILE__, __LINE__);
  if (m_pSheetInfo) UtilsFree(m_pSheetInfo, __FILE__, __LINE__);
}

i32 CLumenFont::BuildGeometry() {
  const u32 pages = PageCount();
  // Six vertices and six indices per character, with a full batch of room for each page, since all
  // the characters of a batch may fall on one page. With 2 pages and 100 characters, perPage is
  // 600 and the object gets 1200 of both.
  const u32 perPage = m_nMaxCharsPerRender * 6;
  ForgetBuiltBatches();
  if (m_p3DObject->InitConstruct(pages, pages * perPage, pages * perPage) < 0) return ERR_FAILED;
  // The kept batches' records take their room once: drawing allocates nothing.
  m_builtBatches.reserve(kMaxBuiltBatches);
  // The same limit as in BatchFits, so appending a batch's characters does not outgrow the
  // reserve.
  m_builtText.reserve(size_t{2} * m_nMaxCharsPerRender);
  m_builtCounts.reserve(size_t{kMaxBuiltBatches} * pages);
  m_p3DObject->LockIndices();
  if (pages == 1) {
    m_p3DObject->ResetIndices();
  } else {
    for (u32 p = 0; p < pages; ++p) m_p3DObject->SetIndexSequence(p * perPage, perPage);
  }
  m_p3DObject->Update(0);
  return ERR_OK;
}

i32 CLumenFont::MakeObject(u32 type, u32 kindFlags, u32 maxChars) {
  m_nType = type;
  m_nMaxCharsPerRender = maxChars;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  u32 creation = 0;
  if (kindFlags & FONT_KIND_SCREEN) {
    creation = FONT_OBJECT_SCREEN_FLAGS;
  } else if (kindFlags & FONT_KIND_LIT) {
    creation = FONT_OBJECT_LIT_FLAGS;
  }
  // The new object is made before the old one is released, so a failure leaves the font with the
  // object it had. With neither kind flag, creation stays 0 and the call fails.
  C3DObject* object = creation && engine ? engine->CreateObject(creation, FONT_RENDER_FLAGS) : nullptr;
  if (!object) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_TEXTURE_CREATE);
    return ERR_TEXTURE_CREATE;
  }
  if (m_p3DObject) engine->ReleaseObject(m_p3DObject);
  m_p3DObject = object;
  ForgetBuiltBatches();
  // The first matching flag wins; with none of the three set, the cull mode stays as it was.
  if (kindFlags & 0x4) {
    m_nCullMode = 0;
  } else if (kindFlags & 0x10) {
    m_nCullMode = 2;
  } else if (kindFlags & 0x8) {
    m_nCullMode = 1;
  }
  return ERR_OK;
}

i32 CLumenFont::Init(u32 type, u32 kindFlags, u32 maxChars) {
  const i32 made = MakeObject(type, kindFlags, maxChars);
  if (made < 0) return made;
  // A plain font keeps every index below 65536.
  if (m_nMaxCharsPerRender == 0 || m_nMaxCharsPerRender > 10922) return ERR_FAILED;
  if (BuildGeometry() < 0) return ERR_FAILED;
  if (m_pGlyphs) UtilsFree(m_pGlyphs, __FILE__, __LINE__);
  if (m_pSheetInfo) UtilsFree(m_pSheetInfo, __FILE__, __LINE__);
  // Zeroed records count as missing in GlyphFactor, so the font measures as empty until glyphs and
  // a sheet are set.
  m_pGlyphs = static_cast<GlyphRect*>(UtilsCalloc(256, sizeof(GlyphRect), __FILE__, __LINE__));
  m_pSheetInfo = static_cast<GlyphSheetInfo*>(UtilsCalloc(1, sizeof(GlyphSheetInfo), __FILE__, __LINE__));
  if (!m_pGlyphs || !m_pSheetInfo) return ERR_OUT_OF_MEMORY;
  return ERR_OK;
}

// Copies another font with a batch size of its own. The object and both tables are obtained before
// anything here changes, so failures up to that point leave this font as it was.
i32 CLumenFont::Load(CLumenFont* source, u32 maxChars) {
  if (!source || !source->m_p3DObject || !source->m_pGlyphs || !source->m_pSheetInfo) return ERR_FAILED;
  if (maxChars == 0 || maxChars > 10922) return ERR_FAILED;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  C3DObject* object = engine ? engine->CreateObject(source->m_p3DObject->m_nCreationFlags,
                                                     source->m_p3DObject->m_nRenderFlags)
                             : nullptr;
  if (!object) return ERR_FAILED;
  GlyphRect* glyphs = static_cast<GlyphRect*>(UtilsAlloc(256 * sizeof(GlyphRect), __FILE__, __LINE__));
  GlyphSheetInfo* sheet = static_cast<GlyphSheetInfo*>(UtilsAlloc(sizeof(GlyphSheetInfo), __FILE__, __LINE__));
  if (!glyphs || !sheet) {
    if (glyphs) UtilsFree(glyphs, __FILE__, __LINE__);
    if (sheet) UtilsFree(sheet, __FILE__, __LINE__);
    engine->ReleaseObject(object);
    return ERR_OUT_OF_MEMORY;
  }
  if (m_p3DObject) engine->ReleaseObject(m_p3DObject);
  m_p3DObject = object;
  m_nMaxCharsPerRender = maxChars;
  m_nCullMode = source->m_nCullMode;
  m_nType = source->m_nType;
  std::memcpy(glyphs, source->m_pGlyphs, 256 * sizeof(GlyphRect));
  *sheet = *source->m_pSheetInfo;
  if (m_pGlyphs) UtilsFree(m_pGlyphs, __FILE__, __LINE__);
  if (m_pSheetInfo) UtilsFree(m_pSheetInfo, __FILE__, __LINE__);
  m_pGlyphs = glyphs;
  m_pSheetInfo = sheet;
  if (BuildGeometry() < 0) return ERR_FAILED;
  // Textures go in after BuildGeometry has laid out the object's entries. The entries get the
  // source's own texture pointers; no image is loaded again.
  for (u32 i = 0; i < source->m_p3DObject->m_nEntryCount; ++i) object->SetEntryTexture(source->GetPageTexture(i), i, 0);
  return ERR_OK;
}

i32 CLumenFont::Release() {
  m_pBatchText = nullptr;
  m_pPendingText = nullptr;
  ForgetBuiltBatches();
  if (m_p3DObject) {
    if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseObject(m_p3DObject);
  }
  m_p3DObject = nullptr;
  if (m_pGlyphs) UtilsFree(m_pGlyphs, __FILE__, __LINE__);
  if (m_pSheetInfo) UtilsFree(m_pSheetInfo, __FILE__, __LINE__);
  // Nulled so that a second Release or the destructor does not free them again.
  m_pGlyphs = nullptr;
  m_pSheetInfo = nullptr;
  return ERR_OK;
}

C3DTexture* CLumenFont::GetPageTexture(u32 entry) {
  return m_p3DObject ? m_p3DObject->GetEntryTexture(entry, 0) : nullptr;
}

void CLumenFont::SetGlyph(u16 code, const GlyphRect* rect) {
  if (code >= GlyphCount() || !m_pGlyphs || !rect) return;
  m_pGlyphs[code] = *rect;
  // Kept quads hold the old rectangle's texture coordinates and width.
  ForgetBuiltBatches();
}

void CLumenFont::SetFirstSheet(const GlyphSheetInfo& sheet) {
  if (!m_pSheetInfo) return;
  m_pSheetInfo[0] = sheet;
  ForgetBuiltBatches();
}

void CLumenFont::PlaceTexture(C3DTexture* texture, u32 entry) {
  C3DTexture* old = m_p3DObject->GetEntryTexture(entry, 0);
  m_p3DObject->SetEntryTexture(texture, entry, 0);
  // The entry already points to the new texture when the old one is released. Placing the same
  // texture again must not release it.
  if (old && old != texture) {
    if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseTexture(old, 0);
  }
}

// Gives the glyph's width for size 1; callers multiply it by the text size. A null rect tells a
// missing glyph from one of zero width. A rectangle from 0.25 to 0.375 on a sheet 256 wide with
// reference size 32 gives 0.125 * 256 / 32 = 1, so 20 units at size 20.
f32 CLumenFont::GlyphFactor(u32 code, const GlyphRect** rect) const {
  *rect = nullptr;
  if (!m_pGlyphs || !m_pSheetInfo || code >= GlyphCount()) return 0.0f;
  const GlyphRect& g = m_pGlyphs[code];
  if (g.uLeft == 0.0f && g.vTop == 0.0f && g.uRight == 0.0f && g.vBottom == 0.0f) return 0.0f;
  // The high byte of a code is its page, and each page has its own sheet record.
  const GlyphSheetInfo& sheet = m_pSheetInfo[code >> 8];
  if (sheet.nRefSize == 0) return 0.0f;
  *rect = &g;
  return (g.uRight - g.uLeft) * sheet.fWidth / static_cast<f32>(sheet.nRefSize);
}
