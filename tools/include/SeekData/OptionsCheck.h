// "seekdata check" rows for the two settings files: the player's options ("options.sav", or as
// the game names it in the per-user folder "<signature>.v3.options.sav") and the prefetch
// flags ("prefetch.params"), each read with the game's own reader.
#pragma once

#include <string>
#include <string_view>

// By whole name.
bool IsOptionsFile(std::string_view fileName);
bool IsPrefetchFile(std::string_view fileName);
// found: the options as the game takes them, or why the game would fall back to its defaults.
bool CheckOptionsFile(const std::string& path, std::string* found);
// found: the flags as the game takes them, or why the game would ignore the file.
bool CheckPrefetchFile(const std::string& path, std::string* found);
