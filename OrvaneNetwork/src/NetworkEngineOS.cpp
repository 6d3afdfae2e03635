/*
 * Builds the HTTP, TCP and UDP endpoints of the network engine and keeps each kind in its own
 * list. The five create methods share NewEndpoint, so a caller gets either a created and listed
 * endpoint or null; each destroy method hands the matching list to DestroyEndpoint. The
 * constructor publishes the address of the engine's device field in the shared infos, and the
 * destructor withdraws it.
 */
#include "OrvaneNetwork/NetworkEngineOS.h"

#include <new>
#include <type_traits>

#include "OrvaneNetwork/NetworkClientHTTPOS.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// A new endpoint of class T, created and listed; null when any step fails. An endpoint that
// never reached the list is released and deleted here, as no destroy operation would find it.
template <class T>
T* NewEndpoint(CSharedInfos* sharedInfos, CFIFOList& list, NetworkCallback callback = nullptr, uintptr_t user = 0) {
  T* endpoint = new (std::nothrow) T(sharedInfos);
  if (!endpoint) return nullptr;
  if (endpoint->Create() < 0) {
    endpoint->Release();
    delete endpoint;
    return nullptr;
  }
  // Decided at compile time: for the TCP and UDP types this block is discarded, so they need no
  // callback fields, and their creators leave both arguments at the defaults.
  if constexpr (std::is_base_of_v<CNetworkClientHTTP, T>) {
    endpoint->m_pfnCallback = callback;
    endpoint->m_nUserValue = user;
  }
  if (list.AddTail(endpoint, true) < 0) {
    endpoint->Release();
    delete endpoint;
    return nullptr;
  }
  return endpoint;
}

}  // namespace

CModuleObject* CreateModuleNetworkOS(CSharedInfos* sharedInfos) {
  return new (std::nothrow) CNetworkEngineOS(sharedInfos);
}

CNetworkEngineOS::CNetworkEngineOS(CSharedInfos* sharedInfos) : CNetworkEngine(sharedInfos) {
  // The shared infos hold a pointer into this object, not a copy, so it must not outlive the
  // engine.
  if (m_pSharedInfos) m_pSharedInfos->m_pNetworkDevice = &m_nDevice;
}

CNetworkEngineOS::~CNetworkEngineOS() {
  // Cleared only while it still points here; if another engine has since published its own device,
  // that pointer stays.
  if (m_pSharedInfos && m_pSharedInfos->m_pNetworkDevice == &m_nDevice) m_pSharedInfos->m_pNetworkDevice = nullptr;
}

// Any negative base result, whatever its code, becomes ERR_FAILED, and zero or positive becomes
// ERR_OK.
i32 CNetworkEngineOS::Load(HWND__* window) { return CNetworkEngine::Load(window) < 0 ? ERR_FAILED : ERR_OK; }

i32 CNetworkEngineOS::Release() { return CNetworkEngine::Release() < 0 ? ERR_FAILED : ERR_OK; }

CNetworkClientHTTP* CNetworkEngineOS::CreateClientHTTP(NetworkCallback callback, uintptr_t user) {
  return NewEndpoint<CNetworkClientHTTPOS>(m_pSharedInfos, m_listNertworkClientHTTP, callback, user);
}
CNetworkClientTCP* CNetworkEngineOS::CreateClientTCP() {
  return NewEndpoint<CNetworkClientTCPOS>(m_pSharedInfos, m_listNertworkClientTCP);
}
CNetworkServerTCP* CNetworkEngineOS::CreateServerTCP() {
  return NewEndpoint<CNetworkServerTCPOS>(m_pSharedInfos, m_listNertworkServerTCP);
}
CNetworkClientUDP* CNetworkEngineOS::CreateClientUDP() {
  return NewEndpoint<CNetworkClientUDPOS>(m_pSharedInfos, m_listNertworkClientUDP);
}
CNetworkServerUDP* CNetworkEngineOS::CreateServerUDP() {
  return NewEndpoint<CNetworkServerUDPOS>(m_pSharedInfos, m_listNertworkServerUDP);
}

// Each destroy must name the list its create method filled.
i32 CNetworkEngineOS::DestroyClientHTTP(CNetworkEndpoint* e) { return DestroyEndpoint(m_listNertworkClientHTTP, e); }
i32 CNetworkEngineOS::DestroyClientTCP(CNetworkEndpoint* e) { return DestroyEndpoint(m_listNertworkClientTCP, e); }
i32 CNetworkEngineOS::DestroyServerTCP(CNetworkEndpoint* e) { return DestroyEndpoint(m_listNertworkServerTCP, e); }
i32 CNetworkEngineOS::DestroyClientUDP(CNetworkEndpoint* e) { return DestroyEndpoint(m_listNertworkClientUDP, e); }
i32 CNetworkEngineOS::DestroyServerUDP(CNetworkEndpoint* e) { return DestroyEndpoint(m_listNertworkServerUDP, e); }
