// C3DObjectNULL: the headless renderer's 3D object, one class for the four kinds. The vertices
// are kept on the CPU; each kind keeps only its own values (screen: position, diffuse, uv; lit:
// position, normal, diffuse, specular, uv; multi-texture: as lit plus uv2; point sprite:
// position, diffuse), so the getters answer as the kind's real vertex format would. Drawing
// appends records to the device block's draw log (DeviceBlockNULL).
//
// LockIndices and Update only mark the storage open or closed: they may be repeated, and reads
// are valid at any time.
#pragma once

#include "Orvane3D/3DObjectPrivate.h"

struct VertexNULL {
  vec3 position;
  vec3 normal;
  u32 diffuse;
  u32 specular;
  vec2 uv;
  vec2 uv2;
};

class C3DObjectNULL : public C3DObjectPrivate {
 public:
  // kind: OBJECT_LIT, OBJECT_MULTI_TEXTURE, OBJECT_POINT_SPRITE or OBJECT_SCREEN.
  C3DObjectNULL(CSharedInfos* sharedInfos, u32 kind);
  // Frees the vertices.
  ~C3DObjectNULL() override;

  // Frees the vertices, then the base (index list and textures back to the engine).
  i32 Release() override;
  // Every entry / one entry with states: ApplyView, PrepareEntry, DrawEntry, EndEntry.
  void Render() override;
  void RenderEntry(u32 entry) override;
  // Screen objects send the screen transform, the others the 3D transform.
  void ApplyView() override;
  // Every entry / one entry without states.
  void RenderGeometry() override;
  void RenderEntryGeometry(u32 entry) override;
  // DrawRange of the entry's source entry.
  void DrawEntry(u32 entry) override;
  // Appends a record to the draw log.
  void DrawRange(u32 entry, u32 start, u32 count, u32 kind, i32 cullMode) override;
  // The vertex array and its stride.
  const void* GetVertexBuffer(u8* stride) override;
  // The base, then zeroed storage for the vertices. ERR_FAILED when that fails too (the vertex
  // count is then 0).
  i32 InitConstruct(u32 entries, u32 vertices, u32 indexes) override;
  // Open / close the index list and the vertex storage.
  void LockIndices() override;
  void Update(u8 apply) override;
  void SetVertex(u32 vertex, f32 x, f32 y, f32 z, u32 diffuse, f32 u, f32 v, f32 nx, f32 ny, f32 nz,
                 u32 specular) override;
  void SetVertexPosition(u32 vertex, f32 x, f32 y, f32 z) override;
  void SetVertexUV(u32 vertex, f32 u, f32 v) override;
  void SetVertexUV2(u32 vertex, f32 u, f32 v) override;
  void SetVertexNormal(u32 vertex, f32 nx, f32 ny, f32 nz) override;
  void SetVertexColor(u32 vertex, u32 argb) override;
  void SetVertexSpecular(u32 vertex, u32 argb) override;
  void GetVertex(u32 vertex, vec3* position, u32* diffuse, vec2* uv, vec3* normal, u32* specular) override;
  vec3* GetVertexPosition(vec3* out, u32 vertex) override;
  vec2* GetVertexUV(vec2* out, u32 vertex) override;
  vec2* GetVertexUV2(vec2* out, u32 vertex) override;
  vec3* GetVertexNormal(vec3* out, u32 vertex) override;
  u32 GetVertexColor(u32 vertex) override;
  u32 GetVertexSpecular(u32 vertex) override;
  // Nothing to apply on the headless device: 0.
  i32 ApplyStates() override;

  u32 m_nKind;
  bool m_bLocked = false;

 private:
  // The vertex, or null beyond the storage.
  VertexNULL* At(u32 vertex);
  bool Has(u32 value) const;
  void Record(u32 entry, u32 sourceEntry, u32 start, u32 count, u32 kind, i32 cullMode, bool states);
  VertexNULL* m_pVertices = nullptr;
  u32 m_nStored = 0;
};
