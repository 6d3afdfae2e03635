/*
 * Animates the vertices of a target object from keys that each hold a duration and an array of
 * triangles with three corners. Init takes over such keys and LoadKeys reads them from a stream;
 * both leave them to be freed by FreeKeys. On Apply the inherited clock picks the current key, and
 * WriteCorners finds the target's vertex for each corner through its index list. Positions are
 * blended between two keys, while texture coordinates switch from key to key.
 */
#include "Orvane3D/3DObjectModifierVertex.h"

#include <cfloat>

#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// Floats in one triangle's corner array, taken from the struct so that reading and writing agree
// on the size.
template <class Triangle>
constexpr u32 kCornerFloats = sizeof(Triangle::afCorner) / sizeof(f32);

template <class Key>
void FreeKeyArray(Key* keys, u32 count) {
  if (!keys) return;
  // Each key owns its triangle array, so these go before the key array that points to them.
  for (u32 i = 0; i < count; ++i) UTILS_FREE(keys[i].pTriangles);
  UTILS_FREE(keys);
}

}  // namespace

template <class Triangle>
f32 C3DObjectModifierTriangles<Triangle>::GetKeyTime(u32 key) {
  return key < m_nKeyCount && m_pKeys ? m_pKeys[key].fDuration : 0.0f;
}

template <class Triangle>
void C3DObjectModifierTriangles<Triangle>::FreeKeys() {
  // m_nKeyCount must still be the count of this array, so callers change it only after this call.
  FreeKeyArray(m_pKeys, m_nKeyCount);
  m_pKeys = nullptr;
}

// Takes ownership of keys and their triangle arrays without copying, so they must come from the
// allocator UTILS_FREE belongs to. They stay with the modifier even when this returns ERR_FAILED,
// and the caller must not free them.
template <class Triangle>
i32 C3DObjectModifierTriangles<Triangle>::Init(C3DObject* target, u32 targetEntry, Key* keys, u32 count, u32 capacity,
                                               f32 step) {
  FreeKeys();
  m_pKeys = keys;
  m_nKeyCount = keys ? count : 0;
  if (!keys || count == 0) return ERR_FAILED;
  for (u32 i = 0; i < count; ++i) {
    if (!IsDuration(keys[i].fDuration) || (keys[i].nTriangleCount && !keys[i].pTriangles)) return ERR_FAILED;
  }
  // Create reads the durations through GetKeyTime, so the keys are already stored by now.
  if (Create(target, targetEntry, count, capacity, step) < 0) return ERR_FAILED;
  SetRange(0, 0, 0.0f, true);
  return ERR_OK;
}

template <class Triangle>
i32 C3DObjectModifierTriangles<Triangle>::LoadKeys(CUtilsStream* stream, u32 count) {
  constexpr u32 floats = kCornerFloats<Triangle>;
  // The stream holds one triangle count, shared by all keys.
  u32 triangles = 0;
  if (!stream->Read(&triangles, 4, 1)) return ERR_FAILED;
  // Ten triangles of nine floats make 4 + 10 * 36 = 364 bytes per key.
  const u64 keyBytes = 4 + static_cast<u64>(triangles) * floats * 4;
  if (static_cast<u64>(count) * keyBytes > BytesLeft(stream)) return ERR_FAILED;
  auto* keys = static_cast<Key*>(UTILS_CALLOC(count, sizeof(Key)));
  if (!keys) return SetLastError(ERR_OUT_OF_MEMORY);
  i32 result = ERR_OK;
  for (u32 i = 0; i < count && result == ERR_OK; ++i) {
    Key& key = keys[i];
    if (!stream->Read(&key.fDuration, 4, 1) || !IsDuration(key.fDuration)) {
      result = ERR_FAILED;
      break;
    }
    // Keys without triangles are accepted and carry only a duration.
    if (triangles == 0) continue;
    key.pTriangles = static_cast<Triangle*>(UTILS_CALLOC(triangles, sizeof(Triangle)));
    if (!key.pTriangles) {
      result = SetLastError(ERR_OUT_OF_MEMORY);
      break;
    }
    key.nTriangleCount = triangles;
    for (u32 t = 0; t < triangles; ++t) {
      if (!stream->Read(key.pTriangles[t].afCorner, 4, floats)) {
        result = ERR_FAILED;
        break;
      }
    }
  }
  if (result < 0) {
    // Also releases a half-read set: keys not reached yet still have the null pointer and zero
    // count from the calloc.
    FreeKeyArray(keys, count);
    return result;
  }
  // Frees with the old m_nKeyCount, so this must come before the new count is stored.
  FreeKeys();
  m_pKeys = keys;
  m_nKeyCount = count;
  return ERR_OK;
}

