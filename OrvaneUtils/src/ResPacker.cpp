#include "OrvaneUtils/ResPacker.h"

#include <cstring>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/Dichotomy.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

const u8 kKey[4] = {RES_PACKER_KEY & 0xFF, (RES_PACKER_KEY >> 8) & 0xFF, (RES_PACKER_KEY >> 16) & 0xFF,
                    RES_PACKER_KEY >> 24};

// The count entry's name is "*=N"; anything else starting with "*=" is an ordinary entry.
// Returns 1 for a count (in *count; a negative count promises nothing, as when there is no
// count entry), 0 for an entry, -1 for a count too large to be read.
int ParseCountName(const char* name, i64* count) {
  if (name[0] != '*' || name[1] != '=') return 0;
  const char* p = name + 2;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return 0;
  i64 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 0x7FFFFFFF) return -1;
  }
  *count = negative ? -value : value;
  return 1;
}

// The one header walker behind the scan, both index passes and WalkResPackerEntries. Each
// header is checked before its fields are used: the name length (1..259, zero last byte) and
// the data range against the file size. onEntry runs with the file positioned at the entry's
// data; returning false stops the walk there (the position is left on that data).
template <class F>
i32 WalkEntries(ResPacker* packer, F&& onEntry) {
  if (!packer || !packer->m_pFile) return ERR_FAILED;
  FILE* file = packer->m_pFile;
  if (std::fseek(file, 0, SEEK_END) != 0) return ERR_FAILED;
  const long end = std::ftell(file);
  if (end < 0 || std::fseek(file, packer->m_nBaseOffset, SEEK_SET) != 0) return ERR_FAILED;
  const u64 fileSize = static_cast<u64>(end);

  // The position is followed here rather than asked of the file after every header.
  u64 position = packer->m_nBaseOffset;
  i64 remaining = -1;  // unknown until the count entry is read
  while (remaining != 0) {
    u8 header[8];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return ERR_FAILED;
    const u32 dataSize = UtilsReadU32(header);
    const u32 nameLength = UtilsReadU32(header + 4);
    if (nameLength == 0 || nameLength >= RES_PACKER_NAME_MAX) return ERR_FAILED;
    char name[RES_PACKER_NAME_MAX];
    if (std::fread(name, 1, nameLength, file) != nameLength) return ERR_FAILED;
    for (u32 i = 0; i < nameLength; ++i) name[i] = static_cast<char>(name[i] ^ kKey[i & 3]);
    if (name[nameLength - 1] != 0) return ERR_FAILED;
    position += sizeof header + nameLength;

    i64 count = 0;
    const int kind = ParseCountName(name, &count);
    if (kind < 0) return ERR_FAILED;
    if (kind == 1) {
      remaining = count < 0 ? -1 : count;
      continue;
    }
    const u64 dataEnd = position + dataSize;
    if (dataEnd > fileSize || dataEnd > 0xFFFFFFFFu) return ERR_FAILED;
    if (!onEntry(name, nameLength, dataSize, static_cast<u32>(position))) return ERR_OK;
    if (std::fseek(file, static_cast<long>(dataEnd), SEEK_SET) != 0) return ERR_FAILED;
    position = dataEnd;
    if (remaining > 0) --remaining;
  }
  return ERR_OK;
}

void FreeIndex(ResPackerIndex* index) {
  if (!index) return;
  UTILS_FREE(index->pSorted);
  UTILS_FREE(index->pNames);
  UTILS_FREE(index->pRows);
  UTILS_FREE(index);
}

// Narrows a wide name by keeping each character's low byte. false when it cannot be the name
// of any entry (null, empty or too long).
bool NarrowName(const wchar* name, char (&out)[RES_PACKER_NAME_MAX]) {
  if (!name || !name[0] || UtilsStrLenW(name) >= RES_PACKER_NAME_MAX) return false;
  UtilsStrCopyWtoA(name, out, RES_PACKER_NAME_MAX);
  return true;
}

void SetEntry(ResPacker* packer, const wchar* name, u32 dataSize, u32 dataOffset) {
  packer->m_nEntrySize = dataSize;
  packer->m_nEntryOffset = dataOffset;
  UtilsStrCopyW(packer->m_szEntryName, RES_PACKER_NAME_MAX, name);
}

i32 OutOfMemory(CSharedInfos* sharedInfos) {
  if (sharedInfos) sharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
  return ERR_OUT_OF_MEMORY;
}

