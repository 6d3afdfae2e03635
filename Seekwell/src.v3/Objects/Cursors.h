// CCursors: the game's own mouse cursor, a small animated sprite that follows the pointer. The
// cursors are described in section "CURSORS" of the application parameters: one sheet of
// equal cells ("CURSORS_TEXTURE_PATH", "CURSORS_TEXTURE_DIV_X" x "CURSORS_TEXTURE_DIV_Y"), and
// per cursor n = 1..CURSORS_COUNT its name ("CURSOR_n_NAME"), its cells ("_START", "_STOP",
// 1-based), the time of its whole animation ("_TIME", seconds) and the pointer's place inside
// the sprite ("_OFFSET_X", "_OFFSET_Y", halved). Cursor 0 is the default one.
//
// Game code asks for a cursor by name each time it looks again at what lies under the pointer
// ("clickable", "draggable", "droppable" over items, the default elsewhere); the last request
// made before a draw takes effect in that draw. The world creates and registers one instance in
// its LoadWorld sequence and updates and draws it last, above everything else. Nothing of it is
// saved: profile chunk 190000 is written empty and nothing is read from it.
//
// A data set without cursors (count 0) is allowed: nothing is drawn, SetCursor fails, and the
// system cursor stays shown over the window. Sheet divisions below 1
// and cell ranges outside the sheet are corrected when read, with a log line.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class CCursors;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The most cursors, and sheet columns and rows, a data set may ask for; more are cut to these.
constexpr u32 CURSORS_MAX_COUNT = 256;
constexpr u32 CURSORS_MAX_DIVISIONS = 64;

// One cursor of the table.
struct CursorEntry {
  i32 nOffsetX;     // the pointer's place inside the sprite, from its top-left corner
  i32 nOffsetY;
  wchar* szName;    // owned
  f32 fFrameTime;   // frame units (1/30 s) per animation frame
  u32 nFirstFrame;  // sheet cells, 0-based, shown in turn; first <= last < cells
  u32 nLastFrame;
};

// The world's cursors, or null (no game world, or before LoadWorld built them).
CCursors* WorldCursors(CSharedInfos* sharedInfos);

class CCursors : public CWorldElement {
 public:
  explicit CCursors(CSharedInfos* sharedInfos);
  ~CCursors() override;

  // Reads the cursor table, builds the sprite (one quad per sheet cell) and loads the sheet.
  // 0, or ERR_FAILED when the engine makes no sprite or the sheet is missing ("Missing file:
  // %s" is then the world's last error). With no cursor the sprite and sheet are not needed:
  // 0, nothing built.
  i32 Load() override;
  // Frees the names and the table and releases the sprite. 0.
  i32 Release() override;
  // Places every cell's quad (cursor size square) and texture coordinates again. 0 (also
  // without a sprite).
  i32 Resize() override;
  // Advances the current cursor's animation by the frame factor and places the sprite at the
  // pointer less the hot-spot.
  void Update() override;
  // Applies the request made since the last draw (another cursor starts at its first frame),
  // draws the current frame and forgets the request.
  void Draw() override;
  // The cursor state is not saved: nothing is read and nothing written. 0.
  i32 LoadFromProfile(CUtilsStreamChunk* chunk);
  i32 SaveToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Asks for the first cursor of that exact name (null: cursor 0) at the next draw. 0, or
  // ERR_FAILED for a name no cursor has (an earlier request stays) and when there is no cursor.
  i32 SetCursor(const wchar* name);

  C3DObject* m_pSprite = nullptr;
  f32 m_fFrameTimer = 0.0f;
  u32 m_nCurrent = 0;
  i32 m_nRequested = -1;  // -1: no request
  u32 m_nFrame = 0;       // the sheet cell now shown
  f32 m_fSize = 64.0f;    // "CURSORS_SIZE"
  u32 m_nColumns = 1;
  u32 m_nRows = 1;
  CursorEntry* m_pCursors = nullptr;  // UTILS_ALLOC
  u32 m_nCount = 0;

 private:
  // Reads the sheet keys and the table into this object. 0 or ERR_OUT_OF_MEMORY.
  i32 ReadTable();
  i32 BuildSprite();
};
