// C3DObjectRaw: the record, the builders and the bounds. The file readers and writer are in
// 3DObjectRaw_File.cpp.
#include "Orvane3D/3DObjectRaw.h"

#include <cfloat>

#include "Orvane3D/3DObjectModifier.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// Grows (or makes) an array to `count` records of `size` bytes; the new records are zeroed
// from `from` on. false, the old block kept, when the size overflows or the allocation fails.
template <class T>
bool GrowArray(T** array, u32 from, u64 count, u32 size = sizeof(T)) {
  const u64 bytes = count * size;
  if (bytes > UINT32_MAX) return false;
  void* block = UTILS_REALLOC(*array, static_cast<u32>(bytes));
  if (!block && bytes) return false;
  u8* zero = static_cast<u8*>(block) + static_cast<u64>(from) * size;
  for (u64 i = static_cast<u64>(from) * size; i < bytes; ++i) *zero++ = 0;
  *array = static_cast<T*>(block);
  return true;
}

// Makes an array of `count` records, zeroed, or left unset for a reader that fills every record
// (zeroing what is overwritten at once costs a pass over the whole array).
template <class T>
bool MakeArray(T** array, u64 count, bool zeroed = true) {
  if (count == 0) return true;
  if (count * sizeof(T) > UINT32_MAX) return false;
  *array = static_cast<T*>(zeroed ? UTILS_CALLOC(static_cast<u32>(count), sizeof(T))
                                  : UTILS_ALLOC(static_cast<u32>(count * sizeof(T))));
  return *array != nullptr;
}

}  // namespace

u64 PrimitiveIndexCount(u32 primitiveKind, u32 primitiveCount) {
  const u64 p = primitiveCount;
  if (p == 0) return 0;
  switch (primitiveKind) {
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN:
      return p + 2;
    case PRIMITIVE_TRIANGLE_LIST:
      return 3 * p;
    case PRIMITIVE_LINE_LIST:
      return 2 * p;
    case PRIMITIVE_LINE_STRIP:
      return p + 1;
    case PRIMITIVE_POINT_LIST:
      return p;
    default:
      return 0;
  }
}

void C3DObjectRaw::SetLastError(i32 code) {
  if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(code);
}

i32 C3DObjectRaw::Create(u32 entries, u32 vertices, u32 indexes) { return MakeRecord(entries, vertices, indexes, 0); }

i32 C3DObjectRaw::MakeRecord(u32 entries, u32 vertices, u32 indexes, u32 unset) {
  // A record still held would be lost: it goes first.
  Release();
  m_pData = static_cast<C3DObjectRawData*>(UTILS_CALLOC(1, sizeof(C3DObjectRawData)));
  if (!m_pData) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  C3DObjectRawData& d = *m_pData;
  // The counts are stored only once their arrays exist, so a failure leaves a record whose
  // counts describe what it holds.
  bool ok = MakeArray(&d.pIndices, indexes, !(unset & kUnsetIndexes));
  if (ok) d.nIndexCount = indexes;
  ok = ok && MakeArray(&d.pPositions, vertices, !(unset & MESH_POSITIONS)) &&
       MakeArray(&d.pDiffuse, vertices, !(unset & MESH_DIFFUSE)) &&
       MakeArray(&d.pSpecular, vertices, !(unset & MESH_SPECULAR)) && MakeArray(&d.pUV, vertices, !(unset & MESH_UV)) &&
       MakeArray(&d.pNormals, vertices, !(unset & MESH_NORMALS));
  if (ok) d.nVertexCount = vertices;
  ok = ok && MakeArray(&d.pEntries, entries) && MakeArray(&d.pEntryParams, static_cast<u64>(entries) * 3) &&
       MakeArray(&d.ppEntryNames, entries) && MakeArray(&d.ppTextureNames, entries) &&
       MakeArray(&d.pTextureFlags, entries) && MakeArray(&d.pTextureOptions, entries) &&
       MakeArray(&d.pMaterials, entries);
  if (!ok) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  d.nEntryCount = entries;
  for (u32 e = 0; e < entries; ++e) {
    d.pEntries[e].nLink = 0xFFFFFFFF;
    d.pMaterials[e] = g_defaultObjectMaterial;
  }
  return ERR_OK;
}

