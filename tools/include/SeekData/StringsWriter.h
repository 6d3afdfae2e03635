// Writers of the string tables and the symbols file of the strings manager.
//
// Strings text (the source of a table): UTF-8, one string per line ("\r\n" or "\n"; the last
// line break is optional); inside a line "\n" stands for a line break, "\t" for a tab and
// "\\" for a backslash. Line 1 of the text is string 0.
//
// Symbol map (the source of a symbols file): lines "CHAR CODE", both hexadecimal UTF-16 units
// ("00E9 0105"): character CHAR is drawn with glyph code CODE of the charset font. Blank lines
// and lines starting with '#' are skipped. Characters not listed stand for themselves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SeekData/Bytes.h"

// The offset width the strings manager reads for both tables of a language.
constexpr u8 SEEKDATA_STRINGS_WIDTH = 2;

// The table file of the strings (each written with its zero). width: 1, 2 or 4. false (with
// the reason in *error) when the text or an offset does not fit the format or the width.
bool BuildStringTable(const std::vector<std::u16string>& strings, u8 width, Bytes* out, std::string* error);
// The symbols file of a symbol table (65536 entries for a map): entry c is the code of c.
bool BuildSymbolTable(const std::vector<u16>& symbols, Bytes* out, std::string* error);

// Strings text to strings. false with the line and reason for a bad escape or bad UTF-8.
bool ParseStringsText(std::string_view text, std::vector<std::u16string>* out, std::string* error);
// A symbol map to the full table (65536 entries, identity where the map says nothing).
bool ParseSymbolMap(std::string_view text, std::vector<u16>* out, std::string* error);
// A string in the codes of indexed text: each unit c below the table's size becomes table[c].
std::u16string EncodeIndexedText(const std::u16string& text, const std::vector<u16>& symbols);

// The commands "seekdata strings IN.txt OUT [SYMBOLS]" (indexed with the symbols file when one
// is given) and "seekdata symbols OUT [MAP.txt]" (identity without a map).
bool WriteStringsFile(const std::string& inPath, const std::string& outPath, const char* symbolsPath,
                      std::string* error);
bool WriteSymbolsFile(const std::string& outPath, const char* mapPath, std::string* error);

// The menu's credits files ("_strings.<code>.credits_main.utf8[.indexed].ucs2.raw" and the
// platforms' extra files): string tables of the same source text, one credits line per line
// ("|" also breaks a line when the menu shows them), refused beyond the units the menu reads
// (CREDITS_TEXT_MAX). "seekdata credits IN.txt OUT [SYMBOLS]".
bool WriteCreditsFile(const std::string& inPath, const std::string& outPath, const char* symbolsPath,
                      std::string* error);
