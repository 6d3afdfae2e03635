// "seekdata check" row for the Direct3D 9 renderer's shader texts: ".dx.frag" files, compiled
// by the device layer's compiler as the renderer's shader loads them (pixel stage "ps_main",
// then vertex stage "vs_main", which a text may leave out).
#pragma once

#include <string>
#include <string_view>

// By extension (".dx.frag"), ignoring letter case.
bool IsShaderTextFile(std::string_view fileName);
// found: "pixel stage, N constants; vertex stage, M constants" (or "no vertex stage"), or the
// compiler's complaint about the pixel stage. true when the pixel stage compiles.
bool CheckShaderTextFile(const std::string& path, std::string* found);
