// A headless world for the benchmarks of one game object: the "NULL" renderer, the game's
// extension block with identity views on a 1024 x 768 virtual screen, and a level object whose
// render mesh (and, when asked, collision mesh) holds one square quad per item, centred on the
// item's origin.
#pragma once

#include <memory>

#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SharedInfosEx.h"

// The world, the "NULL" renderer and the extension block, with identity views on a 1024 x 768
// virtual screen.
class BenchHeadless {
 public:
  BenchHeadless() {
    CSharedInfos* s = m_world.m_pSharedInfos;
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    m_engine->Load(nullptr);
    m_ex = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
    SetSharedInfosExDefaults(m_ex);
    s->m_pSharedInfosEx = m_ex;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    s->m_dFrameFactor = 1.0;
    m_math.Identity(m_ex->m_mSceneView);
    m_math.Identity(m_ex->m_mScreenView);
    m_math.Identity(m_ex->m_mUiScale);
  }
  ~BenchHeadless() {
    m_world.m_pSharedInfos->m_pSharedInfosEx = nullptr;
    UTILS_FREE(m_ex);
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = nullptr;
  }
  BenchHeadless(const BenchHeadless&) = delete;
  BenchHeadless& operator=(const BenchHeadless&) = delete;

  CSharedInfos* Shared() { return m_world.m_pSharedInfos; }
  CSharedInfosEx* Ex() { return m_ex; }
  C3DEngineNULL* Engine() { return m_engine; }

 private:
  CWorld m_world;
  C3DMath m_math;
  C3DEngineNULL* m_engine = nullptr;
  CSharedInfosEx* m_ex = nullptr;
};

// Item i of object in its initial state, then: its own entry and draw position, white, no
// references, one position row at (x, y).
inline ElementInfo* InitBenchItem(CObjectsBase* object, u32 i, f32 x, f32 y) {
  object->InitElement(i);
  ElementInfo* e = object->GetElement(i);
  e->m_nEntry = e->m_nDrawIndex = i;
  e->m_nColor = 0xFFFFFFFF;
  e->m_nParent = e->m_nId = e->m_nTextBox = e->m_nCollisionRef = e->m_nHitRect = -1;
  e->m_nHighlightRef = e->m_nObstructionRef = e->m_nDragArea = -1;
  e->m_pPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(1, sizeof(ConstructPosition)));
  e->m_nPositionCount = 1;
  e->m_pPositions[0] = {x, y, 0.0f, nullptr};
  return e;
}

// count square quads centred on the origin, one entry each; quad i of half side halfSide(i).
template <class HalfSide>
void BuildBenchQuads(C3DObject* mesh, u32 count, HalfSide halfSide) {
  mesh->InitConstruct(count, 4 * count, 6 * count);
  mesh->LockIndices();
  for (u32 i = 0; i < count; ++i) {
    const f32 h = halfSide(i);
    const f32 corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0, ~0u, 0, 0);
    const u32 quad[6] = {0, 1, 2, 0, 2, 3};
    for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
    mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  }
  mesh->Update(1);
}

class BenchObjectWorld : public BenchHeadless {
 public:
  BenchObjectWorld(u32 items, f32 itemSize, bool collision) : m_nItems(items), m_fItemSize(itemSize) {
    m_object = std::make_unique<CObjectsBase>(Shared(), 0, 0);
    m_object->m_nType = 513;
    m_object->Load();
    BuildQuads(m_object->m_pMesh);
    if (collision) BuildQuads(m_object->m_pCollisionMesh);
    m_object->m_pElements = m_object->AllocElements(items);
    m_object->m_nElementCount = items;
  }
  ~BenchObjectWorld() {
    m_object->Release();
    m_object.reset();
  }

  // Item i in its initial state, then: its own entry and draw position, white, no references,
  // one position row at (x, y), the quad's size.
  ElementInfo* InitItem(u32 i, f32 x, f32 y) {
    ElementInfo* e = InitBenchItem(m_object.get(), i, x, y);
    e->m_fWidth = e->m_fHeight = m_fItemSize;
    return e;
  }

  CObjectsBase* Object() { return m_object.get(); }

 private:
  void BuildQuads(C3DObject* mesh) {
    BuildBenchQuads(mesh, m_nItems, [this](u32) { return m_fItemSize / 2.0f; });
  }

  u32 m_nItems;
  f32 m_fItemSize;
  std::unique_ptr<CObjectsBase> m_object;
};
