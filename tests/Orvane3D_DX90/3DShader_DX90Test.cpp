/*
 * Takes the shader class through loading, applying, setting constants, taking off and releasing,
 * with texts that compile fully, in part or not at all. Apply puts the constant tables and stage
 * textures into the engine's fields and the shaders on the device, and Unapply clears both, so the
 * tests compare the shader's members with those two places. A load that fails can still leave a
 * pixel shader behind, so the members are checked as well as the result.
 */
#include "Orvane3D_DX90/3DShader_DX90.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "DX90Fixture.h"
#include "DissolveShader.h"
#include "Orvane3D_DX90/3DTexture_DX90.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "tools/TestFolder.h"

namespace {

class DX90Shader : public DX90Test {
 protected:
  // The shader goes first because it can still be applied and hold references to the stage
  // textures. The base class comes last, since both were made with the world and engine it
  // provides.
  void TearDown() override {
    if (shader) {
      shader->Release();
      delete shader;
    }
    for (C3DTextureDX90* texture : textures) {
      texture->Release();
      delete texture;
    }
    DX90Test::TearDown();
  }

  // The shader is made on first use, so a test must go through this or Load before it touches the
  // member directly. Later calls return the same object, which makes a second Load a reload.
  C3DShaderDX90* Shader() {
    if (!shader) shader = new C3DShaderDX90(s, engine);
    return shader;
  }
  i32 Load(const char* text) {
    // The text is passed by length, without its closing zero. The path only supplies the name, of
    // which the part after the last slash is kept.
    return Shader()->MakeShaderFromAddress(text, static_cast<u32>(std::strlen(text)), u"effects/transition.dx.frag");
  }
  C3DTextureDX90* Texture() {
    auto* texture = new C3DTextureDX90(s);
    // One texel of 24 bits needs exactly these three bytes.
    const u8 grey[3] = {128, 128, 128};
    EXPECT_EQ(texture->CreateTexture(1, 1, 24, grey, nullptr), 0);
    textures.push_back(texture);
    return texture;
  }
  IDirect3DBaseTexture9* Bound(DWORD stage) const {
    IDirect3DBaseTexture9* texture = nullptr;
    Device()->GetTexture(stage, &texture);
    // GetTexture adds a reference, which is given back at once. The pointer returned is only for
    // comparing and must not be kept.
    if (texture) texture->Release();
    return texture;
  }

