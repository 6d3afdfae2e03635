// "seekdata check" rows for the files of game objects, read by the game's own loaders on a
// headless game object: element files ("*_object_N.raw") and item modifier files
// ("*.ani.raw", checked against the item count of the element file beside them when there is
// one, else against the count the file gives).
#pragma once

#include <string>
#include <string_view>

bool IsObjectFile(std::string_view fileName);
bool IsModifierFile(std::string_view fileName);

// Each reads the file with the game's loader and describes what it found, or why the loader
// refused it. true when the loader accepted the file.
bool CheckObjectFile(const std::string& path, std::string* found);
bool CheckModifierFile(const std::string& path, std::string* found);
