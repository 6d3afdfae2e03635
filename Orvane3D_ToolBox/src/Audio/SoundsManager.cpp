/*
 * Stops the sounds still in the table, then frees the table; the sound objects are not deleted,
 * and a second release finds nothing.
 */
#include "Orvane3D_ToolBox/SoundsManager.h"

#include "Orvane3D/AudioObject.h"
#include "OrvaneUtils/UtilsMemory.h"

CSoundsManager::~CSoundsManager() { Release(); }

i32 CSoundsManager::Release() {
  for (u32 i = 0; m_pEntries && i < m_nCount; ++i) {
    if (m_pEntries[i].pAudio) m_pEntries[i].pAudio->Stop();
  }
  UTILS_FREE(m_pEntries);
  UTILS_FREE(m_pExtra1);
  UTILS_FREE(m_pExtra2);
  m_pEntries = nullptr;
  m_pExtra1 = nullptr;
  m_pExtra2 = nullptr;
  m_nCount = 0;
  return 0;
}
