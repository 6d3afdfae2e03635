#include "ChaptersManager.h"

#include "OrvaneUtils/ResultCodes.h"

CChaptersManager::CChaptersManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
CChaptersManager::~CChaptersManager() { Release(); }
i32 CChaptersManager::Load() { return 0; }
i32 CChaptersManager::Release() { return 0; }
i32 CChaptersManager::LoadFromConstruction(CUtilsStream*) { return ERR_FAILED; }
const ChapterRow* CChaptersManager::GetCurrentRow() const { return nullptr; }
