// CObjectsLevelWheels: the rotating wheels (type 522, section "LEVELS_WHEELS").
//
// A picture is cut into concentric rings, the wheels, each a textured rectangle of its own size
// centred on the play item, all drawn from one mesh of one entry per wheel. "reset" sets every
// wheel at a random angle; the player turns them back, either a step at a time by clicks (right
// of the play item's centre forward, left of it backward) or continuously by dragging, with a
// snap on release. A wheel may turn others with it (its row of the link table). When every wheel
// stands at angle 0 (within its margin in drag mode) the level is finished and the wheels are no
// longer drawn.
//
// Angles are counted in steps of the wheel (0 .. steps); a wheel of n steps is drawn turned by
// angle x (360 div n) degrees, so a wheel whose step count does not divide 360 jumps by the
// remainder when it comes round to 0. Wheels are listed from the outermost: a press selects the
// last wheel whose pick radius holds the pointer, the innermost one.
//
// Keys of "setObjectParameters" (numbers read as atoi does; below 1 counts as 1):
//   "wheel_game_play"     the play item's name (unknown: ERR_FAILED)
//   "wheel_nb_count"      the number of wheels, 1 to 255 (above: ERR_FAILED, nothing changes);
//                         a new, zeroed wheel set with one texture per wheel and no links
//   "wheel_angle"         the steps of a full turn of the next wheel     } one value per wheel,
//   "wheel_finish_marge"  the drag-mode margin of the next wheel, steps  } in wheel order; a value
//   "wheel_pourcent"      the next wheel's size, percent of the play item} beyond the wheels or
//                                                                          above 65535: ERR_FAILED
//   "wheel_attached"      1-based wheels that the next wheel turns ("2,3"); a number outside the
//                         wheels or a row beyond the wheels: ERR_FAILED, the row not taken
//   "wheel_text_name"     every wheel k's picture: "levels/<name>_%02d.png" (k from 1); a name
//                         too long for a file name: ERR_FAILED
//   "wheel_snap_drag"     the drag snap step (kept in a byte; 0 snaps as 1)
//   "wheel_dragged"       1: drag play, else click play
//   "wheel_random_count"  kept in a byte and saved; not used
// Other keys are taken and change nothing. The script text is never written.
//
// CheckParameters builds the mesh and loads the pictures; it refuses a level without a play
// item, without wheels, with a wheel of no steps or without picture names, or whose pictures do
// not load. "reset" refuses a level that could not be played (no play item, a wheel of no steps).
//
// Saved state, after the game object's record, little-endian and as the fields lie:
//   i32 play item, u8 finished, u32 wheel count;
//   u32 steps, margins, sizes and links given;
//   u8 random count, u8 snap step, u8 drag mode, u8 wheel count (the same count, 0 to 255);
//   count x u16 sizes, count x u16 steps, count x u16 margins; count x count link bytes;
//   per wheel: u32 0, f32 angle, u8 selected, f32 radius, u32 0, the picture name as an
//   inverted narrow string record, u8 turning forward, u8 turning backward, u8 check when done,
//   f32 step time, f32 step ratio;
//   then the level's finished waiter (u8 + u32).
// Loading checks every count, index and value before anything is kept, then builds the mesh
// and the pictures again (when the level has its mesh and can be played).
#pragma once

#include <string>
#include <vector>

#include "Objects/ObjectsLevel.h"

class C3DObject;
class C3DTexture;
class CUtilsStreamChunk;

// One wheel.
struct WheelRecord {
  u32 m_nReserved0 = 0;         // saved only
  f32 m_fAngle = 0.0f;          // in steps, 0 .. steps
  u8 m_bSelected = 0;           // under the last press
  f32 m_fRadius = 0.0f;         // pick radius: play width x size x 0.005
  u32 m_nReserved1 = 0;         // saved only
  std::string m_sTextureName;   // "levels/<name>_%02d.png"; empty: none given
  u8 m_bTurningForward = 0;     // a click step forward is being animated
  u8 m_bTurningBackward = 0;    // a click step backward is being animated
  u8 m_bCheckWhenDone = 0;      // the clicked wheel: test the win when its step ends
  f32 m_fStepTime = 0.0f;       // 0 .. 1 progress of the step
  f32 m_fStepRatio = 0.0f;      // size of the last step in this wheel's steps
};

constexpr u32 WHEELS_MAX = 255;

