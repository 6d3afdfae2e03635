// The Direct3D object: device creation on a back end, and the process-wide test hooks that
// steer it.
#include <cstdio>
#include <utility>

#include "D3D9Device.h"

namespace {

// Creates Direct3D devices: checks the request, starts a back end, and hands it to a new
// D3D9Device with the parameters and caps that came of it. One static TestHooks object is read
// along the way and can force failures, swap the back end or replace the caps, so a hook has to be
// set before the call it should steer. CreateDevice also logs its outcomes there as text lines,
// for tests to read back.
struct CooperationHook {
  D3DDEVTYPE type;
  DWORD behaviour;
  HRESULT code;
  UINT calls;
};

struct TestHooks {
  bool recording = false;
  bool failDirect3D = false;
  std::vector<std::pair<D3DDEVTYPE, DWORD>> failedDevices;
  std::vector<CooperationHook> cooperation;
  bool capsOverridden = false;
  D3DCAPS9 caps = {};
  std::vector<std::string> creations;
};

// Built on first use, so the hooks can be reached even from another file's static initialisers.
TestHooks& Hooks() {
  static TestHooks hooks;
  return hooks;
}

// Adds a line such as "CreateDevice 1 0x40 ok" for a hardware device with hardware vertex
// processing.
void RecordCreation(D3DDEVTYPE type, DWORD behaviour, bool ok) {
  char line[64];
  snprintf(line, sizeof line, "CreateDevice %u 0x%X %s", type, behaviour, ok ? "ok" : "failed");
  Hooks().creations.emplace_back(line);
}

}  // namespace

IDirect3D9* Direct3DCreate9(UINT) {
  if (Hooks().failDirect3D) return nullptr;
  return new D3D9Direct3D();
}

HRESULT D3D9Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (adapter != 0 || !caps || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  // The sources are tried in order: the override, the newest live device, then a temporary
  // recording back end.
  if (Hooks().capsOverridden) {
    *caps = Hooks().caps;
  } else if (!D3D9LiveDevices().empty()) {
    D3D9LiveDevices().back()->GetDeviceCaps(caps);
  } else if (Hooks().recording) {
    D3D9CreateRecordingBackEnd()->GetCaps(caps);
  } else {
    return D3DERR_NOTAVAILABLE;  // the OpenGL back end knows its caps once it has a context
  }
  caps->DeviceType = type;
  return D3D_OK;
}

HRESULT D3D9Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                  D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one processing flag must be set. Clearing the lowest bit of 0x40 leaves 0, which
  // passes; software and hardware together are 0x60, which leaves 0x40 and is refused.
  bool oneProcessing = processing != 0 && (processing & (processing - 1)) == 0;
  if (adapter != 0 || !parameters || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) || !oneProcessing) {
    RecordCreation(type, behaviour, false);
    return D3DERR_INVALIDCALL;
  }
  TestHooks& hooks = Hooks();
  for (const auto& failed : hooks.failedDevices) {
    // The whole flag word must match, so an entry for 0x40 does not fail a request for 0x50.
    if (failed.first == type && failed.second == behaviour) {
      RecordCreation(type, behaviour, false);
      return D3DERR_NOTAVAILABLE;
    }
  }
  std::unique_ptr<D3D9BackEnd> backEnd = hooks.recording ? D3D9CreateRecordingBackEnd() : D3D9CreateGlBackEnd();
  // Start works on a copy, so the caller's parameters change only when creation gets past it.
  D3DPRESENT_PARAMETERS wanted = *parameters;
  if (!backEnd || backEnd->Start(focusWindow, &wanted) < 0) {
    RecordCreation(type, behaviour, false);
    return D3DERR_NOTAVAILABLE;
  }
  D3DCAPS9 caps = {};
  if (hooks.capsOverridden) {
    caps = hooks.caps;
  } else {
    backEnd->GetCaps(&caps);
  }
  caps.DeviceType = type;
  *parameters = wanted;
  auto* made = new D3D9Device(this, std::move(backEnd), wanted, caps);
  for (const CooperationHook& hook : hooks.cooperation) {
    // Applied before the caller sees the device. The entries are not used up, so later devices
    // that match get them too.
    if (hook.type == type && hook.behaviour == behaviour) made->ForceLost(hook.code, hook.calls);
  }
  RecordCreation(type, behaviour, true);
  *device = made;
  return D3D_OK;
}

// ---- Process-wide test hooks ------------------------------------------------------------

void D3D9UseRecordingBackEnd(bool recording) { Hooks().recording = recording; }

void D3D9FailCreateDirect3D(bool fail) { Hooks().failDirect3D = fail; }

void D3D9FailCreateDevice(D3DDEVTYPE type, DWORD behaviour) { Hooks().failedDevices.emplace_back(type, behaviour); }

void D3D9FailNewDeviceCooperation(D3DDEVTYPE type, DWORD behaviour, HRESULT code, UINT calls) {
  Hooks().cooperation.push_back({type, behaviour, code, calls});
}

void D3D9SetCapsOverride(const D3DCAPS9* caps) {
  // Null switches the override off; the caps stored earlier stay but are no longer read.
  Hooks().capsOverridden = caps != nullptr;
  if (caps) Hooks().caps = *caps;
}

// The reference is to the live list, which grows with later creations and is emptied by
// D3D9ResetTestHooks.
const std::vector<std::string>& D3D9RecordedCreations() { return Hooks().creations; }

UINT D3D9LiveDeviceCount() { return static_cast<UINT>(D3D9LiveDevices().size()); }

void D3D9ResetTestHooks() { Hooks() = TestHooks{}; }