i32 C3DObjectRaw::Release() {
  if (!m_pData) return ERR_OK;
  C3DObjectRawData& d = *m_pData;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    if (d.ppEntryNames) UTILS_FREE(d.ppEntryNames[e]);
    if (d.ppTextureNames) UTILS_FREE(d.ppTextureNames[e]);
    for (u32 k = 0; d.ppModifiers && k < MESH_MODIFIER_SLOTS; ++k) {
      if (C3DObjectModifier* modifier = d.ppModifiers[e * MESH_MODIFIER_SLOTS + k]) {
        modifier->Release();
        delete modifier;
      }
    }
  }
  void* arrays[] = {d.pIndices,       d.pPositions,    d.pDiffuse,        d.pSpecular,    d.pUV,
                    d.pNormals,       d.pEntries,      d.pMaterials,      d.pEntryParams, d.ppEntryNames,
                    d.ppTextureNames, d.pTextureFlags, d.pTextureOptions, d.ppModifiers};
  for (void* array : arrays) UTILS_FREE(array);
  UTILS_FREE(m_pData);
  m_pData = nullptr;
  return ERR_OK;
}

// ---- Builders ------------------------------------------------------------------------------

i32 C3DObjectRaw::AddEntries(u32 n, u32 primitiveKind, u32 cullMode, u32 p0, u32 p1, u32 p2, const char* name) {
  if (n == 0) return ERR_OK;
  if (!m_pData && Create(0, 0, 0) < 0) return ERR_OUT_OF_MEMORY;
  C3DObjectRawData& d = *m_pData;
  const u32 old = d.nEntryCount;
  const u64 count = static_cast<u64>(old) + n;
  // The modifier table grows only when there is one: a table made here would hold no rows
  // for the entries before.
  const bool grown =
      count <= UINT32_MAX && GrowArray(&d.pEntries, old, count) && GrowArray(&d.pEntryParams, old * 3, count * 3) &&
      GrowArray(&d.ppEntryNames, old, count) && GrowArray(&d.ppTextureNames, old, count) &&
      GrowArray(&d.pTextureFlags, old, count) && GrowArray(&d.pTextureOptions, old, count) &&
      GrowArray(&d.pMaterials, old, count) &&
      (!d.ppModifiers || GrowArray(&d.ppModifiers, old * MESH_MODIFIER_SLOTS, count * MESH_MODIFIER_SLOTS));
  if (!grown) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  for (u64 e = old; e < count; ++e) {
    d.pEntries[e].nLink = 0xFFFFFFFF;
    d.pEntries[e].nPrimitiveKind = primitiveKind;
    d.pEntries[e].nCullMode = cullMode;
    d.pEntryParams[3 * e] = p0;
    d.pEntryParams[3 * e + 1] = p1;
    d.pEntryParams[3 * e + 2] = p2;
    d.pMaterials[e] = g_defaultObjectMaterial;
    if (name && name[0] && !(d.ppEntryNames[e] = UtilsStrDupA(name, 0))) {
      // The grown arrays keep their size (rows beyond the count are never read); the names
      // copied so far go.
      for (u64 f = old; f < e; ++f) {
        UTILS_FREE(d.ppEntryNames[f]);
        d.ppEntryNames[f] = nullptr;
      }
      SetLastError(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  d.nEntryCount = static_cast<u32>(count);
  return ERR_OK;
}

i32 C3DObjectRaw::GrowVertexArrays() {
  C3DObjectRawData& d = *m_pData;
  const u32 old = d.nVertexCount;
  const u64 count = static_cast<u64>(old) + 1;
  // The index array grows with the vertices so that it always holds the index count.
  const bool ok = count <= UINT32_MAX && d.nIndexCount < UINT32_MAX && GrowArray(&d.pPositions, old, count) &&
                  GrowArray(&d.pUV, old, count) && GrowArray(&d.pNormals, old, count) &&
                  GrowArray(&d.pSpecular, old, count) && GrowArray(&d.pDiffuse, old, count) &&
                  GrowArray(&d.pIndices, d.nIndexCount, static_cast<u64>(d.nIndexCount) + 1);
  if (!ok) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return ERR_OK;
}

i32 C3DObjectRaw::AddVertex(u32 entry, f32 x, f32 y, f32 z, u32 diffuse, f32 u, f32 v, f32 nx, f32 ny, f32 nz,
                            u32 specular) {
  if (!m_pData || entry >= m_pData->nEntryCount) return ERR_FAILED;
  if (GrowVertexArrays() < 0) return ERR_OUT_OF_MEMORY;
  C3DObjectRawData& d = *m_pData;
  const u32 i = d.nVertexCount;
  d.pPositions[i] = {x, y, z};
  d.pUV[i] = {u, v};
  d.pNormals[i] = {nx, ny, nz};
  d.pSpecular[i] = specular;
  d.pDiffuse[i] = diffuse;
  d.pEntries[entry].nVertexCount += 1;
  d.pEntries[entry].nIndexCount += 1;
  d.nVertexCount += 1;
  d.nIndexCount += 1;
  return ERR_OK;
}

i32 C3DObjectRaw::SetEntryTexture(u32 entry, const char* name, u32 flags, u32 options) {
  if (!m_pData || entry >= m_pData->nEntryCount) return ERR_FAILED;
  C3DObjectRawData& d = *m_pData;
  char* copy = nullptr;
  if (name) {
    copy = UtilsStrDupA(name, 0);
    if (!copy) {
      SetLastError(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  UTILS_FREE(d.ppTextureNames[entry]);
  d.ppTextureNames[entry] = copy;
  d.pTextureFlags[entry] = flags;
  d.pTextureOptions[entry] = options;
  return ERR_OK;
}

namespace {

u32 PrimitiveCountFor(u32 kind, u32 n, u32 unchanged) {
  switch (kind) {
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN:
      return n < 3 ? 0 : n - 2;
    case PRIMITIVE_TRIANGLE_LIST:
      return n < 3 ? 0 : n / 3;
    case PRIMITIVE_LINE_LIST:
      return n / 2;
    case PRIMITIVE_LINE_STRIP:
      return n < 2 ? 0 : n - 1;
    case PRIMITIVE_POINT_LIST:
      return n;
    default:
      return unchanged;
  }
}

}  // namespace

i32 C3DObjectRaw::BuildSequentialIndices() {
  if (!m_pData) return ERR_OK;
  C3DObjectRawData& d = *m_pData;
  u32 start = 0, base = 0;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    C3DObjectIndexEntry& r = d.pEntries[e];
    r.nPrimitiveCount = PrimitiveCountFor(r.nPrimitiveKind, r.nIndexCount, r.nPrimitiveCount);
    r.nSourceEntry = e;
    r.nLink = 0xFFFFFFFF;
    r.nStartIndex = start;
    r.nBaseVertex = base;
    start += r.nIndexCount;
    base += r.nVertexCount;
  }
  if (d.nIndexCount == 0) return ERR_OK;
  if (!GrowArray(&d.pIndices, d.nIndexCount, d.nIndexCount)) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    const C3DObjectIndexEntry& r = d.pEntries[e];
    // Entries whose counts were set by hand may reach past the list: those positions are not
    // there to fill.
    for (u64 i = 0; i < r.nIndexCount && r.nStartIndex + i < d.nIndexCount; ++i) {
      d.pIndices[r.nStartIndex + i] = static_cast<u32>(i);
    }
  }
  return ERR_OK;
}

i32 C3DObjectRaw::Append(u32 entry, C3DObjectRaw* source) {
  if (!source || !source->m_pData || entry >= source->m_pData->nEntryCount) return ERR_FAILED;
  const C3DObjectRawData& s = *source->m_pData;
  const C3DObjectIndexEntry r = s.pEntries[entry];
  // The source's vertex arrays are read at the entry's index positions: they must all be there.
  if (static_cast<u64>(r.nStartIndex) + r.nIndexCount > s.nVertexCount) return ERR_FAILED;
  const u32 target = GetEntryCount();
  // Copied first: the source may be this mesh, whose arrays move as they grow.
  const u32 params[3] = {s.pEntryParams[3 * entry], s.pEntryParams[3 * entry + 1], s.pEntryParams[3 * entry + 2]};
  if (AddEntries(1, r.nPrimitiveKind, r.nCullMode, params[0], params[1], params[2], s.ppEntryNames[entry]) < 0) {
    return ERR_FAILED;
  }
  for (u32 p = r.nStartIndex; p < r.nStartIndex + r.nIndexCount; ++p) {
    const vec3 pos = s.pPositions[p];
    const vec3 n = s.pNormals[p];
    if (AddVertex(target, pos.x, pos.y, pos.z, s.pDiffuse[p], s.pUV[p].x, s.pUV[p].y, n.x, n.y, n.z, s.pSpecular[p]) <
        0) {
      return ERR_FAILED;
    }
  }
  if (SetEntryTexture(target, s.ppTextureNames[entry], s.pTextureFlags[entry], s.pTextureOptions[entry]) < 0) {
    return ERR_FAILED;
  }
  return ERR_OK;
}

// ---- Bounds --------------------------------------------------------------------------------

namespace {

struct Box {
  vec3* min;
  vec3* max;
  bool first = true;
  void Start() {
    *min = {FLT_MAX, FLT_MAX, FLT_MAX};
    *max = {FLT_MIN, FLT_MIN, FLT_MIN};
  }
  void Add(const vec3& p) {
    if (first || p.x < min->x) min->x = p.x;
    if (first || p.y < min->y) min->y = p.y;
    if (first || p.z < min->z) min->z = p.z;
    if (first || p.x > max->x) max->x = p.x;
    if (first || p.y > max->y) max->y = p.y;
    if (first || p.z > max->z) max->z = p.z;
    first = false;
  }
};

}  // namespace

void C3DObjectRaw::GetBounds(vec3* min, vec3* max) {
  Box box{min, max};
  box.Start();
  for (u32 v = 0; m_pData && v < m_pData->nVertexCount; ++v) box.Add(m_pData->pPositions[v]);
}

void C3DObjectRaw::GetEntryBounds(u32 entry, vec3* min, vec3* max) {
  Box box{min, max};
  box.Start();
  if (!m_pData || entry >= m_pData->nEntryCount) return;
  const C3DObjectRawData& d = *m_pData;
  const u32 source = d.pEntries[entry].nSourceEntry;
  if (source >= d.nEntryCount) return;
  const C3DObjectIndexEntry& s = d.pEntries[source];
  for (u64 i = s.nStartIndex; i < static_cast<u64>(s.nStartIndex) + s.nIndexCount && i < d.nIndexCount; ++i) {
    const u64 vertex = static_cast<u64>(d.pIndices[i]) + s.nBaseVertex;
    if (vertex < d.nVertexCount) box.Add(d.pPositions[vertex]);
  }
}

bool C3DObjectRaw::Validate() const { return ValidateUpTo(UINT32_MAX); }

bool C3DObjectRaw::ValidateUpTo(u32 bound) const {
  if (!m_pData) return true;
  const C3DObjectRawData& d = *m_pData;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    const C3DObjectIndexEntry& r = d.pEntries[e];
    const u64 end = static_cast<u64>(r.nStartIndex) + r.nIndexCount;
    if (r.nSourceEntry >= d.nEntryCount || end > d.nIndexCount) return false;
    if (PrimitiveIndexCount(r.nPrimitiveKind, r.nPrimitiveCount) > r.nIndexCount) return false;
    // When the bound names a vertex from this entry's base, so does every index of its range.
    // Else each one is looked at.
    if (static_cast<u64>(bound) + r.nBaseVertex < d.nVertexCount) continue;
    for (u64 i = r.nStartIndex; i < end; ++i) {
      if (static_cast<u64>(d.pIndices[i]) + r.nBaseVertex >= d.nVertexCount) return false;
    }
  }
  return true;
}
