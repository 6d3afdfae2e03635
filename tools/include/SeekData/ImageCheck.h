// "seekdata check" rows for images: ".png", ".jpg", ".tga" and ".raw" files, read with the
// engine's image decoder as the game loads them (any size: the game world does not ask for
// sides that are powers of two).
#pragma once

#include <string>
#include <string_view>

// By extension, ignoring letter case as the decoder compares.
bool IsImageFile(std::string_view fileName);
// Decodes the file; found: "W x H, B bits", or why the decoder refused it.
// true when the game would take the image.
bool CheckImageFile(const std::string& path, std::string* found);
