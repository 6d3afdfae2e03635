/*
 * Keeps one owned list of motion commands for the world and passes adding, completing, saving and
 * loading on to it. The list may be absent: Update then does nothing, and AddCommand fails until
 * Load or LoadState has supplied one.
 */
#include "RotationManager.h"

#include <new>

#include "MotionSlots.h"
#include "SeekwellWorld.h"

CRotationManager* WorldRotationManager(CSharedInfos* sharedInfos) {
  // The cast gives null when the world is missing or of another type, so callers must be ready for
  // a null manager.
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pRotationManager : nullptr;
}

CRotationManager::CRotationManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CRotationManager::~CRotationManager() { delete m_pCommands; }

i32 CRotationManager::Load() { return LoadMotionCommands(m_pSharedInfos, m_pCommands); }

i32 CRotationManager::Release() {
  m_nSlots = 0;
  m_nActive = 0;
  ReleaseMotionCommands(m_pCommands);
  return 0;
}

void CRotationManager::Update() {
  if (m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
}

void CRotationManager::RemoveAll() {}

i32 CRotationManager::Remove(u32) { return 0; }

u32 CRotationManager::AddRotation(u32, f32, u32, u32) { return ++m_nSlots; }

i32 CRotationManager::AddCommand(const CommandHandle* handle) {
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

i32 CRotationManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  if (m_pCommands) return m_pCommands->SaveState(tree, chunk) < 0 ? ERR_FAILED : 0;
  // Without a list, one zero word is written in place of its data.
  const u32 noHandles = 0;
  return chunk->Write(&noHandles, 4, 1) ? 0 : ERR_FAILED;
}

i32 CRotationManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  auto* list = new (std::nothrow) CCommandList(m_pSharedInfos);
  if (!list) {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // The new list is filled apart from the current one, so a failed load deletes only the new list
  // and leaves m_pCommands as it was.
  const i32 result = list->Load() < 0 ? ERR_FAILED : list->LoadState(chunk);
  if (result < 0) {
    delete list;
    return result == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;
  }
  delete m_pCommands;
  m_pCommands = list;
  m_nSlots = 0;
  return 0;
}
