// Reference counting shared by the device layer's objects.
//
// An object has public references (AddRef/Release, the count the caller sees) and internal
// bindings: the device state and state blocks bind what they point at, so a texture released
// by its owner while still set on a stage stays alive (unreferenced) until it is unbound.
// An object goes when both counts are 0.
//
// A device child (resource, state block, shader, declaration) holds a public reference on its
// device while it has public references itself; so the device outlives every child the caller
// still holds, and Release on the device answers how many such references are left.
#pragma once

#include "OrvanePlatform/D3D9.h"

template <class Interface>
class D3D9Object : public Interface {
 public:
  HRESULT QueryInterface(const GUID&, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override {
    if (m_refs++ == 0) OnReferencedAgain();
    return m_refs;
  }
  ULONG Release() override {
    if (m_refs == 0) return 0;  // a release too many: nothing left to drop
    if (--m_refs > 0) return m_refs;
    if (m_bindings == 0) {
      delete this;
      return 0;
    }
    OnUnreferenced();  // may end with this object gone (the device going takes its bindings)
    return 0;
  }
  void Bind() { ++m_bindings; }
  void Unbind() {
    if (m_bindings > 0 && --m_bindings == 0 && m_refs == 0) delete this;
  }
  ULONG References() const { return m_refs; }

 protected:
  D3D9Object() = default;
  ~D3D9Object() override = default;
  // The public count fell to 0 while bindings remain.
  virtual void OnUnreferenced() {}
  // The public count rose from 0 (a getter handed out a bound object).
  virtual void OnReferencedAgain() {}

 private:
  ULONG m_refs = 1;
  ULONG m_bindings = 0;
};

class D3D9Device;

template <class Interface>
class D3D9Child : public D3D9Object<Interface> {
 public:
  HRESULT GetDevice(IDirect3DDevice9** device) override;

 protected:
  explicit D3D9Child(D3D9Device* device);
  ~D3D9Child() override;
  void OnUnreferenced() override;
  void OnReferencedAgain() override;

  D3D9Device* m_device;

 private:
  bool m_holdsDevice = true;
};
