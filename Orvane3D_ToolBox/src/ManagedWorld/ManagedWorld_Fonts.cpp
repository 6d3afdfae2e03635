// The main and extra fonts of the managed world.
//
// The font classes are built beside this file; until they are wired in, CreateFont gives no
// font, ReloadFont and ReloadTextures answer ERR_FAILED, and the fonts stay null. The intended
// body is given with each.
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResultCodes.h"

CLumenFont* CManagedWorld::CreateFont(u32, const wchar*) {
  // Wire (keys of the section of the application set; mode = ResourceModeStreams(m_nAppFlags)):
  // type 2 -> new CLumenFontEx, else new CLumenFont (allocation failure: m_nLastError =
  // ERR_OUT_OF_MEMORY, null); Init(type, 1, 1024) (failure: log off "# CManagedWorld::CreateFont
  // failed! CLumenFont error\n"); type 0: AutoLoadFontTTFFromParam(mode, font,
  // "MAIN_FONT_TTF_CHAR_SIZE_REF" (30), "MAIN_FONT_TTF_SPACE_SIZE_REF" (3), ...,
  // "MAIN_FONT_TTF_FILE_PATH" with the key as default); type 1: AutoLoadFontGlyphFromParam with
  // "MAIN_FONT_GLYPH_TEXTURE_PATH" / "MAIN_FONT_GLYPH_FILE_PATH"; type 2: the charset file
  // "MAIN_FONT_CHARSET_FILE_PATH" (packer mode: external packer first, log on
  // "# CManagedWorld::CreateFont LoadFontCharsetFromPacker external failed! (\"%s\")\n" /
  // "... LoadFontCharsetFromPacker failed! (\"%s\")\n"; other modes AutoLoadFontCharsetFromParam),
  // then the pages "MAIN_FONT_CHARSET_TEXTURE_PATH" ("charset.%d.png", exactly one %d) by
  // ResourceModeTextures(m_nAppFlags), external packer first once a page came from it, and
  // SetPageTextures; any other type or any failure: Release, delete, null.
  return nullptr;
}

i32 CManagedWorld::ReloadFont(u8, const wchar*) {
  // Wire: type = forceCharset ? 2 : "LOAD_FONT_TYPE" of the section (0); release and delete
  // m_pFont (clearing m_pFontExtra first when it is the same object, without a second release);
  // m_pFont = CreateFont(type, section); ERR_FAILED when null, else 0.
  return ERR_FAILED;
}

i32 CManagedWorld::ReloadTextures(CLumenFont*, u32) {
  // Wire: ERR_FAILED unless the font's type is 2; mask = g_aLanguages[row] script bits; for
  // each charset row i with a page texture (CLumenFontEx::GetPageTexture(i)): rows whose bits
  // lack part of the mask -> texture Release (failure: ERR_FAILED); else when !HasImage() load
  // it by name from ResourceModeTextures(m_nAppFlags) (packer: external packer first, as in
  // CreateFont; other modes AutoLoadTexture); any failure ERR_FAILED; 0.
  return ERR_FAILED;
}

void CManagedWorld::ReleaseFonts() {
  // Wire: the extra font when it is not the main font: Release, delete; then the main font:
  // Release, delete; both pointers cleared.
  m_pFontExtra = nullptr;
  m_pFont = nullptr;
}
