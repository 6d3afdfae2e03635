/*
 * Gives SetBuffer a heap copy of the caller's block, because the destructor frees m_pData and must
 * not free the caller's bytes.
 */
#include <cstring>

#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"

CUtilsParametersStatic::CUtilsParametersStatic(const u8* block, u32 size, u32 key) {
  if (!block || size == 0) return;
  u8* copy = static_cast<u8*>(UTILS_ALLOC(size));
  if (!copy) return;
  std::memcpy(copy, block, size);
  SetBuffer(copy, size, key);
}

CUtilsParametersStatic::~CUtilsParametersStatic() { UTILS_FREE(m_pData); }
