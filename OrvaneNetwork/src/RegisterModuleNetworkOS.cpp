/*
 * Registers CreateModuleNetworkOS as the factory of the NETWORK_OS back end; world must not be
 * null.
 */
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"

#include "Orvane3D/3DWorld.h"
#include "OrvaneNetwork/NetworkEngineOS.h"

i32 RegisterModuleNetworkOS(CWorld* world) {
  return RegisterBackEnd(MODULE_NETWORK, world->m_pSharedInfos, &g_aNetworkDescriptors[NETWORK_OS], CreateModuleNetworkOS);
}
