// C3DEngineNULL: the headless renderer ("NULL", renderer id 12). It draws nothing: objects and
// index lists keep their data on the CPU, textures keep their pixels, and the device block
// (DeviceBlockNULL, published in m_p3DDevice while loaded) keeps the render states asked for
// and a log of the current frame's draws. Tests select it by id; it is also what the renderers
// without a device layer of their own create.
#pragma once

#include "Orvane3D/3DEngine.h"

struct DeviceBlockNULL;

// The registry row of the headless renderer: id 12, "NULL", "Headless".
extern const ModuleDescriptor g_rendererDescriptorNULL;

class C3DEngineNULL : public C3DEngine {
 public:
  using C3DEngine::C3DEngine;
  // Releases whatever is still listed, and the device block.
  ~C3DEngineNULL() override;

  // Publishes a fresh device block in m_p3DDevice, creates the view and sets the largest texture
  // size to 4096 x 4096 where the world data has none. 0 (also when already loaded);
  // ERR_OUT_OF_MEMORY when the block or the view cannot be allocated.
  i32 Load(HWND__* window) override;
  // The base (every list emptied, view deleted), then the device block. 0.
  i32 Release() override;
  // Lights 0 and 1 are marked initialised in the block; others ERR_FAILED.
  i32 LightInit(u32 light) override;
  i32 PointSpriteInit() override;
  i32 FogingInit() override;
  void SetSrcBlend(u32 blend) override;
  void SetDestBlend(u32 blend) override;
  void SetDepthFunc(u32 compare) override;
  void SetAlphaFunc(u32 compare, u8 reference) override;
  void SetColorWriteMask(u8 alpha, u8 red, u8 green, u8 blue) override;
  // A frame begins with an empty draw log. ERR_FAILED while not loaded.
  i32 BeginScene() override;
  i32 EndScene() override;
  i32 Clear() override;
  i32 ClearBuffers(u8 target, u8 depth, u8 stencil) override;

  C3DObject* CreateObject(u32 creationFlags, u32 renderFlags) override;
  C3DObjectIndex* CreateObjectIndex(u32 indexCount, u32 type) override;
  C3DTexture* CreateTexture(u32 flags, u32 options) override;
  C3DShader* CreateShader(u32 flags, u32 options) override;
  C3DStencilShadow* CreateStencilShadow(u32 flags, u32 options) override;
  // As the device block says (supported unless a test turned it off).
  i32 IsStencilShadowSupported() override;
  i32 IsShaderSupported() override;

  // The device block while loaded, else null.
  DeviceBlockNULL* Device() const { return m_pDevice; }

 private:
  DeviceBlockNULL* m_pDevice = nullptr;
};

// The module factory of the headless renderer (a C3DEngineNULL on the world data).
CModuleObject* CreateModule3DNULL(CSharedInfos* sharedInfos);
