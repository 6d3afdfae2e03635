#include "FakeWindowFixture.h"

namespace {

using MessageQueueTest = FakeWindowTest;

TEST_F(MessageQueueTest, PostedAndInputInOrderThenQuitThenTimer) {
  HWND hwnd = Create();
  ASSERT_TRUE(SetTimer(hwnd, 0, 16, nullptr));
  PlatformFake::AdvanceMs(100);  // the timer is due from here on
  PostQuitMessage(7);
  PostMessageW(hwnd, WM_USER, 1, 0);
  PlatformFake::Key(hwnd, 'A', true);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));  // input joins the queue as it is pumped
  PostMessageW(hwnd, WM_USER, 2, 0);

  std::vector<std::pair<UINT, WPARAM>> order;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.emplace_back(msg.message, msg.wParam);
    if (msg.message == WM_TIMER) break;
  }
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_USER, 1}, {WM_KEYDOWN, 'A'}, {WM_USER, 2}, {WM_QUIT, 7}, {WM_TIMER, 0}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // quit taken once, timer not due again
}

TEST_F(MessageQueueTest, NoRemoveLeavesTheMessage) {
  HWND hwnd = Create();
  PostMessageW(hwnd, WM_USER, 5, 6);
  PostQuitMessage(0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_EQ(msg.lParam, 6);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);  // WM_QUIT ends the GetMessage loop
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, FilterByWindowAndRange) {
  HWND first = Create();
  HWND second = Create();
  PostMessageW(first, WM_USER, 1, 0);
  PostMessageW(second, WM_USER + 1, 2, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 5, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
}

// A timer that fell behind gives one WM_TIMER, not one per missed interval; the next is
// due a full interval after it was taken. Intervals below 10 ms become 10 ms.
TEST_F(MessageQueueTest, TimersCoalesceAndHaveAFloor) {
  HWND hwnd = Create();
  struct Case {
    UINT interval;
    int64_t effectiveMs;
  };
  for (const Case c : {Case{16, 16}, Case{1, 10}, Case{0, 10}}) {
    SCOPED_TRACE(c.interval);
    ASSERT_NE(SetTimer(hwnd, 3, c.interval, nullptr), 0u);
    MSG msg;
    PlatformFake::AdvanceMs(c.effectiveMs - 1);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    PlatformFake::AdvanceMs(1 + 10 * c.effectiveMs);  // eleven intervals late
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    PlatformFake::AdvanceMs(c.effectiveMs);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  }
  EXPECT_TRUE(KillTimer(hwnd, 3));
  EXPECT_FALSE(KillTimer(hwnd, 3));
  PlatformFake::AdvanceMs(1000);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0u);
}

// The frame-timer loop of the entry point: WaitMessage sleeps until the timer is due, so a
// loop of 60 frames per second takes no real time on the fake clock and never spins.
TEST_F(MessageQueueTest, WaitMessageSleepsUntilTheTimer) {
  HWND hwnd = Create();
  ASSERT_TRUE(SetTimer(hwnd, 0, 1000 / 60, nullptr));
  const int64_t start = PlatformFake::NowNs();
  int frames = 0, waits = 0;
  MSG msg;
  while (frames < 60) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER) ++frames;
      continue;
    }
    ASSERT_TRUE(WaitMessage());
    ++waits;
  }
  EXPECT_EQ(PlatformFake::NowNs() - start, 60 * 16 * 1000000LL);
  EXPECT_EQ(waits, 60);
}

TEST_F(MessageQueueTest, WaitMessageReturnsForInputAndGivesUpWhenNothingCanCome) {
  HWND hwnd = Create();
  EXPECT_FALSE(WaitMessage());  // no timer, nothing scripted: it would block for ever
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  PlatformFake::MouseMove(hwnd, 1, 2);
  const int64_t before = PlatformFake::NowNs();
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(PlatformFake::NowNs(), before);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_MOUSEMOVE);
}

// The entry point's shutdown path: WM_CLOSE reaches the default handling, which destroys the
// window; its WM_DESTROY handler posts the quit message that ends the loop.
TEST_F(MessageQueueTest, CloseDestroysThenQuits) {
  HWND hwnd = Create();
  s_hook = [](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return false;
  };
  s_received.clear();
  PlatformFake::Close(hwnd);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));

  HWND other = Create();
  s_received.clear();
  DefWindowProcW(other, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(other));
}

TEST_F(MessageQueueTest, DispatchAndSendReachTheProcedure) {
  HWND hwnd = Create();
  s_hook = [](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_USER) return false;
    result = static_cast<LRESULT>(wParam) * 2;
    return true;
  };
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 21, 0), 42);
  MSG msg{hwnd, WM_USER, 5, 0, 0, {}};
  EXPECT_EQ(DispatchMessageW(&msg), 10);
  msg.hwnd = nullptr;
  EXPECT_EQ(DispatchMessageW(&msg), 0);  // WM_QUIT and thread messages reach no window
  EXPECT_EQ(DefWindowProcW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(DefWindowProcW(hwnd, WM_SETCURSOR, 0, 0), FALSE);
}

}  // namespace
