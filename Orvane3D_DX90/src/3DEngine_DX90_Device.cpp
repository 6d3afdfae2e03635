// The device side of the Direct3D 9 engine: opening, creation attempts, present parameters,
// display-mode changes, the lost-device protocol and the release.
#include <new>

#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_DX90/3DView_DX90.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"

namespace {

// The engine's log lines are issued with the log switch off.
constexpr u8 kLog = 0;
constexpr UINT kSdkVersion = 31;
// Behaviour flags tried after the configured one, in this order.
constexpr DWORD kBehaviours[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING};
// Waits for a device that cannot be reset yet.
constexpr int kResetWaits = 10;
constexpr u32 kLostWaitMs = 100;

}  // namespace

DeviceBlockDX90* DeviceDX90(CSharedInfos* sharedInfos) {
  return sharedInfos ? static_cast<DeviceBlockDX90*>(sharedInfos->m_p3DDevice) : nullptr;
}

IDirect3DDevice9* Direct3DDevice(CSharedInfos* sharedInfos) {
  const DeviceBlockDX90* block = DeviceDX90(sharedInfos);
  return block ? block->m_pDevice : nullptr;
}

CModuleObject* CreateModule3DDX90(CSharedInfos* sharedInfos) { return new (std::nothrow) C3DEngineDX90(sharedInfos); }

C3DEngineDX90::C3DEngineDX90(CSharedInfos* sharedInfos)
    : C3DEngine(sharedInfos), m_device(), m_matShaderProjection(), m_matShaderView(),
      m_matShaderWorld() {
  if (m_pSharedInfos) m_pSharedInfos->m_p3DDevice = &m_device;
}

C3DEngineDX90::~C3DEngineDX90() {
  C3DEngineDX90::Release();
  if (m_pSharedInfos && m_pSharedInfos->m_p3DDevice == &m_device) m_pSharedInfos->m_p3DDevice = nullptr;
}

void C3DEngineDX90::FillPresentParameters(HWND__* window, u32 width, u32 height, u8 fullscreen, u8 colorDepth) {
  D3DPRESENT_PARAMETERS& p = m_device.m_presentParameters;
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  // Windowed, the back buffer takes the display's format.
  p.BackBufferFormat = !fullscreen ? D3DFMT_UNKNOWN : colorDepth == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = fullscreen ? FALSE : TRUE;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  p.FullScreen_RefreshRateInHz = 0;
  p.PresentationInterval = m_pSharedInfos->m_bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
}

i32 C3DEngineDX90::Load(HWND__* window) {
  CSharedInfos* s = m_pSharedInfos;
  m_device.hWnd = window;
  if (!window) {
    SetLastError(ERR_NO_WINDOW);
    return ERR_NO_WINDOW;
  }
  // A second Load starts from no device.
  ReleaseDevice();
  m_device.m_pD3D = Direct3DCreate9(kSdkVersion);
  if (!m_device.m_pD3D) {
    const ModuleDescriptor* renderer = s->m_module3D.pDescriptor;
    UtilsSprintf(s->m_szLastError, u"No compatible %s was found", renderer ? renderer->szLabel : u"DirectX 9.0");
    UtilsLog(s->m_szLogPath, kLog, u"# C3DEngineDX81::Load failed! %s\n", s->m_szLastError);
    SetLastError(ERR_DEVICE);
    return ERR_DEVICE;
  }

  m_device.m_bUseReferenceDevice = 0;
  m_device.m_nConfiguredBehaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  m_device.m_presentParameters = D3DPRESENT_PARAMETERS{};
  m_device.m_presentParameters.EnableAutoDepthStencil = TRUE;
  m_device.m_presentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  // The back buffer covers the window's client area, as after a display-mode change: a window
  // that covers its display already is larger than the real size the world starts from, and
  // the device is not made twice.
  u32 backWidth = s->m_nRealWidth, backHeight = s->m_nRealHeight;
  ClientSize(window, &backWidth, &backHeight);
  FillPresentParameters(window, backWidth, backHeight, s->m_bFullscreen, s->m_nColorDepth);

  if (CreateDevice() < 0) {
    m_device.m_bUseReferenceDevice = 1;
    if (CreateDevice() < 0) {
      // Nothing half-made is kept.
      ReleaseDevice();
      SetLastError(ERR_DEVICE);
      return ERR_DEVICE;
    }
  }
  const HRESULT caps = m_device.m_pDevice->GetDeviceCaps(&m_device.m_caps);
  if (caps < 0) {
    ReleaseDevice();
    return caps;
  }

  if (!m_pView) m_pView = new (std::nothrow) C3DViewDX90(s);
  if (!m_pView) {
    ReleaseDevice();
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  s->m_nMaxTextureWidth = m_device.m_caps.MaxTextureWidth;
  s->m_nMaxTextureHeight = m_device.m_caps.MaxTextureHeight;
  return C3DEngine::Load(window);
}

i32 C3DEngineDX90::CreateDevice() {
  IDirect3D9* d3d = m_device.m_pD3D;
  if (!d3d) return ERR_FAILED;
  const D3DDEVTYPE type = m_device.m_bUseReferenceDevice ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
  const DWORD attempts[] = {m_device.m_nConfiguredBehaviour, kBehaviours[0], kBehaviours[1], kBehaviours[2]};
  for (const DWORD behaviour : attempts) {
    m_device.m_nBehaviour = behaviour;
    IDirect3DDevice9* device = nullptr;
    if (d3d->CreateDevice(0, type, m_device.hWnd, behaviour, &m_device.m_presentParameters, &device) < 0 ||
        !device) {
      continue;
    }
    if (device->TestCooperativeLevel() >= 0) {
      m_device.m_pDevice = device;
      return ERR_OK;
    }
    // Each attempt starts from no device: one that cannot be used is given back at once.
    device->Release();
  }
  return ERR_FAILED;
}

u32 C3DEngineDX90::ReleaseDevice() {
  u32 remaining = 0;
  if (m_device.m_pDevice) remaining = m_device.m_pDevice->Release();
  m_device.m_pDevice = nullptr;
  if (m_device.m_pD3D) m_device.m_pD3D->Release();
  m_device.m_pD3D = nullptr;
  m_pVertexConstants = m_pPixelConstants = nullptr;
  for (IDirect3DBaseTexture9*& texture : m_apShaderTextures) texture = nullptr;
  return remaining;
}

i32 C3DEngineDX90::Release() {
  if (C3DEngine::Release() < 0) return ERR_FAILED;
  const u32 lost = ReleaseDevice();
  if (lost > 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, kLog, u"# C3DEngineDX90 detected memory leaks in DX90! (%u lost)\n", lost);
  }
  return ERR_OK;
}

