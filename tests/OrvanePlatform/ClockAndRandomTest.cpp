/*
 * Checks the platform layer's random numbers, clocks, debug output and library loading. The clock
 * can be real or fake, and the choice is shared by the whole process, so each clock test sets the
 * one it needs first. The debug sink is global as well and is removed again within its test.
 */
#include <gtest/gtest.h>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/Win32.h"

namespace {

TEST(RandomTest, FollowsTheClassicSequence) {
  crt_srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(crt_rand(), value);
  crt_srand(1);
  EXPECT_EQ(crt_rand(), 41);
  // The largest seed checks that the results stay within 0 to 32767 and never turn negative.
  crt_srand(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int value = crt_rand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

TEST(ClockTest, RealCounterIsNanosecondsAndMonotonic) {
  PlatformFake::Uninstall();
  LARGE_INTEGER frequency{}, first{}, second{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&first));
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&second));
  // The counter runs at 1,000,000,000 per second, so a sleep of 2 ms has to add at least
  // 2,000,000.
  EXPECT_GE(second.QuadPart - first.QuadPart, 2000000);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(ClockTest, FakeClockMovesOnlyWithSleep) {
  PlatformFake::Install();
  const DWORD start = GetTickCount();
  LARGE_INTEGER before{}, after{};
  QueryPerformanceCounter(&before);
  Sleep(250);
  QueryPerformanceCounter(&after);
  // Exact equality works here because no real time enters: 250 ms are 250,000,000 counts.
  EXPECT_EQ(after.QuadPart - before.QuadPart, 250000000);
  EXPECT_EQ(GetTickCount() - start, 250u);
  PlatformFake::AdvanceMs(5);
  EXPECT_EQ(GetTickCount() - start, 255u);
  PlatformFake::Uninstall();
}

std::u16string g_debugText;
void Sink(const char16_t* text) { g_debugText += text; }

TEST(DebugOutputTest, SilentUntilASinkIsInstalled) {
  OutputDebugStringW(u"unheard");
  SetDebugOutputSink(&Sink);
  OutputDebugStringW(u"# line\n");
  OutputDebugStringW(nullptr);
  SetDebugOutputSink(nullptr);
  OutputDebugStringW(u"unheard");
  EXPECT_EQ(g_debugText, u"# line\n");
}

TEST(LibraryTest, NothingLoads) {
  // The null module is passed on to the next two calls, which have to fail quietly too.
  HMODULE module = LoadLibraryW(u"user32.dll");
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "SetProcessDPIAware"), nullptr);
  EXPECT_FALSE(FreeLibrary(module));
}

}  // namespace
