// C3DObject: the renderer-independent 3D object: vertices, one index list divided into entries
// (sub-meshes), up to four textures and one material per entry, a transform, a colour and two
// flag words. Every object is made by the engine's CreateObject, which picks the renderer class
// by the kind flag, and is given back by the engine's ReleaseObject.
//
// Class layers: C3DTransform (placement) <- C3DObject (this: data, entries, bounds, picking) <-
// C3DObjectPrivate (texture stages, normal requests, builders) <- the renderer classes (vertex
// storage, drawing).
//
// Building geometry by hand (also what loaders and builders do):
//   InitConstruct(entries, vertices, indexes);   // fresh arrays and a fresh index list
//   LockIndices();                                // opens vertex and index storage
//   SetIndex / ResetIndices / SetIndexSequence, SetVertex / the single-value setters;
//   SetEntry(...) for every entry;
//   Update(apply);                                // closes the storage (normals, states)
// Vertex and index writes are valid only between LockIndices and Update. Reads through the
// getters are valid at any time after InitConstruct; LockIndices and Update may be repeated
// (bounds and picking open and close an object that is already closed).
//
// Geometry access for builders: m_nVertexCount and m_nEntryCount are the sizes InitConstruct
// made; m_pIndex is the index list every entry, index and draw goes through (its entries are the
// C3DObjectIndexEntry records; GetEntry(e) of the list gives a record or null). Vertex values go
// through slots 39 to 52; only the values of the object's kind are kept (see below).
#pragma once

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D/3DTransform.h"

// Vertex colours (ARGB): opaque white leaves a texture as it is; opaque black.
constexpr u32 VERTEX_WHITE = 0xFFFFFFFFu;
constexpr u32 VERTEX_BLACK = 0xFF000000u;

struct ResPacker;
class C3DTexture;
class C3DObjectRaw;
struct MemoryResource;
using FindStaticFunction = i32 (*)(const wchar* name, MemoryResource* out);
using OpenPackedFunction = i32 (*)(const wchar* name, ResPacker* packer);

// Creation flags (m_nCreationFlags).
constexpr u32 OBJECT_SHARED = 0x1;              // the engine's list node is shared
constexpr u32 OBJECT_LIT = 0x2;                 // kind: lit object with normals
constexpr u32 OBJECT_MULTI_TEXTURE = 0x4;       // kind: two texture coordinate sets
constexpr u32 OBJECT_POINT_SPRITE = 0x8;        // kind: point sprites of m_fPointSize
constexpr u32 OBJECT_SCREEN = 0x10;             // kind: 2D, drawn with the screen transform
constexpr u32 OBJECT_NORMALS = 0x2000;          // Update computes plain normals, then clears
constexpr u32 OBJECT_SMOOTH_NORMALS = 0x4000;   // Update computes smooth normals, then clears
constexpr u32 OBJECT_INDEX_16 = 0x8000;         // 16-bit index list
constexpr u32 OBJECT_INDEX_32 = 0x10000;        // 32-bit index list
constexpr u32 OBJECT_NO_DISPLAY_LISTS = 0x20000;

// Render flags (m_nRenderFlags): states the renderer applies while the object draws.
constexpr u32 RENDER_LIGHTS = 0x1;
constexpr u32 RENDER_LIGHTING = 0x2;
constexpr u32 RENDER_FOG = 0x4;
constexpr u32 RENDER_ALPHA_BLEND = 0x8;
constexpr u32 RENDER_SPECULAR = 0x10;
constexpr u32 RENDER_MATERIALS = 0x20;
constexpr u32 RENDER_CULL_NONE = 0x40;   // cull override of built meshes: mode 0
constexpr u32 RENDER_CULL_CCW = 0x80;    // mode 1
constexpr u32 RENDER_CULL_CW = 0x100;    // mode 2
constexpr u32 RENDER_SHADER_CONSTANTS = 0x400;

