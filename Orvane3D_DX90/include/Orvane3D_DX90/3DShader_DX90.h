// C3DShaderDX90: a vertex and pixel shader pair compiled from one text with the entry points
// "vs_main" (profile "vs_2_0") and "ps_main" ("ps_2_0"), with the vertex declaration of the
// screen objects (position, colour, one texture-coordinate pair; 24 bytes).
//
// While a shader is applied the engine holds its two constant tables: every 3D object sends
// "WorldViewProj" (world x view x projection, row vectors), "u_is_direct_color",
// "u_direct_color" to the vertex table and "u_has_texture" to the pixel table, and draws its
// own texture on stage 0; the textures given to Apply stay on stages 1 and 2. SetFloat and
// SetFloat2 feed the pixel table, so an effect's own constants belong in the pixel part.
//
// A text whose pixel part compiles but whose vertex part does not keeps its pixel shader: Apply
// then sets the pixel side only and the objects keep the fixed-function vertex path.
//
// The shader owns everything it makes (shaders, declaration, constant tables) and frees it in
// Release; a shader released or reloaded while applied is unapplied first, so the engine never
// holds its tables afterwards. While applied it holds a reference on each stage texture it
// handed to the engine.
#pragma once

#include "Orvane3D/3DShader.h"

class C3DEngineDX90;
struct IDirect3DDevice9;
struct IDirect3DPixelShader9;
struct IDirect3DVertexShader9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DBaseTexture9;
struct ID3DXConstantTable;

class C3DShaderDX90 : public C3DShader {
 public:
  // `engine` (not owned) receives the constant tables and stage textures while applied.
  C3DShaderDX90(CSharedInfos* sharedInfos, C3DEngineDX90* engine);
  // Frees what Release frees.
  ~C3DShaderDX90() override;

  // 0.
  i32 Create() override;
  // Unapplied when applied; the base (the name; its failure gives ERR_FAILED); then both
  // shaders, the declaration and both constant tables released. 0.
  i32 Release() override;
  // With a pixel shader: the texture's CopyFromScreen(0, 1, 0, level); else nothing.
  void CaptureScreen(C3DTexture* texture, u32 level) override;
  // With a vertex shader: the engine takes the vertex table, the declaration and the vertex
  // shader are set. With a pixel shader: the engine takes the pixel table, textures 2, 1 and 0
  // (each may be null) get ApplyStage(0x18C3F, stage), the textures then on stages 0 to 3 are
  // recorded in the engine (and held here), and the pixel shader is set.
  void Apply(C3DTexture* texture0, C3DTexture* texture1, C3DTexture* texture2) override;
  // No vertex or pixel shader on the device, so no shader is in use: the engine's tables and
  // recorded stage textures cleared; the held textures released.
  void Unapply() override;
  // Loaders: this shader released (its failure gives ERR_FAILED), the base records the name,
  // then the text compiled: pixel part, declaration, vertex part. ERR_FAILED at the first step
  // that fails; the parts made before it stay (a pixel part without its vertex part works).
  // The compiler's messages go to the log file.
  // From memory: `size` bytes of `text`, which stays the caller's.
  i32 MakeShaderFromAddress(const char* text, u32 size, const wchar* name) override;
  // From the packer's current entry (m_nEntrySize bytes at the file position); ERR_FAILED, and
  // no shader, when fewer can be read or the entry is empty.
  i32 LoadShaderFromPacker(ResPacker* packer) override;
  // From a file, compiled by the device layer from its path.
  i32 LoadShaderFromFile(const wchar* path) override;
  // A float, or a float pair padded to (x, y, 0, 0), in the pixel table. ERR_FAILED without a
  // pixel shader or when the table has no such constant; else 0.
  i32 SetFloat(const char* name, f32 value) override;
  i32 SetFloat2(const char* name, f32 x, f32 y) override;

  IDirect3DPixelShader9* m_pPixelShader = nullptr;
  IDirect3DVertexShader9* m_pVertexShader = nullptr;
  ID3DXConstantTable* m_pVertexConstants = nullptr;
  ID3DXConstantTable* m_pPixelConstants = nullptr;
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
  C3DEngineDX90* m_pEngine;
  // The stage textures recorded in the engine by the last Apply, one reference each.
  IDirect3DBaseTexture9* m_apHeldTextures[4] = {};

 private:
  IDirect3DDevice9* Device() const;
  void ReleaseDeviceObjects();
  void ReleaseHeldTextures();
  // True while the engine holds one of this shader's tables.
  bool IsApplied() const;
  // The five compile steps over a text in memory (text non-null) or a file (path non-null).
  i32 Compile(const char* text, u32 size, const wchar* path);
};
