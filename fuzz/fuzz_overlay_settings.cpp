// Fuzz target: any bytes as the application settings of the world's overlays (sections
// "CURSORS" and "BORDERS"), loaded on the headless renderer without pictures; then frames of
// pointer moves, cursor requests by the table's own names and draws. The table must stay within
// its limits and the sheet, and the frame shown within the current cursor's cells.
#include <cstdint>

#include "FuzzObjects.h"
#include "Objects/Borders.h"
#include "Objects/Cursors.h"
#include "Objects/TouchScreen.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

void CheckTable(const CCursors& cursors) {
  const u32 cells = cursors.m_nColumns * cursors.m_nRows;
  if (cursors.m_nCount > CURSORS_MAX_COUNT || cursors.m_nColumns < 1 || cursors.m_nRows < 1 ||
      cursors.m_nColumns > CURSORS_MAX_DIVISIONS || cursors.m_nRows > CURSORS_MAX_DIVISIONS)
    __builtin_trap();
  for (u32 i = 0; i < cursors.m_nCount; ++i) {
    const CursorEntry& e = cursors.m_pCursors[i];
    if (!e.szName || e.nFirstFrame > e.nLastFrame || e.nLastFrame >= cells || e.nOffsetX < 0 || e.nOffsetY < 0)
      __builtin_trap();
  }
  if (cursors.m_nCount && (!cursors.m_pSprite || cursors.m_pSprite->m_nEntryCount != cells)) __builtin_trap();
}

void CheckFrame(const CCursors& cursors) {
  if (!cursors.m_nCount) return;
  if (cursors.m_nCurrent >= cursors.m_nCount) __builtin_trap();
  const CursorEntry& e = cursors.m_pCursors[cursors.m_nCurrent];
  if (cursors.m_nFrame < e.nFirstFrame || cursors.m_nFrame > e.nLastFrame) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  fuzz::ObjectsHeadless headless;
  CSharedInfos* s = headless.s;
  headless.ex.m_fDefaultAppWidth = 1024.0f;
  headless.ex.m_fDefaultAppHeight = 768.0f;
  headless.world.m_nAppFlags &= ~0xFu;  // no pictures: the settings alone
  CUtilsParametersStatic app(size ? data : nullptr, static_cast<u32>(size), 0);
  s->m_pParametersApp = &app;

  CCursors cursors(s);
  CBorders borders(s);
  CTouchScreen touch(s);
  if (cursors.Load() != 0 || borders.Load() != 0 || touch.Load(16.0f, 0xFFFFFF00, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME") != 0)
    __builtin_trap();
  CheckTable(cursors);
  CheckFrame(cursors);
  for (size_t i = 0; i < 64; ++i) {
    const u8 b = size ? data[i % size] : 0;
    s->m_fMouseX = static_cast<f32>(b) * 4.0f;
    s->m_fMouseY = static_cast<f32>(i) * 8.0f;
    s->m_dFrameFactor = 0.25 * (b % 9);
    if (b % 3 == 0) touch.AddTouchPoint(s->m_fMouseX, s->m_fMouseY, b);
    const wchar* name = cursors.m_nCount && b % 2 ? cursors.m_pCursors[b % cursors.m_nCount].szName : nullptr;
    cursors.SetCursor(name);
    borders.Update();
    touch.Update();
    cursors.Update();
    CheckFrame(cursors);
    borders.Draw();
    touch.Draw();
    cursors.Draw();
    CheckFrame(cursors);
  }
  s->m_pParametersApp = nullptr;
  return 0;
}
