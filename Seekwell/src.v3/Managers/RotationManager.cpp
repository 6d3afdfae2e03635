/*
 * Keeps the command list that belongs to rotations and hands out rotation numbers from a counter.
 * Load sets the list up, AddCommand adds handles to it and Update completes them; AddCommand fails
 * while there is no list. SaveState and LoadState carry the list through a profile chunk, but not
 * the counter.
 */
#include "Managers/RotationManager.h"

#include "Managers/ManagerState.h"
#include "World/SeekwellWorld.h"

CRotationManager* WorldRotationManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pRotationManager : nullptr;
}

CRotationManager::CRotationManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CRotationManager::~CRotationManager() { delete m_pCommands; }

i32 CRotationManager::Load() { return LoadCommandList(m_pSharedInfos, m_pCommands); }

i32 CRotationManager::Release() {
  m_nSlots = 0;
  m_nActive = 0;
  ReleaseCommandList(m_pCommands);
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
  return SaveCommandListState(tree, chunk, m_pCommands);
}

i32 CRotationManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  CCommandList* list = nullptr;
  const i32 result = ReadCommandListState(m_pSharedInfos, chunk, &list);
  if (result < 0) return result;
  // The old list goes only after the new one was read, so a failed load keeps it.
  delete m_pCommands;
  m_pCommands = list;
  // Numbering starts over: the next AddRotation returns 1.
  m_nSlots = 0;
  return 0;
}
