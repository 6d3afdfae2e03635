// Dynamic libraries: the callers look up optional Windows features only, none of which
// exist here, so every load fails and the callers go on without them.
#include "OrvanePlatform/Win32.h"

HMODULE LoadLibraryW(LPCWSTR) { return nullptr; }
FARPROC GetProcAddress(HMODULE, const char*) { return nullptr; }
BOOL FreeLibrary(HMODULE) { return FALSE; }
