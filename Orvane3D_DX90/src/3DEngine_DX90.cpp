// The Direct3D 9 engine's state calls, frames, factories, capability tests and shader matrices.
#include "Orvane3D_DX90/3DEngine_DX90.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D_DX90/3DObjectIndex_DX90.h"
#include "Orvane3D_DX90/3DObjectKinds_DX90.h"
#include "Orvane3D_DX90/3DShader_DX90.h"
#include "Orvane3D_DX90/3DStencilShadow_DX90.h"
#include "Orvane3D_DX90/3DTexture_DX90.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// Bounds the light index before it reaches the shared light list and the device block's records.
constexpr u32 kLightCount = 2;

// The engine's compare enumeration (NEVER .. ALWAYS).
constexpr D3DCMPFUNC kCompareTable[] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                                        D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};

// The engine's blend enumeration.
constexpr D3DBLEND kBlendTable[] = {D3DBLEND_ONE,         D3DBLEND_ZERO,         D3DBLEND_ZERO,
                                    D3DBLEND_ONE,         D3DBLEND_SRCCOLOR,     D3DBLEND_SRCALPHA,
                                    D3DBLEND_DESTCOLOR,   D3DBLEND_DESTALPHA,    D3DBLEND_INVSRCCOLOR,
                                    D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA, D3DBLEND_INVDESTALPHA,
                                    D3DBLEND_SRCALPHASAT};

// N is deduced from the array, so the bound follows the table when entries are added.
// kCompareTable has 8 entries, so index 7 passes and 8 is refused. The index is unsigned, so a
// negative number cast to it becomes huge and is refused too.
template <class T, size_t N>
bool InTable(const T (&)[N], u32 index) {
  return index < N;
}

// All of these operations must be present together; IsStencilShadowSupported refuses a device that
// lacks a single one.
constexpr DWORD kStencilCapsNeeded = D3DSTENCILCAPS_DECR | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCR |
                                     D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_REPLACE |
                                     D3DSTENCILCAPS_ZERO;

}  // namespace

// ---- States ----------------------------------------------------------------------------------

void C3DEngineDX90::SetSrcBlend(u32 blend) {
  // An index beyond the table changes nothing, so the previous factor stays in force. Indices 0
  // and 3 both select ONE, 1 and 2 both ZERO.
  if (m_device.m_pDevice && InTable(kBlendTable, blend))
    m_device.m_pDevice->SetRenderState(D3DRS_SRCBLEND, kBlendTable[blend]);
}

void C3DEngineDX90::SetDestBlend(u32 blend) {
  if (m_device.m_pDevice && InTable(kBlendTable, blend))
    m_device.m_pDevice->SetRenderState(D3DRS_DESTBLEND, kBlendTable[blend]);
}

void C3DEngineDX90::SetDepthFunc(u32 compare) {
  if (m_device.m_pDevice && InTable(kCompareTable, compare))
    m_device.m_pDevice->SetRenderState(D3DRS_ZFUNC, kCompareTable[compare]);
}

void C3DEngineDX90::SetAlphaFunc(u32 compare, u8 reference) {
  // Both checks come before either state is set, so the function and its reference value change
  // together or not at all.
  if (!m_device.m_pDevice || !InTable(kCompareTable, compare)) return;
  m_device.m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, kCompareTable[compare]);
  m_device.m_pDevice->SetRenderState(D3DRS_ALPHAREF, reference);
}

void C3DEngineDX90::SetColorWriteMask(u8 alpha, u8 red, u8 green, u8 blue) {
  if (!m_device.m_pDevice) return;
  // Any nonzero argument opens its channel: (0, 1, 1, 1) gives red 1 + green 2 + blue 4 = 7 and
  // leaves destination alpha untouched.
  const DWORD mask = (alpha ? D3DCOLORWRITEENABLE_ALPHA : 0) | (red ? D3DCOLORWRITEENABLE_RED : 0) |
                     (green ? D3DCOLORWRITEENABLE_GREEN : 0) | (blue ? D3DCOLORWRITEENABLE_BLUE : 0);
  m_device.m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
}

