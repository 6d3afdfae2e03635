// A headless game world for the world's overlays (the click-abuse penalty, the flashlight): the
// NULL renderer, the 1024 x 768 design, an objects manager whose current level the test sets,
// a surround manager that notes the sounds played, and a packer holding the overlays' pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Objects/Abuse.h"
#include "Objects/Flashlight.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "Seekwell/OverlayPictures.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "SeekData/ImageWriter.h"
#include "World/SeekwellWorld.h"
#include "Managers/SurroundManager.h"

// A surround manager that plays nothing for the two click sounds: each override goes through Note,
// which adds the sound's name to a list the test reads. The list is borrowed, so it must outlive
// this object.
class NotingSurround : public CSurroundManager {
 public:
  NotingSurround(CSharedInfos* s, std::vector<std::string>* log) : CSurroundManager(s), m_log(log) {}
  i32 PlayNullClickSound() override { return Note("null click"); }
  i32 PlayAbuseClickSound() override { return Note("abuse click"); }
  i32 Note(const char* sound) {
    m_log->push_back(sound);
    return 0;
  }
  std::vector<std::string>* m_log;
};

class OverlayFixture : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  static constexpr u32 kLevels = 2;  // 0 an exploration scene, 1 a puzzle

  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    ex->m_fDefaultAppWidth = 1024.0f;
    ex->m_fDefaultAppHeight = 768.0f;
    math.Identity(ex->m_mSceneView);
    math.Identity(ex->m_mScreenView);
    s->m_dFrameFactor = 1.0;
    // The table is on the heap, but the two levels put in it are members of the fixture.
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(kLevels, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = kLevels;
    scene.m_nType = 513;
    puzzle.m_nType = 514;
    scene.m_bNotInterface = puzzle.m_bNotInterface = 1;
    scene.m_bShown = scene.m_bScriptActive = 1;
    manager.m_ppObjects[0] = &scene;
    manager.m_ppObjects[1] = &puzzle;
    // The exploration scene is the current level at first; a test that needs the puzzle points
    // this at the other member.
    manager.m_pCurrentLevel = &scene;
    world.m_pObjectsManager = &manager;
    world.m_pSurroundManager = &sounds;
    UsePacker(OverlayPictures());
  }
  // The overlays are released first, while the world still has its managers; the world's pointers
  // to fixture members are then cleared before the base class tears the world down.
  void TearDown() override {
    if (world.m_pAbuse) world.m_pAbuse->Release();
    if (world.m_pFlashlight) world.m_pFlashlight->Release();
    world.m_pAbuse = nullptr;
    world.m_pFlashlight = nullptr;
    world.m_pSurroundManager = nullptr;
    world.m_pObjectsManager = nullptr;
    s->m_pParametersApp = nullptr;
    // The levels belong to the fixture, so their slots are emptied before Release, which then
    // cannot reach them through the table.
    for (u32 i = 0; i < kLevels; ++i) manager.m_ppObjects[i] = nullptr;
    manager.m_listFocus.RemoveAll();
    manager.Release();
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // The application parameters from text (empty: every default).
  void UseParameters(const std::string& text) {
    // The assignment destroys any earlier parameters, so the shared pointer must be renewed right
    // after it.
    params = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                       static_cast<u32>(text.size()), 0);
    s->m_pParametersApp = params.get();
  }
  // The draws of one call.
  template <class F>
  std::vector<DrawRecordNULL> Draws(F draw) {
    DeviceBlockNULL* device = DeviceNULL(s);
    // Emptied first, so that draws made earlier, in SetUp or by another call, are not counted; a
    // call that draws nothing gives an empty list.
    device->drawLog.clear();
    draw();
    // Returned as a copy, which later draws leave unchanged.
    return device->drawLog;
  }
  static vec3 Position(C3DObject* object, u32 vertex) {
    vec3 p{};
    object->GetVertexPosition(&p, vertex);
    return p;
  }

  CObjectsManager manager{world.m_pSharedInfos};
  TestObject scene{world.m_pSharedInfos, 0, 513};
  TestObject puzzle{world.m_pSharedInfos, 1, 514};
  // Declared before the surround manager that writes to it, and so destroyed after it.
  std::vector<std::string> heard;
  NotingSurround sounds{world.m_pSharedInfos, &heard};
  std::unique_ptr<CUtilsParametersStatic> params;
};
