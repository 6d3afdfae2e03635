#include <gtest/gtest.h>

#include <string>

#include "SeekData/Check.h"
#include "TestFolder.h"

namespace {

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(ShaderCheckTest, ShaderTextsAreCompiledForBothStages) {
  TestFolder folder;
  const struct {
    const char* file;
    const char* text;
    bool ok;
    const char* line;
  } cases[] = {
      {"dissolve.dx.frag",
       "uniform float u_ratio;\n#ifdef VERTEX_SHADER\nuniform mat4 WorldViewProj;\n"
       "void vs_main() { gl_Position = gl_Vertex * WorldViewProj; }\n#endif\n"
       "#ifdef PIXEL_SHADER\nuniform sampler2D Texture0, Texture1;\nvoid ps_main() { gl_FragColor = vec4(u_ratio); }\n"
       "#endif\n",
       true, "shader text: pixel stage, 3 constants; vertex stage, 2 constants"},
      {"TINT.DX.FRAG", "uniform vec4 tint;\nvoid ps_main() { gl_FragColor = tint; }\n", true,
       "shader text: pixel stage, 1 constants; no vertex stage"},
      {"vertex_only.dx.frag", "void vs_main() { gl_Position = ftransform(); }\n", false,
       "shader text: error: pixel stage: entry point ps_main not found"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write(c.file, TextBytes(c.text));
    bool ok = !c.ok;
    EXPECT_EQ(CheckFile(path, &ok), path + ": " + c.line);
    EXPECT_EQ(ok, c.ok) << c.file;
  }
}

}  // namespace
