// C3DStencilShadow: stencil shadow volumes for a set of casters (3D objects with their world
// matrices). The base keeps one record per caster with two world-space triangle lists, the
// sides and the caps of the caster's volume; the back ends draw them into the stencil buffer.
// Made and released by the engine (CreateStencilShadow, ReleaseStencilShadow).
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class C3DObject;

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
  // Back ends draw the volume of record `index` and the shadow.
  virtual void Draw(u32 index) { (void)index; }

  CSharedInfos* m_pSharedInfos;
  u32 m_nShadowColor = 0;
  f32 m_matShadow[16] = {};
  u8 m_bShowConstruct = 0;
  ShadowCasterRecord* m_pCasters = nullptr;
  u32 m_nCasterCount = 0;

 private:
  void FreeLists(ShadowCasterRecord& record);
};
