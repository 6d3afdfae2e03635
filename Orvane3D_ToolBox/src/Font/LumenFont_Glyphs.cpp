// Sheet images with their glyph files or glyph descriptions.
#include <cstring>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/GlyphFile.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// The character keys of a glyph description. "POURCENT" names '%' (37) and, as older
// descriptions expect, code 137 too; '{' has a key of its own.
struct DescriptionKey {
  u16 code;
  const wchar* key;
};

constexpr DescriptionKey kNamedKeys[] = {
    {32, u"SPACE"},        {44, u"VIRGULE"},       {46, u"POINT"},    {58, u"2POINTS"},
    {59, u"POINT_VIRG"},   {61, u"EGAL"},          {64, u"AROBAZ"},   {91, u"CROCHET_OPEN"},
    {93, u"CROCHET_CLOSE"}, {37, u"POURCENT"},     {137, u"POURCENT"},
};

// Codes whose key is the character itself.
bool HasSelfKey(u32 code) {
  // Leaves out the characters with a named key (space , . : ; = @ [ ] %) and the letters, which
  // use MAJ_ and MIN_ keys. Codes such as 94, 96, 124 and 126 have no key at all, so a description
  // cannot set them.
  return (code >= 33 && code <= 36) || (code >= 38 && code <= 43) || code == 45 || (code >= 47 && code <= 57) ||
         code == 60 || code == 62 || code == 63 || code == 92 || code == 95 || code == 123 || code == 125;
}

// A decimal integer as the C runtime's atoi reads it (spaces, a sign, digits), modulo 65536,
// less one.
i32 CellNumber(const wchar* s) {
  while (*s == u' ' || *s == u'\t') ++s;
  // Descriptions count cells from one, hence the less one at the end: "1" gives 0. Text without
  // digits gives -1, and "-1" gives 65534.
  bool negative = false;
  if (*s == u'+' || *s == u'-') negative = *s++ == u'-';
  u32 value = 0;
  // Masking after each digit keeps the value within 16 bits, so a long run of digits cannot
  // overflow: "65537" reads as 1.
  for (; *s >= u'0' && *s <= u'9'; ++s) value = (value * 10 + static_cast<u32>(*s - u'0')) & 0xFFFF;
  if (negative) value = (0x10000 - value) & 0xFFFF;
  return static_cast<i32>(value) - 1;
}

}  // namespace

// Calls visit once per code and key pair, so POURCENT comes twice, for 37 and for 137. The letter
// and single character keys are built in local arrays: visit must use the key during the call and
// not keep the pointer.
void CLumenFont::VisitDescriptionKeys(void (*visit)(void* context, u16 code, const wchar* key), void* context) {
  for (const DescriptionKey& named : kNamedKeys) visit(context, named.code, named.key);
  for (u16 c = 0; c < 26; ++c) {
    const wchar upper[] = {u'M', u'A', u'J', u'_', static_cast<wchar>(u'A' + c), 0};
    const wchar lower[] = {u'M', u'I', u'N', u'_', static_cast<wchar>(u'a' + c), 0};
    visit(context, static_cast<u16>(65 + c), upper);
    visit(context, static_cast<u16>(97 + c), lower);
  }
  for (u16 code = 0; code < 256; ++code) {
    if (!HasSelfKey(code)) continue;
    const wchar key[] = {static_cast<wchar>(code), 0};
    visit(context, code, key);
  }
}

