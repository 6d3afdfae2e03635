// TrueType fonts: the face is rasterised once into a sheet texture of the font's own
// (GlyphSheet.cpp); drawing never touches FreeType.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DTextureRaw.h"
#include "Orvane3D_ToolBox/GlyphFile.h"
#include "Orvane3D_ToolBox/GlyphSheet.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// Font files above this size are taken as damage rather than read.
constexpr u64 kFaceFileMax = 64u << 20;
// Longest path ReadWholeFile accepts: 259 characters pass, and 260 are refused before any open is
// tried.
constexpr u32 kPathMax = 259;

// The codes a TrueType sheet holds: 32 to 287 (256 to 287 take room but get no glyph).
void TrueTypeCodes(u32 codes[256]) {
  // The index in this array is also the index in the sheet's rectangles, so code 65 sits at index
  // 33.
  for (u32 i = 0; i < 256; ++i) codes[i] = GLYPH_FILE_FIRST_CODE + i;
}

// The whole file at path, or false.
bool ReadWholeFile(const wchar* path, std::vector<u8>* bytes) {
  // An empty file, an oversized one and a short read all give false. The buffer may already be
  // resized by then, so callers must ignore its contents on failure.
  if (!path || UtilsStrLenW(path) > kPathMax) return false;
  CUtilsStreamFile stream(UTILS_STREAM_READ, path);
  if (stream.Open() < 0) return false;
  const u64 size = stream.GetBytesLeft();
  bool ok = size > 0 && size <= kFaceFileMax;
  if (ok) {
    bytes->resize(static_cast<size_t>(size));
    // The narrowing cast loses nothing, because kFaceFileMax keeps the size far below the u32
    // limit.
    ok = stream.Read(bytes->data(), 1, static_cast<u32>(size));
  }
  stream.Close();
  return ok;
}

}  // namespace

// Builds the coverage sheet, uploads it as an 8-bit texture, then records the glyph rectangles and
// the sheet's size. The font is touched only after the upload has succeeded, so a failure leaves
// its glyphs and textures as they were. Every exit after a successful build must free the sheet.
i32 CLumenFont::MakeTrueTypeFont(const u8* data, u32 size, const wchar* path, u8 characterSize, u8 spaceSize) {
  (void)path;
  if (!m_p3DObject || !m_pGlyphs || !m_pSheetInfo || !data) return ERR_FAILED;
  u32 codes[256];
  TrueTypeCodes(codes);
  GlyphSheet sheet;
  const i32 built = BuildGlyphSheet(data, size, nullptr, codes, 256, characterSize, spaceSize, &sheet);
  if (built < 0) return ERR_FAILED;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  C3DTexture* texture = engine ? engine->CreateTexture(FONT_TEXTURE_FLAGS, FONT_TEXTURE_OPTIONS) : nullptr;
  if (!texture) {
    FreeGlyphSheet(&sheet);
    return ERR_FAILED;
  }
  // The engine's pixel buffers are bottom-up.
  std::vector<u8> pixels(static_cast<size_t>(GLYPH_SHEET_WIDTH) * sheet.nHeight);
  for (u32 y = 0; y < sheet.nHeight; ++y) {
    // Rows are copied in reverse order: in a sheet 64 rows high, row 0 lands in row 63 and row 63
    // in row 0.
    std::memcpy(&pixels[static_cast<size_t>(sheet.nHeight - 1 - y) * GLYPH_SHEET_WIDTH],
                sheet.pCoverage + static_cast<size_t>(y) * GLYPH_SHEET_WIDTH, GLYPH_SHEET_WIDTH);
  }
  const i32 created = texture->CreateTexture(static_cast<u16>(GLYPH_SHEET_WIDTH), static_cast<u16>(sheet.nHeight), 8,
                                             pixels.data(), nullptr);
  // The texture was made by the engine, so it goes back through the engine. The caller gets the
  // texture's own error code here rather than ERR_FAILED.
  if (created < 0) {
    engine->ReleaseTexture(texture, 1);
    FreeGlyphSheet(&sheet);
    return created;
  }
  PlaceTexture(texture, 0);
  // Indices 0 to 223 carry codes 32 to 255. From index 224 on the code would be 256 or more, and
  // 0xFFFF is passed in its place.
  for (u32 i = 0; i < 256; ++i) SetGlyph(static_cast<u16>(codes[i] < 256 ? codes[i] : 0xFFFF), &sheet.aRects[i]);
  SetFirstSheet(GlyphSheetInfo{characterSize, static_cast<f32>(GLYPH_SHEET_WIDTH), static_cast<f32>(sheet.nHeight)});
  FreeGlyphSheet(&sheet);
  return created;
}

