/*
 * Has openPacked find an entry, then reads m_nEntrySize bytes from the packer's file into a heap
 * block that SetBuffer receives with the key.
 */
#include <cstdio>

#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"

CUtilsParametersPacker::CUtilsParametersPacker(const wchar* entryName, OpenPackedFunction openPacked,
                                               ResPacker* packer, u32 key) {
  if (!openPacked || !packer || openPacked(entryName, packer) < 0 || !packer->m_pFile) return;
  const u32 size = packer->m_nEntrySize;
  if (size == 0) return;
  u8* data = static_cast<u8*>(UTILS_ALLOC(size));
  if (!data) return;
  // A short read drops the block, so SetBuffer only gets full entries.
  if (std::fread(data, 1, size, packer->m_pFile) != size) {
    UTILS_FREE(data);
    return;
  }
  SetBuffer(data, size, key);
}

CUtilsParametersPacker::~CUtilsParametersPacker() { UTILS_FREE(m_pData); }
