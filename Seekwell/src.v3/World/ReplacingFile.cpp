#include "World/ReplacingFile.h"

#include <cerrno>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"

CReplacingFile::CReplacingFile(const wchar* path)
    : CUtilsStream(UTILS_STREAM_WRITE), m_sPath(path ? path : u""), m_sTemporary(m_sPath + u".tmp") {}

CReplacingFile::~CReplacingFile() { Close(); }

bool CReplacingFile::Check(bool ok) {
  if (!ok && m_nError == 0) m_nError = errno ? errno : EIO;
  return ok;
}

i32 CReplacingFile::Open() {
  if (m_pFile || m_sPath.empty()) {
    if (m_nError == 0) m_nError = EINVAL;
    return ERR_FAILED;
  }
  errno = 0;
  // Made new ("wx": an existing name, a link included, is refused); a name left over is
  // removed once and the file made again.
  m_pFile = _wfopen(m_sTemporary.c_str(), u"wbx");
  if (!m_pFile && errno == EEXIST && DeleteFileW(m_sTemporary.c_str())) m_pFile = _wfopen(m_sTemporary.c_str(), u"wbx");
  return Check(m_pFile != nullptr) ? 0 : ERR_FAILED;
}

i32 CReplacingFile::Close() {
  if (!m_pFile) return 0;
  std::fclose(m_pFile);
  m_pFile = nullptr;
  DeleteFileW(m_sTemporary.c_str());
  return 0;
}

bool CReplacingFile::Write(const void* buffer, u32 itemSize, u32 count) {
  const u64 bytes = u64{itemSize} * count;
  if (m_nError) return false;
  // Nothing to write to, from, or a file past what a position can tell.
  errno = EINVAL;
  if (!m_pFile || (bytes && !buffer)) return Check(false);
  errno = EFBIG;
  if (bytes > 0xFFFFFFFFu - m_nWritten) return Check(false);
  if (bytes == 0) return true;
  errno = 0;
  if (!Check(std::fwrite(buffer, 1, bytes, m_pFile) == bytes)) return false;
  m_nWritten += static_cast<u32>(bytes);
  return true;
}

i32 CReplacingFile::Commit() {
  if (!m_pFile) {
    if (m_nError == 0) m_nError = EINVAL;
    return ERR_FAILED;
  }
  errno = 0;
  // The first step that fails gives the reason; the file is closed whatever happens.
  bool written = m_nError == 0;
  written = Check(std::fflush(m_pFile) == 0) && written;
  written = Check(_commit(fileno(m_pFile)) == 0) && written;
  written = Check(std::fclose(m_pFile) == 0) && written;
  m_pFile = nullptr;
  if (written &&
      Check(MoveFileExW(m_sTemporary.c_str(), m_sPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE))
    return 0;
  DeleteFileW(m_sTemporary.c_str());
  return ERR_FAILED;
}
