// CObjectsBase: the object's state in the player's profile.
#include "ObjectsBase.h"

// Leaves the chunk unread and the object unchanged; ERR_FAILED keeps the caller from taking the
// state as loaded.
i32 CObjectsBase::LoadState(CUtilsStreamChunk* chunk) { (void)chunk; return ERR_FAILED; }
// Fails before anything is written, so tree and chunk stay as they were passed.
i32 CObjectsBase::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) { (void)tree, (void)chunk; return ERR_FAILED; }
i32 CObjectsBase::LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) { (void)chunk, (void)element; return ERR_FAILED; }
i32 CObjectsBase::SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element) { (void)tree, (void)chunk, (void)element; return ERR_FAILED; }
