// CObjectsInterfaceLabels (type 258): the label pictures that text popups show beside their
// pages. The world loads it with the objects it keeps loaded and keeps it across levels. It never
// updates or draws itself: the popup manager draws its items while a popup section shows a label
// group, and outside of that its item operations draw nothing. Its model's textures are loaded
// by name only: the popup manager loads each picture when a label group shows it.
#pragma once

#include "Interfaces/ObjectsInterface.h"

class CPopupManager;

class CObjectsInterfaceLabels : public CObjectsInterface {
 public:
  CObjectsInterfaceLabels(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
      : CObjectsInterface(sharedInfos, objectIndex, constructId) {
    m_nType = 258;
  }

  void Update() override {}
  void Draw() override {}
  // ERR_FAILED, nothing done, while the popup manager has no current label group; else the game
  // object's operation with its result narrowed.
  i32 UpdateElementMatrix(u32 item, f32 alpha, bool force) override;
  i32 DrawElement(u32 item) override;
  // The model with its textures by name only, then the popup manager's index of the label
  // pictures. 0 or ERR_FAILED.
  i32 LoadReleaseModel(u32 fileIndex) override;

  // The game object's operations with their results narrowed (ERR_FAILED or 0).
  i32 OnSkip() override;
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) override;
  i32 SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

 private:
  // The world's popup manager, or null.
  CPopupManager* PopupManager() const;
  bool HasCurrentLabel() const;
};