// The cull mode an entry gets from the render flags: RENDER_CULL_NONE gives 0 first; then
// built shapes and merges test RENDER_CULL_CW before RENDER_CULL_CCW (clockwiseFirst), mesh
// loads the other way round; without any of the three the entry keeps its own mode.
inline u32 RenderFlagsCullMode(u32 renderFlags, u32 own, bool clockwiseFirst) {
  if (renderFlags & RENDER_CULL_NONE) return 0;
  const bool clockwise = renderFlags & RENDER_CULL_CW;
  const bool counterClockwise = renderFlags & RENDER_CULL_CCW;
  if (clockwise && (clockwiseFirst || !counterClockwise)) return 2;
  if (counterClockwise) return 1;
  return own;
}
constexpr u32 RENDER_TEXTURE_STAGE0 = 0x800;
constexpr u32 RENDER_TEXTURE_STAGES = 0x1000;
constexpr u32 RENDER_ALPHA_TEST = 0x2000;
constexpr u32 RENDER_WIREFRAME = 0x4000;
constexpr u32 RENDER_DEPTH_TEST = 0x8000;
constexpr u32 RENDER_DEPTH_WRITE = 0x10000;
constexpr u32 RENDER_DIRECT_COLOR = 0x20000;
constexpr u32 RENDER_TEXTURE_NAME_ONLY = 0x40000;

constexpr u32 OBJECT_STAGE_COUNT = 4;

// The material of an entry, 17 floats in this order.
struct ObjectMaterial {
  f32 afDiffuse[4];
  f32 afAmbient[4];
  f32 afSpecular[4];
  f32 afEmissive[4];
  f32 fPower;
};
static_assert(sizeof(ObjectMaterial) == 17 * sizeof(f32));

// Diffuse (1, 1, 1, 0), ambient (1, 1, 1, 1), specular (0, 0, 0, 1), emissive (0, 0, 0, 1),
// power 20.
extern const ObjectMaterial g_defaultObjectMaterial;

// Values each kind keeps per vertex (the getters give 0 or zero vectors for the others):
//   screen: position, diffuse, uv;  lit: position, normal, diffuse, specular, uv;
//   multi-texture: as lit plus uv2 (SetVertex gives both sets the same uv);
//   point sprite: position, diffuse.
class C3DObject : public C3DTransform {
 public:
  // Zeroed own matrix and no matrix in force until Create; colour opaque white.
  explicit C3DObject(CSharedInfos* sharedInfos);
  // Frees the stage table, the materials and the name (the index list and the textures are
  // handed back by Release).
  ~C3DObject() override;

  // ---- Life ---------------------------------------------------------------------------------
  // 11: called by the engine after it stored the flag words: point-sprite scale 1, the own
  // matrix in force and set to the identity; render flag 0x20000 sets creation flag 0x20000. 0.
  virtual i32 Create();
  // 12: hands the index list back to the engine and every stage texture (ReleaseEntryTexture),
  // frees the stage table and materials (entry count 0), resets the matrix. The object stays
  // usable. ERR_FAILED when the engine refuses the index list; else 0.
  virtual i32 Release();

  // ---- Drawing (renderers) -----------------------------------------------------------------
  // 14 / 15: every entry / one entry with the render states.
  virtual void Render() {}
  virtual void RenderEntry(u32 entry) { (void)entry; }
  // 16 / 17: stage textures of every entry / one entry (C3DObjectPrivate).
  virtual void SetTexture(C3DTexture* texture, u32 stage) { (void)texture, (void)stage; }
  virtual void SetEntryTexture(C3DTexture* texture, u32 entry, u32 stage) { (void)texture, (void)entry, (void)stage; }
  // 18: colour alpha = alpha, the low 24 bits kept.
  virtual void SetAlpha(u32 alpha);
  // 19: colour = ARGB.
  virtual void SetColor(u32 argb) { m_nColor = argb; }
  // 20: the view's 3D transform (renderers: the screen transform for screen objects).
  virtual void ApplyView();
  // 21 / 22: every entry / one entry without render states.
  virtual void RenderGeometry() {}
  virtual void RenderEntryGeometry(u32 entry) { (void)entry; }
  // 23: states, material and textures of an entry, no draw.
  virtual void PrepareEntry(u32 entry) { (void)entry; }
  // 24: DrawRange of the entry's source entry with its start, primitive count, kind, cull.
  virtual void DrawEntry(u32 entry) { (void)entry; }
  // 25: draws count primitives of a kind from index position start; cull -1 means 1.
  virtual void DrawRange(u32 entry, u32 start, u32 count, u32 kind, i32 cullMode) {
    (void)entry, (void)start, (void)count, (void)kind, (void)cullMode;
  }
  // 26: ends the drawing of an entry.
  virtual void EndEntry(u32 entry) { (void)entry; }

