// CMotionManager: what the position and scaling managers share. Each running motion is an ease
// kept in a slot array addressed by 1-based handles (handle = slot index + 1, 0 = none; an
// empty slot is reused lowest first, handles carry no serial; see MotionSlots.h). Scripts that
// wait for motions hand their command handle to the manager's list, which is completed in
// every frame in which no motion of that manager runs. The world owns one manager of each
// kind, built in its LoadWorld sequence, updated every frame and saved in the profile. Each
// manager adds what it moves, its ease type and how a profile restores its eases.
#pragma once

#include "Managers/MotionSlots.h"
#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/RootObject.h"

template <class Ease>
class CMotionManager : public CRootObject {
 public:
  explicit CMotionManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  ~CMotionManager() override {
    // The objects may be gone by now: the motions are deleted without touching them.
    MotionSlots<Ease>::Delete(m_ppAnims, m_nSlots);
    delete m_pCommands;
  }

  // Makes the command list. ERR_OUT_OF_MEMORY (also the world's last error) without a list;
  // ERR_FAILED when the list's Load fails; 0.
  virtual i32 Load() { return LoadCommandList(m_pSharedInfos, m_pCommands); }
  // Stops and deletes every motion, frees the slots (both counts 0), releases and deletes the
  // command list. 0.
  virtual i32 Release() {
    Slots().Release();
    ReleaseCommandList(m_pCommands);
    return 0;
  }
  // Steps every motion; one whose Update answers negative is stopped, deleted and its slot
  // emptied. When no motion is left, completes the command list with (0, 0, 0).
  virtual void Update() { Slots().Update(m_pCommands); }
  // The manager's chunk: active count, slot count, per slot the kind (0 empty) and the
  // motion's record with its target row (MotionSlots.h), then the command list. A chunk that
  // does not hold together is refused with ERR_FAILED and changes nothing; ERR_OUT_OF_MEMORY
  // likewise.
  virtual i32 LoadState(CUtilsStreamChunk* chunk) = 0;
  // Writes the chunk's fields. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
    return Slots().Save(tree, chunk, m_pCommands);
  }

  // Stops and deletes every motion; the slot array keeps its size.
  void RemoveAll() { Slots().StopAll(); }
  // Stops and deletes the motion of that handle. Nothing for 0, a handle beyond the slots or
  // an empty slot. 0.
  i32 Remove(u32 handle) { return Slots().Remove(handle); }
  // Adds a waiting script's handle to the list: the list's Add result.
  i32 AddCommand(const CommandHandle* handle) { return handle && m_pCommands ? m_pCommands->Add(*handle) : ERR_FAILED; }

  // The easing table by name (exact, case-sensitive): the row (-1 unknown), its curve (null for
  // "none" and unknown names), the table's own copy of the name (null unknown).
  static i32 GetEaseIndex(const char* name) { return EaseCurveFindRow(name); }
  static EaseCurve GetEaseFunction(const char* name) { return EaseCurveFindFunction(name); }
  static const char* GetEaseName(const char* name) { return EaseCurveFindName(name); }

  CSharedInfos* m_pSharedInfos;
  Ease** m_ppAnims = nullptr;  // the slots; null = empty
  u32 m_nSlots = 0;
  u32 m_nActive = 0;  // non-empty slots
  CCommandList* m_pCommands = nullptr;

 protected:
  MotionSlots<Ease> Slots() { return {m_ppAnims, m_nSlots, m_nActive}; }

  // The easing row a new motion takes, null for an index beyond the table. "none" eases as
  // "linear" does; the motion keeps that name, so that its record reads back.
  static const EaseCurveRow* EaseRow(i32 easeIndex) {
    if (easeIndex < 0 || easeIndex >= EASE_CURVE_ROW_COUNT) return nullptr;
    return &EaseCurveTable[easeIndex == 0 ? 1 : easeIndex];
  }
};
