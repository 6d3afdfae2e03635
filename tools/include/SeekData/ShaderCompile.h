// Compiling a shader text through a renderer of the game, as the game loads it: the OpenGL
// renderer for ".gl.frag" texts, the Direct3D 9 renderer (on the device layer) for ".dx.frag"
// texts. A display is needed (xvfb-run where there is none).
#pragma once

#include <string>

enum class ShaderFamily { OpenGL, Direct3D9 };

// found: "compiled by the ... renderer", or the compiler's complaint, or why no renderer ran.
// True when the text compiled.
bool CompileWithRenderer(ShaderFamily family, const std::string& path, std::string* found);
