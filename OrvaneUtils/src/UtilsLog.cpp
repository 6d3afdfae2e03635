#include "OrvaneUtils/UtilsLog.h"

#include <cstdio>
#include <string>

#include "OrvanePlatform/RegularFile.h"
#include "OrvanePlatform/Win32.h"

void UtilsLogLine(const wchar* logPath, const wchar* line) {
  if (!line) return;
  // The line is written as it stands, never used as a format: a '%' in a file name or a
  // message reaches every sink unchanged.
  OutputDebugStringW(line);
  const std::string bytes = UtilsUtf16ToUtf8(line);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
  if (!logPath || !logPath[0]) return;
  // Opened and closed per line so that an external viewer sees each line at once. The log holds
  // the player's folder paths: a private file, and a link planted at its name is not followed.
  FILE* file = PlatformOpenPrivateAppend(logPath);
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  std::fclose(file);
}
