// C3DStencilShadow: stencil shadow volumes for a set of casters (3D objects with their world
// matrices). The base keeps one record per caster with two world-space triangle lists, the
// sides and the caps of the caster's volume; the back ends draw them into the stencil buffer.
// Made and released by the engine (CreateStencilShadow, ReleaseStencilShadow).
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class C3DObject;
struct C3DObjectIndexEntry;

// One shadow caster. The lists hold x, y, z per vertex, three vertices per triangle.
struct ShadowCasterRecord {
  C3DObject* pObject;    // not owned
  const f32* pMatrix;    // the caster's world matrix, 16 values, not owned
  f32 afClampMax[3];     // every volume vertex is lowered to it per component
  f32 afClampMin[3];     // and raised to this one
  f32* pSideList;        // owned
  u32 nCapacity;         // vertices each list can hold: the object's vertex count x 200
  u32 nSideCount;
  f32* pCapList;         // owned
  u32 nCapCount;
};

class C3DStencilShadow : public CRootObject {
 public:
  explicit C3DStencilShadow(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Frees the records and any list still held.
  ~C3DStencilShadow() override;

  // Makes `casterCount` empty records (those of an earlier Init are freed) and reads the
  // "STENCIL_SHADOW" / "SHOW_CONSTRUCT" switch of the world parameters; the shadow matrix
  // becomes the identity. Called by the engine's AddStencilShadow with the factory's two words.
  // 0; ERR_OUT_OF_MEMORY when the records cannot be allocated (no records then).
  virtual i32 Init(u32 casterCount, u32 shadowColor);
  // Frees the two lists of every record (pointers null, counts kept); 0. Back ends release their
  // own resources first.
  virtual i32 Release();
  // Fills record `index` (ignored when not below the caster count): object, matrix, the clamp
  // box (three values at each pointer) and, for a non-null object with vertices, two new list
  // blocks of capacity x 12 bytes (earlier blocks are freed). ERR_OUT_OF_MEMORY when a block
  // cannot be allocated (the record then has no lists and capacity 0); else 0.
  virtual i32 SetCaster(u32 index, C3DObject* object, const f32* matrix, const f32* clampMax, const f32* clampMin);
  // Fills the two lists of record `index` for the current frame (nothing for a record without
  // an object or an index out of range). For each entry of the object, the silhouette of the
  // triangles lit by light 0 of the world data (normal . light position >= 0, the position
  // taken as a direction) is extruded away from the light to 10 x its position: each edge adds
  // two side triangles (Wa, Wb, Ea), (Wb, Eb, Ea), and two cap triangles fanned around the
  // entry's near and far centres (C1, Wa, Wb), (C2, Ea, Eb); every point is clamped to the
  // record's box. The object draws with the caster matrix from then on. The lists grow when a
  // caster needs more than its capacity. 0; ERR_OUT_OF_MEMORY when an edge array or a list
  // cannot grow (the lists then hold the entries done so far).
  virtual i32 Build(u32 index);
  // Back ends draw the volume of record `index` and the shadow.
  virtual void Draw(u32 index) { (void)index; }

  // Adds the edge (a, b) to the `*count` edges held as vertex pairs in `edges`, or, when it is
  // there in either direction, removes it (the last edge takes its place). Edges that two
  // triangles share thus cancel, and the edges left bound the triangles added. `edges` must
  // have room for one more edge. The new count.
  static u32 AddEdge(u32* edges, u32* count, u32 a, u32 b);

  CSharedInfos* m_pSharedInfos;
  u32 m_nShadowColor = 0;
  f32 m_matShadow[16] = {};
  u8 m_bShowConstruct = 0;
  ShadowCasterRecord* m_pCasters = nullptr;
  u32 m_nCasterCount = 0;

 private:
  void FreeLists(ShadowCasterRecord& record);
  // Room for `more` vertices after the side (or cap) count of the record; false when a list
  // cannot grow.
  bool Reserve(ShadowCasterRecord& record, u32 more);
  i32 BuildEntry(ShadowCasterRecord& record, C3DObject* object, const f32* matrix, const C3DObjectIndexEntry& entry);
};