i32 CLumenFont::ParseGlyphDescription(CUtilsParameters* description, f32 cellWidth, f32 cellHeight) {
  struct Context {
    CLumenFont* font;
    CUtilsParameters* description;
    f32 cellWidth, cellHeight;
  } context{this, description, cellWidth, cellHeight};
  // The lambda captures nothing, so it converts to the plain function pointer; the font, the
  // description and the cell size travel through context.
  VisitDescriptionKeys(
      [](void* raw, u16 code, const wchar* key) {
        auto* c = static_cast<Context*>(raw);
        wchar value[260];
        // A key the description lacks reads as "1.1", so its character shows the top left cell
        // instead of staying missing.
        c->description->GetString(u"FONT", key, u"1.1", value, 260);
        wchar* dot = value;
        while (*dot && *dot != u'.') ++dot;
        // A value without a dot leaves the glyph as it was.
        if (!*dot) return;
        *dot = 0;
        const i32 column = CellNumber(value);
        const i32 row = CellNumber(dot + 1);
        // Cell sizes are fractions of the sheet. With 1/16 for both, "3.2" becomes column 2 and
        // row 1, so u runs from 0.125 to 0.1875 and v from 0.0625 to 0.125.
        const GlyphRect rect{static_cast<f32>(column) * c->cellWidth, static_cast<f32>(row) * c->cellHeight,
                             static_cast<f32>(column + 1) * c->cellWidth, static_cast<f32>(row + 1) * c->cellHeight};
        c->font->SetGlyph(code, &rect);
      },
      &context);
  return ERR_OK;
}

bool CLumenFont::DescriptionGrid(CUtilsParameters* description, u16* columns, u16* rows) {
  if (!description) return false;
  *columns = static_cast<u16>(description->GetInt(u"FONT", u"NB_COL", 16));
  *rows = static_cast<u16>(description->GetInt(u"FONT", u"NB_ROW", 16));
  // FinishDescription divides 256 by both values and then 1 by the results: 0 would break the
  // first division, and anything above 256 the second.
  return *columns >= 1 && *columns <= 256 && *rows >= 1 && *rows <= 256;
}

i32 CLumenFont::FinishDescription(CUtilsParameters* description, u16 columns, u16 rows) {
  // The two values act as the cell size on a sheet taken as 256 units wide and high, not as a
  // number of cells: 16 gives 16 cells, 32 gives 8. Remainders are dropped, so 24 gives 10.
  const u32 cellsAcross = 256u / columns, cellsDown = 256u / rows;
  ParseGlyphDescription(description, 1.0f / static_cast<f32>(cellsAcross), 1.0f / static_cast<f32>(cellsDown));
  // A sheet record that makes a cell as wide at size s as the cell's aspect asks: the reference
  // size is the cell height in pixels.
  if (C3DTexture* texture = GetPageTexture(0); texture && m_pSheetInfo) {
    // On a 512 by 512 texture with 16 cells each way a cell is 32 pixels high. GlyphFactor then
    // gives 1/16 * 512 / 32 = 1, a square cell as wide as the text size.
    const u32 cell = texture->m_nHeight / cellsDown;
    // The reference size is one byte. It is held between 1 and 255, because GlyphFactor takes 0 to
    // mean that the sheet has no glyphs.
    SetFirstSheet(GlyphSheetInfo{static_cast<u8>(cell == 0 ? 1 : (cell > 255 ? 255 : cell)),
                                 static_cast<f32>(texture->m_nWidth), static_cast<f32>(texture->m_nHeight)});
  }
  return ERR_OK;
}

i32 CLumenFont::MakeTextureFromAddress(CUtilsParameters* description, const wchar* name, const u8* data, u32 size) {
  u16 columns, rows;
  // The grid is checked before the texture is made, so an unusable description does not cost the
  // font its present sheet. Init must have made the object and the tables.
  if (!m_p3DObject || !m_pGlyphs || !DescriptionGrid(description, &columns, &rows)) return ERR_FAILED;
  if (m_p3DObject->MakeTextureFromAddress(FONT_TEXTURE_FLAGS, FONT_TEXTURE_OPTIONS, data, size, 0, name) < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CLumenFont::MakeTextureFromAddress failed! (\"%s\")\n", name);
    return ERR_FAILED;
  }
  return FinishDescription(description, columns, rows);
}

