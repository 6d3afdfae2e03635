/*
 * Builds a font from a parameter section and, for charset fonts, loads the page textures that go
 * with it. CreateManagedFont allocates and initialises the font, loads its data by type, and
 * returns either a loaded font or null after discarding it. A charset font needs its charset file
 * first, because that gives the number of textures to load. ReloadFontTextures later releases or
 * reloads those textures for a language, using the bare names stored on them. The font data and
 * the textures have separate source modes, both packed in nAppFlags.
 */
#include "Orvane3D_ToolBox/FontCreation.h"

#include <new>
#include <string>
#include <vector>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/AutoLoad_Fonts.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/LumenFontEx.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kFontNameMax = 260;
constexpr u32 kPageTextureFlags = 0x10000001;
constexpr u32 kPageTextureOptions = 82;

// The font source sits in bits 12 to 15 and the texture source in bits 0 to 3: flags of 0x2001
// give font mode 2 and texture mode 1.
u8 FontMode(u32 flags) { return static_cast<u8>((flags >> 12) & 0xF); }
u8 TextureMode(u32 flags) { return static_cast<u8>(flags & 0xF); }

// Releases the font before deleting it, and returns null so that a failing branch can clean up and
// leave in one statement.
CLumenFont* Discard(CLumenFont* font) {
  font->Release();
  delete font;
  return nullptr;
}

// One page sheet by name. Packer mode: the external packer first while it is open or once a
// page came from it; a page missing there after one did is a failure; otherwise the main
// packer.
bool LoadPage(CSharedInfos* s, const FontSources& sources, C3DTexture* texture, const wchar* name,
              bool* fromExternal, bool log);

// A page keeps its bare name (the loaders record the full path in file mode), so that a later
// language change loads it again from the same source by that name.
bool LoadPageTexture(CSharedInfos* s, const FontSources& sources, C3DTexture* texture, const wchar* name,
                     bool* fromExternal, bool log) {
  if (!LoadPage(s, sources, texture, name, fromExternal, log)) return false;
  texture->SetName(name);
  return true;
}

bool LoadPage(CSharedInfos* s, const FontSources& sources, C3DTexture* texture, const wchar* name,
              bool* fromExternal, bool log) {
  const u8 mode = TextureMode(sources.nAppFlags);
  // Memory and file modes go through the callback supplied by the caller; without one the page
  // fails.
  if (mode != RESOURCE_PACKER) {
    return sources.pfnLoadTexture && sources.pfnLoadTexture(mode, texture, name, s) >= 0;
  }
  ResPacker* external = sources.pExternalPacker;
  // Once the entry is found in the external packer the result is final: an image that does not
  // load fails the page and the main packer is not tried.
  if (external && external->m_pFile && OpenResPackerEntry(name, external) >= 0) {
    *fromExternal = true;
    return texture->LoadTextureFromPacker(external) >= 0;
  }
  // Without this test one font could mix sheets from two packers, say page 0 from the external one
  // and page 1 from the main one. This message ignores the log flag.
  if (*fromExternal) {
    UtilsLog(s->m_szLogPath, 0, u"# CManagedWorld::CreateFont failed! Can't retrieve external packer file \"%s\"\n",
             name);
    return false;
  }
  if (!s->m_pfnOpenPacked || s->m_pfnOpenPacked(name, &s->m_packer) < 0) {
    if (log) UtilsLog(s->m_szLogPath, 0, u"# CManagedWorld::CreateFont failed! Can't retrieve packer file \"%s\"\n", name);
    return false;
  }
  return texture->LoadTextureFromPacker(&s->m_packer) >= 0;
}