i32 C3DEngineDX90::LightInit(u32 light) {
  IDirect3DDevice9* device = m_device.m_pDevice;
  if (light >= kLightCount || !device) return ERR_FAILED;
  LightInfo& info = m_pSharedInfos->m_aLights[light];
  // A disabled light skips the whole record, which keeps its earlier values, and is only switched
  // off below.
  if (info.bEnabled) {
    D3DLIGHT9& record = m_device.m_aLights[light];
    // Starting from zeros matters: the linear and quadratic attenuation and the spot fields are
    // not set below and must not keep values from an earlier call.
    record = D3DLIGHT9{};
    record.Type = info.nType ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
    record.Diffuse = {info.fDiffuse, info.fDiffuse, info.fDiffuse, 0.0f};
    record.Specular = {info.fSpecular, info.fSpecular, info.fSpecular, 0.0f};
    record.Ambient = {info.fAmbient, info.fAmbient, info.fAmbient, 0.0f};
    record.Position = {info.fPosX, info.fPosY, info.fPosZ};
    vec3 direction = {0.0f, 0.0f, 0.0f};
    if (!info.nType) {
      // A directional light shines from its position towards the origin.
      const vec3 towards = {-info.fPosX, -info.fPosY, -info.fPosZ};
      // A position of (0, 10, 0) gives towards (0, -10, 0) and the direction (0, -1, 0). Without
      // the math object the direction stays zero, as it does for a point light.
      if (C3DMath* math = m_pSharedInfos->m_p3DMath) math->Vec3Normalize(&direction, &towards);
    }
    // The direction is also written back to the shared light record, so its readers see the same
    // vector as the device.
    info.fDirX = direction.x, info.fDirY = direction.y, info.fDirZ = direction.z;
    record.Direction = {direction.x, direction.y, direction.z};
    // The largest range Direct3D 9 accepts, about 1.8e19; its square still fits a float.
    record.Range = std::sqrt(std::numeric_limits<f32>::max());
    // With the other two attenuation terms zero, the light does not weaken with distance.
    record.Attenuation0 = 1.0f;
    device->SetLight(light, &record);
  }
  device->LightEnable(light, info.bEnabled ? TRUE : FALSE);
  return ERR_OK;
}

i32 C3DEngineDX90::PointSpriteInit() { return ERR_OK; }

i32 C3DEngineDX90::FogingInit() {
  IDirect3DDevice9* device = m_device.m_pDevice;
  FogInfo& fog = m_pSharedInfos->m_fog;
  const DWORD raster = m_device.m_caps.RasterCaps;
  // Table fog needs the fog table and one of the two depth sources. The branch below asks for WFOG
  // itself, so a device with only FOGTABLE and ZFOG gets 1 here and still runs without fog.
  m_device.m_bTableFogUsable =
      (raster & D3DPRASTERCAPS_FOGTABLE) && (raster & (D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG)) ? 1 : 0;
  if (device && fog.bEnabled && (raster & D3DPRASTERCAPS_WFOG)) {
    device->SetRenderState(D3DRS_FOGCOLOR, fog.nColor);
    // SetRenderState takes a DWORD, so floats travel as their bit pattern: 1.0f must arrive as
    // 0x3F800000, while a numeric conversion would send 1.
    device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(fog.fStart));
    device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(fog.fEnd));
    device->SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(fog.fDensity));
    fog.bFogTable = m_device.m_bTableFogUsable;
    if (fog.bFogTable) {
      // Vertex fog is switched off so that the table mode set next is the one that applies.
      device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
      device->SetRenderState(D3DRS_FOGTABLEMODE, fog.nTableFogMode);
      return ERR_OK;
    }
  }
  // Without per-pixel fog the run goes without fog: the objects read the enabled byte.
  fog.bEnabled = 0;
  // The configured byte goes with it, even when this point is reached because fog was already off.
  fog.bEnabledConfigured = 0;
  return ERR_OK;
}

// ---- Frames ----------------------------------------------------------------------------------

i32 C3DEngineDX90::Clear() { return ClearBuffers(1, 1, 1); }

