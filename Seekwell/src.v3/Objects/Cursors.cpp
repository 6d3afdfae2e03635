// CCursors: the cursor table, the sprite of sheet cells and the frame animation.
#include "Objects/Cursors.h"

#include <algorithm>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"

namespace {
constexpr const wchar* kCursorsSection = u"CURSORS";
constexpr u32 kCursorCreationFlags = 0x8010;
constexpr u32 kCursorRenderFlags = 0x8C29;
constexpr u32 kNameMax = 260;

// An integer key kept within [low, high]; a value outside is logged with the one used instead.
i32 ClampedKey(CSharedInfos* s, const wchar* key, i32 def, i32 low, i32 high) {
  CUtilsParameters* app = s->m_pParametersApp;
  const i32 value = app ? app->GetInt(kCursorsSection, key, def) : def;
  // std::clamp needs low <= high. ReadTable keeps to this: cells is at least 1, and a START is cut
  // to cells before it becomes the low end for STOP.
  const i32 used = std::clamp(value, low, high);
  if (used != value) UtilsLog(s->m_szLogPath, 1, u"# CCursors::Load: \"%s\" = %d is out of range, %d used\n", key, value, used);
  return used;
}
}  // namespace

CCursors* WorldCursors(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pCursors : nullptr;
}

CCursors::CCursors(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CCursors::~CCursors() { CCursors::Release(); }

i32 CCursors::Load() {
  CSharedInfos* s = m_pSharedInfos;
  Release();
  if (ReadTable() < 0) {
    Release();
    return ERR_FAILED;
  }
  // The window hides the system cursor while the game draws its own; without one the player
  // keeps the system's.
  const u8 keepSystemCursor = m_nCount == 0;
  s->m_bClipCursorFullscreen = s->m_bClipCursorWindowed = keepSystemCursor;
  if (m_nCount == 0) return 0;
  // Cursor 0 is current from the start, so Update and Draw have a valid entry before any
  // SetCursor.
  m_nCurrent = 0;
  m_nRequested = -1;
  m_nFrame = m_pCursors[0].nFirstFrame;
  m_fFrameTimer = 0.0f;
  if (BuildSprite() < 0) return ERR_FAILED;
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  const i32 loaded =
      AutoLoad3DObjectTextureFromParam(world ? ResourceModeTextures(world->m_nAppFlags) : 0, m_pSprite, 1, 0x52, 0,
                                       kCursorsSection, u"CURSORS_TEXTURE_PATH", u"cursors.png", s->m_pParametersApp, s);
  s->m_nTextureShift = 0;
  if (loaded < 0) return ERR_FAILED;
  // BuildSprite writes entries and indices only; the vertices get their places and texture
  // coordinates here.
  return Resize() < 0 ? ERR_FAILED : 0;
}

i32 CCursors::ReadTable() {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* app = s->m_pParametersApp;
  m_fSize = app ? app->GetFloat(kCursorsSection, u"CURSORS_SIZE", 64.0f) : 64.0f;
  // At least one column and one row keep the divisions in Resize away from zero.
  m_nColumns = static_cast<u32>(ClampedKey(s, u"CURSORS_TEXTURE_DIV_X", 1, 1, CURSORS_MAX_DIVISIONS));
  m_nRows = static_cast<u32>(ClampedKey(s, u"CURSORS_TEXTURE_DIV_Y", 1, 1, CURSORS_MAX_DIVISIONS));
  const u32 count = static_cast<u32>(ClampedKey(s, u"CURSORS_COUNT", 0, 0, CURSORS_MAX_COUNT));
  if (count == 0) return 0;
  // Zeroed memory and a count set before the loop let Release clean up a half-read table: names
  // not reached yet are null and are skipped.
  m_pCursors = static_cast<CursorEntry*>(UTILS_CALLOC(count, sizeof(CursorEntry)));
  if (!m_pCursors) return ERR_OUT_OF_MEMORY;
  m_nCount = count;
  const i32 cells = static_cast<i32>(m_nColumns * m_nRows);
  for (u32 i = 0; i < count; ++i) {
    CursorEntry& c = m_pCursors[i];
    const u32 n = i + 1;
    wchar key[40], name[kNameMax];
    UtilsSprintf(key, u"CURSOR_%d_NAME", n);
    // A cursor without a name takes the key itself, such as CURSOR_1_NAME, as its name.
    if (app) {
      app->GetString(kCursorsSection, key, key, name, kNameMax);
    } else {
      UtilsStrCopyW(name, kNameMax, key);
    }
    if (!(c.szName = UtilsStrDupW(name, 0))) return ERR_OUT_OF_MEMORY;
    UtilsSprintf(key, u"CURSOR_%d_START", n);
    // START and STOP count from 1, the stored frames from 0. STOP cannot fall below START, which
    // keeps first <= last. On a 4 x 2 sheet START 3 and STOP 6 give frames 2..5; a STOP of 1 would
    // be raised to 3.
    c.nFirstFrame = static_cast<u32>(ClampedKey(s, key, 1, 1, cells) - 1);
    UtilsSprintf(key, u"CURSOR_%d_STOP", n);
    c.nLastFrame = static_cast<u32>(ClampedKey(s, key, cells, static_cast<i32>(c.nFirstFrame) + 1, cells) - 1);
    UtilsSprintf(key, u"CURSOR_%d_TIME", n);
    const f32 seconds = app ? app->GetFloat(kCursorsSection, key, 1.0f) : 1.0f;
    // The whole time is shared among the frames at 30 units a second: 2 seconds over 4 frames is
    // 15 units each. The divisor is at least 1.
    c.fFrameTime = seconds * 30.0f / static_cast<f32>(c.nLastFrame - c.nFirstFrame + 1);
    UtilsSprintf(key, u"CURSOR_%d_OFFSET_X", n);
    // The key's low 16 bits are halved and the fraction dropped: 20 and 21 both give 10.
    c.nOffsetX = static_cast<i32>((static_cast<u32>(app ? app->GetInt(kCursorsSection, key, 0) : 0) & 0xFFFF) / 2);
    UtilsSprintf(key, u"CURSOR_%d_OFFSET_Y", n);
    c.nOffsetY = static_cast<i32>((static_cast<u32>(app ? app->GetInt(kCursorsSection, key, 0) : 0) & 0xFFFF) / 2);
  }
  return 0;
}

// One quad per sheet cell: entry j draws vertices 4j..4j+3 as a strip of two triangles.
i32 CCursors::BuildSprite() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  const u32 cells = m_nColumns * m_nRows;
  m_pSprite = engine->CreateObject(kCursorCreationFlags, kCursorRenderFlags);
  if (!m_pSprite || m_pSprite->InitConstruct(cells, 4 * cells, 4 * cells) < 0) return ERR_FAILED;
  m_pSprite->LockIndices();
  for (u32 j = 0; j < cells; ++j) {
    m_pSprite->SetEntry(j, 4 * j, 4, 4 * j, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
    m_pSprite->SetIndexSequence(4 * j, 4);
  }
  m_pSprite->Update(0);
  return 0;
}

// The names go first, while the table and its count still stand. With the count back at 0, Update
// returns at once, Draw renders nothing and SetCursor fails until a Load fills the table again.
i32 CCursors::Release() {
  for (u32 i = 0; m_pCursors && i < m_nCount; ++i) {
    if (m_pCursors[i].szName) UTILS_FREE(m_pCursors[i].szName);
  }
  if (m_pCursors) UTILS_FREE(m_pCursors);
  m_pCursors = nullptr;
  m_nCount = 0;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pSprite) engine->ReleaseObject(m_pSprite);
  m_pSprite = nullptr;
  return 0;
}

