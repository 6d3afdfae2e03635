// "seekdata check" rows for the strings manager's files, read with the game's readers:
// string tables "_strings.<code>[.commons].utf8[.indexed].ucs2.raw" and the symbols file
// "_symbols.utf8.indexed.ucs2.raw".
#pragma once

#include <string>
#include <string_view>

bool IsStringTableFile(std::string_view fileName);
// "_strings.<code>.<name>.utf8[.indexed].ucs2.raw" for any name but "commons": the menu's
// credits files (".credits_main" and the platforms' extra files).
bool IsCreditsFile(std::string_view fileName);
bool IsSymbolsFile(std::string_view fileName);
// found: "N strings, T units, W-byte offsets", or why the reader refused the table. A commons
// table of fewer strings than the game's texts use gets a warning: the game shows
// "MISSING COMMONS STRING !!!" for the others.
bool CheckStringTableFile(const std::string& path, std::string* found);
// found: "N units, L lines" as the menu reads the credits, or why it refused them.
bool CheckCreditsFile(const std::string& path, std::string* found);
// found: "N symbols, M mapped to another code", or why the reader refused it.
bool CheckSymbolsFile(const std::string& path, std::string* found);
