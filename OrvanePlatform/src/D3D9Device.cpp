// The device's life: creation, the lost-device protocol, Reset, scenes, Clear and Present,
// gamma, the render target, and the call log of recording devices.
#include "D3D9Device.h"

#include <algorithm>
#include <cstdio>

// Keeps a device's state and bindings and passes checked work on to its back end. Construction
// adds the device to the shared list of live devices and destruction takes it out. The forced
// answers, the pending-reset flag and the scene flag decide what TestCooperativeLevel, Present and
// the scene calls return, and a successful Reset clears the last two, drops the bindings and
// rebuilds the default state. While logging is on, many calls add a text line before their
// arguments are checked, so refused calls show up too. The free functions at the end let tests
// steer and read one device.
std::vector<D3D9Device*>& D3D9LiveDevices() {
  static std::vector<D3D9Device*> devices;
  return devices;
}

// Takes over the back end and holds a reference on direct3D until the destructor's end. The
// parameters must already carry the real back buffer size, because the default state is built from
// them.
D3D9Device::D3D9Device(D3D9Direct3D* direct3D, std::unique_ptr<D3D9BackEnd> backEnd,
                       const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS9& caps)
    : m_direct3D(direct3D), m_backEnd(std::move(backEnd)), m_parameters(parameters), m_caps(caps) {
  m_direct3D->AddRef();
  m_logging = m_backEnd->Records();
  D3D9DefaultState(&m_state, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                   m_parameters.EnableAutoDepthStencil != 0);
  // Identity ramp: multiplying by 257 spreads 0..255 over the full 16 bits, so 128 gives 32896 and
  // 255 gives 65535.
  for (int i = 0; i < 256; ++i) {
    m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = static_cast<WORD>(i * 257);
  }
  D3D9LiveDevices().push_back(this);
}

// The order matters: calls held by an unfinished recording are unbound first, then the device's
// own bindings, and only then does the back end go, so it still exists while objects are being let
// go. The Direct3D reference is released last.
D3D9Device::~D3D9Device() {
  auto& live = D3D9LiveDevices();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (m_recording) {
    for (RecordedCall& recorded : m_recording->calls) {
      if (recorded.unbind) recorded.unbind();
    }
    m_recording.reset();
  }
  UnbindAll();
  m_backEnd.reset();
  m_direct3D->Release();
}

// A line longer than 511 characters is cut, since vsnprintf keeps room for the ending zero.
void D3D9Device::Log(const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  m_log.emplace_back(line);
}

// One counter serves every prefix, so a number is not repeated within a device even between
// different kinds of object.
std::string D3D9Device::NextObjectName(const char* prefix) { return prefix + std::to_string(m_nextName++); }

// Forced answers come before the real state and each call uses one up: with m_forcedCalls at 2,
// two calls return m_forcedCode and the third reports whether a Reset is due. Present draws on the
// same count.
HRESULT D3D9Device::CooperativeResult() {
  if (m_forcedCalls > 0) {
    --m_forcedCalls;
    return m_forcedCode;
  }
  return m_needsReset ? D3D9_DEVICENOTRESET : D3D_OK;
}

HRESULT D3D9Device::TestCooperativeLevel() {
  if (m_logging) Log("TestCooperativeLevel");
  return CooperativeResult();
}

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = m_caps;
  return D3D_OK;
}

HRESULT D3D9Device::GetDirect3D(IDirect3D9** direct3D) {
  if (!direct3D) return D3DERR_INVALIDCALL;
  m_direct3D->AddRef();
  *direct3D = m_direct3D;
  return D3D_OK;
}

// Each member is emptied before its object is told to unbind, so the device no longer points at an
// object that may go away. Running it twice is harmless, as the second pass finds only nulls. The
// raw pointers in m_state mirror these members and must be cleared with them.
void D3D9Device::UnbindAll() {
  for (DWORD stage = 0; stage < D3D9_STAGE_COUNT; ++stage) {
    if (auto* texture = std::exchange(m_textures[stage], nullptr)) texture->Unbind();
    m_state.textures[stage] = nullptr;
  }
  if (auto* stream = std::exchange(m_stream, nullptr)) stream->Unbind();
  if (auto* indices = std::exchange(m_indices, nullptr)) indices->Unbind();
  if (auto* declaration = std::exchange(m_declaration, nullptr)) declaration->Unbind();
  if (auto* shader = std::exchange(m_vertexShader, nullptr)) shader->Unbind();
  if (auto* shader = std::exchange(m_pixelShader, nullptr)) shader->Unbind();
  m_streamOffset = m_streamStride = 0;
  m_state.declaration = nullptr;
  m_state.vertexShader = m_state.pixelShader = nullptr;
  m_layoutValid = false;
}

HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters || Recording()) return D3DERR_INVALIDCALL;
  if (m_logging) Log("Reset %u %u %u", parameters->BackBufferWidth, parameters->BackBufferHeight,
                     parameters->PresentationInterval);
  // A forced failure returns before the back end is touched, and the device then needs a
  // successful Reset.
  if (m_failResets > 0) {
    --m_failResets;
    m_needsReset = true;
    return D3D9_DEVICELOST;
  }
  // The back end fills in zero sizes, so it works on a copy: the caller's parameters and
  // m_parameters change only on success.
  D3DPRESENT_PARAMETERS wanted = *parameters;
  HRESULT result = m_backEnd->Reset(&wanted);
  if (result < 0) {
    m_needsReset = true;
    return result;
  }
  *parameters = wanted;
  m_parameters = wanted;
  m_needsReset = false;
  // A scene left open ends here without EndScene; calling EndScene afterwards is refused.
  m_inScene = false;
  UnbindAll();
  D3D9DefaultState(&m_state, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                   m_parameters.EnableAutoDepthStencil != 0);
  return D3D_OK;
}

D3DVIEWPORT9 D3D9Device::FullViewport() const {
  return {0, 0, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 0.0f, 1.0f};
}

HRESULT D3D9Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if (m_logging) Log("Clear %u 0x%X 0x%08X %g %u", count, flags, color, z, stencil);
  constexpr DWORD kAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  // The depth test is written as a negation so that NaN is refused too. It applies even when the
  // depth buffer is not among the flags.
  if (flags == 0 || (flags & ~kAll) || (count > 0 && !rects) || !(z >= 0.0f && z <= 1.0f)) {
    return D3DERR_INVALIDCALL;
  }
  // The cleared area: the viewport, the scissor rectangle when scissor test is on, and each
  // rectangle given.
  const D3DVIEWPORT9& viewport = m_state.viewport;
  LONG left = static_cast<LONG>(viewport.X), top = static_cast<LONG>(viewport.Y);
  LONG right = static_cast<LONG>(viewport.X + viewport.Width);
  LONG bottom = static_cast<LONG>(viewport.Y + viewport.Height);
  // For example, a viewport spanning x 0..800 with a scissor of 100..900 leaves 100..800.
  if (m_state.renderStates[D3DRS_SCISSORTESTENABLE]) {
    left = std::max(left, m_state.scissor.left);
    top = std::max(top, m_state.scissor.top);
    right = std::min(right, m_state.scissor.right);
    bottom = std::min(bottom, m_state.scissor.bottom);
  }
  auto empty = [](const D3DRECT& r) { return r.x1 >= r.x2 || r.y1 >= r.y2; };
  if (count == 0) {
    // The whole-target clear of every frame goes without an allocation.
    D3DRECT area = {left, top, right, bottom};
    if (empty(area)) return D3D_OK;
    return m_backEnd->Clear(m_state, 1, &area, flags, color, z, stencil);
  }
  std::vector<D3DRECT> areas;
  for (DWORD i = 0; i < count; ++i) {
    D3DRECT area = {std::max(left, rects[i].x1), std::max(top, rects[i].y1), std::min(right, rects[i].x2),
                    std::min(bottom, rects[i].y2)};
    // Rectangles that end up empty are dropped, because the back end expects at least one; if none
    // is left the clear succeeds without doing anything.
    if (!empty(area)) areas.push_back(area);
  }
  if (areas.empty()) return D3D_OK;
  return m_backEnd->Clear(m_state, static_cast<DWORD>(areas.size()), areas.data(), flags, color, z, stencil);
}

HRESULT D3D9Device::BeginScene() {
  if (m_logging) Log("BeginScene");
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  m_backEnd->BeginScene();
  return D3D_OK;
}

