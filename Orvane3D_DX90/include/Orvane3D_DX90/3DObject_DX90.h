// C3DObjectDX90: the Direct3D 9 layer of every 3D object, between C3DObjectPrivate and the four
// object kinds (3DObjectKinds_DX90.h). It owns the object's vertex buffer (system memory, so it
// survives a device reset) and a state block with the object's fixed states, turns the render
// flags into device states at each draw and draws the entries (sub-meshes) of its index list.
// While a shader is in use it feeds the shader's constants instead of the world transform.
//
// The kind is described by its VertexLayoutDX90; this layer implements every vertex accessor
// from it. Vertex values are written only between LockIndices and Update; reads work at any time
// after InitConstruct (outside a lock the buffer is opened for the read alone). A vertex at or
// beyond the vertex count is ignored (reads give zeros). LockIndices opens the buffers for
// reading only; the first vertex write reopens the vertex buffer for writing (as the first index
// write does the index list's), so a lock that only read (bounds, picking, an animation whose
// picture did not change) leaves the device nothing to upload.
//
// Every draw with states (Render, RenderEntry, PrepareEntry) applies the object's state block
// first, so an object never draws with states another object left. An entry whose ranges do not
// lie inside the index list and the vertices is never drawn (mesh files are input).
//
// Cull modes: Render and RenderEntry take an entry's word 8 as the device value (1 none,
// 2 clockwise, 3 counter-clockwise; 0 and other values none); DrawEntry and DrawRange use the
// engine's meaning (0 none, 1 and 3 counter-clockwise, 2 clockwise, -1 counter-clockwise).
#pragma once

#include "Orvane3D/3DObjectPrivate.h"
#include "OrvanePlatform/D3D9.h"

class C3DEngineDX90;
class C3DObjectDX90Index;

// Byte offsets of the values of a kind's vertex record; -1 where the kind has none. The
// position (three f32) is at 0 whenever the kind has vertices.
struct VertexLayoutDX90 {
  u8 nStride;
  u32 nFVF;
  i8 nColor;     // u32 ARGB
  i8 nNormal;    // f32 nx, ny, nz
  i8 nSpecular;  // u32 ARGB
  i8 nUV;        // f32 u, v
  i8 nUV2;       // f32 u, v (second set)
};

class C3DObjectDX90 : public C3DObjectPrivate {
 public:
  C3DObjectDX90(CSharedInfos* sharedInfos, const VertexLayoutDX90& layout);
  // Releases the vertex buffer and the state block.
  ~C3DObjectDX90() override;

  // C3DObject::Create; then the buffer usage (dynamic, write-only).
  i32 Create() override;
  // The vertex buffer and the state block released, then the base (index list and textures
  // back to the engine). ERR_FAILED when the base fails; else 0.
  i32 Release() override;

  // ---- Drawing --------------------------------------------------------------------------
  // Every entry with its source entry's material, textures, cull mode and ranges.
  void Render() override;
  // One entry: the source entry's material, the entry's own textures, cull mode and ranges.
  void RenderEntry(u32 entry) override;
  // Every entry / one entry without render states, cull mode, material or texture (passes that
  // set their own states).
  void RenderGeometry() override;
  void RenderEntryGeometry(u32 entry) override;
  // The states, material, textures and indexes of the entry's source; nothing drawn.
  void PrepareEntry(u32 entry) override;
  // The indexed draw of the entry's source entry with its ranges, texture factor, point size
  // and cull mode (engine meaning).
  void DrawEntry(u32 entry) override;
  // `count` primitives of `kind` (-1: points) without indexes from vertex `start`; the entry is
  // not read. Nothing when the vertices drawn run past the object's.
  void DrawRange(u32 entry, u32 start, u32 count, u32 kind, i32 cullMode) override;

