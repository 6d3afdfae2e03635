/*
 * Holds the geometry bookkeeping of a 3D object: a table of stage textures and materials per
 * entry, and an index list whose entries say which vertices belong together. InitConstruct builds
 * these, and Release gives them back in an order that keeps the tables alive until their textures
 * are released. Index and entry calls are forwarded to m_pIndex, which may be the object's own
 * index or another one. The vertex accessors here only give zeros; bounds and ray picking read
 * positions through them, between LockIndices and Update.
 */
#include "Orvane3D/3DObject.h"

#include <cfloat>
#include <cstring>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DView.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

const ObjectMaterial g_defaultObjectMaterial = {
    {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 20.0f};

C3DObject::C3DObject(CSharedInfos* sharedInfos) : C3DTransform(sharedInfos) {
  std::memset(m_matOwn, 0, sizeof(m_matOwn));
  // Stays null until Create sets up the matrix; bounds and picking take null as no transform.
  m_pMatrix = nullptr;
}

// Frees only the tables and the name. The index and the texture uses are given back by Release,
// not here.
C3DObject::~C3DObject() {
  FreeGeometryArrays();
  UTILS_FREE(m_szName);
}

// Frees the table itself, not the textures in it, so those must be released first. Clearing the
// pointers lets Release be followed by the destructor without a second free.
void C3DObject::FreeGeometryArrays() {
  UTILS_FREE(m_ppStageTextures);
  UTILS_FREE(m_pMaterials);
  m_ppStageTextures = nullptr;
  m_pMaterials = nullptr;
}

C3DMath* C3DObject::Math() const { return m_pSharedInfos->m_p3DMath; }

// Returns null without an index, so callers have to test the result.
C3DObjectIndexEntry* C3DObject::Entry(u32 entry) const { return m_pIndex ? m_pIndex->GetEntry(entry) : nullptr; }

// An entry can take its ranges from another one: if entry 2 names entry 0 as its source, entry 0
// is returned. Only this one step is followed.
C3DObjectIndexEntry* C3DObject::SourceEntry(u32 entry) const {
  const C3DObjectIndexEntry* e = Entry(entry);
  return e ? Entry(e->nSourceEntry) : nullptr;
}

// ---- Life ------------------------------------------------------------------------------------

i32 C3DObject::Create() {
  SetPointSpriteScale(1.0f);
  ResetMatrixPointer();
  Identity();
  // Tested only at this point, so the render flag must be set before Create for it to switch
  // display lists off.
  if (m_nRenderFlags & RENDER_DIRECT_COLOR) m_nCreationFlags |= OBJECT_NO_DISPLAY_LISTS;
  return ERR_OK;
}

i32 C3DObject::Release() {
  // Cleared before anything can fail, so the object does not keep using an index that is being
  // given back.
  m_pIndex = nullptr;
  if (m_pOwnIndex) {
    C3DEngine* engine = EngineOf(m_pSharedInfos);
    // On failure the own index, the entries and their textures are all still recorded, so Release
    // can be called again. A missing engine matters only if there is an index to return.
    if (!engine || engine->ReleaseObjectIndex(m_pOwnIndex) < 0) return ERR_FAILED;
    m_pOwnIndex = nullptr;
  }
  for (u32 e = 0; e < m_nEntryCount; ++e) {
    // Has to run before the tables are freed and the entry count is reset, since both are needed
    // to reach the textures.
    for (u32 s = 0; s < OBJECT_STAGE_COUNT; ++s) ReleaseEntryTexture(e, s);
  }
  FreeGeometryArrays();
  m_nEntryCount = 0;
  ResetMatrixPointer();
  Identity();
  return ERR_OK;
}

// ---- Drawing ---------------------------------------------------------------------------------

void C3DObject::SetAlpha(u32 alpha) { m_nColor = (alpha << 24) | (m_nColor & 0x00FFFFFF); }

void C3DObject::ApplyView() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->ApplyViewTransform();
}

// ---- Geometry --------------------------------------------------------------------------------

const void* C3DObject::GetIndexData(u8* bytesPerIndex) {
  // Looks at the own index only. An object that draws with another index returns null and a size
  // of 0 here.
  if (m_pOwnIndex) return m_pOwnIndex->GetIndexData(bytesPerIndex);
  if (bytesPerIndex) *bytesPerIndex = 0;
  return nullptr;
}

const void* C3DObject::GetVertexBuffer(u8* stride) {
  if (stride) *stride = 0;
  return nullptr;
}

