// CObjectsLevelWheelStack: the wheel stack (type 523), and under another type id the tubing
// (CObjectsLevelTubing, 525): one game. A row of four slots holds pieces; a wheel has four arms
// of two levels each, and one arm faces the row. A click on the wheel turns it a quarter turn
// (the next arm faces the row), a click on the last piece of the row moves it onto the facing
// arm, a click on the outermost piece of the facing arm moves it back to the first empty slot.
// The level is solved when every slot holds its finished piece, at the end of the move's
// animation.
//
// Keys of "setObjectParameters", in this order of need (unknown keys are taken and ignored):
//   "wheel_item_name"              the wheel item
//   "item_list_name"               item names appended to the piece list (an item already in
//                                  the list is not added again)
//   "horizontal_stack_count"       4 empty row slots (the value is not read)
//   "horizontal_stack_ref_pos"     item names: slot i takes item i's world position, empty
//   "horizontal_stack_ref_start"   piece names: slot i holds piece i at the start
//   "horizontal_stack_ref_finished" piece names: slot i must end with piece i
//   "wheel_stack_count"            4 arms without levels (the value is not read)
//   "wheel_stack_sub_count"        2 empty levels per arm (the value is not read)
//   "wheel_stack_sub_ref_pos"      item names: level distance i = wheel.x - item i's x
//   "wheel_stack_ref_start"        piece names filling level 0 of arms 0 to 3, then level 1, ...
// A refused value answers ERR_FAILED and keeps what the key had already set.
//
// A piece is named everywhere by its position in the piece list, -1 none.
//
// Saved state, after the game object's record: i32 wheel item; u32 piece count and the pieces'
// element indices; u32 row slot count and per slot i32 piece, i32 finished piece, f32 x, y, z;
// u32 quarter; u32 arm count, u32 level count and per arm, per level i32 piece, f32 angle,
// f32 direction x, y; the level distances (f32 each); the level's finished waiter (u8 + u32);
// then the play: u8 finished, u32 animation state, f32 animation time, f32 turn direction,
// f32 offset x, y, z, f32 move vector x, y, z, i32 moving piece. A state that ends before the
// play (an older one) loads idle and leaves the finished flag as it is.
#pragma once

#include <vector>

#include "Objects/ObjectsLevel.h"
#include "Orvane3D/3DMath.h"

// A slot of the row.
struct HorizontalStack {
  i32 m_nPiece;          // -1 empty
  i32 m_nFinishedPiece;  // -1 none
  f32 m_fX, m_fY, m_fZ;  // world position
};

// A level of an arm; every level of one arm holds the arm's angle and direction.
struct WheelStackSlot {
  i32 m_nPiece;  // -1 empty
  f32 m_fAngle;  // radians
  f32 m_fDirectionX, m_fDirectionY;
};

enum WheelStackAnim : u32 { WHEEL_STACK_IDLE = 0, WHEEL_STACK_TURN = 1, WHEEL_STACK_MOVE = 2 };

// A quarter turn of the wheel, radians: the wheel stands at quarter x this.
constexpr f32 WHEEL_STACK_QUARTER_TURN = 1.5707964f;

// The only counts the keys make.
constexpr u32 WHEEL_STACK_SLOTS = 4;
constexpr u32 WHEEL_STACK_ARMS = 4;
constexpr u32 WHEEL_STACK_LEVELS = 2;

class CObjectsLevelWheelStack : public CObjectsLevel {
 public:
  CObjectsLevelWheelStack(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelWheelStack() override;

  // Frees the pieces, the row, the arms and the distances, then the level base.
  i32 Release() override;
  // The level base's frame, then the running turn or move.
  void Update() override;
  // The level base's drawing (without the wheel and the pieces), then the wheel, the row pieces
  // and the arm pieces.
  void Draw() override;
  // Not handled: clicks arrive through OnClick.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  // The wheel and the pieces are drawn by Draw, not by the element pass.
  i32 DrawElement(u32 item) override;
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The wheel item, 4 arms of 2 levels and 4 row slots: every click path needs them.
  i32 CheckParameters() override;
  // The base's skip, then finished and notified.
  i32 OnSkip() override;
  // "reset" needs no work (0); other names are not handled.
  i32 OnWaitForEvent(const char* event, const CommandHandle* handle) override;
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // "abuse" by the level base; "event" "skip" finishes the level.
  i32 OnExtraRender(const char* key, const char* value) override;
  // The level's fields, the level base's tail, then the play (all checked before anything is
  // kept); the wheel is put at its angle.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // Entering the level reads the items again and the script sets the game up anew: the game
  // starts empty, so that the pieces are not listed once more at each entry.
  i32 ReloadElementInfos() override;

  // ---- The game ----
  i32 TurnWheel();
  i32 MoveRowPieceToWheel(u32 slot);
  i32 MoveWheelPieceToRow(u32 arm, u32 level);
  // Every slot holds its finished piece (also with no slots).
  bool IsSolved() const;
  // The element index of piece p.
  u32 PieceElement(i32 piece) const { return static_cast<u32>(m_pieces[static_cast<u32>(piece)]); }
  // The piece's or the wheel's click sound, else the default one.
  void PlayClickSound(u32 item);
  void PlayNullClickSound();
  // The wheel item's angle: quarter turns, and the part of the running turn still to go.
  void PoseWheel();
  // Counts are the fixed ones or none, every piece and item named is in range, and the play
  // is one the game can be in.
  bool ValidState(u32 elementCount) const;
  // The game of the saved state: the wheel, the pieces, the row, the quarter and the arms.
  bool WriteGame(CUtilsStreamChunk* chunk) const;
  // The play of the saved state: the animation under way and the finished flag.
  bool WritePlay(CUtilsStreamChunk* chunk) const;
  // Reads it into this level: 1 read, 0 when the state ends before it, ERR_FAILED when short.
  i32 ReadPlay(CUtilsStreamChunk* chunk);
  // Empties the game: no wheel, pieces, slots, arms or distances; quarter 0, idle.
  void ClearGame();
  void StopAnimation();

  u8 m_bFinished = 0;
  u32 m_nAnimState = WHEEL_STACK_IDLE;
  f32 m_fAnimTime = 0.0f;
  i32 m_nWheelItem = -1;
  std::vector<i32> m_pieces;  // element indices
  vec3 m_vOffset{0.0f, 0.0f, 0.0f};
  vec3 m_vMoveVector{0.0f, 0.0f, 0.0f};
  i32 m_nMovingPiece = -1;
  std::vector<HorizontalStack> m_row;
  u32 m_nQuarter = 0;
  f32 m_fTurnDirection = 0.0f;
  // m_arms.size() arms of m_nLevelCount levels each; m_levelDistances holds m_nLevelCount.
  std::vector<std::vector<WheelStackSlot>> m_arms;
  u32 m_nLevelCount = 0;
  std::vector<f32> m_levelDistances;

 private:
  i32 SetRowPieces(const char* value, bool finished);
  // The list position of the named item, -1 for an unknown name or an item not in the list.
  i32 PieceOfName(const char* name, u32 length);
};
