/*
 * Checks how the OpenGL engine loads a fragment shader, puts it to use and takes it away again. A
 * text comes from memory or from a file; Apply then makes the program current and binds the
 * textures, uniforms are set while it is in use, and Unapply goes back to drawing without a
 * program. The results are read from OpenGL's bindings and from drawn pixels. A shader that failed
 * to load stays a valid object whose calls do nothing or report failure.
 */
#include "Orvane3D_GL/3DShader_GL.h"

#include <cstring>
#include <string>

#include "GlFixture.h"
#include "Orvane3D/3DShader.h"
#include "Orvane3D_GL/3DTexture_GL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "SeekData/Bytes.h"
#include "tools/TestFolder.h"

namespace {

// The texture of unit 0 tinted by a uniform; units 1 and 2 are read under a condition the
// compiler cannot decide, so the linker keeps their samplers.
constexpr char kTint[] =
    "uniform sampler2D Texture0;\n"
    "uniform sampler2D Texture1;\n"
    "uniform sampler2D Texture2;\n"
    "uniform vec3 tint;\n"
    "void main() {\n"
    "  vec4 c = texture2D(Texture0, gl_TexCoord[0].xy);\n"
    "  if (tint.x < -1.0) c += texture2D(Texture1, gl_TexCoord[0].xy) + texture2D(Texture2, gl_TexCoord[0].xy);\n"
    "  gl_FragColor = vec4(c.rgb * tint, 1.0);\n"
    "}\n";

class GlShader : public GlTest {
 protected:
  // The shader is returned even when its text was refused, so that a test can look at the failed
  // state; the outcome goes through result. The path is given to name the shader, which keeps only
  // the part after the last slash.
  C3DShader* Loaded(const char* text, i32* result = nullptr) {
    C3DShader* shader = engine->CreateShader(0, 0);
    const i32 loaded = shader->MakeShaderFromAddress(text, static_cast<u32>(std::strlen(text)), u"effects/tint.gl.frag");
    if (result) *result = loaded;
    return shader;
  }
  // Leaves the asked unit active, so a caller that needs a certain unit afterwards has to select
  // it again.
  static GLuint Bound(GLenum unit) {
    glActiveTextureARB(unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
  }
  static GLuint Name(C3DTexture* texture) { return static_cast<C3DTexture_GL*>(texture)->m_nGLTexture; }
};

TEST_F(GlShader, AnAppliedShaderTintsWhatIsDrawn) {
  const u8 white[3] = {255, 255, 255};
  C3DTexture* texture = Texture(1, 1, 24, white);
  i32 loaded = -1;
  C3DShader* shader = Loaded(kTint, &loaded);
  ASSERT_EQ(loaded, 0);
  EXPECT_EQ(std::u16string(shader->m_szName), u"tint.gl.frag");
  ASSERT_EQ(engine->BeginScene(), 0);
  // Apply comes before the uniforms because OpenGL sets a uniform on the program in use.
  shader->Apply(texture, nullptr, nullptr);
  EXPECT_EQ(shader->SetFloat3("tint", 1.0f, 0.5f, 0.25f), 0);
  EXPECT_EQ(shader->SetFloat3("missing", 1.0f, 0.5f, 0.25f), ERR_FAILED);
  ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF, 0)->Render();
  shader->Unapply();
  const Rgb seen = Pixel(32, 32);
  EXPECT_EQ(seen >> 16, 255u);
  // 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75, so rounding may land one step to either side.
  EXPECT_NEAR(static_cast<int>((seen >> 8) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(seen & 0xFF), 64, 1);
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
}

TEST_F(GlShader, ApplyPutsTexturesOnTheirUnitsAndUnapplyEmptiesUnitTwo) {
  const u8 grey[3] = {128, 128, 128};
  C3DTexture* t0 = Texture(1, 1, 24, grey);
  C3DTexture* t1 = Texture(1, 1, 24, grey);
  C3DTexture* t2 = Texture(1, 1, 24, grey);
  C3DShader* shader = Loaded(kTint);
  glActiveTextureARB(GL_TEXTURE1_ARB);
  // The test binds unit 1 itself: a null texture passed to Apply for that stage must leave this
  // binding alone.
  glBindTexture(GL_TEXTURE_2D, Name(t1));
  shader->Apply(t0, nullptr, t2);
  EXPECT_EQ(Bound(GL_TEXTURE0_ARB), Name(t0));
  EXPECT_EQ(Bound(GL_TEXTURE1_ARB), Name(t1));  // left as it was
  EXPECT_EQ(Bound(GL_TEXTURE2_ARB), Name(t2));
  auto* gl = static_cast<C3DShader_GL*>(shader);
  for (GLint unit = 0; unit < 3; ++unit) {
    const char name[] = {'T', 'e', 'x', 't', 'u', 'r', 'e', static_cast<char>('0' + unit), 0};
    // Starts at -1, which is no texture unit, so a query that writes nothing cannot pass for unit
    // 0.
    GLint value = -1;
    glGetUniformivARB(gl->m_hProgram, glGetUniformLocationARB(gl->m_hProgram, name), &value);
    EXPECT_EQ(value, unit);
  }
  shader->Unapply();
  EXPECT_EQ(Bound(GL_TEXTURE2_ARB), 0u);
  // The GL_TEXTURE_2D switch belongs to the active unit, so unit 2 is selected before it is read.
  glActiveTextureARB(GL_TEXTURE2_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Later binds without a unit change go to unit 0 again.
  shader->Apply(t0, nullptr, t2);
  // The checks above moved the active unit themselves, so a second pair of calls is needed to see
  // which unit Unapply leaves active.
  shader->Unapply();
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
}

TEST_F(GlShader, BrokenTextsAndMissingFilesAreRefusedWithTheNameKept) {
  i32 loaded = 0;
  C3DShader* shader = Loaded("void main() { this is not a shader }", &loaded);
  EXPECT_EQ(loaded, ERR_FAILED);
  EXPECT_EQ(static_cast<C3DShader_GL*>(shader)->m_hProgram, 0u);
  EXPECT_EQ(std::u16string(shader->m_szName), u"tint.gl.frag");
  // Without a program: nothing applied, no uniform, no capture.
  const u8 red[3] = {255, 0, 0};
  C3DTexture* texture = Texture(1, 1, 24, red);
  // Unit 0 is emptied first, so a binding found afterwards could come only from Apply.
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, 0);
  shader->Apply(texture, nullptr, nullptr);
  EXPECT_EQ(Bound(GL_TEXTURE0_ARB), 0u);
  EXPECT_EQ(shader->SetFloat("tint", 1.0f), ERR_FAILED);
  shader->CaptureScreen(texture, 0);
  GLint width = 0;
  glBindTexture(GL_TEXTURE_2D, Name(texture));
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  // The texture was made one pixel wide, so this width shows that the capture did not put a
  // screen-sized picture in its place.
  EXPECT_EQ(width, 1);

  TestFolder folder;
  // The name changes to the new file's even though that file cannot be opened.
  EXPECT_EQ(shader->LoadShaderFromFile(u"/no/such/folder/fade.gl.frag"), ERR_FILE_NOT_FOUND);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_FILE_NOT_FOUND));
  EXPECT_EQ(std::u16string(shader->m_szName), u"fade.gl.frag");
  folder.Write("empty.gl.frag", Bytes{});
  // An empty file is found and then refused as a text, so the code differs from that of a missing
  // file.
  EXPECT_EQ(shader->LoadShaderFromFile(folder.WidePath("empty.gl.frag").c_str()), ERR_FAILED);
  folder.Write("tint.gl.frag", BytesOf(kTint));
  // The same object takes a good text after the failures, so an earlier refusal does not spoil it.
  EXPECT_EQ(shader->LoadShaderFromFile(folder.WidePath("tint.gl.frag").c_str()), 0);
  EXPECT_NE(static_cast<C3DShader_GL*>(shader)->m_hProgram, 0u);
}

}  // namespace
