// CLumenFontEx: the charset font, for scripts with more than 256 characters. Glyph codes are
// grouped in pages of 256 (page = code / 256, glyph = code % 256); every page has its own sheet,
// its own sheet record and its own entry of the font's object, so one batch draws characters
// of several pages at once, one draw per page entry with characters.
//
// Texts for it are indexed: every UTF-16 unit is a glyph code (the strings manager converts the
// game's strings). Each page lists the characters its glyphs stand for (DecodeCharset).
//
// Batch limit: the object's indexes stay 16-bit, so pages x characters per batch x 6 must not
// exceed 65535; a larger batch size shrinks to 10922 / pages, and a font whose batch would be
// under 128 characters is refused.
//
// Loading a charset file reads and checks the whole file first; a refused file leaves the font
// as it was.
#pragma once

#include "Orvane3D_ToolBox/LumenFont.h"

struct CharsetPage {
  u32 nScriptBits;   // language scripts the page serves (1 Latin, 2 Cyrillic, 4 Japanese, ...)
  u32 nSecondWord;   // kept and copied, not interpreted
  wchar* pCharacters;
  u32 nCharacterCount;
};

// Smallest batch a charset font accepts.
constexpr u32 CHARSET_MIN_CHARS_PER_RENDER = 128;

class CLumenFontEx : public CLumenFont {
 public:
  using CLumenFont::CLumenFont;
  // Frees the page array and the counters still held (the character lists go with Release).
  ~CLumenFontEx() override;

  // Copies the source's pages, tables and batch rule; shares its page sheets. ERR_FAILED.
  i32 Load(CLumenFont* source, u32 maxChars) override;
  // Type, batch size, object and cull mode only: geometry and tables come with the charset
  // file. ERR_TEXTURE_CREATE (also in m_nLastError) without an object.
  i32 Init(u32 type, u32 kindFlags, u32 maxChars) override;
  // The base release, then the pages and counters. 0.
  i32 Release() override;

  // 31: WrapText without a keep flag (a break character ending the text is dropped); codes of
  // pages the font does not have are dropped from the output.
  virtual u32 WrapCharsetText(f32 size, f32 lineHeight, const wchar* source, wchar* destination, u32 capacity,
                              u16 maxWidth, wchar breakChar, const wchar* noBreakAfter, const wchar* noBreakBefore);
  // 32 to 34: a charset file from memory, the packer's current entry or a file. ERR_FAILED.
  virtual i32 MakeFontCharsetFromAddress(const u8* data, u32 size);
  virtual i32 LoadFontCharsetFromPacker(ResPacker* packer);
  virtual i32 LoadFontCharsetFromFile(const wchar* path);
  // 35: textures[i] becomes page i's sheet. ERR_FAILED (nothing set) when count exceeds the
  // file's texture count or the page count.
  virtual i32 SetPageTextures(C3DTexture** textures, u32 count);
  // 36: does nothing.
  virtual void Reserved(u32 value) { (void)value; }
  // 37: replaces every code whose page lists a character for it by that character.
  virtual void DecodeCharset(wchar* text);
  // 38: reads a charset file from an open stream, checks it whole, then takes its pages and
  // tables and rebuilds the object's geometry (which also gives back the page sheets).
  // ERR_FAILED (bad file or batch limit), ERR_OUT_OF_MEMORY.
  virtual i32 LoadFontCharsetFromStream(CUtilsStream* stream);

  CharsetPage* m_pPages = nullptr;
  u32 m_nPageCount = 0;
  u32 m_nTextureCount = 0;
  u32* m_pPageVertexCounts = nullptr;

 protected:
  u32 PageCount() const override { return m_nPageCount; }
  u32* PageVertexCounts() override { return m_pPageVertexCounts; }

 private:
  i32 LoadFrom(CUtilsStream* stream);
  void FreePages();
};