class CObjectsLevelWheels : public CObjectsLevel {
 public:
  CObjectsLevelWheels(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelWheels() override;

  // The level base's Load, then the wheel mesh (none: ERR_FAILED).
  i32 Load() override;
  // The mesh, every wheel picture and the wheel set, then the level base.
  i32 Release() override;
  // The level base's frame, then the click steps.
  void Update() override;
  // The level base's drawing, then the wheels while the level is not finished.
  void Draw() override;
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The settings a game needs, then BuildWheelMesh.
  i32 CheckParameters() override;
  // The base's skip, then finished and notified.
  i32 OnSkip() override;
  // "reset" deals the wheels (ResetWheels); other names are not handled.
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // "abuse" by the level base; "event" "skip" finishes the level.
  i32 OnExtraRender(const char* key, const char* value) override;
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // ---- The game ----
  // One entry of four vertices per wheel, sized from the play item's rectangle, each with its
  // wheel's picture. 0; ERR_FAILED without the mesh, the play item or wheels, or when a picture
  // does not load (the mesh is then not drawn until a build succeeds).
  i32 BuildWheelMesh();
  // finished 0 and every wheel at a random whole angle below steps - 1 (snapped in drag mode),
  // its radius from its size. ERR_FAILED when the level cannot be played.
  i32 ResetWheels();
  // Every wheel at 0: exactly in click mode, within its margin of 0 either way in drag mode. No
  // wheels: solved.
  bool IsSolved() const;
  // A play item among the items and no wheel without steps.
  bool Playable() const;
  // The wheel turns one click step (forward or backward) with the wheels of its row.
  void StepWheel(u32 wheel, bool forward);
  // The drag snap of a wheel's angle: to the nearer multiple of the snap step as the release
  // rounds it, a full turn brought back to 0.
  f32 SnapAngle(f32 angle, u32 steps) const;
  // The deal's rounding of a whole angle to the snap step s: up when the fraction of a step
  // of s, times 10, exceeds s div 2 (so 5 goes to 8 with s = 4), else down.
  static f32 DealSnap(f32 angle, u32 s);
  // The snap step, 0 read as 1.
  u32 SnapStep() const { return m_nSnapStep ? m_nSnapStep : 1u; }
  // Whether wheel i's row marks wheel j.
  bool Linked(u32 i, u32 j) const { return m_links[static_cast<size_t>(i) * m_nWheelCount + j] != 0; }
  // Degrees of one step of a wheel of that many steps (360 div steps; 0 for none).
  static u32 StepDegrees(u32 steps) { return steps ? 360u / steps : 0u; }
  // An angle brought below a full turn and not below 0 by whole turns, a full turn itself
  // becoming 0 (anything not finite, or a wheel of no steps, gives 0).
  static f32 WrapAngle(f32 angle, u32 steps);

  // ---- Helpers ----
  // Drops the wheel set: pictures, arrays, counters; the mesh is no longer drawn.
  void ReleaseWheels();
  // An empty engine texture for every wheel that has none. false when the engine gives none.
  bool MakeTextures();
  // The pointer in the play item's plane.
  void LocalPoint(f32 x, f32 y, f32* lx, f32* ly);
  // Whether an item other than the play item lies under the point.
  bool OtherItemUnder(f32 x, f32 y);
  // Whether some wheel turns forward or backward.
  bool Turning() const;
  // The play item's click sound, else the default.
  void PlayWheelSound();
  // Applies the drag move (dx, dy) at the new local point to a wheel and its row.
  void DragWheel(u32 wheel, f32 x, f32 y, f32 dx, f32 dy);
  // Ends the click step of wheel i when its step time passed its end.
  void EndStep(u32 wheel, bool forward);
  // The next wheel's value of a per-wheel key: ERR_FAILED beyond the wheels or above 65535.
  i32 SetNextValue(std::vector<u16>* values, u32* added, const char* value);
  // The class's fields of a saved state read into this (a fresh object); false on a short state
  // or a count that disagrees with its byte.
  bool ReadState(CUtilsStreamChunk* chunk);
  // The fields read fit an object of elementCount items: play item, counters, flags, angles
  // within their wheels' turns, finite times and ratios, picture names of a loadable length.
  bool ValidState(u32 elementCount) const;
  // Takes the wheel set and settings of a checked state.
  void TakeState(CObjectsLevelWheels* loaded);

  C3DObject* m_pWheelMesh = nullptr;
  std::vector<C3DTexture*> m_textures;  // one per wheel once made; owned (the engine's ReleaseTexture)
  i32 m_nGamePlayElement = -1;
  u8 m_bFinished = 0;
  u32 m_nWheelCount = 0;
  u32 m_nStepsAdded = 0, m_nMarginsAdded = 0, m_nSizesAdded = 0, m_nLinksAdded = 0;
  f32 m_vPointer[3] = {0.0f, 0.0f, 0.0f};
  u8 m_nRandomCount = 0;
  u8 m_nSnapStep = 0;
  u8 m_bDragMode = 0;
  u8 m_nWheelCountByte = 0;
  std::vector<u16> m_sizes, m_steps, m_margins;  // m_nWheelCount each
  std::vector<u8> m_links;                        // m_nWheelCount x m_nWheelCount, row = the turned wheel
  std::vector<WheelRecord> m_wheels;
  // The mesh holds one entry per wheel with its picture (not saved: rebuilt).
  bool m_bMeshBuilt = false;
};
