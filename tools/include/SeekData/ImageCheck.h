// "seekdata check" rows for images: ".png", ".jpg", ".tga" and ".raw" files, read with the
// engine's image decoder under the game's size rule (sides must be powers of two).
#pragma once

#include <string>
#include <string_view>

// By extension, ignoring letter case as the decoder compares.
bool IsImageFile(std::string_view fileName);
// Decodes the file; found: "W x H, B bits", or why the decoder or the size rule refused it.
// true when the game would take the image.
bool CheckImageFile(const std::string& path, std::string* found);
