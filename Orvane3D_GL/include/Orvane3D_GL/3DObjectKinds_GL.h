// The four OpenGL object kinds, made by C3DEngine_GL::CreateObject from the kind bit of the
// creation flags. Each names its interleaved vertex record (the layout of GetVertexBuffer);
// everything else is C3DObject_GL's, driven by the record's layout:
//   C3DObjectScreen_GL (0x10)         2D quads and sprites in virtual screen pixels
//   C3DObjectPointSprite_GL (0x8)     point sprites of the object's point size
//   C3DObjectNormal_GL (0x2)          lit meshes
//   C3DObjectMultiTextures_GL (0x4)   lit meshes with two texture coordinate sets
// Colours are stored as the bytes red, green, blue, alpha (a GL_UNSIGNED_BYTE colour array);
// the second texture coordinate is stored as 1 - v, so callers see the same u, v as on the
// other renderer. Specular words are stored unchanged.
#pragma once

#include "Orvane3D_GL/3DObject_GL.h"

struct ScreenVertexGL {
  f32 x, y, z;
  u8 red, green, blue, alpha;
  f32 u, v;
};
static_assert(sizeof(ScreenVertexGL) == 24);

struct PointVertexGL {
  f32 x, y, z;
  u8 red, green, blue, alpha;
};
static_assert(sizeof(PointVertexGL) == 16);

struct NormalVertexGL {
  f32 x, y, z;
  f32 nx, ny, nz;
  u8 red, green, blue, alpha;
  u32 specular;
  f32 u, v;
};
static_assert(sizeof(NormalVertexGL) == 40);

struct MultiVertexGL {
  f32 x, y, z;
  f32 nx, ny, nz;
  u8 red, green, blue, alpha;
  u32 specular;
  f32 ua, va;
  f32 ub, vb;
};
static_assert(sizeof(MultiVertexGL) == 48);

class C3DObjectScreen_GL : public C3DObject_GL {
 public:
  explicit C3DObjectScreen_GL(CSharedInfos* sharedInfos);
  // The view's screen transform; the model-view matrix is pushed and replaced by the object's
  // matrix in force (the camera does not move screen objects).
  void ApplyView() override;
};

class C3DObjectPointSprite_GL : public C3DObject_GL {
 public:
  explicit C3DObjectPointSprite_GL(CSharedInfos* sharedInfos);
};

class C3DObjectNormal_GL : public C3DObject_GL {
 public:
  explicit C3DObjectNormal_GL(CSharedInfos* sharedInfos);
};

class C3DObjectMultiTextures_GL : public C3DObject_GL {
 public:
  explicit C3DObjectMultiTextures_GL(CSharedInfos* sharedInfos);
};