i32 CLumenFont::LoadTextureFromPacker(CUtilsParameters* description, ResPacker* packer) {
  u16 columns, rows;
  // As in MakeTextureFromAddress, the description is checked before the texture in entry 0 is
  // touched.
  if (!m_p3DObject || !m_pGlyphs || !packer || !DescriptionGrid(description, &columns, &rows)) return ERR_FAILED;
  if (m_p3DObject->LoadTextureFromPacker(FONT_TEXTURE_FLAGS, FONT_TEXTURE_OPTIONS, packer, 0) < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CLumenFont::LoadTextureFromPacker failed! (\"%s\")\n",
             packer->m_szEntryName);
    return ERR_FAILED;
  }
  return FinishDescription(description, columns, rows);
}

i32 CLumenFont::LoadTextureFromFile(CUtilsParameters* description, const wchar* path) {
  u16 columns, rows;
  if (!m_p3DObject || !m_pGlyphs || !DescriptionGrid(description, &columns, &rows)) return ERR_FAILED;
  if (m_p3DObject->LoadTextureFromFile(FONT_TEXTURE_FLAGS, FONT_TEXTURE_OPTIONS, path, 0) < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CLumenFont::LoadTextureFromFile failed! (\"%s\")\n", path);
    return ERR_FAILED;
  }
  // Comes after the texture is in place, since the sheet record is taken from its width and
  // height.
  return FinishDescription(description, columns, rows);
}

// ---- Glyph files ----------------------------------------------------------------------------

i32 CLumenFont::MakeFontGlyphFromAddress(const u8* textureData, u32 textureSize, const u8* glyphData, u32 glyphSize) {
  // The glyph file is checked before the texture is replaced, so a bad pair changes nothing.
  if (glyphSize != GLYPH_FILE_SIZE || !glyphData) return ERR_FAILED;
  // This stream serves for the check alone. It is used up by the reading, so MakeGlyphsFromAddress
  // opens another on the same block.
  CUtilsStreamStatic check(UTILS_STREAM_READ, const_cast<u8*>(glyphData), glyphSize, nullptr);
  GlyphFileData data;
  if (check.Open() < 0 || ReadGlyphFile(&check, &data) < 0) return ERR_FAILED;
  // The texture goes first; the glyph block has already passed its check by then.
  if (MakeGlyphTextureFromAddress(textureData, textureSize) < 0) return ERR_FAILED;
  return MakeGlyphsFromAddress(glyphData, glyphSize) < 0 ? ERR_FAILED : ERR_OK;
}

i32 CLumenFont::MakeGlyphTextureFromAddress(const u8* data, u32 size) {
  if (!m_p3DObject || !data) return ERR_FAILED;
  // The image decoders pick the format by the name's extension, and a block has no name: the
  // format is told by the block's signature. Without a name of its own the sheet cannot be
  // shared by name either, so it is not offered for sharing.
  const wchar* name = u"glyphs.tga";
  // The size is tested before the bytes, so a short block is not read past its end. A block that
  // matches neither signature is handed over as TGA, a format without a leading signature.
  if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
    name = u"glyphs.png";
  } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    name = u"glyphs.jpg";
  }
  // Clearing the lowest flag is what keeps the sheet from being shared under these made-up names.
  return m_p3DObject->MakeTextureFromAddress(FONT_TEXTURE_FLAGS & ~1u, FONT_TEXTURE_OPTIONS, data, size, 0, name) < 0
             ? ERR_FAILED
             : ERR_OK;
}

i32 CLumenFont::MakeGlyphsFromAddress(const u8* data, u32 size) {
  // A glyph file has one exact size; a longer block is refused as well as a shorter one.
  if (!data || size != GLYPH_FILE_SIZE) return ERR_FAILED;
  CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<u8*>(data), size, nullptr);
  return LoadGlyphsFrom(&stream);
}

