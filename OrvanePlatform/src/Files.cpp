// Wide-path file opening and folder creation (the C runtime's wide entry points).
#include "OrvanePlatform/Win32.h"
#include "OrvanePlatform/RegularFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "OrvanePlatform/Text.h"

namespace {

// The rights of the folders and files that hold the user's own data: private to the user.
constexpr mode_t kPrivateFolderRights = 0700;
constexpr mode_t kPrivateFileRights = 0600;
// Rights that let other users change a folder's entries.
constexpr mode_t kOthersWriteRights = S_IWGRP | S_IWOTH;

// Splits a path on '/' and resolves "." and ".." by text, so "Data\\..\\App.log" names
// "App.log" even when "Data" does not exist (POSIX resolution would need the folder).
std::string NormalisePath(const char16_t* widePath) {
  std::string path = platform::Utf16ToUtf8(widePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += '/';
    result += parts[i];
  }
  if (result.empty()) result = ".";
  return result;
}

// Keeps the mode letters fopen knows; MSVC-only flags ("t", ",ccs=") are dropped. "x" (create
// a new file only) is kept with "w".
bool NarrowMode(const char16_t* wideMode, std::string& mode) {
  if (!wideMode || (wideMode[0] != u'r' && wideMode[0] != u'w' && wideMode[0] != u'a')) return false;
  for (const char16_t* m = wideMode; *m && *m != u','; ++m) {
    if (*m == u'r' || *m == u'w' || *m == u'a' || *m == u'+' || *m == u'b' || (*m == u'x' && wideMode[0] == u'w'))
      mode += static_cast<char>(*m);
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Windows file systems ignore case: when a path is missing under its exact case, each
// missing segment is looked up without case (ASCII), the smallest match winning so the
// choice does not depend on the directory order.
bool FindWithoutCase(const std::string& path, std::string& found) {
  const bool absolute = path[0] == '/';
  std::string current = absolute ? "/" : "";
  size_t start = absolute ? 1 : 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    const std::string folder = current.empty() ? "." : current;
    std::string next = current + (current.empty() || current == "/" ? "" : "/") + part;
    if (part != ".." && !Exists(next)) {
      DIR* dir = opendir(folder.c_str());
      if (!dir) return false;
      std::string best;
      while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0 && (best.empty() || best > entry->d_name)) best = entry->d_name;
      }
      closedir(dir);
      if (best.empty()) return false;
      next = current + (current.empty() || current == "/" ? "" : "/") + best;
    }
    current = next;
    start = end + 1;
  }
  found = current;
  return true;
}

// open with flags, then fstat into info: the descriptor of a regular file, or -1 with errno set
// (EISDIR for a folder, ENODEV for any other kind, the system's error when a step fails).
int OpenRegularDescriptor(const std::string& path, int flags, struct stat* info) {
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  if (fstat(fd, info) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(info->st_mode)) {
    close(fd);
    errno = S_ISDIR(info->st_mode) ? EISDIR : ENODEV;
    return -1;
  }
  return fd;
}

}  // namespace

int PlatformOpenForReading(const char16_t* path, int64_t* size) {
  *size = -1;
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  // O_NONBLOCK keeps a FIFO's open from waiting; it has no effect on the reads of a regular
  // file, the only kind kept, so it stays set.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const std::string diskPath = NormalisePath(path);
  struct stat info;
  int fd = OpenRegularDescriptor(diskPath, kFlags, &info);
  if (fd < 0 && errno == ENOENT) {
    std::string found;
    if (FindWithoutCase(diskPath, found)) fd = OpenRegularDescriptor(found, kFlags, &info);
    if (fd < 0 && errno != EISDIR && errno != ENODEV) errno = ENOENT;
  }
  if (fd >= 0) *size = static_cast<int64_t>(info.st_size);
  return fd;
}

// A non-blocking open, then fstat: the stream itself blocks as usual afterwards.
FILE* PlatformOpenRegularFile(const std::string& path, const std::string& mode) {
  const bool update = mode.find('+') != std::string::npos;
  // "x": the file is made here and now; whatever already bears the name, a link included, is
  // refused rather than followed or truncated.
  const bool create = mode[0] == 'w' && mode.find('x') != std::string::npos;
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY));
  if (mode[0] == 'w') flags |= O_CREAT;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  if (create) flags |= O_EXCL | O_NOFOLLOW;
  struct stat info;
  const int fd = OpenRegularDescriptor(path, flags, &info);
  if (fd < 0) return nullptr;
  FILE* file = nullptr;
  std::string streamMode = mode;
  streamMode.erase(std::remove(streamMode.begin(), streamMode.end(), 'x'), streamMode.end());
  if ((mode[0] != 'w' || ftruncate(fd, 0) == 0) && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
    file = fdopen(fd, streamMode.c_str());
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

FILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
  std::string narrowMode;
  if (!path || !NarrowMode(mode, narrowMode)) {
    errno = EINVAL;
    return nullptr;
  }
  const std::string diskPath = NormalisePath(path);
  FILE* file = PlatformOpenRegularFile(diskPath, narrowMode);
  if (!file && errno == ENOENT && narrowMode[0] == 'r') {
    std::string found;
    if (FindWithoutCase(diskPath, found)) file = PlatformOpenRegularFile(found, narrowMode);
    if (!file && errno != EISDIR && errno != ENODEV) errno = ENOENT;
  }
  return file;
}