HRESULT D3D9Device::EndScene() {
  if (m_logging) Log("EndScene");
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  m_backEnd->EndScene();
  return D3D_OK;
}

HRESULT D3D9Device::Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) {
  if (m_logging) Log("Present");
  if (source || dest || window || dirty) return D3DERR_INVALIDCALL;
  // A forced code is answered as it is; a device waiting for its Reset is lost.
  if (m_forcedCalls > 0) {
    HRESULT forced = CooperativeResult();
    // A forced code that is not a failure uses up its call and falls through to the real checks.
    if (forced < 0) return forced;
  }
  if (m_needsReset) return D3D9_DEVICELOST;
  return m_backEnd->Present();
}

void D3D9Device::SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) {
  if (m_logging) Log("SetGammaRamp %u %u", swapChain, flags);
  if (swapChain != 0 || !ramp) return;
  m_gamma = *ramp;
  m_backEnd->SetGammaRamp(m_gamma);
}

void D3D9Device::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) {
  if (swapChain == 0 && ramp) *ramp = m_gamma;
}

HRESULT D3D9Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0) return D3DERR_NOTFOUND;
  *surface = new D3D9Surface(this, nullptr);
  return D3D_OK;
}

// Constants are kept per stage and found by name, so a second write replaces the value and keeps
// its place in the order. The version rises even when the same value is written again.
void D3D9Device::SetShaderConstant(D3D9ShaderStage stage, const char* setter, const std::string& name,
                                   D3D9ConstantKind kind, const float* values, UINT count) {
  count = std::min<UINT>(count, 16);
  if (m_logging) {
    std::string line = std::string(setter) + (stage == D3D9ShaderStage::Vertex ? " VS " : " PS ") + name;
    for (UINT i = 0; i < count; ++i) {
      char number[32];
      snprintf(number, sizeof number, " %g", values[i]);
      line += number;
    }
    m_log.push_back(std::move(line));
  }
  D3D9ConstantStore& store = m_state.constants[static_cast<int>(stage)];
  auto found = std::find_if(store.constants.begin(), store.constants.end(),
                            [&](const D3D9Constant& c) { return c.name == name; });
  if (found == store.constants.end()) {
    store.constants.emplace_back();
    // Adding an element may move the vector's storage, so the iterator is taken afresh.
    found = store.constants.end() - 1;
    found->name = name;
  }
  found->kind = kind;
  found->count = count;
  // Clears what a longer earlier write left: after 16 floats, writing 4 leaves entries 4 to 15 at
  // zero.
  std::fill(std::begin(found->values), std::end(found->values), 0.0f);
  std::copy(values, values + count, found->values);
  ++store.version;
}

// ---- Test hooks on one device ----------------------------------------------------------

namespace {
// The cast is unchecked: the pointer must come from this layer's own device class.
D3D9Device* AsDevice(IDirect3DDevice9* device) { return static_cast<D3D9Device*>(device); }
}  // namespace

void D3D9ForceDeviceLost(IDirect3DDevice9* device, HRESULT code, UINT calls) {
  if (device) AsDevice(device)->ForceLost(code, calls);
}

void D3D9FailReset(IDirect3DDevice9* device, UINT times) {
  if (device) AsDevice(device)->FailResets(times);
}

// The result refers to the device's own log, so it changes with later calls and must not be used
// after the device is gone; copy it to keep it.
const std::vector<std::string>& D3D9RecordedCalls(IDirect3DDevice9* device) {
  static const std::vector<std::string> none;
  return device ? AsDevice(device)->LogLines() : none;
}

void D3D9ClearRecordedCalls(IDirect3DDevice9* device) {
  if (device) AsDevice(device)->LogLines().clear();
}

void D3D9SetCallRecording(IDirect3DDevice9* device, bool on) {
  if (device) AsDevice(device)->SetLogging(on);
}

HRESULT D3D9ReadBackBuffer(IDirect3DDevice9* device, std::vector<uint32_t>* pixels, UINT* width, UINT* height) {
  if (!device || !pixels || !width || !height) return D3DERR_INVALIDCALL;
  return AsDevice(device)->BackEnd().ReadBackBuffer(pixels, width, height);
}
