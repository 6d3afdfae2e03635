// CEffectManager: the screen effects of one game object's items (CScreenEffect: storm,
// flicker, oscillation, pulsing flicker, scroll). Every game object owns one, created by its
// Load; the object adds an effect for each item whose effect kind is 1 to 5 when its model
// loads (SetElementEffect keeps the handle in the item), updates the manager in its own Update
// and saves it in its chunk 20004.
//
// A handle is a slot index + 1, 0 none. The slot array never shrinks while the object lives:
// removing an effect frees its slot and the next effect added takes the first free one. The
// manager counts the storm (type 1) and pulse (type 4) effects it holds: a manager with storm
// effects advances the world's storm cycle once per Update, one with pulse effects the pulse
// cycle (two such objects make the cycle run twice as fast, as the game always did).
#pragma once

#include "Managers/ScreenEffect.h"
#include "World/SharedInfosEx.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"

class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The effect kind whose effects pulse together.
constexpr u32 EFFECT_KIND_PULSE = EFFECT_TYPE_PULSE;

class CEffectManager : public CRootObject {
 public:
  explicit CEffectManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Deletes the effects without their Release: the items may be gone already.
  ~CEffectManager() override;

  virtual i32 Load() { return 0; }
  // Advances the shared cycles this manager's effects follow, then every effect in slot order.
  // 0.
  virtual i32 Update();
  // Every effect released (its item's effect alpha back to 1.0) and deleted. 0.
  virtual i32 Release();
  // When the manager holds storm effects: the thunder found again by name in the surround
  // manager's table (a loaded game's index may name another place) and requested for the next
  // sound preparation. ERR_FAILED when it
  // cannot be; else 0.
  virtual i32 RequestSounds();

  // A handle of a new effect of that type (1 to 5) for the item, after its Init and one Update;
  // 0 when the type is unknown, the effect refuses to start or memory runs out.
  u32 AddEffect(u32 type, u32 objectIndex, u32 elementIndex);
  // Releases and deletes the effect of a handle; other handles are ignored. 0.
  i32 RemoveEffect(u32 handle);
  // Release. 0.
  i32 RemoveAll() { return Release(); }
  // Restarts the world's pulse cycle.
  void RestartPulse();

  // The manager's record in its object's profile chunk: u32 slot count; per slot u32 type (0 a
  // free slot, nothing follows) and the effect's own state record; then u32 storm count and
  // u32 pulse count. ERR_FAILED at the first failed write.
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);
  // Reads the record written by SaveState in place of every effect held (deleted without their
  // Release, so that the items keep their alphas). A slot count beyond the chunk's bytes, a
  // short record, an unknown type (its size is unknown), counts that disagree with the slots
  // or a state no effect can hold are refused (ERR_FAILED, ERR_INVALID_DATA) and leave the
  // effects as they were; ERR_OUT_OF_MEMORY (also the world's last error) likewise. The shared
  // cycles the record holds (those of the last storm and pulse effects read) are kept aside,
  // the world's left as they are: a saved game only looked at changes nothing.
  i32 LoadState(CUtilsStreamChunk* chunk);
  // The world's storm and pulse cycles become those the last LoadState read, when it read any,
  // and every item shows what its effect's state gives (the object that takes the loaded
  // effects over calls it, before they next update).
  void ApplyLoadedCycles();

  // Whether every effect held animates an item of that object (elements: its item count).
  bool Addresses(u32 objectIndex, u32 elements) const;
  // Whether a 1-based handle names a live effect.
  bool IsLiveHandle(u32 handle) const { return handle != 0 && handle <= m_nEffectSlots && m_apEffects[handle - 1]; }
  // The effect of a handle, null for a free or unknown one.
  CScreenEffect* GetEffect(u32 handle) const { return IsLiveHandle(handle) ? m_apEffects[handle - 1] : nullptr; }

  u32 GetEffectCount() const;
  u32 GetStormCount() const { return m_nStormEffects; }
  u32 GetPulseCount() const { return m_nPulseEffects; }

  CSharedInfos* m_pSharedInfos;

 private:
  void DeleteAll(bool release);
  void Count(u32 type, i32 by);

  CScreenEffect** m_apEffects = nullptr;
  // The cycles of the last LoadState, and whether it read a storm and a pulse.
  StormCycle m_loadedStorm{};
  PulseCycle m_loadedPulse{};
  bool m_bLoadedStorm = false;
  bool m_bLoadedPulse = false;
  u32 m_nEffectSlots = 0;
  u32 m_nStormEffects = 0;
  u32 m_nPulseEffects = 0;
};