FILE* _wfsopen(LPCWSTR path, LPCWSTR mode, int /*shareFlag: POSIX files are always shared*/) {
  return _wfopen(path, mode);
}

FILE* PlatformOpenPrivateAppend(const char16_t* path) {
  if (!path || !path[0]) {
    errno = EINVAL;
    return nullptr;
  }
  // Non-blocking: a FIFO planted at the name is refused below rather than waited on.
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int fd = open(NormalisePath(path).c_str(), flags, kPrivateFileRights);
  if (fd < 0) return nullptr;
  struct stat info;
  int error = 0;
  if (fstat(fd, &info) != 0) error = errno;
  else if (!S_ISREG(info.st_mode)) error = ENODEV;
  // A file of another user, or one with a second name (a hard link), may be a file elsewhere
  // planted under this name: it is not written.
  else if (info.st_uid != geteuid() || info.st_nlink != 1) error = EPERM;
  else if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  FILE* file = error ? nullptr : fdopen(fd, "a");
  if (!file) {
    if (!error) error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

PrivateFolder PlatformMakeFolderPrivate(const char16_t* path, int* systemError) {
  if (systemError) *systemError = 0;
  if (!path || !path[0]) {
    if (systemError) *systemError = EINVAL;
    return PrivateFolder::Failed;
  }
  const std::string diskPath = NormalisePath(path);
  struct stat info;
  if (lstat(diskPath.c_str(), &info) != 0) {
    if (errno == ENOENT) return PrivateFolder::Missing;
    if (systemError) *systemError = errno;
    return PrivateFolder::Failed;
  }
  if (S_ISLNK(info.st_mode)) return PrivateFolder::Link;
  if (!S_ISDIR(info.st_mode)) return PrivateFolder::NotAFolder;
  // The checks and the change go through one handle: a link or another folder swapped in after
  // the lstat is refused (O_NOFOLLOW) or seen by fstat.
  const int fd = open(diskPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP) return PrivateFolder::Link;
    if (error == ENOTDIR) return PrivateFolder::NotAFolder;
    if (systemError) *systemError = error;
    return PrivateFolder::Failed;
  }
  PrivateFolder found = PrivateFolder::Ready;
  if (fstat(fd, &info) != 0) {
    if (systemError) *systemError = errno;
    found = PrivateFolder::Failed;
  } else if (info.st_uid != geteuid()) {
    found = PrivateFolder::OtherOwner;
  } else if ((info.st_mode & kOthersWriteRights) != 0 && fchmod(fd, kPrivateFolderRights) != 0) {
    if (systemError) *systemError = errno;
    found = PrivateFolder::Failed;
  }
  close(fd);
  return found;
}

namespace {

// The last-error code of a failed POSIX call.
BOOL FailWithErrno(int error) {
  switch (error) {
    case EEXIST: SetLastError(ERROR_ALREADY_EXISTS); break;
    case ENOENT: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case EACCES:
    case EPERM:
    case EROFS: SetLastError(ERROR_ACCESS_DENIED); break;
    case ENAMETOOLONG: SetLastError(ERROR_FILENAME_EXCED_RANGE); break;
    default: SetLastError(ERROR_GEN_FAILURE); break;
  }
  return FALSE;
}

// The folder part of a normalised path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, void* /*security*/) {
  if (!path || !path[0]) {
    SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Folders hold the player's files: private to the user.
  if (mkdir(NormalisePath(path).c_str(), kPrivateFolderRights) != 0) return FailWithErrno(errno);
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
  if (!existingName || !newName || !existingName[0] || !newName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string from = NormalisePath(existingName);
  const std::string to = NormalisePath(newName);
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
    // The check for an existing target and the move are one step: a rename that never
    // replaces, or, on file systems without it, link() (which fails on an existing target).
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return FailWithErrno(errno);
      if (link(from.c_str(), to.c_str()) != 0) return FailWithErrno(errno);
      unlink(from.c_str());
    }
  } else if (rename(from.c_str(), to.c_str()) != 0) {
    return FailWithErrno(errno);
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    const int folder = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return FailWithErrno(errno);
    const bool synced = fsync(folder) == 0;
    const int error = errno;
    close(folder);
    if (!synced) return FailWithErrno(error);
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  if (!path || !path[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (unlink(NormalisePath(path).c_str()) != 0) {
    if (errno == ENOENT) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    return FailWithErrno(errno);
  }
  return TRUE;
}

int _commit(int fd) { return fsync(fd) == 0 ? 0 : -1; }
