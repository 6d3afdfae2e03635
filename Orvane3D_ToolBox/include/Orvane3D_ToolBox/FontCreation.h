// The managed world's font operations, as free functions over what they need: the world data,
// the application parameter set, the resource modes and the external packer. CManagedWorld's
// CreateFont and ReloadTextures are these calls; ReloadFont releases and deletes the main font
// (clearing the extra font pointer first when it is the same object) and calls CreateFont.
//
// Keys of a font section: "MAIN_FONT_TTF_FILE_PATH", "MAIN_FONT_TTF_CHAR_SIZE_REF" (30),
// "MAIN_FONT_TTF_SPACE_SIZE_REF" (3), "MAIN_FONT_GLYPH_TEXTURE_PATH", "MAIN_FONT_GLYPH_FILE_PATH",
// "MAIN_FONT_CHARSET_FILE_PATH" (empty), "MAIN_FONT_CHARSET_TEXTURE_PATH" ("charset.%d.png").
#pragma once

#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;
class C3DTexture;
class CLumenFont;
class CUtilsParameters;

// Loads one texture by name from the source a mode names (the managed world's AutoLoadTexture).
using FontTextureLoader = i32 (*)(u8 mode, C3DTexture* texture, const wchar* name, CSharedInfos* sharedInfos);

struct FontSources {
  u32 nAppFlags;                    // resource modes: bits 12-15 fonts, bits 0-3 textures
  CUtilsParameters* pParams;        // the application parameter set
  ResPacker* pExternalPacker;       // the external packer, or null when none is open
  FontTextureLoader pfnLoadTexture;  // page sheets in modes other than the packer
};

// A new font of the type (0 TrueType, 1 glyph sheet, 2 charset) from the keys of the section,
// or null (nothing left behind; page textures already created stay with the engine). Charset
// page sheets: one per texture the charset file declares, named by the pattern (which must hold
// exactly one %d), taken from the external packer first in packer mode.
CLumenFont* CreateManagedFont(CSharedInfos* sharedInfos, const FontSources& sources, u32 type, const wchar* section);
// Keeps a charset font's page sheets in step with a language row: pages that do not serve all
// of the row's scripts are unloaded, the others loaded again when they hold no image.
// ERR_FAILED for another font type, a row out of range or a failed load or unload.
i32 ReloadFontTextures(CSharedInfos* sharedInfos, const FontSources& sources, CLumenFont* font, u32 languageRow);
// The page sheet name of a pattern with exactly one %d ("%%" is a percent sign); false for any
// other pattern or a name longer than 259 characters.
bool FormatPageName(const wchar* pattern, u32 page, wchar* out, u32 capacity);