i32 C3DEngineDX90::ResetDevice() {
  IDirect3DDevice9* device = m_device.m_pDevice;
  if (!device) return ERR_DEVICE;
  if (device->Reset(&m_device.m_presentParameters) < 0) {
    for (int wait = 0; wait < kResetWaits; ++wait) {
      if (device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) break;
      Sleep(kLostWaitMs);
    }
    if (device->Reset(&m_device.m_presentParameters) < 0) return ERR_DEVICE;
  }
  return ERR_OK;
}

bool C3DEngineDX90::ClientSize(HWND__* window, u32* width, u32* height) {
  RECT client = {};
  if (!window || !GetClientRect(window, &client) || client.right <= client.left || client.bottom <= client.top) return false;
  *width = static_cast<u32>(client.right - client.left);
  *height = static_cast<u32>(client.bottom - client.top);
  return true;
}

void C3DEngineDX90::FitBackBuffer() {
  const D3DPRESENT_PARAMETERS& p = m_device.m_presentParameters;
  u32 width = 0, height = 0;
  if (!ClientSize(m_device.hWnd, &width, &height) || (width == p.BackBufferWidth && height == p.BackBufferHeight)) return;
  // A resized window: the device is reset at the new size as after a display-mode change, and
  // the viewport follows the new real size.
  const CSharedInfos* s = m_pSharedInfos;
  if (ReleaseDisplayMode(0) >= 0)
    ChangeDisplayMode(m_device.hWnd, s->m_nVirtualWidth, s->m_nVirtualHeight, s->m_bFullscreen, s->m_nColorDepth, 0);
}

i32 C3DEngineDX90::ChangeDisplayMode(HWND__* window, u16 width, u16 height, u8 fullscreen, u8 colorDepth,
                                      u32 changed) {
  m_device.hWnd = window;
  if (!window) {
    SetLastError(ERR_NO_WINDOW);
    return ERR_NO_WINDOW;
  }
  // The back buffer covers the window's client area, which the viewport fills: callers pass the
  // virtual size, which differs from it whenever the window is scaled.
  u32 backWidth = width, backHeight = height;
  ClientSize(window, &backWidth, &backHeight);
  FillPresentParameters(window, backWidth, backHeight, fullscreen, colorDepth);
  if (ResetDevice() < 0) {
    SetLastError(ERR_DEVICE);
    return ERR_DEVICE;
  }
  return C3DEngine::ChangeDisplayMode(window, width, height, fullscreen, colorDepth, changed) < 0 ? ERR_FAILED
                                                                                                 : ERR_OK;
}

i32 C3DEngineDX90::ReleaseDisplayMode(u32 changed) {
  return C3DEngine::ReleaseDisplayMode(changed) < 0 ? ERR_FAILED : ERR_OK;
}

i32 C3DEngineDX90::OnDeviceLost(HRESULT result) {
  const CSharedInfos* s = m_pSharedInfos;
  if (result == D3DERR_DEVICELOST) {
    Sleep(kLostWaitMs);
    return ERR_OK;
  }
  if (result != D3DERR_DEVICENOTRESET) return ERR_FAILED;
  if (ReleaseDisplayMode(1) < 0) return ERR_FAILED;
  return ChangeDisplayMode(m_device.hWnd, s->m_nVirtualWidth, s->m_nVirtualHeight, s->m_bFullscreen,
                           s->m_nColorDepth, 1) < 0
             ? ERR_FAILED
             : ERR_OK;
}