// Both passes of the index build. The caller frees the index when this fails.
i32 BuildIndex(ResPacker* packer, ResPackerIndex* index, CSharedInfos* sharedInfos) {
  u64 entries = 0;
  u64 nameBytes = 0;
  i32 result = WalkEntries(packer, [&](const char*, u32 nameLength, u32, u32) {
    ++entries;
    nameBytes += nameLength;
    return true;
  });
  if (result < 0) return result;
  if (entries == 0) return OutOfMemory(sharedInfos);
  if (entries * sizeof(ResPackerIndexRow) > 0xFFFFFFFFu || nameBytes > 0xFFFFFFFFu) return OutOfMemory(sharedInfos);

  index->pNames = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(nameBytes)));
  index->pRows = static_cast<ResPackerIndexRow*>(UTILS_ALLOC(static_cast<u32>(entries * sizeof(ResPackerIndexRow))));
  if (!index->pNames || !index->pRows) return OutOfMemory(sharedInfos);

  CDichotomy sorter(sharedInfos);
  bool outOfMemory = false;
  result = WalkEntries(packer, [&](const char* name, u32 nameLength, u32 dataSize, u32 dataOffset) {
    // The file may not change between the passes; if it did, its entries no longer fit.
    if (index->nRowCount == entries || index->nNamesSize + nameLength > nameBytes) return false;
    ResPackerIndexRow& row = index->pRows[index->nRowCount];
    row = {dataSize, dataOffset, index->nNamesSize};
    char* copy = index->pNames + index->nNamesSize;
    std::memcpy(copy, name, nameLength);
    index->nNamesSize += nameLength;
    if (sorter.Add(copy, index->nRowCount++) < 0) {
      outOfMemory = true;
      return false;
    }
    return true;
  });
  if (outOfMemory) return OutOfMemory(sharedInfos);
  if (result < 0 || index->nRowCount != entries) return ERR_FAILED;

  index->pSorted = sorter.MakeSortedArray();
  if (!index->pSorted) return OutOfMemory(sharedInfos);
  index->nSortedCount = sorter.GetCount();
  return ERR_OK;
}

}  // namespace

i32 OpenResPacker(ResPacker* packer, const wchar* path, u32 baseOffset) {
  if (!packer) return ERR_FAILED;
  CloseResPacker(packer);
  if (!path || !path[0]) return ERR_FILE_NOT_FOUND;
  FILE* file = _wfopen(path, u"rb");
  if (!file) return ERR_FILE_NOT_FOUND;
  packer->m_pFile = file;
  packer->m_nBaseOffset = baseOffset;
  UtilsStrCopyW(packer->m_szPath, RES_PACKER_NAME_MAX, path);
  return ERR_OK;
}

void CloseResPacker(ResPacker* packer) {
  if (!packer) return;
  UnloadResPackerDichotomy(packer);
  if (packer->m_pFile) std::fclose(packer->m_pFile);
  packer->m_pFile = nullptr;
  packer->m_nBaseOffset = 0;
  packer->m_szPath[0] = 0;
  packer->m_nEntrySize = 0;
  packer->m_szEntryName[0] = 0;
  packer->m_nEntryOffset = 0;
}

i32 WalkResPackerEntries(ResPacker* packer, ResPackerVisitor visitor, void* context) {
  if (!visitor) return ERR_FAILED;
  return WalkEntries(packer, [&](const char* name, u32, u32 dataSize, u32 dataOffset) {
    return visitor(context, name, dataSize, dataOffset);
  });
}

i32 LoadResPackerDichotomy(ResPacker* packer, CSharedInfos* sharedInfos) {
  if (!packer) return ERR_FAILED;
  UnloadResPackerDichotomy(packer);
  auto* index = static_cast<ResPackerIndex*>(UTILS_CALLOC(1, sizeof(ResPackerIndex)));
  if (!index) return OutOfMemory(sharedInfos);
  const i32 result = BuildIndex(packer, index, sharedInfos);
  if (result < 0) {
    // A half-built index would be searched by every later lookup: drop it, keep scanning.
    FreeIndex(index);
    return result;
  }
  packer->m_pIndex = index;
  return ERR_OK;
}

i32 UnloadResPackerDichotomy(ResPacker* packer) {
  if (!packer) return ERR_OK;
  FreeIndex(packer->m_pIndex);
  packer->m_pIndex = nullptr;
  return ERR_OK;
}

i32 FindResPackerEntryDichotomy(const wchar* name, ResPacker* packer, ResPackerIndex* index) {
  char narrow[RES_PACKER_NAME_MAX];
  if (!packer || !packer->m_pFile || !index || index->nSortedCount == 0 || !NarrowName(name, narrow)) {
    return ERR_FAILED;
  }
  u32 lo = 0;
  u32 hi = index->nSortedCount;
  u32 mid = hi / 2;
  for (;;) {
    const ResPackerIndexRow& row = index->pRows[index->pSorted[mid]];
    const int order = std::strcmp(narrow, index->pNames + row.nNameOffset);
    if (order == 0) {
      if (std::fseek(packer->m_pFile, row.nDataOffset, SEEK_SET) != 0) return ERR_FAILED;
      SetEntry(packer, name, row.nDataSize, row.nDataOffset);
      return ERR_OK;
    }
    if (order > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
    const u32 next = lo + (hi - lo) / 2;
    if (next == mid) return ERR_FAILED;
    mid = next;
  }
}

i32 OpenResPackerEntry(const wchar* name, ResPacker* packer) {
  char narrow[RES_PACKER_NAME_MAX];
  if (!packer || !NarrowName(name, narrow)) return ERR_FAILED;
  if (packer->m_pIndex) return FindResPackerEntryDichotomy(name, packer, packer->m_pIndex);

  bool found = false;
  u32 foundSize = 0;
  u32 foundOffset = 0;
  const i32 result = WalkEntries(packer, [&](const char* entryName, u32, u32 dataSize, u32 dataOffset) {
    if (std::strcmp(entryName, narrow) != 0) return true;
    found = true;
    foundSize = dataSize;
    foundOffset = dataOffset;
    return false;
  });
  if (result < 0 || !found) return ERR_FAILED;
  SetEntry(packer, name, foundSize, foundOffset);
  return ERR_OK;
}
