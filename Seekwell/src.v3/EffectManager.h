// CEffectManager: the screen effects of one game object's items (glows, pulses). Each effect
// is addressed by a 1-based handle and names its item by object and element index. This is
// the bookkeeping the objects rely on (adding, removing, counting, restarting the shared
// pulse); the effects are not drawn yet.
#pragma once

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"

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
