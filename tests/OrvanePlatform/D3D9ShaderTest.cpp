// The shader compiler of the project's dialect and its constant tables (recording back end).
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "D3D9RecordingFixture.h"
#include "OrvanePlatform/Text.h"

namespace {

// Only the pixel stage: a vs_main request must fail.
const char kPixelOnly[] = R"(
uniform sampler2D Texture0;
uniform float u_ratio;
#ifdef PIXEL_SHADER
uniform vec4 u_direct_color;
uniform bool u_is_direct_color, u_has_texture;
void ps_main() {
  // vs_main() is named in a comment only
  gl_FragColor = u_is_direct_color ? u_direct_color : texture2D(Texture0, gl_TexCoord[0].xy) * u_ratio;
}
#endif
)";

// Each stage has its own entry and its own uniform, so a text compiled for one stage must show
// nothing of the other.
const char kBothStages[] = R"(
#ifdef VERTEX_SHADER
uniform mat4 WorldViewProj;
void vs_main() { gl_Position = gl_Vertex * WorldViewProj; }
#else
uniform float u_pixel_only;
void ps_main() { gl_FragColor = vec4(u_pixel_only); }
#endif
)";

// Owns whatever a compile call returns and releases it at the end of the scope, also when an
// ASSERT leaves the test early. A copy would release the same objects twice, so it is handed on by
// pointer.
struct Compiled {
  // Starts as a failure, so an object that was never compiled into cannot pass for a success.
  HRESULT result = E_FAIL;
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* table = nullptr;
  ~Compiled() {
    if (code) code->Release();
    if (errors) errors->Release();
    if (table) table->Release();
  }
};

// Writes straight into the fields of out without releasing what they held, so each call needs a
// fresh Compiled. The length passed leaves out the terminating zero.
void Compile(const char* text, const char* entry, const char* profile, Compiled* out) {
  out->result = D3DXCompileShader(text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, entry, profile, 0,
                                  &out->code, &out->errors, &out->table);
}

using D3D9ShaderTest = D3D9RecordingTest;

// The entry name occurs in the pixel-only text, but only in a comment. Compiling must therefore
// look for a real function and not just for the name.
TEST_F(D3D9ShaderTest, EntryMissingFromTheStageFailsWithNothingMade) {
  Compiled vertex;
  Compile(kPixelOnly, "vs_main", "vs_2_0", &vertex);
  EXPECT_EQ(vertex.result, D3DXERR_INVALIDDATA);
  EXPECT_EQ(vertex.code, nullptr);
  EXPECT_EQ(vertex.table, nullptr);
  ASSERT_NE(vertex.errors, nullptr);
  // The message has to name the missing entry.
  EXPECT_NE(std::strstr(static_cast<const char*>(vertex.errors->GetBufferPointer()), "vs_main"), nullptr);

  Compiled pixel;
  Compile(kPixelOnly, "ps_main", "ps_2_0", &pixel);
  ASSERT_EQ(pixel.result, D3D_OK);
  ASSERT_NE(pixel.code, nullptr);
  ASSERT_NE(pixel.table, nullptr);
  // GLSL starts at main, so the compiled text renames the entry with a define.
  EXPECT_NE(std::strstr(static_cast<const char*>(pixel.code->GetBufferPointer()), "#define ps_main main"), nullptr);

  // The pixel stage of a two-stage text does not see the vertex stage's entry, and the other
  // way round.
  Compiled crossed;
  Compile(kBothStages, "vs_main", "ps_2_0", &crossed);
  EXPECT_EQ(crossed.result, D3DXERR_INVALIDDATA);
  Compiled badProfile;
  Compile(kBothStages, "vs_main", "gs_4_0", &badProfile);
  // An unknown profile is a bad argument, told apart from a text that lacks its entry.
  EXPECT_EQ(badProfile.result, E_INVALIDARG);
}

