// Stand-in: the extra text manager, only as far as the popup manager and the data tool's check
// use it.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/Types.h"

class CExtraTextManager : public CWorldElement {
 public:
  explicit CExtraTextManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}

  // Reads the popups group file of the world. 0 (also for a missing file), ERR_FAILED,
  // ERR_OUT_OF_MEMORY.
  virtual i32 LoadExtraTexts() {
    m_bExtraTextsLoaded = 1;
    return 0;
  }
  virtual i32 FindText(const char* name) {
    (void)name;
    return -1;
  }

  u8 m_bExtraTextsLoaded = 0;
  u32 m_nExtraTextCount = 0;
  u32 m_nExtraTextBase = 0xFFFFFFFFu;  // string-table index of extra text 0
};
