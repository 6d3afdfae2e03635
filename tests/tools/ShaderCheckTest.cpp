/*
 * Writes small shader texts to a test folder, runs CheckFile on each and compares the returned
 * line and verdict with a table. The DISPLAY variable separates the two tests: the first unsets it
 * to see the dialect's answer alone, the second is skipped without it and expects the renderers'
 * results as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SeekData/Check.h"
#include "TestFolder.h"

namespace {

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(ShaderCheckTest, ShaderTextsAreCompiledForBothStages) {
  // The dialect alone, as on a machine without a display (no renderer compiles then).
  const char* display = std::getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the text getenv returned; afterwards the pointer
  // serves only as a was-it-set flag.
  const std::string kept = display ? display : "";
  unsetenv("DISPLAY");
  TestFolder folder;
  const struct {
    const char* file;
    const char* text;
    bool ok;
    // The whole text after the path. A uniform outside the #ifdefs counts for both stages: in the
    // first case u_ratio and two samplers make 3 pixel constants, u_ratio and WorldViewProj 2
    // vertex ones.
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
    // Starts as the opposite of the expected verdict, so a CheckFile that leaves it unwritten
    // fails the test.
    bool ok = !c.ok;
    EXPECT_EQ(CheckFile(path, &ok), path + ": " + c.line);
    EXPECT_EQ(ok, c.ok) << c.file;
  }
  // The loop uses EXPECT, not ASSERT, so a failed case still gets here and later tests find the
  // display again.
  if (display) setenv("DISPLAY", kept.c_str(), 1);
}

// Under a display each renderer compiles its family's texts as the game loads them.
TEST(ShaderCheckTest, TheRenderersCompileTheirOwnTexts) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  TestFolder folder;
  const struct {
    const char* file;
    const char* text;
    bool ok;
    const char* start;
  } cases[] = {
      {"tint.gl.frag", "#version 120\nuniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n", true,
       "shader: compiled by the OpenGL renderer"},
      {"broken.gl.frag", "#version 120\nvoid main() { gl_FragColor = missing; }\n", false,
       "shader: error: # C3DShader_GL: compile failed"},
      {"both.dx.frag",
       "#ifdef VERTEX_SHADER\nuniform mat4 WorldViewProj;\n"
       "void vs_main() { gl_Position = gl_Vertex * WorldViewProj; }\n#endif\n"
       "#ifdef PIXEL_SHADER\nvoid ps_main() { gl_FragColor = vec4(1.0); }\n#endif\n",
       true, "shader text: pixel stage, 0 constants; vertex stage, 1 constants; compiled by the Direct3D 9 renderer"},
      {"broken.dx.frag",
       "#ifdef VERTEX_SHADER\nvoid vs_main() { gl_Position = ftransform(); }\n#endif\n"
       "#ifdef PIXEL_SHADER\nvoid ps_main() { gl_FragColor = missing; }\n#endif\n",
       false, "shader text: error: Direct3D 9 renderer: # C3DShaderDX90: ps_main failed"},
      // The renderer needs both stages, which the dialect alone lets a text leave out.
      {"pixel_only.dx.frag", "#ifdef PIXEL_SHADER\nvoid ps_main() { gl_FragColor = vec4(1.0); }\n#endif\n", false,
       "shader text: error: Direct3D 9 renderer: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.Write(c.file, TextBytes(c.text));
    bool ok = !c.ok;
    const std::string line = CheckFile(path, &ok);
    // Only the beginning is compared, since compiler messages may follow it: rfind from position 0
    // gives 0 for a matching prefix and npos otherwise.
    EXPECT_EQ(line.rfind(path + ": " + c.start, 0), 0u) << line;
    EXPECT_EQ(ok, c.ok);
  }
}

}  // namespace
