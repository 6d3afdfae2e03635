// ManagerState: what the game's managers share around their command list and profile chunk:
// the list each one keeps for the scripts that wait on it, and the out-of-memory report.
#pragma once

#include <new>

#include "Managers/CommandList.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

// One plain value written to or read from a chunk as it lies in memory: the managers' states are
// kept field by field this way.
template <class T>
bool ChunkPut(CUtilsStreamChunk* chunk, const T& value) {
  return chunk->Write(&value, sizeof(T), 1);
}

template <class T>
bool ChunkGet(CUtilsStreamChunk* chunk, T* value) {
  return chunk->Read(value, sizeof(T), 1);
}

// Records ERR_OUT_OF_MEMORY as the world's last error and answers it.
inline i32 ReportOutOfMemory(CSharedInfos* shared) {
  if (shared) shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
  return ERR_OUT_OF_MEMORY;
}

// Makes (when missing) and loads a manager's command list: ERR_OUT_OF_MEMORY (also the
// world's last error) without a list, ERR_FAILED when the list's Load fails, 0.
inline i32 LoadCommandList(CSharedInfos* shared, CCommandList*& commands) {
  if (!commands) commands = new (std::nothrow) CCommandList(shared);
  if (!commands) return ReportOutOfMemory(shared);
  return commands->Load() < 0 ? ERR_FAILED : 0;
}

inline void ReleaseCommandList(CCommandList*& commands) {
  if (!commands) return;
  commands->Release();
  delete commands;
  commands = nullptr;
}

// Writes the list's state at the end of a manager's chunk; without a list, an empty one.
inline i32 SaveCommandListState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, CCommandList* commands) {
  if (commands) return commands->SaveState(tree, chunk) < 0 ? ERR_FAILED : 0;
  const u32 noHandles = 0;
  return chunk->Write(&noHandles, 4, 1) ? 0 : ERR_FAILED;
}

// Reads a command list from the chunk into a new list, given to *out only on success (0).
// ERR_OUT_OF_MEMORY (also the world's last error) or ERR_FAILED otherwise.
inline i32 ReadCommandListState(CSharedInfos* shared, CUtilsStreamChunk* chunk, CCommandList** out) {
  *out = nullptr;
  auto* list = new (std::nothrow) CCommandList(shared);
  if (!list) return ReportOutOfMemory(shared);
  const i32 result = list->Load() < 0 ? ERR_FAILED : list->LoadState(chunk);
  if (result < 0) {
    delete list;
    return result == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;
  }
  *out = list;
  return 0;
}
