// The D3DX helpers that the Direct3D 9 renderer calls, on the project's device layer (D3D9.h).
//
// Shader text. No HLSL compiler exists on this platform, so the compiler takes the project's
// own dialect: GLSL 1.20 holding both stages in one text, the vertex stage between
// `#ifdef VERTEX_SHADER` ... `#endif` with its entry `void vs_main()`, the pixel stage between
// `#ifdef PIXEL_SHADER` ... `#endif` with `void ps_main()` (any entry name works as long as it
// is the one asked for). A stage is compiled with `#version 120`, its stage define and
// `#define <entry> main` put before the text. Constants are the text's `uniform` declarations
// (float, vec2..vec4, mat4, bool, int, sampler2D); a `uniform mat4` set through SetMatrix is
// given to the text so that `v * M` (row vector times matrix) gives the row-vector product of
// the D3DX convention.
#pragma once

#include "OrvanePlatform/D3D9.h"

using D3DXHANDLE = const char*;  // a constant's name
using D3DXMATRIX = D3DMATRIX;

struct D3DXVECTOR4 {
  float x, y, z, w;
};

struct D3DXMACRO {
  const char* Name;
  const char* Definition;
};
struct ID3DXInclude;
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// Bytes: code (GetBufferPointer) or an error text (zero-terminated).
struct ID3DXBuffer : IUnknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;

// The constants of one compiled stage. A setter writes the named constant of the device it is
// given (kept by the device for that stage until it is set again or the device is reset) and
// answers D3D_OK; a name the text does not declare answers D3DERR_INVALIDCALL and writes
// nothing.
struct D3DXCONSTANTTABLE_DESC {
  const char* Creator;
  DWORD Version;   // the profile's version (D3DPS_VERSION / D3DVS_VERSION of 2.0 for "_2_0")
  UINT Constants;  // the uniforms the stage declares
};

struct ID3DXConstantTable : IUnknown {
  virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
  // The handle (name) of the index-th constant in declaration order; null past the last.
  virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
  // The name itself when the text declares it; null otherwise.
  virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;
  virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
  virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
  virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) = 0;
  virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* values, UINT count) = 0;
  virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
  virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) = 0;
};
using LPD3DXCONSTANTTABLE = ID3DXConstantTable*;

// A texture of exactly width x height (no rounding), one level (mipLevels 0 or 1 is taken as
// 1). Formats A8R8G8B8, X8R8G8B8, A8L8.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// Copies the source surface (or its rectangle) into the destination surface (or its
// rectangle), scaled with a linear filter (D3DX_FILTER_POINT: nearest), converting formats.
// The source may be the render target (the last presented frame); the destination a texture
// level. Palettes must be null; a colour key must be 0.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                   IDirect3DSurface9* source, const PALETTEENTRY* sourcePalette,
                                   const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey);

// Compiles one stage of a text in the project's dialect (above). profile: "vs_1_1" .. "vs_3_0"
// or "ps_2_0" .. "ps_3_0". Fails with D3DXERR_INVALIDDATA, and makes neither code nor table,
// when the entry name does not occur in the text as a function, or when the stage does not
// compile (the back end's compiler log goes to errors); E_INVALIDARG for a bad profile or null
// text or entry. defines and include must be null. Outputs may be null when not wanted.
HRESULT D3DXCompileShader(const char* text, UINT length, const D3DXMACRO* defines, ID3DXInclude* include,
                          const char* entry, const char* profile, DWORD flags, LPD3DXBUFFER* code,
                          LPD3DXBUFFER* errors, LPD3DXCONSTANTTABLE* constants);
// The same on the contents of a file ('\\' in the path read as '/'). A missing or unreadable
// file answers D3DERR_NOTFOUND (errors then names the file).
HRESULT D3DXCompileShaderFromFileW(const WCHAR* path, const D3DXMACRO* defines, ID3DXInclude* include,
                                   const char* entry, const char* profile, DWORD flags, LPD3DXBUFFER* code,
                                   LPD3DXBUFFER* errors, LPD3DXCONSTANTTABLE* constants);

// out = a x b (row vectors: transforming by out is transforming by a, then by b). out may be a
// or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