// Replaces the geometry with empty tables and a new index of the given sizes. Old textures, tables
// and index go first, so a failure part way does not bring the old geometry back.
i32 C3DObject::InitConstruct(u32 entries, u32 vertices, u32 indexes) {
  // Vertex numbers beyond 65535 don't fit 16 bits, so 32-bit indexes are forced even if 16 were
  // asked for. The flag stays set for later, smaller builds.
  if (vertices > 0xFFFF) m_nCreationFlags = (m_nCreationFlags & ~OBJECT_INDEX_16) | OBJECT_INDEX_32;
  // The stages of the old geometry hold texture uses: give them back before the table goes.
  for (u32 e = 0; e < m_nEntryCount; ++e) {
    for (u32 s = 0; s < OBJECT_STAGE_COUNT; ++s) ReleaseEntryTexture(e, s);
  }
  m_nVertexCount = vertices;
  m_nEntryCount = entries;
  FreeGeometryArrays();
  if (entries > 0) {
    m_ppStageTextures = static_cast<C3DTexture**>(UTILS_CALLOC(entries, OBJECT_STAGE_COUNT * sizeof(C3DTexture*)));
    m_pMaterials = static_cast<ObjectMaterial*>(UTILS_CALLOC(entries, sizeof(ObjectMaterial)));
    if (!m_ppStageTextures || !m_pMaterials) {
      FreeGeometryArrays();
      // The count must go back to 0 with the tables, or later loops over the entries would reach
      // into null tables.
      m_nEntryCount = 0;
      return ERR_FAILED;
    }
    for (u32 e = 0; e < entries; ++e) m_pMaterials[e] = g_defaultObjectMaterial;
  }

  // Drops the alias before the own index is released, so m_pIndex can't be left pointing to it. An
  // index that isn't the object's own stays until the new one replaces it.
  if (m_pIndex == m_pOwnIndex) m_pIndex = nullptr;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  if (m_pOwnIndex) {
    if (engine->ReleaseObjectIndex(m_pOwnIndex) < 0) return ERR_FAILED;
    m_pOwnIndex = nullptr;
  }
  // The number of indexes decides only if neither flag is set: 70000 indexes then give 32 bits,
  // but with OBJECT_INDEX_16 they stay at 16.
  u32 type = indexes > 0xFFFF ? INDEX_TYPE_32 : INDEX_TYPE_16;
  if (m_nCreationFlags & OBJECT_INDEX_16) {
    type = INDEX_TYPE_16;
  } else if (m_nCreationFlags & OBJECT_INDEX_32) {
    type = INDEX_TYPE_32;
  }
  C3DObjectIndex* index = engine->CreateObjectIndex(indexes, type);
  if (!index) return ERR_FAILED;
  m_pOwnIndex = m_pIndex = index;
  // If this fails, the new index is already attached, so Release will give it back.
  return index->CreateEntries(entries, indexes) < 0 ? ERR_FAILED : ERR_OK;
}

void C3DObject::LockIndices() {
  if (m_pIndex) m_pIndex->Lock();
}

void C3DObject::SetIndex(u32 position, u32 value) {
  if (m_pIndex) m_pIndex->SetIndex(position, value);
}

// Without an index the answer is 0xFFFFFFFF, the value that picking treats as no vertex.
u32 C3DObject::GetIndex(u32 position) { return m_pIndex ? m_pIndex->GetIndex(position) : 0xFFFFFFFF; }

void C3DObject::SetVertex(u32, f32, f32, f32, u32, f32, f32, f32, f32, f32, u32) {}

// Each output is optional; those that are passed are set to zero, so callers never read stale
// values.
void C3DObject::GetVertex(u32, vec3* position, u32* diffuse, vec2* uv, vec3* normal, u32* specular) {
  if (position) *position = {0.0f, 0.0f, 0.0f};
  if (diffuse) *diffuse = 0;
  if (uv) *uv = {0.0f, 0.0f};
  if (normal) *normal = {0.0f, 0.0f, 0.0f};
  if (specular) *specular = 0;
}

vec3* C3DObject::GetVertexPosition(vec3* out, u32) {
  *out = {0.0f, 0.0f, 0.0f};
  return out;
}

vec2* C3DObject::GetVertexUV(vec2* out, u32) {
  *out = {0.0f, 0.0f};
  return out;
}