  C3DShaderDX90* shader = nullptr;
  std::vector<C3DTextureDX90*> textures;
};

TEST_F(DX90Shader, BothStagesAreAppliedAndTakenOffAgain) {
  ASSERT_EQ(Load(kDissolveShader), 0);
  EXPECT_EQ(std::u16string(shader->m_szName), u"transition.dx.frag");
  ASSERT_NE(shader->m_pPixelShader, nullptr);
  ASSERT_NE(shader->m_pVertexShader, nullptr);
  ASSERT_NE(shader->m_pDeclaration, nullptr);
  D3DVERTEXELEMENT9 elements[8];
  UINT count = 8;
  ASSERT_EQ(shader->m_pDeclaration->GetDeclaration(elements, &count), D3D_OK);
  // The count includes the end marker, whose stream is 0xFF, so 4 means three real elements. The
  // colour starts at byte 12, right after a position of three floats.
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(elements[1].Offset, 12);
  EXPECT_EQ(elements[1].Type, D3DDECLTYPE_D3DCOLOR);
  EXPECT_EQ(elements[2].Usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(elements[3].Stream, 0xFF);

  // Stage 0 stays the objects'; the noise and control textures sit on stages 1 and 2.
  C3DTextureDX90* noise = Texture();
  C3DTextureDX90* control = Texture();
  shader->Apply(nullptr, noise, control);
  EXPECT_EQ(engine->m_pVertexConstants, shader->m_pVertexConstants);
  EXPECT_EQ(engine->m_pPixelConstants, shader->m_pPixelConstants);
  EXPECT_EQ(Bound(1), noise->m_pTexture);
  EXPECT_EQ(Bound(2), control->m_pTexture);
  IDirect3DBaseTexture9* const recorded[4] = {nullptr, noise->m_pTexture, control->m_pTexture, nullptr};
  for (int stage = 0; stage < 4; ++stage) EXPECT_EQ(engine->m_apShaderTextures[stage], recorded[stage]) << stage;
  IDirect3DVertexShader9* vertex = nullptr;
  IDirect3DPixelShader9* pixel = nullptr;
  Device()->GetVertexShader(&vertex);
  Device()->GetPixelShader(&pixel);
  EXPECT_EQ(vertex, shader->m_pVertexShader);
  EXPECT_EQ(pixel, shader->m_pPixelShader);
  // The device's getters add a reference for each shader they return. After Unapply they give
  // null, so there is nothing to release the second time.
  if (vertex) vertex->Release();
  if (pixel) pixel->Release();

  shader->Unapply();
  EXPECT_EQ(engine->m_pVertexConstants, nullptr);
  EXPECT_EQ(engine->m_pPixelConstants, nullptr);
  for (IDirect3DBaseTexture9* texture : engine->m_apShaderTextures) EXPECT_EQ(texture, nullptr);
  Device()->GetVertexShader(&vertex);
  Device()->GetPixelShader(&pixel);
  EXPECT_EQ(vertex, nullptr);
  EXPECT_EQ(pixel, nullptr);
}

TEST_F(DX90Shader, WithoutAVertexEntryThePixelSideIsKeptAlone) {
  // The result is a failure although the pixel shader is kept and can be applied and fed, so a
  // failed load does not mean that Apply does nothing.
  EXPECT_EQ(Load(kPixelOnlyShader), ERR_FAILED);
  EXPECT_NE(shader->m_pPixelShader, nullptr);
  EXPECT_EQ(shader->m_pVertexShader, nullptr);
  EXPECT_EQ(shader->m_pVertexConstants, nullptr);
  shader->Apply(nullptr, nullptr, nullptr);
  EXPECT_EQ(engine->m_pVertexConstants, nullptr);
  EXPECT_EQ(engine->m_pPixelConstants, shader->m_pPixelConstants);
  EXPECT_EQ(shader->SetFloat("u_trans_ratio", 0.5f), 0);
  shader->Unapply();

  // Without a pixel entry there is no shader at all.
  EXPECT_EQ(Load("#ifdef VERTEX_SHADER\nvoid vs_main() { gl_Position = gl_Vertex; }\n#endif\n"), ERR_FAILED);
  EXPECT_EQ(shader->m_pPixelShader, nullptr);
  EXPECT_EQ(shader->m_pVertexShader, nullptr);
  EXPECT_EQ(shader->m_pDeclaration, nullptr);
  // With nothing loaded, Apply must leave the engine without constants, so that objects drawn next
  // do not take a shader to be in use.
  shader->Apply(nullptr, nullptr, nullptr);
  EXPECT_EQ(engine->m_pPixelConstants, nullptr);
  shader->CaptureScreen(nullptr, 0);
}

TEST_F(DX90Shader, SettersFeedThePixelConstantsByName) {
  EXPECT_EQ(Shader()->SetFloat("u_trans_ratio", 0.5f), ERR_FAILED);  // nothing loaded
  EXPECT_EQ(shader->SetFloat2("u_pos_scale", 2.0f, 0.5f), ERR_FAILED);
  ASSERT_EQ(Load(kDissolveShader), 0);
  shader->Apply(nullptr, nullptr, nullptr);
  ClearCalls();
  EXPECT_EQ(shader->SetFloat("u_trans_ratio", 0.25f), 0);
  EXPECT_EQ(shader->SetFloat2("u_pos_scale", 2.0f, 0.5f), 0);
  EXPECT_EQ(shader->SetFloat("u_missing", 1.0f), ERR_FAILED);
  // The name exists in the text but belongs to the vertex side, and the setters look only in the
  // pixel constants.
  EXPECT_EQ(shader->SetFloat("WorldViewProj", 1.0f), ERR_FAILED);  // a vertex constant
  EXPECT_EQ(shader->SetFloat(nullptr, 1.0f), ERR_FAILED);
  const std::vector<std::string> floats = CallsStartingWith("SetFloat");
  const std::vector<std::string> vectors = CallsStartingWith("SetVector");
  // Exactly one line of each sort: the refused calls must not reach the constant table. SetFloat2
  // is sent as a vector filled up with zeros, 2 0.5 0 0.
  ASSERT_EQ(floats.size(), 1u);
  ASSERT_EQ(vectors.size(), 1u);
  EXPECT_NE(floats[0].find("u_trans_ratio 0.25"), std::string::npos) << floats[0];
  EXPECT_NE(vectors[0].find("u_pos_scale 2 0.5 0 0"), std::string::npos) << vectors[0];
  // The constant is a single float, so a setter of another type or width is refused even though
  // the name is found.
  EXPECT_EQ(shader->SetInt("u_trans_ratio", 1), ERR_FAILED);
  EXPECT_EQ(shader->SetFloat3("u_trans_ratio", 1, 2, 3), ERR_FAILED);
  EXPECT_EQ(shader->SetFloat4("u_trans_ratio", 1, 2, 3, 4), ERR_FAILED);
  shader->Unapply();
}

TEST_F(DX90Shader, ReleasingOrReloadingAnAppliedShaderLeavesTheEngineNothing) {
  ASSERT_EQ(Load(kDissolveShader), 0);
  C3DTextureDX90* noise = Texture();
  shader->Apply(nullptr, noise, nullptr);
  // The shader holds the stage textures it recorded: the engine's pointer outlives the
  // texture's own release.
  IDirect3DTexture9* held = noise->m_pTexture;
  held->AddRef();
  // Release returns the count that remains, so adding and dropping a reference reads it without
  // changing it. If it is n with the shader's own reference, it must be n - 1 once the reload has
  // let the texture go.
  const ULONG withShader = held->Release();
  EXPECT_EQ(Load(kDissolveShader), 0);  // reload while applied
  EXPECT_EQ(engine->m_pVertexConstants, nullptr);
  EXPECT_EQ(engine->m_pPixelConstants, nullptr);
  EXPECT_EQ(engine->m_apShaderTextures[1], nullptr);
  held->AddRef();
  EXPECT_EQ(held->Release(), withShader - 1);

  shader->Apply(nullptr, noise, nullptr);
  // Release on an applied shader has to take it off the engine first. TearDown calls Release
  // again, so a second call on an emptied shader must work too.
  EXPECT_EQ(shader->Release(), 0);
  EXPECT_EQ(shader->m_szName, nullptr);
  EXPECT_EQ(engine->m_pPixelConstants, nullptr);
  EXPECT_EQ(engine->m_apShaderTextures[1], nullptr);
  for (const void* made : {static_cast<const void*>(shader->m_pPixelShader), static_cast<const void*>(shader->m_pVertexShader),
                           static_cast<const void*>(shader->m_pVertexConstants),
                           static_cast<const void*>(shader->m_pPixelConstants),
                           static_cast<const void*>(shader->m_pDeclaration)}) {
    EXPECT_EQ(made, nullptr);
  }
}

TEST_F(DX90Shader, PackerEntriesAndFilesAreReadWholeOrRefused) {
  TestFolder folder;
  const std::string text = kDissolveShader;
  const std::string path = folder.Write("effects.pak", BytesOf(text));
  ResPacker packer{};
  packer.m_pFile = std::fopen(path.c_str(), "rb");
  ASSERT_NE(packer.m_pFile, nullptr);
  // The packer is filled in by hand with just an open file and an entry size. The entry is read
  // from the file's current position, which is why the file is rewound before the next try.
  packer.m_nEntrySize = static_cast<u32>(text.size());
  EXPECT_EQ(Shader()->LoadShaderFromPacker(&packer), 0);
  EXPECT_NE(shader->m_pVertexShader, nullptr);

  // An entry that ends early leaves no shader.
  std::fseek(packer.m_pFile, 0, SEEK_SET);
  // One byte more than the file holds: a short read must count as a failure, not compile what did
  // arrive.
  packer.m_nEntrySize = static_cast<u32>(text.size()) + 1;
  EXPECT_EQ(shader->LoadShaderFromPacker(&packer), ERR_FAILED);
  EXPECT_EQ(shader->m_pPixelShader, nullptr);
  packer.m_nEntrySize = 0;
  EXPECT_EQ(shader->LoadShaderFromPacker(&packer), ERR_FAILED);
  std::fclose(packer.m_pFile);

  folder.Write("transition.dx.frag", BytesOf(text));
  EXPECT_EQ(shader->LoadShaderFromFile(folder.WidePath("transition.dx.frag").c_str()), 0);
  EXPECT_NE(shader->m_pVertexShader, nullptr);
  // The failed load still drops the shader loaded before and takes over the new name, so nothing
  // of the old file remains in use under it.
  EXPECT_EQ(shader->LoadShaderFromFile(folder.WidePath("missing.dx.frag").c_str()), ERR_FAILED);
  EXPECT_EQ(shader->m_pPixelShader, nullptr);
  EXPECT_EQ(std::u16string(shader->m_szName), u"missing.dx.frag");
}

}  // namespace
