/*
 * Gives script holders their default save steps: globals take no bytes, and the run state is one
 * 4-byte call context, which a derived holder can follow with data of its own.
 */
#include "Script/ScriptBase.h"

#include "OrvaneUtils/ResultCodes.h"

CScriptBase::CScriptBase(CSharedInfos* sharedInfos, u32 objectIndex, u32 entryIndex, CScriptBase* parent)
    : m_pSharedInfos(sharedInfos), m_nObjectIndex(objectIndex), m_nEntryIndex(entryIndex), m_pParent(parent) {}

i32 CScriptBase::LoadGlobals(CUtilsStreamChunk*) { return 0; }

i32 CScriptBase::SaveGlobals(CUtilsStreamChunkTree*, CUtilsStreamChunk*) { return 0; }

i32 CScriptBase::LoadState(CUtilsStreamChunk* chunk) {
  u32 context;
  if (!chunk || !chunk->Read(&context, 4, 1)) return ERR_FAILED;
  // Stored only after a full read, so a short chunk leaves the old context.
  m_nCallContext = context;
  return 0;
}

i32 CScriptBase::SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk* chunk) {
  return chunk && chunk->Write(&m_nCallContext, 4, 1) ? 0 : ERR_FAILED;
}
