// The private block of the headless renderer ("NULL"), published in m_p3DDevice of the world
// data while the engine is loaded. The headless renderer draws nothing: it keeps the state the
// engine asked for and a log of the draws of the current frame, so that every operation of the
// engine, objects and views can be checked without a window and compared with the real
// renderers.
#pragma once

#include <vector>

#include "OrvaneUtils/Types.h"

class C3DObject;
class C3DTexture;

// One DrawRange of an object.
struct DrawRecordNULL {
  C3DObject* pObject;
  u32 nEntry;           // the entry asked to draw
  u32 nSourceEntry;     // the entry whose range was drawn
  u32 nStartIndex;
  u32 nPrimitiveCount;
  u32 nPrimitiveKind;
  i32 nCullMode;        // as given (-1 stands for 1)
  bool bStates;         // false for the geometry-only draws (RenderGeometry, stencil passes)
  bool bScreen;         // drawn with the screen transform
  u32 nColor;           // the object's colour
  u32 nRenderFlags;
  f32 matWorld[16];     // the object's matrix in force (identity when it has none)
  C3DTexture* apTextures[4];  // stage textures of the entry
};

struct DeviceBlockNULL {
  // Render states by the engine's enumerations.
  u32 nSrcBlend = 0, nDestBlend = 0, nDepthFunc = 0, nAlphaFunc = 0;
  u8 nAlphaReference = 0;
  u8 abColorWriteMask[4] = {1, 1, 1, 1};  // alpha, red, green, blue
  u32 nLightsInitialised = 0;             // bit n: LightInit(n) ran
  u32 nFogInits = 0, nPointSpriteInits = 0;
  // Frames.
  u32 nBeginScenes = 0, nEndScenes = 0, nClears = 0, nClearBuffers = 0;
  // What the objects drew since the last BeginScene.
  std::vector<DrawRecordNULL> drawLog;
  // View transforms sent to the device.
  u32 nViewTransforms = 0, nScreenTransforms = 0;
  // Stencil volumes drawn: vertices of the side and cap lists.
  u32 nShadowSideVertices = 0, nShadowCapVertices = 0;
  // Capabilities answered by IsShaderSupported / IsStencilShadowSupported.
  bool bShaderSupported = true, bStencilShadowSupported = true;
};

// The block of the loaded headless engine of this world data; null when there is none.
DeviceBlockNULL* DeviceNULL(struct CSharedInfos* sharedInfos);
