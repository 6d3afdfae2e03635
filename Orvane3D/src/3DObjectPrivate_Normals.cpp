// C3DObjectPrivate: vertex normals rebuilt from the triangles of the entries.
//
// Every walk over an entry's triangles stays inside the entry's index range and the list, and
// skips a triangle whose vertex (index value + base vertex) lies beyond the vertex count, so
// entries read from files cannot send a read or write outside the object.
#include <algorithm>
#include <cmath>

#include "Orvane3D/3DObjectPrivate.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// Calls visit(ia, ib, ic) with the index values (base vertex not added) of every triangle of a
// strip, list or fan entry, in order; other kinds have none.
template <class Visit>
void ForEachTriangle(C3DObject* o, const C3DObjectIndexEntry& e, Visit visit) {
  const u64 listEnd = o->m_pIndex ? o->m_pIndex->m_nIndexCount : 0;
  const u64 start = e.nStartIndex;
  u64 end = start + e.nIndexCount;
  if (end > listEnd) end = listEnd;
  const u64 vertices = o->m_nVertexCount;
  auto emit = [&](u64 pa, u64 pb, u64 pc) {
    const u32 ia = o->GetIndex(static_cast<u32>(pa));
    const u32 ib = o->GetIndex(static_cast<u32>(pb));
    const u32 ic = o->GetIndex(static_cast<u32>(pc));
    const u64 base = e.nBaseVertex;
    if (ia + base >= vertices || ib + base >= vertices || ic + base >= vertices) return;
    visit(ia, ib, ic);
  };
  switch (e.nPrimitiveKind) {
    case PRIMITIVE_TRIANGLE_STRIP:
      // Every second triangle has its first two corners exchanged to keep the winding.
      for (u64 p = start; p < start + e.nPrimitiveCount && p + 2 < end; ++p) {
        if ((p - start) & 1) {
          emit(p + 1, p, p + 2);
        } else {
          emit(p, p + 1, p + 2);
        }
      }
      break;
    case PRIMITIVE_TRIANGLE_LIST:
      for (u64 p = start; p + 2 < end; p += 3) emit(p, p + 1, p + 2);
      break;
    case PRIMITIVE_TRIANGLE_FAN:
      for (u64 p = start + 1; p + 1 < end; ++p) emit(start, p, p + 1);
      break;
    default:
      break;
  }
}

bool IsTriangleKind(u32 kind) { return kind <= PRIMITIVE_TRIANGLE_FAN; }

