/*
 * Supplies the network engine's common part: cleanup of the five endpoint lists, one shared
 * destroy routine, and factories that make nothing. Derived engines override the factories and can
 * pass their lists to DestroyEndpoint. Endpoints still listed when Release runs are released and
 * deleted there, so pointers to them must not be used afterwards.
 */
#include "OrvaneNetwork/NetworkEngine.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"

namespace {
constexpr u8 kLog = 0;  // the engine's lines are issued with the log switch off
}

i32 CNetworkEngine::Load(HWND__*) { return ERR_OK; }

i32 CNetworkEngine::Release() {
  // Holds a reference, so the loop below empties the engine's own lists and not copies.
  struct ListLeak {
    CFIFOList& list;
    const wchar* line;
  };
  const ListLeak lists[] = {
      {m_listNertworkClientHTTP, u"# CNetworkEngine::m_listNertworkClientHTTP detected memory leaks !\n"},
      {m_listNertworkClientTCP, u"# CNetworkEngine::m_listNertworkClientTCP detected memory leaks !\n"},
      {m_listNertworkServerTCP, u"# CNetworkEngine::m_listNertworkServerTCP detected memory leaks !\n"},
      {m_listNertworkClientUDP, u"# CNetworkEngine::m_listNertworkClientUDP detected memory leaks !\n"},
      {m_listNertworkServerUDP, u"# CNetworkEngine::m_listNertworkServerUDP detected memory leaks !\n"},
  };
  for (const ListLeak& entry : lists) {
    auto* endpoint = static_cast<CNetworkEndpoint*>(entry.list.GetFirst());
    while (endpoint) {
      endpoint->Release();
      delete endpoint;
      // The loop counts on GetFirst making the first entry current and on RemoveCurrent dropping
      // it and returning the next. The endpoint is already deleted at this point, so the list must
      // not touch the object itself.
      endpoint = static_cast<CNetworkEndpoint*>(entry.list.RemoveCurrent());
    }
    // The loop ends when no next entry comes back, so the line is issued only if the list still
    // holds something.
    if (entry.list.GetFirst()) UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, kLog, entry.line);
  }
  return ERR_OK;
}

CNetworkClientHTTP* CNetworkEngine::CreateClientHTTP(NetworkCallback, uintptr_t) { return nullptr; }
CNetworkClientTCP* CNetworkEngine::CreateClientTCP() { return nullptr; }
CNetworkServerTCP* CNetworkEngine::CreateServerTCP() { return nullptr; }
CNetworkClientUDP* CNetworkEngine::CreateClientUDP() { return nullptr; }
CNetworkServerUDP* CNetworkEngine::CreateServerUDP() { return nullptr; }
i32 CNetworkEngine::DestroyClientHTTP(CNetworkEndpoint*) { return ERR_FAILED; }
i32 CNetworkEngine::DestroyClientTCP(CNetworkEndpoint*) { return ERR_FAILED; }
i32 CNetworkEngine::DestroyServerTCP(CNetworkEndpoint*) { return ERR_FAILED; }
i32 CNetworkEngine::DestroyClientUDP(CNetworkEndpoint*) { return ERR_FAILED; }
i32 CNetworkEngine::DestroyServerUDP(CNetworkEndpoint*) { return ERR_FAILED; }

i32 CNetworkEngine::DestroyEndpoint(CFIFOList& list, CNetworkEndpoint* endpoint) {
  if (!endpoint) return ERR_FAILED;
  // An endpoint of another list (or of none) is not ours to delete.
  if (list.Remove(endpoint) < 0) return ERR_OK;
  // The endpoint has left the list by now, so a later engine Release cannot meet it again. Its
  // result is saved before the object goes, and a failure does not stop the deletion.
  const i32 result = endpoint->Release();
  delete endpoint;
  return result;
}