i32 CCursors::Resize() {
  if (!m_pSprite) return 0;
  const f32 side = m_fSize;
  m_pSprite->LockIndices();
  for (u32 j = 0; j < m_nColumns * m_nRows; ++j) {
    // Cells are numbered row by row. With 4 columns and 2 rows, cell 5 is column 1, row 1: u
    // 0.25..0.5, v 0.5..1. The quads all share one place, since Draw renders a single entry.
    const u32 c = j % m_nColumns, r = j / m_nColumns;
    // Divided rather than stepped, so that the last column and row end at exactly 1.
    const f32 u0 = static_cast<f32>(c) / static_cast<f32>(m_nColumns);
    const f32 u1 = static_cast<f32>(c + 1) / static_cast<f32>(m_nColumns);
    const f32 v0 = static_cast<f32>(r) / static_cast<f32>(m_nRows);
    const f32 v1 = static_cast<f32>(r + 1) / static_cast<f32>(m_nRows);
    m_pSprite->SetVertex(4 * j, 0.0f, 0.0f, 0.0f, VERTEX_WHITE, u0, v0);
    m_pSprite->SetVertex(4 * j + 1, side, 0.0f, 0.0f, VERTEX_WHITE, u1, v0);
    m_pSprite->SetVertex(4 * j + 2, 0.0f, side, 0.0f, VERTEX_WHITE, u0, v1);
    m_pSprite->SetVertex(4 * j + 3, side, side, 0.0f, VERTEX_WHITE, u1, v1);
  }
  m_pSprite->Update(1);
  return 0;
}