// Sets constants through the table and compares the whole log, so the order, the stage tag and the
// number formatting all count.
TEST_F(D3D9ShaderTest, ConstantTablesKnowTheirStagesUniformsAndWriteTheDevice) {
  Compiled pixel;
  Compile(kPixelOnly, "ps_main", "ps_2_0", &pixel);
  ASSERT_EQ(pixel.result, D3D_OK);
  ID3DXConstantTable* table = pixel.table;
  const D3DXVECTOR4 color = {1.0f, 0.0f, 0.0f, 0.5f};
  // Empties the log, so the comparison below sees only the calls made from here on.
  D3D9ClearRecordedCalls(m_device);
  EXPECT_EQ(table->SetVector(m_device, "u_direct_color", &color), D3D_OK);
  EXPECT_EQ(table->SetBool(m_device, "u_has_texture", TRUE), D3D_OK);
  EXPECT_EQ(table->SetFloat(m_device, "u_ratio", 0.25f), D3D_OK);
  // An unknown name and a null device are both refused, and neither may add a line to the log
  // compared below.
  EXPECT_EQ(table->SetFloat(m_device, "u_missing", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(table->SetFloat(nullptr, "u_ratio", 1.0f), D3DERR_INVALIDCALL);
  const std::vector<std::string> expected = {"SetVector PS u_direct_color 1 0 0 0.5", "SetBool PS u_has_texture 1",
                                             "SetFloat PS u_ratio 0.25"};
  EXPECT_EQ(D3D9RecordedCalls(m_device), expected);
  // Samplers are found by name like other uniforms.
  EXPECT_NE(table->GetConstantByName(nullptr, "Texture0"), nullptr);

  Compiled vertex, fragment;
  Compile(kBothStages, "vs_main", "vs_2_0", &vertex);
  Compile(kBothStages, "ps_main", "ps_2_0", &fragment);
  ASSERT_EQ(vertex.result, D3D_OK);
  ASSERT_EQ(fragment.result, D3D_OK);
  EXPECT_NE(vertex.table->GetConstantByName(nullptr, "WorldViewProj"), nullptr);
  // The uniform is declared in the other branch of the preprocessor test, so this stage's table
  // must not list it.
  EXPECT_EQ(vertex.table->GetConstantByName(nullptr, "u_pixel_only"), nullptr);
  EXPECT_EQ(fragment.table->GetConstantByName(nullptr, "WorldViewProj"), nullptr);
  D3DXMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  EXPECT_EQ(vertex.table->SetMatrix(m_device, "WorldViewProj", &identity), D3D_OK);
  EXPECT_TRUE(Logged("SetMatrix VS WorldViewProj 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"));
}

// A shader can be made only from the pointer of a compiled buffer that is still alive and belongs
// to the same stage.
TEST_F(D3D9ShaderTest, ShadersAreMadeOnlyFromLiveCodeOfTheirStage) {
  Compiled vertex, pixel;
  Compile(kBothStages, "vs_main", "vs_2_0", &vertex);
  Compile(kBothStages, "ps_main", "ps_2_0", &pixel);
  ASSERT_EQ(vertex.result, D3D_OK);
  ASSERT_EQ(pixel.result, D3D_OK);
  const DWORD* vertexCode = static_cast<const DWORD*>(vertex.code->GetBufferPointer());
  const DWORD* pixelCode = static_cast<const DWORD*>(pixel.code->GetBufferPointer());

  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  // The code is valid, but it was compiled for the vertex stage.
  EXPECT_EQ(m_device->CreatePixelShader(vertexCode, &ps), D3DERR_INVALIDCALL);
  const DWORD garbage[4] = {1, 2, 3, 4};
  EXPECT_EQ(m_device->CreatePixelShader(garbage, &ps), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->CreateVertexShader(vertexCode, &vs), D3D_OK);
  ASSERT_EQ(m_device->CreatePixelShader(pixelCode, &ps), D3D_OK);
  m_device->SetVertexShader(vs);
  m_device->SetPixelShader(ps);
  // The caller's count reaches 0 while the device still uses the shader, so the binding is not
  // part of the returned number.
  EXPECT_EQ(vs->Release(), 0u);
  EXPECT_EQ(ps->Release(), 0u);
  IDirect3DPixelShader9* current = nullptr;
  m_device->GetPixelShader(&current);
  EXPECT_EQ(current, ps);
  // GetPixelShader hands out a reference of its own, which has to be given back.
  current->Release();
  // Ends the bindings, which are all that still keeps the two shaders in use.
  m_device->SetVertexShader(nullptr);
  m_device->SetPixelShader(nullptr);

  // Code released: its pointer no longer makes shaders.
  vertex.code->Release();
  // Cleared so that the destructor of Compiled does not release the buffer a second time.
  vertex.code = nullptr;
  EXPECT_EQ(m_device->CreateVertexShader(vertexCode, &vs), D3DERR_INVALIDCALL);
}

TEST_F(D3D9ShaderTest, CompilesFromAFileAndNamesAMissingOne) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "seekwell_d3d9_shader_test.dx.frag";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(kBothStages, file);
  std::fclose(file);
  // The file call takes UTF-16, so the path is converted from UTF-8 first.
  std::u16string wide = platform::Utf8ToUtf16(path.string());
  Compiled fromFile;
  fromFile.result = D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, "ps_main", "ps_2_0", 0,
                                               &fromFile.code, &fromFile.errors, &fromFile.table);
  EXPECT_EQ(fromFile.result, D3D_OK);
  // Removed so that the second call, with the very same path, meets a missing file.
  std::filesystem::remove(path);

  Compiled missing;
  missing.result = D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, "ps_main", "ps_2_0", 0, &missing.code,
                                              &missing.errors, &missing.table);
  EXPECT_EQ(missing.result, D3DERR_NOTFOUND);
  ASSERT_NE(missing.errors, nullptr);
  // The error text must hold the file's name, not just the failure code.
  EXPECT_NE(std::strstr(static_cast<const char*>(missing.errors->GetBufferPointer()), "seekwell_d3d9_shader_test"),
            nullptr);
}

}  // namespace
