// A managed world whose game operations record what reaches them, an engine that records the
// display-mode calls, and a fixture that puts both on the fake platform with a window class
// whose procedure hands every message to the world, as the entry point's does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsString.h"

struct PointerCall {
  char kind;  // 'D' down, 'M' move, 'U' up
  f32 x, y;
  bool operator==(const PointerCall&) const = default;
};

class TestWorld : public CManagedWorld {
 public:
  void Initialize(u32) override {}
  i32 LoadOptions(const wchar*, const wchar*, u32, u32, u32) override { return ERR_FAILED; }
  i32 SaveOptions() override { return 0; }
  i32 OnPointerDown(f32 x, f32 y, u32) override { return Record('D', x, y); }
  i32 OnPointerMove(f32 x, f32 y, u32) override { return Record('M', x, y); }
  i32 OnPointerUp(f32 x, f32 y, u32) override { return Record('U', x, y); }
  i32 OnTwoPointUp() override { return 0; }
  i32 OnTwoPointMove() override { return 0; }
  i32 OnWheel(f32 step) override {
    wheel.push_back(step);
    return 0;
  }
  i32 Record(char kind, f32 x, f32 y) {
    pointer.push_back({kind, x, y});
    return 0;
  }
  std::vector<PointerCall> pointer;
  std::vector<f32> wheel;
};

// Display-mode calls in order: 'R' ReleaseDisplayMode(changed), 'C' ChangeDisplayMode(fullscreen).
struct EngineCall {
  char kind;
  u32 value;
  bool operator==(const EngineCall&) const = default;
};

class RecordingEngine : public C3DEngine {
 public:
  using C3DEngine::C3DEngine;
  i32 ReleaseDisplayMode(u32 changed) override {
    calls.push_back({'R', changed});
    return releaseFails ? ERR_FAILED : 0;
  }
  i32 ChangeDisplayMode(HWND__* window, u16 width, u16 height, u8 fullscreen, u8 depth, u32 changed) override {
    calls.push_back({'C', fullscreen});
    if (changeFails) return ERR_FAILED;
    return C3DEngine::ChangeDisplayMode(window, width, height, fullscreen, depth, changed);
  }
  std::vector<EngineCall> calls;
  bool releaseFails = false;
  bool changeFails = false;
};

class ManagedWorldWindowTest : public ::testing::Test {
 protected:
  static constexpr const wchar* kClass = u"ManagedWorldTestClass";

  void SetUp() override {
    PlatformFake::Install();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassW(&wc), 0);
    s = world.m_pSharedInfos;
    engine = new RecordingEngine(s);
    world.m_p3DEngine = engine;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    s->m_nColorDepth = 32;
    s->m_nOrientation = 1;
    UtilsStrCopyW(world.m_szAppKey, kClass);
    UtilsStrCopyW(world.m_szRawSignature, u"Test");
  }

  void TearDown() override {
    world.DestroyGameWindow();
    world.m_p3DEngine = nullptr;
    delete engine;
    PlatformFake::Uninstall();
  }

  // Creates the game window (client size = the virtual size) and records the mode.
  HWND Open(u8 fullscreen) {
    u16 width = s->m_nVirtualWidth, height = s->m_nVirtualHeight;
    s->m_bFullscreen = fullscreen;
    EXPECT_EQ(world.CreateGameWindow(&width, &height, fullscreen, 0, kClass, u"Test", &info, nullptr), 0);
    return info.hWnd;
  }

  i32 Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    const WindowMessage record{info.hWnd, message, wParam, lParam, {0, 0, 0}};
    return world.OnMessage(&record);
  }

  // Takes and dispatches every queued message; returns their ids.
  static std::vector<UINT> Drain() {
    std::vector<UINT> out;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      out.push_back(msg.message);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return out;
  }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* target = static_cast<CWorld*>(GetPropW(hwnd, u"pWorld"));
    if (target) {
      const WindowMessage record{hwnd, message, wParam, lParam, {0, 0, 0}};
      if (target->OnMessage(&record) < 0) return -1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  TestWorld world;
  CSharedInfos* s = nullptr;
  RecordingEngine* engine = nullptr;
  WindowStartInfo info{};
};
