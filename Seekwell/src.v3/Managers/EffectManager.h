// CEffectManager: the screen effects of one game object's items (glows, pulses). Each effect
// is addressed by a 1-based handle and names its item by object and element index. This is
// the bookkeeping the objects rely on (adding, removing, counting, restarting the shared
// pulse); the effects are not drawn yet.
#pragma once

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"

class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The effect kind whose effects pulse together.
constexpr u32 EFFECT_KIND_PULSE = 4;

class CEffectManager : public CRootObject {
 public:
  explicit CEffectManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  ~CEffectManager() override;

  virtual i32 Load() { return 0; }
  // Advances the pulse by the frame. 0.
  virtual i32 Update();
  // Drops every effect. 0.
  virtual i32 Release();

  // A 1-based handle of a new effect of that kind for the item; 0 when memory runs out
  // (ERR_OUT_OF_MEMORY in the world's last error).
  u32 AddEffect(u32 kind, u32 objectIndex, u32 elementIndex);
  // Drops the effect of a handle; unknown handles are ignored. 0.
  i32 RemoveEffect(u32 handle);
  // Drops every effect. 0.
  i32 RemoveAll();
  // Restarts the shared pulse of the pulse effects.
  void RestartPulse() { m_fPulseTime = 0.0f; }

  // The manager's record in its object's profile chunk: u32 slot count; per slot u32 kind (0 a
  // free slot, nothing follows), else u32 object index, u32 item index, u32 kind and the
  // kind's own state (storm 34 bytes, flicker 7, oscillate 5, pulse 12, scroll 16, other kinds
  // none); then u32 storm count and u32 pulse count. The effects are not drawn yet, so their
  // own state is written as zeros, but for the pulse position, which is the shared pulse time.
  // ERR_FAILED at the first failed write.
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);
  // Reads the record written by SaveState. A slot count beyond the chunk's bytes, a short
  // record, counts that disagree with the slots or a pulse time that is not finite are refused
  // with ERR_FAILED and change nothing; ERR_OUT_OF_MEMORY (also the world's last error)
  // likewise.
  i32 LoadState(CUtilsStreamChunk* chunk);
  // Whether a 1-based handle names a live effect.
  bool IsLiveHandle(u32 handle) const { return handle != 0 && handle <= m_nSlots && m_pSlots[handle - 1].kind != 0; }

  u32 GetEffectCount() const { return m_nEffects; }
  u32 GetPulseCount() const { return m_nPulses; }
  f32 GetPulseTime() const { return m_fPulseTime; }

  CSharedInfos* m_pSharedInfos;

 private:
  struct Effect {
    u32 kind;  // 0: free slot
    u32 objectIndex;
    u32 elementIndex;
  };
  Effect* m_pSlots = nullptr;
  u32 m_nSlots = 0;
  u32 m_nEffects = 0;
  u32 m_nPulses = 0;
  f32 m_fPulseTime = 0.0f;
};
