/*
 * Compiles a shader text into a ps_2_0 pixel shader and a vs_2_0 vertex shader for Direct3D 9, and
 * switches them on and off around drawing. The three load methods release the old shader, call the
 * base class and end in Compile, which makes the shaders, their constant tables and the vertex
 * declaration. Apply puts the shaders on the device and lends the tables and bound textures to the
 * engine; Unapply withdraws them. The engine's table pointers also record whether this shader is
 * the applied one, so Unapply has to run before the tables are released.
 */
#include "Orvane3D_DX90/3DShader_DX90.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Orvane3D/3DTexture.h"
#include "Orvane3D_DX90/3DDevice_DX90.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "OrvanePlatform/D3D9.h"
#include "OrvanePlatform/D3DX9.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The render flags Apply hands to the textures: of them ApplyStage reads only the alpha flag,
// so a stage blends when its texture allows it and modulates the vertex colour.
constexpr u32 kApplyRenderFlags = 0x18C3F;
// Compiler messages are written: they point at a broken data file.
constexpr u8 kLogErrors = 1;
// Counts the closing zero, so at most 1023 bytes of a compiler message reach the log.
constexpr u32 kMessageSize = 1024;

// The layout of the screen objects: position, colour, one texture-coordinate pair.
const D3DVERTEXELEMENT9 kScreenDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// Takes the pointer by reference so that the caller's own variable becomes null; a second call on
// it then does nothing.
template <class T>
void ReleaseAndClear(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

C3DShaderDX90::C3DShaderDX90(CSharedInfos* sharedInfos, C3DEngineDX90* engine)
    : C3DShader(sharedInfos), m_pEngine(engine) {}

// Unapply has to come first: IsApplied compares table pointers, and once these are released and
// null it would answer false and leave the engine holding the old ones.
C3DShaderDX90::~C3DShaderDX90() {
  if (IsApplied()) Unapply();
  ReleaseHeldTextures();
  ReleaseDeviceObjects();
}

IDirect3DDevice9* C3DShaderDX90::Device() const { return Direct3DDevice(m_pSharedInfos); }

void C3DShaderDX90::ReleaseDeviceObjects() {
  ReleaseAndClear(m_pPixelShader);
  ReleaseAndClear(m_pVertexShader);
  ReleaseAndClear(m_pVertexConstants);
  ReleaseAndClear(m_pPixelConstants);
  ReleaseAndClear(m_pDeclaration);
}

void C3DShaderDX90::ReleaseHeldTextures() {
  for (IDirect3DBaseTexture9*& texture : m_apHeldTextures) ReleaseAndClear(texture);
}

// The null tests keep a shader without tables from matching an engine that has none set. One
// matching table is enough, since a failed vertex compile leaves the pixel table alone.
bool C3DShaderDX90::IsApplied() const {
  if (!m_pEngine) return false;
  return (m_pVertexConstants && m_pEngine->m_pVertexConstants == m_pVertexConstants) ||
         (m_pPixelConstants && m_pEngine->m_pPixelConstants == m_pPixelConstants);
}

i32 C3DShaderDX90::Create() { return ERR_OK; }

i32 C3DShaderDX90::Release() {
  // The engine must not keep tables that are about to go.
  if (IsApplied()) Unapply();
  // If the base class refuses, the device objects are kept, although the shader has already been
  // taken off the device.
  if (C3DShader::Release() < 0) return ERR_FAILED;
  ReleaseHeldTextures();
  ReleaseDeviceObjects();
  return ERR_OK;
}

// ---- Compiling -------------------------------------------------------------------------------

i32 C3DShaderDX90::Compile(const char* text, u32 size, const wchar* path) {
  // A non-null text is compiled from memory and path is ignored; a null text makes D3DX read the
  // file. The pixel stage runs first, and a failure in the vertex stage returns ERR_FAILED but
  // keeps the finished pixel part, which Apply can still use alone.
  IDirect3DDevice9* device = Device();
  if (!device) return ERR_FAILED;
  struct Stage {
    const char* entry;
    const char* profile;
    ID3DXConstantTable** table;
  };
  // The address of the table member also identifies the stage: the tests against
  // &m_pPixelConstants below choose between the pixel and the vertex calls.
  const Stage stages[2] = {{"ps_main", "ps_2_0", &m_pPixelConstants}, {"vs_main", "vs_2_0", &m_pVertexConstants}};
  for (const Stage& stage : stages) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT compiled =
        text ? D3DXCompileShader(text, size, nullptr, nullptr, stage.entry, stage.profile, 0, &code, &errors, stage.table)
             : D3DXCompileShaderFromFileW(path, nullptr, nullptr, stage.entry, stage.profile, 0, &code, &errors,
                                          stage.table);
    // D3DX can also return warnings for a compile that succeeded, so a filled buffer does not end
    // the stage; the value of compiled decides.
    if (errors) {
      // The compiler's text need not end with a zero.
      char message[kMessageSize] = {};
      const u32 length = std::min<u32>(errors->GetBufferSize(), kMessageSize - 1);
      if (errors->GetBufferPointer()) std::memcpy(message, errors->GetBufferPointer(), length);
      UtilsLog(m_pSharedInfos->m_szLogPath, kLogErrors, u"# C3DShaderDX90: %S failed (%s): %S\n", stage.entry,
               m_szName ? m_szName : u"", message);
      errors->Release();
    }
    // Starts as a failure, so that a compile without code reaches the clean-up below without a
    // device call.
    HRESULT made = E_FAIL;
    if (compiled >= 0 && code) {
      const DWORD* bytes = static_cast<const DWORD*>(code->GetBufferPointer());
      made = stage.table == &m_pPixelConstants ? device->CreatePixelShader(bytes, &m_pPixelShader)
                                               : device->CreateVertexShader(bytes, &m_pVertexShader);
    }
    // The byte code is needed for the creation call alone, so it is released before the result is
    // tested, on both paths.
    ReleaseAndClear(code);
    if (made < 0) {
      // Nothing half made: a part without its shader keeps no table either.
      ReleaseAndClear(*stage.table);
      // Cleared without a Release: here the creation call failed or was not made, so there is no
      // new object to give back.
      if (stage.table == &m_pPixelConstants) m_pPixelShader = nullptr;
      else m_pVertexShader = nullptr;
      return ERR_FAILED;
    }
    // Made once, with the pixel stage. A failure returns before the vertex stage, so
    // m_pVertexShader stays null and Apply does not set the missing declaration.
    if (stage.table == &m_pPixelConstants &&
        (device->CreateVertexDeclaration(kScreenDeclaration, &m_pDeclaration) < 0 || !m_pDeclaration)) {
      m_pDeclaration = nullptr;
      return ERR_FAILED;
    }
  }
  return ERR_OK;
}

