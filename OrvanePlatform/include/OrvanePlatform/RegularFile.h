// Opening files the way the whole program does: only regular files, never waiting; and the
// user's private files and folders, which nothing planted under their names can redirect.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// fopen of a disk path as it stands (fopen's modes). The open does not wait and keeps only
// regular files: a FIFO without a writer would block the open and a FIFO or a device would
// block or never end the reads that follow. Null with errno set otherwise (EISDIR for a
// folder, ENODEV for any other non-regular file). "w" truncates only a regular file; "wx"
// creates a new file and refuses any existing name (EEXIST), a symbolic link included.
FILE* PlatformOpenRegularFile(const std::string& path, const std::string& mode);

// Opens the regular file at a UTF-16 path for reading, as _wfopen(path, u"rb") opens it (the
// path read alike, the open never waiting), but as a descriptor, and tells its size from the
// open's own check: one call fewer than a stream and its size. The descriptor (closed on exec)
// is the caller's to close; -1 with errno set when the file cannot be opened (ENOENT: no
// file, EISDIR for a folder, ENODEV for another kind) and *size then -1.
int PlatformOpenForReading(const char16_t* path, int64_t* size);

// Opens the file at a UTF-16 path ('\\' and ".." read as _wfopen reads them) to append to it, as
// a file private to the user: a missing file is made with rights 0600. A symbolic link at path
// is refused, never followed (errno ELOOP), and so is anything but a regular file of the user
// with one name (ENODEV for another kind, EPERM for another owner or a second hard link). Null
// with errno set on failure; the stream is closed on exec.
FILE* PlatformOpenPrivateAppend(const char16_t* path);

// What PlatformMakeFolderPrivate found at a folder's place.
enum class PrivateFolder : uint8_t {
  Ready,       // a folder of the user, now without rights for other users to write in it
  Missing,     // nothing bears the name
  Link,        // a symbolic link, not followed
  NotAFolder,  // a file or another kind
  OtherOwner,  // a folder of another user
  Failed,      // it could not be opened or its rights could not be changed (systemError says why)
};

// Checks the folder at a UTF-16 path (the last level only; a final '/' is allowed) that holds
// the user's files, and takes group and other users' write rights away: such a folder gets the
// rights of a new one, 0700. The folder is opened without following a link and changed through
// that handle, so nothing swapped in meanwhile is changed. systemError (may be null) receives
// the errno of a failed step.
PrivateFolder PlatformMakeFolderPrivate(const char16_t* path, int* systemError = nullptr);
