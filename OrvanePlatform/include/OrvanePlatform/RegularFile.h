// Opening files the way the whole program does: only regular files, never waiting.
#pragma once

#include <cstdio>
#include <string>

// fopen of a disk path as it stands (fopen's modes). The open does not wait and keeps only
// regular files: a FIFO without a writer would block the open and a FIFO or a device would
// block or never end the reads that follow. Null with errno set otherwise (EISDIR for a
// folder, ENODEV for any other non-regular file). "w" truncates only a regular file; "wx"
// creates a new file and refuses any existing name (EEXIST), a symbolic link included.
FILE* PlatformOpenRegularFile(const std::string& path, const std::string& mode);
