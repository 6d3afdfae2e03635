// A world data block with the math object and a loaded headless renderer, for tests of the
// engine and its elements without a window. Everything the engine still lists is released when
// the fixture ends, so a test that forgets an element still runs leak-free under the sanitizers.
#pragma once

#include <gtest/gtest.h>

#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/SharedInfos.h"

class HeadlessEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = 800;
    s->m_nVirtualHeight = 600;
    s->m_nRealWidth = 800;
    s->m_nRealHeight = 600;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    ASSERT_EQ(engine->Load(nullptr), 0);
  }
  void TearDown() override {
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
  DeviceBlockNULL& Device() { return *engine->Device(); }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngineNULL* engine = nullptr;
};
