// The member factories and the members' part of the frame and of the release.
//
// The screenshot, strings, sounds, music and mouse-cursor classes are built beside this file;
// until they are wired in, their factories answer ERR_FAILED and create nothing, so the members
// stay null and everything that uses them does nothing. The intended body is given with each.
#include "Orvane3D/GammaRamp.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include <new>

#include "OrvaneUtils/ResultCodes.h"

// Release the current member, make a new one with the world data, run its first operation:
// allocation failure -> m_nLastError = ERR_OUT_OF_MEMORY, return ERR_OUT_OF_MEMORY; a negative
// first operation -> ERR_FAILED; else 0.

i32 CManagedWorld::LoadScreenshot() {
  // Wire: release and delete m_pScreenshot; m_pScreenshot = new CScreenshot(m_pSharedInfos);
  // first operation m_pScreenshot->Create(m_nAppFlags).
  return ERR_FAILED;
}

i32 CManagedWorld::CreateGammaRamp() {
  if (m_pGammaRamp) {
    m_pGammaRamp->Restore();
    delete m_pGammaRamp;
  }
  m_pGammaRamp = new (std::nothrow) CGammaRamp(m_pSharedInfos);
  if (!m_pGammaRamp) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return m_pGammaRamp->Save() < 0 ? ERR_FAILED : 0;
}

i32 CManagedWorld::CreateStringsManager() {
  // Wire: release and delete m_pStringsManager; m_pStringsManager = new CStringsManager(m_pSharedInfos);
  // first operation m_pStringsManager->Load().
  return ERR_FAILED;
}

i32 CManagedWorld::CreateSoundsManager() {
  // Wire: without m_pAudioEngine return 0 and create nothing; else release and delete
  // m_pSoundsManager; m_pSoundsManager = new CSoundsManager(m_pSharedInfos); first operation Load().
  if (!m_pAudioEngine) return 0;
  return ERR_FAILED;
}

i32 CManagedWorld::CreateMusicManager() {
  // Wire: without m_pAudioEngine return 0 and create nothing; else release and delete
  // m_pMusicManager; m_pMusicManager = new CMusicManager(m_pSharedInfos); first operation Load().
  if (!m_pAudioEngine) return 0;
  return ERR_FAILED;
}

i32 CManagedWorld::CreateMouseCursor(u32) {
  // Wire: release and delete m_pMouseCursor; m_pMouseCursor = new CMouseCursor(m_pSharedInfos);
  // first operation m_pMouseCursor->Create(mode).
  return ERR_FAILED;
}

// Release order: screenshot, gamma ramp, strings, sounds, music, mouse cursor; each one's
// Release (the element Release for screenshot and cursor), then delete, pointer cleared.
void CManagedWorld::ReleaseMembers() {
  // Wire: m_pScreenshot->Release(); delete m_pScreenshot; m_pScreenshot = nullptr;
  if (m_pGammaRamp) {
    m_pGammaRamp->Restore();
    delete m_pGammaRamp;
    m_pGammaRamp = nullptr;
  }
  // Wire, in this order: m_pStringsManager, m_pSoundsManager, m_pMusicManager, m_pMouseCursor:
  // each ->Release(); delete; pointer cleared.
}

void CManagedWorld::UpdateMouseCursor() {
  // Wire: if (m_pMouseCursor) m_pMouseCursor->Update();
}

void CManagedWorld::DrawMouseCursor() {
  // Wire: if (m_pMouseCursor) m_pMouseCursor->Draw();
}
