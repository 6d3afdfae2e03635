// A fixture on the fake back end with one registered class whose procedure records every
// message it receives and then hands it to the default handling (or to a test hook).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/Win32.h"

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool hadWorld;  // the "pWorld" property was set when the message arrived
};

class FakeWindowTest : public ::testing::Test {
 protected:
  static constexpr const char16_t* kClass = u"TestWindowClass";

  void SetUp() override {
    PlatformFake::Install();
    s_received.clear();
    s_hook = nullptr;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FakeWindowTest::Proc;
    wc.lpszClassName = kClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(RegisterClassW(&wc), 0);
  }

  void TearDown() override {
    s_hook = nullptr;
    PlatformFake::Uninstall();
  }

  HWND Create(DWORD style = 0x06CF0000, int x = 10, int y = 20, int width = 640, int height = 480) {
    return CreateWindowExW(0, kClass, u"Title", style, x, y, width, height, GetDesktopWindow(), nullptr, nullptr, nullptr);
  }

  // Messages received, in order, without WM_SETCURSOR (which accompanies mouse input).
  static std::vector<UINT> Messages(bool withCursor = false) {
    std::vector<UINT> out;
    for (const Received& r : s_received) {
      if (withCursor || r.message != WM_SETCURSOR) out.push_back(r.message);
    }
    return out;
  }

  // Takes every queued message, dispatching each; returns them in order.
  static std::vector<MSG> Drain() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      out.push_back(msg);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return out;
  }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    s_received.push_back({hwnd, message, wParam, lParam, GetPropW(hwnd, u"pWorld") != nullptr});
    if (s_hook) {
      LRESULT result = 0;
      if (s_hook(hwnd, message, wParam, lParam, result)) return result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  // Returns true when it answered the message itself (result set).
  using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
  static inline std::vector<Received> s_received;
  static inline Hook s_hook;
};
