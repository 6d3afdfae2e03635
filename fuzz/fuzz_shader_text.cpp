// Fuzz target: any bytes as a shader text of the device layer's dialect, compiled for both
// stages; every uniform the compiler found is written through the constant tables of a
// recording device, and the stages become the device's shaders for one draw.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "OrvanePlatform/D3DX9.h"

namespace {

// Each input is split into words, then compiled once as a vertex shader and once as a pixel
// shader, and a stage that compiles has constants set under those words. Shaders the device
// accepts stay bound until the single triangle is drawn, then both slots are cleared. The device
// is shared by all inputs, so that clearing keeps one input's shaders out of the next.
constexpr size_t kMaxText = 1u << 16;

IDirect3DDevice9* Device() {
  // Built on the first call only; the recording back end is chosen before the Direct3D object is
  // created.
  static IDirect3DDevice9* device = [] {
    D3D9UseRecordingBackEnd(true);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    IDirect3DDevice9* made = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                  &made) < 0) {
      __builtin_trap();
    }
    D3D9SetCallRecording(made, false);
    return made;
  }();
  return device;
}

void Stage(IDirect3DDevice9* device, const std::string& text, const char* entry, const char* profile,
           const std::string& names, bool vertex) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* table = nullptr;
  HRESULT result = D3DXCompileShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, entry, profile,
                                     0, &code, &errors, &table);
  // Released before the result is tested, so a failed compile does not leak its messages.
  if (errors) errors->Release();
  if (result < 0) return;
  // Names to try: identifiers of the text, a few of them.
  size_t tried = 0;
  // Only the first sixteen words are tried, and keywords and repeats count towards them.
  for (size_t at = 0; at < names.size() && tried < 16; ++tried) {
    size_t end = names.find(' ', at);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(at, end - at);
    const D3DXMATRIX matrix = {};
    const D3DXVECTOR4 vector = {1, 2, 3, 4};
    // The type behind a name is unknown here, so each name goes through all three setters and
    // their results are ignored.
    table->SetMatrix(device, name.c_str(), &matrix);
    table->SetVector(device, name.c_str(), &vector);
    table->SetBool(device, name.c_str(), TRUE);
    at = end + 1;
  }
  const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
  if (vertex) {
    IDirect3DVertexShader9* shader = nullptr;
    if (device->CreateVertexShader(words, &shader) == D3D_OK) {
      device->SetVertexShader(shader);
      // The device holds its own reference to a bound shader, so the local one can go.
      shader->Release();
    }
  } else {
    IDirect3DPixelShader9* shader = nullptr;
    if (device->CreatePixelShader(words, &shader) == D3D_OK) {
      device->SetPixelShader(shader);
      shader->Release();
    }
  }
  code->Release();
  table->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  // The identifiers of the text, as candidate constant names.
  std::string names;
  // Every word is followed by one space, which Stage relies on to step through them: "float4 c0;"
  // gives "float4 c0 ". A leading digit is skipped, so "2ab" gives "ab".
  for (size_t i = 0; i < text.size();) {
    // The character functions are undefined for negative values, hence the unsigned byte.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isalpha(c) || c == '_') {
      size_t start = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      names += text.substr(start, i - start) + ' ';
    } else {
      ++i;
    }
  }
  IDirect3DDevice9* device = Device();
  Stage(device, text, "vs_main", "vs_2_0", names, true);
  Stage(device, text, "ps_main", "ps_2_0", names, false);
  const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  device->SetFVF(D3DFVF_XYZ);
  device->BeginScene();
  // The stride of 12 bytes is three floats, so the nine floats make three vertices.
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12);
  device->EndScene();
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  return 0;
}
