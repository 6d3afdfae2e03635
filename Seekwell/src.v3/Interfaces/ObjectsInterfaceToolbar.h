// CObjectsInterfaceToolbar: the common base of the two toolbars at the edge of the scene (the list
// of items to find and the inventory). Both lay their contents out inside one element of their
// own object and have a previous and a next button element; the base holds the three element
// indices, takes them from the script through "setObjectParameters", refuses to start without
// them, and keeps them in the saved state.
#pragma once

#include "Interfaces/ObjectsInterface.h"

class CObjectsInterfaceToolbar : public CObjectsInterface {
 public:
  CObjectsInterfaceToolbar(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);

  // ERR_FAILED while any of the three elements is unset, else 0.
  i32 CheckParameters() override;
  // The base state, then previous, next and bounding box (u32 each). A short read, or an index
  // that is neither -1 nor one of the object's elements, answers ERR_FAILED and keeps the three.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  // The base state, then previous, next and bounding box. 0 or ERR_FAILED.
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // "toolbar_click_next", "toolbar_click_prev", "toolbar_boundingbox" (element name): SCRIPT_DONE
  // and the element is kept. Another key with an element name: SCRIPT_DONE_NOVALUE. A name no
  // element bears: ERR_FAILED whatever the key, nothing changes.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // The toolbar base has no queries: SCRIPT_DONE_NOVALUE.
  i32 getObjectParameters(ScriptHostCall* call) override;

  // -1 or one of the object's elements: what a saved element index may hold.
  bool IsElementIndexOrNone(u32 index) const { return index == 0xFFFFFFFFu || index < m_nElementCount; }

  u32 m_nPrevButton = 0xFFFFFFFFu;   // previous-button element, -1 unset
  u32 m_nNextButton = 0xFFFFFFFFu;   // next-button element, -1 unset
  u32 m_nBoundingBox = 0xFFFFFFFFu;  // element whose rectangle holds the contents, -1 unset
};
