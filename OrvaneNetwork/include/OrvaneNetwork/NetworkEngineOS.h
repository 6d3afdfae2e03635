// CNetworkEngineOS: the network engine of the operating system ("OS", network id 1). Its HTTP
// clients are CNetworkClientHTTPOS; the TCP and UDP endpoints have no operations.
#pragma once

#include "OrvaneNetwork/NetworkEngine.h"

class CNetworkEngineOS : public CNetworkEngine {
 public:
  // Publishes m_nDevice in the world data's m_pNetworkDevice.
  explicit CNetworkEngineOS(CSharedInfos* sharedInfos);
  // Unpublishes it when it is still the world's.
  ~CNetworkEngineOS() override;

  // The base's, with any failure reported as ERR_FAILED.
  i32 Load(HWND__* window) override;
  i32 Release() override;

  CNetworkClientHTTP* CreateClientHTTP(NetworkCallback callback, uintptr_t user) override;
  CNetworkClientTCP* CreateClientTCP() override;
  CNetworkServerTCP* CreateServerTCP() override;
  CNetworkClientUDP* CreateClientUDP() override;
  CNetworkServerUDP* CreateServerUDP() override;
  i32 DestroyClientHTTP(CNetworkEndpoint* endpoint) override;
  i32 DestroyClientTCP(CNetworkEndpoint* endpoint) override;
  i32 DestroyServerTCP(CNetworkEndpoint* endpoint) override;
  i32 DestroyClientUDP(CNetworkEndpoint* endpoint) override;
  i32 DestroyServerUDP(CNetworkEndpoint* endpoint) override;

  u32 m_nDevice = 0;
};

// The module's create function for the registry: a new engine, or null.
CModuleObject* CreateModuleNetworkOS(CSharedInfos* sharedInfos);
