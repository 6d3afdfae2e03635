// Stand-in: the extra text manager, only as far as the popup manager uses it.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class CExtraTextManager : public CWorldElement {
 public:
  explicit CExtraTextManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
  virtual i32 FindText(const char* name) {
    (void)name;
    return -1;
  }

  u32 m_nExtraTextBase = 0xFFFFFFFFu;
};
