/*
 * Stands in for a graphics device: state setters overwrite fields of one DeviceBlockNULL, and
 * frame calls are counted in it. Load allocates the block and publishes it through the shared
 * world data, where DeviceNULL finds it for the objects; Release withdraws and deletes it. Without
 * a block the state setters do nothing, while the frame calls and capability queries answer
 * ERR_FAILED. The factories allocate headless resources and hand them to the base's Add and
 * Registered calls.
 */
#include "Orvane3D_NULL/3DEngineNULL.h"

#include <new>

#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DObjectIndexNULL.h"
#include "Orvane3D_NULL/3DObjectNULL.h"
#include "Orvane3D_NULL/3DShaderNULL.h"
#include "Orvane3D_NULL/3DStencilShadowNULL.h"
#include "Orvane3D_NULL/3DTextureNULL.h"
#include "Orvane3D_NULL/3DViewNULL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

const ModuleDescriptor g_rendererDescriptorNULL = {RENDERER_NULL, u"NULL", u"Headless", 0x10000, 0x01002000};

namespace {
constexpr u32 kDefaultMaxTextureSize = 4096;
constexpr u32 kLightCount = 2;
}  // namespace

// The cast is unchecked, so the result is meaningful only while the slot holds a block that
// C3DEngineNULL::Load published.
DeviceBlockNULL* DeviceNULL(CSharedInfos* sharedInfos) {
  return sharedInfos ? static_cast<DeviceBlockNULL*>(sharedInfos->m_p3DDevice) : nullptr;
}

CModuleObject* CreateModule3DNULL(CSharedInfos* sharedInfos) { return new (std::nothrow) C3DEngineNULL(sharedInfos); }

// Running after an explicit Release is fine for the block: m_pDevice is null by then, and deleting
// null does nothing.
C3DEngineNULL::~C3DEngineNULL() { C3DEngineNULL::Release(); }

// ---- Device ----------------------------------------------------------------------------------

i32 C3DEngineNULL::Load(HWND__*) {
  if (m_pDevice) return ERR_OK;
  m_pDevice = new (std::nothrow) DeviceBlockNULL();
  if (!m_pDevice) return ERR_OUT_OF_MEMORY;
  if (!m_pView) m_pView = new (std::nothrow) C3DViewNULL(m_pSharedInfos);
  if (!m_pView) {
    delete m_pDevice;
    m_pDevice = nullptr;
    return ERR_OUT_OF_MEMORY;
  }
  // Published only once both block and view exist, so a failed Load leaves no dangling pointer in
  // the world data.
  m_pSharedInfos->m_p3DDevice = m_pDevice;
  if (m_pSharedInfos->m_nMaxTextureWidth == 0) m_pSharedInfos->m_nMaxTextureWidth = kDefaultMaxTextureSize;
  if (m_pSharedInfos->m_nMaxTextureHeight == 0) m_pSharedInfos->m_nMaxTextureHeight = kDefaultMaxTextureSize;
  return ERR_OK;
}

i32 C3DEngineNULL::Release() {
  // The base goes first, while the block is still published, so whatever it releases can still
  // reach the block through DeviceNULL.
  C3DEngine::Release();
  // The slot is cleared only if it still holds this engine's block; a block published by another
  // engine stays in place.
  if (m_pDevice && m_pSharedInfos->m_p3DDevice == m_pDevice) m_pSharedInfos->m_p3DDevice = nullptr;
  delete m_pDevice;
  m_pDevice = nullptr;
  return ERR_OK;
}

i32 C3DEngineNULL::LightInit(u32 light) {
  if (!m_pDevice || light >= kLightCount) return ERR_FAILED;
  // Light 0 sets 0x1 and light 1 sets 0x2, so the mask is 0x3 once both ran; repeating a light
  // changes nothing.
  m_pDevice->nLightsInitialised |= 1u << light;
  return ERR_OK;
}

i32 C3DEngineNULL::PointSpriteInit() {
  if (m_pDevice) ++m_pDevice->nPointSpriteInits;
  return ERR_OK;
}

i32 C3DEngineNULL::FogingInit() {
  if (m_pDevice) ++m_pDevice->nFogInits;
  return ERR_OK;
}

void C3DEngineNULL::SetSrcBlend(u32 blend) {
  if (m_pDevice) m_pDevice->nSrcBlend = blend;
}

