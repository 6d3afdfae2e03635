// CPopupManager: the world's manager of text popups, narrator lines and message popups. Only
// what the labels interface object reads of it is declared here.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/Types.h"

class CPopupManager : public CWorldElement {
 public:
  explicit CPopupManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}

  // Builds the image bookkeeping of the labels interface object. 0, or ERR_OUT_OF_MEMORY.
  i32 IndexLabelImages() { return 0; }

  // The label group of the current section, -1 none: the labels interface object draws and
  // updates its items only while it is not -1.
  i32 m_nLabelGroup = -1;
};
