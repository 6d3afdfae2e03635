// CObjectsInterfaceToolbox: the toolbox window (type 260), the interface object in which the
// in-game toolbox shows its message. The toolbox manager opens, updates, draws and closes it and
// routes the pointer to it; the object itself only knows which of its items is the close button
// (named by its script with "setObjectParameters"), tells the manager when a release hit that
// button, and keeps the button through saves.
#pragma once

#include "Interfaces/ObjectsInterface.h"

// The answer of HitTestButtons over the close button.
constexpr i32 TOOLBOX_CLOSE_BUTTON_HIT = 3;

class CObjectsInterfaceToolbox : public CObjectsInterface {
 public:
  CObjectsInterfaceToolbox(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);

  // 0 once the close button is known, else ERR_FAILED (the object is badly set up).
  i32 CheckParameters() override;
  // The base state, then the close button (u32). ERR_FAILED for a base state that fails, a short
  // read, or a button that is neither -1 nor one of the object's items (the button is kept).
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  // The close button as one u32 after the base state. 0 or ERR_FAILED.
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // "toolbox_message_close_button" (item name): the button becomes that item, -1 for a name no
  // item bears; SCRIPT_DONE in both cases. Any other key: ERR_FAILED.
  i32 LoadEventsFromParam(const char* key, const char* value) override;

  // TOOLBOX_CLOSE_BUTTON_HIT when the release at (x, y) and the press before it (the world's
  // pointer-at-press position) are both on the close button, else 0. With playSound a hit plays
  // the button's click sound, or the negative click sound when it has none. z is not used.
  virtual i32 HitTestButtons(f32 x, f32 y, f32 z, u8 playSound);

  i32 m_nCloseButton = -1;  // item index of the close button, -1 none
};
