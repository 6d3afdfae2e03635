// The two modifier kinds that change the target object's vertices themselves: the positions of
// the target entry's triangles (interpolated between the current key and the next one), or
// their texture coordinates (taken from the current key, no interpolation).
//
// Every key holds a triangle array; triangle t of a key belongs to index positions
// start + 3t, +1, +2 of the target entry (its start index and base vertex as the object's
// index list holds them).
//
// Kind part of the stream: u32 triangle count T, then per key f32 duration and T triangles of
// 9 f32 (x, y, z of the three corners) or 6 f32 (u, v of the three corners). Every key read
// gets T triangles; Save writes the first key's count and refuses keys of other counts.
#pragma once

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObjectModifier.h"

struct ModifierTrianglePosition {
  u32 nReserved;
  f32 afCorner[9];  // x, y, z of corners 0, 1, 2
};

struct ModifierTriangleUV {
  u32 nReserved;
  f32 afCorner[6];  // u, v of corners 0, 1, 2
};

template <class Triangle>
struct ModifierKeyTriangles {
  u32 nReserved;
  f32 fDuration;
  u32 nTriangleCount;
  Triangle* pTriangles;  // owned (UtilsAlloc)
};
using ModifierKeyVertexPosition = ModifierKeyTriangles<ModifierTrianglePosition>;
using ModifierKeyVertexTexture = ModifierKeyTriangles<ModifierTriangleUV>;

// The keys of a vertex kind: an owned array of m_nKeyCount records, each owning its triangles.
template <class Triangle>
class C3DObjectModifierTriangles : public C3DObjectModifier {
 public:
  using Key = ModifierKeyTriangles<Triangle>;
  using C3DObjectModifier::C3DObjectModifier;

  // 15: takes the caller's key array and its triangle arrays (all allocated with UtilsAlloc;
  // the modifier frees them in Release, also when Init fails), then Create and
  // SetRange(0, 0, 0, true). 0; ERR_FAILED for no key, a bad duration or a failed Create.
  i32 Init(C3DObject* target, u32 targetEntry, Key* keys, u32 count, u32 capacity, f32 step);
  // The key's duration; 0 for a key out of range.
  f32 GetKeyTime(u32 key) override;

  Key* m_pKeys = nullptr;

 protected:
  i32 LoadKeys(CUtilsStream* stream, u32 count) override;
  i32 SaveKeys(CUtilsStream* stream) override;
  void FreeKeys() override;
  // The current key (0 for a clock outside the keys) and the one after it.
  u32 CurrentKey() const { return m_pState->nCurrentKey < m_nKeyCount ? m_pState->nCurrentKey : 0; }
  u32 NextKey(u32 key) const { return (key + 1) % m_nKeyCount; }
  // Opens the target, calls write(triangle t, corner c, vertex, factor, k, n) for every corner
  // of the first triangles(k, n) triangles that lie in the target entry's index range and name
  // a vertex of the object, and closes it with Update(true). k is the current key, n the next
  // one, f the factor inside k. The caller has checked the target and the keys.
  template <class Triangles, class Write>
  void WriteCorners(u32 k, u32 n, f32 f, Triangles triangles, Write write);
};

class C3DObjectModifierVertexPosition : public C3DObjectModifierTriangles<ModifierTrianglePosition> {
 public:
  using C3DObjectModifierTriangles::C3DObjectModifierTriangles;
  // 16: advances the clock; every corner of the triangles that both keys hold gets
  // p(k) + (p(n) - p(k)) x factor through the target's SetVertexPosition. Nothing when the
  // factor is exactly 0 and the key was already applied, or without a target or a key. 0.
  i32 Apply();
};

class C3DObjectModifierVertexTexture : public C3DObjectModifierTriangles<ModifierTriangleUV> {
 public:
  using C3DObjectModifierTriangles::C3DObjectModifierTriangles;
  // 16: advances the clock; every corner of key k' (k, or key count - 1 - k while reverse is
  // set) goes to the target's SetVertexUV unchanged, unless the target already shows k' from
  // this modifier's last write: a frame inside the same key opens and closes nothing. 0.
  i32 Apply();
  // 17: smallest and largest u and v over every corner of every key. min starts at FLT_MAX and
  // max at FLT_MIN (smallest positive normal float); the first corner replaces both.
  void GetUVBounds(vec2* min, vec2* max);
  // 18: the same over one key (the start values stay for a key out of range).
  void GetKeyUVBounds(u32 key, vec2* min, vec2* max);

 protected:
  void OnClockPlaced() override { m_nShownKey = kNoKey; }

 private:
  static constexpr u32 kNoKey = 0xFFFFFFFF;
  // The key whose coordinates this modifier last wrote to the target; kNoKey before the first
  // write and after every placement of the clock (a loaded state, a new range, a restart), so
  // that the key then current is always written once. Not part of the play state: the
  // target's vertices, not a save, hold what it describes.
  u32 m_nShownKey = kNoKey;
};
