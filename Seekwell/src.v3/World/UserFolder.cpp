#include "World/UserFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "OrvanePlatform/RegularFile.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/ReplacingFile.h"

namespace {

// The value of an environment variable, empty when unset or too long for a path.
std::u16string Environment(const char16_t* name) {
  wchar value[UTILS_PATH_MAX];
  const DWORD length = GetEnvironmentVariableW(name, value, UTILS_PATH_MAX);
  if (length == 0 || length >= UTILS_PATH_MAX) return {};
  return std::u16string(value, length);
}

bool PathFits(const std::u16string& path) { return path.size() < UTILS_PATH_MAX; }

bool CopyOut(const std::u16string& text, wchar* out, u32 capacity) {
  if (text.size() >= capacity) {
    if (capacity) out[0] = 0;
    return false;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  return true;
}

// A base folder followed by "/": $APPDATA when set, otherwise the XDG variable xdgName when it
// is an absolute path, otherwise homeFolder under $HOME; empty when none is known.
std::u16string BaseFolder(const char16_t* xdgName, const char16_t* homeFolder) {
  std::u16string base = Environment(u"APPDATA");
  if (base.empty()) {
    base = Environment(xdgName);
    // Relative values are to be ignored: they would name a folder under the working folder.
    if (!base.empty() && base[0] != u'/') base.clear();
  }
  if (base.empty()) {
    const std::u16string home = Environment(u"HOME");
    if (!home.empty()) base = home + homeFolder;
  }
  return base.empty() ? base : base + u"/";
}

// The game's own folder under a base folder: "<base><folder word> <signature>/".
std::u16string GameFolder(const std::u16string& base, const wchar* folderWord, const wchar* signature) {
  return base + (folderWord ? folderWord : u"") + u" " + (signature ? signature : u"") + u"/";
}

// Why the game's folder cannot be used; empty when it can (or is still missing). A folder of the
// player that others could write in is made private on the way.
std::string FolderRefusal(const std::u16string& folder) {
  i32 error = 0;
  const PrivateFolder found = PlatformMakeFolderPrivate(folder.c_str(), &error);
  const std::string name = "the folder \"" + UtilsUtf16ToUtf8(folder) + "\" ";
  switch (found) {
    case PrivateFolder::Ready:
    case PrivateFolder::Missing: return {};
    case PrivateFolder::Link: return name + "is a symbolic link: not used";
    case PrivateFolder::NotAFolder: return name + "is not a folder: not used";
    case PrivateFolder::OtherOwner: return name + "belongs to another user: not used";
    case PrivateFolder::Failed: break;
  }
  return name + "cannot be made private: " + SystemErrorText(error);
}

// Makes the game folder's missing levels when asked, then checks its last level. false, with
// refusal (may be null) set, when the folder is refused.
bool PrepareGameFolder(const std::u16string& folder, bool create, std::string* refusal) {
  if (create) {
    wchar levels[UTILS_PATH_MAX];
    CopyOut(folder, levels, UTILS_PATH_MAX);
    CreateDirectories(levels);
  }
  std::string why = FolderRefusal(folder);
  if (why.empty()) return true;
  if (refusal) *refusal = std::move(why);
  return false;
}

}  // namespace

i32 GetUserDataFolder(wchar* out, u32 capacity) {
  const std::u16string base = BaseFolder(u"XDG_DATA_HOME", u"/.local/share");
  if (base.empty()) {
    if (capacity) out[0] = 0;
    return ERR_FAILED;
  }
  return CopyOut(base, out, capacity) ? 0 : ERR_FAILED;
}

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
    if (path[i] != u'/' || path[i - 1] == u'/') continue;
    const wchar kept = path[i + 1];
    path[i + 1] = 0;
    const bool made = CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    path[i + 1] = kept;
    if (!made) return ERR_FAILED;
  }
  return 0;
}

i32 MakeUserFilePath(const wchar* signature, const wchar* fileName, u8 createFolders, const wchar* folderWord,
                     wchar* out, std::string* refusal) {
  out[0] = 0;
  if (refusal) refusal->clear();
  wchar base[UTILS_PATH_MAX];
  if (GetUserDataFolder(base, UTILS_PATH_MAX) < 0) return ERR_FAILED;
  const std::u16string folder = GameFolder(base, folderWord, signature);
  const std::u16string file = folder + (signature ? signature : u"") + u".v3." + (fileName ? fileName : u"");
  if (!PathFits(file) || !PrepareGameFolder(folder, createFolders != 0, refusal)) return ERR_FAILED;
  CopyOut(file, out, UTILS_PATH_MAX);
  return 0;
}

i32 MakeUserLogPath(const wchar* appName, wchar* out, std::string* refusal) {
  out[0] = 0;
  if (refusal) refusal->clear();
  const std::u16string base = BaseFolder(u"XDG_STATE_HOME", u"/.local/state");
  if (base.empty() || !appName || !appName[0]) return ERR_FAILED;
  const std::u16string folder = GameFolder(base, USER_FOLDER_WORD, appName);
  const std::u16string file = folder + appName + u".log";
  if (!PathFits(file) || !PrepareGameFolder(folder, true, refusal)) return ERR_FAILED;
  CopyOut(file, out, UTILS_PATH_MAX);
  return 0;
}

i32 WriteFileReplacing(const wchar* path, const void* data, u32 size, i32* systemError) {
  CReplacingFile file(path);
  if (file.Open() == 0 && file.Write(data, 1, size) && file.Commit() == 0) return 0;
  if (systemError) *systemError = file.GetError();
  return ERR_FAILED;
}

bool RemoveStaleTemporary(const wchar* path) {
  return path && path[0] && DeleteFileW((std::u16string(path) + u".tmp").c_str());
}

i32 MoveFileAside(const wchar* path, const wchar* word, std::u16string* keptAs, i32* systemError) {
  if (keptAs) keptAs->clear();
  // Far more than a player gathers; the bound only keeps a full folder from looping long.
  constexpr u32 kMostKept = 1000;
  i32 error = EINVAL;
  for (u32 n = 1; path && path[0] && word && n <= kMostKept; ++n) {
    wchar number[16];
    UtilsSprintf(number, u"%u", n);
    const std::u16string aside = std::u16string(path) + u"." + word + u"-" + number;
    errno = 0;
    if (MoveFileExW(path, aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (keptAs) *keptAs = aside;
      return 0;
    }
    error = errno ? errno : EIO;
    if (error == ENOENT) return 0;  // nothing to keep
    if (error != EEXIST) break;
  }
  if (systemError) *systemError = error;
  return ERR_FAILED;
}

std::string SystemErrorText(i32 systemError) {
  char text[256];
  // The GNU strerror_r answers its own text, which may not be the buffer.
  return strerror_r(systemError, text, sizeof(text));
}

i32 OpenURL(const wchar* address, bool, CSharedInfos*) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = u"open";
  info.lpFile = address;
  info.nShow = SW_SHOW;
  return ShellExecuteExW(&info) ? 0 : ERR_FAILED;
}
