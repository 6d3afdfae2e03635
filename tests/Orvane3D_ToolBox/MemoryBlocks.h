// The memory resources that a test's world data lookup (m_pfnFindStatic) finds, by name.
#pragma once

#include <map>
#include <string>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "SeekData/Bytes.h"

// The blocks of the running test; each test clears them in its set-up.
inline std::map<std::u16string, Bytes> g_blocks;

inline i32 FindBlock(const wchar* name, MemoryResource* out) {
  auto found = g_blocks.find(name);
  if (found == g_blocks.end()) return ERR_FAILED;
  out->pAddress = found->second.data();
  out->nSize = static_cast<u32>(found->second.size());
  return ERR_OK;
}
