// The world's side of the player profiles: the manager's creation with the managers whose
// state a saved game holds, the save of the current profile and the notice of a failed save.
#include <new>

#include "Managers/ChaptersManager.h"
#include "Managers/PopupManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// The extra text that tells the player a save failed; the system's reason follows it.
constexpr char kSaveFailedText[] = "save_failed";

}  // namespace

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
  if (m_pProfileManager->SaveGame(current) >= 0) {
    // The progress is kept: a failure not told yet is no news any more.
    m_sSaveFailureToTell.clear();
    m_sSaveFailureTold.clear();
    return 0;
  }
  // A full disk or an unwritable folder must not end the game: the previous save is intact
  // and the profile stays changed, so the next level change tries again. The reason stays
  // with the profile manager for the interface to show.
  UtilsLog(m_pSharedInfos->m_szLogPath, 1, u"# CProfileManager::SaveGame failed! profile %d: %S\n", static_cast<i32>(current),
           m_pProfileManager->m_sSaveError.c_str());
  NoteSaveFailure();
  return ERR_FAILED;
}

void CSeekwellWorld::NoteSaveFailure() {
  const std::string& reason = m_pProfileManager->m_sSaveError;
  if (reason != m_sSaveFailureTold) m_sSaveFailureToTell = reason;
}

void CSeekwellWorld::TellSaveFailure() {
  if (m_sSaveFailureToTell.empty() || !m_pObjectsManager) return;
  auto* popups = dynamic_cast<CPopupManager*>(m_pPopupManager);
  CObjectsBase* level = m_pObjectsManager->m_pCurrentLevel;
  // A popup the scene shows is read first; the notice follows it.
  if (popups && level && (popups->m_szText || popups->m_nMessageOwner == static_cast<i32>(level->m_nIndex))) return;
  const std::string reason = std::move(m_sSaveFailureToTell);
  m_sSaveFailureToTell.clear();
  CObjectsBase* panel = m_pObjectsManager->GetObject(m_pObjectsManager->m_nPopupsObject);
  if (!popups || !level || !(level->m_nType & OBJECT_TYPE_LEVEL) || !panel || !panel->m_bModelLoaded) return;
  // Shown as a script's message is: the popups interface hears "OnFocus" and "OnShow" first,
  // and "OnHide" when the message closes or cannot open.
  panel->RunScriptEvent(SCRIPT_EVENT_FOCUS);
  panel->RunScriptEvent(SCRIPT_EVENT_SHOW);
  if (popups->ShowPopupMessage(level->m_nIndex, kSaveFailedText, nullptr, reason.c_str()) < 0) {
    panel->RunScriptEvent(SCRIPT_EVENT_HIDE);
    return;
  }
  m_sSaveFailureTold = reason;
}

void CSeekwellWorld::PlayWithoutMenu() {
  if (m_nWorldState != WORLD_STATE_LEVEL_CHANGE || !m_pObjectsManager || !m_pProfileManager) return;
  const CObjectsBase* start = m_pObjectsManager->GetObject(m_pObjectsManager->m_nStartLevel);
  if (!start || start->m_nType == OBJECT_TYPE_MAIN_MENU) return;
  // Without a profile to play, the level the main script asked for opens as it is.
  m_pObjectsManager->PlayProfile(0);
}

i32 CSeekwellWorld::OnGameOver() { return m_pObjectsManager ? m_pObjectsManager->OnGameOver() : ERR_FAILED; }
