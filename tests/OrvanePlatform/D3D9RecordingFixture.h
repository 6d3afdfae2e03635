// A device on the recording back end (800 x 600, windowed, depth and stencil), and helpers
// shared by the device layer's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OrvanePlatform/D3D9.h"
#include "OrvanePlatform/D3DX9.h"

// Both codes have the top bit set, so they are written as unsigned literals and cast. As an
// HRESULT each is negative and counts as a failure.
constexpr HRESULT kDeviceLost = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT kDeviceNotReset = static_cast<HRESULT>(0x88760869u);

// Tests call this again for Reset, so a reset asks for the same device settings as SetUp unless a
// size is passed.
inline D3DPRESENT_PARAMETERS WindowedParameters(UINT width = 800, UINT height = 600) {
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = width;
  parameters.BackBufferHeight = height;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // No window stands behind this handle. It is just a non-null value and must not reach a real
  // window call.
  parameters.hDeviceWindow = reinterpret_cast<HWND>(uintptr_t{1});
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return parameters;
}

class D3D9RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3D9UseRecordingBackEnd(true);
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, parameters.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &parameters, &m_device),
              D3D_OK);
  }
  void TearDown() override {
    // gtest runs TearDown even when an ASSERT in SetUp failed, so either pointer may still be null
    // here.
    if (m_device) {
      // Release returns the count that is left, so 0 shows that the fixture held the last
      // reference.
      EXPECT_EQ(m_device->Release(), 0u) << "a test left a reference on the device";
    }
    if (m_d3d) m_d3d->Release();
    D3D9ResetTestHooks();
  }

  // Whether the log holds this exact line.
  bool Logged(const std::string& line) const {
    const auto& log = D3D9RecordedCalls(m_device);
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
};
