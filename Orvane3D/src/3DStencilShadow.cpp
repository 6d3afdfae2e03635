/*
 * Builds shadow volume geometry on the CPU, as plain triangle lists of positions. Init sizes the
 * caster array, SetCaster ties an object, a matrix and clamp bounds to one record, and Build then
 * refills that record's side and cap lists. For each object entry BuildEntry collects the outline
 * of the triangles facing light 0 through AddEdge, has Reserve make room, and pushes the outline
 * away from the light. The entries of one object share the two lists, so each appends after the
 * one before.
 */
#include "Orvane3D/3DStencilShadow.h"

#include <cfloat>
#include <initializer_list>

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {
// Three f32 coordinates per list vertex.
constexpr u32 kListBytesPerVertex = 12;
// Only the starting size: Reserve enlarges the lists when an outline needs more.
constexpr u32 kCapacityPerObjectVertex = 200;
}  // namespace

C3DStencilShadow::~C3DStencilShadow() {
  Release();
  UTILS_FREE(m_pCasters);
}

void C3DStencilShadow::FreeLists(ShadowCasterRecord& record) {
  UTILS_FREE(record.pSideList);
  UTILS_FREE(record.pCapList);
  record.pSideList = nullptr;
  record.pCapList = nullptr;
}

i32 C3DStencilShadow::Init(u32 casterCount, u32 shadowColor) {
  // Release walks the old records, so it has to run while m_pCasters and m_nCasterCount still
  // describe them.
  Release();
  UTILS_FREE(m_pCasters);
  m_pCasters = nullptr;
  m_nCasterCount = 0;
  if (casterCount > 0) {
    // Zeroed memory gives every record null lists, which FreeLists and Reserve rely on. If this
    // fails, the count stays 0 and no index is accepted later.
    m_pCasters = static_cast<ShadowCasterRecord*>(UTILS_CALLOC(casterCount, sizeof(ShadowCasterRecord)));
    if (!m_pCasters) return ERR_OUT_OF_MEMORY;
    m_nCasterCount = casterCount;
  }
  CUtilsParameters* parameters = m_pSharedInfos ? m_pSharedInfos->m_pParametersWorld : nullptr;
  m_bShowConstruct = parameters ? parameters->GetBool(u"STENCIL_SHADOW", u"SHOW_CONSTRUCT", 0) : 0;
  m_nShadowColor = shadowColor;
  m_pSharedInfos->m_p3DMath->Identity(m_matShadow);
  for (u32 i = 0; i < m_nCasterCount; ++i) {
    ShadowCasterRecord& r = m_pCasters[i];
    for (u32 c = 0; c < 3; ++c) {
      // The widest possible bounds, so clamping changes nothing until SetCaster supplies tighter
      // ones.
      r.afClampMax[c] = FLT_MAX;
      r.afClampMin[c] = -FLT_MAX;
    }
  }
  return ERR_OK;
}

i32 C3DStencilShadow::Release() {
  for (u32 i = 0; i < m_nCasterCount; ++i) FreeLists(m_pCasters[i]);
  return ERR_OK;
}

