#include "FadeManager.h"

#include <cstring>
#include <new>

#include "ItemEase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

CFadeManager::CFadeManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CFadeManager::~CFadeManager() { Release(); }

i32 CFadeManager::Load() { return 0; }

i32 CFadeManager::Release() { return 0; }

void CFadeManager::Update() {}

i32 CFadeManager::LoadState(CUtilsStreamChunk*) { return ERR_FAILED; }

i32 CFadeManager::SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk*) { return ERR_FAILED; }

void CFadeManager::RemoveAll() {}

i32 CFadeManager::Remove(u32) { return 0; }

u32 CFadeManager::AddFade(u32, f32, u32, u32) { return 0; }

CItemEase* CFadeManager::GetFade(u32) { return nullptr; }

i32 CFadeManager::AddCommand(const CommandHandle*) { return ERR_FAILED; }

u32 CFadeManager::GetFadeFlags(const char*) { return 0; }

u32 CFadeManager::GetDragFadeFlags(const char*) { return 0; }

i32 CFadeManager::BringToFront(u32, u32) { return 0; }

u32 CFadeManager::StoreFade(CItemEase*) { return 0; }

void CFadeManager::StopSlot(u32) {}