i32 CLumenFont::LoadFontGlyphFromPacker(ResPacker* texturePacker, ResPacker* glyphPacker) {
  // Either packer may be null, which skips its half: the texture or the glyphs can be replaced
  // alone.
  if (texturePacker && LoadGlyphTextureFromPacker(texturePacker) < 0) return ERR_FAILED;
  if (glyphPacker && LoadGlyphsFromPacker(glyphPacker) < 0) return ERR_FAILED;
  return ERR_OK;
}

i32 CLumenFont::LoadGlyphTextureFromPacker(ResPacker* packer) {
  // No packer means nothing to load and counts as success, while LoadGlyphsFromPacker treats it as
  // an error.
  if (!packer) return ERR_OK;
  if (!m_p3DObject) return ERR_FAILED;
  return m_p3DObject->LoadTextureFromPacker(FONT_TEXTURE_FLAGS, FONT_TEXTURE_OPTIONS, packer, 0) < 0 ? ERR_FAILED
                                                                                                       : ERR_OK;
}

i32 CLumenFont::LoadGlyphsFromPacker(ResPacker* packer) {
  if (!packer) return ERR_FAILED;
  CUtilsStreamPacker stream(UTILS_STREAM_READ, packer);
  return LoadGlyphsFrom(&stream);
}

i32 CLumenFont::LoadFontGlyphFromFile(const wchar* texturePath, const wchar* glyphPath) {
  // The glyph file is checked before the texture is replaced, so a bad pair changes nothing.
  if (!glyphPath) return ERR_FAILED;
  CUtilsStreamFile check(UTILS_STREAM_READ, glyphPath);
  GlyphFileData data;
  const bool usable = check.Open() >= 0 && ReadGlyphFile(&check, &data) >= 0;
  // Closed before LoadGlyphsFromFile opens the same path again.
  check.Close();
  if (!usable) return ERR_FAILED;
  if (LoadGlyphTextureFromFile(texturePath) < 0) return ERR_FAILED;
  return LoadGlyphsFromFile(glyphPath) < 0 ? ERR_FAILED : ERR_OK;
}

i32 CLumenFont::LoadGlyphTextureFromFile(const wchar* path) {
  if (!m_p3DObject || !path) return ERR_FAILED;
  return m_p3DObject->LoadTextureFromFile(FONT_TEXTURE_FLAGS, FONT_TEXTURE_OPTIONS, path, 0) < 0 ? ERR_FAILED : ERR_OK;
}

i32 CLumenFont::LoadGlyphsFromFile(const wchar* path) {
  if (!path) return ERR_FAILED;
  CUtilsStreamFile stream(UTILS_STREAM_READ, path);
  return LoadGlyphsFrom(&stream);
}

i32 CLumenFont::LoadGlyphsFrom(CUtilsStream* stream) {
  if (stream->Open() < 0) return ERR_FAILED;
  // The version is read first and leaves the stream at the records, where LoadGlyphsFromStream
  // goes on.
  const i32 result = ReadGlyphFileVersion(stream) ? LoadGlyphsFromStream(stream) : ERR_FAILED;
  stream->Close();
  return result < 0 ? ERR_FAILED : ERR_OK;
}

// The stream must be open and already past the version, as LoadGlyphsFrom leaves it.
i32 CLumenFont::LoadGlyphsFromStream(CUtilsStream* stream) {
  if (!stream || !m_pGlyphs || !m_pSheetInfo) return ERR_FAILED;
  GlyphFileData data;
  // Everything is read into data before the first glyph is set, so a failed read changes no glyph.
  if (ReadGlyphRecords(stream, &data) < 0) return ERR_FAILED;
  // The second test stops at the end of the first page, even if the file holds records for higher
  // codes.
  for (u32 i = 0; i < GLYPH_RECORD_COUNT && GLYPH_FILE_FIRST_CODE + i < 256; ++i) {
    SetGlyph(static_cast<u16>(GLYPH_FILE_FIRST_CODE + i), &data.aRects[i]);
  }
  // Without the sheet record the new rectangles would be scaled by the size of the old sheet.
  SetFirstSheet(data.sheet);
  return ERR_OK;
}