i32 C3DStencilShadow::SetCaster(u32 index, C3DObject* object, const f32* matrix, const f32* clampMax,
                                const f32* clampMin) {
  if (index >= m_nCasterCount) return ERR_FAILED;
  ShadowCasterRecord& r = m_pCasters[index];
  r.pObject = object;
  // The matrix is kept by pointer and read at Build, so it must stay alive and may change between
  // builds; the clamp bounds below are copied.
  r.pMatrix = matrix;
  for (u32 c = 0; c < 3; ++c) {
    r.afClampMax[c] = clampMax[c];
    r.afClampMin[c] = clampMin[c];
  }
  r.nCapacity = r.nSideCount = r.nCapCount = 0;
  FreeLists(r);
  if (!object) return ERR_OK;
  // An object of 100 vertices gets room for 20000 list vertices, 240000 bytes in each list. The
  // u64 product lets the size check below see values beyond 32 bits.
  const u64 capacity = static_cast<u64>(object->m_nVertexCount) * kCapacityPerObjectVertex;
  if (capacity == 0) return ERR_OK;
  if (capacity * kListBytesPerVertex > 0xFFFFFFFFull) return ERR_OUT_OF_MEMORY;
  const u32 bytes = static_cast<u32>(capacity * kListBytesPerVertex);
  r.pSideList = static_cast<f32*>(UTILS_ALLOC(bytes));
  r.pCapList = static_cast<f32*>(UTILS_ALLOC(bytes));
  if (!r.pSideList || !r.pCapList) {
    FreeLists(r);
    return ERR_OUT_OF_MEMORY;
  }
  r.nCapacity = static_cast<u32>(capacity);
  return ERR_OK;
}

// ---- Shadow volumes ------------------------------------------------------------------------

u32 C3DStencilShadow::AddEdge(u32* edges, u32* count, u32 a, u32 b) {
  // An edge met a second time, in either direction, is inside the lit area and is removed by
  // moving the last edge into its place. Triangles 0,1,2 and 2,1,3 first store 01, 12, 20; then 21
  // cancels 12, and 13 and 32 are added, which leaves the four outer edges. The order of edges is
  // therefore not kept.
  for (u32 i = 0; i < *count; ++i) {
    const u32 x = edges[2 * i], y = edges[2 * i + 1];
    if ((x == a && y == b) || (x == b && y == a)) {
      const u32 last = *count - 1;
      edges[2 * i] = edges[2 * last];
      edges[2 * i + 1] = edges[2 * last + 1];
      return *count = last;
    }
  }
  edges[2 * *count] = a;
  edges[2 * *count + 1] = b;
  return ++*count;
}

bool C3DStencilShadow::Reserve(ShadowCasterRecord& r, u32 more) {
  const u64 needed = static_cast<u64>(r.nSideCount > r.nCapCount ? r.nSideCount : r.nCapCount) + more;
  // Release frees the lists but leaves nCapacity as it was, so the pointers are tested as well as
  // the size.
  if (r.pSideList && r.pCapList && needed <= r.nCapacity) return true;
  u64 capacity = r.nCapacity;
  // Doubles, or jumps straight to the need when that is larger: from 600, a need of 606 gives 1200
  // and a need of 1500 gives 1500.
  if (capacity < needed) capacity = capacity * 2 > needed ? capacity * 2 : needed;
  if (capacity * kListBytesPerVertex > 0xFFFFFFFFull) return false;
  const u32 bytes = static_cast<u32>(capacity * kListBytesPerVertex);
  // Grown one after the other: a failure keeps both old blocks valid (one merely larger).
  f32* side = static_cast<f32*>(UTILS_REALLOC(r.pSideList, bytes));
  if (!side) return false;
  r.pSideList = side;
  f32* cap = static_cast<f32*>(UTILS_REALLOC(r.pCapList, bytes));
  if (!cap) return false;
  r.pCapList = cap;
  r.nCapacity = static_cast<u32>(capacity);
  return true;
}