i32 C3DEngineDX90::ClearBuffers(u8 target, u8 depth, u8 stencil) {
  if (!m_device.m_pDevice) return ERR_FAILED;
  const DWORD flags =
      (target ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0) | (stencil ? D3DCLEAR_STENCIL : 0);
  // With no rectangles Direct3D clears the current viewport, so callers must set the viewport
  // first. Depth goes to the far value 1 and stencil to 0. The device's own result is not passed
  // on.
  m_device.m_pDevice->Clear(0, nullptr, flags, m_pSharedInfos->m_nColorClear, 1.0f, 0);
  return ERR_OK;
}

i32 C3DEngineDX90::BeginScene() {
  IDirect3DDevice9* device = m_device.m_pDevice;
  if (!device) return ERR_FAILED;
  const HRESULT level = device->TestCooperativeLevel();
  if (level < 0) {
    // This frame is given up even when the device could be reset here; drawing resumes with a
    // later BeginScene.
    OnDeviceLost(level);
    return ERR_FAILED;
  }
  // May reset the device, so it must run before the scene opens. The parameters are read after it,
  // so the viewport below uses the new size.
  FitBackBuffer();
  // Clear reaches the viewport only: the bars beside the picture are cleared over the whole
  // back buffer first.
  const D3DPRESENT_PARAMETERS& p = m_device.m_presentParameters;
  const D3DVIEWPORT9 whole = {0, 0, p.BackBufferWidth, p.BackBufferHeight, 0.0f, 1.0f};
  device->SetViewport(&whole);
  Clear();
  if (m_pView) m_pView->FitViewportToPicture();
  device->BeginScene();
  // Fog and lights are sent again for each frame because a device reset returns render states and
  // lights to their defaults.
  FogingInit();
  LightingInit(0xFFFFFFFF);
  if (m_pView) m_pView->ApplyViewTransform();
  return C3DEngine::BeginScene();
}

i32 C3DEngineDX90::EndScene() {
  IDirect3DDevice9* device = m_device.m_pDevice;
  if (!device) return ERR_FAILED;
  // The scene must be closed before Present. The base's EndScene runs only when presenting
  // succeeded.
  device->EndScene();
  const HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
  if (presented < 0) {
    OnDeviceLost(presented);
    return ERR_FAILED;
  }
  return C3DEngine::EndScene();
}

// ---- Factories -------------------------------------------------------------------------------

C3DObject* C3DEngineDX90::CreateObject(u32 creationFlags, u32 renderFlags) {
  C3DObjectDX90* object = nullptr;
  switch (ObjectKind(creationFlags)) {
    case OBJECT_LIT: object = new (std::nothrow) C3DObjectDX90Normal(m_pSharedInfos); break;
    case OBJECT_MULTI_TEXTURE: object = new (std::nothrow) C3DObjectDX90MultiTextures(m_pSharedInfos); break;
    case OBJECT_POINT_SPRITE: object = new (std::nothrow) C3DObjectDX90PointSprite(m_pSharedInfos); break;
    case OBJECT_SCREEN: object = new (std::nothrow) C3DObjectDX90Screen(m_pSharedInfos); break;
    default:
      // An unknown kind is reported through the last error as well as by the null result.
      SetLastError(ERR_TEXTURE_CREATE);
      return nullptr;
  }
  // When the allocation fails the object is null, and the conditional keeps it from reaching
  // AddObject.
  return Registered<C3DObject>(object, object ? AddObject(object, creationFlags, renderFlags) : 0);
}

C3DObjectIndex* C3DEngineDX90::CreateObjectIndex(u32 indexCount, u32 type) {
  C3DObjectIndex* index = nullptr;
  if (type == INDEX_TYPE_16) {
    index = new (std::nothrow) C3DObjectDX90Index16(m_pSharedInfos);
  } else if (type == INDEX_TYPE_32) {
    index = new (std::nothrow) C3DObjectDX90Index32(m_pSharedInfos);
  } else {
    // Unlike CreateObject, an unknown type returns null without setting the last error.
    return nullptr;
  }
  return Registered<C3DObjectIndex>(index, index ? AddObjectIndex(index, indexCount, type) : 0);
}

