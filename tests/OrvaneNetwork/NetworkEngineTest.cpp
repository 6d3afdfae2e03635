/*
 * Checks how the network engine creates, tracks and destroys its clients and servers, and how the
 * module registry hands the engine out. Objects come from the engine's Create calls and sit in a
 * list for their kind until the matching Destroy call or Release removes them. The engine also
 * puts its device into the shared infos for as long as it lives. The last test goes the registry's
 * way: register, create, load, release, destroy, unregister.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Orvane3D/3DWorld.h"
#include "OrvaneNetwork/NetworkEngineOS.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

TEST(NetworkEngineTest, EachKindIsDestroyedOnlyThroughItsOwnList) {
  CNetworkEngineOS engine(nullptr);
  ASSERT_EQ(engine.Load(nullptr), 0);
  CNetworkClientHTTP* http = engine.CreateClientHTTP(nullptr, 7);
  CNetworkClientTCP* tcp = engine.CreateClientTCP();
  CNetworkServerTCP* tcpServer = engine.CreateServerTCP();
  CNetworkClientUDP* udp = engine.CreateClientUDP();
  CNetworkServerUDP* udpServer = engine.CreateServerUDP();
  ASSERT_TRUE(http && tcp && tcpServer && udp && udpServer);
  EXPECT_EQ(http->m_nUserValue, 7u);

  // A pointer of the wrong kind still gives 0, so the result does not tell whether anything was
  // deleted; the count of the HTTP list does.
  EXPECT_EQ(engine.DestroyClientTCP(http), 0);  // not a TCP client: left alive
  EXPECT_EQ(engine.m_listNertworkClientHTTP.GetCount(), 1u);
  EXPECT_EQ(engine.DestroyClientHTTP(http), 0);
  EXPECT_TRUE(engine.m_listNertworkClientHTTP.IsEmpty());
  EXPECT_EQ(engine.DestroyClientTCP(tcp), 0);
  EXPECT_EQ(engine.DestroyServerTCP(tcpServer), 0);
  EXPECT_EQ(engine.DestroyClientUDP(udp), 0);
  EXPECT_EQ(engine.DestroyServerUDP(udpServer), 0);
  // The five members share one signature, so a single loop can call them. Null gives ERR_FAILED,
  // unlike the wrong kind above.
  for (auto destroy :
       {&CNetworkEngine::DestroyClientHTTP, &CNetworkEngine::DestroyClientTCP, &CNetworkEngine::DestroyServerTCP,
        &CNetworkEngine::DestroyClientUDP, &CNetworkEngine::DestroyServerUDP}) {
    EXPECT_EQ((engine.*destroy)(nullptr), ERR_FAILED);
  }
  EXPECT_EQ(engine.Release(), 0);
}

TEST(NetworkEngineTest, ReleaseDeletesWhatIsLeftAndWritesNoLog) {
  auto shared = std::make_unique<CSharedInfos>();
  // The process id keeps test runs at the same time from sharing a log, and a leftover file is
  // removed first so that the final check speaks for this run alone.
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("seekwell_network_release_" + std::to_string(getpid()) + ".log");
  std::filesystem::remove(log);
  UtilsStrCopyW(shared->m_szLogPath, UtilsUtf8ToUtf16(log.string()).c_str());
  {
    // The inner block ends the engine before the shared infos it points to, and lets the test look
    // at them once the engine is gone.
    CNetworkEngineOS engine(shared.get());
    EXPECT_EQ(shared->m_pNetworkDevice, &engine.m_nDevice);
    engine.CreateClientHTTP(nullptr, 0);
    engine.CreateClientHTTP(nullptr, 0);
    engine.CreateServerUDP();
    EXPECT_EQ(engine.Release(), 0);
    EXPECT_TRUE(engine.m_listNertworkClientHTTP.IsEmpty());
    EXPECT_TRUE(engine.m_listNertworkServerUDP.IsEmpty());
  }
  // The pointer led to a member of the engine, so it would dangle if the engine left it set.
  EXPECT_EQ(shared->m_pNetworkDevice, nullptr);
  EXPECT_FALSE(std::filesystem::exists(log));
}

TEST(NetworkEngineTest, TheBaseMakesNothingAndTheRegistryMakesTheOsEngine) {
  CNetworkEngine base(nullptr);
  EXPECT_EQ(base.CreateClientHTTP(nullptr, 0), nullptr);
  EXPECT_EQ(base.CreateServerUDP(), nullptr);
  // This object lives on the stack and is in no list, so the base has to refuse it without
  // deleting it.
  CNetworkClientTCPOS stranger(nullptr);
  EXPECT_EQ(base.DestroyClientTCP(&stranger), ERR_FAILED);

  CWorld world;
  ASSERT_EQ(RegisterModuleNetworkOS(&world), 0);
  const ModuleEntry* entry = world.m_pSharedInfos->m_plistModules[MODULE_NETWORK][0];
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(UtilsStrEqualW(entry->pDescriptor->szShortName, u"OS"), 0);
  EXPECT_EQ(entry->pDescriptor->nId, 1u);
  CModuleObject* module = entry->pfnCreate(world.m_pSharedInfos);
  ASSERT_NE(dynamic_cast<CNetworkEngineOS*>(module), nullptr);
  EXPECT_EQ(module->Load(nullptr), 0);
  EXPECT_EQ(module->Release(), 0);
  // The module goes back through the entry that created it, and the registry is cleared last
  // because the entry belongs to it.
  entry->pfnDestroy(module);
  UnregisterModules(world.m_pSharedInfos);
}

}  // namespace
