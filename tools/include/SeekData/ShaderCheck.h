// "seekdata check" rows for the shader texts. The Direct3D 9 renderer's ".dx.frag" files are
// compiled by the device layer's compiler as the renderer's shader loads them (pixel stage
// "ps_main", then vertex stage "vs_main"); the OpenGL renderer's ".gl.frag" files by it.
#pragma once

#include <string>
#include <string_view>

// By extension (".dx.frag"), ignoring letter case.
bool IsShaderTextFile(std::string_view fileName);
// found: "pixel stage, N constants; vertex stage, M constants" (or "no vertex stage"), or the
// compiler's complaint about the pixel stage. With a display the Direct3D 9 renderer then
// compiles the text as the game loads it ("; compiled by the Direct3D 9 renderer", or its
// complaint). true when the pixel stage compiles (and the renderer took the text).
bool CheckShaderTextFile(const std::string& path, std::string* found);
// ".gl.frag", ignoring letter case: OpenGL fragment shaders, compiled by the OpenGL renderer on
// the display (see ShaderCompile.h).
bool IsGlShaderFile(std::string_view fileName);
bool CheckGlShaderFile(const std::string& path, std::string* found);