vec2* C3DObject::GetVertexUV2(vec2* out, u32) {
  *out = {0.0f, 0.0f};
  return out;
}

vec3* C3DObject::GetVertexNormal(vec3* out, u32) {
  *out = {0.0f, 0.0f, 0.0f};
  return out;
}

void C3DObject::GetEntryRecord(u32 entry, C3DObjectIndexEntry* out) {
  GetEntryFields(entry, &out->nBaseVertex, &out->nVertexCount, &out->nStartIndex, &out->nIndexCount,
                 &out->nPrimitiveCount, &out->nPrimitiveKind, &out->nCullMode, &out->nSourceEntry);
}

void C3DObject::GetEntryFields(u32 entry, u32* baseVertex, u32* vertexCount, u32* startIndex, u32* indexCount,
                               u32* primitiveCount, u32* primitiveKind, u32* cullMode, u32* sourceEntry) {
  // Without an index the outputs are left untouched, here and in GetEntryRecord, so the caller
  // should set them beforehand.
  if (m_pIndex) {
    m_pIndex->GetEntryFields(entry, baseVertex, vertexCount, startIndex, indexCount, primitiveCount, primitiveKind,
                             cullMode, sourceEntry, nullptr);
  }
}

void C3DObject::SetPrimitiveType(u32 kind) {
  for (u32 e = 0; e < m_nEntryCount; ++e) SetEntryPrimitiveType(e, kind);
}

void C3DObject::SetEntryPrimitiveType(u32 entry, u32 kind) {
  // Changes the entry's own record. Picking reads the kind from the source entry, so for an entry
  // with another source it is that source which counts.
  if (C3DObjectIndexEntry* e = Entry(entry)) e->nPrimitiveKind = kind;
}

u32 C3DObject::GetEntryPrimitiveType(u32 entry) {
  const C3DObjectIndexEntry* e = Entry(entry);
  return e ? e->nPrimitiveKind : 0;
}

void C3DObject::SetCullMode(u32 mode) {
  for (u32 e = 0; e < m_nEntryCount; ++e) SetEntryCullMode(e, mode);
}

void C3DObject::SetEntryCullMode(u32 entry, u32 mode) {
  if (C3DObjectIndexEntry* e = Entry(entry)) e->nCullMode = mode;
}

u32 C3DObject::GetEntryCullMode(u32 entry) {
  const C3DObjectIndexEntry* e = Entry(entry);
  return e ? e->nCullMode : 0;
}

void C3DObject::SetPointSpriteScale(f32 scale) {
  m_fPointSize = (m_pSharedInfos->m_fPointSpriteMaxSize - m_pSharedInfos->m_fPointSpriteMinSize) * scale;
}

void C3DObject::ResetIndices() {
  if (m_pIndex) m_pIndex->ResetIndices();
}

void C3DObject::SetIndexSequence(u32 start, u32 count) {
  if (m_pIndex) m_pIndex->SetIndexSequence(start, count);
}

void C3DObject::SetEntry(u32 entry, u32 baseVertex, u32 vertexCount, u32 startIndex, u32 indexCount, u32 primitiveCount,
                         u32 primitiveKind, u32 cullMode, i32 source) {
  if (m_pIndex) {
    m_pIndex->SetEntry(entry, baseVertex, vertexCount, startIndex, indexCount, primitiveCount, primitiveKind, cullMode,
                       source);
  }
}

// ---- Slots the next layers fill --------------------------------------------------------------

i32 C3DObject::CreateTexture(u32, u32, i32, u32) { return ERR_FAILED; }
i32 C3DObject::MakeTextureFromAddress(u32, u32, const u8*, u32, u32, const wchar*) { return ERR_FAILED; }
i32 C3DObject::MakeOneTextureFromAddress(u32, u32, const u8*, u32, i32, u32, const wchar*) { return ERR_FAILED; }
i32 C3DObject::LoadTextureFromPacker(u32, u32, ResPacker*, u32) { return ERR_FAILED; }
i32 C3DObject::LoadOneTextureFromPacker(u32, u32, ResPacker*, i32, u32) { return ERR_FAILED; }
i32 C3DObject::LoadTextureFromFile(u32, u32, const wchar*, u32) { return ERR_FAILED; }
i32 C3DObject::LoadOneTextureFromFile(u32, u32, const wchar*, i32, u32) { return ERR_FAILED; }
i32 C3DObject::SaveTextureToFile(const wchar*) { return ERR_FAILED; }
C3DTexture* C3DObject::GetEntryTexture(u32, u32) { return nullptr; }
i32 C3DObject::MakePrimitive(u32, void*) { return ERR_FAILED; }
i32 C3DObject::MakeFromObjects(C3DObject**, u32, const wchar*) { return ERR_FAILED; }
i32 C3DObject::MakeNormalLines(C3DObject**, u32, f32, u32) { return ERR_FAILED; }
// Not built: nothing in the program packs atlases.
i32 C3DObject::BuildTextureAtlas(const wchar*, const wchar*, void* const*, const u8*, u16, u16, u8) { return ERR_FAILED; }
i32 C3DObject::ApplyStates() { return ERR_FAILED; }