void CCursors::Update() {
  if (m_nCount == 0) return;
  CSharedInfos* s = m_pSharedInfos;
  const CursorEntry& c = m_pCursors[m_nCurrent];
  m_fFrameTimer += static_cast<f32>(s->m_dFrameFactor);
  // The test is strict and the timer goes back to 0 without keeping the rest, so a step moves on
  // by one frame at most: at 15 units a frame and a factor of 1, on the 16th step.
  if (c.fFrameTime < m_fFrameTimer) {
    // A frame outside the cursor's cells (the start before any request) goes to its first.
    m_nFrame = m_nFrame < c.nFirstFrame || m_nFrame >= c.nLastFrame ? c.nFirstFrame : m_nFrame + 1;
    m_fFrameTimer = 0.0f;
  }
  if (m_pSprite && s->m_p3DMath) {
    // The hot-spot is subtracted so that it, not the sprite's corner, lies under the pointer:
    // mouse x 300 and offset 10 put the left edge at 290.
    s->m_p3DMath->SetTranslation(m_pSprite->m_pMatrix, s->m_fMouseX - static_cast<f32>(c.nOffsetX),
                                 s->m_fMouseY - static_cast<f32>(c.nOffsetY), 0.0f);
  }
}

void CCursors::Draw() {
  const u32 requested = static_cast<u32>(m_nRequested);
  // A request for the cursor already shown changes nothing, so asking again every frame does not
  // restart its animation. With no request the current cursor stays.
  if (m_nRequested >= 0 && requested < m_nCount && requested != m_nCurrent) {
    m_nCurrent = requested;
    m_nFrame = m_pCursors[requested].nFirstFrame;
  }
  if (m_pSprite && m_nCount != 0) m_pSprite->RenderEntry(m_nFrame);
  m_nRequested = -1;
}

i32 CCursors::LoadFromProfile(CUtilsStreamChunk*) { return 0; }
i32 CCursors::SaveToProfile(CUtilsStreamChunkTree*, CUtilsStreamChunk*) { return 0; }

i32 CCursors::SetCursor(const wchar* name) {
  if (m_nCount == 0) return ERR_FAILED;
  if (!name) {
    m_nRequested = 0;
    return 0;
  }
  // A result of 0 from UtilsStrEqualW means the names match. Only the index is noted; m_nCurrent
  // is left for Draw to change.
  for (u32 i = 0; i < m_nCount; ++i) {
    if (UtilsStrEqualW(m_pCursors[i].szName, name) == 0) {
      m_nRequested = static_cast<i32>(i);
      return 0;
    }
  }
  return ERR_FAILED;
}
