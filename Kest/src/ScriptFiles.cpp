#include "ScriptFiles.h"

#include <cstdio>
#include <string>

#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvanePlatform/RegularFile.h"
#include "OrvaneUtils/UtilsMemory.h"

static std::string DiskPath(const wchar* path) {
  std::string utf8 = UtilsUtf16ToUtf8(path ? path : u"");
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

i32 ScriptReadWholeFile(const wchar* path, u8** data, u32* size) {
  *data = nullptr;
  *size = 0;
  FILE* file = PlatformOpenRegularFile(DiskPath(path), "rb");
  if (!file) return SCRIPT_ERR_OPEN;
  i32 status = 0;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length < 0 || length > 0x7FFFFFFF || std::fseek(file, 0, SEEK_SET) != 0) {
    status = SCRIPT_ERR_FORMAT;
  } else if (!(*data = static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(length) + 1)))) {
    status = ERR_OUT_OF_MEMORY;
  } else if (std::fread(*data, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
    status = SCRIPT_ERR_FORMAT;
    UTILS_FREE(*data);
    *data = nullptr;
  } else {
    *size = static_cast<u32>(length);
  }
  std::fclose(file);
  return status;
}

i32 ScriptWriteWholeFile(const wchar* path, const u8* data, u32 size) {
  FILE* file = PlatformOpenRegularFile(DiskPath(path), "wb");
  if (!file) return SCRIPT_ERR_OPEN;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  return written && closed ? 0 : SCRIPT_ERR_FORMAT;
}
