// The one log writer of the system.
#pragma once

#include "OrvaneUtils/UtilsFormat.h"

// Line length of the log, terminator included; longer lines are truncated.
constexpr u32 UTILS_LOG_LINE_MAX = 4096;

// Writes a finished line, unchanged, to the debugger output, to stderr (UTF-8) and, when the
// path is neither null nor empty, appended to the log file (UTF-8; opened and closed per
// line; made private to the user, 0600; a file that fails to open is skipped, and so is a
// symbolic link at the path, never followed, or a file that is not the user's own).
void UtilsLogLine(const wchar* logPath, const wchar* line);

// UtilsLog(log path, enable, format, ...): when enable is 0 nothing happens at all; otherwise
// formats one line of at most UTILS_LOG_LINE_MAX - 1 characters and writes it.
template <class... A>
void UtilsLog(const wchar* logPath, u8 enable, const wchar* format, const A&... args) {
  if (!enable) return;
  wchar line[UTILS_LOG_LINE_MAX];
  UtilsSprintf(line, format, args...);
  UtilsLogLine(logPath, line);
}