namespace {

vec3 Sub(const vec3& a, const vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void Put(f32* list, u32* count, const vec3& v) {
  f32* out = list + static_cast<size_t>(*count) * 3;
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  ++*count;
}

vec3 Get(const f32* list, u32 vertex) {
  const f32* in = list + static_cast<size_t>(vertex) * 3;
  return {in[0], in[1], in[2]};
}

}  // namespace

i32 C3DStencilShadow::BuildEntry(ShadowCasterRecord& r, C3DObject* object, const f32* matrix,
                                 const C3DObjectIndexEntry& e) {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  const LightInfo& light = m_pSharedInfos->m_aLights[0];
  const vec3 l = {light.fPosX, light.fPosY, light.fPosZ};
  // Only index positions inside both the entry and the list are read.
  const u64 listEnd = object->m_pIndex->m_nIndexCount;
  const u64 entryEnd = static_cast<u64>(e.nStartIndex) + e.nIndexCount;
  const u64 end = entryEnd < listEnd ? entryEnd : listEnd;
  // An entry starting at 90 with 30 indexes in a list of 100 has 10 usable positions: 9 edge calls
  // as a triangle list, 8 as a fan. Other primitive kinds make no calls and add no shadow.
  const u64 positions = end > e.nStartIndex ? end - e.nStartIndex : 0;
  u64 calls = 0;  // AddEdge calls at most, so the edge array never overflows
  if (e.nPrimitiveKind == PRIMITIVE_TRIANGLE_LIST) calls = positions / 3 * 3;
  if (e.nPrimitiveKind == PRIMITIVE_TRIANGLE_FAN) calls = positions >= 3 ? positions - 2 : 0;
  if (calls == 0) return ERR_OK;
  if (calls * 8 > 0xFFFFFFFFull) return ERR_OUT_OF_MEMORY;
  u32* edges = static_cast<u32*>(UTILS_ALLOC(static_cast<u32>(calls * 8)));
  if (!edges) return ERR_OUT_OF_MEMORY;

  // A vertex number of the entry, or false when it lies outside the object's vertices.
  auto vertexAt = [&](u64 position, u32* v) {
    *v = object->GetIndex(static_cast<u32>(position)) + e.nBaseVertex;
    return *v < object->m_nVertexCount;
  };
  // Vertices are moved by the caster's matrix first, so the facing test, extrusion and clamping
  // all work in the same space as the light.
  auto world = [&](u32 v) {
    vec3 p = {}, w;
    object->GetVertexPosition(&p, v);
    math->Vec3TransformCoord(&w, &p, matrix);
    return w;
  };
  auto lit = [&](const vec3& p0, const vec3& p1, const vec3& p2) {
    vec3 n;
    const vec3 a = Sub(p2, p1), b = Sub(p1, p0);
    math->Vec3Cross(&n, &a, &b);
    // The light's position is used as one direction for all triangles, not measured from each of
    // them. Zero counts as lit, so edge-on triangles and those without area take part.
    return math->Vec3Dot(&n, &l) >= 0.0f;
  };

  u32 count = 0;
  const u64 s = e.nStartIndex;
  if (e.nPrimitiveKind == PRIMITIVE_TRIANGLE_LIST) {
    for (u64 p = s; p + 2 < end; p += 3) {
      u32 v0, v1, v2;
      // One vertex out of range drops the whole triangle, and the next still starts on a multiple
      // of three.
      if (!vertexAt(p, &v0) || !vertexAt(p + 1, &v1) || !vertexAt(p + 2, &v2)) continue;
      if (!lit(world(v0), world(v1), world(v2))) continue;
      AddEdge(edges, &count, v0, v1);
      AddEdge(edges, &count, v1, v2);
      AddEdge(edges, &count, v2, v0);
    }
  } else {
    u32 c;
    const bool centre = vertexAt(s, &c);
    for (u64 j = 1; centre && s + j + 1 < end; ++j) {
      u32 v1, v2;
      if (!vertexAt(s + j, &v1) || !vertexAt(s + j + 1, &v2)) continue;
      // The edges to the centre are not part of the outline.
      if (lit(world(c), world(v1), world(v2))) AddEdge(edges, &count, v1, v2);
    }
  }

  i32 result = ERR_OK;
  // Each outline edge adds six vertices to both lists. Room is made before either list pointer is
  // used, because growing may move the blocks.
  if (count > 0 && !Reserve(r, 6 * count)) result = ERR_OUT_OF_MEMORY;
  if (count > 0 && result >= 0) {
    // Weight of one edge end in the average: 4 edges have 8 ends, so each counts 0.125.
    const f32 f = 1.0f / static_cast<f32>(2 * count);
    const vec3 tenL = {l.x * 10.0f, l.y * 10.0f, l.z * 10.0f};
    const vec3 max = {r.afClampMax[0], r.afClampMax[1], r.afClampMax[2]};
    const vec3 min = {r.afClampMin[0], r.afClampMin[1], r.afClampMin[2]};
    vec3 c1 = {0, 0, 0}, c2 = {0, 0, 0};
    const u32 firstSide = r.nSideCount;
    for (u32 i = 0; i < count; ++i) {
      vec3 wa = world(edges[2 * i]), wb = world(edges[2 * i + 1]);
      // The far end lies ten times the light vector behind the point: with the light at (0, 5, 0),
      // height 2 becomes -48, unless the clamp bounds stop it sooner.
      vec3 ea = Sub(wa, tenL), eb = Sub(wb, tenL);
      for (vec3* v : {&wa, &wb, &ea, &eb}) math->Vec3Clamp(v, &max, &min);
      // c1 averages the clamped near points and c2 the far ones; they become the centres of the
      // two caps.
      c1 = {c1.x + f * wa.x, c1.y + f * wa.y, c1.z + f * wa.z};
      c1 = {c1.x + f * wb.x, c1.y + f * wb.y, c1.z + f * wb.z};
      c2 = {c2.x + f * ea.x, c2.y + f * ea.y, c2.z + f * ea.z};
      c2 = {c2.x + f * eb.x, c2.y + f * eb.y, c2.z + f * eb.z};
      for (const vec3* v : {&wa, &wb, &ea, &wb, &eb, &ea}) Put(r.pSideList, &r.nSideCount, *v);
    }
    // The caps need both centres, so they follow once every edge is in; the edge points are
    // those just written to the side list (Wa, Wb, Ea, Wb, Eb, Ea per edge).
    for (u32 i = 0; i < count; ++i) {
      const u32 q = firstSide + 6 * i;
      // Offsets 0 and 1 are the near ends and 2 and 4 the far ends, giving one triangle around c1
      // and one around c2.
      for (const vec3& v : {c1, Get(r.pSideList, q), Get(r.pSideList, q + 1), c2, Get(r.pSideList, q + 2),
                            Get(r.pSideList, q + 4)}) {
        Put(r.pCapList, &r.nCapCount, v);
      }
    }
  }
  UTILS_FREE(edges);
  return result;
}

i32 C3DStencilShadow::Build(u32 index) {
  if (index >= m_nCasterCount) return ERR_FAILED;
  ShadowCasterRecord& r = m_pCasters[index];
  // Only the counts are reset; the blocks and their capacity serve the next build again.
  r.nSideCount = 0;
  r.nCapCount = 0;
  C3DObject* object = r.pObject;
  if (!object) return ERR_OK;
  // Copied first: the object may be placed by the very matrix it is built with.
  f32 matrix[16];
  if (r.pMatrix) {
    for (u32 i = 0; i < 16; ++i) matrix[i] = r.pMatrix[i];
    // The object only reads the caster's matrix when it draws.
    object->SetMatrixPointer(const_cast<f32*>(r.pMatrix));
  } else {
    m_pSharedInfos->m_p3DMath->Identity(matrix);
  }
  object->LockIndices();
  i32 result = ERR_OK;
  C3DObjectIndex* list = object->m_pIndex;
  for (u32 k = 0; list && k < object->m_nEntryCount && result >= 0; ++k) {
    const C3DObjectIndexEntry* own = list->GetEntry(k);
    // The geometry comes from the entry named by nSourceEntry, which may differ from entry k
    // itself.
    const C3DObjectIndexEntry* source = own ? list->GetEntry(own->nSourceEntry) : nullptr;
    if (source) result = BuildEntry(r, object, matrix, *source);
  }
  // Reached after a failure too, since an error only ends the loop, so LockIndices is matched on
  // both outcomes. Entries built before the error stay in the lists.
  object->Update(0);
  return result;
}
