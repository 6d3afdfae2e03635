// A file written as a stream that replaces the file at its path only once it is whole: the bytes
// go to "<path>.tmp" in the same folder, and Commit flushes them to disk and renames the
// temporary file over the path. Until then the old file stays as it was, and a stream closed
// without Commit (or a Commit that fails) removes the temporary file. A large file (a saved game)
// is written this way a part at a time, without being held whole in memory first.
//
// The temporary file is always a new file: a name left by an earlier run is removed first, and
// a symbolic link planted under that name is removed, never followed, so nothing outside the
// folder is written.
#pragma once

#include <cstdio>
#include <string>

#include "OrvaneUtils/Types.h"
#include "OrvaneUtils/UtilsStream.h"

class CReplacingFile final : public CUtilsStream {
 public:
  // path: the file to replace (copied); nothing is made before Open.
  explicit CReplacingFile(const wchar* path);
  ~CReplacingFile() override;  // Close

  // Makes the temporary file. 0, or ERR_FAILED with GetError set (EINVAL for an empty path).
  i32 Open() override;
  // Removes the temporary file unless Commit replaced the file with it. Always 0.
  i32 Close() override;
  // Appends the items; false when they cannot be written (GetError then says why), and after
  // any earlier failure.
  bool Write(const void* buffer, u32 itemSize, u32 count) override;
  // The bytes written so far.
  u32 Tell() override { return m_nWritten; }
  // Flushes the bytes to disk, closes the temporary file and renames it over the path, the
  // folder flushed as well. 0, or ERR_FAILED with GetError set: the temporary file is then
  // removed and the old file stays.
  i32 Commit();
  // The errno of the first step that failed; 0 while none has.
  i32 GetError() const { return m_nError; }

 private:
  // Records the errno of the first failure; answers ok.
  bool Check(bool ok);

  std::u16string m_sPath;
  std::u16string m_sTemporary;
  FILE* m_pFile = nullptr;
  u32 m_nWritten = 0;
  i32 m_nError = 0;
};
