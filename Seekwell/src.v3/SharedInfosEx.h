// CSharedInfosEx: the game's extension of the world data, allocated zeroed by the game world
// and reached through m_pSharedInfosEx. The game's managers add their fields as they are built.
#pragma once

#include "OrvaneUtils/Types.h"

struct CSharedInfosEx {
  u8 bReserved;
};