vec3 Add(const vec3& a, const vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 Times(const vec3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
vec3 Divide(const vec3& a, f32 d) { return {a.x / d, a.y / d, a.z / d}; }

// n = normalise((Pa - Pb) x (Pa - Pc)); a degenerate triangle gives the zero vector.
vec3 FaceNormal(C3DObject* o, C3DMath* math, u32 a, u32 b, u32 c) {
  vec3 pa, pb, pc;
  o->GetVertexPosition(&pa, a);
  o->GetVertexPosition(&pb, b);
  o->GetVertexPosition(&pc, c);
  const vec3 ab = {pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
  const vec3 ac = {pa.x - pc.x, pa.y - pc.y, pa.z - pc.z};
  vec3 n;
  math->Vec3Cross(&n, &ab, &ac);
  math->Vec3Normalize(&n, &n);
  return n;
}

// A vertex of the weld: the first vertex of the entry at its position (itself when it leads), and
// for a leader the number of the entry's vertices at that position (0 for the others).
struct WeldGroup {
  u32 leader;
  u32 uses;
};

struct WeldKey {
  f32 x, y, z;
  u32 vertex;
};

// Groups the count vertices from base by exactly equal positions (compared with ==, so -0
// equals 0 and a NaN equals nothing). Sorting the positions finds the same groups as comparing
// every pair, without the quadratic cost on large meshes. False when the work table cannot be
// allocated.
bool GroupEqualPositions(C3DObject* o, u32 base, u32 count, WeldGroup* groups) {
  WeldKey* keys = static_cast<WeldKey*>(UTILS_CALLOC(count, sizeof(WeldKey)));
  if (!keys) return false;
  u32 sorted = 0;
  for (u32 i = 0; i < count; ++i) {
    groups[i] = {i, 1};
    vec3 p;
    o->GetVertexPosition(&p, base + i);
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
    // +0 for -0, so that equal positions sort together.
    keys[sorted++] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, i};
  }
  std::sort(keys, keys + sorted, [](const WeldKey& a, const WeldKey& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
    return a.vertex < b.vertex;
  });
  for (u32 run = 0; run < sorted;) {
    u32 end = run + 1;
    while (end < sorted && keys[end].x == keys[run].x && keys[end].y == keys[run].y && keys[end].z == keys[run].z) {
      ++end;
    }
    // The run is in vertex order: its first vertex leads.
    const u32 leader = keys[run].vertex;
    groups[leader].uses = end - run;
    for (u32 k = run + 1; k < end; ++k) groups[keys[k].vertex] = {leader, 0};
    run = end;
  }
  UTILS_FREE(keys);
  return true;
}

}  // namespace

void C3DObjectPrivate::ClearNormals() {
  for (u32 v = 0; v < m_nVertexCount; ++v) SetVertexNormal(v, 0.0f, 0.0f, 0.0f);
}

void C3DObjectPrivate::AccumulateFaceNormal(u32 a, u32 b, u32 c) {
  C3DMath* math = Math();
  const vec3 n = FaceNormal(this, math, a, b, c);
  const u32 corners[3] = {a, b, c};
  vec3 normals[3];
  for (u32 k = 0; k < 3; ++k) GetVertexNormal(&normals[k], corners[k]);
  for (u32 k = 0; k < 3; ++k) {
    vec3 sum = Add(normals[k], n);
    math->Vec3Normalize(&sum, &sum);
    SetVertexNormal(corners[k], sum.x, sum.y, sum.z);
  }
}

void C3DObjectPrivate::AddWeightedFaceNormal(u32 a, u32 b, u32 c, f32 wa, f32 wb, f32 wc) {
  const vec3 n = FaceNormal(this, Math(), a, b, c);
  const u32 corners[3] = {a, b, c};
  const f32 weights[3] = {wa, wb, wc};
  vec3 normals[3];
  for (u32 k = 0; k < 3; ++k) GetVertexNormal(&normals[k], corners[k]);
  for (u32 k = 0; k < 3; ++k) {
    // The weight scales the running sum, not only the new face.
    const vec3 sum = Times(Add(normals[k], n), weights[k]);
    SetVertexNormal(corners[k], sum.x, sum.y, sum.z);
  }
}

void C3DObjectPrivate::NormalizeVertexNormal(u32 vertex) {
  vec3 n;
  GetVertexNormal(&n, vertex);
  Math()->Vec3Normalize(&n, &n);
  SetVertexNormal(vertex, n.x, n.y, n.z);
}

void C3DObjectPrivate::ComputeNormals() {
  ClearNormals();
  for (u32 entry = 0; entry < m_nEntryCount; ++entry) {
    const C3DObjectIndexEntry* e = Entry(entry);
    if (!e || !IsTriangleKind(e->nPrimitiveKind)) continue;
    const u32 base = e->nBaseVertex;
    ForEachTriangle(this, *e, [&](u32 a, u32 b, u32 c) { AccumulateFaceNormal(a + base, b + base, c + base); });
  }
}

void C3DObjectPrivate::ComputeSmoothNormals() {
  ClearNormals();
  for (u32 entry = 0; entry < m_nEntryCount; ++entry) {
    const C3DObjectIndexEntry* e = Entry(entry);
    if (e && IsTriangleKind(e->nPrimitiveKind)) SmoothEntryNormals(entry);
  }
}

void C3DObjectPrivate::SmoothEntryNormals(u32 entry) {
  const C3DObjectIndexEntry e = *Entry(entry);
  const u32 base = e.nBaseVertex;
  // Use counts by index value. Every index value a counted triangle uses is below the vertex
  // count, so that size holds them all. Without the table the entry is skipped.
  u32* counts = static_cast<u32*>(UTILS_CALLOC(m_nVertexCount, sizeof(u32)));
  if (!counts) return;
  if (e.nPrimitiveKind == PRIMITIVE_TRIANGLE_STRIP) {
    // A strip counts each index position once (positions S .. S+P+1), not once per triangle.
    const u64 listEnd = m_pIndex->m_nIndexCount;
    u64 end = static_cast<u64>(e.nStartIndex) + e.nIndexCount;
    if (end > listEnd) end = listEnd;
    const u64 last = static_cast<u64>(e.nStartIndex) + e.nPrimitiveCount + 2;
    if (end > last) end = last;
    for (u64 p = e.nStartIndex; p < end; ++p) {
      const u32 value = GetIndex(static_cast<u32>(p));
      if (static_cast<u64>(value) + base < m_nVertexCount) ++counts[value];
    }
  } else {
    // Lists and fans: the number of the entry's triangles that use the vertex, so that the fan's
    // centre is counted too and no weight is infinite.
    ForEachTriangle(this, e, [&](u32 a, u32 b, u32 c) {
      ++counts[a];
      ++counts[b];
      ++counts[c];
    });
  }
  ForEachTriangle(this, e, [&](u32 a, u32 b, u32 c) {
    AddWeightedFaceNormal(a + base, b + base, c + base, 1.0f / static_cast<f32>(counts[a]),
                          1.0f / static_cast<f32>(counts[b]), 1.0f / static_cast<f32>(counts[c]));
  });
  UTILS_FREE(counts);
  ForEachTriangle(this, e, [&](u32 a, u32 b, u32 c) {
    NormalizeVertexNormal(a + base);
    NormalizeVertexNormal(b + base);
    NormalizeVertexNormal(c + base);
  });
  WeldEntryNormals(entry);
}

void C3DObjectPrivate::WeldEntryNormals(u32 entry) {
  const C3DObjectIndexEntry* e = Entry(entry);
  if (!e || e->nBaseVertex >= m_nVertexCount) return;
  const u32 base = e->nBaseVertex;
  u32 count = e->nVertexCount;
  if (count > m_nVertexCount - base) count = m_nVertexCount - base;
  if (count == 0) return;
  // Without the tables the weld is skipped.
  WeldGroup* groups = static_cast<WeldGroup*>(UTILS_CALLOC(count, sizeof(WeldGroup)));
  if (!groups) return;
  if (!GroupEqualPositions(this, base, count, groups)) {
    UTILS_FREE(groups);
    return;
  }
  // Leaders come before their followers, so each leader ends with its group's mean.
  for (u32 i = 0; i < count; ++i) {
    vec3 n;
    if (groups[i].uses > 1) {
      GetVertexNormal(&n, base + i);
      n = Divide(n, static_cast<f32>(groups[i].uses));
      SetVertexNormal(base + i, n.x, n.y, n.z);
    } else if (groups[i].leader != i) {
      const u32 leader = groups[i].leader;
      vec3 sum;
      GetVertexNormal(&sum, base + leader);
      GetVertexNormal(&n, base + i);
      sum = Add(sum, Divide(n, static_cast<f32>(groups[leader].uses)));
      SetVertexNormal(base + leader, sum.x, sum.y, sum.z);
    }
  }
  for (u32 i = 0; i < count; ++i) {
    vec3 n;
    if (groups[i].uses > 1) {
      NormalizeVertexNormal(base + i);
    } else if (groups[i].leader != i) {
      GetVertexNormal(&n, base + groups[i].leader);
      SetVertexNormal(base + i, n.x, n.y, n.z);
    }
  }
  UTILS_FREE(groups);
}
