// CSurroundManager: the sound table, the click sounds, the ambient sounds and their preparation.
// The operations answer as a world without sounds until the manager is filled in.
#include "SurroundManager.h"

#include "SeekwellWorld.h"

// Null comes back in three cases: no shared data, a world that is not a CSeekwellWorld (the cast
// also yields null for a null world), or a world whose manager is not set.
CSurroundManager* WorldSurroundManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pSurroundManager : nullptr;
}

// The pointer is kept, not owned: the destructor does not free it.
CSurroundManager::CSurroundManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CSurroundManager::~CSurroundManager() { Release(); }

// Load, Release and PrepareForRun answer 0, so a caller that tests for a negative result carries
// on without sounds.
i32 CSurroundManager::Load() { return 0; }
i32 CSurroundManager::Release() { return 0; }
void CSurroundManager::Update() {}
void CSurroundManager::Draw() {}
i32 CSurroundManager::PrepareForRun() { return 0; }
// Neither state operation touches the chunk it is given.
i32 CSurroundManager::LoadState(CUtilsStreamChunk*) { return ERR_FAILED; }
i32 CSurroundManager::SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk*) { return ERR_FAILED; }
// The name is not kept, and the matching play operations fail in the same way.
i32 CSurroundManager::SetNullClickSound(const char*) { return ERR_FAILED; }
i32 CSurroundManager::SetDefaultClickSound(const char*) { return ERR_FAILED; }
i32 CSurroundManager::SetNegativeClickSound(const char*) { return ERR_FAILED; }
i32 CSurroundManager::SetAbuseClickSound(const char*) { return ERR_FAILED; }
i32 CSurroundManager::PlayNullClickSound() { return ERR_FAILED; }
i32 CSurroundManager::PlayDefaultClickSound() { return ERR_FAILED; }
i32 CSurroundManager::PlayNegativeClickSound() { return ERR_FAILED; }
i32 CSurroundManager::PlayAbuseClickSound() { return ERR_FAILED; }
i32 CSurroundManager::SetSurroundSound(u32, const char*, const char*, i32, f32, f32) { return ERR_FAILED; }
i32 CSurroundManager::PlaySound(u32, const char*) { return ERR_FAILED; }
// The value is stored as given, without clamping.
void CSurroundManager::SetVolume(f32 volume) { m_fVolume = volume; }
// A request for all of an object's sounds succeeds with nothing to do, whereas RequestSound asks
// for a single sound and fails.
i32 CSurroundManager::RequestObjectSounds(u32) { return 0; }
i32 CSurroundManager::RequestSound(u32) { return ERR_FAILED; }
i32 CSurroundManager::AddObjectSound(u32, const char*) { return ERR_FAILED; }
i32 CSurroundManager::SetItemsClickSound(u32, const char*) { return 0; }
i32 CSurroundManager::PlayItemClickSound(u32, u32) { return ERR_FAILED; }
i32 CSurroundManager::ReleaseObjectSounds(u32) { return 0; }
i32 CSurroundManager::PrepareAllSounds() { return 0; }
i32 CSurroundManager::ClearRequests() { return 0; }
// The answer is -1 in place of an index, as in FindOrAddSound. Test it before passing it to
// ReleaseSound, whose u32 parameter would turn it into 4294967295.
i32 CSurroundManager::AddSound(const char*, u8) { return -1; }
i32 CSurroundManager::PlaySoundIndex(i32) { return ERR_FAILED; }
i32 CSurroundManager::ReleaseSound(u32) { return ERR_FAILED; }
i32 CSurroundManager::FindOrAddSound(const char*) { return -1; }
// The result is unsigned and cannot carry a negative error code, so 0 is the answer here.
u32 CSurroundManager::AttachSoundToObject(u32, u32) { return 0; }
void CSurroundManager::SetSoundLevel(SurroundSound*, f32) {}
