// The AutoLoad functions of the fonts: each loads a font from the source a resource mode names
// (RESOURCE_MEMORY: a block found by the world data's memory lookup; RESOURCE_PACKER:
// an entry of the main packer; RESOURCE_FILE: a path under the data folder), taking the
// file name from a parameter key. A mode that is none of the three loads nothing and answers 0.
//
// Failure: a log line naming the function and the font's operation is written to the world's
// log, the world's last error text becomes "Missing file: %s" (the name, or the full path in
// file mode), and the result is ERR_FAILED; m_nLastError is not changed. A name or path longer
// than 259 characters is refused the same way. The caller releases a font that failed.
#pragma once

#include "Orvane3D_ToolBox/ResourceMode.h"

struct CSharedInfos;
class CLumenFont;
class CLumenFontEx;
class CUtilsParameters;

// A TrueType face (MakeFontTTFFromAddress, LoadFontTTFFromPacker or LoadFontTTFFromFile) at
// the character and space sizes.
i32 AutoLoadFontTTFFromParam(u8 mode, CLumenFont* font, i32 characterSize, i32 spaceSize, CUtilsParameters* params,
                             const wchar* section, const wchar* key, const wchar* def, CSharedInfos* sharedInfos);
// A sheet image and its glyph file. In packer mode both entries are looked up through packer
// records of their own over the main packer's file, the texture first.
i32 AutoLoadFontGlyphFromParam(u8 mode, CLumenFont* font, CUtilsParameters* params, const wchar* textureSection,
                               const wchar* textureKey, const wchar* textureDefault, const wchar* glyphSection,
                               const wchar* glyphKey, const wchar* glyphDefault, CSharedInfos* sharedInfos);
// A charset file (MakeFontCharsetFromAddress, LoadFontCharsetFromPacker or
// LoadFontCharsetFromFile).
i32 AutoLoadFontCharsetFromParam(u8 mode, CLumenFontEx* font, CUtilsParameters* params, const wchar* section,
                                 const wchar* key, const wchar* def, CSharedInfos* sharedInfos);
