// The per-user folder that holds the player's files (options and profiles), the full paths of
// those files and of the game's log, their safe replacement on disk, and the opening of a web
// page.
//
// Folder: the base folder, "/", the folder word, " ", the raw-file signature and "/". The base
// folder is $APPDATA when it is set and not empty, otherwise $XDG_DATA_HOME when it is an
// absolute path, otherwise $HOME/.local/share. File: the folder, the signature, ".v3." and the
// file name ("%s%s.v3.%s"). The log's folder is named alike under the state base folder:
// $APPDATA again when it is set (the log then sits beside the player's files), otherwise
// $XDG_STATE_HOME when it is an absolute path, otherwise $HOME/.local/state. Every path fits
// UTILS_PATH_MAX characters with its zero; a longer one is refused rather than cut, so a file is
// never written under a shortened name.
//
// The game's own folder (the last level, never the base folders above it) is made private to the
// player, 0700. One that already exists is used only when it is a folder of the player: other
// users' write rights are taken away from it; a symbolic link, a file or another user's folder
// is refused, with the reason given as text for the log.
#pragma once

#include <string>

#include "OrvaneUtils/Types.h"

struct CSharedInfos;

// The folder word of every per-user folder of the game.
constexpr wchar USER_FOLDER_WORD[] = u"Seekwell";

// The base folder followed by "/" into out (capacity characters). 0; ERR_FAILED (out empty)
// when no base folder is known or it does not fit.
i32 GetUserDataFolder(wchar* out, u32 capacity);

// Creates every missing folder level of path (a buffer of UTILS_PATH_MAX characters that is
// rewritten: '\\' becomes '/', and a final '/' is added when missing). Existing levels are
// accepted. 0, or ERR_FAILED at the first level that can be neither found nor made.
i32 CreateDirectories(wchar* path);

// The full path of the user file fileName of the game whose raw-file signature is signature
// into out (UTILS_PATH_MAX characters). With createFolders set, the folder's missing levels
// are made first (a failure shows later as a file that cannot be written). 0, or ERR_FAILED
// with out empty when there is no base folder, the path is too long or the game's folder is
// refused; refusal (may be null) then receives why the folder was refused (empty otherwise).
i32 MakeUserFilePath(const wchar* signature, const wchar* fileName, u8 createFolders, const wchar* folderWord,
                     wchar* out, std::string* refusal = nullptr);

// The full path of the log of the game named appName, "<appName>.log" in the game's folder
// under the state base folder, into out (UTILS_PATH_MAX characters); the folder's missing
// levels are made. 0, or ERR_FAILED with out empty when there is no base folder, the path is
// too long or the folder is refused (refusal, may be null, then says why).
i32 MakeUserLogPath(const wchar* appName, wchar* out, std::string* refusal = nullptr);

// Replaces the file at path by size bytes of data: they go to "<path>.tmp" in the same folder,
// are flushed to disk, and the temporary file is renamed over path. The temporary file is
// always a new file: a name left by an earlier run is removed first, and a symbolic link
// planted under that name is removed, never followed, so nothing outside the folder is
// written. Any failure removes the temporary file and leaves the old file as it was. 0 or
// ERR_FAILED; systemError (may be null) then receives the errno of the step that failed.
i32 WriteFileReplacing(const wchar* path, const void* data, u32 size, i32* systemError = nullptr);

// Removes "<path>.tmp", the temporary file of WriteFileReplacing that a crash may have left
// (a link is removed itself, not its target). true when there was one to remove.
bool RemoveStaleTemporary(const wchar* path);

// Moves the file at path aside to "<path>.<word>-<n>", n the smallest number from 1 whose name
// is free: an earlier file kept so is never replaced. The file keeps its contents and its
// permissions (it is renamed, not copied). 0 with keptAs (may be null) set to the new name;
// 0 with keptAs empty when there is no file at path; ERR_FAILED with systemError (may be
// null) set otherwise.
i32 MoveFileAside(const wchar* path, const wchar* word, std::u16string* keptAs, i32* systemError = nullptr);

// The system's own text for an errno value ("No space left on device").
std::string SystemErrorText(i32 systemError);

// Asks the desktop to open a web address (http or https only; anything else is refused by the
// platform layer). postQuit and shared are not used: the game opens addresses only as it ends.
// 0 when the opener was started, ERR_FAILED otherwise.
i32 OpenURL(const wchar* address, bool postQuit, CSharedInfos* shared);