  // ---- Geometry ----------------------------------------------------------------------------
  // 33: the own index list's data and its bytes per index (null and 0 without one).
  virtual const void* GetIndexData(u8* bytesPerIndex);
  // 34: the renderer's vertex storage and its stride; the base has none: null and 0.
  virtual const void* GetVertexBuffer(u8* stride);
  // 35: fresh geometry: the old stage textures are handed back, new zeroed stages, default
  // materials, the old own index list handed back and a new one made (16-bit unless flag
  // 0x10000, or 32-bit indexes are needed; more than 65535 vertices force 32 bits). ERR_FAILED
  // when an allocation or the index list fails (the arrays already replaced stay replaced).
  virtual i32 InitConstruct(u32 entries, u32 vertices, u32 indexes);
  // 36: opens the index storage (renderers: also the vertex storage).
  virtual void LockIndices();
  // 37 / 38: index at a position of m_pIndex (0xFFFFFFFF without a list).
  virtual void SetIndex(u32 position, u32 value);
  virtual u32 GetIndex(u32 position);
  // 39 to 45: vertex values; a vertex at or beyond the storage is ignored. The base stores
  // nothing.
  virtual void SetVertex(u32 vertex, f32 x, f32 y, f32 z, u32 diffuse, f32 u, f32 v, f32 nx = 0.0f, f32 ny = 0.0f,
                         f32 nz = 0.0f, u32 specular = 0);
  virtual void SetVertexPosition(u32 vertex, f32 x, f32 y, f32 z) { (void)vertex, (void)x, (void)y, (void)z; }
  virtual void SetVertexUV(u32 vertex, f32 u, f32 v) { (void)vertex, (void)u, (void)v; }
  virtual void SetVertexUV2(u32 vertex, f32 u, f32 v) { (void)vertex, (void)u, (void)v; }
  virtual void SetVertexNormal(u32 vertex, f32 nx, f32 ny, f32 nz) { (void)vertex, (void)nx, (void)ny, (void)nz; }
  virtual void SetVertexColor(u32 vertex, u32 argb) { (void)vertex, (void)argb; }
  virtual void SetVertexSpecular(u32 vertex, u32 argb) { (void)vertex, (void)argb; }
  // 46 to 52: vertex values; every out pointer of GetVertex may be null. The base (and a vertex
  // beyond the storage) gives zeros.
  virtual void GetVertex(u32 vertex, vec3* position, u32* diffuse, vec2* uv, vec3* normal, u32* specular);
  virtual vec3* GetVertexPosition(vec3* out, u32 vertex);
  virtual vec2* GetVertexUV(vec2* out, u32 vertex);
  virtual vec2* GetVertexUV2(vec2* out, u32 vertex);
  virtual vec3* GetVertexNormal(vec3* out, u32 vertex);
  virtual u32 GetVertexColor(u32 vertex) { (void)vertex; return 0; }
  virtual u32 GetVertexSpecular(u32 vertex) { (void)vertex; return 0; }
  // 53: words 0 and 2 to 8 of the entry into out (word 1 is not written).
  virtual void GetEntryRecord(u32 entry, C3DObjectIndexEntry* out);
  // 54: words 2 to 8 and 0 of the entry into each out pointer that is not null.
  virtual void GetEntryFields(u32 entry, u32* baseVertex, u32* vertexCount, u32* startIndex, u32* indexCount,
                              u32* primitiveCount, u32* primitiveKind, u32* cullMode, u32* sourceEntry);
  // 55: closes the storage opened by LockIndices (C3DObjectPrivate: normals and, when apply is
  // set, ApplyStates).
  virtual void Update(u8 apply) { (void)apply; }
  // 56 to 61: primitive kind (word 7) and cull mode (word 8) of every entry / one entry. An
  // entry out of range is ignored (reads give 0).
  virtual void SetPrimitiveType(u32 kind);
  virtual void SetEntryPrimitiveType(u32 entry, u32 kind);
  virtual u32 GetEntryPrimitiveType(u32 entry);
  virtual void SetCullMode(u32 mode);
  virtual void SetEntryCullMode(u32 entry, u32 mode);
  virtual u32 GetEntryCullMode(u32 entry);
  // 62 / 63: plain and smooth vertex normals (C3DObjectPrivate).
  virtual void ComputeNormals() {}
  virtual void ComputeSmoothNormals() {}
  // 64: m_fPointSize = (world's maximum - minimum point-sprite size) x scale.
  virtual void SetPointSpriteScale(f32 scale);