C3DTexture* C3DEngineDX90::CreateTexture(u32 flags, u32 options) {
  auto* texture = new (std::nothrow) C3DTextureDX90(m_pSharedInfos);
  return Registered<C3DTexture>(texture, texture ? AddTexture(texture, flags, options) : 0);
}

C3DShader* C3DEngineDX90::CreateShader(u32 flags, u32 options) {
  // The shader keeps the engine pointer without owning it, to hand over its constant tables and
  // stage textures while applied.
  auto* shader = new (std::nothrow) C3DShaderDX90(m_pSharedInfos, this);
  return Registered<C3DShader>(shader, shader ? AddShader(shader, flags, options) : 0);
}

C3DStencilShadow* C3DEngineDX90::CreateStencilShadow(u32 flags, u32 options) {
  auto* shadow = new (std::nothrow) C3DStencilShadowDX90(m_pSharedInfos);
  return Registered<C3DStencilShadow>(shadow, shadow ? AddStencilShadow(shadow, flags, options) : 0);
}

// ---- Capabilities ----------------------------------------------------------------------------

i32 C3DEngineDX90::IsStencilShadowSupported() {
  // The comparison with the full mask is needed: a plain nonzero test would accept a device with
  // only one of the operations.
  return (m_device.m_caps.StencilCaps & kStencilCapsNeeded) == kStencilCapsNeeded ? ERR_OK : ERR_FAILED;
}

i32 C3DEngineDX90::IsShaderSupported() {
  // The version macros keep the major number above the minor one, so a plain comparison orders
  // them: 1.4 is below 2.0 and 3.0 passes. Shaders are compiled for the 2.0 profiles, so both
  // kinds must reach that version.
  return m_device.m_caps.PixelShaderVersion >= D3DPS_VERSION(2, 0) &&
                 m_device.m_caps.VertexShaderVersion >= D3DVS_VERSION(2, 0)
             ? ERR_OK
             : ERR_FAILED;
}

// ---- Shader matrices -------------------------------------------------------------------------

void C3DEngineDX90::SetShaderProjection(const f32* matrix) {
  // The matrix is copied, so the caller's array need not outlive the call. Only the flag is raised
  // here; UpdateShaderConstants does the multiplication once, however many of the three matrices
  // changed.
  std::memcpy(m_matShaderProjection, matrix, sizeof(m_matShaderProjection));
  m_bShaderMatricesDirty = 1;
}

void C3DEngineDX90::SetShaderView(const f32* matrix) {
  std::memcpy(m_matShaderView, matrix, sizeof(m_matShaderView));
  m_bShaderMatricesDirty = 1;
}

void C3DEngineDX90::SetShaderWorld(const f32* matrix) {
  std::memcpy(m_matShaderWorld, matrix, sizeof(m_matShaderWorld));
  m_bShaderMatricesDirty = 1;
}

void C3DEngineDX90::UpdateShaderConstants() {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (m_bShaderMatricesDirty && m_pVertexConstants && math) {
    f32 worldView[16], product[16];
    // Vectors are rows, so the world matrix stands leftmost and applies first. With a world shift
    // of 5 and a view shift of -2 along x, a point at 1 goes to 6, then 4, and is projected last.
    math->Multiply(worldView, m_matShaderWorld, m_matShaderView);
    math->Multiply(product, worldView, m_matShaderProjection);
    m_pVertexConstants->SetMatrix(m_device.m_pDevice, "WorldViewProj", reinterpret_cast<const D3DXMATRIX*>(product));
  }
  // The flag drops even when no vertex table was there to receive the product, so a table attached
  // later is filled only once the flag is raised again.
  m_bShaderMatricesDirty = 0;
}

void C3DEngineDX90::RebindShaderTextures() {
  if (!m_device.m_pDevice) return;
  for (DWORD stage = 0; stage < 4; ++stage) {
    // An empty entry is skipped rather than unbound, so that stage keeps whatever texture it has.
    // The engine's pointers are borrowed: the applied shader holds the references, and
    // ReleaseDevice only nulls them.
    if (m_apShaderTextures[stage]) m_device.m_pDevice->SetTexture(stage, m_apShaderTextures[stage]);
  }
}
