/*
 * Loads a whole file into one heap block and passes it with the key to SetBuffer; a failed open,
 * size check, allocation or read sets no buffer.
 */
#include <cstdio>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"

CUtilsParametersFile::CUtilsParametersFile(const wchar* path, u32 key) {
  if (!path || !path[0]) return;
  FILE* file = _wfopen(path, u"rb");
  if (!file) return;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  u8* data = nullptr;
  if (length > 0 && length <= 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0) {
    const u32 size = static_cast<u32>(length);
    data = static_cast<u8*>(UTILS_ALLOC(size));
    if (data && std::fread(data, 1, size, file) == size) {
      SetBuffer(data, size, key);
      // The object's destructor frees the block from now on, so the UTILS_FREE below must see
      // null.
      data = nullptr;
    }
  }
  UTILS_FREE(data);
  std::fclose(file);
}

CUtilsParametersFile::~CUtilsParametersFile() { UTILS_FREE(m_pData); }
