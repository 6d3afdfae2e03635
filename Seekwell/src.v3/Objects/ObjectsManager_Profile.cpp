#include "Managers/ChaptersManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "Profiles/ProfileManager.h"
#include "Script/ScriptManager.h"
#include "World/SeekwellWorld.h"

i32 CObjectsManager::PlayProfile(u8 newGame) {
  CSeekwellWorld* world = GameWorld();
  CProfileManager* profiles = world ? world->m_pProfileManager : nullptr;
  CChaptersManager* chapters = Chapters();
  ProfileRecord* record = profiles ? profiles->GetCurrentProfile() : nullptr;
  // Without a profile or a chapter there is no game to start.
  if (!record || !chapters || chapters->m_nChapterCount == 0 || !chapters->m_pChapters) return ERR_FAILED;
  const i32 previousProfile = profiles->m_nCurrent;
  const u32 previousChapter = chapters->m_nCurrentChapter;
  const ProfileRecord previousRecord = *record;

  if (!newGame && record->m_bUsed && record->m_bPlaying && !record->m_bLoadFailed) {
    // A saved chapter or level outside the tables cannot be resumed.
    if (record->m_nChapter >= chapters->m_nChapterCount || record->m_nLevel >= m_nObjectCount) return ERR_FAILED;
    if (record->m_nChapter != chapters->m_nCurrentChapter) {
      m_nRequestedChapter = static_cast<i32>(record->m_nChapter);
      chapters->m_nCurrentChapter = CHAPTER_NONE;
    }
    // The saved game is loaded when the level is entered; until then nothing is saved over it.
    m_nRequestedProfile = profiles->m_nCurrent;
    profiles->m_nCurrent = -1;
  } else {
    const u32 chapter = record->m_bLoadFailed ? record->m_nChapter : 0;
    if (chapter >= chapters->m_nChapterCount) return ERR_FAILED;
    record->m_nLevel = chapters->m_pChapters[chapter].m_nLevel;
    record->m_nChapter = chapter;
    record->m_bUsed = 1;
    record->m_bPlaying = 1;
    // The game starts afresh in the chapter whose save could not be loaded: the next save
    // replaces that save, and a later continue resumes this game.
    record->m_bLoadFailed = 0;
    // A new game is a change of the saved fields: the next save must write it.
    record->m_bDirty = 1;
    m_nRequestedChapter = static_cast<i32>(chapter);
    chapters->m_nCurrentChapter = CHAPTER_NONE;
    m_nRequestedProfile = -1;
  }
  // Until the game's level is entered the objects hold no state of it: nothing is saved.
  const u8 previousEntered = m_bGameEntered;
  m_bGameEntered = 0;
  CScriptManager* scripts = world->m_pScriptManager;
  // The player's choice holds from the start of play: the pushes of a tutorial switched off
  // are ignored.
  if (CTutoManager* tuto = WorldTutoManager(m_pSharedInfos)) tuto->m_bDisabled = (record->m_nFlags & PROFILE_FLAG_NO_TUTORIAL) ? 1 : 0;
  if (scripts) {
    scripts->OnStart();
    if (record->m_nFlags & PROFILE_FLAG_NO_TUTORIAL)
      scripts->OnDisableTutorial();
    else
      scripts->OnEnableTutorial();
  }
  if (RequestLevelChange(static_cast<i32>(record->m_nLevel), static_cast<i32>(record->m_nChapter), 1) < 0) {
    m_nRequestedLevel = -1;
    m_nRequestedChapter = -1;
    m_nRequestedProfile = -1;
    chapters->m_nCurrentChapter = previousChapter;
    profiles->m_nCurrent = previousProfile;
    *record = previousRecord;
    m_bGameEntered = previousEntered;
    return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsManager::OnGameOver() {
  CSeekwellWorld* world = GameWorld();
  CProfileManager* profiles = world ? world->m_pProfileManager : nullptr;
  if (!profiles || profiles->m_nCurrent < 0) return ERR_FAILED;
  if (profiles->OnGameCompleted(static_cast<u32>(profiles->m_nCurrent), 1) < 0) return ERR_FAILED;
  return RequestLevelChange(static_cast<i32>(m_nStartLevel), -1, 0) < 0 ? ERR_FAILED : 0;
}
