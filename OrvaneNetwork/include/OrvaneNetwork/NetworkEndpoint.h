// CNetworkEndpoint: what every endpoint of the network engine offers, so that the engine can
// list, release and delete endpoints of any kind alike. Endpoints are made and destroyed only
// through the engine.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class CNetworkEndpoint : public CRootObject {
 public:
  explicit CNetworkEndpoint(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

  // Called by the engine after construction; a negative result drops the endpoint. 0.
  virtual i32 Create() { return 0; }
  // Called by the engine before deletion. 0.
  virtual i32 Release() { return 0; }

  CSharedInfos* m_pSharedInfos;
};
