// "seekdata check" rows for the fonts' files: glyph files (".glyph"), glyph descriptions
// (".glyphdesc", parameter text, plain or scrambled) and charset files (".charset"), each read
// with the game's reader, and TrueType faces (".ttf", ".otf") rasterised as a font sheet.
#pragma once

#include <string>
#include <string_view>

bool IsGlyphFile(std::string_view fileName);
bool CheckGlyphFile(const std::string& path, std::string* found);
bool IsGlyphDescription(std::string_view fileName);
bool CheckGlyphDescription(const std::string& path, std::string* found);
bool IsCharsetFile(std::string_view fileName);
bool CheckCharsetFile(const std::string& path, std::string* found);
bool IsTrueTypeFile(std::string_view fileName);
bool CheckTrueTypeFile(const std::string& path, std::string* found);
