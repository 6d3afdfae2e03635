// The world's side of the player profiles: the manager's creation with the managers whose
// state a saved game holds, and the save of the current profile.
#include <new>

#include "Managers/TutoManager.h"
#include "Managers/ChaptersManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

i32 CSeekwellWorld::CreateProfileManager() {
  if (!m_pProfileManager) {
    m_pProfileManager = new (std::nothrow) CProfileManager(m_pSharedInfos);
    if (!m_pProfileManager) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  m_pProfileManager->m_nCurrent = static_cast<i32>(SharedEx()->m_nProfileIndex);
  return m_pProfileManager->Load() < 0 ? ERR_FAILED : 0;
}

i32 CSeekwellWorld::LoadProfiles() {
  if (!m_pProfileManager) return ERR_FAILED;
  ProfileParts& parts = m_pProfileManager->m_parts;
  parts.objects = m_pObjectsManager;
  parts.chapters = m_pChaptersManager;
  parts.scripts = m_pScriptManager;
  parts.commands = m_pCommandManager;
  parts.rotations = m_pRotationManager;
  parts.positions = m_pPositionManager;
  parts.scalings = m_pScalingManager;
  parts.timers = m_pTimerManager;
  parts.fades = m_pFadeManager;
  parts.particles = m_pParticules;
  parts.drops = m_pDragDropManager;
  parts.sounds = m_pSurroundManager;
  parts.objectives = m_pObjectiveManager;
  parts.toolbox = m_pToolboxManager;
  parts.cursors = m_pCursors;
  parts.splash = m_pSplashscreens;
  parts.tuto = dynamic_cast<CTutoManager*>(m_pTutoManager);
  return m_pProfileManager->LoadProfiles();
}

i32 CSeekwellWorld::SaveCurrentProfile() {
  if (!m_pProfileManager || m_pProfileManager->m_nCurrent < 0) return 0;
  // A game whose level has not been entered yet has no state to keep (its scripts have not
  // started, its items are not laid out): the save on disk stays as it is.
  if (m_pObjectsManager && !m_pObjectsManager->m_bGameEntered) return 0;
  const u32 current = static_cast<u32>(m_pProfileManager->m_nCurrent);
  if (m_pProfileManager->SaveGame(current) >= 0) return 0;
  // A full disk or an unwritable folder must not end the game: the previous save is intact
  // and the profile stays changed, so the next level change tries again. The reason stays
  // with the profile manager for the interface to show.
  UtilsLog(m_pSharedInfos->m_szLogPath, 1, u"# CProfileManager::SaveGame failed! profile %d: %S\n", static_cast<i32>(current),
           m_pProfileManager->m_sSaveError.c_str());
  return ERR_FAILED;
}

void CSeekwellWorld::PlayWithoutMenu() {
  if (m_nWorldState != WORLD_STATE_LEVEL_CHANGE || !m_pObjectsManager || !m_pProfileManager) return;
  const CObjectsBase* start = m_pObjectsManager->GetObject(m_pObjectsManager->m_nStartLevel);
  if (!start || start->m_nType == OBJECT_TYPE_MAIN_MENU) return;
  // Without a profile to play, the level the main script asked for opens as it is.
  m_pObjectsManager->PlayProfile(0);
}

i32 CSeekwellWorld::OnGameOver() { return m_pObjectsManager ? m_pObjectsManager->OnGameOver() : ERR_FAILED; }
