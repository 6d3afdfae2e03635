// CObstruction: the overlay's quad.
#include "Objects/Obstruction.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {
constexpr const wchar* kObstructionSection = u"OBSTRUCTION";
// A screen object drawn with alpha blending, its first texture stage and the highlight pass's
// depth states switched by the caller.
constexpr u32 kObstructionCreationFlags = 0x8011;
constexpr u32 kObstructionRenderFlags = 0xC29;
}  // namespace

// A null shared infos, a world of another class, and an overlay not yet created all come back as
// null, since dynamic_cast of a null pointer is null. Callers test only the result.
CObstruction* WorldObstruction(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? dynamic_cast<CObstruction*>(game->m_pObstruction) : nullptr;
}

CObstruction::CObstruction(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CObstruction::~CObstruction() { Release(); }

i32 CObstruction::Load() {
  CSharedInfos* s = m_pSharedInfos;
  C3DEngine* engine = EngineOf(s);
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  if (!engine || !ex) return ERR_FAILED;
  // Comes after the engine and settings checks, so a Load refused by them leaves the earlier quad
  // in place. Past them, the old quad goes back to the engine before m_pObject is overwritten.
  Release();
  // The cast drops any fraction before rounding: a design width of 800 gives 1024. These sizes
  // last only until DrawAt first replaces the corners.
  const f32 w = static_cast<f32>(NextPowerOfTwo(static_cast<u32>(ex->m_fDefaultAppWidth)));
  const f32 h = static_cast<f32>(NextPowerOfTwo(static_cast<u32>(ex->m_fDefaultAppHeight)));
  m_pObject = engine->CreateObject(kObstructionCreationFlags, kObstructionRenderFlags);
  // On failure here or at the texture, a quad already created stays in m_pObject, and the next
  // Release or Load returns it to the engine.
  if (!m_pObject || m_pObject->InitConstruct(1, 4, 4) < 0) return ERR_FAILED;
  m_pObject->LockIndices();
  // Corners run top left, top right, bottom left, bottom right, so the four-vertex strip makes
  // triangles 0-1-2 and 1-2-3. DrawAt must keep this order.
  m_pObject->SetVertex(0, 0.0f, 0.0f, 0.0f, VERTEX_WHITE, 0.0f, 0.0f);
  m_pObject->SetVertex(1, w, 0.0f, 0.0f, VERTEX_WHITE, 1.0f, 0.0f);
  m_pObject->SetVertex(2, 0.0f, h, 0.0f, VERTEX_WHITE, 0.0f, 1.0f);
  m_pObject->SetVertex(3, w, h, 0.0f, VERTEX_WHITE, 1.0f, 1.0f);
  m_pObject->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pObject->ResetIndices();
  m_pObject->SetIndexSequence(0, 4);
  m_pObject->Update(1);
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  const i32 loaded = AutoLoad3DObjectTextureFromParam(world ? ResourceModeTextures(world->m_nAppFlags) : 0, m_pObject,
                                                      1, 0x52, 0, kObstructionSection, u"OBSTRUCTION_TEXTURE_PATH",
                                                      u"obstruction.png", s->m_pParametersApp, s);
  return loaded < 0 ? ERR_FAILED : 0;
}

i32 CObstruction::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  // Without an engine the pointer is just dropped. Clearing it means a repeated Release, such as
  // the destructor's, hands nothing back twice.
  if (engine && m_pObject) engine->ReleaseObject(m_pObject);
  m_pObject = nullptr;
  return 0;
}

i32 CObstruction::DrawAt(const f32* rect) {
  if (!m_pObject || !rect) return ERR_FAILED;
  const f32 left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
  // Only positions change. The texture coordinates set in Load remain, so the whole image
  // stretches over the rectangle: {100, 50, 300, 200} puts corner 0 at (100, 50) and corner 3 at
  // (300, 200).
  m_pObject->LockIndices();
  m_pObject->SetVertexPosition(0, left, top, 0.0f);
  m_pObject->SetVertexPosition(1, right, top, 0.0f);
  m_pObject->SetVertexPosition(2, left, bottom, 0.0f);
  m_pObject->SetVertexPosition(3, right, bottom, 0.0f);
  m_pObject->Update(1);
  return 0;
}