// The old shader is released before the new text is checked, so a null or empty text still leaves
// the object without a shader.
i32 C3DShaderDX90::MakeShaderFromAddress(const char* text, u32 size, const wchar* name) {
  if (Release() < 0) return ERR_FAILED;
  C3DShader::MakeShaderFromAddress(text, size, name);
  if (!text || !size) return ERR_FAILED;
  return Compile(text, size, nullptr);
}

i32 C3DShaderDX90::LoadShaderFromPacker(ResPacker* packer) {
  if (Release() < 0) return ERR_FAILED;
  C3DShader::LoadShaderFromPacker(packer);
  // An empty entry is a short read.
  if (!packer || !packer->m_pFile || packer->m_nEntrySize == 0) return ERR_FAILED;
  // The extra byte holds the zero written after the text; Compile is still given the entry's size
  // without it.
  char* text = static_cast<char*>(UTILS_ALLOC(static_cast<size_t>(packer->m_nEntrySize) + 1));
  if (!text) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  i32 result = ERR_FAILED;
  // Asks for one item of the whole entry size, so fread returns 1 only for a complete read. There
  // is no seek here: reading starts where the file stands after the base class call.
  if (std::fread(text, packer->m_nEntrySize, 1, packer->m_pFile) == 1) {
    text[packer->m_nEntrySize] = 0;
    result = Compile(text, packer->m_nEntrySize, nullptr);
  }
  UTILS_FREE(text);
  return result;
}

