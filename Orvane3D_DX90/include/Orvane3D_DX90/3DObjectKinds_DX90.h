// The four Direct3D 9 object kinds, made by C3DEngineDX90::CreateObject from the kind bit of the
// creation flags. Each names its vertex record (the layout of its vertex buffer); everything
// else is C3DObjectDX90's, driven by the record's layout:
//   C3DObjectDX90Screen (0x10)         24 bytes: x, y, z, colour ARGB, u, v (FVF 0x142)
//   C3DObjectDX90Normal (0x2)          40 bytes: x, y, z, nx, ny, nz, colour, specular, u, v
//                                      (FVF 0x1D2)
//   C3DObjectDX90MultiTextures (0x4)   48 bytes: as the normal kind, then u2, v2 (FVF 0x2D2)
//   C3DObjectDX90PointSprite (0x8)     no vertices: it builds no geometry, draws nothing, and its
//                                      accessors keep the base's defaults
// The screen kind draws with the view's screen transform.
#pragma once

#include "Orvane3D_DX90/3DObject_DX90.h"

struct ScreenVertexDX90 {
  f32 x, y, z;
  u32 color;
  f32 u, v;
};
static_assert(sizeof(ScreenVertexDX90) == 24);

struct NormalVertexDX90 {
  f32 x, y, z;
  f32 nx, ny, nz;
  u32 color;
  u32 specular;
  f32 u, v;
};
static_assert(sizeof(NormalVertexDX90) == 40);

struct MultiVertexDX90 {
  f32 x, y, z;
  f32 nx, ny, nz;
  u32 color;
  u32 specular;
  f32 u, v;
  f32 u2, v2;
};
static_assert(sizeof(MultiVertexDX90) == 48);

class C3DObjectDX90Screen : public C3DObjectDX90 {
 public:
  explicit C3DObjectDX90Screen(CSharedInfos* sharedInfos);
  // The view's screen transform.
  void ApplyView() override;
};

class C3DObjectDX90Normal : public C3DObjectDX90 {
 public:
  explicit C3DObjectDX90Normal(CSharedInfos* sharedInfos);
};

class C3DObjectDX90MultiTextures : public C3DObjectDX90 {
 public:
  explicit C3DObjectDX90MultiTextures(CSharedInfos* sharedInfos);
};

class C3DObjectDX90PointSprite : public C3DObjectDX90 {
 public:
  explicit C3DObjectDX90PointSprite(CSharedInfos* sharedInfos);
  // Builds nothing (no entries, index list or vertex buffer). 0.
  i32 InitConstruct(u32 entries, u32 vertices, u32 indexes) override;
};