// ---- Measuring and picking -------------------------------------------------------------------

namespace {

// Start values of a bounds scan: no vertex read leaves them.
constexpr f32 kBoundsMinStart = FLT_MAX;
constexpr f32 kBoundsMaxStart = FLT_MIN;

}  // namespace

// Widens [min, max] by the chosen value of every vertex (entry -1) or of every vertex the
// entry's source entry indexes. Index positions beyond the list and vertex numbers beyond the
// vertex count are skipped. Returns the number of vertices read.
u32 C3DObject::ScanBounds(BoundsValue value, i64 entry, f32* min, f32* max, u32 components) {
  for (u32 c = 0; c < components; ++c) {
    min[c] = kBoundsMinStart;
    max[c] = kBoundsMaxStart;
  }
  u32 read = 0;
  auto visit = [&](u32 vertex) {
    f32 v[3] = {0.0f, 0.0f, 0.0f};
    if (value == BoundsValue::Position) {
      vec3 p;
      GetVertexPosition(&p, vertex);
      v[0] = p.x, v[1] = p.y, v[2] = p.z;
    } else {
      vec2 t;
      if (value == BoundsValue::UV) {
        GetVertexUV(&t, vertex);
      } else {
        GetVertexUV2(&t, vertex);
      }
      v[0] = t.x, v[1] = t.y;
    }
    for (u32 c = 0; c < components; ++c) {
      // The first vertex sets both limits whatever they started from, so a box with only negative
      // values comes out right: one vertex at -5 gives -5 to -5.
      if (read == 0 || v[c] < min[c]) min[c] = v[c];
      if (read == 0 || v[c] > max[c]) max[c] = v[c];
    }
    ++read;
  };
  // Update(0) closes what LockIndices opens. IntersectRay pairs them too, with the call before
  // each of its returns, and a new early return would need it as well.
  LockIndices();
  if (entry < 0) {
    for (u32 v = 0; v < m_nVertexCount; ++v) visit(v);
  } else if (const C3DObjectIndexEntry* s = SourceEntry(static_cast<u32>(entry))) {
    // Summed in 64 bits, because start plus count could wrap in 32 and end the loop too early.
    const u64 end = static_cast<u64>(s->nStartIndex) + s->nIndexCount;
    for (u64 i = s->nStartIndex; i < end && i < m_pIndex->m_nIndexCount; ++i) {
      // Also 64 bits: the 0xFFFFFFFF of a failed GetIndex plus a base vertex would otherwise wrap
      // to a small, valid-looking number.
      const u64 vertex = static_cast<u64>(GetIndex(static_cast<u32>(i))) + s->nBaseVertex;
      if (vertex < m_nVertexCount) visit(static_cast<u32>(vertex));
    }
  }
  Update(0);
  return read;
}

void C3DObject::PositionBounds(i64 entry, vec3* min, vec3* max, u8 transformed) {
  f32 lo[3], hi[3];
  // The count of vertices read is not used. When it is 0, the start values come through and min is
  // larger than max, which is how a caller can spot an empty result.
  ScanBounds(BoundsValue::Position, entry, lo, hi, 3);
  *min = {lo[0], lo[1], lo[2]};
  *max = {hi[0], hi[1], hi[2]};
  if (transformed && m_pMatrix) {
    // The matrix is applied to the two finished corners, not to each vertex. Input and output may
    // be the same vector here.
    Math()->Vec3TransformCoord(min, min, m_pMatrix);
    Math()->Vec3TransformCoord(max, max, m_pMatrix);
  }
}

void C3DObject::TextureBounds(BoundsValue value, i64 entry, vec2* min, vec2* max) {
  f32 lo[3], hi[3];
  ScanBounds(value, entry, lo, hi, 2);
  *min = {lo[0], lo[1]};
  *max = {hi[0], hi[1]};
}

