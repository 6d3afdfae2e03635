// CNetworkEngine: the network module (MODULE_NETWORK). It owns five lists of endpoints, one
// per kind, and creates and destroys each kind. The base creates nothing; CNetworkEngineOS
// makes the operating system's endpoints.
#pragma once

#include "OrvaneNetwork/NetworkClientHTTP.h"
#include "OrvaneNetwork/NetworkEndpoints.h"
#include "OrvaneUtils/FIFOList.h"
#include "OrvaneUtils/RegisterModules.h"

class CNetworkEngine : public CModuleObject {
 public:
  explicit CNetworkEngine(CSharedInfos* sharedInfos) : CModuleObject(sharedInfos) {}

  // 0.
  i32 Load(HWND__* window) override;
  // Releases and deletes every endpoint still listed, list by list (HTTP client, TCP client,
  // TCP server, UDP client, UDP server; each leak line issued with the log switch off). 0.
  i32 Release() override;

  // Factories: a new endpoint, listed; null when it cannot be made. The base makes none.
  // callback (may be null: the request runs and nothing is called) and user are fixed for the
  // endpoint's life.
  virtual CNetworkClientHTTP* CreateClientHTTP(NetworkCallback callback, uintptr_t user);
  virtual CNetworkClientTCP* CreateClientTCP();
  virtual CNetworkServerTCP* CreateServerTCP();
  virtual CNetworkClientUDP* CreateClientUDP();
  virtual CNetworkServerUDP* CreateServerUDP();
  // Destroys an endpoint of the kind: ERR_FAILED for null; 0 and nothing else for an endpoint
  // the kind's list does not hold; otherwise it leaves the list, is released and deleted, and
  // the result is that of its Release. The base: ERR_FAILED.
  virtual i32 DestroyClientHTTP(CNetworkEndpoint* endpoint);
  virtual i32 DestroyClientTCP(CNetworkEndpoint* endpoint);
  virtual i32 DestroyServerTCP(CNetworkEndpoint* endpoint);
  virtual i32 DestroyClientUDP(CNetworkEndpoint* endpoint);
  virtual i32 DestroyServerUDP(CNetworkEndpoint* endpoint);

  CFIFOList m_listNertworkClientHTTP;
  CFIFOList m_listNertworkClientTCP;
  CFIFOList m_listNertworkServerTCP;
  CFIFOList m_listNertworkClientUDP;
  CFIFOList m_listNertworkServerUDP;

 protected:
  // The destroy operations of the back ends, on one list.
  static i32 DestroyEndpoint(CFIFOList& list, CNetworkEndpoint* endpoint);
};
