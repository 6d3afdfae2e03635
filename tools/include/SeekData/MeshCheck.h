// "seekdata check" rows for the mesh data: ".3dx" meshes and ".obj" Wavefront text, both read
// by the game's raw mesh reader. Item modifier files have their row in ObjectCheck.h.
#pragma once

#include <string>
#include <string_view>

// Matchers: by extension (ignoring letter case, as the mesh reader compares).
bool IsMeshFile(std::string_view fileName);
bool IsWavefrontFile(std::string_view fileName);

// Each reads the file with the game's reader and describes what it found (counts), or why the
// reader refused it. true when the reader accepted the file.
bool CheckMeshFile(const std::string& path, std::string* found);
