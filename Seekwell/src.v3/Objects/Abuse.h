// CAbuse: the click-abuse penalty of the exploration scenes. When the player clicks on nothing
// too often within a short time, a full-screen tinted image ("abuse.png") fades in, stays for a
// while and fades out; while it is anything but idle the world gives the pointer to the penalty,
// so the game takes no pointer event, and clicks made meanwhile prolong it. Settings: section
// "ABUSE" of the application parameters. The world creates and registers one instance in its
// LoadWorld sequence; the objects manager updates and draws it. The player's save keeps its
// state, count and clocks (profile chunk 260000), so that a resumed game punishes as the game
// never left would.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class CAbuse;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the penalty.
constexpr u32 ABUSE_CHUNK = 260000;

// The penalty's states.
enum AbuseState : u32 {
  ABUSE_FADING_IN = 0,
  ABUSE_SHOWN = 1,
  ABUSE_FADING_OUT = 2,
  ABUSE_IDLE = 3,
};

// The world's penalty, or null (no game world, or before LoadWorld built it).
CAbuse* WorldAbuse(CSharedInfos* sharedInfos);

// Reads the penalty's chunk and, with a penalty, gives it the state read (CAbuse::TakeState).
// A bare chunk (a game saved without a penalty) leaves it as it is. ERR_FAILED, with nothing
// changed, for a short record, a state beyond ABUSE_IDLE, or a clock or phase that is no
// number, negative or beyond the longest time the settings allow.
i32 LoadAbuseState(CUtilsStreamChunk* chunk, CAbuse* penalty);

class CAbuse : public CWorldElement {
 public:
  explicit CAbuse(CSharedInfos* sharedInfos);
  ~CAbuse() override;

  // Reads the settings, builds the quad and loads the image. 0 or ERR_FAILED.
  i32 Load() override;
  // Releases the quad. 0.
  i32 Release() override;
  // Places the quad's corners on the design screen again. 0.
  i32 Resize() override;
  // One step of the state machine.
  void Update() override;
  // The quad, unless idle.
  void Draw() override;
  // A click on nothing in an exploration level: 0 when the penalty started, was prolonged or is
  // fading in already; ERR_FAILED otherwise.
  virtual i32 CountMisclick();
  // Counter 1, clocks 0, idle. 0.
  virtual i32 Reset();
  // 1 unless idle.
  virtual u8 IsAbusing();
  // The chunk's data: u32 state, u8 click count, f32 window clock, f32 phase. 0 or ERR_FAILED.
  i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) const;
  // Takes a saved state, its clocks held within this game's settings (which may have changed
  // since): a fade's phase within 0..1, the time shown within ABUSE_SECONDS_SHOWED, the window
  // clock within IS_ABUSING_UNDER_SECONDS, no phase at rest.
  void TakeState(u32 state, u8 clickCount, f32 windowClock, f32 phase);

  C3DObject* m_pQuad = nullptr;
  u8 m_nClickCount = 1;
  u8 m_nClickLimit = 0;     // "ABUSE_OVER_CLICK", at least 2
  f32 m_fShownSeconds = 0.0f;   // "ABUSE_SECONDS_SHOWED", whole seconds
  f32 m_fWindowSeconds = 0.0f;  // "IS_ABUSING_UNDER_SECONDS", whole seconds
  f32 m_fWindowClock = 0.0f;    // frame units
  f32 m_fPhase = 0.0f;          // alpha 0..1 while fading, remaining frame units while shown
  u32 m_nState = ABUSE_IDLE;
  u32 m_nTint = 0xFF100000;     // "ABUSE_COLOR_A/R/G/B", ARGB

 private:
  void PlaceCorners();
  // The screenshot's fade speed ("SCREENSHOT_FADE_RATIO_SPEED"), the pace of every fade of
  // a full-screen picture.
  f32 FadeSpeed() const;
};
