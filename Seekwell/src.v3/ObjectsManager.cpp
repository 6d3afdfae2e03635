/*
 * Answers for a manager that holds no objects: lookups give -1 or null, opening, switching or
 * entering a level fails, and the load, release and per-frame calls do nothing.
 */
#include "ObjectsManager.h"

#include "OrvaneUtils/ResultCodes.h"

CObjectsManager::CObjectsManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CObjectsManager::~CObjectsManager() {}
i32 CObjectsManager::Load() { return 0; }
i32 CObjectsManager::Release() { return 0; }
void CObjectsManager::Update() {}
void CObjectsManager::Draw() {}
i32 CObjectsManager::FindObjectByName(const char*) { return -1; }
// Null for every index, which CProfileManager::LevelToResumeStarted takes as no level to hold a
// save back for.
CObjectsBase* CObjectsManager::GetObject(u32) { return nullptr; }
i32 CObjectsManager::RequestLevelChange(i32, i32, u8) { return 0; }
// The u8 output is not written, so its value means nothing after the failure.
i32 CObjectsManager::OpenLevel(u32, u8, u8*) { return ERR_FAILED; }
i32 CObjectsManager::SwitchLevel(i32, u8, u8) { return ERR_FAILED; }
i32 CObjectsManager::EnterLevel() { return ERR_FAILED; }
i32 CObjectsManager::ResetLevelManagers() { return 0; }
void CObjectsManager::OnObjectLoaded(CObjectsBase*) {}
void CObjectsManager::OnObjectReleased(CObjectsBase*) {}
CChaptersManager* CObjectsManager::Chapters() const { return nullptr; }
u32 CObjectsManager::CurrentChapter() const { return 0; }
void CObjectsManager::ClearFocus() {}
