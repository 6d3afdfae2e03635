// C3DObjectModifier: animates one entry (sub-mesh) of a 3D object by keys. Each key has a
// duration in frame-factor units (1/30 s, m_dFrameFactor of the world data); the clock walks
// from key to key, wraps from the last key to the first, and gives a factor from 0 to 1 inside
// the current key. The kinds interpolate linearly between the current key and the next one:
// scale, position, rotation, alpha and colour return the value for the caller to apply; the two
// vertex kinds write the target object's vertices themselves (3DObjectModifierValue.h,
// 3DObjectModifierVertex.h).
//
// Positions: the clock can be placed at, and play ranges are given as, indexes into a table of
// positions {key, time within the key}. Create builds the table by cutting every key into
// pieces of `step` units; Load reads it from the stream.
//
// Stream format (little-endian), as Save writes it:
//   u32 key count K (the reader reads it first and passes it to Load), u32 version 2,
//   u32 target entry, f32 step, u32 position count N (not 0), N x {u32 key, f32 time},
//   then the kind part (durations and values of the K keys).
// Play state (SaveState / LoadState), 31 bytes: u32 mode, u8 applied, u8 reverse, f32 step,
//   f32 speed, u32 loop start, u32 range end, u32 current key, f32 time, u8 finished.
//
// Everything read is checked before it is used: at least one key, every position naming a key,
// counts against the bytes the stream holds, durations finite and not negative, play states
// within the tables. A modifier whose keys all last 0 does not move. Every destructor frees
// nothing: Release runs first.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class CUtilsStream;
class C3DObject;

// Kinds, in the order of the seven modifier slots of an entry.
enum ModifierKind : u32 {
  MODIFIER_SCALE = 0,
  MODIFIER_POSITION = 1,
  MODIFIER_ROTATION = 2,
  MODIFIER_DIRECT_ALPHA = 3,
  MODIFIER_DIRECT_COLOR = 4,
  MODIFIER_VERTEX_POSITION = 5,
  MODIFIER_VERTEX_TEXTURE = 6,
  MODIFIER_KIND_COUNT = 7,
};

// Play modes: 0 plays once, 3 is stopped, any other value loops.
constexpr u32 MODIFIER_MODE_ONCE = 0;
constexpr u32 MODIFIER_MODE_LOOP = 2;
constexpr u32 MODIFIER_MODE_STOPPED = 3;

constexpr u32 MODIFIER_STREAM_VERSION = 2;
constexpr u32 MODIFIER_STATE_SIZE = 31;
// Most positions Create makes; a finer subdivision is refused rather than allocated.
constexpr u32 MODIFIER_POSITION_MAX = 1u << 20;
// Steps of GetFactor's walk, per key, before it takes whole laps of the keys at once.
constexpr u32 MODIFIER_WALK_LAPS = 64;

struct ModifierPlayState {
  u32 nMode;       // 0 once, 3 stopped, other values loop; 2 after construction
  u8 bApplied;     // the vertex kinds wrote the current key while its factor was exactly 0
  u8 bReverse;     // the texture-coordinate kind takes the keys in reverse order
  f32 fSpeed;      // clock units per frame-factor unit; 1 after construction
  u32 nLoopStart;  // position index the clock jumps back to
  u32 nRangeEnd;   // position index where play ends; the position count means the last key
  u32 nCurrentKey;
  f32 fTime;  // time within the current key
  u8 bFinished;
};

struct ModifierPosition {
  u32 nKey;
  f32 fTime;
};

class C3DObjectModifier : public CRootObject {
 public:
  // Play state: mode 2 (loop), speed 1, everything else 0; step 1; the state pointer on the
  // embedded record.
  explicit C3DObjectModifier(CSharedInfos* sharedInfos);
  ~C3DObjectModifier() override = default;

  // A new modifier of a kind (MODIFIER_SCALE .. MODIFIER_VERTEX_TEXTURE) on the world data;
  // null for a kind above 6 or when it cannot be allocated.
  static C3DObjectModifier* CreateFromKind(u32 kind, CSharedInfos* sharedInfos);

