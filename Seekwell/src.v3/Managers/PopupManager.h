// Stand-in for the popup manager: the declarations the objects' script functions use.
#pragma once

#include "Managers/CommandManager.h"
#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/ResultCodes.h"

class CPopupManager : public CWorldElement {
 public:
  explicit CPopupManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
  virtual i32 ShowPopupText(u32 number) { (void)number; return ERR_FAILED; }
  virtual i32 AddCommand(const CommandHandle* handle) { (void)handle; return ERR_FAILED; }
};