template <class Triangle>
i32 C3DObjectModifierTriangles<Triangle>::SaveKeys(CUtilsStream* stream) {
  // Every key is written with the first key's triangle count: keys of another count cannot be
  // written truthfully (nor read past their arrays).
  const u32 triangles = m_pKeys[0].nTriangleCount;
  if (triangles == 0) return ERR_FAILED;
  // The counts are compared before the first write, so a mismatch adds no key data to the stream.
  for (u32 i = 1; i < m_nKeyCount; ++i) {
    if (m_pKeys[i].nTriangleCount != triangles) return ERR_FAILED;
  }
  if (!stream->Write(&triangles, 4, 1)) return ERR_FAILED;
  for (u32 i = 0; i < m_nKeyCount; ++i) {
    if (!stream->Write(&m_pKeys[i].fDuration, 4, 1)) return ERR_FAILED;
    for (u32 t = 0; t < triangles; ++t) {
      if (!stream->Write(m_pKeys[i].pTriangles[t].afCorner, 4, kCornerFloats<Triangle>)) return ERR_FAILED;
    }
  }
  return ERR_OK;
}

// Callers must have checked m_pTarget. triangles(k, n) says how many triangles the keys offer, and
// write gets the triangle, the corner and the target vertex along with f, k and n. A vertex shared
// by several triangles is written once for each corner that uses it, the last one winning.
template <class Triangle>
template <class Triangles, class Write>
void C3DObjectModifierTriangles<Triangle>::WriteCorners(u32 k, u32 n, f32 f, Triangles triangles, Write write) {
  C3DObject* object = m_pTarget;
  object->LockIndices();
  C3DObjectIndex* list = object->m_pIndex;
  const C3DObjectIndexEntry* entry = list ? list->GetEntry(m_nTargetEntry) : nullptr;
  if (entry) {
    // Only whole triangles of the entry's own index range, and only vertices the object has:
    // the entry may belong to a mesh other than the one the keys were made for.
    u64 count = triangles(k, n);
    // An entry of 10 indices has room for 3 whole triangles.
    if (count > entry->nIndexCount / 3) count = entry->nIndexCount / 3;
    for (u64 t = 0; t < count; ++t) {
      for (u32 c = 0; c < 3; ++c) {
        // With a start index of 30, corner 1 of triangle 2 is at 30 + 6 + 1 = 37.
        const u64 position = entry->nStartIndex + 3 * t + c;
        if (position >= list->m_nIndexCount) continue;
        // Stored indices are relative to the entry's base vertex; the sum is made in 64 bits so it
        // cannot wrap below the vertex count.
        const u64 vertex = static_cast<u64>(list->GetIndex(static_cast<u32>(position))) + entry->nBaseVertex;
        if (vertex < object->m_nVertexCount) write(static_cast<u32>(t), c, static_cast<u32>(vertex), f, k, n);
      }
    }
  }
  // Runs even when no entry was found, so that LockIndices is always followed by it.
  object->Update(1);
}

// The template bodies are in this source file, so every triangle type used elsewhere must be
// instantiated here.
template class C3DObjectModifierTriangles<ModifierTrianglePosition>;
template class C3DObjectModifierTriangles<ModifierTriangleUV>;

// ---- Vertex positions ----------------------------------------------------------------------

