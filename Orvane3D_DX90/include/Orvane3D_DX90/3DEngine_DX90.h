// C3DEngineDX90: the Direct3D 9 renderer ("DX9", "DirectX 9.0"). It owns the Direct3D 9 object
// and the device, publishes both in the world data (DeviceBlockDX90), makes the Direct3D 9
// kinds of objects, index lists, textures, shaders and stencil shadows, keeps the device alive
// across lost devices and display-mode changes, turns the engine's state calls into render
// states, begins and presents frames, and keeps the three matrices and the two constant tables
// through which objects feed the shader in use.
//
// Releases go through the base's release operations (unlink, Release, delete); the view is
// deleted by the base's Release.
#pragma once

#include "Orvane3D/3DEngine.h"
#include "Orvane3D_DX90/3DDevice_DX90.h"
#include "OrvanePlatform/D3DX9.h"

class C3DEngineDX90 : public C3DEngine {
 public:
  // Zeroes the device block and publishes it in m_p3DDevice; no constant tables.
  explicit C3DEngineDX90(CSharedInfos* sharedInfos);
  // Releases what Load made when Release was not called, and withdraws the device block.
  ~C3DEngineDX90() override;

  // Opens the renderer on the window: a null window gives ERR_NO_WINDOW; no Direct3D 9 gives
  // ERR_DEVICE with "No compatible %s was found" (the selected renderer's label) in
  // m_szLastError; the present parameters at the window's client size (the real size when it has
  // none); CreateDevice on the HAL, then on the reference device (ERR_DEVICE when both fail); the
  // caps (the device's result when they cannot be read); the view (ERR_OUT_OF_MEMORY); the
  // largest texture size. 0. Whatever a failed Load made is given back at once.
  i32 Load(HWND__* window) override;
  // The base (the lists emptied, the view deleted; ERR_FAILED when it fails), then the device
  // and the Direct3D 9 object given back. 0. Harmless when called again.
  i32 Release() override;
  // Stores the window (null: ERR_NO_WINDOW), updates the present parameters (back buffer of the
  // window's client size, or of the arguments when the window has none), resets the device
  // (waiting up to ten times 100 ms for it to become resettable, then once more: ERR_DEVICE),
  // then the base (ERR_FAILED). 0.
  i32 ChangeDisplayMode(HWND__* window, u16 width, u16 height, u8 fullscreen, u8 colorDepth, u32 changed) override;
  // The base; ERR_FAILED when it fails; else 0.
  i32 ReleaseDisplayMode(u32 changed) override;
  // Light record 0 or 1 of the world data onto the device (ERR_FAILED for another light).
  i32 LightInit(u32 light) override;
  // Point sizes are set per object when drawing: 0, nothing touched.
  i32 PointSpriteInit() override;
  // Fog colour, range and table mode from the world's fog record when the device has W fog and
  // table fog; otherwise the fog is switched off for the whole run (both enabled bytes). 0.
  i32 FogingInit() override;
  // Render states by the engine's enumerations (blend 0..12, compare 0..7). An index beyond the
  // table changes nothing.
  void SetSrcBlend(u32 blend) override;
  void SetDestBlend(u32 blend) override;
  void SetDepthFunc(u32 compare) override;
  void SetAlphaFunc(u32 compare, u8 reference) override;
  // D3DRS_COLORWRITEENABLE: red 1, green 2, blue 4, alpha 8 (the arguments come alpha first).
  void SetColorWriteMask(u8 alpha, u8 red, u8 green, u8 blue) override;
  // Cooperative level (a lost device: OnDeviceLost and ERR_FAILED, nothing of the frame is
  // drawn), the back buffer fitted to a resized window, clear, device BeginScene, fog and both
  // lights, the view's 3D transform. 0.
  i32 BeginScene() override;
  // Device EndScene and Present; a failed Present goes to OnDeviceLost: ERR_FAILED. 0.
  i32 EndScene() override;
  // Clears target, depth (1.0) and stencil (0) with the world's clear colour. 0.
  i32 Clear() override;
  i32 ClearBuffers(u8 target, u8 depth, u8 stencil) override;

  // Factories: the Direct3D 9 class of each element, registered by the base. Objects by the
  // first kind bit of 0x2 (normal), 0x4 (multi-texture), 0x8 (point sprite), 0x10 (screen);
  // none: ERR_TEXTURE_CREATE and null. Index lists: type 1 16-bit, type 2 32-bit, else null
  // and the last error untouched. Allocation failures: ERR_OUT_OF_MEMORY and null.
  C3DObject* CreateObject(u32 creationFlags, u32 renderFlags) override;
  C3DObjectIndex* CreateObjectIndex(u32 indexCount, u32 type) override;
  C3DTexture* CreateTexture(u32 flags, u32 options) override;
  C3DShader* CreateShader(u32 flags, u32 options) override;
  C3DStencilShadow* CreateStencilShadow(u32 flags, u32 options) override;
  // 0 when the caps have every stencil operation the shadows use / pixel and vertex shaders
  // 2.0; else ERR_FAILED.
  i32 IsStencilShadowSupported() override;
  i32 IsShaderSupported() override;

  // A failed cooperative-level test or Present: DEVICELOST waits 100 ms (0: the next frame
  // tries again); DEVICENOTRESET lets every element drop its device state and resets the device
  // (0, or ERR_FAILED); any other code ERR_FAILED.
  virtual i32 OnDeviceLost(HRESULT result);

  // Up to four creation attempts (the configured behaviour, hardware, mixed, software vertex
  // processing) on the HAL or the reference device; an attempt counts when the new device also
  // passes its cooperative-level test (a device that fails it is given back before the next
  // attempt). 0 at the first success; ERR_FAILED.
  i32 CreateDevice();

  // Shader matrices: copied and marked dirty. UpdateShaderConstants sends world x view x
  // projection as "WorldViewProj" to the vertex constants in use (only when a matrix changed).
  void SetShaderProjection(const f32* matrix);
  void SetShaderView(const f32* matrix);
  void SetShaderWorld(const f32* matrix);
  void UpdateShaderConstants();
  // Binds again the stage textures recorded when the shader in use was applied.
  void RebindShaderTextures();

  DeviceBlockDX90 m_device;
  f32 m_matShaderProjection[16];
  f32 m_matShaderView[16];
  f32 m_matShaderWorld[16];
  u8 m_bShaderMatricesDirty = 0;
  // Constant tables of the shader in use (owned by that shader), null when none is in use.
  ID3DXConstantTable* m_pVertexConstants = nullptr;
  ID3DXConstantTable* m_pPixelConstants = nullptr;
  // Stage textures 0..3 when the shader in use was applied (no reference held).
  IDirect3DBaseTexture9* m_apShaderTextures[4] = {nullptr, nullptr, nullptr, nullptr};

 private:
  // The present parameters for a back buffer of this size and mode.
  void FillPresentParameters(HWND__* window, u32 width, u32 height, u8 fullscreen, u8 colorDepth);
  // Resets the device, waiting for it when the first reset fails. 0 or ERR_DEVICE.
  i32 ResetDevice();
  // The client size of a window; false when it has none.
  static bool ClientSize(HWND__* window, u32* width, u32* height);
  // Resets the device at the window's size when the window was resized since.
  void FitBackBuffer();
  // Gives back the device and the Direct3D 9 object; the remaining device references.
  u32 ReleaseDevice();
};

// The module factory of the Direct3D 9 renderer (a C3DEngineDX90 on the world data).
CModuleObject* CreateModule3DDX90(CSharedInfos* sharedInfos);