// Uses the font mode, whereas the pages use the texture mode, so the charset file and its sheets
// may come from different sources.
bool LoadCharsetFile(CSharedInfos* s, const FontSources& sources, CLumenFontEx* font, const wchar* section) {
  const u8 mode = FontMode(sources.nAppFlags);
  if (mode != RESOURCE_PACKER) {
    return AutoLoadFontCharsetFromParam(mode, font, sources.pParams, section, u"MAIN_FONT_CHARSET_FILE_PATH", u"", s) >= 0;
  }
  wchar name[kFontNameMax] = {};
  sources.pParams->GetString(section, u"MAIN_FONT_CHARSET_FILE_PATH", u"", name, kFontNameMax);
  ResPacker* external = sources.pExternalPacker;
  // The main packer is tried only when the external one is absent, closed or lacks the entry. A
  // charset found there but refused by the font ends the load.
  if (external && external->m_pFile && OpenResPackerEntry(name, external) >= 0) {
    if (font->LoadFontCharsetFromPacker(external) >= 0) return true;
    UtilsLog(s->m_szLogPath, 1, u"# CManagedWorld::CreateFont LoadFontCharsetFromPacker external failed! (\"%s\")\n",
             name);
    return false;
  }
  if (!s->m_pfnOpenPacked || s->m_pfnOpenPacked(name, &s->m_packer) < 0 ||
      font->LoadFontCharsetFromPacker(&s->m_packer) < 0) {
    UtilsLog(s->m_szLogPath, 1, u"# CManagedWorld::CreateFont LoadFontCharsetFromPacker failed! (\"%s\")\n", name);
    return false;
  }
  return true;
}

// Must run after LoadCharsetFile, which fills m_nTextureCount. The default pattern gives
// charset.0.png, charset.1.png and so on.
bool LoadPages(CSharedInfos* s, const FontSources& sources, CLumenFontEx* font, const wchar* section) {
  wchar pattern[kFontNameMax] = {};
  sources.pParams->GetString(section, u"MAIN_FONT_CHARSET_TEXTURE_PATH", u"charset.%d.png", pattern, kFontNameMax);
  C3DEngine* engine = EngineOf(s);
  const u32 count = font->m_nTextureCount;
  std::vector<C3DTexture*> textures(count, nullptr);
  bool fromExternal = false;
  for (u32 i = 0; i < count; ++i) {
    wchar name[kFontNameMax];
    // A malformed pattern already fails at page 0, before a texture has been created.
    if (!FormatPageName(pattern, i, name, kFontNameMax)) return false;
    textures[i] = engine ? engine->CreateTexture(kPageTextureFlags, kPageTextureOptions) : nullptr;
    if (!textures[i]) return false;
    textures[i]->SetName(name);
    if (!LoadPageTexture(s, sources, textures[i], name, &fromExternal, true)) return false;
  }
  // The font receives the textures together, after the last one has loaded, so a failure part way
  // never leaves it with an incomplete set.
  return font->SetPageTextures(textures.data(), count) >= 0;
}

}  // namespace

// Expands the pattern by hand instead of using it as a format string, since it comes from the
// parameters and could hold a conversion with no matching argument. Just %d and %% are accepted:
// "p%%_%d.png" with page 3 gives "p%_3.png", while "%02d" is refused. On refusal out is left
// untouched.
bool FormatPageName(const wchar* pattern, u32 page, wchar* out, u32 capacity) {
  if (!pattern || !out || capacity == 0) return false;
  std::u16string name;
  u32 numbers = 0;
  for (const wchar* c = pattern; *c; ++c) {
    if (*c != u'%') {
      name += *c;
    } else if (c[1] == u'%') {
      name += u'%';
      ++c;
    } else if (c[1] == u'd') {
      const std::string digits = std::to_string(page);
      name.append(digits.begin(), digits.end());
      ++numbers;
      ++c;
    } else {
      return false;
    }
  }
  // Exactly one page number is required, as without it the pages would share one name. With a
  // capacity of 260 both length tests allow 259 characters; the fixed limit still holds for a
  // larger buffer.
  if (numbers != 1 || name.size() + 1 > capacity || name.size() > 259) return false;
  UtilsStrCopyW(out, capacity, name.c_str());
  return true;
}

