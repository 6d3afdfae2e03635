// CObjectsInterfacePopups (type 259): the elements from which the popup manager builds its text
// and message popups: a background, a top and a bottom band, previous and next buttons, a close
// button, the reference element in whose box a message shows its item, and a list of further
// elements drawn with a message. The object itself neither updates, draws nor takes the
// pointer: the popup manager draws its elements with its own fades, switches the buttons with
// EnableButtons and asks HitTestButtons which button a click hit.
#pragma once

#include "Interfaces/ObjectsInterface.h"

// HitTestButtons' answers.
enum PopupButton : u32 {
  POPUP_BUTTON_NONE = 0,
  POPUP_BUTTON_NEXT = 1,
  POPUP_BUTTON_PREVIOUS = 2,
  POPUP_BUTTON_CLOSE = 3,
};

class CObjectsInterfacePopups : public CObjectsInterface {
 public:
  CObjectsInterfacePopups(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 259;
  }
  ~CObjectsInterfacePopups() override;

  // Frees the items array, then the base release. 0.
  i32 Release() override;
  // Nothing of their own: the popup manager draws the elements and routes the pointer.
  void Update() override {}
  void Draw() override {}
  i32 OnPointerDown(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerMove(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerUp(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnClick(f32, f32, u8) override { return ERR_FAILED; }

  // "setObjectParameters": an element key stores the named element's index (-1 for a name the
  // object lacks, which CheckParameters then refuses); "popup_message_items" replaces the items
  // array with the named elements of a comma list, unknown names skipped. SCRIPT_DONE;
  // ERR_OUT_OF_MEMORY (also the world's last error); ERR_FAILED for any other key.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // ERR_FAILED when one of the seven elements is unset or the items array is empty; else 0.
  i32 CheckParameters() override;

  // Which button a click hit: the element under (x, y) must also be under the point where the
  // pointer was pressed. POPUP_BUTTON_NEXT, _PREVIOUS, _CLOSE, or POPUP_BUTTON_NONE (no element,
  // another element, a press elsewhere). With playSound a hit button plays its own click sound,
  // or the default one. unused is not read.
  virtual u32 HitTestButtons(f32 x, f32 y, u32 unused, u8 playSound);
  // Each button switched on (clickable, not consumed, neither draggable, droppable nor
  // rotatable) or off (consumed). Buttons not set are left alone. 0.
  virtual i32 EnableButtons(bool previousOn, bool nextOn, bool closeOn);

  // The element fields, then the items array. ERR_FAILED at a failed write.
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // The base state, then the fields of SaveStateEx. Every element must be -1 or an element of
  // the object and the item count must fit the bytes left: ERR_FAILED otherwise (the fields
  // then unchanged); ERR_OUT_OF_MEMORY (also the world's last error).
  i32 LoadState(CUtilsStreamChunk* chunk) override;

  u32 m_nBackground = 0xFFFFFFFFu;
  u32 m_nPrevButton = 0xFFFFFFFFu;
  u32 m_nNextButton = 0xFFFFFFFFu;
  u32 m_nBandUp = 0xFFFFFFFFu;
  u32 m_nBandDown = 0xFFFFFFFFu;
  u32 m_nCloseButton = 0xFFFFFFFFu;
  u32 m_nItemRef = 0xFFFFFFFFu;
  u32* m_pItems = nullptr;  // owned
  u32 m_nItemCount = 0;

 private:
  // The element field a key names, null for another key.
  u32* ElementField(const char* key);
  bool IsElementOrNone(u32 element) const { return element == 0xFFFFFFFFu || element < m_nElementCount; }
};