i32 CLumenFont::MakeFontTTFFromAddress(const wchar* name, const u8* data, u32 size, u8 characterSize, u8 spaceSize) {
  (void)name;
  return MakeTrueTypeFont(data, size, nullptr, characterSize, spaceSize);
}

// Reads the packer's current entry, so the caller must have opened that entry first. An entry of
// size zero is refused. The bytes live in a local buffer that lasts until the font is made, and
// the stream is closed before that starts.
i32 CLumenFont::LoadFontTTFFromPacker(ResPacker* packer, u8 characterSize, u8 spaceSize) {
  if (!packer) return ERR_FAILED;
  CUtilsStreamPacker stream(UTILS_STREAM_READ, packer);
  if (stream.Open() < 0) return ERR_FAILED;
  std::vector<u8> bytes(packer->m_nEntrySize);
  const bool read = !bytes.empty() && stream.Read(bytes.data(), packer->m_nEntrySize, 1);
  stream.Close();
  if (!read) return ERR_FAILED;
  return MakeFontTTFFromAddress(packer->m_szEntryName, bytes.data(), packer->m_nEntrySize, characterSize, spaceSize);
}

i32 CLumenFont::LoadFontTTFFromFile(const wchar* path, u8 characterSize, u8 spaceSize) {
  std::vector<u8> bytes;
  if (!ReadWholeFile(path, &bytes)) return ERR_FAILED;
  return MakeTrueTypeFont(bytes.data(), static_cast<u32>(bytes.size()), path, characterSize, spaceSize);
}

// Writes a font file's sheet as a glyph file plus a PNG, without making a texture. Both sizes must
// match those wanted at load time, since they shape the sheet and are part of the file names.
i32 CLumenFont::ExportGlyphs(const wchar* path, u8 characterSize, u8 spaceSize) {
  std::vector<u8> bytes;
  if (!ReadWholeFile(path, &bytes)) return ERR_FAILED;
  u32 codes[256];
  TrueTypeCodes(codes);
  GlyphSheet sheet;
  if (BuildGlyphSheet(bytes.data(), static_cast<u32>(bytes.size()), nullptr, codes, 256, characterSize, spaceSize,
                      &sheet) < 0) {
    return ERR_FAILED;
  }
  const GlyphSheetInfo info{characterSize, static_cast<f32>(GLYPH_SHEET_WIDTH), static_cast<f32>(sheet.nHeight)};
  SetFirstSheet(info);
  // For a.ttf with character size 24, space size 2 and a sheet 512 high, the stem is a.ttf, a dot,
  // the sheet width, then x512.24.2. Exports at other sizes therefore do not overwrite each other.
  const std::u16string stem =
      UtilsFormat(u"%s.%dx%d.%d.%d", path, GLYPH_SHEET_WIDTH, sheet.nHeight, characterSize, spaceSize);
  const std::u16string glyphName = stem + u".glyph";
  const std::u16string imageName = stem + u".png";

  i32 result = ERR_OK;
  u8 file[GLYPH_FILE_SIZE];
  EncodeGlyphFile(sheet.aRects, info, file);
  CUtilsStreamFile glyphFile(UTILS_STREAM_WRITE, glyphName.c_str());
  // Opened before the image is made, so when the glyph file cannot be created no image is written
  // either.
  if (glyphFile.Open() < 0) {
    result = ERR_FAILED;
  } else {
    // The image first: a glyph file is only completed when its sheet image was written too,
    // but it is always completed and closed once created.
    u8* rgba = static_cast<u8*>(UTILS_ALLOC(GLYPH_SHEET_WIDTH * sheet.nHeight * 4));
    if (!rgba) {
      result = ERR_FAILED;
    } else {
      // Colour is solid white and the coverage goes into alpha: a coverage of 128 becomes 255,
      // 255, 255, 128.
      for (size_t i = 0; i < static_cast<size_t>(GLYPH_SHEET_WIDTH) * sheet.nHeight; ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0xFF;
        rgba[i * 4 + 3] = sheet.pCoverage[i];
      }
      C3DTextureRaw image(m_pSharedInfos);
      // The buffer is not freed in this method; after Attach it is left to the image and its
      // Release.
      image.Attach(static_cast<u16>(GLYPH_SHEET_WIDTH), static_cast<u16>(sheet.nHeight), 32, rgba);
      if (image.SaveToFile(imageName.c_str(), 1) < 0) result = ERR_FAILED;
      image.Release();
    }
    // Runs even when the image failed, and result then stays ERR_FAILED. Callers must go by the
    // return value, not by the presence of the glyph file.
    if (!glyphFile.Write(file, 1, GLYPH_FILE_SIZE)) result = ERR_FAILED;
    glyphFile.Close();
  }
  FreeGlyphSheet(&sheet);
  return result;
}
