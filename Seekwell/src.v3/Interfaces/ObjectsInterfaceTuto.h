// CObjectsInterfaceTuto: the tutorial bubble (type 264), the interface object whose items are
// the bubble's pieces: eight frame pieces around a background, the centre piece that holds the
// texts, the close piece and the arrow. Its script names the twelve pieces with
// "setObjectParameters"; its construct positions are the bubble positions that steps name. The
// object never updates or draws itself: the tutorial manager moves it, sets its alpha and draws
// it right after the object a step targets, and the object hands its clicks and its cursor test
// to the manager.
#pragma once

#include "Interfaces/ObjectsInterface.h"

// The pieces, in the order the keys name them; pieces 0 to 10 are drawn in this order, the
// arrow before them.
enum TutoPiece : u32 {
  TUTO_PIECE_TOP_LEFT = 0,
  TUTO_PIECE_CENTER = 9,
  TUTO_PIECE_CLOSE = 10,
  TUTO_PIECE_ARROW = 11,
  TUTO_PIECE_COUNT = 12,
};

class CObjectsInterfaceTuto : public CObjectsInterface {
 public:
  CObjectsInterfaceTuto(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);

  // The manager draws and times the bubble.
  void Update() override {}
  void Draw() override {}
  // The game object's click handling first (only a click on one of the bubble's clickable items
  // passes it), then the tutorial manager's: 0, else ERR_FAILED.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The tutorial manager's cursor test: 0 when it answers, else ERR_FAILED.
  i32 UpdateCursor(f32 x, f32 y, PickRecord* pick) override;
  // ERR_FAILED while any piece is unknown, else 0.
  i32 CheckParameters() override;
  // The value names one of the object's items (an unknown item: ERR_FAILED whatever the key);
  // a piece key ("tuto_top_left" ... "tuto_arrow") stores its index. SCRIPT_DONE for a known
  // item, also with an unknown key.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // The base state, then the twelve pieces (i32 each, -1 or one of the object's items; a
  // resumed game does not run the script that names them). ERR_FAILED for a bad value or a short
  // read, the pieces then unchanged.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // The item of a piece, -1 unknown.
  i32 Piece(u32 piece) const { return piece < TUTO_PIECE_COUNT ? m_anPieces[piece] : -1; }

  i32 m_anPieces[TUTO_PIECE_COUNT];

  // The keys, in piece order.
  static const char* const kPieceKeys[TUTO_PIECE_COUNT];
};
