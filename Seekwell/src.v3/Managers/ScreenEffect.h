// CScreenEffect: the base of the screen effects, small animations of one item of one game
// object: a flicker, a regular glow, pulses that come and go, storm lightning (all through the
// item's effect alpha, m_fEffectAlpha) or a texture that scrolls. The object's effect manager
// creates them (construction, Init, one Update), updates them once per update of the object,
// saves them in its chunk and deletes them (after Release, except when a profile state replaces
// them).
//
// An effect names its item by object index and item index and looks the item up again at every
// step, through the objects manager: an item that no longer exists is left alone. Its
// parameters (EffectRecord: period, alpha range, angle) come from the object file; a period that
// is not a positive number animates nothing (the item stays at its high level and no texture
// scrolls), so a bad file never strobes the screen nor spreads NaN into a mesh.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CObjectsBase;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct ElementInfo;
struct EffectRecord;
struct PulseCycle;
struct StormCycle;

// Effect types, as items and the profile name them.
enum ScreenEffectType : u32 {
  EFFECT_TYPE_STORM = 1,
  EFFECT_TYPE_FLICKER = 2,
  EFFECT_TYPE_OSCILLATE = 3,
  EFFECT_TYPE_PULSE = 4,
  EFFECT_TYPE_SCROLL = 5,
};

class CScreenEffect : public CRootObject {
 public:
  CScreenEffect(CSharedInfos* sharedInfos, u32 objectIndex, u32 itemIndex, u32 type)
      : m_pSharedInfos(sharedInfos), m_nObjectIndex(objectIndex), m_nItemIndex(itemIndex), m_nType(type) {}

  // The effect of a type 1 to 5 for the item; null for another type or without memory.
  static CScreenEffect* Create(CSharedInfos* sharedInfos, u32 type, u32 objectIndex, u32 itemIndex);

  // Starts the animation. 0, or negative when the effect cannot run (the manager discards it).
  virtual i32 Init() { return 0; }
  // The item's effect alpha back to 1.0. 0.
  virtual i32 Release();
  // One step of the animation. 0.
  virtual i32 Update() { return 0; }
  // The item's effect alpha as the effect's state gives it, without a step: what a loaded
  // effect shows before its first Update.
  virtual void Show() {}
  // The state record: u32 object index, u32 item index, u32 type, then the type's own fields.
  // ERR_FAILED on a short read; ERR_INVALID_DATA for values no effect can hold (the type read
  // differs from the effect's, a shared phase above 3, a number that is not finite).
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  CSharedInfos* m_pSharedInfos;
  u32 m_nObjectIndex;
  u32 m_nItemIndex;
  u32 m_nType;

 protected:
  // The item, or null when its object or the item is gone.
  ElementInfo* Item();
  // The item's parameters when it has them and their period can animate, else null.
  const EffectRecord* AnimatedParams();
  // The next number of the effects' random source, and as a fraction 0..1.
  u32 Random();
  f32 RandomUnit();
  // A level byte drawn between two levels (either order): from, plus the random fraction of the
  // way to `to`, truncated towards zero.
  u8 RandomLevel(u8 from, u8 to);
  // Notes once in the log that the item's period animates nothing.
  void LogStillPeriod();
};

// The world's shared cycles (null without the game's extension block).
StormCycle* WorldStormCycle(CSharedInfos* sharedInfos);
PulseCycle* WorldPulseCycle(CSharedInfos* sharedInfos);
// The next number of the effects' own random source (the world's without the game's extension
// block).
u32 EffectRandom(CSharedInfos* sharedInfos);
// The frame factor as the cycles step with it: a factor that is not a finite non-negative
// number counts as 0.
f32 EffectFrameFactor(const CSharedInfos* sharedInfos);
