/*
 * Backs a stream with a stdio file named by a privately held copy of a path. Open turns the read
 * and write flags into an fopen mode; reads, writes, seeks and position queries then use that
 * handle and return false or zero while there is none. Close drops the path along with the handle,
 * so a closed stream cannot be opened again, while Recreate drops only the handle and reopens the
 * same path.
 */
#include <cstring>
#include <utility>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "OrvaneUtils/ResultCodes.h"

CUtilsStreamFile::CUtilsStreamFile(u8 flags, const wchar* path)
    : CUtilsStream(flags), m_szPath(path ? UtilsStrDupW(path, 0) : nullptr) {}

CUtilsStreamFile::~CUtilsStreamFile() { Close(); }

i32 CUtilsStreamFile::Open() {
  if (m_pFile) return ERR_OK;
  if (!m_szPath || !m_szPath[0]) return ERR_FAILED;
  const bool read = m_nFlags & UTILS_STREAM_READ;
  const bool write = m_nFlags & UTILS_STREAM_WRITE;
  // Reading and writing together need an existing file and keep its contents, while writing alone
  // creates or empties it.
  const wchar* mode = read && write ? u"r+b" : read ? u"rb" : write ? u"wb" : nullptr;
  if (!mode) return ERR_FAILED;
  m_pFile = _wfopen(m_szPath, mode);
  return m_pFile ? ERR_OK : ERR_FAILED;
}

i32 CUtilsStreamFile::Close() {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
  UTILS_FREE(m_szPath);
  m_szPath = nullptr;
  return ERR_OK;
}

i32 CUtilsStreamFile::Recreate() {
  if (!m_szPath || !m_szPath[0]) return ERR_FAILED;
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
  // The read-write mode used by Open neither creates nor truncates, so a separate write-only pass
  // empties the file first.
  FILE* truncated = _wfopen(m_szPath, u"wb");
  if (!truncated) return ERR_FAILED;
  std::fclose(truncated);
  return Open();
}

bool CUtilsStreamFile::Read(void* buffer, u32 itemSize, u32 count) {
  if (!(m_nFlags & UTILS_STREAM_READ) || !m_pFile || !buffer) return false;
  if (std::fread(buffer, itemSize, count, m_pFile) != count) return false;
  return CUtilsStream::Read(buffer, itemSize, count);
}

bool CUtilsStreamFile::Write(const void* buffer, u32 itemSize, u32 count) {
  if (!(m_nFlags & UTILS_STREAM_WRITE) || !m_pFile || !buffer) return false;
  const bool swap = (m_nFlags & UTILS_STREAM_SWAP_WRITE) && (itemSize == 2 || itemSize == 4);
  if (!swap) return std::fwrite(buffer, itemSize, count, m_pFile) == count;

  const u64 bytes = static_cast<u64>(itemSize) * count;
  // The allocation size is 32-bit: 0x40000000 items of 4 bytes would be cast to 0.
  if (bytes > 0xFFFFFFFFu) return false;
  // The caller's buffer is const, so the swap works on a copy: bytes 11 22 33 44 are written as 44
  // 33 22 11.
  u8* copy = static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(bytes)));
  if (!copy) return false;
  std::memcpy(copy, buffer, bytes);
  for (u32 i = 0; i < count; ++i) {
    u8* item = copy + static_cast<size_t>(i) * itemSize;
    if (itemSize == 2) {
      std::swap(item[0], item[1]);
    } else {
      std::swap(item[0], item[3]);
      std::swap(item[1], item[2]);
    }
  }
  const bool ok = std::fwrite(copy, itemSize, count, m_pFile) == count;
  UTILS_FREE(copy);
  return ok;
}

bool CUtilsStreamFile::Seek(i32 offset, u32 origin) {
  static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!m_pFile || origin > 2) return false;
  return std::fseek(m_pFile, offset, kOrigins[origin]) == 0;
}

u32 CUtilsStreamFile::Tell() {
  if (!m_pFile) return 0;
  const long position = std::ftell(m_pFile);
  return position < 0 ? 0 : static_cast<u32>(position);
}

bool CUtilsStreamFile::Rewind() { return Seek(0, 0); }

// Turns true only after a read has tried to pass the end, not on reaching it.
bool CUtilsStreamFile::IsEOF() { return m_pFile && std::feof(m_pFile); }

u64 CUtilsStreamFile::BytesLeft() {
  if (!m_pFile) return 0;
  const long position = std::ftell(m_pFile);
  // UINT64_MAX stands for an unknown size; otherwise position 10 of 30 gives 20.
  if (position < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0) return UINT64_MAX;
  const long end = std::ftell(m_pFile);
  std::fseek(m_pFile, position, SEEK_SET);
  return end < position ? 0 : static_cast<u64>(end - position);
}