void C3DObject::GetBounds(vec3* min, vec3* max, u8 transformed) { PositionBounds(-1, min, max, transformed); }

void C3DObject::GetEntryBounds(u32 entry, vec3* min, vec3* max, u8 transformed) {
  PositionBounds(entry, min, max, transformed);
}

void C3DObject::GetUVBounds(vec2* min, vec2* max) { TextureBounds(BoundsValue::UV, -1, min, max); }

void C3DObject::GetEntryUVBounds(u32 entry, vec2* min, vec2* max) { TextureBounds(BoundsValue::UV, entry, min, max); }

void C3DObject::GetUV2Bounds(vec2* min, vec2* max) { TextureBounds(BoundsValue::UV2, -1, min, max); }

void C3DObject::GetEntryUV2Bounds(u32 entry, vec2* min, vec2* max) {
  TextureBounds(BoundsValue::UV2, entry, min, max);
}

// Tests one triangle given by vertex numbers; false (nothing tested) when a number is beyond
// the vertex count.
bool C3DObject::TriangleHit(const vec3* origin, const vec3* direction, const u32 corners[3], f32* result) {
  vec3 p[3];
  for (u32 c = 0; c < 3; ++c) {
    if (corners[c] == 0xFFFFFFFF || corners[c] >= m_nVertexCount) return false;
    GetVertexPosition(&p[c], corners[c]);
    // The corners are moved by the object's matrix, so the ray must be given in the space that
    // matrix leads to.
    if (m_pMatrix) Math()->Vec3TransformCoord(&p[c], &p[c], m_pMatrix);
  }
  *result = Math()->IntersectRayTriangle(origin, direction, &p[0], &p[1], &p[2], nullptr, nullptr);
  // True only says that the triangle was tested; whether it was hit is in *result.
  return true;
}

// Returns the first triangle hit in index order, not the nearest. The ray starts at the end point
// and only negative distances count, so hits lie on the side of from: with from at z = 0, to at z
// = 10 and a triangle at z = 4 the result is -6. Zero or a positive value means no hit.
f32 C3DObject::IntersectRay(const vec3* from, const vec3* to, u32* triangle) {
  LockIndices();
  f32 result = 0.0f;
  const vec3 delta = {to->x - from->x, to->y - from->y, to->z - from->z};
  vec3 d;
  Math()->Vec3Normalize(&d, &delta);

  // triangle is optional and carries three vertex numbers from one call to the next. The last hit
  // is tried first, which saves the scan while the ray stays on it; 0xFFFFFFFF in the first
  // element means there is none.
  if (triangle && triangle[0] != 0xFFFFFFFF) {
    if (TriangleHit(to, &d, triangle, &result) && result < 0.0f) {
      Update(0);
      return result;
    }
    // Cleared before the scan, so a miss doesn't leave the old corners behind.
    triangle[0] = 0xFFFFFFFF;
  }
  for (u32 e = 0; e < m_nEntryCount; ++e) {
    const C3DObjectIndexEntry* s = SourceEntry(e);
    if (!s || s->nPrimitiveKind != PRIMITIVE_TRIANGLE_LIST) continue;
    // Whole triangles only, and only positions the list holds.
    u64 end = static_cast<u64>(s->nStartIndex) + s->nIndexCount;
    if (end > m_pIndex->m_nIndexCount) end = m_pIndex->m_nIndexCount;
    // Leftover indexes are ignored: with 7 of them, triangles start at 0 and 3, and 6 is refused
    // because 8 is not below 7.
    for (u64 i = s->nStartIndex; i + 2 < end; i += 3) {
      u32 corners[3];
      for (u32 c = 0; c < 3; ++c) {
        const u64 vertex = static_cast<u64>(GetIndex(static_cast<u32>(i + c))) + s->nBaseVertex;
        // Marks a vertex that doesn't exist, so that TriangleHit skips the whole triangle.
        corners[c] = vertex < m_nVertexCount ? static_cast<u32>(vertex) : 0xFFFFFFFF;
      }
      if (!TriangleHit(to, &d, corners, &result) || result >= 0.0f) continue;
      // Stored with the base vertex already added, so the retest in the next call needs no index
      // lookup.
      if (triangle) std::memcpy(triangle, corners, sizeof(corners));
      Update(0);
      return result;
    }
  }
  Update(0);
  return result;
}
