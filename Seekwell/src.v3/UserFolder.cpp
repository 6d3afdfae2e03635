/*
 * Finds the user's data folder from the environment, builds file paths below it and writes files
 * so that the old content survives a failed write. MakeUserFilePath joins the folder lookup and
 * the folder creation. WriteFileReplacing creates no folders, so they must exist before the first
 * write. Paths are held to UTILS_PATH_MAX characters including the final zero.
 */
#include "UserFolder.h"

#include <cstdio>
#include <string>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// The value of an environment variable, empty when unset or too long for a path.
std::u16string Environment(const char16_t* name) {
  wchar value[UTILS_PATH_MAX];
  const DWORD length = GetEnvironmentVariableW(name, value, UTILS_PATH_MAX);
  // On success the call returns the length without the final zero; when the buffer is too small it
  // returns the size needed, which the second test catches.
  if (length == 0 || length >= UTILS_PATH_MAX) return {};
  return std::u16string(value, length);
}

bool Fits(const std::u16string& path) { return path.size() < UTILS_PATH_MAX; }

// All or nothing: a text that does not fit leaves an empty string, not a shortened path.
bool CopyOut(const std::u16string& text, wchar* out, u32 capacity) {
  if (text.size() >= capacity) {
    if (capacity) out[0] = 0;
    return false;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  return true;
}

}  // namespace

i32 GetUserDataFolder(wchar* out, u32 capacity) {
  std::u16string base = Environment(u"APPDATA");
  if (base.empty()) {
    base = Environment(u"XDG_DATA_HOME");
    // Relative values are to be ignored: they would name a folder under the working folder.
    if (!base.empty() && base[0] != u'/') base.clear();
  }
  if (base.empty()) {
    // The last choice: HOME=/home/player gives "/home/player/.local/share/" once the slash is
    // added at the end.
    const std::u16string home = Environment(u"HOME");
    if (!home.empty()) base = home + u"/.local/share";
  }
  if (base.empty()) {
    if (capacity) out[0] = 0;
    return ERR_FAILED;
  }
  return CopyOut(base + u"/", out, capacity) ? 0 : ERR_FAILED;
}

// Works in the caller's buffer, which must have room for UTILS_PATH_MAX characters: separators are
// rewritten and a final '/' may be added.
i32 CreateDirectories(wchar* path) {
  u32 length = UtilsStrLenW(path);
  for (u32 i = 0; i < length; ++i) {
    if (path[i] == u'\\') path[i] = u'/';
  }
  if (length == 0 || path[length - 1] != u'/') {
    if (length + 1 >= UTILS_PATH_MAX) return ERR_FAILED;
    path[length++] = u'/';
    path[length] = 0;
  }
  // A leading '/' is the root, which is never made.
  for (u32 i = 1; i < length; ++i) {
    // The string is cut after each separator in turn, so "/a/b/" makes "/a/" and then "/a/b/".
    // Doubled separators are skipped.
    if (path[i] != u'/' || path[i - 1] == u'/') continue;
    const wchar kept = path[i + 1];
    path[i + 1] = 0;
    const bool made = CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    // Restored before the result is tested, so the path is whole again on failure too.
    path[i + 1] = kept;
    if (!made) return ERR_FAILED;
  }
  return 0;
}

i32 MakeUserFilePath(const wchar* signature, const wchar* fileName, u8 createFolders, const wchar* folderWord,
                     wchar* out) {
  out[0] = 0;
  wchar base[UTILS_PATH_MAX];
  if (GetUserDataFolder(base, UTILS_PATH_MAX) < 0) return ERR_FAILED;
  const std::u16string sign = signature ? signature : u"";
  // With word "Game", signature "S1" and file "a.sav" the result is "Game S1/S1.v3.a.sav" below
  // the base folder. Null parts count as empty, but the space stays.
  const std::u16string folder = std::u16string(base) + (folderWord ? folderWord : u"") + u" " + sign + u"/";
  const std::u16string file = folder + sign + u".v3." + (fileName ? fileName : u"");
  if (!Fits(file)) return ERR_FAILED;
  if (createFolders) {
    wchar levels[UTILS_PATH_MAX];
    CopyOut(folder, levels, UTILS_PATH_MAX);
    // The result is not passed on: the path is returned even if a level could not be made, and
    // opening the file then fails.
    CreateDirectories(levels);
  }
  CopyOut(file, out, UTILS_PATH_MAX);
  return 0;
}

i32 WriteFileReplacing(const wchar* path, const void* data, u32 size) {
  if (!path || !path[0] || (!data && size)) return ERR_FAILED;
  // The data goes to a neighbouring file first, so the target is replaced only by a complete one.
  const std::u16string temporary = std::u16string(path) + u".tmp";
  FILE* file = _wfopen(temporary.c_str(), u"wb");
  if (!file) return ERR_FAILED;
  bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // The call stands before "&& written" so that it runs even after an earlier failure; the file is
  // thus closed on every path.
  written = std::fflush(file) == 0 && written;
  // Asks the system to put the data on disk before the move makes it the real file.
  written = _commit(fileno(file)) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (written && MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  DeleteFileW(temporary.c_str());
  return ERR_FAILED;
}

// Success means that the shell accepted the launch, not that the page was shown.
i32 OpenURL(const wchar* address, bool, CSharedInfos*) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = u"open";
  info.lpFile = address;
  info.nShow = SW_SHOW;
  return ShellExecuteExW(&info) ? 0 : ERR_FAILED;
}
