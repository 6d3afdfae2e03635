// CSharedInfosEx: the game's extension of the world data, allocated zeroed by the game world
// and reached through m_pSharedInfosEx. The game's managers add their fields as they are built.
#pragma once

#include "OrvaneUtils/Types.h"

class CCommandManager;
class CGameServices;
class CScriptManager;

struct CSharedInfosEx {
  u8 bReserved;
  // The raw data folder name inside the packer (e.g. "_raw.full.Win32/"): script and object
  // file names are built on it.
  wchar m_szRawFolder[UTILS_PATH_MAX];
  // The world's command manager, reached by the command lists and the script manager.
  CCommandManager* m_pCommandManager;
  // The parts of the world that the script and command managers call (objects, chapters,
  // timers, world state); null until the world provides them.
  CGameServices* m_pGameServices;
  // The world's script manager, through which game objects create and release their script
  // holders; null until the world builds it.
  CScriptManager* m_pScriptManager;
};