i32 C3DShaderDX90::LoadShaderFromFile(const wchar* path) {
  if (Release() < 0) return ERR_FAILED;
  C3DShader::LoadShaderFromFile(path);
  if (!path) return ERR_FAILED;
  return Compile(nullptr, 0, path);
}

// ---- Use -------------------------------------------------------------------------------------

void C3DShaderDX90::CaptureScreen(C3DTexture* texture, u32 level) {
  // Without a compiled pixel shader there is no copy, and the texture keeps its earlier picture.
  if (m_pPixelShader && texture) texture->CopyFromScreen(0, 1, 0, static_cast<i32>(level));
}

void C3DShaderDX90::Apply(C3DTexture* texture0, C3DTexture* texture1, C3DTexture* texture2) {
  IDirect3DDevice9* device = Device();
  if (!device || !m_pEngine) return;
  if (m_pVertexShader) {
    m_pEngine->m_pVertexConstants = m_pVertexConstants;
    device->SetVertexDeclaration(m_pDeclaration);
    device->SetVertexShader(m_pVertexShader);
  }
  if (!m_pPixelShader) return;
  m_pEngine->m_pPixelConstants = m_pPixelConstants;
  // The order from stage 2 down to 0 matters: ApplyStage also writes blend states that hold for
  // the whole device, so the last call, for texture0, decides how the result is blended.
  if (texture2) texture2->ApplyStage(kApplyRenderFlags, 2);
  if (texture1) texture1->ApplyStage(kApplyRenderFlags, 1);
  if (texture0) texture0->ApplyStage(kApplyRenderFlags, 0);
  // The engine binds these again after every object's states; the reference GetTexture gives
  // is kept until Unapply, so a texture released meanwhile cannot leave it a dangling pointer.
  ReleaseHeldTextures();
  // Reads back four stages although at most three were set above, so stage 3 and a stage whose
  // texture argument was null pass on whatever was already bound. GetTexture adds a reference,
  // which m_apHeldTextures owns; the engine's copy of the pointer is borrowed.
  for (DWORD stage = 0; stage < 4; ++stage) {
    IDirect3DBaseTexture9* texture = nullptr;
    if (device->GetTexture(stage, &texture) < 0) texture = nullptr;
    m_apHeldTextures[stage] = texture;
    m_pEngine->m_apShaderTextures[stage] = texture;
  }
  device->SetPixelShader(m_pPixelShader);
}

// Does not ask whether this shader is the applied one, so Release and the destructor test
// IsApplied first, or they would switch off another shader. The engine's pointers are cleared
// before the references behind them are released.
void C3DShaderDX90::Unapply() {
  if (IDirect3DDevice9* device = Device()) {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
  }
  if (m_pEngine) {
    m_pEngine->m_pVertexConstants = nullptr;
    m_pEngine->m_pPixelConstants = nullptr;
    for (IDirect3DBaseTexture9*& texture : m_pEngine->m_apShaderTextures) texture = nullptr;
  }
  ReleaseHeldTextures();
}

// Reaches constants of the pixel part only. D3DX writes the value into the device's constant
// registers, where a later write to the same registers replaces it; a name missing from the table
// gives ERR_FAILED.
i32 C3DShaderDX90::SetFloat(const char* name, f32 value) {
  IDirect3DDevice9* device = Device();
  if (!m_pPixelShader || !m_pPixelConstants || !device || !name) return ERR_FAILED;
  return m_pPixelConstants->SetFloat(device, name, value) < 0 ? ERR_FAILED : ERR_OK;
}

i32 C3DShaderDX90::SetFloat2(const char* name, f32 x, f32 y) {
  IDirect3DDevice9* device = Device();
  if (!m_pPixelShader || !m_pPixelConstants || !device || !name) return ERR_FAILED;
  // The constant table has no setter for two floats, so the pair travels in a four-component
  // vector with z and w at zero.
  const D3DXVECTOR4 value = {x, y, 0.0f, 0.0f};
  return m_pPixelConstants->SetVector(device, name, &value) < 0 ? ERR_FAILED : ERR_OK;
}
