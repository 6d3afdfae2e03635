/*
 * Draws a mouse cursor and a window corner mark as two textured quads of one screen object. Create
 * sizes them from the application parameters and loads their textures; Draw then places the cursor
 * quad at the shared mouse position. The object comes from the engine and goes back to it in
 * Release, which the destructor also calls.
 */
#include "Orvane3D_ToolBox/MouseCursor.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {
constexpr u8 kFromPacker = 2;
constexpr const wchar* kSection = u"EXTRA_PLATFORM";

// The default also serves when there are no application parameters at all.
f32 Size(CUtilsParameters* app, const wchar* key, f32 def) { return app ? app->GetFloat(kSection, key, def) : def; }
}  // namespace

CMouseCursor::~CMouseCursor() { Release(); }

// A failure part way leaves the screen object in place; Release gives it back.
i32 CMouseCursor::Create(u32 flags) {
  m_nCursorFlags = flags;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  m_pScreenObject = engine->CreateObject(0x8010, 0xC29);
  if (!m_pScreenObject) return ERR_FAILED;
  m_pScreenObject->InitConstruct(2, 8, 8);
  m_pScreenObject->LockIndices();
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* app = s->m_pParametersApp;

  struct Quad {
    u32 flag;
    u32 entry;
    const wchar* widthKey;
    const wchar* heightKey;
    f32 defWidth, defHeight;
    const wchar* textureKey;
    const wchar* textureDefault;
  };
  const Quad quads[2] = {
      {MOUSE_CURSOR_DRAW_CURSOR, 0, u"MOUSE_CURSOR_SIZE_WIDTH", u"MOUSE_CURSOR_SIZE_HEIGHT", 16.0f, 32.0f,
       u"MOUSE_CURSOR_TEXTURE_FILE_NAME", u"mouse.png"},
      {MOUSE_CURSOR_DRAW_CORNER, 1, u"WINDOW_CORNER_SIZE_WIDTH", u"WINDOW_CORNER_SIZE_HEIGHT", 16.0f, 16.0f,
       u"WINDOW_CORNER_TEXTURE_FILE_NAME", u"corner.png"},
  };
  const f32 W = s->m_nVirtualWidth;
  const f32 H = s->m_nVirtualHeight;
  for (const Quad& q : quads) {
    // A quad that was not asked for gets no vertices or texture. Its entry is still set up below,
    // but Draw tests the same flag and does not render it.
    if (!(flags & q.flag)) continue;
    const f32 w = Size(app, q.widthKey, q.defWidth);
    const f32 h = Size(app, q.heightKey, q.defHeight);
    // The cursor hangs from the pointer; the corner sits in the screen's bottom-right corner.
    const f32 x0 = q.entry == 0 ? 0.0f : W - w;
    // On a virtual screen of 800 x 600 the default 16 x 16 corner spans 784 to 800 and 584 to 600.
    const f32 y0 = q.entry == 0 ? 0.0f : H - h;
    // Entry 0 owns vertices 0 to 3 and entry 1 owns 4 to 7; the entry ranges below rely on this.
    // The order within a quad is top-left, top-right, bottom-left, bottom-right.
    const u32 v = 4 * q.entry;
    m_pScreenObject->SetVertex(v + 0, x0, y0, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f);
    m_pScreenObject->SetVertex(v + 1, x0 + w, y0, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f);
    m_pScreenObject->SetVertex(v + 2, x0, y0 + h, 0.0f, 0xFFFFFFFF, 0.0f, 1.0f);
    m_pScreenObject->SetVertex(v + 3, x0 + w, y0 + h, 0.0f, 0xFFFFFFFF, 1.0f, 1.0f);
    // A missing loader counts as a failed load.
    if (!m_pfnLoadTexture || m_pfnLoadTexture(kFromPacker, m_pScreenObject, 1, 82, q.entry, 0, kSection, q.textureKey,
                                              q.textureDefault, app, s) < 0) {
      return ERR_FAILED;
    }
  }
  for (u32 e = 0; e < 2; ++e) {
    m_pScreenObject->SetEntry(e, 4 * e, 4, 4 * e, 4, 2, 0, 1, -1);
    m_pScreenObject->SetIndexSequence(4 * e, 4);
  }
  m_pScreenObject->Update(1);
  return 0;
}

i32 CMouseCursor::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pScreenObject) engine->ReleaseObject(m_pScreenObject);
  // Cleared so that a second Release, such as the destructor's, does not hand the object back
  // twice.
  m_pScreenObject = nullptr;
  return 0;
}

void CMouseCursor::Draw() {
  if (!m_pScreenObject) return;
  // The last Draw left the cursor's matrix set; without this reset the corner would be drawn with
  // it.
  m_pScreenObject->ResetMatrixPointer();
  if ((m_nCursorFlags & MOUSE_CURSOR_DRAW_CORNER) && !m_pSharedInfos->m_bFullscreen) m_pScreenObject->RenderEntry(1);
  if (m_nCursorFlags & MOUSE_CURSOR_DRAW_CURSOR) {
    C3DMath* math = m_pSharedInfos->m_p3DMath;
    if (!math) return;
    // Rebuilt from identity so that mouse offsets do not add up from frame to frame. The quad's
    // top-left vertex is at 0, 0, which puts that corner on the mouse position.
    math->Identity(m_matCursor);
    math->Translate(m_matCursor, m_pSharedInfos->m_fMouseX, m_pSharedInfos->m_fMouseY, 0.0f);
    m_pScreenObject->SetMatrixPointer(m_matCursor);
    m_pScreenObject->RenderEntry(0);
  }
}
