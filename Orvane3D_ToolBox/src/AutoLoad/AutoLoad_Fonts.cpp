/*
 * Loads a font from memory, from a packer or from a file, as the mode says, using names read from
 * the parameters. A name is resolved first, the resource is then found through the function
 * pointers in CSharedInfos, and the font object does the decoding. Memory lookups share the single
 * m_memResource slot and packer lookups move the position of a shared open file, so the order of
 * lookups and reads matters. Failures end in Fail, which logs, sets the last error and gives the
 * code to return. A mode outside the three loads nothing and still returns ERR_OK.
 */
#include "Orvane3D_ToolBox/AutoLoad_Fonts.h"

#include "Orvane3D_ToolBox/GlyphFile.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/LumenFontEx.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// Names and paths of the original buffers hold 259 characters; the values are read into a
// larger buffer so that a longer one is seen and refused rather than cut.
constexpr u32 kNameMax = 259;
constexpr u32 kReadMax = 1024;

// The buffer starts zero-filled, so a name that was never resolved reads as an empty string, which
// Fits accepts.
struct Name {
  wchar text[kReadMax] = {};
  bool Fits() const { return UtilsStrLenW(text) <= kNameMax; }
};

// The name for the mode: the parameter string (memory, packer) or the data path plus the
// parameter path (file).
void ResolveName(u8 mode, CUtilsParameters* params, const wchar* section, const wchar* key, const wchar* def,
                 CSharedInfos* s, Name* out) {
  // Without parameters the name stays empty; def is not used either.
  if (!params) return;
  if (mode == RESOURCE_FILE) {
    params->GetPath(section, key, def, out->text, kReadMax, s->m_szDataPath);
  } else {
    params->GetString(section, key, def, out->text, kReadMax);
  }
  // Forces a terminator in the last slot, so that the length count in Fits stops inside the
  // buffer.
  out->text[kReadMax - 1] = 0;
}

// The log line must contain one %s, which receives the name. The last error text is the same
// whether the resource was not found or the font refused it; the log line tells which step was
// tried.
i32 Fail(CSharedInfos* s, const wchar* line, const wchar* name) {
  UtilsLog(s->m_szLogPath, 1, line, name);
  UtilsSprintf(s->m_szLastError, u"Missing file: %s", name);
  return ERR_FAILED;
}

// The result lands in s->m_memResource, which the next lookup overwrites, so a caller needing two
// resources must copy the first. The tests run left to right: a name of 260 characters or a null
// finder ends the lookup before the call.
bool FindMemory(CSharedInfos* s, const Name& name) {
  return name.Fits() && s->m_pfnFindStatic && s->m_pfnFindStatic(name.text, &s->m_memResource) >= 0;
}

// Positions the given record on the named entry. The record may be the main packer or a side one;
// in both cases the read must follow before another entry is opened on the same file.
bool OpenPacked(CSharedInfos* s, const Name& name, ResPacker* packer) {
  return name.Fits() && s->m_pfnOpenPacked && s->m_pfnOpenPacked(name.text, packer) >= 0;
}

// A packer record of its own over the main packer's open file (and its index), so that two
// entries can be positioned one after the other without disturbing the main record.
ResPacker SidePacker(const CSharedInfos* s) {
  // Only the file, base offset and index are taken over; the remaining fields start at zero. The
  // file pointer is the main packer's own, not a second handle.
  ResPacker packer{};
  packer.m_pFile = s->m_packer.m_pFile;
  packer.m_nBaseOffset = s->m_packer.m_nBaseOffset;
  packer.m_pIndex = s->m_packer.m_pIndex;
  return packer;
}

}  // namespace

i32 AutoLoadFontTTFFromParam(u8 mode, CLumenFont* font, i32 characterSize, i32 spaceSize, CUtilsParameters* params,
                             const wchar* section, const wchar* key, const wchar* def, CSharedInfos* s) {
  // Both sizes are narrowed to a byte: 30 and 3 pass unchanged, while 300 would arrive as 44.
  const u8 c = static_cast<u8>(characterSize), sp = static_cast<u8>(spaceSize);
  Name name;
  ResolveName(mode, params, section, key, def, s, &name);
  switch (mode) {
    case RESOURCE_MEMORY:
      // The lookup must stay on the left of the ||, because the address and size read on the right
      // are filled in by it.
      if (!FindMemory(s, name) ||
          font->MakeFontTTFFromAddress(name.text, static_cast<const u8*>(s->m_memResource.pAddress),
                                       s->m_memResource.nSize, c, sp) < 0) {
        return Fail(s, u"# AutoLoadFontTTFFromParam::MakeFontTTFFromAddress failed! (\"%s\")\n", name.text);
      }
      return ERR_OK;
    case RESOURCE_PACKER:
      if (!OpenPacked(s, name, &s->m_packer) || font->LoadFontTTFFromPacker(&s->m_packer, c, sp) < 0) {
        return Fail(s, u"# AutoLoadFontTTFFromParam::LoadFontTTFFromPacker failed! (\"%s\")\n", name.text);
      }
      return ERR_OK;
    case RESOURCE_FILE:
      if (!name.Fits() || font->LoadFontTTFFromFile(name.text, c, sp) < 0) {
        return Fail(s, u"# AutoLoadFontTTFFromParam::LoadFontTTFFromFile failed! (\"%s\")\n", name.text);
      }
      return ERR_OK;
    default:
      return ERR_OK;
  }
}