CLumenFont* CreateManagedFont(CSharedInfos* s, const FontSources& sources, u32 type, const wchar* section) {
  if (!sources.pParams) return nullptr;
  // Only the charset type creates a CLumenFontEx, and the static_cast in the charset case relies
  // on this. The nothrow form makes the null test below meaningful.
  CLumenFont* font = type == FONT_TYPE_CHARSET ? new (std::nothrow) CLumenFontEx(s) : new (std::nothrow) CLumenFont(s);
  if (!font) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return nullptr;
  }
  if (font->Init(type, FONT_KIND_SCREEN, 1024) < 0) {
    UtilsLog(s->m_szLogPath, 0, u"# CManagedWorld::CreateFont failed! CLumenFont error\n");
    return Discard(font);
  }
  const u8 mode = FontMode(sources.nAppFlags);
  CUtilsParameters* params = sources.pParams;
  switch (type) {
    case FONT_TYPE_TRUETYPE: {
      const i32 characterSize = params->GetInt(section, u"MAIN_FONT_TTF_CHAR_SIZE_REF", 30);
      const i32 spaceSize = params->GetInt(section, u"MAIN_FONT_TTF_SPACE_SIZE_REF", 3);
      // The key's own text is passed as the default path, so an entry missing from the parameters
      // shows up under its key name in the failure log.
      if (AutoLoadFontTTFFromParam(mode, font, characterSize, spaceSize, params, section, u"MAIN_FONT_TTF_FILE_PATH",
                                   u"MAIN_FONT_TTF_FILE_PATH", s) < 0) {
        UtilsLog(s->m_szLogPath, 0, u"# CManagedWorld::CreateFont failed! LOAD_FONT_FROM_TTF error\n");
        return Discard(font);
      }
      return font;
    }
    case FONT_TYPE_GLYPH:
      if (AutoLoadFontGlyphFromParam(mode, font, params, section, u"MAIN_FONT_GLYPH_TEXTURE_PATH",
                                     u"MAIN_FONT_GLYPH_TEXTURE_PATH", section, u"MAIN_FONT_GLYPH_FILE_PATH",
                                     u"MAIN_FONT_GLYPH_FILE_PATH", s) < 0) {
        UtilsLog(s->m_szLogPath, 0, u"# CManagedWorld::CreateFont failed! LOAD_FONT_FROM_GLYPH error\n");
        return Discard(font);
      }
      return font;
    case FONT_TYPE_CHARSET: {
      auto* charset = static_cast<CLumenFontEx*>(font);
      if (!LoadCharsetFile(s, sources, charset, section) || !LoadPages(s, sources, charset, section)) {
        return Discard(font);
      }
      return font;
    }
    default:
      return Discard(font);
  }
}

i32 ReloadFontTextures(CSharedInfos* s, const FontSources& sources, CLumenFont* font, u32 languageRow) {
  auto* charset = dynamic_cast<CLumenFontEx*>(font);
  // The cast gives null for a null font or a plain CLumenFont, and the row is checked before it
  // indexes the language table.
  if (!charset || charset->m_nType != FONT_TYPE_CHARSET || languageRow >= LANGUAGE_COUNT) return ERR_FAILED;
  const u32 mask = g_aLanguages[languageRow].nGroupMask;
  bool fromExternal = false;
  for (u32 i = 0; i < charset->m_nPageCount; ++i) {
    C3DTexture* texture = charset->GetPageTexture(i);
    // A charset may have fewer textures than pages, so a page without one is skipped.
    if (!texture) continue;
    // A page is kept only if it has all the bits of the mask: with a mask of 6, script bits 7 keep
    // the page and script bits 2 release its texture. A mask of 0 keeps them all.
    if ((charset->m_pPages[i].nScriptBits & mask) != mask) {
      if (texture->Release() < 0) return ERR_FAILED;
    } else if (!texture->HasImage()) {
      if (!texture->m_szName) return ERR_FAILED;
      // The name is copied because loading sets the name on this same texture, which could
      // invalidate the pointer while it is still in use.
      const std::u16string name = texture->m_szName;
      // Pages handled before a failure keep their new state. A later call skips those that already
      // have an image.
      if (!LoadPageTexture(s, sources, texture, name.c_str(), &fromExternal, false)) return ERR_FAILED;
    }
  }
  return ERR_OK;
}
