// DeviceBlockDX90: the private block of the Direct3D 9 renderer. It lives inside the engine
// (C3DEngineDX90), which publishes it in m_p3DDevice of the world data from construction to
// destruction. Every class of the renderer (objects, index lists, view, textures, shaders,
// stencil shadows) reaches the device through it, never through the engine object.
#pragma once

#include "OrvanePlatform/D3D9.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

struct DeviceBlockDX90 {
  HWND hWnd;  // the window given to Load or to the last ChangeDisplayMode
  // Behaviour flags of the first creation attempt (Load: hardware vertex processing), and of
  // the attempt in progress or last made.
  u32 m_nConfiguredBehaviour;
  u32 m_nBehaviour;
  u8 m_bUseReferenceDevice;  // 0: D3DDEVTYPE_HAL, 1: D3DDEVTYPE_REF
  IDirect3D9* m_pD3D;        // owned
  D3DPRESENT_PARAMETERS m_presentParameters;
  D3DCAPS9 m_caps;             // read once after creation
  IDirect3DDevice9* m_pDevice;  // owned; the one device of every class of the renderer
  D3DLIGHT9 m_aLights[2];       // the last values given to the device for lights 0 and 1
  u8 m_bTableFogUsable;         // recomputed by FogingInit
  // Vertex buffers of objects and index buffers of index lists closed after a lock for writing,
  // since the engine was made: the device reads each of them anew at its next draw. A lock that
  // only read counts nowhere.
  u64 m_nVertexBufferWrites;
  u64 m_nIndexBufferWrites;
};

// The block in m_p3DDevice of the world data (the classes of this renderer exist only under
// its engine, which publishes it); null without world data.
DeviceBlockDX90* DeviceDX90(CSharedInfos* sharedInfos);
// The device of that block; null without world data or before the engine's Load.
IDirect3DDevice9* Direct3DDevice(CSharedInfos* sharedInfos);