  // 1: stores target, entry, key count and step, and builds the position table: for every key
  // the position {key, 0}, then, when its duration d exceeds the step (and the step is
  // positive), {key, s} for s = step, 2 step, ... while s < d (a running f32 sum); the last key
  // only {last, 0}. The table is sized by counting (capacity is not needed). 0;
  // ERR_OUT_OF_MEMORY (also in m_nLastError) when the table cannot be allocated or would exceed
  // MODIFIER_POSITION_MAX positions.
  virtual i32 Create(C3DObject* target, u32 targetEntry, u32 keyCount, u32 capacity, f32 step);
  // 2: frees the position table and the keys; both counts become 0. Always 0.
  virtual i32 Release();
  // 3: advances the clock by m_dFrameFactor x speed and returns the factor (0..1) inside the
  // current key. Stopped or finished: 0 (finished set). Play once ends at the end of the range
  // with 0 and finished. Looping jumps from the range end back to the loop start. With no key,
  // or when the keys on the way all last 0 (the clock cannot move), 0 and the clock stays. A
  // call takes at most MODIFIER_WALK_LAPS steps per key before whole laps of the keys are taken
  // at once, so its cost is bounded by the key count whatever the durations.
  virtual f32 GetFactor();
  // 4: reads the modifier from the stream (after its key count, given here). On success the
  // modifier holds the stream's content, full range, speed 1, clock at position 0, mode kept.
  // ERR_FAILED for a version other than 2, no key or no position, a position naming no key, a
  // count beyond the bytes left, a bad duration or a short read; ERR_OUT_OF_MEMORY (also in
  // m_nLastError). On failure nothing changes.
  virtual i32 Load(CUtilsStream* stream, u32 keyCount);
  // 5: writes the modifier in the stream format. ERR_FAILED when there is no key or no
  // position, the kind cannot be written (vertex kinds: first key without triangles, or keys of
  // different triangle counts) or a write fails; else 0.
  virtual i32 Save(CUtilsStream* stream);
  // 6: reads a 31-byte play state (the step too; non-zero bytes are true). ERR_FAILED for a
  // short read or a state outside the tables (current key, loop start, range end) or with a
  // time, speed or step that is not a finite number (step also positive); nothing changes then.
  virtual i32 LoadState(CUtilsStream* stream);
  // 7: writes the 31-byte play state; the second word is not read. 0, or ERR_FAILED.
  virtual i32 SaveState(CUtilsStream* stream, u32 unused);
  // 8: plays the positions from first to last in `seconds` (0 or less: speed 1). first at or
  // beyond the position count becomes 0; last of 0, at or beyond the count, or not above first
  // becomes the count (the end of the keys). The clock moves to position first unless force is
  // false and the range is already this one. Clears applied and finished. Returns the position
  // count.
  virtual u32 SetRange(u32 first, u32 last, f32 seconds, bool force);
  // 9: sets the mode, clears applied and finished; with rewind the clock moves to position 0
  // (not the loop start).
  virtual void Start(u32 mode, bool rewind);
  // 10: the texture-coordinate kind takes the keys in reverse order while set.
  virtual void SetReverse(bool reverse);
  // 11: moves the clock to a fraction of the total duration; exactly 0 picks a random key and a
  // random time inside it (two values of the world's random source). A fraction beyond the end
  // changes nothing.
  virtual void SetTime(f32 fraction);
  // 13: the finished flag.
  virtual bool IsFinished();
  // 14: the key's duration; 0 in the base and for a key out of range.
  virtual f32 GetKeyTime(u32 key);

  // Points the play-state pointer back at the embedded record.
  void ResetStatePointer() { m_pState = &m_state; }

  CSharedInfos* m_pSharedInfos;
  ModifierPlayState m_state;
  ModifierPlayState* m_pState;
  f32 m_fStep = 1.0f;
  u32 m_nPositionCount = 0;
  ModifierPosition* m_pPositions = nullptr;
  u32 m_nKeyCount = 0;
  C3DObject* m_pTarget = nullptr;
  u32 m_nTargetEntry = 0;

 protected:
  // The kind part of the stream. LoadKeys reads count keys and replaces the keys (and the key
  // count) only when everything was read and checked; the base has no kind part: ERR_FAILED.
  virtual i32 LoadKeys(CUtilsStream* stream, u32 count);
  virtual i32 SaveKeys(CUtilsStream* stream);
  // Frees the keys of the kind; the base has none.
  virtual void FreeKeys() {}
  // Called whenever the keys or the clock are set from outside the clock's own walk (Create,
  // Release, SetRange, Start, SetTime, a loaded state); the base does nothing.
  virtual void OnClockPlaced() {}
  // Stores the code in the world's m_nLastError and returns it.
  i32 SetLastError(i32 code);
  // Bytes the stream can still give (UINT64_MAX when it cannot tell).
  static u64 BytesLeft(CUtilsStream* stream);
  // True when the f32 is a finite number not below 0.
  static bool IsDuration(f32 value);

 private:
  void MoveToPosition(u32 position);
  void JumpToLoopStart(f32 endTime);
  template <class NextKey>
  bool SkipLaps(NextKey& nextKey, const f32* d, f32 endTime);
};