  // ---- Geometry -------------------------------------------------------------------------
  // The device vertex buffer (an IDirect3DVertexBuffer9) and the record size.
  const void* GetVertexBuffer(u8* stride) override;
  // The base geometry set-up (ERR_FAILED), then a fresh vertex buffer of `vertices` records
  // (ERR_FAILED when the device cannot make it; none for 0 vertices). 0.
  i32 InitConstruct(u32 entries, u32 vertices, u32 indexes) override;
  // Opens the index list and the whole vertex buffer for reading (once: a second call changes
  // nothing).
  void LockIndices() override;
  // C3DObjectPrivate::Update (normals; ApplyStates when apply is set), then the vertex buffer
  // (one vertex buffer write counted in the device block when a vertex was written) and the
  // index list closed.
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

  // ---- States ---------------------------------------------------------------------------
  // Records the object's fixed states into a new state block (the old one released), unless
  // the block held was recorded on this device from the same render flags and world switches:
  // it would be recorded call for call the same, but for the texture factor (the object
  // colour), which every use of the block sets again after it. So it is kept. 0.
  i32 ApplyStates() override;
  // The state block and the texture factor; while a shader is in use its direct-colour and
  // texture constants and the shader's stage textures.
  void ApplyShaderConstants() override;
  // A new state block recorded / the state block released: it is recorded again after the
  // device reset. 0.
  i32 OnResetDevice(u32 changed) override;
  i32 OnLostDevice(u32 changed) override;

  const VertexLayoutDX90& m_layout;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  u32 m_nVertexStride = 0;
  u32 m_nFVF = 0;
  u32 m_nVertexUsage = 0;
  u8* m_pLockedVertices = nullptr;
  bool m_bVerticesWritable = false;  // the open lock may write (a vertex was written in it)
  IDirect3DStateBlock9* m_pStateBlock = nullptr;

 protected:
  IDirect3DDevice9* Device() const;
  C3DEngineDX90* Engine();

 private:
  // Everything the state block's calls are made from, besides constants and the colour.
  struct StateBlockInputs {
    IDirect3DDevice9* device;
    u32 renderFlags;
    u32 ambient;
    u8 light0, light1, fog, lighting, specular;
    bool operator==(const StateBlockInputs&) const = default;
  };
  StateBlockInputs CurrentStateInputs(IDirect3DDevice9* device) const;
  void ReleaseStateBlock();

  C3DEngineDX90* m_pEngine = nullptr;
  StateBlockInputs m_stateInputs{};  // those of m_pStateBlock, when there is one
  friend class VertexReadDX90;
  // Steps of the draws' preamble: the render states from the flags and world switches
  // (pointSize: the point size of point-sprite objects too), then the view, the world transform
  // or shader world, the stream and the vertex format.
  void ApplyDrawStates(IDirect3DDevice9* device, bool pointSize);
  void ApplyStream(IDirect3DDevice9* device);
  // Stage 0 of an entry (directColor: the direct-colour branch when it has no texture), and
  // stages 1 to 3 under render flag 0x1000.
  void ApplyStages(u32 entry, bool directColor);
  void ApplyMaterial(u32 entry);
  // The indexed draw of a record, when its ranges lie inside the object.
  void DrawRecord(IDirect3DDevice9* device, const C3DObjectIndexEntry& record);
  bool Drawable(const C3DObjectIndexEntry& record) const;
  // ownRecords: each entry draws with its own record (RenderEntry), else its source's (Render).
  void RenderEntries(u32 first, u32 end, bool ownRecords);
  void RenderEntriesGeometry(u32 first, u32 end, bool ownRecords);
  void ReleaseVertexBuffer();
  // Opens the buffer (none open yet) with the lock flags; false when the device refuses.
  bool OpenVertices(DWORD flags);
  void CloseVertices();
  // The record of a vertex in the open buffer, or null (no such vertex, or not open).
  u8* Record(u32 vertex) const;
  u8* Field(u32 vertex, i8 offset) const;
  // The same for a write: the open buffer is reopened for writing first (null when it fails).
  u8* WritableRecord(u32 vertex);
  u8* WritableField(u32 vertex, i8 offset);
};
