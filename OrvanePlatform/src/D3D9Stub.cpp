// Placeholder bodies of the device layer; the device front end replaces them.
#include "D3D9BackEnd.h"
#include "OrvanePlatform/D3DX9.h"

// Gives the device layer's entry points bodies that do no work, so that code calling them links.
// Functions that create an object return null, those with an HRESULT return a failure code, and
// the hooks and recording switches ignore their arguments. A caller that tests results takes its
// error path; output parameters are left as they were, so they mean nothing after a failure.
IDirect3D9* Direct3DCreate9(UINT) { return nullptr; }
void D3D9UseRecordingBackEnd(bool) {}
void D3D9FailCreateDirect3D(bool) {}
void D3D9FailCreateDevice(D3DDEVTYPE, DWORD) {}
void D3D9FailNewDeviceCooperation(D3DDEVTYPE, DWORD, HRESULT, UINT) {}
void D3D9ResetTestHooks() {}
void D3D9ForceDeviceLost(IDirect3DDevice9*, HRESULT, UINT) {}
void D3D9FailReset(IDirect3DDevice9*, UINT) {}
const std::vector<std::string>& D3D9RecordedCalls(IDirect3DDevice9*) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<std::string> none;
  return none;
}
void D3D9ClearRecordedCalls(IDirect3DDevice9*) {}
void D3D9SetCallRecording(IDirect3DDevice9*, bool) {}
HRESULT D3D9ReadBackBuffer(IDirect3DDevice9*, std::vector<uint32_t>*, UINT*, UINT*) { return E_FAIL; }

HRESULT D3D9BackEnd::CopyBackBuffer(const RECT&, D3D9TextureData&, const RECT&, bool) { return E_NOTIMPL; }
std::unique_ptr<D3D9BackEnd> D3D9CreateRecordingBackEnd() { return nullptr; }

HRESULT D3DXCreateTexture(IDirect3DDevice9*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**) {
  return E_FAIL;
}
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9*, const PALETTEENTRY*, const RECT*, IDirect3DSurface9*,
                                   const PALETTEENTRY*, const RECT*, DWORD, D3DCOLOR) {
  return E_FAIL;
}
HRESULT D3DXCompileShader(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, const char*, const char*, DWORD,
                          LPD3DXBUFFER*, LPD3DXBUFFER*, LPD3DXCONSTANTTABLE*) {
  return E_FAIL;
}
HRESULT D3DXCompileShaderFromFileW(const WCHAR*, const D3DXMACRO*, ID3DXInclude*, const char*, const char*, DWORD,
                                   LPD3DXBUFFER*, LPD3DXBUFFER*, LPD3DXCONSTANTTABLE*) {
  return E_FAIL;
}
// Returns its argument as the D3DX signature expects, but the matrix behind it is not written.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX*, const D3DXMATRIX*) { return out; }