void C3DEngineNULL::SetDestBlend(u32 blend) {
  if (m_pDevice) m_pDevice->nDestBlend = blend;
}

void C3DEngineNULL::SetDepthFunc(u32 compare) {
  if (m_pDevice) m_pDevice->nDepthFunc = compare;
}

void C3DEngineNULL::SetAlphaFunc(u32 compare, u8 reference) {
  if (!m_pDevice) return;
  m_pDevice->nAlphaFunc = compare;
  m_pDevice->nAlphaReference = reference;
}

void C3DEngineNULL::SetColorWriteMask(u8 alpha, u8 red, u8 green, u8 blue) {
  if (!m_pDevice) return;
  m_pDevice->abColorWriteMask[0] = alpha;
  m_pDevice->abColorWriteMask[1] = red;
  m_pDevice->abColorWriteMask[2] = green;
  m_pDevice->abColorWriteMask[3] = blue;
}

i32 C3DEngineNULL::BeginScene() {
  if (!m_pDevice) return ERR_FAILED;
  ++m_pDevice->nBeginScenes;
  // Clearing here rather than in EndScene keeps a finished frame's draws readable until the next
  // frame begins.
  m_pDevice->drawLog.clear();
  return ERR_OK;
}

i32 C3DEngineNULL::EndScene() {
  if (!m_pDevice) return ERR_FAILED;
  ++m_pDevice->nEndScenes;
  return ERR_OK;
}

i32 C3DEngineNULL::Clear() {
  if (!m_pDevice) return ERR_FAILED;
  ++m_pDevice->nClears;
  return ERR_OK;
}

i32 C3DEngineNULL::ClearBuffers(u8, u8, u8) {
  if (!m_pDevice) return ERR_FAILED;
  ++m_pDevice->nClearBuffers;
  return ERR_OK;
}

i32 C3DEngineNULL::IsStencilShadowSupported() {
  return m_pDevice && m_pDevice->bStencilShadowSupported ? ERR_OK : ERR_FAILED;
}

i32 C3DEngineNULL::IsShaderSupported() { return m_pDevice && m_pDevice->bShaderSupported ? ERR_OK : ERR_FAILED; }

// ---- Factories and releases ------------------------------------------------------------------

C3DObject* C3DEngineNULL::CreateObject(u32 creationFlags, u32 renderFlags) {
  const u32 kind = ObjectKind(creationFlags);
  // A zero kind matches no vertex layout, so the call stops before allocating and leaves the
  // reason in m_nLastError.
  if (!kind) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_TEXTURE_CREATE);
    return nullptr;
  }
  auto* object = new (std::nothrow) C3DObjectNULL(m_pSharedInfos, kind);
  return Registered<C3DObject>(object, object ? AddObject(object, creationFlags, renderFlags) : 0);
}

C3DObjectIndex* C3DEngineNULL::CreateObjectIndex(u32 indexCount, u32 type) {
  // The type later decides the storage width in C3DObjectIndexNULL, so other values are refused
  // before anything is allocated.
  if (type != INDEX_TYPE_16 && type != INDEX_TYPE_32) return nullptr;
  auto* index = new (std::nothrow) C3DObjectIndexNULL(m_pSharedInfos);
  return Registered<C3DObjectIndex>(index, index ? AddObjectIndex(index, indexCount, type) : 0);
}

C3DTexture* C3DEngineNULL::CreateTexture(u32 flags, u32 options) {
  auto* texture = new (std::nothrow) C3DTextureNULL(m_pSharedInfos);
  return Registered<C3DTexture>(texture, texture ? AddTexture(texture, flags, options) : 0);
}

C3DShader* C3DEngineNULL::CreateShader(u32 flags, u32 options) {
  auto* shader = new (std::nothrow) C3DShaderNULL(m_pSharedInfos);
  return Registered<C3DShader>(shader, shader ? AddShader(shader, flags, options) : 0);
}

C3DStencilShadow* C3DEngineNULL::CreateStencilShadow(u32 flags, u32 options) {
  auto* shadow = new (std::nothrow) C3DStencilShadowNULL(m_pSharedInfos);
  return Registered<C3DStencilShadow>(shadow, shadow ? AddStencilShadow(shadow, flags, options) : 0);
}

