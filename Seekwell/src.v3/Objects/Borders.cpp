// CBorders: the frame around the design screen.
#include "Objects/Borders.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/SharedInfosEx.h"

namespace {
constexpr const wchar* kBordersSection = u"BORDERS";
constexpr u32 kBordersCreationFlags = 0x8010;
constexpr u32 kBordersRenderFlags = 0x421;
}  // namespace

CBorders::CBorders(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CBorders::~CBorders() { CBorders::Release(); }

u32 CBorders::ReadColor(CSharedInfos* sharedInfos) {
  CUtilsParameters* app = sharedInfos->m_pParametersApp;
  // Only the low byte of each key counts, so no channel can carry into the next: 255, 128, 0 gives
  // 0xFFFF8000.
  auto low = [&](const wchar* key) { return static_cast<u32>(static_cast<u8>(app ? app->GetInt(kBordersSection, key, 255) : 255)); };
  return 0xFF000000u + low(u"BORDERS_COLOR_R") * 65536u + low(u"BORDERS_COLOR_G") * 256u + low(u"BORDERS_COLOR_B");
}

i32 CBorders::Load() {
  CSharedInfos* s = m_pSharedInfos;
  C3DEngine* engine = EngineOf(s);
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  if (!engine || !ex) return ERR_FAILED;
  // A second Load must give back the frame of the first before m_pFrame is overwritten.
  Release();
  m_pFrame = engine->CreateObject(kBordersCreationFlags, kBordersRenderFlags);
  if (!m_pFrame || m_pFrame->InitConstruct(1, 10, 10) < 0) return ERR_FAILED;
  m_pFrame->LockIndices();
  m_pFrame->ResetIndices();
  const u32 color = ReadColor(s);
  // The design screen, and around it a rectangle of the same centre and twice the size: the
  // strip walks inner and outer corners clockwise and closes on the first pair.
  const f32 w = ex->m_fDefaultAppWidth, h = ex->m_fDefaultAppHeight;
  // Even vertices are the design screen's corners, odd ones lie half a screen further out. For a
  // 1024 x 768 design the outer rectangle runs from (-512, -384) to (1536, 1152), and the middle
  // stays open.
  const f32 corners[10][2] = {{0, 0}, {-w / 2, -h / 2}, {w, 0},     {3 * w / 2, -h / 2}, {w, h},
                              {3 * w / 2, 3 * h / 2},   {0, h},     {-w / 2, 3 * h / 2}, {0, 0}, {-w / 2, -h / 2}};
  for (u32 v = 0; v < 10; ++v) m_pFrame->SetVertex(v, corners[v][0], corners[v][1], 0.0f, color, 0.0f, 0.0f);
  // Ten strip vertices make 10 - 2 = 8 triangles, two for each side of the frame.
  m_pFrame->SetEntry(0, 0, 10, 0, 10, 8, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pFrame->Update(1);
  return 0;
}

i32 CBorders::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pFrame) engine->ReleaseObject(m_pFrame);
  m_pFrame = nullptr;
  return 0;
}

void CBorders::Update() {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // The corners stay as Load placed them; only the matrix changes, and without m_pSharedInfosEx
  // the frame keeps its last one.
  if (m_pFrame && ex) m_pFrame->SetMatrix(ex->m_mSceneView);
}

void CBorders::Draw() {
  if (m_pFrame) m_pFrame->Render();
}