  // ---- Textures (C3DObjectPrivate; the base fails or gives nothing) -------------------------
  // 65 to 75: see C3DObjectPrivate.
  virtual i32 CreateTexture(u32 flags, u32 options, i32 entry, u32 stage);
  virtual i32 MakeTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, u32 stage, const wchar* name);
  virtual i32 MakeOneTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, i32 entry, u32 stage,
                                        const wchar* name);
  virtual i32 LoadTextureFromPacker(u32 flags, u32 options, ResPacker* packer, u32 stage);
  virtual i32 LoadOneTextureFromPacker(u32 flags, u32 options, ResPacker* packer, i32 entry, u32 stage);
  virtual i32 LoadTextureFromFile(u32 flags, u32 options, const wchar* path, u32 stage);
  virtual i32 LoadOneTextureFromFile(u32 flags, u32 options, const wchar* path, i32 entry, u32 stage);
  virtual i32 SaveTextureToFile(const wchar* path);
  virtual C3DTexture* GetEntryTexture(u32 entry, u32 stage);
  virtual i32 ReleaseTextures(u32 stage) { (void)stage; return 0; }
  virtual i32 ReleaseEntryTexture(u32 entry, u32 stage) { (void)entry, (void)stage; return 0; }

  // ---- Mesh data (through C3DObjectRaw) -----------------------------------------------------
  // 76 to 81: read a mesh with the raw reader (memory, packer entry, file) and LoadFromRaw it
  // with the texture sources named; on success m_szName becomes the resource name (memory: the
  // name given, kept as it was when null; packer: the current entry's name; file: the path cut
  // by m_nNameSkip, -1 keeping the file-name part). Textures come from: 76 m_pfnFindStatic,
  // 77 the opener, 78 m_pfnOpenPacked, 79 the finder, 80 the folder, 81 the first of folder,
  // finder, opener given. The raw reader's code when it refuses the mesh (the object unchanged);
  // ERR_OUT_OF_MEMORY when the temporary raw mesh cannot be made; else LoadFromRaw's result.
  virtual i32 MakeFromAddress(const u8* data, u32 size, const wchar* name);
  virtual i32 MakeFromAddressEx(const u8* data, u32 size, const wchar* name, OpenPackedFunction opener);
  virtual i32 LoadFromPacker(ResPacker* packer);
  virtual i32 LoadFromPackerEx(ResPacker* packer, FindStaticFunction finder);
  virtual i32 LoadFromFile(const wchar* path, const wchar* textureFolder);
  virtual i32 LoadFromFileEx(const wchar* path, const wchar* textureFolder, FindStaticFunction finder,
                             OpenPackedFunction opener);
  // 82: writes the geometry as a ".3dx" file with the sections of saveFlags (SaveToRaw, then
  // C3DObjectRaw::SaveToFile). ERR_FAILED without an index list or when a step fails;
  // ERR_OUT_OF_MEMORY when the temporary raw mesh cannot be made.
  virtual i32 SaveToFile(const wchar* path, u32 saveFlags);
  // 83: geometry, entries (link words too), materials and stage-0 textures from a raw mesh; the
  // cull mode is replaced by 0, 1 or 2 when render flag 0x40, 0x80 or 0x100 is set (in this
  // order). Entry textures load only with render flag 0x800 or 0x1000, from the first source
  // given: folder ("%s%s" of folder and name), finder, opener; option 0x800 is added with render
  // flag 0x40000. ERR_FAILED when the raw mesh is missing or fails C3DObjectRaw::Validate (the
  // object unchanged) or InitConstruct fails. Otherwise the geometry is complete and the result
  // is 0, ERR_FAILED when a texture had no source, or ERR_TEXTURE_MISSING when one could not be
  // loaded, with the failure's text in m_szLastError (SetPictureLoadFailure: "Missing file: %s",
  // or "Damaged file: %s (reason)" for a picture its decoder refused) and its code in
  // m_nLastError (the decoder's refusal code, otherwise ERR_TEXTURE_MISSING); every entry is
  // tried.
  virtual i32 LoadFromRaw(C3DObjectRaw* raw, FindStaticFunction finder, OpenPackedFunction opener,
                          const wchar* textureFolder);
  // 84: indexes (and the list's width), vertices, the nine words and the material of every
  // entry, and the name, flags and options of each stage-0 texture into a raw mesh (whose old
  // contents are released). ERR_FAILED without an index list or when the raw mesh cannot be
  // made; ERR_OUT_OF_MEMORY (also in m_nLastError) when a name cannot be copied.
  virtual i32 SaveToRaw(C3DObjectRaw* raw, u32 unused);

  // ---- Builders (C3DObjectPrivate; the base fails) ------------------------------------------
  // 85: a procedural shape by type (1 to 10) from its parameter record.
  virtual i32 MakePrimitive(u32 type, void* parameters);
  // 86: the union of several objects (texture folder may be null: share their textures).
  virtual i32 MakeFromObjects(C3DObject** objects, u32 count, const wchar* textureFolder);
  // 87: a line list showing the vertex normals of several objects.
  virtual i32 MakeNormalLines(C3DObject** objects, u32 count, f32 length, u32 color);
  // 88: packs the texture regions of the entries into atlas pages (C3DObjectPrivate); the
  // base: ERR_FAILED.
  virtual i32 BuildTextureAtlas(const wchar* folder, const wchar* pageNameFormat, void* const* exclusions,
                                const u8* selection, u16 maxPageWidth, u16 maxPageHeight, u8 force);
  // 89: the render states of the object (renderers); the base: ERR_FAILED.
  virtual i32 ApplyStates();
  // 90: shader constants before drawing (renderers).
  virtual void ApplyShaderConstants() {}

  // ---- Measuring and picking ---------------------------------------------------------------
  // 91 to 96: component-wise bounds of the positions (or first / second texture coordinates)
  // of every vertex, or of the vertices the entry's source entry indexes. With no vertex read,
  // min stays at 3.4028235e38 and max at 1.1754944e-38. transformed: the two corners (not the
  // box) go through the matrix in force.
  virtual void GetBounds(vec3* min, vec3* max, u8 transformed);
  virtual void GetEntryBounds(u32 entry, vec3* min, vec3* max, u8 transformed);
  virtual void GetUVBounds(vec2* min, vec2* max);
  virtual void GetEntryUVBounds(u32 entry, vec2* min, vec2* max);
  virtual void GetUV2Bounds(vec2* min, vec2* max);
  virtual void GetEntryUV2Bounds(u32 entry, vec2* min, vec2* max);
  // 97: picks a triangle of the triangle-list entries with the ray from `to` along
  // normalise(to - from), positions through the matrix in force. A result below 0 is a hit
  // (the math ray test's distance; a hit lies between from and to); 0 when nothing was tested.
  // triangle (may be null) holds three vertex numbers: when triangle[0] is not -1 that triangle
  // is tried first; it receives the triangle hit, and -1 in triangle[0] when the cached one
  // missed.
  virtual f32 IntersectRay(const vec3* from, const vec3* to, u32* triangle);

  // 98 / 99: display-mode change hooks (renderers rebuild / drop device data); 0.
  virtual i32 OnResetDevice(u32 changed) { (void)changed; return 0; }
  virtual i32 OnLostDevice(u32 changed) { (void)changed; return 0; }

  // ---- Non-virtual index operations (on m_pIndex; nothing without one) ----------------------
  void ResetIndices();
  void SetIndexSequence(u32 start, u32 count);
  // Words 2 to 8 of the entry get the seven values; word 0 gets source, or the entry number
  // when source is -1; word 1 is kept.
  void SetEntry(u32 entry, u32 baseVertex, u32 vertexCount, u32 startIndex, u32 indexCount, u32 primitiveCount,
                u32 primitiveKind, u32 cullMode, i32 source);

  u32 m_nColor = 0xFFFFFFFF;
  u32 m_nVertexCount = 0;
  u32 m_nEntryCount = 0;
  wchar* m_szName = nullptr;
  u32 m_nCreationFlags = 0;
  u32 m_nRenderFlags = 0;
  C3DObjectIndex* m_pOwnIndex = nullptr;
  C3DObjectIndex* m_pIndex = nullptr;
  C3DTexture** m_ppStageTextures = nullptr;  // m_nEntryCount x 4, stage s of entry e at e x 4 + s
  ObjectMaterial* m_pMaterials = nullptr;     // m_nEntryCount records
  f32 m_fPointSize = 0.0f;

 protected:
  // The entry record of m_pIndex; null without a list or out of range.
  C3DObjectIndexEntry* Entry(u32 entry) const;
  // The entry's source entry record (word 0), or null when either is out of range.
  C3DObjectIndexEntry* SourceEntry(u32 entry) const;
  C3DMath* Math() const;

 private:
  enum class BoundsValue { Position, UV, UV2 };
  u32 ScanBounds(BoundsValue value, i64 entry, f32* min, f32* max, u32 components);
  void PositionBounds(i64 entry, vec3* min, vec3* max, u8 transformed);
  void TextureBounds(BoundsValue value, i64 entry, vec2* min, vec2* max);
  bool TriangleHit(const vec3* origin, const vec3* direction, const u32 corners[3], f32* result);
  void FreeGeometryArrays();
};