i32 C3DObjectModifierVertexPosition::Apply() {
  if (m_nKeyCount == 0 || !m_pKeys) return ERR_OK;
  // The clock moves before the target is tested, so time passes without a target too.
  const f32 f = GetFactor();
  ModifierPlayState& s = *m_pState;
  // A factor of 0 is also what a stopped or finished clock returns, so once applied the vertices
  // are not rewritten every frame. SetRange and Start clear bApplied, which lets the next call
  // write again.
  if (!m_pTarget || (f == 0.0f && s.bApplied)) return ERR_OK;
  s.bApplied = 1;
  const u32 k = CurrentKey();
  WriteCorners(
      k, NextKey(k), f,
      [this](u32 k, u32 n) {
        // The two keys may differ in size, and only triangles present in both can be blended.
        const u32 a = m_pKeys[k].nTriangleCount, b = m_pKeys[n].nTriangleCount;
        return a < b ? a : b;
      },
      [this](u32 t, u32 c, u32 vertex, f32 f, u32 k, u32 n) {
        const f32* p = &m_pKeys[k].pTriangles[t].afCorner[3 * c];
        const f32* q = &m_pKeys[n].pTriangles[t].afCorner[3 * c];
        m_pTarget->SetVertexPosition(vertex, p[0] + (q[0] - p[0]) * f, p[1] + (q[1] - p[1]) * f,
                                     p[2] + (q[2] - p[2]) * f);
      });
  return ERR_OK;
}

// ---- Vertex texture coordinates ------------------------------------------------------------

i32 C3DObjectModifierVertexTexture::Apply() {
  if (m_nKeyCount == 0 || !m_pKeys) return ERR_OK;
  const f32 f = GetFactor();
  if (!m_pTarget) return ERR_OK;
  // The coordinates do not move inside a key: the target is opened, written and closed (its
  // vertex buffer made again) only when another key is to be shown.
  m_pState->bApplied = 1;
  const u32 k = CurrentKey();
  // Reverse play mirrors the key number: with 5 keys, key 1 shows key 3.
  const u32 shown = m_pState->bReverse ? m_nKeyCount - 1 - k : k;
  if (shown == m_nShownKey) return ERR_OK;
  m_nShownKey = shown;
  WriteCorners(
      k, NextKey(k), f, [this, shown](u32, u32) { return m_pKeys[shown].nTriangleCount; },
      [this, shown](u32 t, u32 c, u32 vertex, f32, u32, u32) {
        // Each corner has two floats, u then v, taken as they are without the factor.
        const f32* uv = &m_pKeys[shown].pTriangles[t].afCorner[2 * c];
        m_pTarget->SetVertexUV(vertex, uv[0], uv[1]);
      });
  return ERR_OK;
}

void C3DObjectModifierVertexTexture::GetKeyUVBounds(u32 key, vec2* min, vec2* max) {
  *min = {FLT_MAX, FLT_MAX};
  *max = {FLT_MIN, FLT_MIN};
  // Stays true through all four tests of the first corner, so that corner sets both bounds even
  // when its coordinates are negative.
  bool first = true;
  auto widen = [&](u32 k) {
    for (u32 t = 0; t < m_pKeys[k].nTriangleCount; ++t) {
      const f32* corner = m_pKeys[k].pTriangles[t].afCorner;
      for (u32 c = 0; c < 3; ++c) {
        const f32 u = corner[2 * c], v = corner[2 * c + 1];
        if (first || u < min->x) min->x = u;
        if (first || v < min->y) min->y = v;
        if (first || u > max->x) max->x = u;
        if (first || v > max->y) max->y = v;
        first = false;
      }
    }
  };
  // 0xFFFFFFFF asks for the bounds over all keys together, which is how GetUVBounds calls this.
  if (key == 0xFFFFFFFF) {
    for (u32 k = 0; k < m_nKeyCount; ++k) widen(k);
  } else if (key < m_nKeyCount) {
    widen(key);
  }
}

void C3DObjectModifierVertexTexture::GetUVBounds(vec2* min, vec2* max) { GetKeyUVBounds(0xFFFFFFFF, min, max); }
