// C3DObject_GL: the OpenGL layer of every 3D object, between C3DObjectPrivate and the four
// object kinds (3DObjectKinds_GL.h). It owns no GPU buffer: the vertices live in client memory
// in the kind's interleaved record (one stride and one base address serve every array), and
// each entry (sub-mesh) is drawn either from a display list compiled by Update(1) or through
// client arrays with the OpenGL index list.
//
// The kind is described by its VertexLayoutGL; this layer implements every vertex accessor,
// binder and the immediate-mode emitter from it, so a kind only names its record and, for the
// screen kind, its transform.
//
// Entries: every operation on entry e reads e's source entry s and draws, textures and culls
// with s's record (alias entries have no list of their own). Indexes are relative to the
// entry's base vertex. An entry whose indexes or range do not lie inside the object's index
// list and vertices is never drawn (mesh files are input).
//
// Render states: every draw with states (Render, RenderEntry, PrepareEntry) applies the
// object's states first, so an object never draws with another object's blending, depth or
// lighting. Each draw pushes the model-view matrix and pops it at its end.
#pragma once

#include "Orvane3D/3DObjectPrivate.h"

class C3DObjectIndex_GL;
struct GLDeviceBlock;

// Byte offsets of the values of a kind's vertex record; -1 where the kind has none. The
// position (three f32) is always at 0 and the diffuse colour (u8 red, green, blue, alpha) is
// always present.
struct VertexLayoutGL {
  u8 nStride;
  u8 nColor;
  i8 nNormal;    // f32 nx, ny, nz
  i8 nSpecular;  // u32 ARGB
  i8 nUV;        // f32 u, f32 1 - v
  i8 nUV2;       // f32 u, f32 1 - v (second set)
  bool bZeroNormal;  // the immediate-mode emitter sends a zero normal (screen kind)
};

class C3DObject_GL : public C3DObjectPrivate {
 public:
  C3DObject_GL(CSharedInfos* sharedInfos, const VertexLayoutGL& layout);
  // Frees the vertices.
  ~C3DObject_GL() override;

  // Frees the vertices, then the base (index list and textures back to the engine).
  // ERR_FAILED when the base fails; else 0.
  i32 Release() override;

  // ---- Drawing --------------------------------------------------------------------------
  // Every entry / one entry: states, view, and per entry the cull mode, the texture stages and
  // the drawing; render flag 0x400 resets the depth states afterwards.
  void Render() override;
  void RenderEntry(u32 entry) override;
  // The view's 3D transform, then the model-view matrix pushed and multiplied by the object's
  // matrix in force.
  void ApplyView() override;
  // Every entry / one entry without states, cull mode or textures (stencil passes).
  void RenderGeometry() override;
  void RenderEntryGeometry(u32 entry) override;
  // States, view, cull mode, client arrays and texture stages of the entry; nothing drawn. The
  // caller draws with DrawEntry or DrawRange and ends with EndEntry.
  void PrepareEntry(u32 entry) override;
  // DrawRange of the entry's source entry.
  void DrawEntry(u32 entry) override;
  // Draws the entry with its own record (its display list, or its client arrays with the
  // object's colour under render flag 0x20000); start, count, kind and cull mode are not used.
  void DrawRange(u32 entry, u32 start, u32 count, u32 kind, i32 cullMode) override;
  // ResetStates under render flag 0x400, then PopModelMatrix.
  void EndEntry(u32 entry) override;

  // ---- Geometry -------------------------------------------------------------------------
  // The vertex block and the record size.
  const void* GetVertexBuffer(u8* stride) override;
  // The base geometry set-up (ERR_FAILED), then a zeroed block of `vertices` records
  // (ERR_OUT_OF_MEMORY, also in m_nLastError). 0.
  i32 InitConstruct(u32 entries, u32 vertices, u32 indexes) override;
  // Vertex values in the kind's record; a vertex at or beyond the vertex count, or a value the
  // kind does not keep, is ignored (reads give zeros). Colours are ARGB words (stored red,
  // green, blue, alpha); v is stored as 1 - v; SetVertex gives both texture sets its pair.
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
  // The private part's Update (normals, and ApplyStates when apply is set); with apply and
  // without creation flag 0x20000 the display lists are compiled again (the old ones deleted
  // first), one per entry that is its own source; then the index list is closed.
  void Update(u8 apply) override;

  // ---- States ---------------------------------------------------------------------------
  // Fog, alpha blend and test, point sprite, colour material, lights, lighting, depth test and
  // writes, fill mode, from the render flags and the world's switches. 0.
  i32 ApplyStates() override;
  // Calls ApplyStates.
  void ApplyShaderConstants() override;

  // ---- OpenGL operations of the kinds -----------------------------------------------------
  // glPopMatrix of the model-view matrix.
  virtual void PopModelMatrix();
  // Depth test LESS with writes on; separate specular colour.
  virtual void ResetStates();
  // Emits the entry record's primitives between glBegin and glEnd (what a display list holds).
  virtual void DrawImmediate(const C3DObjectIndexEntry& record);
  // Bind the kind's arrays from vertex b (or switch the array off when the kind has none).
  virtual void BindVertexArray(u32 baseVertex);
  virtual void BindTexCoordArray(u32 baseVertex);
  virtual void BindNormalArray(u32 baseVertex);
  virtual void BindColorArray(u32 baseVertex);

  const VertexLayoutGL& m_layout;
  u8* m_pVertices = nullptr;

 protected:
  GLDeviceBlock* Device() const;

 private:
  // The GL index list of the object, or null.
  C3DObjectIndex_GL* IndexList() const;
  // Whether the record's indexes and vertices lie inside the object.
  bool Drawable(const C3DObjectIndexEntry& record);
  // The drawing of entry `entry` with record R: its display list, else client arrays.
  void DrawRecord(u32 entry, const C3DObjectIndexEntry& record);
  void ApplyCullMode(u32 mode);
  // Texturing off, then the stage textures of entry e by the render flags.
  void ApplyTextureStages(u32 entry);
  void RenderEntries(u32 first, u32 end);
  void RenderEntriesGeometry(u32 first, u32 end);
  void CompileDisplayLists();
  void FreeVertices();
  // The record of a vertex, or null at or beyond the vertices held.
  u8* Record(u32 vertex) const;
  // The value at a layout offset of a vertex, or null (no such vertex or value).
  u8* Field(u32 vertex, i8 offset) const;

  u32 m_nStored = 0;  // vertices the block holds
};