// A glyph font needs two resources, a texture and a file of rectangles, each with its own section,
// key and default. The failure message carries one name, so the branches choose which of the two
// to report.
i32 AutoLoadFontGlyphFromParam(u8 mode, CLumenFont* font, CUtilsParameters* params, const wchar* textureSection,
                               const wchar* textureKey, const wchar* textureDefault, const wchar* glyphSection,
                               const wchar* glyphKey, const wchar* glyphDefault, CSharedInfos* s) {
  Name texture, glyphs;
  ResolveName(mode, params, textureSection, textureKey, textureDefault, s, &texture);
  switch (mode) {
    case RESOURCE_MEMORY: {
      constexpr const wchar* line = u"# AutoLoadFontGlyphFromParam::MakeFontGlyphFromAddress failed! (\"%s\")\n";
      if (!FindMemory(s, texture)) return Fail(s, line, texture.text);
      // This copy is needed because the glyph lookup below writes to the same m_memResource.
      // Without it the font would be given the glyph data as its image.
      const MemoryResource image = s->m_memResource;
      ResolveName(mode, params, glyphSection, glyphKey, glyphDefault, s, &glyphs);
      // When the font itself refuses the data, the glyph name is reported, whichever of the two
      // buffers was the cause.
      if (!FindMemory(s, glyphs) ||
          font->MakeFontGlyphFromAddress(static_cast<const u8*>(image.pAddress), image.nSize,
                                         static_cast<const u8*>(s->m_memResource.pAddress),
                                         s->m_memResource.nSize) < 0) {
        return Fail(s, line, glyphs.text);
      }
      return ERR_OK;
    }
    case RESOURCE_PACKER: {
      constexpr const wchar* line = u"# AutoLoadFontGlyphFromParam::LoadFontGlyphFromPacker failed! (\"%s\")\n";
      ResPacker texturePacker = SidePacker(s);
      // This first opening only proves that the texture entry exists. It is opened again below,
      // after the glyph check has moved the file position.
      if (!OpenPacked(s, texture, &texturePacker)) return Fail(s, line, texture.text);
      // The glyph entry is checked before the texture is replaced, so a font whose glyph file
      // is missing or damaged keeps its sheet and rectangles.
      ResolveName(mode, params, glyphSection, glyphKey, glyphDefault, s, &glyphs);
      ResPacker glyphPacker = SidePacker(s);
      GlyphFileData data;
      CUtilsStreamPacker check(UTILS_STREAM_READ, &glyphPacker);
      // The chain positions the entry, opens the stream and reads the whole glyph file, stopping
      // at the first failure. The decoded data is dropped; only the verdict is used, and the font
      // reads the entry again later.
      const bool usable = OpenPacked(s, glyphs, &glyphPacker) && check.Open() >= 0 && ReadGlyphFile(&check, &data) >= 0;
      // Closing before the verdict is tested covers the failure return as well.
      check.Close();
      if (!usable) return Fail(s, line, glyphs.text);
      // The two records share the main packer's file: each is positioned again before its read.
      if (!OpenPacked(s, texture, &texturePacker) || font->LoadFontGlyphFromPacker(&texturePacker, nullptr) < 0) {
        return Fail(s, line, texture.text);
      }
      if (!OpenPacked(s, glyphs, &glyphPacker) || font->LoadFontGlyphFromPacker(nullptr, &glyphPacker) < 0) {
        return Fail(s, line, glyphs.text);
      }
      return ERR_OK;
    }
    case RESOURCE_FILE:
      ResolveName(mode, params, glyphSection, glyphKey, glyphDefault, s, &glyphs);
      // Both names are full paths here and go to the font in one call. A failure is logged under
      // the glyph path even if the texture path was the one that was too long.
      if (!texture.Fits() || !glyphs.Fits() || font->LoadFontGlyphFromFile(texture.text, glyphs.text) < 0) {
        return Fail(s, u"# AutoLoadFontGlyphFromParam::LoadFontGlyphFromFile failed! (\"%s\")\n", glyphs.text);
      }
      return ERR_OK;
    default:
      return ERR_OK;
  }
}

// Loads the charset description only; no texture name is taken. The packer branch looks in the
// main packer alone, so LoadCharsetFile in font creation handles packer mode itself in order to
// try the external packer first.
i32 AutoLoadFontCharsetFromParam(u8 mode, CLumenFontEx* font, CUtilsParameters* params, const wchar* section,
                                 const wchar* key, const wchar* def, CSharedInfos* s) {
  Name name;
  ResolveName(mode, params, section, key, def, s, &name);
  switch (mode) {
    case RESOURCE_MEMORY:
      if (!FindMemory(s, name) ||
          font->MakeFontCharsetFromAddress(static_cast<const u8*>(s->m_memResource.pAddress), s->m_memResource.nSize) <
              0) {
        return Fail(s, u"# AutoLoadFontCharsetFromParam::MakeFontCharsetFromAddress failed! (\"%s\")\n", name.text);
      }
      return ERR_OK;
    case RESOURCE_PACKER:
      if (!OpenPacked(s, name, &s->m_packer) || font->LoadFontCharsetFromPacker(&s->m_packer) < 0) {
        return Fail(s, u"# AutoLoadFontCharsetFromParam::LoadFontCharsetFromPacker failed! (\"%s\")\n", name.text);
      }
      return ERR_OK;
    case RESOURCE_FILE:
      if (!name.Fits() || font->LoadFontCharsetFromFile(name.text) < 0) {
        return Fail(s, u"# AutoLoadFontCharsetFromParam::LoadFontCharsetFromFile failed! (\"%s\")\n", name.text);
      }
      return ERR_OK;
    default:
      return ERR_OK;
  }
}
